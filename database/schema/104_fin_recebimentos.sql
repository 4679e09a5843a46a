-- Settlements of receivable titles as the title editor lists them: settlement types, the receipt columns of
-- the bank and invoice receipts, cheque receipts and their pre-dated cheques, invoice receipts awaiting
-- approval, and the transactions of a settlement. The settlement windows write these same tables.

-- Settlement types (shared with the payable titles; whichever file runs first makes the table).
CREATE TABLE IF NOT EXISTS talmo_fin.tipo_baixa (
  codigo_tipo_baixa      varchar(2)  NOT NULL PRIMARY KEY,
  descricao              varchar(30),
  tipo                   varchar(1),             -- D, F, … : the settlement's kind letter
  receber                numeric(1) DEFAULT 1,   -- 1: offered for receivable titles
  gerar_estorno_comissao numeric(1) DEFAULT 0    -- 2: the commission goes to the conversion's destinations
);

-- Bank movements (shared with the payable titles; whichever file runs first makes the table).
CREATE TABLE IF NOT EXISTS talmo_fin.movimento_bancario (
  sequencial_movimento bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_fin.movimento_bancario
  ADD COLUMN IF NOT EXISTS sequencial_conta_corrente bigint,
  ADD COLUMN IF NOT EXISTS especie                   varchar(10),
  ADD COLUMN IF NOT EXISTS documento                 varchar(30),
  ADD COLUMN IF NOT EXISTS data_movimento            timestamp(0);

-- The rate an exchange movement converted at.
ALTER TABLE talmo_fin.movimento_contrato_cambio ADD COLUMN IF NOT EXISTS taxa_conversao numeric(15,6);

-- Bank receipts.
ALTER TABLE talmo_fin.recebimento_titulo
  ADD COLUMN IF NOT EXISTS data_recebimento  timestamp(0),
  ADD COLUMN IF NOT EXISTS codigo_tipo_baixa varchar(2),
  ADD COLUMN IF NOT EXISTS valor_bruto       numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS valor_liquido     numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS acrescimo1        numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS acrescimo2        numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS desconto1         numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS desconto2         numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS usuario           varchar(30),
  ADD COLUMN IF NOT EXISTS data_criacao      timestamp(0),
  ADD COLUMN IF NOT EXISTS valor_cotacao     numeric(15,6) DEFAULT 0;

-- Invoice receipts (settlements made from an invoice or from the payable side).
ALTER TABLE talmo_fin.recebimento_fatura
  ADD COLUMN IF NOT EXISTS data_recebimento            timestamp(0),
  ADD COLUMN IF NOT EXISTS codigo_tipo_baixa           varchar(2),
  ADD COLUMN IF NOT EXISTS valor_bruto                 numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS valor_liquido               numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS acrescimo1                  numeric(15,2),
  ADD COLUMN IF NOT EXISTS acrescimo2                  numeric(15,2),
  ADD COLUMN IF NOT EXISTS desconto1                   numeric(15,2),
  ADD COLUMN IF NOT EXISTS desconto2                   numeric(15,2),
  ADD COLUMN IF NOT EXISTS usuario                     varchar(30),
  ADD COLUMN IF NOT EXISTS data_criacao                timestamp(0),
  ADD COLUMN IF NOT EXISTS valor_cotacao               numeric(15,6) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS numero_comprovante_retencao varchar(50),
  ADD COLUMN IF NOT EXISTS data_pagamento              timestamp(0),
  ADD COLUMN IF NOT EXISTS numero_fatura               varchar(30),
  ADD COLUMN IF NOT EXISTS observacao                  varchar(4000),
  ADD COLUMN IF NOT EXISTS origem_lancamento           varchar(3);  -- LTR or empty: made on the receivable side

-- Invoice receipts awaiting approval (P pending).
CREATE TABLE talmo_ger.recebimento_fatura_wf (
  id_recebimento_fatura_wf    bigint NOT NULL PRIMARY KEY,
  sequencial_titulo_receber   bigint NOT NULL,
  situacao                    varchar(1) DEFAULT 'P',
  data_recebimento            timestamp(0),
  codigo_tipo_baixa           varchar(2),
  valor_bruto                 numeric(15,2) DEFAULT 0,
  valor_liquido               numeric(15,2) DEFAULT 0,
  acrescimo1                  numeric(15,2),
  acrescimo2                  numeric(15,2),
  desconto1                   numeric(15,2),
  desconto2                   numeric(15,2),
  usuario                     varchar(30),
  data_criacao                timestamp(0),
  valor_cotacao               numeric(15,6) DEFAULT 0,
  numero_comprovante_retencao varchar(50),
  data_pagamento              timestamp(0),
  numero_fatura               varchar(30),
  observacao                  varchar(4000)
);
CREATE INDEX ix_recebimento_fatura_wf ON talmo_ger.recebimento_fatura_wf (sequencial_titulo_receber);

-- Pre-dated cheques, the cheque receipts of a title and the link between them.
CREATE TABLE talmo_fin.cheque_pre (
  sequencial_cheque_pre bigint NOT NULL PRIMARY KEY,
  numero_cheque         varchar(20),
  codigo_banco          integer,
  sequencial_agencia    bigint REFERENCES talmo_fin.agencia (sequencial_agencia),
  conta                 varchar(20),
  valor                 numeric(15,2) DEFAULT 0,
  data_vencimento       timestamp(0)
);

CREATE TABLE talmo_fin.recebimento_titulo_cheque (
  sequencial_recebimento_cheque bigint NOT NULL PRIMARY KEY,
  sequencial_titulo_receber     bigint NOT NULL,
  data_recebimento              timestamp(0),
  codigo_tipo_baixa             varchar(2),
  moeda_recebimento             integer,
  valor_bruto                   numeric(15,2) DEFAULT 0,
  valor_liquido                 numeric(15,2) DEFAULT 0,
  acrescimos                    numeric(15,2) DEFAULT 0,
  descontos                     numeric(15,2) DEFAULT 0,
  usuario                       varchar(30),
  data_criacao                  timestamp(0),
  valor_cotacao                 numeric(15,6) DEFAULT 0
);
CREATE INDEX ix_recebimento_titulo_cheque ON talmo_fin.recebimento_titulo_cheque (sequencial_titulo_receber);

CREATE TABLE talmo_fin.link_recebimento_cheque (
  sequencial_recebimento_cheque bigint NOT NULL REFERENCES talmo_fin.recebimento_titulo_cheque ON DELETE CASCADE,
  sequencial_cheque_pre         bigint NOT NULL REFERENCES talmo_fin.cheque_pre,
  PRIMARY KEY (sequencial_recebimento_cheque, sequencial_cheque_pre)
);

-- Transactions of the settlements (the cheque's through the settlements made with it).
CREATE TABLE talmo_fin.transacao_tipo_baixa (
  id_transacao_tipo_baixa bigint NOT NULL PRIMARY KEY,
  codigo_transacao        varchar(20)
);
CREATE TABLE talmo_fin.transacao_baixas_efetuadas (
  id_transacao_baixas_efetuadas bigint NOT NULL PRIMARY KEY,
  id_transacao_tipo_baixa       bigint NOT NULL REFERENCES talmo_fin.transacao_tipo_baixa,
  sequencial_cheque_pre         bigint REFERENCES talmo_fin.cheque_pre
);
