-- What the route planner's cargo registration reads and writes: the fleet types with their capacities and
-- Ravex id, an equipment's fleet type and fleet number. Columns another group's file may add as well are made
-- only when missing.
CREATE TABLE IF NOT EXISTS talmo_fro.tipo_frota (
  codigo_tipo         bigint        NOT NULL,
  descricao           varchar(60),
  capacidade_m3       numeric(12,3),
  capacidade_kg       numeric(12,3),
  id_integracao_ravex varchar(20),
  CONSTRAINT pk_tipo_frota PRIMARY KEY (codigo_tipo)
);

ALTER TABLE talmo_fro.equipamento
  ADD COLUMN IF NOT EXISTS codigo_tipo_frota bigint,            -- talmo_fro.tipo_frota
  ADD COLUMN IF NOT EXISTS numero_patrimonio varchar(20);        -- the fleet number
