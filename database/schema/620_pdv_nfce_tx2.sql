-- What the coupon's TX2 text reads on the point-of-sale connection: the company's address, the coupon's
-- layout columns, its items with their taxes, its receipts with the card data, the customer and rural
-- property, the products, the operation natures and the functions the tag queries call.

ALTER TABLE talmo_pdv.empresa
  ADD COLUMN IF NOT EXISTS nome_fantasia      varchar(60),
  ADD COLUMN IF NOT EXISTS endereco           varchar(60),
  ADD COLUMN IF NOT EXISTS numero             varchar(10),
  ADD COLUMN IF NOT EXISTS complemento        varchar(60),
  ADD COLUMN IF NOT EXISTS bairro             varchar(60),
  ADD COLUMN IF NOT EXISTS codigo_cidade      integer,
  ADD COLUMN IF NOT EXISTS cep                varchar(9),
  ADD COLUMN IF NOT EXISTS telefone           varchar(20),
  ADD COLUMN IF NOT EXISTS inscricao_estadual varchar(20),
  ADD COLUMN IF NOT EXISTS regime_tributario  numeric(1);

-- identificacao_ambiente_nfce: 1 production, 2 homologation; the responsible technician of the layout.
ALTER TABLE talmo_pdv.parametros
  ADD COLUMN IF NOT EXISTS identificacao_ambiente_nfce numeric(1) DEFAULT 2,
  ADD COLUMN IF NOT EXISTS cnpj_resp_tecnico           varchar(14),
  ADD COLUMN IF NOT EXISTS nome_resp_tecnico           varchar(60),
  ADD COLUMN IF NOT EXISTS email_resp_tecnico          varchar(60),
  ADD COLUMN IF NOT EXISTS fone_resp_tecnico           varchar(14);

-- Cities with their IBGE code.
CREATE TABLE IF NOT EXISTS talmo_pdv.cidade (
  codigo_cidade integer     NOT NULL,
  nome          varchar(60) NOT NULL,
  uf            varchar(2)  NOT NULL,
  codigo_ibge   integer,
  CONSTRAINT pk_pdv_cidade PRIMARY KEY (codigo_cidade)
);

-- The fiscal document models (65 NFCe, 55 NFe).
CREATE TABLE IF NOT EXISTS talmo_pdv.modelo_documento_efd (
  id_modelo_documento_efd integer    NOT NULL,
  codigo                  varchar(2) NOT NULL,
  descricao               varchar(60),
  CONSTRAINT pk_pdv_modelo_documento_efd PRIMARY KEY (id_modelo_documento_efd)
);

-- Customers of the point of sale; tipo_pessoa F, J or E (foreign); nao_contribuinte 1: not an ICMS payer.
CREATE TABLE IF NOT EXISTS talmo_pdv.cliente (
  codigo_cliente     bigint       NOT NULL,
  razao_social       varchar(100) NOT NULL,
  tipo_pessoa        varchar(1),
  cnpj_cpf           varchar(18),
  endereco           varchar(60),
  numero             varchar(10),
  bairro             varchar(60),
  codigo_cidade      integer,
  uf                 varchar(2),
  cep                varchar(9),
  telefone           varchar(20),
  inscricao_estadual varchar(20),
  suframa            varchar(9),
  nao_contribuinte   numeric(1) DEFAULT 0,
  CONSTRAINT pk_pdv_cliente PRIMARY KEY (codigo_cliente)
);

-- A customer's rural property: the coupon's buyer address and, with its own CNPJ, its document.
CREATE TABLE IF NOT EXISTS talmo_pdv.propriedade_rural (
  id_propriedade_rural bigint      NOT NULL,
  codigo_cliente       bigint,
  descricao            varchar(100),
  cnpj_propriedade     varchar(18),
  endereco             varchar(60),
  numero               varchar(10),
  bairro               varchar(60),
  codigo_cidade        integer,
  uf                   varchar(2),
  cep                  varchar(9),
  telefone             varchar(20),
  CONSTRAINT pk_pdv_propriedade_rural PRIMARY KEY (id_propriedade_rural)
);

-- NCM with its points and CEST.
CREATE TABLE IF NOT EXISTS talmo_pdv.classificacao_fiscal (
  id_classificacao_fiscal integer     NOT NULL,
  codigo                  varchar(10) NOT NULL,
  cest                    varchar(9),
  CONSTRAINT pk_pdv_classificacao_fiscal PRIMARY KEY (id_classificacao_fiscal)
);

CREATE TABLE IF NOT EXISTS talmo_pdv.produto (
  codigo_produto          bigint       NOT NULL,
  descricao               varchar(120) NOT NULL,
  unidade                 varchar(6),
  id_classificacao_fiscal integer,
  CONSTRAINT pk_pdv_produto PRIMARY KEY (codigo_produto)
);

-- Operation natures: codigo is the CFOP.
CREATE TABLE IF NOT EXISTS talmo_pdv.natureza_operacao (
  id_natureza_operacao integer     NOT NULL,
  codigo               varchar(4)  NOT NULL,
  descricao            varchar(60) NOT NULL,
  CONSTRAINT pk_pdv_natureza_operacao PRIMARY KEY (id_natureza_operacao)
);

-- Card networks and operators; the operator's document is the card CNPJ of the payment part.
CREATE TABLE IF NOT EXISTS talmo_pdv.rede_cartao (
  id_rede_cartao integer     NOT NULL,
  descricao      varchar(60) NOT NULL,
  CONSTRAINT pk_pdv_rede_cartao PRIMARY KEY (id_rede_cartao)
);
CREATE TABLE IF NOT EXISTS talmo_pdv.operadora_cartao (
  id_operadora_cartao integer     NOT NULL,
  descricao           varchar(60) NOT NULL,
  id_rede_cartao      integer,
  cnpj_cpf            varchar(18),
  CONSTRAINT pk_pdv_operadora_cartao PRIMARY KEY (id_operadora_cartao)
);

-- The order category's intermediary switch (read on the main connection).
ALTER TABLE talmo_pdv.categoria_pedido ADD COLUMN IF NOT EXISTS utiliza_intermediador numeric(1);

-- The coupon's layout columns. tipo_nota NFCE or NFE; serie/numero_cupom the NFCe's, serie_nfe/numero_documento
-- the point-of-sale NFe's; cpf the buyer's CPF or CNPJ ("00000000000": no buyer); times on the server's clock.
ALTER TABLE talmo_pdv.cupom
  ADD COLUMN IF NOT EXISTS tipo_nota               varchar(4) DEFAULT 'NFCE',
  ADD COLUMN IF NOT EXISTS id_modelo_documento_efd integer,
  ADD COLUMN IF NOT EXISTS serie                   varchar(3),
  ADD COLUMN IF NOT EXISTS numero_cupom            bigint,
  ADD COLUMN IF NOT EXISTS serie_nfe               varchar(3),
  ADD COLUMN IF NOT EXISTS numero_documento        bigint,
  ADD COLUMN IF NOT EXISTS data_emissao            timestamp(0),
  ADD COLUMN IF NOT EXISTS senha_chave_acesso      varchar(8),
  ADD COLUMN IF NOT EXISTS tipo_emissao_nfce       numeric(1) DEFAULT 1,
  ADD COLUMN IF NOT EXISTS cpf                     varchar(14),
  ADD COLUMN IF NOT EXISTS codigo_cliente          bigint,
  ADD COLUMN IF NOT EXISTS id_propriedade_rural    bigint,
  ADD COLUMN IF NOT EXISTS inscricao_estadual      varchar(20),
  ADD COLUMN IF NOT EXISTS observacoes             varchar(2000),
  ADD COLUMN IF NOT EXISTS valor_desconto          numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS valor_acrescimo         numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS valor_troco             numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS email                   varchar(200);

-- The coupon's items with their taxes (CSTs as the layout writes them: ICMS three digits, IPI, PIS and COFINS two).
-- valor_desconto_venda and valor_acrescimo_venda: the item's share of the sale's discount and addition.
CREATE TABLE IF NOT EXISTS talmo_pdv.cupom_item (
  id_cupom_item               bigint        NOT NULL,
  id_cupom                    bigint        NOT NULL,
  sequencial_ins              integer       NOT NULL,
  codigo_produto              bigint        NOT NULL,
  id_natureza_operacao        integer,
  quantidade                  numeric(15,4) NOT NULL,
  valor_unitario              numeric(15,4) NOT NULL,
  valor_total                 numeric(15,2) NOT NULL,
  valor_desconto              numeric(15,2) DEFAULT 0,
  valor_desconto_venda        numeric(15,2) DEFAULT 0,
  valor_acrescimo             numeric(15,2) DEFAULT 0,
  valor_acrescimo_venda       numeric(15,2) DEFAULT 0,
  origem                      numeric(1)    DEFAULT 0,
  icms_cst                    varchar(3),
  icms_base                   numeric(15,2) DEFAULT 0,
  icms_aliquota               numeric(7,4)  DEFAULT 0,
  icms_valor                  numeric(15,2) DEFAULT 0,
  icms_reducao_base           numeric(7,4)  DEFAULT 0,
  icms_st_mva                 numeric(7,4)  DEFAULT 0,
  icms_st_base                numeric(15,2) DEFAULT 0,
  icms_st_valor               numeric(15,2) DEFAULT 0,
  icms_credito_sn_aliquota    numeric(7,4)  DEFAULT 0,
  icms_credito_sn_valor       numeric(15,2) DEFAULT 0,
  valor_desoneracao_beneficio numeric(15,2) DEFAULT 0,
  ipi_cst                     varchar(2),
  ipi_base                    numeric(15,2) DEFAULT 0,
  ipi_aliquota                numeric(7,4)  DEFAULT 0,
  ipi_valor                   numeric(15,2) DEFAULT 0,
  pis_cst                     varchar(2),
  pis_base                    numeric(15,2) DEFAULT 0,
  pis_aliquota                numeric(7,4)  DEFAULT 0,
  pis_valor                   numeric(15,2) DEFAULT 0,
  cofins_cst                  varchar(2),
  cofins_base                 numeric(15,2) DEFAULT 0,
  cofins_aliquota             numeric(7,4)  DEFAULT 0,
  cofins_valor                numeric(15,2) DEFAULT 0,
  valor_aproximado_tributos   numeric(15,2) DEFAULT 0,
  valor_total_tributos        numeric(15,2) DEFAULT 0,
  CONSTRAINT pk_pdv_cupom_item PRIMARY KEY (id_cupom_item)
);
CREATE INDEX IF NOT EXISTS ix_pdv_cupom_item_cupom ON talmo_pdv.cupom_item (id_cupom, sequencial_ins);

-- A receipt's origin (M or null: the sale's own; others are not sent), its card operator or network and
-- administrator's name, the authorisation protocol, tipo_pagamento (3: card with integrated authorisation) and a
-- description for the other-means code 99.
ALTER TABLE talmo_pdv.cupom_recebimento
  ADD COLUMN IF NOT EXISTS origem               varchar(1),
  ADD COLUMN IF NOT EXISTS id_operadora_cartao  integer,
  ADD COLUMN IF NOT EXISTS id_rede_cartao       integer,
  ADD COLUMN IF NOT EXISTS administradora       varchar(60),
  ADD COLUMN IF NOT EXISTS autorizacao          varchar(20),
  ADD COLUMN IF NOT EXISTS tipo_pagamento       numeric(1),
  ADD COLUMN IF NOT EXISTS descricao            varchar(60);

ALTER TABLE talmo_pdv.forma_pagamento ADD COLUMN IF NOT EXISTS desc_meio_pagamento_sefaz varchar(60);

-- The digits of a text.
CREATE OR REPLACE FUNCTION talmo_pdv.so_numero(p_texto varchar) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
  SELECT regexp_replace(coalesce(p_texto, ''), '[^0-9]', '', 'g')
$$;

-- A value with p_casas decimals, a point and no grouping; null for null.
CREATE OR REPLACE FUNCTION talmo_pdv.format_valor_nfce(p_valor numeric, p_casas integer) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN p_valor IS NOT NULL
              THEN to_char(round(p_valor, p_casas),
                           'FM999999999999990' || CASE WHEN p_casas > 0 THEN '.' || repeat('0', p_casas) ELSE '' END)
         END
$$;

-- A coupon's time (the server's wall clock) as the layout writes it, in the zone of the state p_uf with its
-- offset (the NFe's routine; the session's offset for a state without one).
CREATE OR REPLACE FUNCTION talmo_pdv.format_date_nfce(p_data timestamp, p_uf varchar) RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
BEGIN
  RETURN pkg_nota_fiscal.data_hora_layout(CAST(p_data AS timestamptz),
                                          (SELECT e.fuso_horario FROM talmo_mat.estado e WHERE e.uf = p_uf));
END $$;

-- The payment indicator of a coupon: 1 (on credit) when a receipt is store credit (05), else 0.
CREATE OR REPLACE FUNCTION talmo_pdv.retorna_forma_pgto_nfce(p_id_cupom numeric) RETURNS integer
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN EXISTS (SELECT 1 FROM talmo_pdv.cupom_recebimento r
                             JOIN talmo_pdv.forma_pagamento f ON f.codigo_forma_pagamento = r.codigo_forma_pagamento
                            WHERE r.id_cupom = p_id_cupom AND f.codigo_forma_pgto_sefaz = '05')
              THEN 1 ELSE 0 END
$$;

-- The words of a coupon's situation letter.
CREATE OR REPLACE FUNCTION talmo_pdv.descricao_situacao(p_situacao varchar) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE p_situacao
           WHEN 'D' THEN 'Digitação'
           WHEN 'P' THEN 'Em Processamento'
           WHEN 'A' THEN 'Autorizada'
           WHEN 'G' THEN 'Denegada'
           WHEN 'C' THEN 'Cancelada'
           WHEN 'B' THEN 'Não Transmitido'
           WHEN 'I' THEN 'Inutilizada'
           WHEN 'R' THEN 'Rejeitada'
         END
$$;
