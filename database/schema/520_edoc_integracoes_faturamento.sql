-- What the invoicing hooks of the shipments read: the carrier's XML trip monitoring, the shipment's monitoring
-- progress, send protocol and transshipment, the client's traceability. Columns another group's file may add
-- as well are made only when missing.
ALTER TABLE talmo_ven.transportadora
  ADD COLUMN IF NOT EXISTS utiliza_sistema_monitoramento numeric(1) DEFAULT 0;

ALTER TABLE talmo_ven.romaneio
  ADD COLUMN IF NOT EXISTS status_monitoramento varchar(2),        -- "P" pending, "A"/"M" sent, or the provider's digit
  ADD COLUMN IF NOT EXISTS protocolo_envio_moni bigint,            -- the provider's protocol of the XML trip
  ADD COLUMN IF NOT EXISTS transbordo_carga     numeric(1) DEFAULT 0;

ALTER TABLE talmo_fin.cliente
  ADD COLUMN IF NOT EXISTS ativo_safe_trace numeric(1) DEFAULT 0;
