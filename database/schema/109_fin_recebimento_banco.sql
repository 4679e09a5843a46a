-- Bank receipts of receivable titles: bank histories and movement species, the settlement type's default
-- account and history, the receipt rows' date and accounts, and the upkeep of the titles' settlement columns
-- from their receipt rows.

CREATE TABLE IF NOT EXISTS talmo_fin.especie_movimento (
  codigo_especie_movimento integer NOT NULL PRIMARY KEY,
  descricao                varchar(40),
  tipo                     varchar(1)              -- C credit, D debit
);

CREATE TABLE IF NOT EXISTS talmo_fin.historico_bancario (
  codigo_historico_bancario integer NOT NULL PRIMARY KEY,
  descricao                 varchar(60)
);
ALTER TABLE talmo_fin.historico_bancario
  ADD COLUMN IF NOT EXISTS codigo_especie_movimento integer REFERENCES talmo_fin.especie_movimento,
  ADD COLUMN IF NOT EXISTS permite_alterar_especie  numeric(1) DEFAULT 1;

ALTER TABLE talmo_fin.tipo_baixa
  ADD COLUMN IF NOT EXISTS sequencial_conta_corrente bigint REFERENCES talmo_fin.conta_corrente,
  ADD COLUMN IF NOT EXISTS permite_alterar_conta     numeric(1) DEFAULT 1,
  ADD COLUMN IF NOT EXISTS codigo_historico_bancario integer,
  ADD COLUMN IF NOT EXISTS permite_alterar_historico numeric(1) DEFAULT 1;

ALTER TABLE talmo_fin.conta_corrente ADD COLUMN IF NOT EXISTS ativa varchar(1) DEFAULT 'S';
ALTER TABLE talmo.config_talmo
  ADD COLUMN IF NOT EXISTS gera_doc_sequencial_bancario numeric(1),
  ADD COLUMN IF NOT EXISTS utiliza_empresa_local        numeric(1);

-- The receipt rows of a bank movement: the settlement date and the four ledger accounts.
CREATE SEQUENCE IF NOT EXISTS talmo_fin.sq_recebimento_titulo START 100000;
ALTER TABLE talmo_fin.recebimento_titulo
  ALTER COLUMN sequencial_recebimento_titulo SET DEFAULT nextval('talmo_fin.sq_recebimento_titulo'),
  ADD COLUMN IF NOT EXISTS data             timestamp(0),
  ADD COLUMN IF NOT EXISTS conta_acrescimo1 bigint,
  ADD COLUMN IF NOT EXISTS conta_acrescimo2 bigint,
  ADD COLUMN IF NOT EXISTS conta_desconto1  bigint,
  ADD COLUMN IF NOT EXISTS conta_desconto2  bigint;
CREATE INDEX IF NOT EXISTS ix_recebimento_titulo_movimento ON talmo_fin.recebimento_titulo (sequencial_movimento_bancario);

-- Cheque receipts: the additions and discounts one by one, with their accounts.
ALTER TABLE talmo_fin.recebimento_titulo_cheque
  ADD COLUMN IF NOT EXISTS acrescimo1       numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS acrescimo2       numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS desconto1        numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS desconto2        numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS conta_acrescimo1 bigint,
  ADD COLUMN IF NOT EXISTS conta_acrescimo2 bigint,
  ADD COLUMN IF NOT EXISTS conta_desconto1  bigint,
  ADD COLUMN IF NOT EXISTS conta_desconto2  bigint;

-- A title's received amount, settlement date, type and user follow its receipt rows (bank, invoice and
-- cheque): the gross amounts received; settled once nothing is left open, with the latest receipt's date
-- and type. A title without receipt rows is open. The title is locked before its rows are summed: a receipt
-- written by another station at the same time waits here and is counted once it commits.
CREATE OR REPLACE FUNCTION talmo_fin.acerta_baixa_titulo_receber(p_titulo bigint)
RETURNS void LANGUAGE plpgsql VOLATILE AS $$
DECLARE
  v_recebido numeric;
  v_data     timestamp;
  v_tipo     varchar;
  v_linhas   integer;
BEGIN
  PERFORM 1 FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = p_titulo FOR UPDATE;
  -- the sum below takes a snapshot of its own, taken after the lock
  SELECT coalesce(sum(r.bruto), 0), max(r.data), count(*),
         (array_agg(r.tipo ORDER BY r.data DESC NULLS LAST, r.ordem DESC))[1]
    INTO v_recebido, v_data, v_linhas, v_tipo
    FROM (SELECT valor_bruto bruto, coalesce(data, data_recebimento) data, codigo_tipo_baixa tipo,
                 sequencial_recebimento_titulo ordem
            FROM talmo_fin.recebimento_titulo WHERE sequencial_titulo_receber = p_titulo
          UNION ALL
          SELECT valor_bruto, data_recebimento, codigo_tipo_baixa, id_recebimento_fatura
            FROM talmo_fin.recebimento_fatura WHERE sequencial_titulo_receber = p_titulo
          UNION ALL
          SELECT valor_bruto, data_recebimento, codigo_tipo_baixa, sequencial_recebimento_cheque
            FROM talmo_fin.recebimento_titulo_cheque WHERE sequencial_titulo_receber = p_titulo) r;
  UPDATE talmo_fin.titulo_receber t
     SET valor_recebido = v_recebido,
         codigo_tipo_baixa = CASE WHEN v_linhas > 0 THEN v_tipo END,
         data_baixa = CASE WHEN v_linhas > 0 AND coalesce(t.valor, 0) - coalesce(t.abatimento, 0) - v_recebido <= 0
                           THEN v_data END,
         usuario_baixa = CASE WHEN v_linhas > 0 AND coalesce(t.valor, 0) - coalesce(t.abatimento, 0) - v_recebido <= 0
                              THEN coalesce(t.usuario_baixa, session_user::varchar) END
   WHERE t.sequencial_titulo_receber = p_titulo;
END $$;

CREATE OR REPLACE FUNCTION talmo_fin.tg_acerta_baixa_titulo_receber()
RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP IN ('DELETE', 'UPDATE') THEN
    PERFORM talmo_fin.acerta_baixa_titulo_receber(OLD.sequencial_titulo_receber);
  END IF;
  IF TG_OP IN ('INSERT', 'UPDATE') THEN
    PERFORM talmo_fin.acerta_baixa_titulo_receber(NEW.sequencial_titulo_receber);
  END IF;
  RETURN NULL;
END $$;

CREATE TRIGGER tg_recebimento_titulo_baixa
  AFTER INSERT OR DELETE OR UPDATE OF sequencial_titulo_receber, valor_bruto, data, data_recebimento
  ON talmo_fin.recebimento_titulo FOR EACH ROW EXECUTE FUNCTION talmo_fin.tg_acerta_baixa_titulo_receber();
CREATE TRIGGER tg_recebimento_fatura_baixa
  AFTER INSERT OR DELETE OR UPDATE OF sequencial_titulo_receber, valor_bruto, data_recebimento
  ON talmo_fin.recebimento_fatura FOR EACH ROW EXECUTE FUNCTION talmo_fin.tg_acerta_baixa_titulo_receber();
CREATE TRIGGER tg_recebimento_titulo_cheque_baixa
  AFTER INSERT OR DELETE OR UPDATE OF sequencial_titulo_receber, valor_bruto, data_recebimento
  ON talmo_fin.recebimento_titulo_cheque FOR EACH ROW EXECUTE FUNCTION talmo_fin.tg_acerta_baixa_titulo_receber();
