-- Pre-printed invoice layouts: a stored report per layout, found by its description (one description per
-- layout), which an order category names for the invoices printed on pre-printed forms.

CREATE SEQUENCE talmo_fis.sq_layout_nota_fiscal;
CREATE TABLE talmo_fis.layout_nota_fiscal (
  id_layout_nota_fiscal bigint      NOT NULL,
  descricao             varchar(40) NOT NULL,
  layout                text,
  CONSTRAINT pk_layout_nota_fiscal PRIMARY KEY (id_layout_nota_fiscal),
  CONSTRAINT uk_layout_nota_fiscal_descricao UNIQUE (descricao)
);

ALTER TABLE talmo_ven.categoria_pedido ADD COLUMN IF NOT EXISTS id_layout_nota_fiscal bigint
  CONSTRAINT fk_categoria_pedido_layout_nota_fiscal REFERENCES talmo_fis.layout_nota_fiscal (id_layout_nota_fiscal);

-- The VAT withholding receipt of an invoice (printed with its layout).
CREATE SEQUENCE IF NOT EXISTS talmo_fis.sq_relacionamento_retencao_iva;
CREATE TABLE IF NOT EXISTS talmo_fis.relacionamento_retencao_iva (
  id_relacionamento_retencao_iva bigint        NOT NULL,
  id_nota_fiscal                 bigint,
  numero_comprovante             varchar(20),
  data_retencao                  timestamp(0),
  valor_base                     numeric(15,2),
  percentual_retencao            numeric(7,4),
  valor_retencao                 numeric(15,2),
  CONSTRAINT pk_relacionamento_retencao_iva PRIMARY KEY (id_relacionamento_retencao_iva)
);
CREATE INDEX IF NOT EXISTS ix_relacionamento_retencao_iva_nota ON talmo_fis.relacionamento_retencao_iva (id_nota_fiscal);
