-- What the managers' voiding dialogs write and read: the registered voidings of CTe numbers and of NFe and
-- NFSe numbers, each with its sequence.

CREATE SEQUENCE talmo_fis.sq_cte_inutilizacao;
CREATE TABLE talmo_fis.cte_inutilizacao (
  id_cte_inutilizacao bigint       NOT NULL,
  serie               integer,
  numero_inicial      bigint,
  numero_final        bigint,
  data_criacao        timestamp(0),
  usuario_criacao     varchar(60),
  motivo              varchar(255),
  codigo_empresa      integer,
  numero_protocolo    varchar(60),
  id_entidade_emit    bigint,          -- the emitting carrier
  CONSTRAINT pk_cte_inutilizacao PRIMARY KEY (id_cte_inutilizacao)
);
CREATE INDEX ix_cte_inutilizacao_emit ON talmo_fis.cte_inutilizacao (id_entidade_emit, data_criacao);

CREATE SEQUENCE talmo_mat.sq_inutilizacao_nfe;
CREATE TABLE talmo_mat.inutilizacao_nfe (
  id_inutilizacao_nfe bigint       NOT NULL,
  serie               varchar(5),
  numero_inicial      bigint,
  numero_final        bigint,
  data_criacao        timestamp(0),
  usuario_criacao     varchar(60),
  motivo              varchar(255),
  codigo_empresa      integer,
  numero_protocolo    varchar(60),
  indicador_operacao  numeric(1),      -- 0 entry, 1 exit
  xml                 text,            -- the authority's answer of a native voiding
  CONSTRAINT pk_inutilizacao_nfe PRIMARY KEY (id_inutilizacao_nfe)
);
CREATE INDEX ix_inutilizacao_nfe_empresa ON talmo_mat.inutilizacao_nfe (codigo_empresa, data_criacao);

-- What the cancellation dialogs check of a shipment's invoice: physical receipts of returned goods, the
-- shipped boxes of the orders, products with their compositions and similar-product groups, and the
-- order and shipment columns the checks read.
CREATE TABLE talmo_ven.recepcao_produto (
  id_recepcao_produto   bigint  NOT NULL,
  codigo_empresa        integer,
  tipo_recepcao         varchar(1),       -- N a note's goods coming back
  data_recepcao         timestamp(0),
  data_encerramento     timestamp(0),     -- null while the receipt is open
  sequencial_nota_saida bigint,
  CONSTRAINT pk_recepcao_produto PRIMARY KEY (id_recepcao_produto)
);
CREATE TABLE talmo_ven.item_recepcao_produto (
  id_item_recepcao_produto bigint NOT NULL,
  id_recepcao_produto      bigint NOT NULL,
  sequencial_produto       bigint,
  quantidade               numeric(15,3),
  CONSTRAINT pk_item_recepcao_produto PRIMARY KEY (id_item_recepcao_produto),
  CONSTRAINT fk_item_recepcao_produto FOREIGN KEY (id_recepcao_produto)
    REFERENCES talmo_ven.recepcao_produto (id_recepcao_produto)
);
CREATE TABLE talmo_ven.item_pedido_lote (
  id_item_pedido_lote    bigint NOT NULL,   -- one labelled box
  sequencial_item_pedido bigint NOT NULL,
  numero_caixa           bigint,
  sequencial_produto     bigint,
  peso                   numeric(15,3),
  quantidade             numeric(15,3),
  data_producao          timestamp(0),
  CONSTRAINT pk_item_pedido_lote PRIMARY KEY (id_item_pedido_lote)
);
CREATE INDEX ix_item_pedido_lote_item ON talmo_ven.item_pedido_lote (sequencial_item_pedido);
CREATE TABLE talmo_ven.produto (
  sequencial_produto  bigint NOT NULL,
  codigo_produto      bigint,
  descricao           varchar(250),
  codigo_material     bigint,
  romaneio_composicao numeric(1) DEFAULT 0,  -- 1 shipped as its composition
  CONSTRAINT pk_produto PRIMARY KEY (sequencial_produto)
);
CREATE TABLE talmo_ven.grupo_produto (
  id_grupo_produto     bigint NOT NULL,
  sequencial_produto   bigint,
  produto_substituido  bigint,            -- the similar product it stands for
  CONSTRAINT pk_grupo_produto PRIMARY KEY (id_grupo_produto)
);
ALTER TABLE talmo_mat.material ADD COLUMN composicao_virtual numeric(1) DEFAULT 0;

-- 1 when the material is sold as a virtual composition of others.
CREATE OR REPLACE FUNCTION talmo_mat.composicao_virtual(p_codigo_material bigint) RETURNS integer
LANGUAGE sql STABLE AS $$
  SELECT COALESCE((SELECT m.composicao_virtual::integer FROM talmo_mat.material m
                    WHERE m.codigo_material = p_codigo_material), 0)
$$;

ALTER TABLE talmo_ven.pedido ADD COLUMN situacao            varchar(1);  -- A approved
ALTER TABLE talmo_ven.pedido ADD COLUMN sequencial_romaneio bigint;
ALTER TABLE talmo_ven.pedido ADD COLUMN data_emissao        timestamp(0);
ALTER TABLE talmo_ven.item_pedido ADD COLUMN sequencial_produto bigint;
ALTER TABLE talmo_ven.romaneio ADD COLUMN expedido numeric(1) DEFAULT 0;  -- 1 shipped
