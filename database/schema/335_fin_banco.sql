-- The bank register: the bank row's payment-file settings and cheque print positions (with the collection and
-- slip columns the register reads and carries unchanged), the statement histories and financial products of a
-- bank, and its bar-code types with their field slices (one default type per bank).

ALTER TABLE talmo_fin.banco
  ADD COLUMN IF NOT EXISTS home_page                     varchar(100),
  ADD COLUMN IF NOT EXISTS remessa_pagamento_eletronico  varchar(255),
  ADD COLUMN IF NOT EXISTS retorno_pagamento_eletronico  varchar(255),
  ADD COLUMN IF NOT EXISTS leiaute_pagfor                varchar(20) DEFAULT 'CNAB 240',
  ADD COLUMN IF NOT EXISTS codigo_ispb                   varchar(8),
  ADD COLUMN IF NOT EXISTS versao_leiaute_arquivo_pagfor varchar(3),
  ADD COLUMN IF NOT EXISTS densidade_gravacao_pagfor     varchar(5),
  ADD COLUMN IF NOT EXISTS numero_inicial_remessa_pagfor integer DEFAULT 1,
  ADD COLUMN IF NOT EXISTS quantidade_cheques            integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS quantidade_linhas             integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS largura                       integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS digito_impressora_cheque      varchar(5),
  ADD COLUMN IF NOT EXISTS impressao_oitavos             numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS linha_valor                   integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS linha_extenso1                integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS linha_extenso2                integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS linha_nominal                 integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS linha_data                    integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS linha_ano                     integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS linha_vencimento              integer,
  ADD COLUMN IF NOT EXISTS coluna_valor                  integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS coluna_extenso1               integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS coluna_extenso2               integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS coluna_nominal                integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS coluna_data                   integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS coluna_ano                    integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS coluna_vencimento             integer,
  ADD COLUMN IF NOT EXISTS coluna_valor_cheque2          integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS coluna_extenso1_cheque2       integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS coluna_extenso2_cheque2       integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS coluna_nominal_cheque2        integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS coluna_data_cheque2           integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS coluna_ano_cheque2            integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS coluna_valor_cheque3          integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS coluna_extenso1_cheque3       integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS coluna_extenso2_cheque3       integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS coluna_nominal_cheque3        integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS coluna_data_cheque3           integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS coluna_ano_cheque3            integer DEFAULT 0,
  ADD COLUMN IF NOT EXISTS descricao_vencimento          varchar(30) DEFAULT 'BOM PARA ',
  ADD COLUMN IF NOT EXISTS ano_quantidade_casas          integer DEFAULT 4,
  ADD COLUMN IF NOT EXISTS taxa                          numeric(9,4),
  ADD COLUMN IF NOT EXISTS endereco                      varchar(100),
  ADD COLUMN IF NOT EXISTS cidade                        varchar(60),
  ADD COLUMN IF NOT EXISTS cep                           varchar(10),
  ADD COLUMN IF NOT EXISTS sequencial_conta_garantida    bigint,
  ADD COLUMN IF NOT EXISTS incide_fluxo                  numeric(1),
  ADD COLUMN IF NOT EXISTS sequencial_conta_cobranca     bigint,
  ADD COLUMN IF NOT EXISTS tipo_numeracao_boleto         varchar(1) DEFAULT 'B',
  ADD COLUMN IF NOT EXISTS numero_documento_boleto       varchar(1),
  -- collection and slip settings, kept by the slip programs
  ADD COLUMN IF NOT EXISTS procedure_imprime_boleto      varchar(100),
  ADD COLUMN IF NOT EXISTS codigo_empresa_banco          varchar(20),
  ADD COLUMN IF NOT EXISTS digito_empresa_banco          varchar(2),
  ADD COLUMN IF NOT EXISTS pos_id_titulo_codigo_barra    integer,
  ADD COLUMN IF NOT EXISTS tam_id_titulo_codigo_barra    integer,
  ADD COLUMN IF NOT EXISTS observacao_boleto             varchar(4000),
  ADD COLUMN IF NOT EXISTS numero_boleto                 numeric(20) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS remessa_cobranca_eletronica   varchar(255),
  ADD COLUMN IF NOT EXISTS retorno_cobranca_eletronica   varchar(255),
  ADD COLUMN IF NOT EXISTS prefixo_remessa               varchar(20),
  ADD COLUMN IF NOT EXISTS extensao_remessa              varchar(10),
  ADD COLUMN IF NOT EXISTS prefixo_retorno               varchar(20),
  ADD COLUMN IF NOT EXISTS extensao_retorno              varchar(10),
  ADD COLUMN IF NOT EXISTS local_pagamento               varchar(100),
  ADD COLUMN IF NOT EXISTS prefixo_boleto                varchar(20),
  ADD COLUMN IF NOT EXISTS versao_leiaute_arquivo        varchar(3),
  ADD COLUMN IF NOT EXISTS versao_leiaute_lote           varchar(3),
  ADD COLUMN IF NOT EXISTS densidade_gravacao            varchar(5);

-- Statement histories: how a line of the bank's statement is matched to a credit and a debit history.
CREATE SEQUENCE IF NOT EXISTS talmo_fin.sq_histor_conciliacao_extrato;
CREATE TABLE IF NOT EXISTS talmo_fin.historico_conciliacao_extrato (
  id_histor_conciliacao_extrato bigint       NOT NULL PRIMARY KEY,
  codigo_banco                  integer      NOT NULL REFERENCES talmo_fin.banco (codigo_banco),
  historico_correspondente      varchar(100) NOT NULL,
  codigo_historico_bancario     integer REFERENCES talmo_fin.historico_bancario (codigo_historico_bancario),
  codigo_historico_bancario_deb integer REFERENCES talmo_fin.historico_bancario (codigo_historico_bancario),
  atualiza_extrato              numeric(1)   DEFAULT 1,
  forma_busca_hist_bancario     numeric(1)   DEFAULT 0   -- 0 exact text, 1 text starting with
);
CREATE INDEX IF NOT EXISTS ix_histor_conciliacao_banco ON talmo_fin.historico_conciliacao_extrato (codigo_banco);

-- Financial products a bank offers.
CREATE SEQUENCE IF NOT EXISTS talmo_fin.sq_produto_financeiro;
CREATE SEQUENCE IF NOT EXISTS talmo_fin.sq_banco_produto_financeiro;
CREATE TABLE IF NOT EXISTS talmo_fin.banco_produto_financeiro (
  id_banco_produto_financeiro bigint  NOT NULL PRIMARY KEY,
  id_produto_financeiro       bigint  NOT NULL REFERENCES talmo_fin.produto_financeiro (id_produto_financeiro),
  codigo_banco                integer NOT NULL REFERENCES talmo_fin.banco (codigo_banco),
  CONSTRAINT uk_banco_produto_financeiro UNIQUE (codigo_banco, id_produto_financeiro)
);

-- Bar-code types of a bank and their slices (one default type per bank).
CREATE SEQUENCE IF NOT EXISTS talmo_fin.sq_tipo_codbar;
CREATE TABLE IF NOT EXISTS talmo_fin.tipo_codbar (
  id_tipo_codbar      bigint       NOT NULL PRIMARY KEY,
  codigo_banco        integer      NOT NULL REFERENCES talmo_fin.banco (codigo_banco),
  descricao           varchar(100) NOT NULL,
  codigo_barra_padrao numeric(1)   DEFAULT 0 NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS ux_tipo_codbar_padrao ON talmo_fin.tipo_codbar (codigo_banco)
  WHERE codigo_barra_padrao = 1;

-- A slice: the column of TALMO_FIN.TITULO_PAGAR_MODALIDADE that takes the characters POSICAO .. POSICAO +
-- TAMANHO - 1 of the bar code (TIPO 0) or of the typed line (TIPO 1). CODIGO_BANCO is filled by the copy only.
CREATE SEQUENCE IF NOT EXISTS talmo_fin.sq_config_boleto;
CREATE TABLE IF NOT EXISTS talmo_fin.config_boleto (
  sequencial_config_boleto bigint       NOT NULL PRIMARY KEY,
  id_tipo_codbar           bigint       NOT NULL REFERENCES talmo_fin.tipo_codbar (id_tipo_codbar),
  codigo_banco             integer,
  ordem                    integer      NOT NULL,
  descricao                varchar(100),
  nome_campo               varchar(60)  NOT NULL,
  posicao                  integer      NOT NULL,
  tamanho                  integer      NOT NULL,
  tipo                     numeric(1)   DEFAULT 0 NOT NULL  -- 0 bar code, 1 typed line
);
CREATE INDEX IF NOT EXISTS ix_config_boleto_tipo ON talmo_fin.config_boleto (id_tipo_codbar, tipo, ordem);

CREATE OR REPLACE VIEW talmo_fin.v_config_boleto AS
SELECT c.sequencial_config_boleto, c.id_tipo_codbar, c.codigo_banco, c.ordem, c.descricao, c.nome_campo,
       c.posicao, c.tamanho, c.tipo,
       CAST(CASE c.tipo WHEN 0 THEN 'Código Barra' WHEN 1 THEN 'Linha Digitável' END AS varchar(20)) AS descricao_tipo
  FROM talmo_fin.config_boleto c;
