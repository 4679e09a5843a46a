-- Finance: cities and postal codes, customers and their delivery places, receivable titles and their species,
-- commission kinds, bank-slip approvals.

CREATE TABLE talmo_fin.cidade (
  id_cidade             bigint      NOT NULL,
  codigo                bigint      NOT NULL,
  descricao             varchar(60) NOT NULL,
  uf                    varchar(2)  NOT NULL,
  codigo_municipio_ibge numeric(7),
  id_pais               bigint,
  CONSTRAINT pk_cidade PRIMARY KEY (id_cidade),
  CONSTRAINT uk_cidade_codigo UNIQUE (codigo)
);
CREATE SEQUENCE talmo_fin.sq_cidade;
CREATE INDEX ix_cidade_uf_descricao ON talmo_fin.cidade (uf, descricao);

-- Postal codes, written "99999-999".
CREATE TABLE talmo_fin.cep (
  cep           varchar(9)   NOT NULL,
  logradouro    varchar(255),
  codigo_cidade bigint       NOT NULL,
  bairro        varchar(60),
  CONSTRAINT pk_cep PRIMARY KEY (cep),
  CONSTRAINT fk_cep_cidade FOREIGN KEY (codigo_cidade) REFERENCES talmo_fin.cidade (id_cidade)
);

-- Cities of a region with their distance on the route.
CREATE TABLE talmo_fin.cidade_regiao (
  id_cidade_regiao bigint NOT NULL,
  id_cidade        bigint NOT NULL,
  descricao        varchar(60),
  km_rota          numeric(9,2),
  CONSTRAINT pk_cidade_regiao PRIMARY KEY (id_cidade_regiao),
  CONSTRAINT fk_cidade_regiao_cidade FOREIGN KEY (id_cidade) REFERENCES talmo_fin.cidade (id_cidade)
);
CREATE SEQUENCE talmo_fin.sq_cidade_regiao;

CREATE TABLE talmo_fin.cliente (
  codigo_cliente  bigint NOT NULL,
  id_entidade     bigint NOT NULL,
  codigo_empresa  integer,
  limite_credito  numeric(15,2),
  ativo           numeric(1) DEFAULT 1,
  CONSTRAINT pk_cliente PRIMARY KEY (codigo_cliente),
  CONSTRAINT uk_cliente_entidade UNIQUE (id_entidade)
);

-- Delivery places of a customer.
CREATE TABLE talmo_fin.local_entrega (
  sequencial_local_entrega bigint NOT NULL,
  codigo_cliente           bigint NOT NULL,
  codigo_local             bigint,
  cep                      varchar(9),
  endereco                 varchar(255),
  numero                   varchar(60),
  complemento              varchar(60),
  bairro                   varchar(60),
  cidade                   varchar(60),
  uf                       varchar(2),
  codigo_cidade            bigint,
  telefone                 varchar(20),
  CONSTRAINT pk_local_entrega PRIMARY KEY (sequencial_local_entrega),
  CONSTRAINT fk_local_entrega_cliente FOREIGN KEY (codigo_cliente) REFERENCES talmo_fin.cliente (codigo_cliente),
  CONSTRAINT fk_local_entrega_cidade FOREIGN KEY (codigo_cidade) REFERENCES talmo_fin.cidade (id_cidade)
);
CREATE SEQUENCE talmo_fin.sq_local_entrega;
CREATE INDEX ix_local_entrega_cliente ON talmo_fin.local_entrega (codigo_cliente);

-- Species of titles and the receivable titles, as far as the CTe editor lists them.
CREATE TABLE talmo_fin.especie_titulo (
  sequencial_especie_titulo bigint     NOT NULL,
  codigo_especie            varchar(5) NOT NULL,
  CONSTRAINT pk_especie_titulo PRIMARY KEY (sequencial_especie_titulo)
);

CREATE TABLE talmo_fin.titulo_receber (
  sequencial_titulo_receber bigint NOT NULL,
  sequencial_especie_titulo bigint,
  numero_titulo             varchar(20),
  data_emissao              timestamp(0),
  data_vencimento           timestamp(0),
  data_vencimento_original  timestamp(0),
  valor                     numeric(15,2),
  CONSTRAINT pk_titulo_receber PRIMARY KEY (sequencial_titulo_receber),
  CONSTRAINT fk_titulo_receber_especie FOREIGN KEY (sequencial_especie_titulo)
    REFERENCES talmo_fin.especie_titulo (sequencial_especie_titulo)
);

-- Kinds of commission booked into the entities' current account.
CREATE TABLE talmo_fin.especie_comissao (
  sequencial_especie_comissao bigint       NOT NULL,
  nome                        varchar(100) NOT NULL,
  CONSTRAINT pk_especie_comissao PRIMARY KEY (sequencial_especie_comissao)
);

-- Bank-slip printing approved per account and collection species.
CREATE TABLE talmo_fin.homologacao_boleto (
  id_homologacao_boleto     bigint NOT NULL,
  sequencial_conta_corrente bigint NOT NULL,
  id_especie_cobranca       bigint NOT NULL,
  versao_patch              varchar(30),
  homologado                numeric(1) DEFAULT 0,
  chave_boleto              varchar(4000),
  data_homologacao          timestamp(0),
  usuario                   varchar(60),
  CONSTRAINT pk_homologacao_boleto PRIMARY KEY (id_homologacao_boleto),
  CONSTRAINT uk_homologacao_boleto UNIQUE (sequencial_conta_corrente, id_especie_cobranca)
);
CREATE SEQUENCE talmo_fin.sq_homologacao_boleto;

-- Releases of payable titles whose due date is shorter than the company's minimum term.
CREATE TABLE talmo_fin.liberacao_vencimento_pagar (
  id_liberacao_vencimento bigint      NOT NULL,
  codigo_empresa          integer     NOT NULL,
  codigo_fornecedor       bigint      NOT NULL,
  numero_titulo           varchar(30) NOT NULL,
  data_vencimento         timestamp(0) NOT NULL,
  usuario_liberado        varchar(60),           -- null: released for any user
  usuario_liberacao       varchar(60) NOT NULL DEFAULT session_user,
  data_liberacao          timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  CONSTRAINT pk_liberacao_vencimento_pagar PRIMARY KEY (id_liberacao_vencimento)
);
CREATE SEQUENCE talmo_fin.sq_liberacao_vencimento_pagar;
CREATE INDEX ix_liberacao_vencimento_pagar ON talmo_fin.liberacao_vencimento_pagar
  (codigo_empresa, codigo_fornecedor, numero_titulo);
