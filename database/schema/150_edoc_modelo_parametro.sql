-- Document templates: the parameters the user fills in before a template prints.
-- NOME matches (without regard to case) the parameters of the template's queries; TIPO 'Caracter',
-- 'Numérico', 'Data' or 'Lista de Valores' (a list's lines reach the queries through selection list ORDEM of
-- talmo.clausula_in); TAMANHO the control's width in pixels; PESQUISA_DESCRICAO 1 a search button (and, but
-- for lists, a description label) fed by the search query ID_MODELO_DOCUMENTO_QUERY; PARAMETRO_INTERNO
-- non-zero: filled by the program, not shown and without default.

CREATE SEQUENCE talmo.sq_modelo_documento_parametro;
CREATE TABLE talmo.modelo_documento_parametro (
  id_modelo_documento_parametro bigint       NOT NULL,
  id_modelo_documento           bigint       NOT NULL,
  nome                          varchar(60)  NOT NULL,
  label                         varchar(100),
  tipo                          varchar(30)  NOT NULL DEFAULT 'Caracter',
  valor_default                 varchar(4000),
  tamanho                       integer      NOT NULL DEFAULT 121,
  ordem                         integer      NOT NULL,
  pesquisa_descricao            numeric(1)   DEFAULT 0,
  parametro_interno             numeric(1)   DEFAULT 0,
  id_modelo_documento_query     bigint,
  CONSTRAINT pk_modelo_documento_parametro PRIMARY KEY (id_modelo_documento_parametro),
  CONSTRAINT uk_modelo_documento_parametro UNIQUE (id_modelo_documento, nome),
  CONSTRAINT fk_modelo_documento_parametro_modelo FOREIGN KEY (id_modelo_documento)
    REFERENCES talmo.modelo_documento (id_modelo_documento) ON DELETE CASCADE,
  CONSTRAINT fk_modelo_documento_parametro_query FOREIGN KEY (id_modelo_documento_query)
    REFERENCES talmo.modelo_documento_query (id_modelo_documento_query)
);
CREATE INDEX ix_modelo_documento_parametro_query ON talmo.modelo_documento_parametro (id_modelo_documento_query);
