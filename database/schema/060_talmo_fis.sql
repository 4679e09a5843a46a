-- Fiscal: countries, companies and their branches, tax situations, document models, CTe categories, carrier
-- routes, insurers, the chart of accounts with its cost objects, accounting parameters, and the
-- accounting-inconsistency list.

CREATE TABLE talmo_fis.pais (
  id_pais      bigint      NOT NULL,
  descricao    varchar(60) NOT NULL,
  codigo_bacen numeric(4),          -- country code of the published layouts (1058 Brasil)
  CONSTRAINT pk_pais PRIMARY KEY (id_pais)
);

CREATE TABLE talmo_fis.empresa (
  codigo_empresa     integer      NOT NULL,
  razao_social       varchar(100) NOT NULL,
  nome_fantasia      varchar(100),
  cgc                varchar(18),            -- CNPJ
  inscricao_estadual varchar(20),
  tipo_pessoa        varchar(1) DEFAULT 'J',
  endereco           varchar(255),
  numero             varchar(60),
  complemento        varchar(60),
  bairro             varchar(60),
  id_cidade          bigint,
  cidade             varchar(60),
  uf                 varchar(2),
  cep                varchar(9),
  telefone           varchar(20),
  email              varchar(100),
  ramo_atividade     varchar(60),
  regime_tributario  numeric(1),             -- 1 simplified regime (Simples Nacional)
  logotipo           bytea,
  ativa              numeric(1) DEFAULT 1,
  codigo_indice      integer,                -- currency of the company's titles
  CONSTRAINT pk_empresa PRIMARY KEY (codigo_empresa)
);

-- Branches: CODIGO_EMPRESA_FILIAL is a branch of CODIGO_EMPRESA and uses its chart of accounts.
CREATE TABLE talmo_fis.filial (
  codigo_empresa        integer NOT NULL,
  codigo_empresa_filial integer NOT NULL,
  CONSTRAINT pk_filial PRIMARY KEY (codigo_empresa, codigo_empresa_filial),
  CONSTRAINT fk_filial_empresa FOREIGN KEY (codigo_empresa) REFERENCES talmo_fis.empresa (codigo_empresa),
  CONSTRAINT fk_filial_filial FOREIGN KEY (codigo_empresa_filial) REFERENCES talmo_fis.empresa (codigo_empresa)
);

-- Accounting parameters by name (VALOR_N numeric, VALOR_C text).
CREATE TABLE talmo_fis.parametro_contabil (
  nome    varchar(60) NOT NULL,
  valor_n numeric,
  valor_c varchar(4000),
  CONSTRAINT pk_parametro_contabil PRIMARY KEY (nome)
);

-- Chart of accounts of a company; an account with children (CODIGO_CONTA_PAI pointing at it) takes no
-- postings.
CREATE TABLE talmo_fis.conta_contabil (
  codigo_conta_contabil bigint       NOT NULL,
  codigo_empresa        integer      NOT NULL,
  conta                 bigint       NOT NULL,   -- the commitment code of TALMO_GER.EMPENHO
  descricao             varchar(100),
  codigo_conta_pai      bigint,
  possui_centro_custo   numeric(1) DEFAULT 0,
  CONSTRAINT pk_conta_contabil PRIMARY KEY (codigo_conta_contabil),
  CONSTRAINT fk_conta_contabil_pai FOREIGN KEY (codigo_conta_pai) REFERENCES talmo_fis.conta_contabil (codigo_conta_contabil)
);
CREATE INDEX ix_conta_contabil_conta ON talmo_fis.conta_contabil (conta, codigo_empresa);

-- Cost objects an account may be posted to.
CREATE TABLE talmo_fis.conta_contabil_objeto_custo (
  codigo_conta_contabil bigint NOT NULL,
  codigo_objeto_custo   bigint NOT NULL,
  CONSTRAINT pk_conta_contabil_objeto_custo PRIMARY KEY (codigo_conta_contabil, codigo_objeto_custo),
  CONSTRAINT fk_conta_objeto_custo_conta FOREIGN KEY (codigo_conta_contabil)
    REFERENCES talmo_fis.conta_contabil (codigo_conta_contabil) ON DELETE CASCADE
);

-- ICMS tax situations.
CREATE TABLE talmo_fis.situacao_tributaria (
  codigo_situacao_tributaria varchar(3)   NOT NULL,
  descricao                  varchar(200) NOT NULL,
  codigo_tipo_tributacao     integer,
  codigo_tipo_reducao        integer DEFAULT 0,
  CONSTRAINT pk_situacao_tributaria PRIMARY KEY (codigo_situacao_tributaria)
);

-- PIS/COFINS tax situations.
CREATE TABLE talmo_fis.situacao_tributaria_pis_cofins (
  codigo_situacao_pis_cofins varchar(2)   NOT NULL,
  descricao                  varchar(200) NOT NULL,
  codigo_tipo_tributacao     integer,        -- 1 taxed at rates, 2/3 other taxation, others exempt
  operacao                   varchar(1),     -- S exits, E entries
  CONSTRAINT pk_situacao_tributaria_pis_cofins PRIMARY KEY (codigo_situacao_pis_cofins)
);

-- Fiscal document models (codes of the fiscal bookkeeping layout, "55" NF-e).
CREATE TABLE talmo_fis.modelo_documento_efd (
  codigo    varchar(2)   NOT NULL,
  descricao varchar(100) NOT NULL,
  CONSTRAINT pk_modelo_documento_efd PRIMARY KEY (codigo)
);

-- CTe categories; gerar_conta_corrente_entidade 1: a sub-contracting category, whose CTe book their
-- expenses into the entities' current account.
CREATE TABLE talmo_fis.categoria_cte (
  id_categoria_cte              bigint       NOT NULL,
  descricao                     varchar(100) NOT NULL,
  gerar_contas_receber          numeric(1) DEFAULT 1,
  gerar_conta_corrente_entidade numeric(1) DEFAULT 0,
  gerar_contas_pagar            numeric(1) DEFAULT 0,
  empresa_local_receber         integer,
  documento_manual              numeric(1) DEFAULT 0,
  serie                         numeric(3),
  especie                       varchar(10),
  CONSTRAINT pk_categoria_cte PRIMARY KEY (id_categoria_cte)
);
CREATE SEQUENCE talmo_fis.sq_categoria_cte;

CREATE TABLE talmo_fis.rota_transportadora (
  id_rota_transportadora bigint       NOT NULL,
  descricao              varchar(100) NOT NULL,
  id_cidade_origem       bigint,
  id_cidade_destino      bigint,
  km                     numeric(9,2),
  ativo                  numeric(1) NOT NULL DEFAULT 1,
  CONSTRAINT pk_rota_transportadora PRIMARY KEY (id_rota_transportadora),
  CONSTRAINT ck_rota_transportadora_km CHECK (km > 0)
);
CREATE SEQUENCE talmo_fis.sq_rota_transportadora;

CREATE TABLE talmo_fis.seguradora (
  id_seguradora                bigint       NOT NULL,
  nome                         varchar(100) NOT NULL,
  cnpj                         varchar(18),
  bo_enviar_averbacao_pendente numeric(1) DEFAULT 0,
  numero_dia_envio             integer,
  CONSTRAINT pk_seguradora PRIMARY KEY (id_seguradora)
);

-- Service components of a CTe value (a material registered as a transport component).
CREATE TABLE talmo_fis.cte_componente_transporte (
  id_cte_componente_transporte bigint NOT NULL,
  codigo_material              bigint NOT NULL,
  descricao                    varchar(60),
  CONSTRAINT pk_cte_componente_transporte PRIMARY KEY (id_cte_componente_transporte)
);

-- Accounting inconsistencies, per connection: those a posting records while it runs (PENDENTE 1,
-- PKG_INCONSISTENCIA_CONTABIL.REGISTRA_INCONSISTENCIA) and the list shown after a failed posting
-- (PENDENTE 0, the view), into which GRAVA_INCONSISTENCIA moves them.
CREATE TABLE talmo_fis.inconsistencia_contabilizacao_conexao (
  pid            integer     NOT NULL DEFAULT pg_backend_pid(),
  conexao        varchar(60) NOT NULL DEFAULT talmo.conexao(),
  pendente       numeric(1)  NOT NULL DEFAULT 0,
  codigo_empresa integer,
  data           timestamp(0),
  chave          varchar(60),
  especie        varchar(30),
  documento      varchar(60),
  descricao_erro varchar(4000)
);
CREATE INDEX ix_inconsistencia_contab_conexao ON talmo_fis.inconsistencia_contabilizacao_conexao (pid, conexao);
CREATE TRIGGER tg_inconsistencia_contab_limpeza BEFORE INSERT ON talmo_fis.inconsistencia_contabilizacao_conexao
  FOR EACH STATEMENT EXECUTE FUNCTION talmo.limpa_conexoes_encerradas();
CREATE VIEW talmo_fis.inconsistencia_contabilizacao AS
  SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
    FROM talmo_fis.inconsistencia_contabilizacao_conexao
   WHERE pid = pg_backend_pid() AND conexao = talmo.conexao() AND pendente = 0;
