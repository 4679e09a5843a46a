-- The settlements of payable titles by compensation with receivable invoice payments ("CD" settlement types):
-- the paying transaction, the payable titles it settled and the receivable payments it took. They decide
-- whether the payable editor shows its sale-order panel. Each only when missing.
CREATE TABLE IF NOT EXISTS talmo_fin.transacao_liquidacao (
  id_transacao_liquidacao bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_fin.transacao_liquidacao
  ADD COLUMN IF NOT EXISTS id_transacao_tipo_baixa bigint,
  ADD COLUMN IF NOT EXISTS codigo_tipo_baixa       varchar(2),
  ADD COLUMN IF NOT EXISTS data                    timestamp(0);
CREATE SEQUENCE IF NOT EXISTS talmo_fin.sq_transacao_liquidacao;

CREATE TABLE IF NOT EXISTS talmo_fin.transacao_titulo_pagar (
  id_transacao_titulo_pagar bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_fin.transacao_titulo_pagar
  ADD COLUMN IF NOT EXISTS id_transacao_liquidacao bigint,
  ADD COLUMN IF NOT EXISTS sequencial_titulo_pagar bigint,
  ADD COLUMN IF NOT EXISTS valor                   numeric(15,2);
CREATE INDEX IF NOT EXISTS ix_transacao_titulo_pagar_titulo ON talmo_fin.transacao_titulo_pagar (sequencial_titulo_pagar);
CREATE SEQUENCE IF NOT EXISTS talmo_fin.sq_transacao_titulo_pagar;

CREATE TABLE IF NOT EXISTS talmo_fin.transacao_receber_pagar (
  id_transacao_receber_pagar bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_fin.transacao_receber_pagar
  ADD COLUMN IF NOT EXISTS id_transacao_liquidacao bigint,
  ADD COLUMN IF NOT EXISTS id_recebimento_fatura   bigint,
  ADD COLUMN IF NOT EXISTS valor                   numeric(15,2);
CREATE INDEX IF NOT EXISTS ix_transacao_receber_pagar_transacao
  ON talmo_fin.transacao_receber_pagar (id_transacao_liquidacao);
CREATE SEQUENCE IF NOT EXISTS talmo_fin.sq_transacao_receber_pagar;
