-- What the risk-management SMP request reads: the shipment's departure time and transport operation type, the
-- operation types with their code at the service, the fleet equipment's tracker. Columns another group's file
-- may add as well are made only when missing.
ALTER TABLE talmo_ven.romaneio
  ADD COLUMN IF NOT EXISTS horario_saida           timestamp(0),  -- its time of day is the departure's
  ADD COLUMN IF NOT EXISTS id_tipo_operacao_transp bigint;        -- talmo_ven.tipo_operacao_transp

CREATE TABLE IF NOT EXISTS talmo_ven.tipo_operacao_transp (
  id_tipo_operacao_transp    bigint      NOT NULL,
  descricao                  varchar(60) NOT NULL,
  codigo_integracao_apisullog numeric(5),                         -- the operation type at the SMP service
  CONSTRAINT pk_tipo_operacao_transp PRIMARY KEY (id_tipo_operacao_transp)
);

ALTER TABLE talmo_fro.equipamento
  ADD COLUMN IF NOT EXISTS rastreador          varchar(30),       -- the tracker's number
  ADD COLUMN IF NOT EXISTS id_fabricante       integer,           -- its maker at the SMP service
  ADD COLUMN IF NOT EXISTS id_tipo_comunicacao integer;           -- its link (0 to 255)
