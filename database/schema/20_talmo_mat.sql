-- Materials: states, fiscal operations, materials and the integration registry.

CREATE TABLE talmo_mat.estado (
  uf                 varchar(2)  NOT NULL,
  descricao          varchar(60) NOT NULL,
  codigo_orgao_sefaz numeric(2),          -- IBGE code of the state
  fuso_horario       varchar(6),          -- e.g. -03:00
  CONSTRAINT pk_estado PRIMARY KEY (uf)
);

-- Fiscal operation codes (CFOP).
CREATE TABLE talmo_mat.natureza_operacao (
  codigo_natureza_operacao integer      NOT NULL,
  nome                     varchar(100) NOT NULL,
  tipo                     varchar(1),          -- E entry, S exit
  CONSTRAINT pk_natureza_operacao PRIMARY KEY (codigo_natureza_operacao)
);

-- Materials and service items (a transport component of a CTe value is one of them).
CREATE TABLE talmo_mat.material (
  codigo_material bigint       NOT NULL,
  nome            varchar(100) NOT NULL,
  CONSTRAINT pk_material PRIMARY KEY (codigo_material)
);

-- Outside services and their resources.
CREATE TABLE talmo_mat.integracao_api (
  id_integracao_api bigint       NOT NULL,
  nome              varchar(100) NOT NULL,
  url               varchar(500),
  usuario           varchar(100),
  ativo             numeric(1) DEFAULT 1,
  CONSTRAINT pk_integracao_api PRIMARY KEY (id_integracao_api)
);
CREATE SEQUENCE talmo_mat.sq_integracao_api;

CREATE TABLE talmo_mat.integracao_recurso (
  id_integracao_recurso bigint       NOT NULL,
  id_integracao_api     bigint       NOT NULL,
  nome_recurso          varchar(100) NOT NULL,
  caminho               varchar(500),
  metodo                varchar(10),
  CONSTRAINT pk_integracao_recurso PRIMARY KEY (id_integracao_recurso),
  CONSTRAINT fk_integracao_recurso_api FOREIGN KEY (id_integracao_api)
    REFERENCES talmo_mat.integracao_api (id_integracao_api) ON DELETE CASCADE
);
CREATE SEQUENCE talmo_mat.sq_integracao_recurso;
CREATE INDEX ix_integracao_recurso_api ON talmo_mat.integracao_recurso (id_integracao_api);
