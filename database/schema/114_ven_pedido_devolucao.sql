-- The replacement order of a merchandise return: the order columns its header writes, the numbering settings,
-- the order occurrences, and what the header's checks read (customer blocks, sales regions, commercial sections).
ALTER TABLE talmo_ven.pedido
  ADD COLUMN IF NOT EXISTS codigo_cliente          bigint,          -- talmo_fin.cliente
  ADD COLUMN IF NOT EXISTS data_emissao            timestamp(0),
  ADD COLUMN IF NOT EXISTS data_chegada            timestamp(0),
  ADD COLUMN IF NOT EXISTS usuario_digitacao       varchar(30),
  ADD COLUMN IF NOT EXISTS mercado                 varchar(1),      -- I internal
  ADD COLUMN IF NOT EXISTS forma_pedido            varchar(1),
  ADD COLUMN IF NOT EXISTS sequencial_regiao_venda bigint,          -- talmo_fin.regiao_venda
  ADD COLUMN IF NOT EXISTS id_secao_comercial      bigint,          -- talmo_ven.secao_comercial
  ADD COLUMN IF NOT EXISTS id_equipe_venda         bigint;
ALTER TABLE talmo_ven.parametros
  ADD COLUMN IF NOT EXISTS sq_pedido varchar(61);                   -- the order keys' sequence; null: talmo_ven.sq_pedido
ALTER TABLE talmo_fin.cliente ADD COLUMN IF NOT EXISTS sequencial_regiao_venda bigint;
ALTER TABLE talmo_fin.representante ADD COLUMN IF NOT EXISTS venda_padrao varchar(1);  -- the form of its orders

CREATE SEQUENCE IF NOT EXISTS talmo_ven.sq_pedido START 900000;

CREATE TABLE IF NOT EXISTS talmo_fin.regiao_venda (
  sequencial_regiao_venda bigint NOT NULL,
  nome                    varchar(60),
  CONSTRAINT pk_fin_regiao_venda PRIMARY KEY (sequencial_regiao_venda)
);

-- Blocks and releases of a customer; the latest row (greatest data) tells its state (tipo B: blocked).
CREATE TABLE IF NOT EXISTS talmo_fin.historico_bloqueio_cliente (
  codigo_cliente bigint       NOT NULL,
  data           timestamp(0) NOT NULL,
  tipo           varchar(1)   NOT NULL,
  CONSTRAINT pk_historico_bloqueio_cliente PRIMARY KEY (codigo_cliente, data)
);

CREATE TABLE IF NOT EXISTS talmo_ven.secao_comercial (
  id_secao_comercial bigint NOT NULL,
  descricao          varchar(60),
  CONSTRAINT pk_secao_comercial PRIMARY KEY (id_secao_comercial)
);
CREATE TABLE IF NOT EXISTS talmo_ven.secao_comercial_cliente (
  id_secao_comercial bigint NOT NULL REFERENCES talmo_ven.secao_comercial (id_secao_comercial),
  codigo_cliente     bigint NOT NULL,
  CONSTRAINT pk_secao_comercial_cliente PRIMARY KEY (id_secao_comercial, codigo_cliente)
);

CREATE SEQUENCE IF NOT EXISTS talmo_ven.sq_ocorrencia_pedido;
CREATE TABLE IF NOT EXISTS talmo_ven.ocorrencia_pedido (
  id_ocorrencia_pedido   bigint       NOT NULL,
  sequencial_pedido      bigint       NOT NULL,
  codigo_empresa         integer,
  data_ult_alteracao     timestamp(0),
  status_pedido          integer,
  usuario_ult_alt_pedido varchar(30),
  status_faturamento     integer,
  data_pedido            timestamp(0),
  CONSTRAINT pk_ocorrencia_pedido PRIMARY KEY (id_ocorrencia_pedido)
);

-- Sales teams and the users who may type orders in them.
CREATE TABLE IF NOT EXISTS talmo_ven.equipe_venda (
  id_equipe_venda     bigint NOT NULL,
  codigo_equipe_venda bigint NOT NULL,
  descricao           varchar(60),
  CONSTRAINT pk_equipe_venda PRIMARY KEY (id_equipe_venda)
);
CREATE TABLE IF NOT EXISTS talmo_ven.equipe_venda_usuario (
  id_equipe_venda bigint      NOT NULL REFERENCES talmo_ven.equipe_venda (id_equipe_venda),
  username        varchar(30) NOT NULL,
  CONSTRAINT pk_equipe_venda_usuario PRIMARY KEY (id_equipe_venda, username)
);

-- Which order categories an order may take: by its representative, its customer (filtro_categoria_pedido 0, 1,
-- 2 or 3: either) and, with permissao_empresa 1, only in the companies listed.
ALTER TABLE talmo_ven.parametros ADD COLUMN IF NOT EXISTS filtro_categoria_pedido integer DEFAULT 0;
ALTER TABLE talmo_ven.categoria_pedido ADD COLUMN IF NOT EXISTS permissao_empresa numeric(1) DEFAULT 0;
CREATE TABLE IF NOT EXISTS talmo_ven.categoria_pedido_representante (
  sequencial_categoria_pedido bigint NOT NULL,
  codigo_representante        bigint NOT NULL,
  CONSTRAINT pk_categoria_pedido_representante PRIMARY KEY (sequencial_categoria_pedido, codigo_representante)
);
CREATE TABLE IF NOT EXISTS talmo_ven.categoria_pedido_cliente (
  sequencial_categoria_pedido bigint NOT NULL,
  codigo_cliente              bigint NOT NULL,
  CONSTRAINT pk_categoria_pedido_cliente PRIMARY KEY (sequencial_categoria_pedido, codigo_cliente)
);
CREATE TABLE IF NOT EXISTS talmo_ven.categoria_pedido_empresa (
  sequencial_categoria_pedido bigint  NOT NULL,
  codigo_empresa              integer NOT NULL,
  CONSTRAINT pk_categoria_pedido_empresa PRIMARY KEY (sequencial_categoria_pedido, codigo_empresa)
);

-- Price tables (per company when talmo_ven.parametros.tabela_preco_descentralizada is 1) and their representatives.
ALTER TABLE talmo_ven.parametros ADD COLUMN IF NOT EXISTS tabela_preco_descentralizada numeric(1) DEFAULT 0;
CREATE TABLE IF NOT EXISTS talmo_ven.tabela_preco (
  sequencial_tabela_preco bigint  NOT NULL,
  numero_tabela           bigint  NOT NULL,
  codigo_empresa          integer,
  descricao               varchar(60),
  cancelado               numeric(1) DEFAULT 0,
  CONSTRAINT pk_tabela_preco PRIMARY KEY (sequencial_tabela_preco)
);
CREATE TABLE IF NOT EXISTS talmo_ven.tabela_preco_representante (
  sequencial_tabela_preco bigint NOT NULL,
  codigo_representante    bigint NOT NULL,
  CONSTRAINT pk_tabela_preco_representante PRIMARY KEY (sequencial_tabela_preco, codigo_representante)
);

-- Payment terms, and which of them each credit situation of a customer allows.
ALTER TABLE talmo_fin.cliente ADD COLUMN IF NOT EXISTS sequencial_situacao_cliente bigint;
CREATE TABLE IF NOT EXISTS talmo_ven.condicao_pagamento (
  sequencial_condicao_pagamento bigint NOT NULL,
  codigo_condicao_pagamento     bigint NOT NULL,
  descricao                     varchar(60),
  CONSTRAINT pk_condicao_pagamento PRIMARY KEY (sequencial_condicao_pagamento)
);
CREATE TABLE IF NOT EXISTS talmo_fin.condicao_situacao (
  sequencial_condicao_pagamento bigint NOT NULL,
  sequencial_situacao_cliente   bigint NOT NULL,
  CONSTRAINT pk_condicao_situacao PRIMARY KEY (sequencial_condicao_pagamento, sequencial_situacao_cliente)
);

-- The payment species a customer (padrao 1: its default) or a representative (with its minimum order) may use.
CREATE TABLE IF NOT EXISTS talmo_fin.especie_cobranca_cliente (
  codigo_cliente      bigint NOT NULL,
  id_especie_cobranca bigint NOT NULL,
  padrao              numeric(1) DEFAULT 0,
  CONSTRAINT pk_especie_cobranca_cliente PRIMARY KEY (codigo_cliente, id_especie_cobranca)
);
CREATE TABLE IF NOT EXISTS talmo_fin.especie_cobranca_repres (
  codigo_representante bigint NOT NULL,
  id_especie_cobranca  bigint NOT NULL,
  pedido_minimo        numeric(15,2) DEFAULT 0,
  CONSTRAINT pk_especie_cobranca_repres PRIMARY KEY (codigo_representante, id_especie_cobranca)
);

-- The representatives of each sales region and the users who see its orders.
CREATE TABLE IF NOT EXISTS talmo_fin.regiao_representante (
  sequencial_regiao_venda bigint NOT NULL,
  codigo_representante    bigint NOT NULL,
  CONSTRAINT pk_regiao_representante PRIMARY KEY (sequencial_regiao_venda, codigo_representante)
);
CREATE TABLE IF NOT EXISTS talmo_fin.regiao_usuario (
  sequencial_regiao_venda bigint      NOT NULL,
  username                varchar(30) NOT NULL,
  CONSTRAINT pk_regiao_usuario PRIMARY KEY (sequencial_regiao_venda, username)
);
