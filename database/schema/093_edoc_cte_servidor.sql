-- What the document-server manager reads beside its CTe road: the order categories' intermediary and
-- profile (sales and point of sale), a coupon's and a note's order category, the expedition-file layouts'
-- format, and the control of the ICMS withheld by tax substitution with the incoming notes' items.

-- The layout of the CTe sent through the document server is written as the company types it (blanks kept).
ALTER TABLE talmo_nfe.parametros ALTER COLUMN versao_cte_modal TYPE varchar(10);

ALTER TABLE talmo_ven.categoria_pedido ADD COLUMN IF NOT EXISTS cnpj_intermediador varchar(14);
ALTER TABLE talmo_ven.categoria_pedido ADD COLUMN IF NOT EXISTS identificacao_perfil varchar(60);

CREATE TABLE IF NOT EXISTS talmo_pdv.categoria_pedido (
  sequencial_categoria_pedido bigint       NOT NULL,
  descricao                   varchar(100),
  cnpj_intermediador          varchar(14),
  identificacao_perfil        varchar(60),
  CONSTRAINT pk_pdv_categoria_pedido PRIMARY KEY (sequencial_categoria_pedido)
);
ALTER TABLE talmo_pdv.cupom ADD COLUMN IF NOT EXISTS sequencial_categoria_pedido bigint;

-- The note's order category (talmo_ven.categoria_pedido).
ALTER TABLE talmo_nfe.nota_fiscal ADD COLUMN IF NOT EXISTS categoria bigint;

CREATE TABLE IF NOT EXISTS talmo_ven.layout_arquivo_exp_rec (
  id_layout_arquivo_exp_rec bigint       NOT NULL,
  descricao                 varchar(100),
  formato                   varchar(20),
  CONSTRAINT pk_layout_arquivo_exp_rec PRIMARY KEY (id_layout_arquivo_exp_rec)
);

-- The items of an incoming note, by material.
CREATE TABLE IF NOT EXISTS talmo_mat.item_entrada (
  sequencial_nota_entrada bigint        NOT NULL,
  codigo_material         bigint        NOT NULL,
  quantidade              numeric(15,4) DEFAULT 0,
  CONSTRAINT pk_item_entrada PRIMARY KEY (sequencial_nota_entrada, codigo_material)
);

-- Which incoming note's units each outgoing note used of a material (ICMS withheld by tax substitution).
CREATE TABLE IF NOT EXISTS talmo_ven.controle_icmsst_retido (
  id_controle_icmsst_retido bigint        NOT NULL,
  sequencial_nota_entrada   bigint        NOT NULL,
  sequencial_nota_saida     bigint        NOT NULL,
  codigo_material           bigint        NOT NULL,
  unidades_utilizadas       numeric(15,4) DEFAULT 0,
  unidades_disponiveis      numeric(15,4) DEFAULT 0,
  CONSTRAINT pk_controle_icmsst_retido PRIMARY KEY (id_controle_icmsst_retido)
);
CREATE INDEX IF NOT EXISTS ix_controle_icmsst_retido_saida ON talmo_ven.controle_icmsst_retido (sequencial_nota_saida);
CREATE INDEX IF NOT EXISTS ix_controle_icmsst_retido_entrada
  ON talmo_ven.controle_icmsst_retido (sequencial_nota_entrada, codigo_material);
