-- The items of a return's replacement order: the item columns the order entry reads and writes, the prices of
-- a product in a price table (with the table's base table and price type), and the agents' commission account
-- with the commission types and species it reads.
ALTER TABLE talmo_ven.item_pedido
  ADD COLUMN IF NOT EXISTS valor_unitario_tabela         numeric(15,4),
  ADD COLUMN IF NOT EXISTS valor_unitario_us             numeric(15,4),
  ADD COLUMN IF NOT EXISTS acrescimo_financeiro          numeric(15,4),
  ADD COLUMN IF NOT EXISTS desconto                      numeric(15,2),
  ADD COLUMN IF NOT EXISTS data_validade                 timestamp(0),
  ADD COLUMN IF NOT EXISTS modo_embarque                 varchar(1),     -- B
  ADD COLUMN IF NOT EXISTS preco_custo                   numeric(15,4),
  ADD COLUMN IF NOT EXISTS rotulo                        varchar(60),
  ADD COLUMN IF NOT EXISTS quantidade_faturamento        numeric(15,3),
  ADD COLUMN IF NOT EXISTS unidade_medida_faturamento    varchar(6),
  ADD COLUMN IF NOT EXISTS valor_unitario_faturamento    numeric(15,4),
  ADD COLUMN IF NOT EXISTS peso_minimo_negociado         numeric(15,3),
  ADD COLUMN IF NOT EXISTS valor_unitario_minimo         numeric(15,4),
  ADD COLUMN IF NOT EXISTS permite_carregar_producao_dia numeric(1),
  ADD COLUMN IF NOT EXISTS quantidade_expedido           numeric(15,3),
  ADD COLUMN IF NOT EXISTS quantidade_peso               numeric(15,3),
  ADD COLUMN IF NOT EXISTS quantidade_faturar            numeric(15,3);
CREATE INDEX IF NOT EXISTS ix_item_pedido_pedido ON talmo_ven.item_pedido (sequencial_pedido);
CREATE SEQUENCE IF NOT EXISTS talmo_ven.sq_item_pedido START 900000;

ALTER TABLE talmo_ven.produto
  ADD COLUMN IF NOT EXISTS peso_bruto                    numeric(15,4),
  ADD COLUMN IF NOT EXISTS sequencial_linha              bigint,         -- the product line
  ADD COLUMN IF NOT EXISTS permite_carregar_producao_dia numeric(1) DEFAULT 0;

-- A price table may follow a base table (its floor prices); tipo_preco CA or CO reads the cash terms.
ALTER TABLE talmo_ven.tabela_preco
  ADD COLUMN IF NOT EXISTS tipo_preco             varchar(2),
  ADD COLUMN IF NOT EXISTS sequencial_tabela_base bigint REFERENCES talmo_ven.tabela_preco (sequencial_tabela_preco);

-- The prices of a product in a table: a row for given payment terms wins over the row for any terms (null).
CREATE SEQUENCE IF NOT EXISTS talmo_ven.sq_item_preco;
CREATE TABLE IF NOT EXISTS talmo_ven.item_preco (
  id_item_preco                 bigint        NOT NULL DEFAULT nextval('talmo_ven.sq_item_preco'),
  sequencial_tabela_preco       bigint        NOT NULL REFERENCES talmo_ven.tabela_preco (sequencial_tabela_preco),
  sequencial_produto            bigint        NOT NULL REFERENCES talmo_ven.produto (sequencial_produto),
  sequencial_condicao_pagamento bigint,
  preco_minimo                  numeric(15,4) DEFAULT 0,
  preco_tabela                  numeric(15,4) DEFAULT 0,
  preco_liberado                numeric(15,4) DEFAULT 0,
  preco_promocao                numeric(15,4) DEFAULT 0,
  inicio_promocao               timestamp(0),   -- null: open
  fim_promocao                  timestamp(0),
  peso_minimo_negociado         numeric(15,3) DEFAULT 0,
  CONSTRAINT pk_item_preco PRIMARY KEY (id_item_preco)
);
CREATE UNIQUE INDEX IF NOT EXISTS ux_item_preco
  ON talmo_ven.item_preco (sequencial_tabela_preco, sequencial_produto, coalesce(sequencial_condicao_pagamento, 0));

CREATE INDEX IF NOT EXISTS ix_devolucao_pedido_refaturado ON talmo_ven.devolucao_pedido_refaturado (sequencial_pedido);

-- Commission types of the representatives (composicao O: the table value of an item follows the setting
-- config_talmo.valor_unitario_tabela_preco).
CREATE TABLE IF NOT EXISTS talmo_fin.tipo_comissao (
  sequencial_tipo_comissao bigint NOT NULL,
  descricao                varchar(60),
  composicao               varchar(1),
  CONSTRAINT pk_tipo_comissao PRIMARY KEY (sequencial_tipo_comissao)
);
ALTER TABLE talmo_fin.representante
  ADD COLUMN IF NOT EXISTS sequencial_tipo_comissao bigint REFERENCES talmo_fin.tipo_comissao (sequencial_tipo_comissao);

-- The agents' commission account: per order (and product, when the row is an item's), tipo_liberacao D a
-- reversal; a species whose operacao is D, or none, counts as a return's discount.
ALTER TABLE talmo_fin.especie_comissao ADD COLUMN IF NOT EXISTS operacao varchar(1);
CREATE SEQUENCE IF NOT EXISTS talmo_fin.sq_conta_corrente_agente;
CREATE TABLE IF NOT EXISTS talmo_fin.conta_corrente_agente (
  sequencial_conta_corrente_agente bigint        NOT NULL DEFAULT nextval('talmo_fin.sq_conta_corrente_agente'),
  codigo_representante             bigint,
  sequencial_pedido                bigint,
  sequencial_produto               bigint,        -- null: the whole order
  sequencial_especie_comissao      bigint REFERENCES talmo_fin.especie_comissao (sequencial_especie_comissao),
  tipo_liberacao                   varchar(1),    -- D reversal
  data_criacao                     timestamp(0)  DEFAULT localtimestamp(0),
  usuario                          varchar(30)   DEFAULT session_user,
  data                             timestamp(0),  -- release
  documento                        varchar(30),
  valor                            numeric(15,2) DEFAULT 0,
  valor_base                       numeric(15,2) DEFAULT 0,
  aliquota_comissao                numeric(7,4)  DEFAULT 0,
  CONSTRAINT pk_conta_corrente_agente PRIMARY KEY (sequencial_conta_corrente_agente)
);
CREATE INDEX IF NOT EXISTS ix_conta_corrente_agente_pedido ON talmo_fin.conta_corrente_agente (sequencial_pedido);
