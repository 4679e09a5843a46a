-- What the review of an imported CTe reads and writes of the CTe orders and the trips: the orders, a trip's
-- situation, emitter, delivery date and mark of an imported CTe, and what a trip order uses of its order.
-- The trip's departure date comes with the correction letters (087_cte_cce.sql).

CREATE SEQUENCE talmo_fis.sq_cte_pedido;
CREATE TABLE talmo_fis.cte_pedido (
  id_cte_pedido    bigint        NOT NULL,
  situacao         varchar(1),                -- P pending, A open (partly served), others closed
  data_emissao     timestamp(0),
  id_remetente     bigint,
  id_categoria_cte bigint,
  valor_pedido     numeric(15,2),
  CONSTRAINT pk_cte_pedido PRIMARY KEY (id_cte_pedido),
  CONSTRAINT fk_cte_pedido_remetente FOREIGN KEY (id_remetente) REFERENCES talmo_ven.entidade (id_entidade),
  CONSTRAINT fk_cte_pedido_categoria FOREIGN KEY (id_categoria_cte)
    REFERENCES talmo_fis.categoria_cte (id_categoria_cte)
);

ALTER TABLE talmo_fis.cte_viagem
  ADD COLUMN situacao              varchar(1),      -- P open for CTe
  ADD COLUMN id_emitente           bigint,
  ADD COLUMN data_entrega          timestamp(0),
  ADD COLUMN existe_cte_importacao numeric(1) DEFAULT 0;

ALTER TABLE talmo_fis.cte_viagem_pedido
  ADD COLUMN id_cte_pedido          bigint
    CONSTRAINT fk_cte_viagem_pedido_pedido REFERENCES talmo_fis.cte_pedido (id_cte_pedido),
  ADD COLUMN quantidade_carga       numeric(15,4),
  ADD COLUMN id_modelo_documento    numeric(2),
  ADD COLUMN valor_carga            numeric(15,2),
  ADD COLUMN percentual_utilizado   numeric(5,2),
  ADD COLUMN valor_cte_utilizado    numeric(15,2),
  ADD COLUMN id_categoria_cte       bigint,
  ADD COLUMN data_prestacao_servico timestamp(0);
CREATE INDEX ix_cte_viagem_pedido_pedido ON talmo_fis.cte_viagem_pedido (id_cte_pedido);

-- The balance of an order: its value less what its trip orders used of it (null for an unknown order).
CREATE SCHEMA IF NOT EXISTS pkg_cte_pedido;
CREATE OR REPLACE FUNCTION pkg_cte_pedido.saldo_pedido_cte(p_id_cte_pedido numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT coalesce(p.valor_pedido, 0)
         - coalesce((SELECT sum(vp.valor_cte_utilizado)
                       FROM talmo_fis.cte_viagem_pedido vp
                      WHERE vp.id_cte_pedido = p.id_cte_pedido), 0)
    FROM talmo_fis.cte_pedido p
   WHERE p.id_cte_pedido = p_id_cte_pedido
$$;

-- A state registration as the state writes it; the state masks are the database owner's, so here the
-- registration comes back as given.
CREATE OR REPLACE FUNCTION talmo.formata_rg_inscricao(p_rg_inscricao varchar, p_tipo varchar, p_uf varchar)
RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
  SELECT p_rg_inscricao
$$;
