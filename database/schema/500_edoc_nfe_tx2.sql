-- What the NFe's TX2 text reads: the note with its emitter, recipient, carrier and totals (talmo_nfe.vw_nfe2),
-- its invoice and duplicates (vw_fatura2), its export place (vw_comercio_exterior2), the notes and documents
-- it refers to, the parties authorised to its XML, the card payment of its order, the technical notes in force.

ALTER TABLE talmo_nfe.parametros ADD COLUMN IF NOT EXISTS versao_xml          varchar(4);   -- layout of the NFe (3.10, 4.00)
ALTER TABLE talmo_nfe.parametros ADD COLUMN IF NOT EXISTS versao_procedimento varchar(20);  -- verProc: the issuing program's version

-- Keys of new printing-preference rows.
CREATE SEQUENCE IF NOT EXISTS talmo.sq_usuario_preferencias;

-- The note as the layout needs it (amounts in reais; dates in the emitter's local time, offset by its state).
ALTER TABLE talmo_nfe.nota_fiscal
  ADD COLUMN IF NOT EXISTS natureza_operacao          varchar(60),
  ADD COLUMN IF NOT EXISTS finalidade                 numeric(1) DEFAULT 1,  -- finNFe: 1 normal, 2 complement, 3 adjustment, 4 return
  ADD COLUMN IF NOT EXISTS forma_pagamento            numeric(1),            -- indPag of layout 3: 0 cash, 1 term, 2 other
  ADD COLUMN IF NOT EXISTS tipo_pagamento_sefaz       varchar(2),            -- tPag: the payment form for the tax authority
  ADD COLUMN IF NOT EXISTS descricao_pagamento        varchar(60),           -- xPag of form 99
  ADD COLUMN IF NOT EXISTS senha_chave_acesso         numeric(8),            -- cNF: the key's numeric code
  ADD COLUMN IF NOT EXISTS contingencia_data          timestamp(0),
  ADD COLUMN IF NOT EXISTS contingencia_justificativa varchar(256),
  ADD COLUMN IF NOT EXISTS utiliza_intermediador      numeric(1),            -- indIntermed: 1 sold through an intermediary's platform
  ADD COLUMN IF NOT EXISTS sequencial_transportadora  bigint,
  ADD COLUMN IF NOT EXISTS modalidade_frete           numeric(1) DEFAULT 9,
  ADD COLUMN IF NOT EXISTS placa_veiculo              varchar(8),
  ADD COLUMN IF NOT EXISTS uf_placa_veiculo           varchar(2),
  ADD COLUMN IF NOT EXISTS rntc                       varchar(20),
  ADD COLUMN IF NOT EXISTS quantidade_volumes         numeric(15),
  ADD COLUMN IF NOT EXISTS especie_volumes            varchar(60),
  ADD COLUMN IF NOT EXISTS marca_volumes              varchar(60),
  ADD COLUMN IF NOT EXISTS peso_liquido               numeric(15,3),
  ADD COLUMN IF NOT EXISTS numero_lacre               varchar(60),
  ADD COLUMN IF NOT EXISTS valor_base_icms            numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_icms                 numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_icms_desonerado      numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_fcp                  numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_base_st              numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_st                   numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_fcp_st               numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_fcp_st_retido        numeric(15,2),
  ADD COLUMN IF NOT EXISTS quantidade_base_mono       numeric(15,4),
  ADD COLUMN IF NOT EXISTS valor_icms_mono            numeric(15,2),
  ADD COLUMN IF NOT EXISTS quantidade_base_mono_reten numeric(15,4),
  ADD COLUMN IF NOT EXISTS valor_icms_mono_reten      numeric(15,2),
  ADD COLUMN IF NOT EXISTS quantidade_base_mono_ret   numeric(15,4),
  ADD COLUMN IF NOT EXISTS valor_icms_mono_ret        numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_produtos             numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_frete                numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_seguro               numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_desconto             numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_ii                   numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_ipi                  numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_ipi_devolvido        numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_pis                  numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_cofins               numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_outros               numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_total_tributos       numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_fcp_uf_dest          numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_icms_uf_dest         numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_icms_uf_remet        numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_servico_transporte   numeric(15,2),  -- ICMS retained on the transport
  ADD COLUMN IF NOT EXISTS base_icms_retido_transp    numeric(15,2),
  ADD COLUMN IF NOT EXISTS aliquota_icms_retido_transp numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_icms_retido_transp   numeric(15,2),
  ADD COLUMN IF NOT EXISTS cfop_transporte            varchar(4),
  ADD COLUMN IF NOT EXISTS informacoes_fisco          varchar(2000),
  ADD COLUMN IF NOT EXISTS informacoes_complementares varchar(4000),
  ADD COLUMN IF NOT EXISTS reponsavel_tecnico_cnpj    varchar(14),
  ADD COLUMN IF NOT EXISTS reponsavel_tecnico_contato varchar(60),
  ADD COLUMN IF NOT EXISTS reponsavel_tecnico_email   varchar(60),
  ADD COLUMN IF NOT EXISTS reponsavel_tecnico_fone    varchar(14);

-- The note's items, as far as the note's own text reads them.
CREATE TABLE IF NOT EXISTS talmo_nfe.item_nota (
  id_item_nota   bigint NOT NULL,
  id_nota_fiscal bigint NOT NULL,
  numero_item    integer,
  cst_icms       varchar(3),   -- origin digit and CST, or the CSOSN
  CONSTRAINT pk_item_nota PRIMARY KEY (id_item_nota)
);
ALTER TABLE talmo_nfe.item_nota ADD COLUMN IF NOT EXISTS cst_icms varchar(3);
CREATE SEQUENCE IF NOT EXISTS talmo_nfe.sq_item_nota;
CREATE INDEX IF NOT EXISTS ix_item_nota_nota ON talmo_nfe.item_nota (id_nota_fiscal);

-- The invoice of a note and its duplicates (one row per duplicate, the invoice's fields on each).
CREATE TABLE IF NOT EXISTS talmo_nfe.nota_fiscal_duplicata (
  id_nota_fiscal_duplicata bigint NOT NULL,
  id_nota_fiscal           bigint NOT NULL,
  numero_fatura            varchar(60),
  valor_original           numeric(15,2),
  valor_desconto           numeric(15,2),
  valor_liquido            numeric(15,2),
  data_vencimento          date,
  valor_duplicata          numeric(15,2),
  CONSTRAINT pk_nota_fiscal_duplicata PRIMARY KEY (id_nota_fiscal_duplicata)
);
CREATE SEQUENCE IF NOT EXISTS talmo_nfe.sq_nota_fiscal_duplicata;
CREATE INDEX IF NOT EXISTS ix_nota_fiscal_duplicata_nota ON talmo_nfe.nota_fiscal_duplicata (id_nota_fiscal);

CREATE OR REPLACE VIEW talmo_nfe.vw_fatura2 AS
  SELECT d.id_nota_fiscal, d.id_nota_fiscal_duplicata, d.numero_fatura, d.valor_original, d.valor_desconto,
         d.valor_liquido, d.data_vencimento, d.valor_duplicata
    FROM talmo_nfe.nota_fiscal_duplicata d;

-- The export place of a note.
CREATE TABLE IF NOT EXISTS talmo_nfe.nota_fiscal_comercio_exterior (
  id_nota_fiscal bigint NOT NULL,
  uf_embarque    varchar(2),
  local_embarque varchar(60),
  CONSTRAINT pk_nota_fiscal_comercio_exterior PRIMARY KEY (id_nota_fiscal)
);
CREATE OR REPLACE VIEW talmo_nfe.vw_comercio_exterior2 AS
  SELECT c.id_nota_fiscal, c.uf_embarque, c.local_embarque FROM talmo_nfe.nota_fiscal_comercio_exterior c;

-- Export order categories: sub-operation EXP and their shipping place.
ALTER TABLE talmo_ven.categoria_pedido ADD COLUMN IF NOT EXISTS sub_operacao   varchar(3);
ALTER TABLE talmo_ven.categoria_pedido ADD COLUMN IF NOT EXISTS uf_embarque    varchar(2);
ALTER TABLE talmo_ven.categoria_pedido ADD COLUMN IF NOT EXISTS local_embarque varchar(60);

-- The notes a return note gives back: another note of the system (id) or one typed in (its fields).
CREATE TABLE IF NOT EXISTS talmo_nfe.nota_fiscal_devolucao (
  id_nota_fiscal_devolucao bigint NOT NULL,
  id_nota_fiscal           bigint NOT NULL,    -- the return note
  id_nota_fiscal_devolvida bigint,             -- the returned note, when it is one of the system
  chave_acesso             varchar(44),
  modelo                   varchar(2),
  especie                  varchar(5),
  serie                    varchar(5),
  numero_documento         bigint,
  data_emissao             date,
  uf                       varchar(2),
  cnpj_cpf                 varchar(18),
  inscricao_estadual       varchar(20),
  numero_ecf               varchar(3),         -- ECF coupons (models 2B, 2D): the ECF's number
  CONSTRAINT pk_nota_fiscal_devolucao PRIMARY KEY (id_nota_fiscal_devolucao)
);
CREATE SEQUENCE IF NOT EXISTS talmo_nfe.sq_nota_fiscal_devolucao;
CREATE INDEX IF NOT EXISTS ix_nota_fiscal_devolucao_nota ON talmo_nfe.nota_fiscal_devolucao (id_nota_fiscal);

-- The documents listed on a note (keys typed in, producer notes of an entry).
CREATE TABLE IF NOT EXISTS talmo_nfe.nota_fiscal_documento (
  id_nota_fiscal_documento bigint NOT NULL,
  id_nota_fiscal           bigint NOT NULL,
  id_nota_fiscal_documentada bigint,           -- a note of the system
  tipo                     varchar(1),         -- P a producer note
  chave_acesso             varchar(44),
  modelo                   varchar(2),
  serie                    varchar(5),
  numero_documento         bigint,
  data_emissao             date,
  uf                       varchar(2),
  cnpj_cpf                 varchar(18),
  inscricao_estadual       varchar(20),
  id_propriedade_rural     bigint,
  CONSTRAINT pk_nota_fiscal_documento PRIMARY KEY (id_nota_fiscal_documento)
);
CREATE SEQUENCE IF NOT EXISTS talmo_nfe.sq_nota_fiscal_documento;
CREATE INDEX IF NOT EXISTS ix_nota_fiscal_documento_nota ON talmo_nfe.nota_fiscal_documento (id_nota_fiscal);

-- Parties allowed to download the note's XML.
CREATE TABLE IF NOT EXISTS talmo_nfe.nota_fiscal_autoriza_xml (
  id_nota_fiscal bigint NOT NULL,
  id_entidade    bigint NOT NULL,
  CONSTRAINT pk_nota_fiscal_autoriza_xml PRIMARY KEY (id_nota_fiscal, id_entidade)
);

-- A return's occurrence report: the order it gives back.
CREATE TABLE IF NOT EXISTS talmo_ven.boletim_ocorrencia_dev (
  sequencial_boletim   bigint NOT NULL,
  numero_boletim       bigint,
  id_nota_fiscal       bigint,     -- the return note
  sequencial_pedido    bigint,     -- the returned order
  CONSTRAINT pk_boletim_ocorrencia_dev PRIMARY KEY (sequencial_boletim)
);
CREATE SEQUENCE IF NOT EXISTS talmo_ven.sq_boletim_ocorrencia_dev;

-- Indirect export: the entry notes whose goods an order exports.
CREATE TABLE IF NOT EXISTS talmo_ven.venda_exportacao_indireta (
  id_venda_exportacao_indireta bigint NOT NULL,
  sequencial_pedido            bigint NOT NULL,
  sequencial_nota_entrada      bigint NOT NULL,
  quantidade                   numeric(15,4),
  numero_registro_exportacao   varchar(20),
  CONSTRAINT pk_venda_exportacao_indireta PRIMARY KEY (id_venda_exportacao_indireta)
);
CREATE SEQUENCE IF NOT EXISTS talmo_ven.sq_venda_exportacao_indireta;

-- The order of an invoice, the shipment's trailers and transhipment.
ALTER TABLE talmo_ven.pedido ADD COLUMN IF NOT EXISTS categoria          bigint;
ALTER TABLE talmo_ven.pedido ADD COLUMN IF NOT EXISTS obs_cont           varchar(60);
ALTER TABLE talmo_ven.pedido ADD COLUMN IF NOT EXISTS situacao           varchar(1);
ALTER TABLE talmo_ven.pedido ADD COLUMN IF NOT EXISTS id_especie_cobranca bigint;
ALTER TABLE talmo_ven.romaneio ADD COLUMN IF NOT EXISTS reboque1_placa           varchar(8);
ALTER TABLE talmo_ven.romaneio ADD COLUMN IF NOT EXISTS reboque2_placa           varchar(8);
ALTER TABLE talmo_ven.romaneio ADD COLUMN IF NOT EXISTS transbordo_carga         numeric(1) DEFAULT 0;
ALTER TABLE talmo_ven.romaneio ADD COLUMN IF NOT EXISTS sequencial_romaneio_mestre bigint;
ALTER TABLE talmo_ven.romaneio ADD COLUMN IF NOT EXISTS id_transportadora        bigint;

-- Card operators: a charging species of type CT names its operator; the operator's CNPJ.
ALTER TABLE talmo_fin.especie_cobranca ADD COLUMN IF NOT EXISTS tipo_integracao_api varchar(30);
CREATE TABLE IF NOT EXISTS talmo_fin.operadora_cartao (
  tipo_integracao_api varchar(30) NOT NULL,
  nome                varchar(100),
  cnpj                varchar(18),
  CONSTRAINT pk_operadora_cartao PRIMARY KEY (tipo_integracao_api)
);

-- An order's card transactions (checkout history).
CREATE TABLE IF NOT EXISTS talmo_ven.historico_transacao_cartao (
  id_historico_transacao_cartao bigint NOT NULL,
  sequencial_pedido    bigint NOT NULL,
  operacao             varchar(1),
  data                 timestamp(0) DEFAULT localtimestamp(0),
  vigencia_autorizacao timestamp(0),
  valor                numeric(15,2),
  status               integer,
  motivo               varchar(500),
  link_preautorizacao  varchar(500),
  bandeira             varchar(60),
  codigo_autorizacao   varchar(60),
  data_evento          timestamp(0),
  CONSTRAINT pk_historico_transacao_cartao PRIMARY KEY (id_historico_transacao_cartao)
);
CREATE SEQUENCE IF NOT EXISTS talmo_ven.sq_historico_transacao_cartao;
CREATE INDEX IF NOT EXISTS ix_historico_transacao_cartao_pedido ON talmo_ven.historico_transacao_cartao (sequencial_pedido);

-- Entry categories: whether an entry moves the stock and the reversal's movement type.
CREATE TABLE IF NOT EXISTS talmo_mat.categoria_nota_entrada (
  sequencial_categoria_entrada      bigint NOT NULL,
  descricao                         varchar(100),
  atualiza_estoque_entrada          varchar(1) DEFAULT 'S',
  tipo_movimentacao_cancelamento    bigint,
  CONSTRAINT pk_categoria_nota_entrada PRIMARY KEY (sequencial_categoria_entrada)
);

-- The export parameters of a company: whether the containers' coverage value goes into the XML.
CREATE TABLE IF NOT EXISTS talmo_ven.parametros_exportacao (
  codigo_empresa             integer NOT NULL,
  inclui_valor_container_xml numeric(1) DEFAULT 0,
  CONSTRAINT pk_parametros_exportacao PRIMARY KEY (codigo_empresa)
);
ALTER TABLE talmo_mat.nota_saida ADD COLUMN IF NOT EXISTS valor_cobertura_container numeric(15,2);

-- Technical notes of the tax authority and the date from which each is in force (by model and environment).
CREATE TABLE IF NOT EXISTS talmo_pdv.nota_tecnica_vigencia (
  codigo       varchar(20) NOT NULL,   -- 2020.006
  versao       varchar(10) NOT NULL,   -- 1.10
  modelo       varchar(2)  NOT NULL,
  ambiente     varchar(1)  NOT NULL,   -- P production, H homologation
  data_inicio  date        NOT NULL,
  CONSTRAINT pk_nota_tecnica_vigencia PRIMARY KEY (codigo, versao, modelo, ambiente)
);

-- The customer marked as final consumer.
ALTER TABLE talmo_fin.cliente ADD COLUMN IF NOT EXISTS consumidor_final numeric(1) DEFAULT 0;

-- The emitter's address of the note (the company), its recipient and the carrier, read by the tag query.
CREATE OR REPLACE VIEW talmo_nfe.vw_nfe2 AS
  SELECT n.id_nota_fiscal, n.codigo_empresa,
         CASE WHEN coalesce(n.oculta_gerenciador, 0) = 1 THEN 0 ELSE 1 END AS visualizar,
         n.tipo_documento, n.origem, n.modelo, n.serie, n.numero_documento, n.chave_acesso, n.senha_chave_acesso,
         n.forma_emissao, n.natureza_operacao, n.finalidade, n.forma_pagamento, n.tipo_pagamento_sefaz,
         n.descricao_pagamento, n.data_emissao, n.data_saida_entrada, n.contingencia_data,
         n.contingencia_justificativa, n.utiliza_intermediador, n.categoria, n.sequencial_nota,
         ue.fuso_horario AS fuso_horario,
         e.tipo_pessoa AS emitente_tipo_pessoa, e.cgc AS emitente_cnpj, e.razao_social AS emitente_razao_social,
         e.nome_fantasia AS emitente_fantasia, e.endereco AS emitente_endereco, e.numero AS emitente_numero,
         e.complemento AS emitente_complemento, e.bairro AS emitente_bairro,
         ce.codigo_municipio_ibge AS emitente_codigo_municipio, coalesce(ce.descricao, e.cidade) AS emitente_cidade,
         e.uf AS emitente_uf, ue.codigo_orgao_sefaz AS emitente_uf_codigo, e.cep AS emitente_cep,
         e.telefone AS emitente_telefone, e.inscricao_estadual AS emitente_inscricao_estadual,
         e.regime_tributario AS emitente_regime_tributario,
         d.id_entidade AS dest_id_entidade, coalesce(d.nome, n.nome_dest) AS dest_razao_social,
         d.tipo_pessoa AS dest_tipo_pessoa, d.cpf_cnpj AS dest_cnpj_cpf, d.rg_inscricao AS dest_inscricao_estadual,
         coalesce(d.nao_contribuinte_icms, 0) AS dest_nao_contribuinte, d.inscricao_suframa AS dest_suframa,
         d.endereco AS dest_endereco, d.numero AS dest_numero, d.complemento AS dest_complemento,
         d.bairro AS dest_bairro, cd.codigo_municipio_ibge AS dest_codigo_municipio,
         coalesce(cd.descricao, d.cidade) AS dest_cidade, d.uf AS dest_uf, d.cep AS dest_cep,
         pd.codigo_bacen AS dest_codigo_pais, pd.descricao AS dest_pais, d.telefone AS dest_telefone,
         d.email AS dest_email,
         cl.consumidor_final AS dest_consumidor_final,
         n.valor_base_icms, n.valor_icms, n.valor_icms_desonerado, n.valor_fcp, n.valor_base_st, n.valor_st,
         n.valor_fcp_st, n.valor_fcp_st_retido, n.quantidade_base_mono, n.valor_icms_mono,
         n.quantidade_base_mono_reten, n.valor_icms_mono_reten, n.quantidade_base_mono_ret, n.valor_icms_mono_ret,
         n.valor_produtos, n.valor_frete, n.valor_seguro, n.valor_desconto, n.valor_ii, n.valor_ipi,
         n.valor_ipi_devolvido, n.valor_pis, n.valor_cofins, n.valor_outros, n.valor_total,
         n.valor_total_tributos, n.valor_fcp_uf_dest, n.valor_icms_uf_dest, n.valor_icms_uf_remet,
         n.modalidade_frete, n.sequencial_transportadora,
         t.tipo_pessoa AS transp_tipo_pessoa, t.cpf_cnpj AS transp_cnpj_cpf, t.nome AS transp_razao_social,
         t.rg_inscricao AS transp_inscricao_estadual,
         trim(t.endereco || coalesce(', ' || t.numero, '')) AS transp_endereco,
         coalesce(ct.descricao, t.cidade) AS transp_cidade, t.uf AS transp_uf,
         n.placa_veiculo, n.uf_placa_veiculo, n.rntc, n.quantidade_volumes, n.especie_volumes, n.marca_volumes,
         n.peso_liquido, n.peso_bruto, n.numero_lacre,
         n.valor_servico_transporte, n.base_icms_retido_transp, n.aliquota_icms_retido_transp,
         n.valor_icms_retido_transp, n.cfop_transporte,
         n.informacoes_fisco, n.informacoes_complementares,
         n.reponsavel_tecnico_cnpj, n.reponsavel_tecnico_contato, n.reponsavel_tecnico_email,
         n.reponsavel_tecnico_fone
    FROM talmo_nfe.nota_fiscal n
    JOIN talmo_fis.empresa e ON e.codigo_empresa = n.codigo_empresa
    LEFT JOIN talmo_mat.estado ue ON ue.uf = e.uf
    LEFT JOIN talmo_fin.cidade ce ON ce.id_cidade = e.id_cidade
    LEFT JOIN talmo_ven.entidade d ON d.id_entidade = n.id_entidade_dest
    LEFT JOIN talmo_fin.cidade cd ON cd.id_cidade = d.id_cidade
    LEFT JOIN talmo_fis.pais pd ON pd.id_pais = d.id_pais
    LEFT JOIN LATERAL (SELECT max(c.consumidor_final) AS consumidor_final FROM talmo_fin.cliente c
                        WHERE c.id_entidade = d.id_entidade AND c.codigo_empresa = n.codigo_empresa) cl ON true
    LEFT JOIN talmo_ven.transportadora tr ON tr.sequencial_transportadora = n.sequencial_transportadora
    LEFT JOIN talmo_ven.entidade t ON t.id_entidade = tr.id_entidade
    LEFT JOIN talmo_fin.cidade ct ON ct.id_cidade = t.id_cidade;


-- A preferences row's own key.
ALTER TABLE talmo.usuario_preferencias ADD COLUMN IF NOT EXISTS sq_usuario_preferencias bigint;

-- A settlement's early-slaughter incentive map.
ALTER TABLE talmo_pec.acerto ADD COLUMN IF NOT EXISTS numero_mapa_incentivo_precoce varchar(30);
