-- The card checkout: the charging species' API in the integration registry, the order's payment link and card
-- state (made only where missing).
ALTER TABLE talmo_fin.especie_cobranca ADD COLUMN IF NOT EXISTS id_integracao_api bigint;
ALTER TABLE talmo_ven.pedido
  ADD COLUMN IF NOT EXISTS id_link             varchar(100),
  ADD COLUMN IF NOT EXISTS url_link            varchar(500),
  ADD COLUMN IF NOT EXISTS order_number_link   varchar(100),
  ADD COLUMN IF NOT EXISTS cartao_situacao     varchar(1),     -- P pending, A authorised or captured, R refused, C cancelled
  ADD COLUMN IF NOT EXISTS data_alteracao      timestamp(0),
  ADD COLUMN IF NOT EXISTS data_entrega        timestamp(0),
  ADD COLUMN IF NOT EXISTS id_especie_cobranca bigint;
CREATE SEQUENCE IF NOT EXISTS talmo_ven.sq_historico_transacao_cartao;
