-- What the MDFe's TX2 text reads: the manifest's own columns, its places, seals, CIOT, drivers, toll
-- vouchers, contractors, freight payments with their components and instalments, the documents it carries,
-- the fiscal classification of its predominant product, and the view talmo_fis.v_mdfe over them.

ALTER TABLE talmo_fis.mdfe
  ADD COLUMN IF NOT EXISTS tipo_ambiente                 numeric(1) DEFAULT 2,
  ADD COLUMN IF NOT EXISTS tipo_transportador            varchar(3),        -- ETC, TAC, CTC
  ADD COLUMN IF NOT EXISTS modalidade_transporte         numeric(1) DEFAULT 1, -- 1 road
  ADD COLUMN IF NOT EXISTS processo_emissao              numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS processo_emissao_versao       varchar(20),
  ADD COLUMN IF NOT EXISTS uf_carregamento_inicial       varchar(2),
  ADD COLUMN IF NOT EXISTS uf_descarregamento_final      varchar(2),
  ADD COLUMN IF NOT EXISTS total_unidade_medida_carga    varchar(2) DEFAULT '01', -- 01 kg, 02 t
  ADD COLUMN IF NOT EXISTS total_peso_bruto_carga        numeric(15,4),
  ADD COLUMN IF NOT EXISTS informacao_fisco              varchar(2000),
  ADD COLUMN IF NOT EXISTS tipo_carga                    numeric(2),
  ADD COLUMN IF NOT EXISTS produto_predominante          varchar(120),
  ADD COLUMN IF NOT EXISTS cean                          varchar(14),
  ADD COLUMN IF NOT EXISTS id_classificacao_fiscal       bigint,
  ADD COLUMN IF NOT EXISTS cep_inicial                   varchar(9),
  ADD COLUMN IF NOT EXISTS cep_final                     varchar(9),
  ADD COLUMN IF NOT EXISTS rntrc                         varchar(8),
  ADD COLUMN IF NOT EXISTS arquivo_tx2                   text;

-- The traction vehicle (1) and the trailers (2 to 4), each with its owner when another one owns it.
DO $$
BEGIN
  FOR v IN 1..4 LOOP
    EXECUTE format($f$
      ALTER TABLE talmo_fis.mdfe
        ADD COLUMN IF NOT EXISTS veiculo%1$s_codigo                 varchar(10),
        ADD COLUMN IF NOT EXISTS veiculo%1$s_tara                   numeric(6),
        ADD COLUMN IF NOT EXISTS veiculo%1$s_capacidade_kg          numeric(6),
        ADD COLUMN IF NOT EXISTS veiculo%1$s_capacidade_m3          numeric(3),
        ADD COLUMN IF NOT EXISTS veiculo%1$s_tipo_rodado            varchar(2),
        ADD COLUMN IF NOT EXISTS veiculo%1$s_tipo_carroceria        varchar(2),
        ADD COLUMN IF NOT EXISTS veiculo%1$s_uf                     varchar(2),
        ADD COLUMN IF NOT EXISTS veiculo%1$s_outro_proprietario     numeric(1) DEFAULT 0,
        ADD COLUMN IF NOT EXISTS veiculo%1$s_proprietario_tipo      varchar(1),  -- F person, J company
        ADD COLUMN IF NOT EXISTS veiculo%1$s_proprietario_cpf_cnpj  varchar(18),
        ADD COLUMN IF NOT EXISTS veiculo%1$s_proprietario_rntc      varchar(8),
        ADD COLUMN IF NOT EXISTS veiculo%1$s_proprietario_nome      varchar(60),
        ADD COLUMN IF NOT EXISTS veiculo%1$s_proprietario_ie        varchar(20),
        ADD COLUMN IF NOT EXISTS veiculo%1$s_proprietario_uf        varchar(2)$f$, v);
    IF v > 1 THEN
      EXECUTE format('ALTER TABLE talmo_fis.mdfe ADD COLUMN IF NOT EXISTS veiculo%s_placa varchar(8)', v);
    END IF;
  END LOOP;
END $$;

-- Fiscal classification (NCM) of a product.
CREATE SEQUENCE IF NOT EXISTS talmo_fis.sq_classificacao_fiscal;
CREATE TABLE IF NOT EXISTS talmo_fis.classificacao_fiscal (
  id_classificacao_fiscal bigint NOT NULL,
  codigo_ncm              varchar(10) NOT NULL,
  descricao               varchar(120),
  CONSTRAINT pk_classificacao_fiscal PRIMARY KEY (id_classificacao_fiscal)
);

-- The documents a manifest carries: modelo_tipo 1 CTe, 2 CT (paper), 3 NFe, 4 NF (paper); where each is unloaded.
ALTER TABLE talmo_fis.mdfe_documento
  ADD COLUMN IF NOT EXISTS modelo_tipo                  numeric(1),
  ADD COLUMN IF NOT EXISTS municipio_descarregamento_id bigint REFERENCES talmo_fin.cidade (id_cidade),
  ADD COLUMN IF NOT EXISTS numero_documento             varchar(20),
  ADD COLUMN IF NOT EXISTS serie                        varchar(3),
  ADD COLUMN IF NOT EXISTS data_emissao                 date,
  ADD COLUMN IF NOT EXISTS valor_total_carga            numeric(15,2),
  ADD COLUMN IF NOT EXISTS emitente_cnpj                varchar(18),
  ADD COLUMN IF NOT EXISTS emitente_pin_suframa         varchar(9);

-- The insurance's responsible party.
ALTER TABLE talmo_fis.mdfe_seguro ADD COLUMN IF NOT EXISTS cnpj_responsavel varchar(18);

-- The second bar code of a note issued on security paper (FS-DA).
ALTER TABLE talmo_nfe.nota_fiscal ADD COLUMN IF NOT EXISTS chave_acesso_contingencia varchar(36);

CREATE SEQUENCE IF NOT EXISTS talmo_fis.sq_mdfe_local_carregamento;
CREATE TABLE IF NOT EXISTS talmo_fis.mdfe_local_carregamento (
  id_mdfe_local_carregamento bigint NOT NULL,
  id_mdfe                    bigint NOT NULL REFERENCES talmo_fis.mdfe (id_mdfe) ON DELETE CASCADE,
  municipio_codigo           numeric(7) NOT NULL,
  municipio_nome             varchar(100) NOT NULL,
  CONSTRAINT pk_mdfe_local_carregamento PRIMARY KEY (id_mdfe_local_carregamento)
);

CREATE SEQUENCE IF NOT EXISTS talmo_fis.sq_mdfe_uf_percurso;
CREATE TABLE IF NOT EXISTS talmo_fis.mdfe_uf_percurso (
  id_mdfe_uf_percurso bigint NOT NULL,
  id_mdfe             bigint NOT NULL REFERENCES talmo_fis.mdfe (id_mdfe) ON DELETE CASCADE,
  uf                  varchar(2) NOT NULL,
  CONSTRAINT pk_mdfe_uf_percurso PRIMARY KEY (id_mdfe_uf_percurso)
);

CREATE SEQUENCE IF NOT EXISTS talmo_fis.sq_mdfe_lacre;
CREATE TABLE IF NOT EXISTS talmo_fis.mdfe_lacre (
  id_mdfe_lacre bigint NOT NULL,
  id_mdfe       bigint NOT NULL REFERENCES talmo_fis.mdfe (id_mdfe) ON DELETE CASCADE,
  lacre         varchar(60) NOT NULL,
  CONSTRAINT pk_mdfe_lacre PRIMARY KEY (id_mdfe_lacre)
);

CREATE SEQUENCE IF NOT EXISTS talmo_fis.sq_mdfe_ciot;
CREATE TABLE IF NOT EXISTS talmo_fis.mdfe_ciot (
  id_mdfe_ciot          bigint NOT NULL,
  id_mdfe               bigint NOT NULL REFERENCES talmo_fis.mdfe (id_mdfe) ON DELETE CASCADE,
  registro_ciot         varchar(12),
  cnpj_responsavel_ciot varchar(18),
  CONSTRAINT pk_mdfe_ciot PRIMARY KEY (id_mdfe_ciot)
);

CREATE SEQUENCE IF NOT EXISTS talmo_fis.sq_mdfe_motorista;
CREATE TABLE IF NOT EXISTS talmo_fis.mdfe_motorista (
  id_mdfe_motorista bigint NOT NULL,
  id_mdfe           bigint NOT NULL REFERENCES talmo_fis.mdfe (id_mdfe) ON DELETE CASCADE,
  nome              varchar(60) NOT NULL,
  cpf               varchar(14) NOT NULL,
  CONSTRAINT pk_mdfe_motorista PRIMARY KEY (id_mdfe_motorista)
);

CREATE SEQUENCE IF NOT EXISTS talmo_fis.sq_mdfe_vale_pedagio;
CREATE TABLE IF NOT EXISTS talmo_fis.mdfe_vale_pedagio (
  id_mdfe_vale_pedagio          bigint NOT NULL,
  id_mdfe                       bigint NOT NULL REFERENCES talmo_fis.mdfe (id_mdfe) ON DELETE CASCADE,
  vale_pedagio_fornecedor_cnpj  varchar(14),
  vale_pedagio_responsavel_cnpj varchar(14),
  vale_pedagio_num_comprovante  varchar(20),
  valor                         numeric(15,2),
  tipo                          varchar(2),   -- 01 tag, 04 card
  combinacao_veicular           numeric(2),
  CONSTRAINT pk_mdfe_vale_pedagio PRIMARY KEY (id_mdfe_vale_pedagio)
);

CREATE SEQUENCE IF NOT EXISTS talmo_fis.sq_mdfe_contratante;
CREATE TABLE IF NOT EXISTS talmo_fis.mdfe_contratante (
  id_mdfe_contratante   bigint NOT NULL,
  id_mdfe               bigint NOT NULL REFERENCES talmo_fis.mdfe (id_mdfe) ON DELETE CASCADE,
  cpf_contratante       varchar(11),
  cnpj_contratante      varchar(14),
  nome_contratante      varchar(60),
  id_estrangeiro        varchar(20),
  numero_contrato       varchar(20),
  valor_global_contrato numeric(15,2),
  CONSTRAINT pk_mdfe_contratante PRIMARY KEY (id_mdfe_contratante)
);

-- Freight payments (tipo_pagamento 0 in cash, 1 in instalments).
CREATE SEQUENCE IF NOT EXISTS talmo_fis.sq_mdfe_pagamento_frete;
CREATE TABLE IF NOT EXISTS talmo_fis.mdfe_pagamento_frete (
  id_mdfe_pagamento_frete        bigint NOT NULL,
  id_mdfe                        bigint NOT NULL REFERENCES talmo_fis.mdfe (id_mdfe) ON DELETE CASCADE,
  id_responsavel_pagamento       bigint REFERENCES talmo_ven.entidade (id_entidade),
  valor_contrato                 numeric(15,2),
  transporte_alto_desempenho     numeric(1),
  tipo_pagamento                 numeric(1),
  chave_pix                      varchar(60),
  codigo_banco                   varchar(5),
  agencia                        varchar(9),
  digito_agencia                 varchar(1),
  cnpj_epef                      varchar(14),
  valor_adiantamento             numeric(15,2),
  permite_antecipar_adiantamento numeric(1),
  antecipacao_parcela            numeric(1),
  CONSTRAINT pk_mdfe_pagamento_frete PRIMARY KEY (id_mdfe_pagamento_frete)
);

CREATE SEQUENCE IF NOT EXISTS talmo_fis.sq_mdfe_componentes_pag_frete;
CREATE TABLE IF NOT EXISTS talmo_fis.mdfe_componentes_pag_frete (
  id_mdfe_componentes_pag_frete bigint NOT NULL,
  id_mdfe_pagamento_frete       bigint NOT NULL
    REFERENCES talmo_fis.mdfe_pagamento_frete (id_mdfe_pagamento_frete) ON DELETE CASCADE,
  tipo_componente               varchar(2) NOT NULL,
  valor_componente              numeric(15,2) NOT NULL,
  CONSTRAINT pk_mdfe_componentes_pag_frete PRIMARY KEY (id_mdfe_componentes_pag_frete)
);

CREATE SEQUENCE IF NOT EXISTS talmo_fis.sq_mdfe_pagamento_prazo;
CREATE TABLE IF NOT EXISTS talmo_fis.mdfe_pagamento_prazo (
  id_mdfe_pagamento_prazo bigint NOT NULL,
  id_mdfe_pagamento_frete bigint NOT NULL
    REFERENCES talmo_fis.mdfe_pagamento_frete (id_mdfe_pagamento_frete) ON DELETE CASCADE,
  data_vencimento         date NOT NULL,
  valor_contrato          numeric(15,2) NOT NULL,
  CONSTRAINT pk_mdfe_pagamento_prazo PRIMARY KEY (id_mdfe_pagamento_prazo)
);

-- The manifest with its emitter's address and codes, totals and key digit.
CREATE OR REPLACE VIEW talmo_fis.v_mdfe AS
SELECT m.*,
       substr(m.chave_acesso, 44, 1) AS chave_acesso_digito,
       substr(lpad(ci.codigo_municipio_ibge::text, 7, '0'), 1, 2) AS emitente_uf_codigo_ibge,
       e.rg_inscricao AS emitente_ie,
       e.fantasia AS emitente_nome_fantasia,
       e.endereco AS emitente_logradouro,
       e.numero AS emitente_numero,
       e.complemento AS emitente_complemento,
       e.bairro AS emitente_bairro,
       ci.codigo_municipio_ibge AS emitente_municipio_codigo,
       coalesce(ci.descricao, e.cidade) AS emitente_municipio_nome,
       e.cep AS emitente_cep,
       coalesce(ci.uf, e.uf) AS emitente_uf,
       e.telefone AS emitente_telefone,
       e.email AS emitente_email,
       m.qtd_cte AS total_quantidade_cte,
       m.qtd_ct AS total_quantidade_ct,
       m.qtd_nfe AS total_quantidade_nfe,
       m.qtd_nf AS total_quantidade_nf
  FROM talmo_fis.mdfe m
  LEFT JOIN talmo_ven.entidade e ON e.id_entidade = m.emitente_id_entidade
  LEFT JOIN talmo_fin.cidade ci ON ci.id_cidade = e.id_cidade;
