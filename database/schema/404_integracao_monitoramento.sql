-- What the trip-monitoring window reads and writes: the company's provider APIs, an order's route at the
-- provider and its loading order, the shipment's vehicle, driver and the providers' ids. Columns another
-- group's file may add as well are made only when missing.
ALTER TABLE talmo_ven.parametros
  ADD COLUMN IF NOT EXISTS id_api_carga_pathfind     bigint,        -- talmo_mat.integracao_api of each provider
  ADD COLUMN IF NOT EXISTS id_api_carga_trafegus     bigint,
  ADD COLUMN IF NOT EXISTS codigo_pgr_padrao         bigint,        -- the risk-management plan of a trip
  ADD COLUMN IF NOT EXISTS id_api_ravex              bigint,
  ADD COLUMN IF NOT EXISTS id_empresa_ravex          bigint,        -- the company's unit at the route planner
  ADD COLUMN IF NOT EXISTS id_embarcador_ravex       bigint,
  ADD COLUMN IF NOT EXISTS id_api_apisul             bigint,
  ADD COLUMN IF NOT EXISTS cnpj_embarcador_apisullog varchar(18);

ALTER TABLE talmo_ven.pedido
  ADD COLUMN IF NOT EXISTS rota_monitoramento_id  bigint,          -- the route at the provider
  ADD COLUMN IF NOT EXISTS rota_monitoramento_poi varchar(100),    -- its point of interest
  ADD COLUMN IF NOT EXISTS ordem_carregamento     integer;

ALTER TABLE talmo_ven.romaneio
  ADD COLUMN IF NOT EXISTS codigo_veiculo        bigint,           -- talmo_fro.equipamento
  ADD COLUMN IF NOT EXISTS codigo_motorista      bigint,           -- talmo_ven.entidade of the driver
  ADD COLUMN IF NOT EXISTS polyline_roteirizador text,
  ADD COLUMN IF NOT EXISTS id_viagem_trafegus    bigint,
  ADD COLUMN IF NOT EXISTS id_integracao_apisul  varchar(20),      -- "number/year" of the SMP request
  ADD COLUMN IF NOT EXISTS status_monitoramento  varchar(2);       -- the provider's progress (a digit, or "P")
