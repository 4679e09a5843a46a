-- Finance: cities and postal codes, customers and their delivery places, bank-slip approvals, indexes and
-- their rates, banks and accounts, agents, receivable titles with their species, slips, inconsistencies and
-- relations, supplier advances and their refunds, the per-company finance parameters, commission kinds.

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
  razao_social    varchar(100),
  nome_fantazia   varchar(100),
  cgc             varchar(18),           -- CNPJ or CPF
  cep             varchar(9),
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

-- Currency and value indexes (the national currency is TALMO.CONFIG_TALMO.MOEDA_NACIONAL).
CREATE TABLE talmo_fin.indice (
  codigo_indice integer     NOT NULL,
  descricao     varchar(60) NOT NULL,
  mascara       varchar(30),
  cifra         varchar(10),             -- currency symbol
  CONSTRAINT pk_indice PRIMARY KEY (codigo_indice)
);

-- Rates of an index by date (the national currency needs none: its rate is 1).
CREATE TABLE talmo_fin.cotacao_indice (
  codigo_indice integer       NOT NULL,
  data_cotacao  timestamp(0)  NOT NULL,
  valor         numeric(18,6) NOT NULL,
  CONSTRAINT pk_cotacao_indice PRIMARY KEY (codigo_indice, data_cotacao),
  CONSTRAINT fk_cotacao_indice_indice FOREIGN KEY (codigo_indice) REFERENCES talmo_fin.indice (codigo_indice)
);

-- Species of receivable titles; the code is text.
CREATE TABLE talmo_fin.especie_titulo (
  sequencial_especie_titulo bigint      NOT NULL,
  codigo_especie            varchar(10) NOT NULL,
  descricao                 varchar(60) NOT NULL,
  CONSTRAINT pk_especie_titulo PRIMARY KEY (sequencial_especie_titulo),
  CONSTRAINT uk_especie_titulo_codigo UNIQUE (codigo_especie)
);
CREATE SEQUENCE talmo_fin.sq_especie_titulo;

CREATE TABLE talmo_fin.banco (
  codigo_banco integer     NOT NULL,
  nome_banco   varchar(60) NOT NULL,
  nome         varchar(60) GENERATED ALWAYS AS (nome_banco) STORED,  -- the name as the CTe's freight payments read it
  banco_correspondente      numeric(1) DEFAULT 0,   -- 1: collects through a correspondent
  sequencial_conta_corrente bigint,                 -- the bank's default account
  CONSTRAINT pk_banco PRIMARY KEY (codigo_banco)
);

CREATE TABLE talmo_fin.agencia (
  sequencial_agencia bigint      NOT NULL,
  codigo_banco       integer     NOT NULL,
  numero_agencia     varchar(10) NOT NULL,
  nome_agencia       varchar(60),
  CONSTRAINT pk_agencia PRIMARY KEY (sequencial_agencia),
  CONSTRAINT fk_agencia_banco FOREIGN KEY (codigo_banco) REFERENCES talmo_fin.banco (codigo_banco)
);
CREATE SEQUENCE talmo_fin.sq_agencia;

-- Bank accounts of the companies.
CREATE TABLE talmo_fin.conta_corrente (
  sequencial_conta_corrente bigint      NOT NULL,
  codigo_empresa            integer     NOT NULL,
  codigo_banco              integer     NOT NULL,
  sequencial_agencia        bigint,
  numero_conta              varchar(20) NOT NULL,
  nome_conta                varchar(60),
  seq_conta_correspondente  bigint,                  -- the linked account of a correspondent's account
  ativa                     varchar(1) DEFAULT 'S',  -- S active
  CONSTRAINT pk_conta_corrente PRIMARY KEY (sequencial_conta_corrente),
  CONSTRAINT fk_conta_corrente_banco FOREIGN KEY (codigo_banco) REFERENCES talmo_fin.banco (codigo_banco),
  CONSTRAINT fk_conta_corrente_agencia FOREIGN KEY (sequencial_agencia) REFERENCES talmo_fin.agencia (sequencial_agencia)
);
CREATE SEQUENCE talmo_fin.sq_conta_corrente;

-- Collection species: TIPO "CO" is bank collection (slips); its bank, daily interest and fine are proposed
-- to the titles.
CREATE TABLE talmo_fin.especie_cobranca (
  id_especie_cobranca    bigint      NOT NULL,
  descricao              varchar(60) NOT NULL,
  tipo                   varchar(2),
  codigo_banco           integer,
  percentual_mora_diaria numeric(9,4),
  multa                  numeric(9,4),
  CONSTRAINT pk_especie_cobranca PRIMARY KEY (id_especie_cobranca)
);

-- Agents (sales representatives).
CREATE TABLE talmo_fin.representante (
  codigo_representante bigint       NOT NULL,
  id_entidade          bigint       NOT NULL,
  razao_social         varchar(100),
  CONSTRAINT pk_representante PRIMARY KEY (codigo_representante)
);

-- Collection batches (bordereaux) handed to a bank or a factoring company.
CREATE TABLE talmo_fin.bordero (
  sequencial_bordero bigint NOT NULL,
  data_bordero       timestamp(0),
  descricao          varchar(60),
  CONSTRAINT pk_bordero PRIMARY KEY (sequencial_bordero)
);

-- Finance settings of a company.
CREATE TABLE talmo_fin.parametros (
  codigo_empresa                 integer NOT NULL,
  codigo_especie_cobranca        bigint,
  juros_mora                     numeric(9,4),
  obrig_aprov_receber_manuais    numeric(1) DEFAULT 0,
  obrigatorio_objeto_custo       numeric(1) DEFAULT 0,
  prorroga_vencimento_fim_semana numeric(1) DEFAULT 0,   -- 1: a due date on Saturday or Sunday moves to Monday
  codigo_empenho_cte             bigint,                 -- revenue commitment of the titles generated for CTe
  CONSTRAINT pk_parametros_fin PRIMARY KEY (codigo_empresa)
);

-- Receivable titles.
CREATE TABLE talmo_fin.titulo_receber (
  sequencial_titulo_receber   bigint        NOT NULL,
  sequencial_cobranca         bigint,
  sequencial_nota_saida       bigint,
  sequencial_transportadora   bigint,
  codigo_empenho              bigint,                  -- the accounting account under the unified chart
  codigo_cliente              bigint,
  sequencial_especie_titulo   bigint,
  codigo_tipo_baixa           varchar(2),
  codigo_representante        bigint,
  codigo_empresa              integer,
  sequencial_titulo_anterior  bigint,                  -- the title this one reopens
  sequencial_bordero          bigint,
  data_emissao                timestamp(0),
  data_vencimento_original    timestamp(0),
  data_vencimento             timestamp(0),
  valor                       numeric(15,2) DEFAULT 0,
  numero_titulo               varchar(30),
  multa                       numeric(15,2) DEFAULT 0,
  mora_diaria                 numeric(15,4) DEFAULT 0,
  desconto                    numeric(15,2) DEFAULT 0,
  data_desconto               timestamp(0),
  data_baixa                  timestamp(0),
  valor_recebido              numeric(15,2) DEFAULT 0,
  origem                      varchar(1),              -- D P F T A M O
  justificativa               varchar(4000),
  usuario_baixa               varchar(60),
  comissao                    numeric(15,2) DEFAULT 0,
  termo_responsabilidade      numeric(1) DEFAULT 0,
  usuario_reabertura          bigint,                  -- database user id
  data_reabertura             timestamp(0),
  data_comissao               timestamp(0),
  abatimento                  numeric(15,2) DEFAULT 0,
  despesas                    numeric(15,2) DEFAULT 0,
  numero_cobranca             bigint DEFAULT 0,
  numero_recno_dataflex       bigint,
  codigo_representante_baixa  bigint,
  sequencial_ad               bigint,
  codigo_indice               integer,
  codigo_banco                integer,
  data_lucro_perda            timestamp(0),
  codigo_indice_lucro_perda   integer,
  valor_lucro_perda           numeric(15,2) DEFAULT 0,
  id_contrato                 bigint,
  id_especie_cobranca         bigint,
  codigo_empresa_local        integer,
  observacao                  varchar(4000),
  codigo_cliente_emitente     bigint,
  codigo_objeto_custo         bigint,
  sequencial_conta_corrente   bigint,
  seq_conta_correspondente    bigint,
  banco_correspondente        integer,
  data_fechamento_cambio      timestamp(0),
  valor_fechamento_cambio     numeric(15,4) DEFAULT 0,
  sequencial_romaneio         bigint,
  manual                      numeric(1) DEFAULT 0,
  codigo_cedente              bigint,
  -- kept by others than the register's statements
  numero_titulo_banco         varchar(30),
  situacao_aprovacao          varchar(1) DEFAULT 'P',  -- P pending, N awaiting, R refused, A or null approved
  data_aprovacao              timestamp(0),
  usuario_aprovacao           varchar(60),
  data_criacao                timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  usuario_criacao             varchar(60)  NOT NULL DEFAULT session_user,
  retornado_carteira_cobranca numeric(1),
  valor_cambio_faturamento    numeric(18,6),
  codigo_empresa_origem       integer,
  data_integracao             timestamp(0),
  nosso_numero_bcocorrespondente varchar(30),
  data_baixa_perda            timestamp(0),
  CONSTRAINT pk_titulo_receber PRIMARY KEY (sequencial_titulo_receber)
);
CREATE SEQUENCE talmo_fin.sq_titulo_receber;
CREATE INDEX ix_titulo_receber_empresa_vencimento ON talmo_fin.titulo_receber (codigo_empresa, data_vencimento);
CREATE INDEX ix_titulo_receber_cliente ON talmo_fin.titulo_receber (codigo_cliente);

-- Orders and exit notes a title belongs to.
CREATE TABLE talmo_fin.relacionamento_titulo_receber (
  id_relacionamento_titulo_receb bigint NOT NULL,
  sequencial_titulo_receber      bigint NOT NULL,
  sequencial_pedido              bigint,
  sequencial_nota_saida          bigint,
  CONSTRAINT pk_relacionamento_titulo_receb PRIMARY KEY (id_relacionamento_titulo_receb),
  CONSTRAINT fk_relacionamento_titulo FOREIGN KEY (sequencial_titulo_receber)
    REFERENCES talmo_fin.titulo_receber (sequencial_titulo_receber) ON DELETE CASCADE
);
CREATE SEQUENCE talmo_fin.sq_relacionamento_titulo_receb;
CREATE INDEX ix_relacionamento_titulo ON talmo_fin.relacionamento_titulo_receber (sequencial_titulo_receber);

-- Why the last slip attempt of a title failed.
CREATE TABLE talmo_fin.titulo_receb_inconsistencia (
  id_titulo_receb_inconsistencia bigint NOT NULL,
  sequencial_titulo_receber      bigint NOT NULL,
  mensagem                       varchar(4000),
  CONSTRAINT pk_titulo_receb_inconsistencia PRIMARY KEY (id_titulo_receb_inconsistencia),
  CONSTRAINT fk_titulo_receb_inconsistencia FOREIGN KEY (sequencial_titulo_receber)
    REFERENCES talmo_fin.titulo_receber (sequencial_titulo_receber) ON DELETE CASCADE
);
CREATE SEQUENCE talmo_fin.sq_titulo_receb_inconsistencia;
CREATE INDEX ix_titulo_receb_inconsistencia ON talmo_fin.titulo_receb_inconsistencia (sequencial_titulo_receber);

-- Slips made for a title.
CREATE TABLE talmo_fin.titulo_receber_boleto (
  id_titulo_receber_boleto  bigint       NOT NULL,
  sequencial_titulo_receber bigint       NOT NULL,
  nome_arquivo              varchar(255),
  boleto_impresso           bytea,
  origem                    varchar(1),
  valor_boleto              numeric(15,2),
  usuario_criacao           varchar(60)  NOT NULL DEFAULT session_user,
  data_criacao              timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  CONSTRAINT pk_titulo_receber_boleto PRIMARY KEY (id_titulo_receber_boleto),
  CONSTRAINT fk_titulo_receber_boleto FOREIGN KEY (sequencial_titulo_receber)
    REFERENCES talmo_fin.titulo_receber (sequencial_titulo_receber) ON DELETE CASCADE
);
CREATE SEQUENCE talmo_fin.sq_titulo_receber_boleto;
CREATE INDEX ix_titulo_receber_boleto ON talmo_fin.titulo_receber_boleto (sequencial_titulo_receber);

-- Advances paid to suppliers (through a payable title) and the receivable titles that refund them.
CREATE TABLE talmo_fin.adiantamento_fornecedor (
  id_adiantamento_fornecedor bigint        NOT NULL,
  sequencial_titulo_pagar    bigint,
  valor_adiantamento         numeric(15,2) NOT NULL,
  data_criacao               timestamp(0)  NOT NULL DEFAULT localtimestamp(0),
  CONSTRAINT pk_adiantamento_fornecedor PRIMARY KEY (id_adiantamento_fornecedor)
);
CREATE SEQUENCE talmo_fin.sq_adiantamento_fornecedor;

CREATE TABLE talmo_fin.adiantamento_resarcimento (
  id_adiantamento_resarcimento bigint NOT NULL,
  id_adiantamento_fornecedor   bigint NOT NULL,
  sequencial_titulo_receber    bigint NOT NULL,
  CONSTRAINT pk_adiantamento_resarcimento PRIMARY KEY (id_adiantamento_resarcimento),
  CONSTRAINT fk_adiantamento_resarcimento FOREIGN KEY (id_adiantamento_fornecedor)
    REFERENCES talmo_fin.adiantamento_fornecedor (id_adiantamento_fornecedor),
  CONSTRAINT fk_adiantamento_resarcimento_tit FOREIGN KEY (sequencial_titulo_receber)
    REFERENCES talmo_fin.titulo_receber (sequencial_titulo_receber) ON DELETE CASCADE
);
CREATE SEQUENCE talmo_fin.sq_adiantamento_resarcimento;
CREATE INDEX ix_adiantamento_resarcimento_titulo ON talmo_fin.adiantamento_resarcimento (sequencial_titulo_receber);

-- Collection instructions and the instructions given to a title; CAMPO_MODIFICACAO names what an instruction
-- changes ("T" the discount, "L" the local company).
CREATE TABLE talmo_fin.instrucao_cobranca (
  id_instrucao_cobranca bigint      NOT NULL,
  descricao             varchar(60) NOT NULL,
  campo_modificacao     varchar(1),
  CONSTRAINT pk_instrucao_cobranca PRIMARY KEY (id_instrucao_cobranca)
);

CREATE TABLE talmo_fin.instrucao_titulo (
  id_instrucao_titulo       bigint NOT NULL,
  sequencial_titulo_receber bigint NOT NULL,
  id_instrucao_cobranca     bigint NOT NULL,
  data_instrucao            timestamp(0) DEFAULT localtimestamp(0),
  CONSTRAINT pk_instrucao_titulo PRIMARY KEY (id_instrucao_titulo),
  CONSTRAINT fk_instrucao_titulo_titulo FOREIGN KEY (sequencial_titulo_receber)
    REFERENCES talmo_fin.titulo_receber (sequencial_titulo_receber) ON DELETE CASCADE,
  CONSTRAINT fk_instrucao_titulo_instrucao FOREIGN KEY (id_instrucao_cobranca)
    REFERENCES talmo_fin.instrucao_cobranca (id_instrucao_cobranca)
);
CREATE SEQUENCE talmo_fin.sq_instrucao_titulo;
CREATE INDEX ix_instrucao_titulo ON talmo_fin.instrucao_titulo (sequencial_titulo_receber);

-- Settlements of a title, in the currency received.
CREATE TABLE talmo_fin.recebimento_titulo (
  sequencial_recebimento_titulo bigint NOT NULL,
  sequencial_titulo_receber     bigint NOT NULL,
  moeda_recebimento             integer,
  sequencial_movimento_bancario bigint,
  valor_recebido                numeric(15,2) DEFAULT 0,
  CONSTRAINT pk_recebimento_titulo PRIMARY KEY (sequencial_recebimento_titulo),
  CONSTRAINT fk_recebimento_titulo_titulo FOREIGN KEY (sequencial_titulo_receber)
    REFERENCES talmo_fin.titulo_receber (sequencial_titulo_receber) ON DELETE CASCADE
);
CREATE INDEX ix_recebimento_titulo ON talmo_fin.recebimento_titulo (sequencial_titulo_receber);

-- Exchange contracts and their movements; the movements that settled a title.
CREATE TABLE talmo_fin.contrato_cambio (
  id_contrato_cambio bigint NOT NULL,
  numero_contrato    varchar(30),
  CONSTRAINT pk_contrato_cambio PRIMARY KEY (id_contrato_cambio)
);

CREATE TABLE talmo_fin.movimento_contrato_cambio (
  id_movimento_contrato_cambio bigint NOT NULL,
  id_contrato_cambio           bigint NOT NULL,
  valor                        numeric(15,2) DEFAULT 0,
  CONSTRAINT pk_movimento_contrato_cambio PRIMARY KEY (id_movimento_contrato_cambio),
  CONSTRAINT fk_movimento_contrato_cambio FOREIGN KEY (id_contrato_cambio)
    REFERENCES talmo_fin.contrato_cambio (id_contrato_cambio)
);

CREATE TABLE talmo_fin.recebimento_fatura (
  id_recebimento_fatura        bigint NOT NULL,
  sequencial_titulo_receber    bigint NOT NULL,
  id_movimento_contrato_cambio bigint,
  CONSTRAINT pk_recebimento_fatura PRIMARY KEY (id_recebimento_fatura),
  CONSTRAINT fk_recebimento_fatura_movimento FOREIGN KEY (id_movimento_contrato_cambio)
    REFERENCES talmo_fin.movimento_contrato_cambio (id_movimento_contrato_cambio)
);
CREATE INDEX ix_recebimento_fatura ON talmo_fin.recebimento_fatura (sequencial_titulo_receber);

-- Agents that may serve a client.
CREATE TABLE talmo_fin.cliente_representante (
  codigo_cliente       bigint NOT NULL,
  codigo_representante bigint NOT NULL,
  CONSTRAINT pk_cliente_representante PRIMARY KEY (codigo_cliente, codigo_representante)
);

-- The document a title comes from (stand-in: the exit note it is related to).
CREATE VIEW talmo_fin.v_relacionamento_titulo_receb AS
SELECT r.sequencial_titulo_receber, ns.nota_saida::varchar AS numero_documento
  FROM talmo_fin.relacionamento_titulo_receber r
  JOIN talmo_mat.nota_saida ns ON ns.sequencial_nota_saida = r.sequencial_nota_saida;
