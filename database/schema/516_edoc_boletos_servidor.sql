-- The company's material parameters the document server's slips read: 1 in devolucao_entrada_boleto makes
-- return invoices (origem "DE") take bank slips too; no row, or null, is 0.
CREATE TABLE IF NOT EXISTS talmo_mat.parametro_materiais (
  codigo_empresa            numeric NOT NULL,
  devolucao_entrada_boleto  numeric(1) DEFAULT 0,
  CONSTRAINT pk_parametro_materiais PRIMARY KEY (codigo_empresa),
  CONSTRAINT ck_parametro_materiais_devolucao CHECK (devolucao_entrada_boleto IN (0, 1))
);
