-- What an invoicing undo reads: the EFD item types of the materials, the products' current accounts an
-- order item takes its units from (a reclassified item), and the item's account.
CREATE TABLE IF NOT EXISTS talmo_fis.tipo_item_efd (
  id_tipo_item_efd bigint       NOT NULL,
  codigo           varchar(2)   NOT NULL,  -- 00 goods for resale … 99 others
  descricao        varchar(100),
  CONSTRAINT pk_tipo_item_efd PRIMARY KEY (id_tipo_item_efd)
);
ALTER TABLE talmo_mat.material ADD COLUMN IF NOT EXISTS id_tipo_item_efd bigint
  CONSTRAINT fk_material_tipo_item_efd REFERENCES talmo_fis.tipo_item_efd (id_tipo_item_efd);

CREATE TABLE IF NOT EXISTS talmo_ven.conta_corrente_produto (
  sequencial_conta_corrente bigint NOT NULL,
  sequencial_produto        bigint NOT NULL,
  codigo_empresa            integer,
  saldo                     numeric(15,3) DEFAULT 0,
  CONSTRAINT pk_conta_corrente_produto PRIMARY KEY (sequencial_conta_corrente)
);
ALTER TABLE talmo_ven.item_pedido ADD COLUMN IF NOT EXISTS seq_conta_corrente_entrada bigint;
CREATE INDEX IF NOT EXISTS ix_item_pedido_conta_entrada ON talmo_ven.item_pedido (seq_conta_corrente_entrada);
