-- What the managers' EPEC dialog and their printing read beside the manager's own tables.

-- EPEC contingency dialog

-- The note's gross weight, which the dialog lists; the origin codes of three letters ("FEA", "FEM").
ALTER TABLE talmo_nfe.nota_fiscal ADD COLUMN IF NOT EXISTS peso_bruto numeric(15,3);
ALTER TABLE talmo_nfe.nota_fiscal ALTER COLUMN origem TYPE varchar(3);

-- The items a note is rebuilt from, by the note's origin (keys and links only; the note's
-- sequencial_nota is its outgoing or incoming invoice):
--   F  the outgoing invoice's products, A its services;
--   ES the incoming invoice's items, FEA its species, FEM its descriptions (FE both);
--   DS the items of the customer return received by the incoming invoice;
--   DE the items of the return sent by the outgoing invoice.
CREATE TABLE talmo_ven.item_saida_produto (
  id_item_saida_produto bigint NOT NULL,
  sequencial_nota_saida bigint NOT NULL,
  CONSTRAINT pk_item_saida_produto PRIMARY KEY (id_item_saida_produto)
);
CREATE INDEX ix_item_saida_produto_nota ON talmo_ven.item_saida_produto (sequencial_nota_saida);

CREATE TABLE talmo_mat.item_nota_servico (
  sequencial_item_nota_servico bigint NOT NULL,
  sequencial_nota_saida        bigint NOT NULL,
  CONSTRAINT pk_item_nota_servico PRIMARY KEY (sequencial_item_nota_servico)
);
CREATE INDEX ix_item_nota_servico_nota ON talmo_mat.item_nota_servico (sequencial_nota_saida);

-- talmo_mat.item_entrada is kept by material; each row gets its own key as well.
CREATE SEQUENCE talmo_mat.sq_item_entrada;
ALTER TABLE talmo_mat.item_entrada
  ADD COLUMN sequencial_item_entrada bigint NOT NULL DEFAULT nextval('talmo_mat.sq_item_entrada');
CREATE UNIQUE INDEX ux_item_entrada_sequencial ON talmo_mat.item_entrada (sequencial_item_entrada);

CREATE TABLE talmo_pec.item_especie_nota (
  id_item_especie_nota    bigint NOT NULL,
  sequencial_nota_entrada bigint NOT NULL,
  CONSTRAINT pk_item_especie_nota PRIMARY KEY (id_item_especie_nota)
);
CREATE INDEX ix_item_especie_nota_nota ON talmo_pec.item_especie_nota (sequencial_nota_entrada);

CREATE TABLE talmo_pec.item_descricao_nota (
  id_item_descricao_nota  bigint NOT NULL,
  sequencial_nota_entrada bigint NOT NULL,
  CONSTRAINT pk_item_descricao_nota PRIMARY KEY (id_item_descricao_nota)
);
CREATE INDEX ix_item_descricao_nota_nota ON talmo_pec.item_descricao_nota (sequencial_nota_entrada);

-- A customer return and the incoming invoice that received it.
CREATE TABLE talmo_ven.devolucao_cliente (
  id_devolucao_cliente    bigint NOT NULL,
  sequencial_nota_entrada bigint,
  CONSTRAINT pk_devolucao_cliente PRIMARY KEY (id_devolucao_cliente)
);
CREATE INDEX ix_devolucao_cliente_nota ON talmo_ven.devolucao_cliente (sequencial_nota_entrada);

CREATE TABLE talmo_ven.devolucao_cliente_item (
  id_devolucao_cliente_item bigint NOT NULL,
  id_devolucao_cliente      bigint NOT NULL,
  CONSTRAINT pk_devolucao_cliente_item PRIMARY KEY (id_devolucao_cliente_item),
  CONSTRAINT fk_devolucao_cliente_item FOREIGN KEY (id_devolucao_cliente)
    REFERENCES talmo_ven.devolucao_cliente (id_devolucao_cliente) ON DELETE CASCADE
);
CREATE INDEX ix_devolucao_cliente_item_dev ON talmo_ven.devolucao_cliente_item (id_devolucao_cliente);

-- A return of goods received, and the outgoing invoice that sent them back.
CREATE TABLE talmo_pec.nota_devolucao (
  id_nota_devolucao     bigint NOT NULL,
  sequencial_nota_saida bigint,
  CONSTRAINT pk_pec_nota_devolucao PRIMARY KEY (id_nota_devolucao)
);
CREATE INDEX ix_pec_nota_devolucao_nota ON talmo_pec.nota_devolucao (sequencial_nota_saida);

CREATE TABLE talmo_pec.item_nota_devolucao (
  id_item_nota_devolucao bigint NOT NULL,
  id_nota_devolucao      bigint NOT NULL,
  CONSTRAINT pk_item_nota_devolucao PRIMARY KEY (id_item_nota_devolucao),
  CONSTRAINT fk_item_nota_devolucao FOREIGN KEY (id_nota_devolucao)
    REFERENCES talmo_pec.nota_devolucao (id_nota_devolucao) ON DELETE CASCADE
);
CREATE INDEX ix_item_nota_devolucao_dev ON talmo_pec.item_nota_devolucao (id_nota_devolucao);

-- Transport-document printing
-- The document templates (report layouts or word-processor files with their data queries), the folders and
-- groups through which users may use them, the declarations a company prints for a service taker, and the
-- fuel orders of a trip.

CREATE SEQUENCE talmo.sq_grupo_documento;
CREATE TABLE talmo.grupo_documento (
  id_grupo_documento bigint       NOT NULL,
  descricao          varchar(100) NOT NULL,
  CONSTRAINT pk_grupo_documento PRIMARY KEY (id_grupo_documento)
);

-- A folder of templates belongs to one group.
CREATE SEQUENCE talmo.sq_grupo_documento_pasta;
CREATE TABLE talmo.grupo_documento_pasta (
  id_grupo_documento_pasta bigint       NOT NULL,
  id_grupo_documento       bigint       NOT NULL,
  descricao                varchar(100),
  CONSTRAINT pk_grupo_documento_pasta PRIMARY KEY (id_grupo_documento_pasta),
  CONSTRAINT fk_grupo_documento_pasta_grupo FOREIGN KEY (id_grupo_documento)
    REFERENCES talmo.grupo_documento (id_grupo_documento) ON DELETE CASCADE
);
CREATE INDEX ix_grupo_documento_pasta_grupo ON talmo.grupo_documento_pasta (id_grupo_documento);

-- The database users of a group (matched with the trimmed user by LIKE).
CREATE TABLE talmo.grupo_documento_usuario (
  id_grupo_documento bigint      NOT NULL,
  usuario            varchar(60) NOT NULL,
  CONSTRAINT pk_grupo_documento_usuario PRIMARY KEY (id_grupo_documento, usuario),
  CONSTRAINT fk_grupo_documento_usuario_grupo FOREIGN KEY (id_grupo_documento)
    REFERENCES talmo.grupo_documento (id_grupo_documento) ON DELETE CASCADE
);

-- A template: TIPO 'R' a stored report layout in MODELO; any other a word-processor file with "<<FIELD>>"
-- placeholders, written to the temporary folder as NOME_ARQUIVO.
CREATE SEQUENCE talmo.sq_modelo_documento;
CREATE TABLE talmo.modelo_documento (
  id_modelo_documento      bigint       NOT NULL,
  descricao                varchar(100) NOT NULL,
  tipo                     varchar(1)   NOT NULL DEFAULT 'R',
  nome_arquivo             varchar(255),
  modelo                   bytea,
  id_grupo_documento_pasta bigint,
  CONSTRAINT pk_modelo_documento PRIMARY KEY (id_modelo_documento),
  CONSTRAINT fk_modelo_documento_pasta FOREIGN KEY (id_grupo_documento_pasta)
    REFERENCES talmo.grupo_documento_pasta (id_grupo_documento_pasta)
);
CREATE INDEX ix_modelo_documento_pasta ON talmo.modelo_documento (id_grupo_documento_pasta);

-- The queries of a template: PESQUISA 1 a parameter's search, 0 or null a data query; a detail names its
-- master query.
CREATE SEQUENCE talmo.sq_modelo_documento_query;
CREATE TABLE talmo.modelo_documento_query (
  id_modelo_documento_query bigint      NOT NULL,
  id_modelo_documento       bigint      NOT NULL,
  nome                      varchar(60) NOT NULL,
  comando_sql               text,
  pesquisa                  numeric(1)  DEFAULT 0,
  id_query_master           bigint,
  CONSTRAINT pk_modelo_documento_query PRIMARY KEY (id_modelo_documento_query),
  CONSTRAINT fk_modelo_documento_query_modelo FOREIGN KEY (id_modelo_documento)
    REFERENCES talmo.modelo_documento (id_modelo_documento) ON DELETE CASCADE,
  CONSTRAINT fk_modelo_documento_query_master FOREIGN KEY (id_query_master)
    REFERENCES talmo.modelo_documento_query (id_modelo_documento_query)
);
CREATE INDEX ix_modelo_documento_query_modelo ON talmo.modelo_documento_query (id_modelo_documento);

-- The declarations (templates) a company prints for the CTe of a service taker.
CREATE SEQUENCE talmo_ven.sq_documentos_transportadora;
CREATE TABLE talmo_ven.documentos_transportadora (
  id_documentos_transportadora bigint  NOT NULL,
  codigo_empresa               integer NOT NULL,
  id_entidade                  bigint  NOT NULL,
  id_modelo_documento          bigint  NOT NULL,
  CONSTRAINT pk_documentos_transportadora PRIMARY KEY (id_documentos_transportadora),
  CONSTRAINT fk_documentos_transportadora_empresa FOREIGN KEY (codigo_empresa)
    REFERENCES talmo_fis.empresa (codigo_empresa),
  CONSTRAINT fk_documentos_transportadora_entidade FOREIGN KEY (id_entidade)
    REFERENCES talmo_ven.entidade (id_entidade),
  CONSTRAINT fk_documentos_transportadora_modelo FOREIGN KEY (id_modelo_documento)
    REFERENCES talmo.modelo_documento (id_modelo_documento)
);
CREATE INDEX ix_documentos_transportadora_entidade ON talmo_ven.documentos_transportadora (codigo_empresa, id_entidade);

-- The fuel orders of a trip: the station (an entity), the quantity or a full tank, and the cancellation.
CREATE SEQUENCE talmo_fis.sq_cte_viagem_abastecimento;
CREATE TABLE talmo_fis.cte_viagem_abastecimento (
  id_cte_viagem_abastecimento bigint        NOT NULL,
  id_cte_viagem               bigint        NOT NULL,
  data_abastecimento          timestamp(0),
  posto_id_entidade           bigint,
  completar_tanque            numeric(1)    DEFAULT 0,
  quantidade                  numeric(12,3),
  observacao                  varchar(2000),
  data_cancelamento           timestamp(0),
  usuario_cancelamento        varchar(60),
  CONSTRAINT pk_cte_viagem_abastecimento PRIMARY KEY (id_cte_viagem_abastecimento),
  CONSTRAINT fk_cte_viagem_abastecimento_viagem FOREIGN KEY (id_cte_viagem)
    REFERENCES talmo_fis.cte_viagem (id_cte_viagem) ON DELETE CASCADE,
  CONSTRAINT fk_cte_viagem_abastecimento_posto FOREIGN KEY (posto_id_entidade)
    REFERENCES talmo_ven.entidade (id_entidade)
);
CREATE INDEX ix_cte_viagem_abastecimento_viagem ON talmo_fis.cte_viagem_abastecimento (id_cte_viagem);

-- The printing list looks a CTe's substitute up.
CREATE INDEX ix_cte_substituido ON talmo_fis.cte (id_cte_substituido);
