-- What the NFe's items read: the item with its taxes (talmo_nfe.item_nota, the view vw_item_nfe2 giving its
-- amounts as text with a decimal point), the product's packaging and EANs, the fuel origins, the input record's
-- import declaration and additions, drawback acts, export registrations and indirect-export containers.

ALTER TABLE talmo_nfe.item_nota
  ADD COLUMN IF NOT EXISTS codigo_produto             varchar(60),
  ADD COLUMN IF NOT EXISTS codigo_material            bigint,         -- the product (talmo_ven.produto)
  ADD COLUMN IF NOT EXISTS descricao                  varchar(120),
  ADD COLUMN IF NOT EXISTS codigo_item_cliente        varchar(60),    -- the customer's code of the item in its order
  ADD COLUMN IF NOT EXISTS ean                        varchar(14),
  ADD COLUMN IF NOT EXISTS dun14                      varchar(14),    -- the commercial DUN-14
  ADD COLUMN IF NOT EXISTS codigo_barras              varchar(30),
  ADD COLUMN IF NOT EXISTS ncm                        varchar(8),
  ADD COLUMN IF NOT EXISTS cest                       varchar(7),
  ADD COLUMN IF NOT EXISTS codigo_beneficio           varchar(10),
  ADD COLUMN IF NOT EXISTS cfop                       varchar(4),
  ADD COLUMN IF NOT EXISTS unidade                    varchar(6),
  ADD COLUMN IF NOT EXISTS unidade_comercial          varchar(6),
  ADD COLUMN IF NOT EXISTS quantidade                 numeric(15,4),
  ADD COLUMN IF NOT EXISTS quantidade_comercial       numeric(15,4),
  ADD COLUMN IF NOT EXISTS valor_unitario             numeric(21,10),
  ADD COLUMN IF NOT EXISTS valor_unitario_comercial   numeric(21,10),
  ADD COLUMN IF NOT EXISTS unidade_tributavel         varchar(6),
  ADD COLUMN IF NOT EXISTS quantidade_tributavel      numeric(15,4),
  ADD COLUMN IF NOT EXISTS valor_unitario_tributavel  numeric(21,10),
  ADD COLUMN IF NOT EXISTS valor_total                numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_frete                numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_seguro               numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_desconto             numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_outros               numeric(15,2),
  ADD COLUMN IF NOT EXISTS indicador_total            numeric(1) DEFAULT 1,
  ADD COLUMN IF NOT EXISTS perc_devolucao             numeric(7,2),
  ADD COLUMN IF NOT EXISTS valor_ipi_devolvido        numeric(15,2),
  ADD COLUMN IF NOT EXISTS informacoes_adicionais     varchar(500),
  ADD COLUMN IF NOT EXISTS origem_mercadoria          numeric(1) DEFAULT 0,  -- the product's origin digit (0-8; 9 sent as 0)
  ADD COLUMN IF NOT EXISTS modalidade_bc              numeric(1),
  ADD COLUMN IF NOT EXISTS base_icms                  numeric(15,2),
  ADD COLUMN IF NOT EXISTS aliquota_icms              numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_icms                 numeric(15,2),
  ADD COLUMN IF NOT EXISTS perc_fcp                   numeric(7,4),
  ADD COLUMN IF NOT EXISTS base_fcp                   numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_fcp                  numeric(15,2),
  ADD COLUMN IF NOT EXISTS modalidade_bc_st           numeric(1),
  ADD COLUMN IF NOT EXISTS margem_st                  numeric(7,4),
  ADD COLUMN IF NOT EXISTS base_st                    numeric(15,2),
  ADD COLUMN IF NOT EXISTS aliquota_st                numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_st                   numeric(15,2),
  ADD COLUMN IF NOT EXISTS base_fcp_st                numeric(15,2),
  ADD COLUMN IF NOT EXISTS perc_fcp_st                numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_fcp_st               numeric(15,2),
  ADD COLUMN IF NOT EXISTS reducao_bc                 numeric(7,4),
  ADD COLUMN IF NOT EXISTS reducao_bc_st              numeric(7,4),
  ADD COLUMN IF NOT EXISTS aliquota_st_consumidor     numeric(7,4),   -- pST of CST 60
  ADD COLUMN IF NOT EXISTS valor_icms_substituto      numeric(15,2),
  ADD COLUMN IF NOT EXISTS base_fcp_st_retido         numeric(15,2),
  ADD COLUMN IF NOT EXISTS perc_fcp_st_retido         numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_fcp_st_retido        numeric(15,2),
  ADD COLUMN IF NOT EXISTS base_st_retido             numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_st_retido            numeric(15,2),
  ADD COLUMN IF NOT EXISTS base_st_destino            numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_st_destino           numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_icms_desonerado      numeric(15,2),
  ADD COLUMN IF NOT EXISTS motivo_desoneracao         numeric(2),
  ADD COLUMN IF NOT EXISTS valor_icms_operacao        numeric(15,2),  -- deferral (051)
  ADD COLUMN IF NOT EXISTS perc_diferimento           numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_icms_diferido        numeric(15,2),
  ADD COLUMN IF NOT EXISTS tributacao_monofasica      numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS quantidade_bc_mono         numeric(15,4),
  ADD COLUMN IF NOT EXISTS aliquota_adrem_mono        numeric(15,4),
  ADD COLUMN IF NOT EXISTS valor_icms_mono            numeric(15,2),
  ADD COLUMN IF NOT EXISTS quantidade_bc_mono_reten   numeric(15,4),
  ADD COLUMN IF NOT EXISTS aliquota_adrem_mono_reten  numeric(15,4),
  ADD COLUMN IF NOT EXISTS valor_icms_mono_reten      numeric(15,2),
  ADD COLUMN IF NOT EXISTS perc_reducao_adrem         numeric(7,2),
  ADD COLUMN IF NOT EXISTS motivo_reducao_adrem       numeric(1),
  ADD COLUMN IF NOT EXISTS valor_icms_mono_operacao   numeric(15,2),
  ADD COLUMN IF NOT EXISTS perc_diferimento_mono      numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_icms_mono_diferido   numeric(15,2),
  ADD COLUMN IF NOT EXISTS quantidade_bc_mono_ret     numeric(15,4),
  ADD COLUMN IF NOT EXISTS aliquota_adrem_mono_ret    numeric(15,4),
  ADD COLUMN IF NOT EXISTS valor_icms_mono_ret        numeric(15,2),
  ADD COLUMN IF NOT EXISTS codigo_enquadramento_ipi   varchar(3),
  ADD COLUMN IF NOT EXISTS tag_ipi                    varchar(2),     -- 07: the IPI is taxed
  ADD COLUMN IF NOT EXISTS cst_ipi                    varchar(2),
  ADD COLUMN IF NOT EXISTS base_ipi                   numeric(15,2),
  ADD COLUMN IF NOT EXISTS aliquota_ipi               numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_ipi                  numeric(15,2),
  ADD COLUMN IF NOT EXISTS base_ii                    numeric(15,2),
  ADD COLUMN IF NOT EXISTS despesas_aduaneiras        numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_ii                   numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_iof                  numeric(15,2),
  ADD COLUMN IF NOT EXISTS cst_pis                    varchar(2),
  ADD COLUMN IF NOT EXISTS base_pis                   numeric(15,2),
  ADD COLUMN IF NOT EXISTS aliquota_pis               numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_pis                  numeric(15,2),
  ADD COLUMN IF NOT EXISTS cst_cofins                 varchar(2),
  ADD COLUMN IF NOT EXISTS base_cofins                numeric(15,2),
  ADD COLUMN IF NOT EXISTS aliquota_cofins            numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_cofins               numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_total_tributos       numeric(15,2),
  ADD COLUMN IF NOT EXISTS codigo_anp                 numeric(9),
  ADD COLUMN IF NOT EXISTS descricao_anp              varchar(95),
  ADD COLUMN IF NOT EXISTS perc_biodiesel             numeric(7,4),
  ADD COLUMN IF NOT EXISTS uf_consumo                 varchar(2),
  ADD COLUMN IF NOT EXISTS numero_recopi              varchar(20),
  ADD COLUMN IF NOT EXISTS base_uf_destino            numeric(15,2),
  ADD COLUMN IF NOT EXISTS perc_fcp_uf_destino        numeric(7,4),
  ADD COLUMN IF NOT EXISTS aliquota_interna_uf_destino numeric(7,4),
  ADD COLUMN IF NOT EXISTS aliquota_interestadual     numeric(7,4),
  ADD COLUMN IF NOT EXISTS perc_partilha              numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_fcp_uf_destino       numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_icms_uf_destino      numeric(15,2),
  ADD COLUMN IF NOT EXISTS valor_icms_uf_remetente    numeric(15,2),
  ADD COLUMN IF NOT EXISTS pedido_cliente             varchar(60),
  ADD COLUMN IF NOT EXISTS item_pedido_cliente        numeric(6),
  ADD COLUMN IF NOT EXISTS tipo_devolucao             varchar(1),     -- V value-only return
  ADD COLUMN IF NOT EXISTS codigo_credito_presumido   varchar(10),
  ADD COLUMN IF NOT EXISTS perc_credito_presumido     numeric(7,4),
  ADD COLUMN IF NOT EXISTS valor_credito_presumido    numeric(15,2),
  ADD COLUMN IF NOT EXISTS sequencial_item_entrada    bigint,         -- the input record (import declaration)
  ADD COLUMN IF NOT EXISTS sequencial_item_pedido     bigint,
  ADD COLUMN IF NOT EXISTS numero_drawback            varchar(20),
  ADD COLUMN IF NOT EXISTS id_integracao_monitoramento bigint;        -- written back by the trip monitoring

-- The product's packaging and the EANs of its standards (14: the package's EAN-14), per company.
ALTER TABLE talmo_ven.produto ADD COLUMN IF NOT EXISTS quantidade_embalagem         numeric(15,4);
ALTER TABLE talmo_ven.produto ADD COLUMN IF NOT EXISTS apuracao_quantidade_expedida numeric(1) DEFAULT 0;
CREATE TABLE IF NOT EXISTS talmo_ven.produto_ean (
  sequencial_produto bigint      NOT NULL,
  codigo_empresa     integer     NOT NULL,
  padrao             varchar(2)  NOT NULL,   -- 13, 14 …
  ean                varchar(14) NOT NULL,
  CONSTRAINT pk_produto_ean PRIMARY KEY (sequencial_produto, codigo_empresa, padrao, ean)
);

-- The fuel origins of a product: import indicator, the origin state, its share.
CREATE TABLE IF NOT EXISTS talmo_ven.produto_origem_combustivel (
  id_produto_origem_combustivel bigint NOT NULL,
  sequencial_produto            bigint NOT NULL,
  indicador_importacao          numeric(1),
  uf_origem                     varchar(2),
  percentual_origem             numeric(7,4),
  CONSTRAINT pk_produto_origem_combustivel PRIMARY KEY (id_produto_origem_combustivel)
);
CREATE SEQUENCE IF NOT EXISTS talmo_ven.sq_produto_origem_combustivel;

-- The import declarations of an input record and their additions.
CREATE TABLE IF NOT EXISTS talmo_mat.item_entrada_di (
  id_item_entrada_di      bigint NOT NULL,
  sequencial_item_entrada bigint NOT NULL,
  numero_di               varchar(15),
  data_desembaraco        date,
  local_desembaraco       varchar(60),
  uf_desembaraco          varchar(2),
  via_transporte          numeric(2),
  despesas_aduaneiras     numeric(15,2),
  tipo_intermedio         numeric(1),
  cep_intermediario       varchar(9),
  id_entidade_exportador  bigint,
  CONSTRAINT pk_item_entrada_di PRIMARY KEY (id_item_entrada_di)
);
CREATE TABLE IF NOT EXISTS talmo_mat.item_entrada_di_adicao (
  id_item_entrada_di_adicao bigint NOT NULL,
  id_item_entrada_di        bigint NOT NULL,
  numero_adicao             numeric(3),
  codigo_fabricante         varchar(60),
  valor_desconto            numeric(15,2),
  CONSTRAINT pk_item_entrada_di_adicao PRIMARY KEY (id_item_entrada_di_adicao)
);

-- Export registrations of an order's items, with the container product and its drawback act.
CREATE TABLE IF NOT EXISTS talmo_ven.item_pedido_exportacao (
  id_item_pedido_exportacao  bigint NOT NULL,
  sequencial_item_pedido     bigint NOT NULL,
  codigo_material_faturamento bigint,         -- the billing product, when it differs
  numero_drawback            varchar(20),
  numero_registro_exportacao varchar(20),
  CONSTRAINT pk_item_pedido_exportacao PRIMARY KEY (id_item_pedido_exportacao)
);

-- Batch-export shipments: the entry notes an order's lots left with.
CREATE TABLE IF NOT EXISTS talmo_ven.venda_exportacao_lote (
  id_venda_exportacao_lote   bigint NOT NULL,
  sequencial_pedido          bigint NOT NULL,
  sequencial_nota_entrada    bigint NOT NULL,
  codigo_material            bigint,
  quantidade                 numeric(15,4),
  numero_registro_exportacao varchar(20),
  CONSTRAINT pk_venda_exportacao_lote PRIMARY KEY (id_venda_exportacao_lote)
);
ALTER TABLE talmo_ven.venda_exportacao_indireta ADD COLUMN IF NOT EXISTS codigo_material bigint;

-- Whether a company sends the presumed-credit group.
CREATE TABLE IF NOT EXISTS talmo_fis.parametro_livros (
  codigo_empresa integer NOT NULL,
  CONSTRAINT pk_parametro_livros PRIMARY KEY (codigo_empresa)
);
ALTER TABLE talmo_fis.parametro_livros ADD COLUMN IF NOT EXISTS envia_grupo_cred_presumido_xml numeric(1) DEFAULT 0;

-- The NFe's deferral benefit code of the note (cBenefRBC).
ALTER TABLE talmo_nfe.nota_fiscal ADD COLUMN IF NOT EXISTS codigo_ajuste_apuracao_df varchar(10);

-- A GTIN (8, 12, 13 or 14 digits) with its check digit: 1 valid, 0 not.
CREATE OR REPLACE FUNCTION talmo.valida_gtin(p_gtin varchar) RETURNS integer
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  v_soma integer := 0;
  v_n    integer;
BEGIN
  IF p_gtin IS NULL OR p_gtin !~ '^[0-9]+$' OR length(p_gtin) NOT IN (8, 12, 13, 14) THEN
    RETURN 0;
  END IF;
  v_n := length(p_gtin);
  FOR i IN 1..v_n - 1 LOOP
    v_soma := v_soma + substr(p_gtin, v_n - i, 1)::integer * CASE WHEN i % 2 = 1 THEN 3 ELSE 1 END;
  END LOOP;
  RETURN CASE WHEN (10 - v_soma % 10) % 10 = substr(p_gtin, v_n, 1)::integer THEN 1 ELSE 0 END;
END $$;

-- The items as the item query reads them: amounts as text with a decimal point (two decimals, rates and
-- quantities four), codes as text; the note's company, origin, type and destination beside them.
CREATE OR REPLACE VIEW talmo_nfe.vw_item_nfe2 AS
  SELECT i.id_item_nota, i.id_nota_fiscal, n.codigo_empresa, n.origem, n.tipo_documento, i.numero_item,
         i.codigo_produto, i.codigo_material, i.descricao, i.codigo_item_cliente, trim(i.ean) AS ean,
         trim(i.dun14) AS dun14, trim(i.codigo_barras) AS codigo_barras, i.ncm, i.cest, i.codigo_beneficio, i.cfop,
         i.unidade, i.unidade_comercial,
         to_char(i.quantidade, 'FM99999999990.0000') AS quantidade,
         to_char(i.quantidade_comercial, 'FM99999999990.0000') AS quantidade_comercial,
         to_char(i.valor_unitario, 'FM99999999990.0000000000') AS valor_unitario,
         to_char(i.valor_unitario_comercial, 'FM99999999990.0000000000') AS valor_unitario_comercial,
         i.unidade_tributavel,
         to_char(i.quantidade_tributavel, 'FM99999999990.0000') AS quantidade_tributavel,
         to_char(i.valor_unitario_tributavel, 'FM99999999990.0000000000') AS valor_unitario_tributavel,
         to_char(i.valor_total, 'FM999999999999990.00') AS valor_total,
         to_char(i.valor_frete, 'FM999999999999990.00') AS valor_frete,
         to_char(i.valor_seguro, 'FM999999999999990.00') AS valor_seguro,
         to_char(i.valor_desconto, 'FM999999999999990.00') AS valor_desconto,
         to_char(i.valor_outros, 'FM999999999999990.00') AS valor_outros,
         i.indicador_total,
         to_char(i.perc_devolucao, 'FM990.00') AS perc_devolucao,
         to_char(i.valor_ipi_devolvido, 'FM999999999999990.00') AS valor_ipi_devolvido,
         i.informacoes_adicionais, i.origem_mercadoria, i.cst_icms AS tag_icms, i.modalidade_bc,
         to_char(i.base_icms, 'FM999999999999990.00') AS base_icms,
         to_char(i.aliquota_icms, 'FM99990.0000') AS aliquota_icms,
         to_char(i.valor_icms, 'FM999999999999990.00') AS valor_icms,
         to_char(i.perc_fcp, 'FM99990.0000') AS perc_fcp,
         to_char(i.base_fcp, 'FM999999999999990.00') AS base_fcp,
         to_char(i.valor_fcp, 'FM999999999999990.00') AS valor_fcp,
         i.modalidade_bc_st,
         to_char(i.margem_st, 'FM99990.0000') AS margem_st,
         to_char(i.base_st, 'FM999999999999990.00') AS base_st,
         to_char(i.aliquota_st, 'FM99990.0000') AS aliquota_st,
         to_char(i.valor_st, 'FM999999999999990.00') AS valor_st,
         to_char(i.base_fcp_st, 'FM999999999999990.00') AS base_fcp_st,
         to_char(i.perc_fcp_st, 'FM99990.0000') AS perc_fcp_st,
         to_char(i.valor_fcp_st, 'FM999999999999990.00') AS valor_fcp_st,
         to_char(i.reducao_bc, 'FM999999999999990.00') AS reducao_bc,
         to_char(i.reducao_bc_st, 'FM999999999999990.00') AS reducao_bc_st,
         to_char(i.aliquota_st_consumidor, 'FM99990.0000') AS aliquota_st_consumidor,
         to_char(i.valor_icms_substituto, 'FM999999999999990.00') AS valor_icms_substituto,
         to_char(i.base_fcp_st_retido, 'FM999999999999990.00') AS base_fcp_st_retido,
         to_char(i.perc_fcp_st_retido, 'FM99990.0000') AS perc_fcp_st_retido,
         to_char(i.valor_fcp_st_retido, 'FM999999999999990.00') AS valor_fcp_st_retido,
         to_char(i.base_st_retido, 'FM999999999999990.00') AS base_st_retido,
         to_char(i.valor_st_retido, 'FM999999999999990.00') AS valor_st_retido,
         to_char(i.base_st_destino, 'FM999999999999990.00') AS base_st_destino,
         to_char(i.valor_st_destino, 'FM999999999999990.00') AS valor_st_destino,
         to_char(i.valor_icms_desonerado, 'FM999999999999990.00') AS valor_icms_desonerado,
         i.motivo_desoneracao,
         to_char(i.valor_icms_operacao, 'FM999999999999990.00') AS valor_icms_operacao,
         to_char(i.perc_diferimento, 'FM99990.0000') AS perc_diferimento,
         to_char(i.valor_icms_diferido, 'FM999999999999990.00') AS valor_icms_diferido,
         i.tributacao_monofasica,
         to_char(i.quantidade_bc_mono, 'FM99999999990.0000') AS quantidade_bc_mono,
         to_char(i.aliquota_adrem_mono, 'FM99999999990.0000') AS aliquota_adrem_mono,
         to_char(i.valor_icms_mono, 'FM999999999999990.00') AS valor_icms_mono,
         to_char(i.quantidade_bc_mono_reten, 'FM99999999990.0000') AS quantidade_bc_mono_reten,
         to_char(i.aliquota_adrem_mono_reten, 'FM99999999990.0000') AS aliquota_adrem_mono_reten,
         to_char(i.valor_icms_mono_reten, 'FM999999999999990.00') AS valor_icms_mono_reten,
         to_char(i.perc_reducao_adrem, 'FM990.00') AS perc_reducao_adrem, i.motivo_reducao_adrem,
         to_char(i.valor_icms_mono_operacao, 'FM999999999999990.00') AS valor_icms_mono_operacao,
         to_char(i.perc_diferimento_mono, 'FM99990.0000') AS perc_diferimento_mono,
         to_char(i.valor_icms_mono_diferido, 'FM999999999999990.00') AS valor_icms_mono_diferido,
         to_char(i.quantidade_bc_mono_ret, 'FM99999999990.0000') AS quantidade_bc_mono_ret,
         to_char(i.aliquota_adrem_mono_ret, 'FM99999999990.0000') AS aliquota_adrem_mono_ret,
         to_char(i.valor_icms_mono_ret, 'FM999999999999990.00') AS valor_icms_mono_ret,
         i.codigo_enquadramento_ipi, i.tag_ipi, i.cst_ipi,
         to_char(i.base_ipi, 'FM999999999999990.00') AS base_ipi,
         to_char(i.aliquota_ipi, 'FM99990.0000') AS aliquota_ipi,
         to_char(i.valor_ipi, 'FM999999999999990.00') AS valor_ipi,
         to_char(i.base_ii, 'FM999999999999990.00') AS base_ii,
         to_char(i.despesas_aduaneiras, 'FM999999999999990.00') AS despesas_aduaneiras,
         to_char(i.valor_ii, 'FM999999999999990.00') AS valor_ii,
         to_char(i.valor_iof, 'FM999999999999990.00') AS valor_iof,
         i.cst_pis,
         to_char(i.base_pis, 'FM999999999999990.00') AS base_pis,
         to_char(i.aliquota_pis, 'FM99990.0000') AS aliquota_pis,
         to_char(i.valor_pis, 'FM999999999999990.00') AS valor_pis,
         i.cst_cofins,
         to_char(i.base_cofins, 'FM999999999999990.00') AS base_cofins,
         to_char(i.aliquota_cofins, 'FM99990.0000') AS aliquota_cofins,
         to_char(i.valor_cofins, 'FM999999999999990.00') AS valor_cofins,
         to_char(i.valor_total_tributos, 'FM999999999999990.00') AS valor_total_tributos,
         i.codigo_anp, i.descricao_anp,
         to_char(i.perc_biodiesel, 'FM9990.0000') AS perc_biodiesel,
         i.uf_consumo, i.numero_recopi,
         to_char(i.base_uf_destino, 'FM999999999999990.00') AS base_uf_destino,
         to_char(i.perc_fcp_uf_destino, 'FM99990.0000') AS perc_fcp_uf_destino,
         to_char(i.aliquota_interna_uf_destino, 'FM99990.0000') AS aliquota_interna_uf_destino,
         to_char(i.aliquota_interestadual, 'FM99990.0000') AS aliquota_interestadual,
         to_char(i.perc_partilha, 'FM99990.0000') AS perc_partilha,
         to_char(i.valor_fcp_uf_destino, 'FM999999999999990.00') AS valor_fcp_uf_destino,
         to_char(i.valor_icms_uf_destino, 'FM999999999999990.00') AS valor_icms_uf_destino,
         to_char(i.valor_icms_uf_remetente, 'FM999999999999990.00') AS valor_icms_uf_remetente,
         i.pedido_cliente, i.item_pedido_cliente, i.tipo_devolucao,
         i.codigo_credito_presumido,
         to_char(i.perc_credito_presumido, 'FM990.0000') AS perc_credito_presumido,
         to_char(i.valor_credito_presumido, 'FM999999999999990.00') AS valor_credito_presumido,
         i.sequencial_item_entrada, i.sequencial_item_pedido, i.numero_drawback, i.id_integracao_monitoramento
    FROM talmo_nfe.item_nota i
    JOIN talmo_nfe.nota_fiscal n ON n.id_nota_fiscal = i.id_nota_fiscal;
