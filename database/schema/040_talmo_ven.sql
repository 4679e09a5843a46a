-- Sales: parties (entities), carriers, the per-company sales parameters and the entities' current account.

CREATE TABLE talmo_ven.entidade (
  id_entidade       bigint       NOT NULL,
  codigo_entidade   bigint       NOT NULL,
  nome              varchar(100) NOT NULL,
  fantasia          varchar(100),
  tipo_pessoa       varchar(1)   NOT NULL DEFAULT 'J',   -- J company, F person
  cpf_cnpj          varchar(18),
  rg_inscricao      varchar(20),                         -- state registration (or identity card)
  inscricao_suframa varchar(9),
  endereco          varchar(255),
  numero            varchar(60),
  complemento       varchar(60),
  bairro            varchar(60),
  id_cidade         bigint,
  cidade            varchar(60),
  uf                varchar(2),
  cep               varchar(9),
  id_pais           bigint,
  telefone          varchar(20),
  email             varchar(100),
  ativa             numeric(1)   NOT NULL DEFAULT 1,
  data_cadastro     timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  CONSTRAINT pk_entidade PRIMARY KEY (id_entidade),
  CONSTRAINT uk_entidade_codigo UNIQUE (codigo_entidade),
  CONSTRAINT ck_entidade_tipo_pessoa CHECK (tipo_pessoa IN ('F', 'J'))
);
CREATE SEQUENCE talmo_ven.sq_entidade;
CREATE INDEX ix_entidade_cpf_cnpj ON talmo_ven.entidade (cpf_cnpj);

CREATE VIEW talmo_ven.v_entidade AS SELECT e.* FROM talmo_ven.entidade e;

-- Carriers; those with GERAR_CONHECIMENTO_TRANSPORTE = 1 issue CTe.
CREATE TABLE talmo_ven.transportadora (
  id_entidade                    bigint NOT NULL,
  gerar_conhecimento_transporte  numeric(1) NOT NULL DEFAULT 0,
  rntrc                          varchar(8),
  situacao_tributaria_pis_cofins varchar(2),
  aliquota_pis                   numeric(5,2),
  aliquota_cofins                numeric(5,2),
  utiliza_serie_tran_fora_estado numeric(1) DEFAULT 0,
  CONSTRAINT pk_transportadora PRIMARY KEY (id_entidade),
  CONSTRAINT fk_transportadora_entidade FOREIGN KEY (id_entidade) REFERENCES talmo_ven.entidade (id_entidade)
);

-- Sales parameters, one row per company.
CREATE TABLE talmo_ven.parametros (
  codigo_empresa                 integer NOT NULL,
  emitente_id_entidade           bigint,          -- default CTe emitter of the company
  cte_valida_cnd_remetente_de    numeric(1) DEFAULT 0,
  cte_valida_cnd_destinatario_de numeric(1) DEFAULT 0,
  valida_dados_doc_fiscal        numeric(1) DEFAULT 0,
  obrigatorio_dados_doc_fiscal   numeric(1) DEFAULT 0,
  obrigatorio_motorista_cte      numeric(1) DEFAULT 0,
  valida_seguro_motorista        numeric(1) DEFAULT 0,
  dias_alerta_vecto_seguro       integer DEFAULT 0,
  cte_cce_condicao_uso           varchar(4000),
  permite_contigencia_fsda       numeric(1),
  exige_recepcao_cancelamento    numeric(1) DEFAULT 0,
  realiza_recepcao_auto          numeric(1) DEFAULT 0,
  serie_nfse                     varchar(5),
  id_modelo_documento_contrato   bigint,
  desconto_abatimento_boleto     numeric(1) DEFAULT 0,
  codigo_instrucao_cancelamento  bigint,
  CONSTRAINT pk_parametros_ven PRIMARY KEY (codigo_empresa),
  CONSTRAINT fk_parametros_ven_emitente FOREIGN KEY (emitente_id_entidade) REFERENCES talmo_ven.entidade (id_entidade)
);

-- The usual driver of a vehicle.
CREATE TABLE talmo_ven.parametro_equipamento (
  codigo_equipamento bigint NOT NULL,
  codigo_motorista   bigint,
  CONSTRAINT pk_parametro_equipamento PRIMARY KEY (codigo_equipamento)
);

-- Sales orders of export, their invoices, and the containers that carry an order's goods.
CREATE TABLE talmo_ven.ordem_venda (
  id_ordem_venda                bigint NOT NULL,
  numero_ordem_venda            bigint NOT NULL,
  numero_referencia_frigorifico varchar(30),
  numero_referencia_cliente     varchar(30),
  CONSTRAINT pk_ordem_venda PRIMARY KEY (id_ordem_venda)
);

CREATE TABLE talmo_ven.invoice (
  id_invoice     bigint      NOT NULL,
  numero_invoice varchar(30) NOT NULL,
  CONSTRAINT pk_invoice PRIMARY KEY (id_invoice)
);

CREATE TABLE talmo_ven.container (
  id_container      bigint NOT NULL,
  sequencial_pedido bigint NOT NULL,
  id_invoice        bigint,
  id_ordem_venda    bigint,
  numero_container  varchar(20),
  CONSTRAINT pk_container PRIMARY KEY (id_container),
  CONSTRAINT fk_container_invoice FOREIGN KEY (id_invoice) REFERENCES talmo_ven.invoice (id_invoice),
  CONSTRAINT fk_container_ordem_venda FOREIGN KEY (id_ordem_venda) REFERENCES talmo_ven.ordem_venda (id_ordem_venda)
);
CREATE INDEX ix_container_pedido ON talmo_ven.container (sequencial_pedido);

-- The entities' current account: commissions, expenses and their settlement. A CTe books its
-- sub-contracting expenses here (ID_CTE; ORIGEM 'G', TIPO 'FV').
CREATE SEQUENCE talmo_ven.sq_conta_corrente_entidade;
CREATE TABLE talmo_ven.conta_corrente_entidade (
  id_conta_corrente_entidade     bigint       NOT NULL,
  data_criacao                   timestamp(0),
  usuario                        varchar(60),
  origem                         varchar(1),
  id_entidade                    bigint       NOT NULL,
  id_tipo_entidade               bigint,
  data                           timestamp(0),
  sequencial_especie_comissao    bigint,
  documento                      varchar(20),
  valor                          numeric(15,2),
  valor_base                     numeric(15,2),
  aliquota                       numeric(7,4),
  sequencial_titulo_pagar        bigint,
  id_acerto                      bigint,
  data_vencimento_titulo         timestamp(0),
  id_historico_comissao_entidade bigint,
  id_recebimento_gado            bigint,
  sequencial_romaneio            bigint,
  observacao                     varchar(2000),
  sequencial_tipo_despesa        bigint,
  codigo_empresa                 integer,
  tipo                           varchar(2),
  sequencial_nota_saida          bigint,
  id_linha_producao              bigint,
  id_cte                         bigint,
  CONSTRAINT pk_conta_corrente_entidade PRIMARY KEY (id_conta_corrente_entidade),
  CONSTRAINT fk_conta_corrente_entidade_ent FOREIGN KEY (id_entidade) REFERENCES talmo_ven.entidade (id_entidade)
);
CREATE INDEX ix_conta_corrente_entidade_cte ON talmo_ven.conta_corrente_entidade (id_cte);
CREATE INDEX ix_conta_corrente_entidade_ent ON talmo_ven.conta_corrente_entidade (id_entidade);
