-- Materials: states, fiscal operations, materials, the integration registry, exit and entry notes with the
-- returns that link them, and the due dates of notes (payable titles).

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
  operacao                 varchar(1),          -- E entry, S exit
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

-- Exit notes (invoices issued).
CREATE TABLE talmo_mat.nota_saida (
  sequencial_nota_saida bigint     NOT NULL,
  codigo_empresa        integer,
  nota_saida            bigint     NOT NULL,   -- the note's number
  especie               varchar(5),
  serie                 varchar(5),
  data_emissao          timestamp(0),
  CONSTRAINT pk_nota_saida PRIMARY KEY (sequencial_nota_saida)
);

-- Entry notes (invoices received).
CREATE TABLE talmo_mat.nota_entrada (
  sequencial_nota_entrada bigint     NOT NULL,
  codigo_empresa          integer,
  nota_entrada            bigint     NOT NULL,
  especie                 varchar(5),
  serie                   varchar(5),
  CONSTRAINT pk_nota_entrada PRIMARY KEY (sequencial_nota_entrada)
);

-- Returns of an exit note and the entry notes that received them.
CREATE TABLE talmo_mat.nota_devolucao (
  id_nota_devolucao     bigint NOT NULL,
  sequencial_nota_saida bigint NOT NULL,
  CONSTRAINT pk_nota_devolucao PRIMARY KEY (id_nota_devolucao),
  CONSTRAINT fk_nota_devolucao_saida FOREIGN KEY (sequencial_nota_saida) REFERENCES talmo_mat.nota_saida (sequencial_nota_saida)
);

CREATE TABLE talmo_mat.entrada_nota_devolucao (
  id_nota_devolucao       bigint NOT NULL,
  sequencial_nota_entrada bigint NOT NULL,
  CONSTRAINT pk_entrada_nota_devolucao PRIMARY KEY (id_nota_devolucao, sequencial_nota_entrada),
  CONSTRAINT fk_entrada_nota_dev_devolucao FOREIGN KEY (id_nota_devolucao) REFERENCES talmo_mat.nota_devolucao (id_nota_devolucao),
  CONSTRAINT fk_entrada_nota_dev_entrada FOREIGN KEY (sequencial_nota_entrada)
    REFERENCES talmo_mat.nota_entrada (sequencial_nota_entrada)
);

-- Due dates of a payable title and what was paid of each.
CREATE TABLE talmo_mat.vencimentos_nota (
  sequencial_vencimento   bigint       NOT NULL,
  sequencial_titulo_pagar bigint       NOT NULL,
  data_vencimento         timestamp(0),
  valor                   numeric(15,2),
  valor_pago              numeric(15,2),
  CONSTRAINT pk_vencimentos_nota PRIMARY KEY (sequencial_vencimento)
);
CREATE INDEX ix_vencimentos_nota_titulo ON talmo_mat.vencimentos_nota (sequencial_titulo_pagar);
