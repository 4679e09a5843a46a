-- What the trip export to the SOAP monitoring service reads and writes (made only where missing): the company's
-- service settings and temperatures, the trip's stored request and answer copies with their dates and users,
-- the weighing and sales region a trip names, the output items and what their gross weight is made of.
ALTER TABLE talmo_ven.parametros
  ADD COLUMN IF NOT EXISTS web_service_url     varchar(300),
  ADD COLUMN IF NOT EXISTS web_service_usuario varchar(100),
  ADD COLUMN IF NOT EXISTS web_service_senha   varchar(100),
  ADD COLUMN IF NOT EXISTS codigo_cancelamento varchar(30),
  ADD COLUMN IF NOT EXISTS temperatura_minima  integer,
  ADD COLUMN IF NOT EXISTS temperatura_maxima  integer,
  ADD COLUMN IF NOT EXISTS tipo_monitoramento  varchar(30);
CREATE TABLE IF NOT EXISTS talmo_ven.regiao_venda (
  sequencial_regiao_venda bigint NOT NULL,
  descricao               varchar(100),
  CONSTRAINT pk_regiao_venda PRIMARY KEY (sequencial_regiao_venda)
);
CREATE TABLE IF NOT EXISTS talmo_ven.pesagem (
  id_pesagem  bigint NOT NULL,
  peso_bruto  numeric(15,3),
  CONSTRAINT pk_pesagem PRIMARY KEY (id_pesagem)
);
ALTER TABLE talmo_ven.romaneio
  ADD COLUMN IF NOT EXISTS xml_envio_monitoramento     text,
  ADD COLUMN IF NOT EXISTS xml_retorno_monitoramento   text,
  ADD COLUMN IF NOT EXISTS data_envio_monitoramento    timestamp(0),
  ADD COLUMN IF NOT EXISTS usuario_envio_monitoramento varchar(30),
  ADD COLUMN IF NOT EXISTS data_cancelamento_moni      timestamp(0),
  ADD COLUMN IF NOT EXISTS usuario_cancelamento_moni   varchar(30),
  ADD COLUMN IF NOT EXISTS possui_romaneio_transbordo  numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS sequencial_regiao_venda     bigint,
  ADD COLUMN IF NOT EXISTS id_pesagem                  bigint;
ALTER TABLE talmo_mat.nota_saida
  ADD COLUMN IF NOT EXISTS data_saida             timestamp(0),
  ADD COLUMN IF NOT EXISTS observacoes_adicionais varchar(2000);
ALTER TABLE talmo_ven.pedido
  ADD COLUMN IF NOT EXISTS data_entrega timestamp(0);
CREATE TABLE IF NOT EXISTS talmo_ven.unidade_medida (
  id_unidade_medida bigint NOT NULL,
  descricao         varchar(60),
  CONSTRAINT pk_unidade_medida PRIMARY KEY (id_unidade_medida)
);
ALTER TABLE talmo_ven.item_saida_produto
  ADD COLUMN IF NOT EXISTS sequencial_produto bigint,
  ADD COLUMN IF NOT EXISTS quantidade         numeric(15,3),
  ADD COLUMN IF NOT EXISTS valor_unitario     numeric(15,4),
  ADD COLUMN IF NOT EXISTS peso               numeric(15,3),
  ADD COLUMN IF NOT EXISTS id_unidade_medida  bigint;
ALTER TABLE talmo_ven.produto
  ADD COLUMN IF NOT EXISTS id_unidade_medida    bigint,
  ADD COLUMN IF NOT EXISTS classificacao        varchar(10),   -- CCO: no packing added to its weight
  ADD COLUMN IF NOT EXISTS embalagem_individual numeric(12,3),
  ADD COLUMN IF NOT EXISTS embalagem_coletiva   numeric(12,3),
  ADD COLUMN IF NOT EXISTS peso_embalagem       numeric(12,3),
  ADD COLUMN IF NOT EXISTS tara_producao        numeric(12,3);
ALTER TABLE talmo_ven.item_pedido
  ADD COLUMN IF NOT EXISTS quantidade_bruta   numeric(15,3),
  ADD COLUMN IF NOT EXISTS quantidade_peso    numeric(15,3),
  ADD COLUMN IF NOT EXISTS quantidade_faturar numeric(15,3);
ALTER TABLE talmo_ven.item_pedido_lote
  ADD COLUMN IF NOT EXISTS tara_total    numeric(15,3),
  ADD COLUMN IF NOT EXISTS data_validade timestamp(0);
