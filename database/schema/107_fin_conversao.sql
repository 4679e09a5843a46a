-- Conversion of receivable titles into new titles: the conversion's date and client as the conversion dialog
-- writes them, the title columns of its insert, and the link of a promissory note to the receipts it settled.
CREATE SEQUENCE IF NOT EXISTS talmo_fin.sq_conversao_titulo_receber;
CREATE SEQUENCE IF NOT EXISTS talmo_fin.sq_item_conversao_receber;

ALTER TABLE talmo_fin.conversao_titulo_receber
  ADD COLUMN IF NOT EXISTS data           timestamp(0),
  ADD COLUMN IF NOT EXISTS codigo_cliente bigint;

ALTER TABLE talmo_fin.titulo_receber
  ADD COLUMN IF NOT EXISTS juros          numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS juros_banco    numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS juros_cheque   numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS juros_dinheiro numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS situacao       varchar(1);

-- The receipts (TALMO_FIN.RECEBIMENTO_TITULO) a promissory note's title settled.
CREATE TABLE IF NOT EXISTS talmo_fin.link_recebimento_nota (
  id_recebimento_titulo     bigint NOT NULL REFERENCES talmo_fin.recebimento_titulo ON DELETE CASCADE,
  sequencial_titulo_receber bigint NOT NULL REFERENCES talmo_fin.titulo_receber ON DELETE CASCADE,
  PRIMARY KEY (id_recebimento_titulo, sequencial_titulo_receber)
);
CREATE INDEX IF NOT EXISTS ix_link_recebimento_nota_titulo ON talmo_fin.link_recebimento_nota (sequencial_titulo_receber);
