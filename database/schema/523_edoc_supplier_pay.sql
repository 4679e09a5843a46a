-- What the Supplier Pay and card hooks of an NFe send read: the client's credit-analysis form and its type (whether
-- an FS-DA note goes to Supplier Pay before its authorisation), the order's Supplier Pay transaction, the note's
-- Supplier Pay cancellation time.
CREATE TABLE IF NOT EXISTS talmo_fin.tipo_analise_credito (
  forma_analise_credito   integer NOT NULL,
  descricao               varchar(60),
  supplier_envio_nfe_fsda numeric(1) DEFAULT 0,
  CONSTRAINT pk_tipo_analise_credito PRIMARY KEY (forma_analise_credito)
);
ALTER TABLE talmo_fin.cliente ADD COLUMN IF NOT EXISTS forma_analise_credito integer;  -- 2 Supplier Pay
ALTER TABLE talmo_ven.pedido ADD COLUMN IF NOT EXISTS supplier_codigo_transacao varchar(60);
ALTER TABLE talmo_nfe.nota_fiscal ADD COLUMN IF NOT EXISTS supplier_pay_data_cancelada timestamp(0);
