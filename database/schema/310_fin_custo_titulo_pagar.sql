-- Cost distribution of payable titles: the rows a title's value is spread over (commitment or account, cost
-- object, origin, history), and the purchase invoice's total its instalments are measured against. Each only
-- when missing, so that the distribution's other tables may come in a file of their own.

CREATE TABLE IF NOT EXISTS talmo_fin.custo_titulo_pagar (
  id_custo_titulo_pagar bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_fin.custo_titulo_pagar
  ADD COLUMN IF NOT EXISTS sequencial_titulo_pagar bigint,
  ADD COLUMN IF NOT EXISTS codigo_objeto_custo     bigint,
  ADD COLUMN IF NOT EXISTS codigo_empenho          bigint,
  ADD COLUMN IF NOT EXISTS origem                  varchar(1),
  ADD COLUMN IF NOT EXISTS id_historico            bigint,
  ADD COLUMN IF NOT EXISTS valor                   numeric(15,2),
  ADD COLUMN IF NOT EXISTS observacao              varchar(500);
CREATE INDEX IF NOT EXISTS ix_custo_titulo_pagar_titulo ON talmo_fin.custo_titulo_pagar (sequencial_titulo_pagar);
CREATE SEQUENCE IF NOT EXISTS talmo_fin.sq_custo_titulo_pagar;

ALTER TABLE talmo_mat.nota_entrada
  ADD COLUMN IF NOT EXISTS valor_total  numeric(15,2),
  ADD COLUMN IF NOT EXISTS origem       varchar(1),
  ADD COLUMN IF NOT EXISTS data_entrada timestamp(0);
