-- Cost distribution of payable titles: the rows a title's value is spread over (commitment or account, cost
-- object, origin, history), and the purchase invoice's total its instalments are measured against. Each only
-- when missing, so that the distribution's other tables may come in a file of their own.

CREATE TABLE IF NOT EXISTS talmo_fin.custo_titulo_pagar (
  id_custo_titulo_pagar bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_fin.custo_titulo_pagar
  ADD COLUMN IF NOT EXISTS sequencial_titulo_pagar bigint,
  ADD COLUMN IF NOT EXISTS codigo_objeto_custo     bigint,
  ADD COLUMN IF NOT EXISTS codigo_empenho          bigint,
  ADD COLUMN IF NOT EXISTS origem                  varchar(1),
  ADD COLUMN IF NOT EXISTS id_historico            bigint,
  ADD COLUMN IF NOT EXISTS valor                   numeric(15,2),
  ADD COLUMN IF NOT EXISTS observacao              varchar(500);
CREATE INDEX IF NOT EXISTS ix_custo_titulo_pagar_titulo ON talmo_fin.custo_titulo_pagar (sequencial_titulo_pagar);
CREATE SEQUENCE IF NOT EXISTS talmo_fin.sq_custo_titulo_pagar;

ALTER TABLE talmo_mat.nota_entrada
  ADD COLUMN IF NOT EXISTS valor_total  numeric(15,2),
  ADD COLUMN IF NOT EXISTS origem       varchar(1),
  ADD COLUMN IF NOT EXISTS data_entrada timestamp(0);

-- Which cost objects a commitment may take in a company; which employee may use which object.
CREATE TABLE IF NOT EXISTS talmo_ger.empenho_conta (
  codigo_empenho      bigint NOT NULL,
  codigo_empresa      bigint NOT NULL,
  codigo_objeto_custo bigint NOT NULL,
  CONSTRAINT pk_empenho_conta PRIMARY KEY (codigo_empenho, codigo_empresa, codigo_objeto_custo)
);
CREATE TABLE IF NOT EXISTS talmo_ger.objeto_custo_funcionario (
  codigo_objeto_custo bigint NOT NULL,
  codigo_funcionario  bigint NOT NULL,
  CONSTRAINT pk_objeto_custo_funcionario PRIMARY KEY (codigo_objeto_custo, codigo_funcionario)
);

-- Distribution templates: shares in percent of the title's value.
CREATE TABLE IF NOT EXISTS talmo_ger.tabela_rateio (
  id_tabela_rateio bigint       NOT NULL PRIMARY KEY,
  descricao        varchar(100) NOT NULL
);
CREATE TABLE IF NOT EXISTS talmo_ger.tabela_rateio_item (
  id_tabela_rateio_item bigint NOT NULL PRIMARY KEY,
  id_tabela_rateio      bigint NOT NULL REFERENCES talmo_ger.tabela_rateio (id_tabela_rateio),
  codigo_empenho        bigint NOT NULL,
  codigo_objeto_custo   bigint,
  percentual            numeric(7,4) NOT NULL
);

-- Accounting histories a cost row may name.
CREATE TABLE IF NOT EXISTS talmo_fis.historico (
  id_historico     bigint       NOT NULL PRIMARY KEY,
  codigo_historico bigint       NOT NULL UNIQUE,
  descricao        varchar(200) NOT NULL
);

-- A commitment's own minimum days from issue to due date under a company's parameters.
CREATE TABLE IF NOT EXISTS talmo_fin.parametros_empenho (
  codigo_empresa         integer NOT NULL,
  codigo_empenho         bigint  NOT NULL,
  dias_minimo_vencimento integer,
  CONSTRAINT pk_parametros_empenho PRIMARY KEY (codigo_empresa, codigo_empenho)
);

-- A purchase invoice's own distribution, which the titles of the invoice follow.
CREATE TABLE IF NOT EXISTS talmo_mat.custo_nota_entrada (
  id_custo_nota_entrada   bigint NOT NULL PRIMARY KEY,
  sequencial_nota_entrada bigint NOT NULL,
  codigo_empenho          bigint NOT NULL,
  codigo_objeto_custo     bigint,
  valor                   numeric(15,2) NOT NULL
);
