-- What the route planner's invoiced trip reads and writes: the Ravex ids of the shipment, its orders
-- (deliveries), invoices, customers, customer types, vehicles, owners and products; the shipment's estimated
-- distance and state; the output invoices' weights and volumes. The invoice items' id comes with their table
-- (the 500 range). Columns another group's file may add as well are made only when missing.
ALTER TABLE talmo_ven.romaneio
  ADD COLUMN IF NOT EXISTS id_viagem_monitoramento varchar(20),
  ADD COLUMN IF NOT EXISTS km_final                numeric(12,2),
  ADD COLUMN IF NOT EXISTS situacao                varchar(1);     -- C cancelled

ALTER TABLE talmo_ven.pedido
  ADD COLUMN IF NOT EXISTS id_entrega_monitoramento varchar(20);

ALTER TABLE talmo_nfe.nota_fiscal
  ADD COLUMN IF NOT EXISTS id_integracao_monitoramento varchar(20);

CREATE TABLE IF NOT EXISTS talmo_fin.tipo_cliente (
  sequencial_tipo_cliente bigint      NOT NULL,
  descricao               varchar(60),
  id_integracao_ravex     varchar(20),
  CONSTRAINT pk_tipo_cliente PRIMARY KEY (sequencial_tipo_cliente)
);

ALTER TABLE talmo_fin.cliente
  ADD COLUMN IF NOT EXISTS sequencial_tipo_cliente bigint,
  ADD COLUMN IF NOT EXISTS id_integracao_ravex     varchar(20);
ALTER TABLE talmo_fro.equipamento  ADD COLUMN IF NOT EXISTS id_integracao_ravex varchar(20);
ALTER TABLE talmo_fro.proprietario ADD COLUMN IF NOT EXISTS id_integracao_ravex varchar(20);
ALTER TABLE talmo_ven.produto
  ADD COLUMN IF NOT EXISTS id_integracao_ravex varchar(20),
  ADD COLUMN IF NOT EXISTS peso_bruto          numeric(15,4);     -- per unit

ALTER TABLE talmo_mat.nota_saida
  ADD COLUMN IF NOT EXISTS peso_liquido       numeric(15,4),
  ADD COLUMN IF NOT EXISTS quantidade_volumes numeric(15,4);
