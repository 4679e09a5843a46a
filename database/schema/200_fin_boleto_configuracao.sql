-- The slip set-up: what the slip window's queries, the slip data of a run, the own-number range check and the
-- slip web service read of banks, agencies, accounts, collection species, wallets, customers and parameters;
-- the stored slips' printed lines; the slips of credit-bureau items.

-- Banks: own-number numbering ("B" one for the bank, "C" one per account), the bank's beneficiary code, the
-- place of payment, which number a slip carries as its document (P order, N invoice, else the title's) and
-- the bank's default instruction text.
ALTER TABLE talmo_fin.banco
  ADD COLUMN IF NOT EXISTS tipo_numeracao_boleto   varchar(1) DEFAULT 'B',
  ADD COLUMN IF NOT EXISTS numero_boleto           numeric(20) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS codigo_empresa_banco    varchar(20),
  ADD COLUMN IF NOT EXISTS digito_empresa_banco    varchar(2),
  ADD COLUMN IF NOT EXISTS local_pagamento         varchar(100),
  ADD COLUMN IF NOT EXISTS numero_documento_boleto varchar(1),
  ADD COLUMN IF NOT EXISTS observacao_boleto       varchar(4000);

ALTER TABLE talmo_fin.agencia
  ADD COLUMN IF NOT EXISTS digito_agencia varchar(2),
  ADD COLUMN IF NOT EXISTS posto_agencia  varchar(5);

-- Accounts: the beneficiary's data at the bank, what the slip prints, the own-number range and its warning,
-- the remittance kind (the web service's "P"), the outside boleto component and the account's own instruction
-- text.
ALTER TABLE talmo_fin.conta_corrente
  ADD COLUMN IF NOT EXISTS digito                         varchar(2),
  ADD COLUMN IF NOT EXISTS nome                           varchar(100),   -- the beneficiary's name on the slip
  ADD COLUMN IF NOT EXISTS id_tipo_conta                  varchar(5),
  ADD COLUMN IF NOT EXISTS cip                            varchar(3),
  ADD COLUMN IF NOT EXISTS codigo_cedente                 varchar(20),
  ADD COLUMN IF NOT EXISTS digito_cedente                 varchar(2),
  ADD COLUMN IF NOT EXISTS codigo_operacao                varchar(10),
  ADD COLUMN IF NOT EXISTS codigo_empresa_banco           varchar(20),
  ADD COLUMN IF NOT EXISTS identificacao_empresa_cobranca varchar(30),
  ADD COLUMN IF NOT EXISTS codigo_convenio_pagamento      varchar(20),
  ADD COLUMN IF NOT EXISTS uso_banco_cobranca             varchar(20),
  ADD COLUMN IF NOT EXISTS aceite_cobranca                varchar(1),     -- S accepted
  ADD COLUMN IF NOT EXISTS imprime_digito_verificador     numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS nosso_numero_regra_padrao      numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS imprime_endereco_cedente       numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS linha_digitavel_recib_pagador  numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS nome_beneficiario              varchar(100),
  ADD COLUMN IF NOT EXISTS imprime_sacador_avalista       numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS sacador_avalista               varchar(100),
  ADD COLUMN IF NOT EXISTS cpf_cnpj_avalista              varchar(18),
  ADD COLUMN IF NOT EXISTS boleto_responsabilidade        varchar(1),     -- B bank, C beneficiary
  ADD COLUMN IF NOT EXISTS prefixo_boleto                 varchar(10),
  ADD COLUMN IF NOT EXISTS numero_boleto                  numeric(20) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS nosso_numero_ini               numeric(20),
  ADD COLUMN IF NOT EXISTS nosso_numero_fim               numeric(20),
  ADD COLUMN IF NOT EXISTS flag_mensagem                  numeric(1) DEFAULT 0,  -- 1 warn before the range ends
  ADD COLUMN IF NOT EXISTS quantidade_resta_msg           numeric(10) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS utiliza_observacao_boleto      numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS observacao_boleto              varchar(4000),
  ADD COLUMN IF NOT EXISTS gerar_obs_padrao_variaveis     numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS utiliza_cobrebemx              numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS tipo_remessa                   varchar(1),     -- P through the slip web service
  ADD COLUMN IF NOT EXISTS id_conta_plugboleto            varchar(60),
  ADD COLUMN IF NOT EXISTS tipo_impressao_plugboleto      numeric(2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS endereco                       varchar(255),
  ADD COLUMN IF NOT EXISTS numero                         varchar(60),
  ADD COLUMN IF NOT EXISTS bairro                         varchar(60),
  ADD COLUMN IF NOT EXISTS cidade                         varchar(60),
  ADD COLUMN IF NOT EXISTS uf                             varchar(2),
  ADD COLUMN IF NOT EXISTS cep                            varchar(9);

-- Wallets of a bank; the species names its wallet.
CREATE TABLE IF NOT EXISTS talmo_fin.carteira (
  id_carteira     bigint NOT NULL,
  codigo_banco    integer,
  codigo_carteira varchar(5),
  descricao       varchar(60),
  CONSTRAINT pk_carteira PRIMARY KEY (id_carteira)
);
CREATE SEQUENCE IF NOT EXISTS talmo_fin.sq_carteira;
ALTER TABLE talmo_fin.carteira
  ADD COLUMN IF NOT EXISTS carteira_impressao varchar(10),   -- the wallet as printed
  ADD COLUMN IF NOT EXISTS especie_boleto     varchar(10),
  ADD COLUMN IF NOT EXISTS dias_protesto      integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS tipo_cobranca      numeric(2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS codigo_protesto    varchar(2);

ALTER TABLE talmo_fin.especie_cobranca
  ADD COLUMN IF NOT EXISTS id_carteira                  bigint,
  ADD COLUMN IF NOT EXISTS codigo_carteira              varchar(5),
  ADD COLUMN IF NOT EXISTS valor_minimo                 numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS taxa_adicional               numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS impressao_vencimento_fat     varchar(1),    -- O the original due date
  ADD COLUMN IF NOT EXISTS nao_emite_boleto_faturamento numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS tipo_identificador_boleto    numeric(2) DEFAULT 4,
  ADD COLUMN IF NOT EXISTS cobranca_registrada          numeric(1) DEFAULT 1,
  ADD COLUMN IF NOT EXISTS id_convenio_plugboleto       varchar(60);

-- Customers: kind of person, main and billing address, own daily interest, state registration.
ALTER TABLE talmo_fin.cliente
  ADD COLUMN IF NOT EXISTS tipo_pessoa            varchar(1) DEFAULT 'J',  -- F individual
  ADD COLUMN IF NOT EXISTS inscricao_estadual     varchar(20),
  ADD COLUMN IF NOT EXISTS endereco               varchar(255),
  ADD COLUMN IF NOT EXISTS numero                 varchar(60),
  ADD COLUMN IF NOT EXISTS bairro                 varchar(60),
  ADD COLUMN IF NOT EXISTS endereco_cobranca      varchar(255),
  ADD COLUMN IF NOT EXISTS numero_cobranca        varchar(60),
  ADD COLUMN IF NOT EXISTS bairro_cobranca        varchar(60),
  ADD COLUMN IF NOT EXISTS cep_cobranca           varchar(9),
  ADD COLUMN IF NOT EXISTS utiliza_mora_diaria    numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS percentual_mora_diaria numeric(9,4);

-- Instructions a bank is never sent, and the complement a customer's slips carry.
CREATE TABLE talmo_fin.instrucao_banco (
  id_instrucao_banco        bigint  NOT NULL,
  codigo_banco              integer NOT NULL,
  codigo_instrucao_cobranca bigint  NOT NULL,
  nao_enviar                numeric(1) DEFAULT 0,
  CONSTRAINT pk_instrucao_banco PRIMARY KEY (id_instrucao_banco),
  CONSTRAINT uk_instrucao_banco UNIQUE (codigo_banco, codigo_instrucao_cobranca)
);
CREATE SEQUENCE talmo_fin.sq_instrucao_banco;
CREATE TABLE talmo_fin.instrucao_cliente (
  id_instrucao_cliente bigint NOT NULL,
  codigo_cliente       bigint NOT NULL,
  complemento          varchar(255),
  CONSTRAINT pk_instrucao_cliente PRIMARY KEY (id_instrucao_cliente),
  CONSTRAINT uk_instrucao_cliente UNIQUE (codigo_cliente)
);
CREATE SEQUENCE talmo_fin.sq_instrucao_cliente;
-- Beneficiary data of an account for one collection species.
CREATE TABLE talmo_fin.parametros_cobranca (
  id_parametros_cobranca    bigint NOT NULL,
  sequencial_conta_corrente bigint NOT NULL,
  id_especie_cobranca       bigint NOT NULL,
  codigo_operacao           varchar(10),
  codigo_cedente            varchar(20),
  digito_cedente            varchar(2),
  CONSTRAINT pk_parametros_cobranca PRIMARY KEY (id_parametros_cobranca),
  CONSTRAINT uk_parametros_cobranca UNIQUE (sequencial_conta_corrente, id_especie_cobranca)
);
CREATE SEQUENCE talmo_fin.sq_parametros_cobranca;

-- S: the instruction's amount is subtracted.
ALTER TABLE talmo_fin.instrucao_cobranca ADD COLUMN IF NOT EXISTS tipo_modificacao varchar(1);

-- Slip settings of the companies.
ALTER TABLE talmo_ven.parametros
  ADD COLUMN IF NOT EXISTS valor_minimo_boleto numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS taxa_adicional      numeric(15,2) DEFAULT 0;
ALTER TABLE talmo_fin.parametros
  ADD COLUMN IF NOT EXISTS imprime_comprovante_entrega numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS caminho_imagens_cobrebemx   varchar(255);

-- V: the user views the documents a run would print.
ALTER TABLE talmo_rh.funcionario ADD COLUMN IF NOT EXISTS modo_emissao_documento_edoc varchar(1);

ALTER TABLE talmo_mat.nota_saida ADD COLUMN IF NOT EXISTS valor_total numeric(15,2);

-- The typed line of a title's current slip, the web service's codes and the title's remittance kind.
ALTER TABLE talmo_fin.titulo_receber
  ADD COLUMN IF NOT EXISTS linha_digitavel_boleto      varchar(60),
  ADD COLUMN IF NOT EXISTS supplier_codigo_autorizacao varchar(60),
  ADD COLUMN IF NOT EXISTS id_integracao_plugboleto    varchar(60),
  ADD COLUMN IF NOT EXISTS tipo_remessa                varchar(1);

-- A stored slip's instruction lines as printed, the whole printed message and why it was made again.
ALTER TABLE talmo_fin.titulo_receber_boleto
  ADD COLUMN IF NOT EXISTS linha_instrucao_1  varchar(70),
  ADD COLUMN IF NOT EXISTS linha_instrucao_2  varchar(70),
  ADD COLUMN IF NOT EXISTS linha_instrucao_3  varchar(70),
  ADD COLUMN IF NOT EXISTS linha_instrucao_4  varchar(70),
  ADD COLUMN IF NOT EXISTS linha_instrucao_5  varchar(70),
  ADD COLUMN IF NOT EXISTS linha_instrucao_6  varchar(70),
  ADD COLUMN IF NOT EXISTS linha_instrucao_7  varchar(70),
  ADD COLUMN IF NOT EXISTS linha_instrucao_8  varchar(70),
  ADD COLUMN IF NOT EXISTS mensagem_completa  text,
  ADD COLUMN IF NOT EXISTS justificativa      varchar(4000);
CREATE INDEX IF NOT EXISTS ix_titulo_receber_boleto_data
  ON talmo_fin.titulo_receber_boleto (sequencial_titulo_receber, data_criacao);

-- Credit-bureau (PEFIN) items of a title, with the slip made for the item.
CREATE TABLE talmo_fin.serasa_pefin_item (
  id_serasa_pefin_item      bigint NOT NULL,
  sequencial_titulo_receber bigint NOT NULL,
  codigo_empresa            integer,
  boleto_impresso           bytea,
  nome_arquivo              varchar(255),
  linha_digitavel           varchar(60),
  linha_instrucao_1         varchar(70),
  linha_instrucao_2         varchar(70),
  linha_instrucao_3         varchar(70),
  linha_instrucao_4         varchar(70),
  linha_instrucao_5         varchar(70),
  linha_instrucao_6         varchar(70),
  linha_instrucao_7         varchar(70),
  linha_instrucao_8         varchar(70),
  local_pagamento           varchar(70),
  CONSTRAINT pk_serasa_pefin_item PRIMARY KEY (id_serasa_pefin_item),
  CONSTRAINT fk_serasa_pefin_item_titulo FOREIGN KEY (sequencial_titulo_receber)
    REFERENCES talmo_fin.titulo_receber (sequencial_titulo_receber) ON DELETE CASCADE
);
CREATE SEQUENCE talmo_fin.sq_serasa_pefin_item;
