-- Payment modality lines of the payable titles: the line row with its 73 columns, the bank columns the
-- modality window reads (the bank register's file makes them first), the INSS payment parameters, and the
-- four launch-form views over reference tables keyed by bank.

-- Bank columns of the electronic payment the modality window reads.
ALTER TABLE talmo_fin.banco
  ADD COLUMN IF NOT EXISTS leiaute_pagfor               varchar(20) DEFAULT 'CNAB 240',
  ADD COLUMN IF NOT EXISTS remessa_pagamento_eletronico varchar(255);

-- INSS payment parameters (payroll), offered on the GPS launch forms.
CREATE TABLE IF NOT EXISTS talmo_rh.parametro_pagamento_inss (
  id_parametro_pagamento_inss bigint        NOT NULL PRIMARY KEY,
  codigo                      varchar(20),
  descricao                   varchar(1000)
);

-- The supplier's person type is read by the line query (made here when missing).
ALTER TABLE talmo_mat.fornecedor ADD COLUMN IF NOT EXISTS tipo_pessoa varchar(1) DEFAULT 'J';

-- The electronic-payment item of one modality line.
ALTER TABLE talmo_fin.item_pagamento_eletronico ADD COLUMN IF NOT EXISTS id_titulo_pagar_modalidade bigint;

-- The line row: 73 columns.
CREATE SEQUENCE IF NOT EXISTS talmo_fin.sq_titulo_pagar_modalidade;
ALTER TABLE talmo_fin.titulo_pagar_modalidade
  ADD COLUMN IF NOT EXISTS sequencial_titulo_pagar        bigint,
  ADD COLUMN IF NOT EXISTS valor                          numeric(15,2),
  ADD COLUMN IF NOT EXISTS codigo_indice                  integer,
  ADD COLUMN IF NOT EXISTS codigo_banco_modalidade        integer,
  ADD COLUMN IF NOT EXISTS modalidade_pagamento           varchar(3),
  ADD COLUMN IF NOT EXISTS descricao_modalidade           varchar(100),
  ADD COLUMN IF NOT EXISTS finalidade_doc                 varchar(5),
  ADD COLUMN IF NOT EXISTS codigo_compensacao             varchar(3),
  ADD COLUMN IF NOT EXISTS campo_livre                    varchar(25),
  ADD COLUMN IF NOT EXISTS tipo_documento                 varchar(2),
  ADD COLUMN IF NOT EXISTS tipo_conta                     varchar(2),
  ADD COLUMN IF NOT EXISTS instrucao                      varchar(40),
  ADD COLUMN IF NOT EXISTS hora_consulta_saldo            varchar(5),
  ADD COLUMN IF NOT EXISTS codigo_filial                  varchar(10),
  ADD COLUMN IF NOT EXISTS indicativo_forma_pagamento     varchar(2),
  ADD COLUMN IF NOT EXISTS comp_tipo_servico              varchar(5),
  ADD COLUMN IF NOT EXISTS finalidade_ted                 varchar(5),
  ADD COLUMN IF NOT EXISTS razao_social_favorecido        varchar(100),
  ADD COLUMN IF NOT EXISTS tipo_pessoa_favorecido         varchar(1),
  ADD COLUMN IF NOT EXISTS cnpj_cpf_favorecido            varchar(18),
  ADD COLUMN IF NOT EXISTS codigo_banco_fornecedor        integer,
  ADD COLUMN IF NOT EXISTS codigo_agencia_fornecedor      bigint,
  ADD COLUMN IF NOT EXISTS digito_agencia_fornecedor      varchar(2),
  ADD COLUMN IF NOT EXISTS conta_corrente_fornecedor      bigint,
  ADD COLUMN IF NOT EXISTS digito_conta_fornecedor        varchar(2),
  ADD COLUMN IF NOT EXISTS tipo_chave                     varchar(2),
  ADD COLUMN IF NOT EXISTS chave_pix                      varchar(100),
  ADD COLUMN IF NOT EXISTS pix_qrcode                     varchar(1000),
  ADD COLUMN IF NOT EXISTS codigo_barra_boleto            varchar(44),
  ADD COLUMN IF NOT EXISTS linha_digitavel_boleto         varchar(48),
  ADD COLUMN IF NOT EXISTS id_tipo_codbar                 bigint,
  ADD COLUMN IF NOT EXISTS codigo_banco                   varchar(3),
  ADD COLUMN IF NOT EXISTS fator_vencimento               varchar(4),
  ADD COLUMN IF NOT EXISTS valor_documento                numeric(15,2),
  ADD COLUMN IF NOT EXISTS carteira                       varchar(5),
  ADD COLUMN IF NOT EXISTS nosso_numero                   varchar(20),
  ADD COLUMN IF NOT EXISTS codigo_empresa_local           varchar(25),
  ADD COLUMN IF NOT EXISTS moeda                          varchar(1),
  ADD COLUMN IF NOT EXISTS digito_codigo_barra            varchar(1),
  ADD COLUMN IF NOT EXISTS data_vencimento_boleto         date,
  ADD COLUMN IF NOT EXISTS data_pagamento_boleto          date,
  ADD COLUMN IF NOT EXISTS codigo_rastreamento            varchar(25),
  ADD COLUMN IF NOT EXISTS reconhecimento_divida          varchar(1),
  ADD COLUMN IF NOT EXISTS codigo_motivo_alegacao         varchar(2),
  ADD COLUMN IF NOT EXISTS razao_social_pagador           varchar(100),
  ADD COLUMN IF NOT EXISTS tipo_pessoa_pagador            varchar(1),
  ADD COLUMN IF NOT EXISTS cnpj_cpf_pagador               varchar(18),
  ADD COLUMN IF NOT EXISTS razao_social_sacador           varchar(100),
  ADD COLUMN IF NOT EXISTS tipo_pessoa_sacador            varchar(1),
  ADD COLUMN IF NOT EXISTS cnpj_cpf_sacador               varchar(18),
  ADD COLUMN IF NOT EXISTS tipo_contribuinte              integer,
  ADD COLUMN IF NOT EXISTS id_contribuinte                varchar(20),
  ADD COLUMN IF NOT EXISTS nome_contribuinte              varchar(100),
  ADD COLUMN IF NOT EXISTS codigo_receita_tributo         varchar(6),
  ADD COLUMN IF NOT EXISTS numero_referencia_tributo      varchar(20),
  ADD COLUMN IF NOT EXISTS exercicio                      varchar(8),
  ADD COLUMN IF NOT EXISTS valor_receita_bruta_acumulada  numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_outras_entidades         numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_honorario                numeric(15,2),
  ADD COLUMN IF NOT EXISTS codigo_divida_ativa            varchar(20),
  ADD COLUMN IF NOT EXISTS inscricao_estadual             varchar(20),
  ADD COLUMN IF NOT EXISTS numero_parcela_notificacao     varchar(20),
  ADD COLUMN IF NOT EXISTS id_parametro_pagamento_inss    bigint,
  ADD COLUMN IF NOT EXISTS renavam                        varchar(11),
  ADD COLUMN IF NOT EXISTS novo_renavam                   varchar(11),
  ADD COLUMN IF NOT EXISTS placa                          varchar(8),
  ADD COLUMN IF NOT EXISTS unidade_federativa             varchar(2),
  ADD COLUMN IF NOT EXISTS codigo_municipio               varchar(7),
  ADD COLUMN IF NOT EXISTS pagamento_fgts                 numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS id_fgts                        varchar(20),
  ADD COLUMN IF NOT EXISTS numero_lacre_conect_social     varchar(10),
  ADD COLUMN IF NOT EXISTS digito_lacre_conect_social     varchar(2);
CREATE INDEX IF NOT EXISTS ix_titulo_pagar_modalidade_titulo ON talmo_fin.titulo_pagar_modalidade (sequencial_titulo_pagar);

-- Launch forms, DOC purposes, service-type complements and TED purposes offered by the banks whose tabs read
-- them from the database (41, 422, 637, 756); their rows come with those tabs.
CREATE TABLE IF NOT EXISTS talmo_fin.modalidade_pagto_banco (
  codigo_banco         integer      NOT NULL,
  modalidade_pagamento varchar(3)   NOT NULL,
  descricao_modalidade varchar(100) NOT NULL,
  tipo                 varchar(20),
  eviar_observacao     numeric(1)   DEFAULT 0,
  CONSTRAINT pk_modalidade_pagto_banco PRIMARY KEY (codigo_banco, modalidade_pagamento)
);
CREATE TABLE IF NOT EXISTS talmo_fin.finalidade_doc_pagto_banco (
  codigo_banco             integer      NOT NULL,
  finalidade_doc           varchar(5)   NOT NULL,
  descricao_finalidade_doc varchar(100) NOT NULL,
  CONSTRAINT pk_finalidade_doc_pagto_banco PRIMARY KEY (codigo_banco, finalidade_doc)
);
CREATE TABLE IF NOT EXISTS talmo_fin.comp_tipo_servico_pagto_banco (
  codigo_banco                integer      NOT NULL,
  comp_tipo_servico           varchar(5)   NOT NULL,
  descricao_comp_tipo_servico varchar(100) NOT NULL,
  CONSTRAINT pk_comp_tipo_servico_pagto_banco PRIMARY KEY (codigo_banco, comp_tipo_servico)
);
CREATE TABLE IF NOT EXISTS talmo_fin.finalidade_ted_pagto_banco (
  codigo_banco             integer      NOT NULL,
  finalidade_ted           varchar(5)   NOT NULL,
  descricao_finalidade_ted varchar(100) NOT NULL,
  CONSTRAINT pk_finalidade_ted_pagto_banco PRIMARY KEY (codigo_banco, finalidade_ted)
);

CREATE OR REPLACE VIEW talmo_fin.v_descricao_modalidade_pagto AS
SELECT modalidade_pagamento, descricao_modalidade, codigo_banco, tipo, eviar_observacao
  FROM talmo_fin.modalidade_pagto_banco;
CREATE OR REPLACE VIEW talmo_fin.v_finalidade_doc_pagto AS
SELECT finalidade_doc, descricao_finalidade_doc, codigo_banco FROM talmo_fin.finalidade_doc_pagto_banco;
CREATE OR REPLACE VIEW talmo_fin.v_comp_tipo_servico_pagto AS
SELECT comp_tipo_servico, descricao_comp_tipo_servico, codigo_banco FROM talmo_fin.comp_tipo_servico_pagto_banco;
CREATE OR REPLACE VIEW talmo_fin.v_finalidade_ted_pagto AS
SELECT finalidade_ted, descricao_finalidade_ted, codigo_banco FROM talmo_fin.finalidade_ted_pagto_banco;
