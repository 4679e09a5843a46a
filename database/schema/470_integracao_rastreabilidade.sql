-- What the meat-traceability export reads and writes: the company's settings of the service, the shipment's and
-- the orders' stored messages, the units with a database link, and the livestock and production chain from a
-- shipped box back to its carcasses, slaughter batch and rural property. The switch integra_safe_trace (086), the
-- customers' ativo_safe_trace (520), the company's sif (160) and the products' EANs talmo_ven.produto_ean (505)
-- are other files'; columns another group's file may make as well are made only when missing.

ALTER TABLE talmo_ven.parametros
  ADD COLUMN IF NOT EXISTS url_safe_trace           varchar(255),
  ADD COLUMN IF NOT EXISTS usuario_safe_trace       varchar(100),
  ADD COLUMN IF NOT EXISTS senha_safe_trace         varchar(100),   -- handed to the service's library only
  ADD COLUMN IF NOT EXISTS destinatario_safe_trace  varchar(255),   -- who hears of a failed send
  ADD COLUMN IF NOT EXISTS id_auto_texto_safe_trace bigint,         -- talmo.auto_texto of that notice
  ADD COLUMN IF NOT EXISTS host_safe_trace          varchar(255);

-- One row per shipment: its last stored message and export state (E sent, P pending after a failure).
CREATE TABLE talmo_ven.safetrace (
  id_safetrace        bigint       NOT NULL,
  sequencial_romaneio bigint       NOT NULL,
  xml_remessa         text,
  data_geracao        timestamp(0),
  usuario_geracao     varchar(60),
  situacao            varchar(1),
  enviado_manual      numeric(1)   DEFAULT 0,
  data_envio          timestamp(0),
  usuario_envio       varchar(60),
  CONSTRAINT pk_safetrace PRIMARY KEY (id_safetrace)
);
CREATE SEQUENCE talmo_ven.sq_safetrace;
-- one row per shipment also when two stations store it at once
CREATE UNIQUE INDEX uk_safetrace_romaneio ON talmo_ven.safetrace (sequencial_romaneio);

-- One row per order: the order's message, the text that is sent.
CREATE TABLE talmo_ven.safetrace_pedido (
  id_safetrace_pedido bigint       NOT NULL,
  sequencial_pedido   bigint       NOT NULL,
  xml_remessa         text,
  data_geracao        timestamp(0),
  usuario_geracao     varchar(60),
  situacao            varchar(1),
  enviado_manual      numeric(1)   DEFAULT 0,
  CONSTRAINT pk_safetrace_pedido PRIMARY KEY (id_safetrace_pedido)
);
CREATE SEQUENCE talmo_ven.sq_safetrace_pedido;
CREATE INDEX ix_safetrace_pedido_pedido ON talmo_ven.safetrace_pedido (sequencial_pedido);

-- The customer's head office, the product's bar code (the plant's inspection number talmo_fis.empresa.sif is 160's).
ALTER TABLE talmo_fin.cliente ADD COLUMN IF NOT EXISTS cgc_matriz varchar(18);   -- CNPJ of the head office, null for one
ALTER TABLE talmo_ven.produto ADD COLUMN IF NOT EXISTS codigo_barras varchar(30);

-- The company's units; dblink names the set of schemas "<dblink>_talmo_pec", "<dblink>_talmo_fis", … where another
-- unit's tables are read (foreign tables of that unit's database).
CREATE TABLE talmo.unidade (
  id_unidade     bigint       NOT NULL,
  codigo_empresa integer,
  descricao      varchar(100),
  dblink         varchar(30),
  CONSTRAINT pk_unidade PRIMARY KEY (id_unidade)
);

-- The receipt item a box came from and the company it was sent by.
ALTER TABLE talmo_ven.consistencia_item_recepcao
  ADD COLUMN IF NOT EXISTS id_item_recepcao_produto bigint,
  ADD COLUMN IF NOT EXISTS codigo_empresa_origem    integer;
ALTER TABLE talmo_ven.item_recepcao_produto
  ADD COLUMN IF NOT EXISTS data_abate date,
  ADD COLUMN IF NOT EXISTS sif        integer;

-- Production: the cut (family) of a production table, the production order's slaughter date and SIF, and the
-- entry batch's production, slaughter date, pallet, the receipt item it came from and the deboning weighing it
-- went into.
CREATE TABLE talmo_pcp.familia (
  id_familia bigint       NOT NULL,
  descricao  varchar(100),
  CONSTRAINT pk_familia PRIMARY KEY (id_familia)
);
ALTER TABLE talmo_pcp.tabela_pcp ADD COLUMN IF NOT EXISTS id_familia bigint;
ALTER TABLE talmo_pcp.ordem_producao
  ADD COLUMN IF NOT EXISTS data_abate date,
  ADD COLUMN IF NOT EXISTS sif        integer;
ALTER TABLE talmo_pcp.lote_entrada
  ADD COLUMN IF NOT EXISTS data_producao            timestamp(0),
  ADD COLUMN IF NOT EXISTS data_abate               date,
  ADD COLUMN IF NOT EXISTS id_palete_expedicao      bigint,
  ADD COLUMN IF NOT EXISTS id_item_recepcao_produto bigint,
  ADD COLUMN IF NOT EXISTS id_pesagem_desossa       bigint;
CREATE INDEX ix_lote_entrada_item_pedido_lote ON talmo_pcp.lote_entrada (id_item_pedido_lote);
CREATE INDEX ix_lote_entrada_pesagem ON talmo_pcp.lote_entrada (id_pesagem_desossa);
ALTER TABLE talmo_pec.pesagem_desossa ADD COLUMN IF NOT EXISTS data_pesagem timestamp(0);

-- A carcass quarter: its side, the carcass weighing it belongs to and the entry batch it went in as.
CREATE TABLE talmo_pcp.quarteio (
  id_quarteio        bigint      NOT NULL,
  id_carcaca_pesagem bigint      NOT NULL,
  banda              varchar(1),
  id_lote_entrada    bigint,
  CONSTRAINT pk_quarteio PRIMARY KEY (id_quarteio)
);
CREATE INDEX ix_quarteio_lote_entrada ON talmo_pcp.quarteio (id_lote_entrada);

-- Livestock: cattle purchase orders, their receipts (species, GTA, producer invoices), slaughter batches,
-- slaughter records (one animal) and their carcass weighings.
ALTER TABLE talmo_pec.propriedade_rural
  ADD COLUMN IF NOT EXISTS nirf       varchar(20),
  ADD COLUMN IF NOT EXISTS numero_car varchar(60);
CREATE TABLE talmo_pec.ordem_compra_gado (
  id_ordem_compra_gado bigint NOT NULL,
  id_propriedade_rural bigint,
  id_entidade          bigint,   -- the seller
  CONSTRAINT pk_ordem_compra_gado PRIMARY KEY (id_ordem_compra_gado)
);
CREATE TABLE talmo_pec.grupo_especie (
  id_grupo_especie bigint      NOT NULL,
  descricao        varchar(60),
  CONSTRAINT pk_grupo_especie PRIMARY KEY (id_grupo_especie)
);
CREATE TABLE talmo_pec.especie_gado (
  id_especie_gado  bigint      NOT NULL,
  descricao        varchar(60),
  id_grupo_especie bigint,
  CONSTRAINT pk_especie_gado PRIMARY KEY (id_especie_gado)
);
CREATE TABLE talmo_pec.recebimento_gado (
  id_recebimento_gado  bigint NOT NULL,
  id_ordem_compra_gado bigint NOT NULL,
  CONSTRAINT pk_recebimento_gado PRIMARY KEY (id_recebimento_gado)
);
CREATE TABLE talmo_pec.item_recebimento_gado (
  id_item_recebimento_gado bigint NOT NULL,
  id_recebimento_gado      bigint NOT NULL,
  id_especie_gado          bigint,
  quantidade               integer,
  CONSTRAINT pk_item_recebimento_gado PRIMARY KEY (id_item_recebimento_gado)
);
CREATE TABLE talmo_pec.gta (
  id_gta              bigint NOT NULL,
  id_recebimento_gado bigint NOT NULL,
  numero              bigint,
  CONSTRAINT pk_gta PRIMARY KEY (id_gta)
);
CREATE TABLE talmo_pec.nota_fiscal_produtor (
  id_nota_fiscal_produtor bigint NOT NULL,
  id_recebimento_gado     bigint NOT NULL,
  numero                  bigint,
  CONSTRAINT pk_nota_fiscal_produtor PRIMARY KEY (id_nota_fiscal_produtor)
);
ALTER TABLE talmo_pec.lote_abate
  ADD COLUMN IF NOT EXISTS sequencia            integer,
  ADD COLUMN IF NOT EXISTS id_ordem_compra_gado bigint;
CREATE TABLE talmo_pec.qualidade_carcaca (
  id_qualidade_carcaca bigint      NOT NULL,
  descricao            varchar(60),
  CONSTRAINT pk_qualidade_carcaca PRIMARY KEY (id_qualidade_carcaca)
);
CREATE TABLE talmo_pec.registro_abate (
  id_registro_abate    bigint     NOT NULL,
  id_lote_abate        bigint     NOT NULL,
  codigo_empresa       integer,   -- the slaughtering company
  sequencial_abate     integer,   -- the animal's sequence in its batch
  sexo                 varchar(1),
  qtde_dentes          integer,
  id_qualidade_carcaca bigint,
  CONSTRAINT pk_registro_abate PRIMARY KEY (id_registro_abate)
);
CREATE TABLE talmo_pec.carcaca_pesagem (
  id_carcaca_pesagem bigint        NOT NULL,
  id_registro_abate  bigint        NOT NULL,
  primeiro_peso      numeric(15,3),   -- hot weight of side 1
  segundo_peso       numeric(15,3),   -- hot weight of side 2
  CONSTRAINT pk_carcaca_pesagem PRIMARY KEY (id_carcaca_pesagem)
);

-- Where a city lies (the rural properties' cities).
ALTER TABLE talmo_fin.cidade
  ADD COLUMN IF NOT EXISTS latitude  varchar(20),
  ADD COLUMN IF NOT EXISTS longitude varchar(20);
