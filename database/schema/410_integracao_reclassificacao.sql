-- What the reclassification webhook reads: production tables and orders, their entry batches, deboning
-- weighings with their stock movements, the product receipt of an inbound invoice, compositions.
CREATE TABLE IF NOT EXISTS talmo_pcp.tabela_pcp (
  id_tabela_pcp  bigint       NOT NULL,
  codigo_empresa integer,
  operacao       varchar(1),   -- C reclassification production order
  data_criacao   timestamp(0),
  CONSTRAINT pk_tabela_pcp PRIMARY KEY (id_tabela_pcp)
);
CREATE TABLE IF NOT EXISTS talmo_pcp.ordem_producao (
  id_ordem_producao  bigint NOT NULL,
  id_tabela_pcp      bigint NOT NULL,
  sequencial_produto bigint,
  CONSTRAINT pk_ordem_producao PRIMARY KEY (id_ordem_producao)
);
CREATE INDEX IF NOT EXISTS ix_ordem_producao_tabela ON talmo_pcp.ordem_producao (id_tabela_pcp);

ALTER TABLE talmo_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS id_tabela_pcp      bigint;
ALTER TABLE talmo_pcp.item_tabela_pcp ADD COLUMN IF NOT EXISTS sequencial_produto bigint;
ALTER TABLE talmo_pcp.lote_entrada ADD COLUMN IF NOT EXISTS peso                numeric(15,3);
ALTER TABLE talmo_pcp.lote_entrada ADD COLUMN IF NOT EXISTS codigo_almoxarifado bigint;
ALTER TABLE talmo_pcp.lote_entrada ADD COLUMN IF NOT EXISTS id_ordem_producao   bigint;
ALTER TABLE talmo_pcp.lote_entrada ADD COLUMN IF NOT EXISTS id_item_pedido_lote bigint;

-- Deboning weighings of a production order (the cut weighed) and the stock movements each made.
CREATE TABLE IF NOT EXISTS talmo_pec.pesagem_desossa (
  id_pesagem_desossa bigint NOT NULL,
  id_ordem_producao  bigint NOT NULL,
  sequencial_produto bigint,
  peso               numeric(15,3),
  CONSTRAINT pk_pesagem_desossa PRIMARY KEY (id_pesagem_desossa)
);
CREATE TABLE IF NOT EXISTS talmo_mat.movimentacao_estoque (
  id_movimentacao_estoque bigint NOT NULL,
  id_pesagem_desossa      bigint,
  classificacao           varchar(1),   -- R reclassification
  operacao                varchar(1),   -- E in, S out
  quantidade              numeric(15,3),
  quantidade_secundaria   numeric(15,3),
  CONSTRAINT pk_movimentacao_estoque PRIMARY KEY (id_movimentacao_estoque)
);
CREATE INDEX IF NOT EXISTS ix_movimentacao_estoque_desossa ON talmo_mat.movimentacao_estoque (id_pesagem_desossa);

-- The product receipt of an inbound invoice (by number, series and supplier) and what each item received.
ALTER TABLE talmo_ven.recepcao_produto ADD COLUMN IF NOT EXISTS nota_entrada bigint;
ALTER TABLE talmo_ven.recepcao_produto ADD COLUMN IF NOT EXISTS serie        varchar(5);
ALTER TABLE talmo_ven.recepcao_produto ADD COLUMN IF NOT EXISTS id_entidade  bigint;
ALTER TABLE talmo_ven.item_recepcao_produto ADD COLUMN IF NOT EXISTS peso                numeric(15,3);
ALTER TABLE talmo_ven.item_recepcao_produto ADD COLUMN IF NOT EXISTS codigo_almoxarifado bigint;

-- The warehouse a product is kept in.
ALTER TABLE talmo_ven.produto ADD COLUMN IF NOT EXISTS codigo_almoxarifado bigint;
