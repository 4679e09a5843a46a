-- What the transfer of shipped boxes between orders reads and writes: the boxes' transfer records, the
-- reception consistency rows, the product compositions, the inspection codes of the boxes, the columns of a box
-- that a copy across the central database carries, and the central database itself (schema master) when the
-- server definition talmo_master exists.

-- Transfer record of a box: the order it left and the order it went to.
CREATE TABLE talmo_ven.controle_etiqueta (
  id_controle_etiqueta      bigint NOT NULL,
  numero_caixa              bigint,
  sequencial_pedido_origem  bigint,
  sequencial_pedido_destino bigint,
  data_transferencia        timestamp(0),
  usuario_transferencia     varchar(30),
  CONSTRAINT pk_controle_etiqueta PRIMARY KEY (id_controle_etiqueta)
);
CREATE SEQUENCE talmo_ven.sq_controle_etiqueta;
CREATE INDEX ix_controle_etiqueta_caixa ON talmo_ven.controle_etiqueta (numero_caixa);

-- Reception checks of a box for an order (cleared when the box leaves an order whose category asks for them).
CREATE TABLE talmo_ven.consistencia_item_recepcao (
  id_consistencia_item_recepcao bigint NOT NULL,
  numero_caixa                  bigint,
  sequencial_pedido             bigint,
  id_item_pedido_lote           bigint,
  consistencia                  varchar(250),
  CONSTRAINT pk_consistencia_item_recepcao PRIMARY KEY (id_consistencia_item_recepcao)
);
CREATE SEQUENCE talmo_ven.sq_consistencia_item_recepcao;
CREATE INDEX ix_consistencia_item_recepcao_caixa ON talmo_ven.consistencia_item_recepcao (numero_caixa);
ALTER TABLE talmo_ven.categoria_pedido ADD COLUMN IF NOT EXISTS gera_consistencia_entrada numeric(1) DEFAULT 0;
ALTER TABLE talmo_ven.pedido ADD COLUMN IF NOT EXISTS categoria bigint;  -- talmo_ven.categoria_pedido

-- Product compositions: a kit (parent) and the products it holds (children).
CREATE TABLE talmo_ven.composicao (
  sequencial_produto        bigint NOT NULL,
  sequencial_produto_filho  bigint NOT NULL,
  quantidade                numeric(15,3) DEFAULT 1,
  CONSTRAINT pk_composicao PRIMARY KEY (sequencial_produto, sequencial_produto_filho)
);
CREATE INDEX ix_composicao_filho ON talmo_ven.composicao (sequencial_produto_filho);

-- What an order item keeps of its boxes.
ALTER TABLE talmo_ven.item_pedido ADD COLUMN IF NOT EXISTS expedido            numeric(1) DEFAULT 0;
ALTER TABLE talmo_ven.item_pedido ADD COLUMN IF NOT EXISTS quantidade_expedida numeric(15,3);
ALTER TABLE talmo_ven.item_pedido ADD COLUMN IF NOT EXISTS peso_expedido       numeric(15,3);

-- The columns of a box a copy to or from the central database carries.
ALTER TABLE talmo_ven.item_pedido_lote ADD COLUMN id_lote                   bigint;
ALTER TABLE talmo_ven.item_pedido_lote ADD COLUMN sequencial_conta_corrente bigint;
ALTER TABLE talmo_ven.item_pedido_lote ADD COLUMN data_movimentacao         timestamp(0);
ALTER TABLE talmo_ven.item_pedido_lote ADD COLUMN peso_embalagem            numeric(15,3);
ALTER TABLE talmo_ven.item_pedido_lote ADD COLUMN data_devolucao            timestamp(0);
ALTER TABLE talmo_ven.item_pedido_lote ADD COLUMN id_item_recepcao_produto  bigint;
ALTER TABLE talmo_ven.item_pedido_lote ADD COLUMN distribuido               numeric(1) DEFAULT 0;
ALTER TABLE talmo_ven.item_pedido_lote ADD COLUMN id_item_saida_produto     bigint;
ALTER TABLE talmo_ven.item_pedido_lote ADD COLUMN conta_corrente_cancelada  numeric(1);
ALTER TABLE talmo_ven.item_pedido_lote ADD COLUMN liberado                  numeric(1) DEFAULT 0;
ALTER TABLE talmo_ven.item_pedido_lote ADD COLUMN id_lote_validade          bigint;
ALTER TABLE talmo_ven.item_pedido_lote ADD COLUMN usuario_criacao           varchar(30);
ALTER TABLE talmo_ven.item_pedido_lote ADD COLUMN id_item_prateleira        bigint;
ALTER TABLE talmo_ven.item_pedido_lote ADD COLUMN codigo_almoxarifado       bigint;
CREATE SEQUENCE IF NOT EXISTS talmo_ven.sq_item_pedido_lote;

-- Production batches of the boxes and the inspection codes of their tables.
CREATE TABLE talmo_pcp.item_tabela_pcp (
  id_item_tabela_pcp bigint NOT NULL,
  sif                integer,
  CONSTRAINT pk_item_tabela_pcp PRIMARY KEY (id_item_tabela_pcp)
);
CREATE TABLE talmo_pcp.lote_entrada (
  id_lote_entrada    bigint NOT NULL,
  numero_caixa       bigint,
  codigo_sif         integer,
  id_item_tabela_pcp bigint REFERENCES talmo_pcp.item_tabela_pcp (id_item_tabela_pcp),
  CONSTRAINT pk_lote_entrada PRIMARY KEY (id_lote_entrada)
);
CREATE INDEX ix_lote_entrada_caixa ON talmo_pcp.lote_entrada (numero_caixa);

-- What another database asks of this one through its foreign tables (postgres_fdw reaches tables and views
-- only): the next box key (packages/110_pkg_item_pedido_lote.sql adds replication mode and the box procedures).
CREATE VIEW talmo_ven.v_sq_item_pedido_lote AS
  SELECT nextval('talmo_ven.sq_item_pedido_lote')::bigint AS valor;

-- Makes (again) the schema master: foreign tables of the central database through the server talmo_master,
-- whose user mapping the installation provides. Nothing without that server.
CREATE OR REPLACE PROCEDURE talmo.criar_ligacao_master()
LANGUAGE plpgsql AS $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_foreign_server WHERE srvname = 'talmo_master') THEN
    RETURN;
  END IF;
  DROP SCHEMA IF EXISTS master CASCADE;
  CREATE SCHEMA master;
  IMPORT FOREIGN SCHEMA talmo_ven
    LIMIT TO (pedido, item_pedido, item_pedido_lote, produto, composicao, grupo_produto, v_sq_item_pedido_lote)
    FROM SERVER talmo_master INTO master;
  IMPORT FOREIGN SCHEMA talmo_fin LIMIT TO (cliente) FROM SERVER talmo_master INTO master;
  IMPORT FOREIGN SCHEMA pkg_rpl LIMIT TO (v_replication_mode) FROM SERVER talmo_master INTO master;
  IMPORT FOREIGN SCHEMA pkg_item_pedido_lote LIMIT TO (v_atualiza_item_pedido, v_atualiza_consist_item_recepcao)
    FROM SERVER talmo_master INTO master;
END $$;
CALL talmo.criar_ligacao_master();
