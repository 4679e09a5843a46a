-- What the risk-management provider's trips read and write: the provider's codes of drivers, delivery
-- assistants and vehicles, the shipment's two delivery assistants, the delivery places' and customers'
-- trade names and coordinates, an order's shipment customer and delivery place, the invoices' states.
-- Columns another group's file may add as well are made only when missing.
ALTER TABLE talmo_rh.funcionario
  ADD COLUMN IF NOT EXISTS id_motorista_trafegus varchar(20);   -- drivers and delivery assistants alike

ALTER TABLE talmo_fro.equipamento
  ADD COLUMN IF NOT EXISTS id_integracao_trafegus varchar(20);

ALTER TABLE talmo_ven.romaneio
  ADD COLUMN IF NOT EXISTS id_entregador1 bigint,               -- talmo_ven.entidade of each delivery assistant
  ADD COLUMN IF NOT EXISTS id_entregador2 bigint;

ALTER TABLE talmo_ven.pedido
  ADD COLUMN IF NOT EXISTS codigo_cliente_remessa   bigint,     -- talmo_fin.cliente the goods go to
  ADD COLUMN IF NOT EXISTS sequencial_local_entrega bigint;     -- talmo_fin.local_entrega

ALTER TABLE talmo_fin.local_entrega
  ADD COLUMN IF NOT EXISTS nome_fantazia varchar(60),
  ADD COLUMN IF NOT EXISTS latitude      varchar(20),
  ADD COLUMN IF NOT EXISTS longitude     varchar(20);

ALTER TABLE talmo_fin.cliente
  ADD COLUMN IF NOT EXISTS latitude  varchar(20),
  ADD COLUMN IF NOT EXISTS longitude varchar(20);

ALTER TABLE talmo_mat.nota_saida
  ADD COLUMN IF NOT EXISTS uf      varchar(2),                  -- the sender's state
  ADD COLUMN IF NOT EXISTS uf_dest varchar(2);                  -- the receiver's state
