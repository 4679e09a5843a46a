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

-- The orders' registration: the Ravex ids of states, cities, orders and their items; what an order's body reads;
-- one integration row per order registered through the window.
ALTER TABLE talmo_fin.local_entrega
  ADD COLUMN IF NOT EXISTS id_uf_ravex     varchar(20),
  ADD COLUMN IF NOT EXISTS id_cidade_ravex varchar(20);
ALTER TABLE talmo_fin.cliente
  ADD COLUMN IF NOT EXISTS id_uf_ravex     varchar(20),
  ADD COLUMN IF NOT EXISTS id_cidade_ravex varchar(20);
ALTER TABLE talmo_ven.pedido
  ADD COLUMN IF NOT EXISTS id_integracao_ravex       varchar(20),
  ADD COLUMN IF NOT EXISTS codigo_cliente_remessa    bigint,
  ADD COLUMN IF NOT EXISTS data_entrega              timestamp(0),
  ADD COLUMN IF NOT EXISTS observacao                varchar(2000),
  ADD COLUMN IF NOT EXISTS usuario_inclusao_romaneio varchar(30),
  ADD COLUMN IF NOT EXISTS data_inclusao_romaneio    timestamp(0);
ALTER TABLE talmo_ven.item_pedido
  ADD COLUMN IF NOT EXISTS id_integracao_ravex varchar(20),
  ADD COLUMN IF NOT EXISTS valor_unitario      numeric(15,4),
  ADD COLUMN IF NOT EXISTS quantidade_peso     numeric(15,3);   -- weighed when shipped
ALTER TABLE talmo_ven.produto
  ADD COLUMN IF NOT EXISTS peso_liquido         numeric(12,3),
  ADD COLUMN IF NOT EXISTS unidade_medida_indea varchar(6),
  ADD COLUMN IF NOT EXISTS peso_medio_estoque   numeric(12,3);
CREATE TABLE IF NOT EXISTS talmo_ven.pedido_integracao (
  id_pedido_integracao bigint NOT NULL,
  sequencial_pedido    bigint NOT NULL,
  situacao_pedido      varchar(1),    -- F
  situacao_integracao  varchar(1),    -- E sent
  nome_arquivo         varchar(100),  -- API
  CONSTRAINT pk_pedido_integracao PRIMARY KEY (id_pedido_integracao)
);
CREATE UNIQUE INDEX IF NOT EXISTS ux_pedido_integracao_pedido ON talmo_ven.pedido_integracao (sequencial_pedido);
CREATE SEQUENCE IF NOT EXISTS talmo_ven.sq_pedido_integracao;

-- The route-planner return: one row per route imported, the orders it linked, the routes whose plate has no
-- vehicle; each route becomes a shipment that keeps the route's Ravex id.
CREATE TABLE IF NOT EXISTS talmo_ven.retorno_roteirizador (
  id_retorno_roteirizador bigint NOT NULL,
  codigo_empresa          integer,
  data_importacao         timestamp(0),
  nome_arquivo            varchar(100),
  situacao                varchar(1),    -- F
  CONSTRAINT pk_retorno_roteirizador PRIMARY KEY (id_retorno_roteirizador)
);
CREATE TABLE IF NOT EXISTS talmo_ven.retorno_roteirizador_pedido (
  id_retorno_roteirizador_pedido bigint NOT NULL,
  id_retorno_roteirizador        bigint NOT NULL,
  codigo_empresa                 integer,
  placa                          varchar(20),
  ordem_carregamento             integer,
  sequencial_pedido              bigint,
  CONSTRAINT pk_retorno_roteirizador_pedido PRIMARY KEY (id_retorno_roteirizador_pedido),
  CONSTRAINT fk_retorno_roteirizador_pedido FOREIGN KEY (id_retorno_roteirizador)
    REFERENCES talmo_ven.retorno_roteirizador (id_retorno_roteirizador)
);
CREATE TABLE IF NOT EXISTS talmo_ven.retorno_roteirizador_inconsis (
  id_inconsistencia        bigint NOT NULL,
  sequencial_romaneio      bigint,        -- the number drawn for the route; no shipment has it
  descricao_inconsistencia varchar(200),
  codigo_empresa           integer,
  data_importacao          timestamp(0),
  sequencial_pedido        bigint,
  placa                    varchar(20),
  CONSTRAINT pk_retorno_roteirizador_inconsis PRIMARY KEY (id_inconsistencia)
);
CREATE SEQUENCE IF NOT EXISTS talmo_ven.sq_retorno_roteirizador;
CREATE SEQUENCE IF NOT EXISTS talmo_ven.sq_retorno_roteirizador_pedido;
CREATE SEQUENCE IF NOT EXISTS talmo_ven.sq_retorno_roteirizador_incon;
-- Shipment numbers drawn by the window start past the hand-made ones.
CREATE SEQUENCE IF NOT EXISTS talmo_ven.sq_romaneio START WITH 900000;
ALTER TABLE talmo_ven.romaneio
  ADD COLUMN IF NOT EXISTS id_integracao_ravex           varchar(20),
  ADD COLUMN IF NOT EXISTS id_retorno_roteirizador       bigint,
  ADD COLUMN IF NOT EXISTS exportacao                    numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS valor_frete                   numeric(15,2),
  ADD COLUMN IF NOT EXISTS possui_romaneio_transbordo    numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS km_inicial                    numeric(12,3),
  ADD COLUMN IF NOT EXISTS vale                          numeric(15,2),
  ADD COLUMN IF NOT EXISTS sobra                         numeric(15,2),
  ADD COLUMN IF NOT EXISTS em_expedicao                  numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS impresso_faturamento          numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS impresso_estoque              numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS nao_possui_bo                 numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS nao_possui_cheque             numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS pagar_descarga                numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS pagar_entrega                 numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS despesa_adicional_frete       numeric(15,2),
  ADD COLUMN IF NOT EXISTS expedicao_palm                numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS valor_pedagio                 numeric(15,2),
  ADD COLUMN IF NOT EXISTS liberado                      numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS tipo_transporte               varchar(2),
  ADD COLUMN IF NOT EXISTS local_expedicao               varchar(1),
  ADD COLUMN IF NOT EXISTS frete                         varchar(1),
  ADD COLUMN IF NOT EXISTS codigo_modalidade_frete       varchar(10),
  ADD COLUMN IF NOT EXISTS data                          timestamp(0),
  ADD COLUMN IF NOT EXISTS data_saida                    timestamp(0),
  ADD COLUMN IF NOT EXISTS km_total_viagem_roteirizacao  numeric(12,3),
  ADD COLUMN IF NOT EXISTS usuario_visto                 varchar(30);
-- The route's distance in kilometres keeps its metres.
ALTER TABLE talmo_ven.romaneio ALTER COLUMN km_final TYPE numeric(12,3);
