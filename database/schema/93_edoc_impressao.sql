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
