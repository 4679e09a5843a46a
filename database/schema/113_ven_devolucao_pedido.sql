-- A merchandise return as recorded by the return wizard: the return itself, the returned quantity and
-- discount of its order's items, the refund payable title it raised, and the grouping (distribution) orders
-- inside which an order may have been invoiced.
ALTER TABLE talmo_ven.categoria_pedido ADD COLUMN IF NOT EXISTS operacao varchar(1);  -- B: bonus
ALTER TABLE talmo_ven.pedido ADD COLUMN IF NOT EXISTS codigo_representante bigint;
ALTER TABLE talmo_ven.item_pedido ADD COLUMN IF NOT EXISTS quantidade_devolvida numeric(15,3);
ALTER TABLE talmo_ven.item_pedido ADD COLUMN IF NOT EXISTS desconto_devolucao   numeric(15,2);

CREATE SEQUENCE IF NOT EXISTS talmo_ven.sq_devolucao_pedido;
CREATE TABLE IF NOT EXISTS talmo_ven.devolucao_pedido (
  id_devolucao_pedido          bigint       NOT NULL,
  sequencial_pedido            bigint       NOT NULL REFERENCES talmo_ven.pedido (sequencial_pedido),
  sequencial_nota_saida        bigint,
  codigo_motivo_devolucao      bigint       NOT NULL
    REFERENCES talmo_ven.motivo_devolucao_venda (codigo_motivo_devolucao_venda),
  tipo_devolucao               varchar(1)   NOT NULL CHECK (tipo_devolucao IN ('Q', 'B', 'R', 'O', 'D')),
  sequencial_pedido_abatimento bigint,
  usuario                      varchar(60)  DEFAULT session_user,
  data_criacao                 timestamp(0) DEFAULT localtimestamp(0),
  CONSTRAINT pk_devolucao_pedido PRIMARY KEY (id_devolucao_pedido)
);

-- The refund payable title of a return.
CREATE SEQUENCE IF NOT EXISTS talmo_ven.sq_devolucao_pedido_pagar;
CREATE TABLE IF NOT EXISTS talmo_ven.devolucao_pedido_pagar (
  id_devolucao_pedido_pagar bigint NOT NULL,
  id_devolucao_pedido       bigint NOT NULL REFERENCES talmo_ven.devolucao_pedido (id_devolucao_pedido),
  sequencial_titulo_pagar   bigint NOT NULL,
  CONSTRAINT pk_devolucao_pedido_pagar PRIMARY KEY (id_devolucao_pedido_pagar)
);

-- Grouping orders: one invoice for the orders of its items.
CREATE TABLE IF NOT EXISTS talmo_ven.distribuicao_pedido (
  sequencial_distribuicao_pedido bigint NOT NULL,
  sequencial_pedido              bigint NOT NULL,  -- the grouping order, invoiced
  CONSTRAINT pk_distribuicao_pedido PRIMARY KEY (sequencial_distribuicao_pedido)
);
CREATE TABLE IF NOT EXISTS talmo_ven.item_distribuicao_pedido (
  sequencial_item_distribuicao   bigint NOT NULL,
  sequencial_distribuicao_pedido bigint NOT NULL
    REFERENCES talmo_ven.distribuicao_pedido (sequencial_distribuicao_pedido) ON DELETE CASCADE,
  sequencial_pedido              bigint NOT NULL,  -- an order of the grouping
  CONSTRAINT pk_item_distribuicao_pedido PRIMARY KEY (sequencial_item_distribuicao)
);
CREATE INDEX IF NOT EXISTS ix_item_distribuicao_pedido ON talmo_ven.item_distribuicao_pedido (sequencial_pedido);
