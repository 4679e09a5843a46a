-- Payable titles: the suppliers, the title row, what its checks and its list read (species rights, approval
-- trail, entity bank accounts, electronic-payment items, payments, modality lines, contracts, occurrences,
-- enrolments, the purchase invoices' invoices) and the company parameters of accounts payable. Tables other
-- groups may make as well are made only when missing, with only the columns the list and the checks read.

-- Suppliers (payees). SITUACAO "I" is an inactive supplier; the entity's own flag is checked as well.
CREATE TABLE talmo_mat.fornecedor (
  codigo_fornecedor  bigint       NOT NULL,
  razao_social       varchar(100) NOT NULL,
  nome_fantasia      varchar(100),
  cgc                varchar(18),            -- CNPJ or CPF
  tipo_pessoa        varchar(1) DEFAULT 'J', -- J company, F person
  situacao           varchar(1) DEFAULT 'A', -- A active, I inactive
  id_entidade        bigint,
  codigo_cliente     bigint,
  codigo_banco       integer,
  codigo_agencia     varchar(10),
  digito_agencia     varchar(2),
  conta_corrente     varchar(20),
  digito_conta       varchar(2),
  tipo_conta         varchar(2),
  tipo_chave         varchar(2),
  chave_pix          varchar(100),
  CONSTRAINT pk_fornecedor PRIMARY KEY (codigo_fornecedor)
);
CREATE INDEX ix_fornecedor_entidade ON talmo_mat.fornecedor (id_entidade);

-- Species a user may use (user name in upper case).
CREATE TABLE talmo_fin.especie_titulo_usuario (
  id_especie_titulo bigint      NOT NULL,
  usuario           varchar(60) NOT NULL,
  CONSTRAINT pk_especie_titulo_usuario PRIMARY KEY (id_especie_titulo, usuario),
  CONSTRAINT fk_especie_titulo_usuario FOREIGN KEY (id_especie_titulo)
    REFERENCES talmo_fin.especie_titulo (sequencial_especie_titulo) ON DELETE CASCADE
);
ALTER TABLE talmo_fin.especie_titulo ADD COLUMN IF NOT EXISTS necessita_aprovacao numeric(1) DEFAULT 0;
ALTER TABLE talmo_fin.especie_titulo ADD COLUMN IF NOT EXISTS obrigatorio_rateio_custo_pagar numeric(1) DEFAULT 0;

-- Company parameters of accounts payable.
ALTER TABLE talmo_fin.parametros ADD COLUMN IF NOT EXISTS codigo_empresa_local_tit_pagar integer;
ALTER TABLE talmo_fin.parametros ADD COLUMN IF NOT EXISTS dias_vencimento_futuro_pagar integer;
ALTER TABLE talmo_fin.parametros ADD COLUMN IF NOT EXISTS altera_titulo_pagar numeric(1) DEFAULT 0;
ALTER TABLE talmo.config_talmo ADD COLUMN IF NOT EXISTS ativa_log_auditoria numeric(1);

CREATE SEQUENCE talmo_fin.sq_titulo_pagar;
CREATE TABLE talmo_fin.titulo_pagar (
  sequencial_titulo_pagar        bigint       NOT NULL,
  codigo_empresa                 integer      NOT NULL,
  codigo_empresa_local           integer,
  codigo_fornecedor              bigint,
  codigo_cliente                 bigint,
  codigo_favorecido              bigint,
  id_conta_corrente_entidade     bigint,
  numero_titulo                  varchar(30),
  numero_titulo_banco            varchar(30),
  sequencial_especie_titulo      bigint,
  origem                         varchar(1),
  data_emissao                   date,
  data_vencimento_original       date,
  data_vencimento                date,
  valor                          numeric(15,2) DEFAULT 0,
  codigo_indice                  integer,
  multa                          numeric(15,2) DEFAULT 0,
  mora_diaria                    numeric(15,4) DEFAULT 0,
  juros_multa                    numeric(15,2) DEFAULT 0,
  juros_mora                     numeric(15,2) DEFAULT 0,
  valor_juros                    numeric(15,2) DEFAULT 0,
  desconto                       numeric(15,2) DEFAULT 0,
  tipo_desconto                  varchar(1) DEFAULT 'P',   -- P percent, V value
  data_desconto                  date,
  desconto_diario                numeric(15,2) DEFAULT 0,
  abatimento                     numeric(15,2) DEFAULT 0,
  despesas                       numeric(15,2) DEFAULT 0,
  valor_pago                     numeric(15,2) DEFAULT 0,
  data_baixa                     timestamp(0),
  codigo_tipo_baixa              integer,
  usuario_baixa                  varchar(60),
  justificativa                  varchar(4000),
  codigo_objeto_custo            bigint,
  codigo_empenho                 bigint,
  codigo_banco                   integer,
  modalidade_pagamento           varchar(2) DEFAULT '00',
  campo_livre                    varchar(25),
  carteira                       varchar(5),
  nosso_numero                   varchar(20),
  fator_vencimento               varchar(4),
  digito_codigo_barra            varchar(1),
  valor_documento                numeric(15,2) DEFAULT 0,
  valor_carteira                 numeric(15,2) DEFAULT 0,
  taxa_boleto                    numeric(15,2) DEFAULT 0,
  codigo_banco_fornecedor        varchar(5),
  codigo_agencia_fornecedor      varchar(10),
  digito_agencia_fornecedor      varchar(2),
  conta_corrente_fornecedor      varchar(20),
  digito_conta_fornecedor        varchar(2),
  tipo_conta                     varchar(2),
  tipo_documento                 varchar(2),
  finalidade_doc                 varchar(2),
  instrucao                      varchar(40),
  razao_social_favorecido        varchar(100),
  tipo_pessoa_favorecido         varchar(1),
  cnpj_cpf_favorecido            varchar(18),
  observacao                     varchar(4000),
  observacao_pagfor              varchar(200),
  documento                      varchar(30),
  id_contrato                    bigint,
  id_contrato_cambio             bigint,
  data_fechamento_cambio         date,
  valor_fechamento_cambio        numeric(15,6) DEFAULT 0,
  sequencial_nota_entrada        bigint,
  id_adiantamento_fornecedor     bigint,
  sequencial_romaneio            bigint,
  sequencial_tributacao_entrada  bigint,
  id_boletim_ocorrencia_dev      bigint,
  id_boletim_ocorrencia_gnre     bigint,
  id_cte_viagem                  bigint,
  id_ordem_venda                 bigint,
  compra_gado_aprovada           numeric(1),
  codigo_usuario                 integer,
  usuario_criacao                varchar(60),
  situacao_aprovacao             varchar(1),               -- N pending, V endorsed, A approved, R rejected
  usuario_aprovacao_pagto        varchar(60),
  data_aprovacao_pagto           timestamp(0),
  usuario_redirecionamento       varchar(60),
  data_redirecionamento          timestamp(0),
  data_integracao                timestamp(0),
  data_envio                     timestamp(0),
  data_criacao                   timestamp(0) DEFAULT localtimestamp(0),
  status_pagfor                  varchar(1),
  data_baixa_pagfor              timestamp(0),
  ano_nosso_numero               integer,
  pedido_cheque                  numeric(1),
  finalidade_cheque              varchar(100),
  finalidade_titulo              varchar(100),
  codigo_representante           bigint,
  excluir_fluxo_caixa            numeric(1),
  id_integracao_contabil         bigint,
  titulo_icms_frete              numeric(1),
  pagamento_antecipado_liberado  numeric(1),
  numero_recno_dataflex          bigint,
  CONSTRAINT pk_titulo_pagar PRIMARY KEY (sequencial_titulo_pagar)
);
CREATE INDEX ix_titulo_pagar_empresa_vencimento ON talmo_fin.titulo_pagar (codigo_empresa, data_vencimento);
CREATE INDEX ix_titulo_pagar_fornecedor ON talmo_fin.titulo_pagar (codigo_fornecedor);

-- The approval trail of a payable title: A approved, V endorsed, R rejected.
CREATE TABLE IF NOT EXISTS talmo_fin.titulo_pagar_aprovacao (
  tipo    varchar(1),
  usuario varchar(60),
  data    timestamp(0)
);
ALTER TABLE talmo_fin.titulo_pagar_aprovacao ADD COLUMN IF NOT EXISTS id_titulo_pagar_aprovacao bigint;
ALTER TABLE talmo_fin.titulo_pagar_aprovacao ADD COLUMN IF NOT EXISTS sequencial_titulo_pagar bigint;
CREATE SEQUENCE IF NOT EXISTS talmo_fin.sq_titulo_pagar_aprovacao;
CREATE INDEX IF NOT EXISTS ix_titulo_pagar_aprovacao_titulo ON talmo_fin.titulo_pagar_aprovacao (sequencial_titulo_pagar);

-- Bank accounts of the entities: the account of an entity in favour of another (or of itself).
CREATE TABLE talmo_fin.conta_corrente_entidade (
  id_conta_corrente_entidade bigint NOT NULL,
  id_entidade                bigint NOT NULL,
  id_entidade_favorecido     bigint,
  codigo_banco               integer,
  codigo_agencia             varchar(10),
  digito_agencia             varchar(2),
  conta_corrente             varchar(20),
  digito_conta               varchar(2),
  tipo_pessoa_favorecido     varchar(1),
  ativa                      numeric(1) DEFAULT 1,
  CONSTRAINT pk_conta_corrente_entidade PRIMARY KEY (id_conta_corrente_entidade)
);
CREATE SEQUENCE talmo_fin.sq_conta_corrente_entidade;
CREATE INDEX ix_conta_corrente_entidade ON talmo_fin.conta_corrente_entidade (id_entidade, id_entidade_favorecido);

-- Items of the electronic payments sent to the banks; RETORNO empty until the bank answers.
CREATE TABLE talmo_fin.item_pagamento_eletronico (
  sequencial_titulo_pagar bigint  NOT NULL,
  linha                   integer NOT NULL,
  retorno                 varchar(2),
  CONSTRAINT pk_item_pagamento_eletronico PRIMARY KEY (sequencial_titulo_pagar, linha)
);

-- Bank movements, accounts and branches a payment went through (only what the list reads).
CREATE TABLE IF NOT EXISTS talmo_fin.movimento_bancario (
  sequencial_movimento bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_fin.movimento_bancario ADD COLUMN IF NOT EXISTS sequencial_movimento bigint;
ALTER TABLE talmo_fin.movimento_bancario ADD COLUMN IF NOT EXISTS sequencial_conta_corrente bigint;
ALTER TABLE talmo_fin.movimento_bancario ADD COLUMN IF NOT EXISTS especie varchar(10);
ALTER TABLE talmo_fin.movimento_bancario ADD COLUMN IF NOT EXISTS documento varchar(30);

-- Payments of a payable title.
CREATE TABLE talmo_fin.pagamento_titulo (
  sequencial_titulo_pagar bigint  NOT NULL,
  linha                   integer NOT NULL,
  sequencial_movimento    bigint,
  valor                   numeric(15,2),
  data                    timestamp(0),
  CONSTRAINT pk_pagamento_titulo PRIMARY KEY (sequencial_titulo_pagar, linha)
);

-- Payment modality lines of a title (only what the list reads; the modality window adds the rest).
CREATE TABLE IF NOT EXISTS talmo_fin.titulo_pagar_modalidade (
  id_titulo_pagar_modalidade bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_fin.titulo_pagar_modalidade ADD COLUMN IF NOT EXISTS sequencial_titulo_pagar bigint;
ALTER TABLE talmo_fin.titulo_pagar_modalidade ADD COLUMN IF NOT EXISTS descricao_modalidade varchar(100);
CREATE INDEX IF NOT EXISTS ix_titulo_pagar_modalidade_titulo ON talmo_fin.titulo_pagar_modalidade (sequencial_titulo_pagar);

-- Contracts and their types: a payable title of origin T belongs to a contract of type FO, DP or CG.
CREATE TABLE IF NOT EXISTS talmo_fin.tipo_contrato (
  id_tipo_contrato bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_fin.tipo_contrato ADD COLUMN IF NOT EXISTS tipo varchar(2);
ALTER TABLE talmo_fin.tipo_contrato ADD COLUMN IF NOT EXISTS descricao varchar(60);
CREATE TABLE IF NOT EXISTS talmo_fin.contrato (
  id_contrato bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_fin.contrato ADD COLUMN IF NOT EXISTS id_tipo_contrato bigint;
ALTER TABLE talmo_fin.contrato ADD COLUMN IF NOT EXISTS codigo_fornecedor bigint;
ALTER TABLE talmo_fin.contrato ADD COLUMN IF NOT EXISTS numero_contrato varchar(30);

-- The exchange contract of a payable title and its rate.
ALTER TABLE talmo_fin.contrato_cambio ADD COLUMN IF NOT EXISTS sequencial_titulo_pagar bigint;
ALTER TABLE talmo_fin.contrato_cambio ADD COLUMN IF NOT EXISTS valor_cambio numeric(15,6);

-- Occurrence types of payable titles and the occurrences of a title.
CREATE TABLE IF NOT EXISTS talmo_fin.ocorrencia_pagar (
  id_ocorrencia_pagar bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_fin.ocorrencia_pagar ADD COLUMN IF NOT EXISTS descricao varchar(100);
ALTER TABLE talmo_fin.ocorrencia_pagar ADD COLUMN IF NOT EXISTS tipo_complemento varchar(1);
ALTER TABLE talmo_fin.ocorrencia_pagar ADD COLUMN IF NOT EXISTS campo_modificacao varchar(1);
ALTER TABLE talmo_fin.ocorrencia_pagar ADD COLUMN IF NOT EXISTS tipo_modificacao varchar(1);
ALTER TABLE talmo_fin.ocorrencia_pagar ADD COLUMN IF NOT EXISTS complemento numeric(1);
ALTER TABLE talmo_fin.ocorrencia_pagar ADD COLUMN IF NOT EXISTS atualiza_titulo numeric(1);
CREATE TABLE IF NOT EXISTS talmo_fin.historico_ocorrencia (
  id_historico_ocorrencia bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_fin.historico_ocorrencia ADD COLUMN IF NOT EXISTS id_ocorrencia_pagar bigint;
ALTER TABLE talmo_fin.historico_ocorrencia ADD COLUMN IF NOT EXISTS sequencial_titulo_pagar bigint;
ALTER TABLE talmo_fin.historico_ocorrencia ADD COLUMN IF NOT EXISTS data timestamp(0);
ALTER TABLE talmo_fin.historico_ocorrencia ADD COLUMN IF NOT EXISTS usuario varchar(60);
ALTER TABLE talmo_fin.historico_ocorrencia ADD COLUMN IF NOT EXISTS complemento varchar(100);
ALTER TABLE talmo_fin.historico_ocorrencia ADD COLUMN IF NOT EXISTS observacao varchar(4000);
ALTER TABLE talmo_fin.historico_ocorrencia ADD COLUMN IF NOT EXISTS data_criacao timestamp(0);
ALTER TABLE talmo_fin.historico_ocorrencia ADD COLUMN IF NOT EXISTS sequencial_nota_entrada bigint;
ALTER TABLE talmo_fin.historico_ocorrencia ADD COLUMN IF NOT EXISTS origem varchar(1);
CREATE SEQUENCE IF NOT EXISTS talmo_fin.sq_historico_ocorrencia;
CREATE INDEX IF NOT EXISTS ix_historico_ocorrencia_titulo ON talmo_fin.historico_ocorrencia (sequencial_titulo_pagar);

-- Academic enrolments (the document of an origin C title), their grades and courses.
CREATE TABLE IF NOT EXISTS talmo_acad.curso (
  id_curso bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_acad.curso ADD COLUMN IF NOT EXISTS codigo_empresa integer;
CREATE TABLE IF NOT EXISTS talmo_acad.serie (
  id_serie bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_acad.serie ADD COLUMN IF NOT EXISTS id_curso bigint;
CREATE TABLE IF NOT EXISTS talmo_acad.matricula (
  id_matricula bigint NOT NULL PRIMARY KEY
);
ALTER TABLE talmo_acad.matricula ADD COLUMN IF NOT EXISTS id_serie bigint;
ALTER TABLE talmo_acad.matricula ADD COLUMN IF NOT EXISTS id_pessoa_contratante bigint;

-- The invoices of a purchase invoice, the purchase invoice of an instalment, the sale order of an invoice.
CREATE TABLE IF NOT EXISTS talmo_mat.nota_entrada_invoice (
  sequencial_nota_entrada bigint NOT NULL,
  id_invoice              bigint NOT NULL
);
CREATE INDEX IF NOT EXISTS ix_nota_entrada_invoice ON talmo_mat.nota_entrada_invoice (sequencial_nota_entrada);
ALTER TABLE talmo_mat.vencimentos_nota ADD COLUMN IF NOT EXISTS sequencial_nota_entrada bigint;
ALTER TABLE talmo_ven.invoice ADD COLUMN IF NOT EXISTS id_ordem_venda bigint;
ALTER TABLE talmo_ven.ordem_venda ADD COLUMN IF NOT EXISTS descricao varchar(100);
