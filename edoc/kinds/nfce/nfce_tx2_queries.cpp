// The coupon's tag queries. Each gives one row per occurrence of its group: every column but the last is a
// field in the order written, NULL where the layout, the XML version or the coupon leave it out; the last
// column is the row's key. Amounts go through talmo_pdv.format_valor_nfce. A technical note counts from the
// date talmo_pdv.datavigencianotatecnica gives for the coupon's company, model and environment letter.
#include "edoc/kinds/nfce/nfce_tx2_builder.h"
#include "edoc/conexao/conexao_pdv.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include <stdexcept>

namespace edoc {
namespace {

// Holds the SQL behind the coupon's tag values and hands it out by query name, as a new db::Query
// with its text set but not yet bound or opened. All but the YB query are filtered by the coupon
// id. What is learnt from one query can steer another through parameters: the totals query is told
// about CST 900 by :PEXISTECST900, and the payment queries learn from :ENVIOU_B25C whether to use
// the intermediary's CNPJ, so those values must be known before binding. The CST 900 check uses
// max without GROUP BY, so it gives one row even when no item matches, with EXISTE NULL.
const char16_t* const kExisteCST900 = uR"sql(
SELECT max(i.id_cupom) AS "EXISTE"
  FROM talmo_pdv.cupom_item i
 WHERE i.id_cupom = :P_ID_CUPOM
   AND i.icms_cst = '900'
)sql";

// Parameters are cast once in par, because PostgreSQL cannot tell the type of a bare one. LEFT
// JOINs keep the coupon's row when company, city or client is missing; whether there is a buyer
// depends on c.cpf, not on a client row. NATOP_B04 takes the operation with the largest item
// total: 5405 with 60 + 50 beats 5102 with 100, and a tie goes to the lower code. FONE_C16 pads to
// 12 digits and drops the first: 1234567890 becomes 001234567890, then 01234567890. NRO_E07
// follows the rural property once there is one, even with a blank number, so its street never gets
// the client's number.
const char16_t* const kTagsNFCe = uR"sql(
WITH par AS (
  SELECT CAST(:P_ID_CUPOM AS bigint) AS id_cupom, CAST(:PTIPO_ENVIO AS varchar) AS tipo,
         CAST(:PVERSAO_XML AS varchar) AS vx_nfce, CAST(:PVERSAO_XML_NFE AS varchar) AS vx_nfe,
         CAST(:AMBIENTE AS varchar) AS ambiente, CAST(:EMPRESA AS integer) AS empresa,
         CAST(:MODELO_DOC AS varchar) AS modelo)
SELECT par.tipo || c.chave_acesso AS "ID_A03",
       CASE WHEN par.tipo = 'NFE' THEN p.versao_xml ELSE p.versao_xml_nfce END AS "VERSAO_A02",
       substr(ce.codigo_ibge::text, 1, 2) AS "CUF_B02",
       coalesce(c.senha_chave_acesso, c.id_cupom::text) AS "CNF_B03",
       (SELECT substr(n.codigo || ' ' || n.descricao, 1, 60)
          FROM talmo_pdv.cupom_item i
          JOIN talmo_pdv.natureza_operacao n ON n.id_natureza_operacao = i.id_natureza_operacao
         WHERE i.id_cupom = c.id_cupom
         GROUP BY n.codigo, n.descricao
         ORDER BY sum(i.valor_total) DESC, n.codigo
         LIMIT 1) AS "NATOP_B04",
       CASE WHEN par.vx_nfe = '3.10' THEN talmo_pdv.retorna_forma_pgto_nfce(c.id_cupom) END AS "INDPAG_B05",
       m.codigo AS "MOD_B06",
       NULL::varchar AS "MOD_B06",
       CASE WHEN par.tipo = 'NFCE' THEN c.serie ELSE c.serie_nfe END AS "SERIE_B07",
       CASE WHEN par.tipo = 'NFCE' THEN c.numero_cupom ELSE c.numero_documento END AS "NNF_B08",
       CASE WHEN x.dh THEN talmo_pdv.format_date_nfce(c.data_emissao, ce.uf) END AS "DHEMI_B09",
       CASE WHEN NOT x.dh THEN to_char(c.data_emissao, 'YYYY-MM-DD"T"HH24:MI:SS') END AS "DEMI_B09",
       1 AS "TPNF_B11",
       1 AS "IDDEST_B11A",
       ce.codigo_ibge AS "CMUNFG_B12",
       CASE WHEN par.tipo = 'NFCE' THEN 4 ELSE 1 END AS "TPIMP_B21",
       c.tipo_emissao_nfce AS "TPEMIS_B22",
       substr(c.chave_acesso, 44, 1) AS "CDV_B23",
       p.identificacao_ambiente_nfce AS "TPAMB_B24",
       '1' AS "FINNFE_B25",
       '1' AS "INDFINAL_B25A",
       '1' AS "INDPRES_B25B",
       CASE WHEN talmo_pdv.nota_tecnica_vigente('2020.006', par.empresa, par.modelo, '1.10', par.ambiente)
            THEN coalesce(cat.utiliza_intermediador, 0) END AS "indIntermed_b25c",
       0 AS "PROCEMI_B26",
       '000' AS "VERPROC_B27",
       lpad(talmo_pdv.so_numero(e.cgc), 14, '0') AS "CNPJ_C02",
       e.razao_social AS "XNOME_C03",
       nullif(trim(e.nome_fantasia), '') AS "XFANT_C04",
       e.endereco AS "XLGR_C06",
       coalesce(nullif(trim(e.numero), ''), 'SN') AS "NRO_C07",
       nullif(trim(e.complemento), '') AS "XCPL_C08",
       e.bairro AS "XBAIRRO_C09",
       ce.codigo_ibge AS "CMUN_C10",
       ce.nome AS "XMUN_C11",
       ce.uf AS "UF_C12",
       nullif(replace(e.cep, '-', ''), '') AS "CEP_C13",
       '1058' AS "CPAIS_C14",
       'BRASIL' AS "XPAIS_C15",
       CASE WHEN talmo_pdv.so_numero(e.telefone) <> ''
            THEN substr(lpad(talmo_pdv.so_numero(e.telefone), 12, '0'), 2) END AS "FONE_C16",
       nullif(talmo_pdv.so_numero(e.inscricao_estadual), '') AS "IE_C17",
       e.regime_tributario AS "CRT_C21",
       CASE WHEN NOT x.comprador THEN NULL
            WHEN x.cnpj_propriedade <> '' THEN x.cnpj_propriedade
            WHEN length(c.cpf) = 14 AND coalesce(cl.uf, '') <> 'EX' THEN c.cpf END AS "CNPJ_E02",
       CASE WHEN x.comprador AND x.cnpj_propriedade = '' AND length(c.cpf) < 14 AND coalesce(cl.uf, '') <> 'EX'
            THEN c.cpf END AS "CPF_E03",
       CASE WHEN NOT x.comprador THEN NULL
            WHEN p.identificacao_ambiente_nfce = 2 THEN 'NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL'
            ELSE cl.razao_social END AS "XNOME_E04",
       CASE WHEN x.comprador THEN coalesce(pr.endereco, cl.endereco) END AS "XLGR_E06",
       CASE WHEN x.comprador THEN coalesce(nullif(trim(CASE WHEN pr.id_propriedade_rural IS NOT NULL THEN pr.numero
                                                             ELSE cl.numero END), ''), 'S/N') END AS "NRO_E07",
       NULL::varchar AS "XCPL_E08",
       CASE WHEN x.comprador THEN coalesce(pr.bairro, cl.bairro) END AS "XBAIRRO_E09",
       CASE WHEN x.comprador THEN cd.codigo_ibge END AS "CMUN_E10",
       CASE WHEN x.comprador THEN initcap(cd.nome) END AS "XMUN_E11",
       CASE WHEN x.comprador THEN coalesce(pr.uf, cl.uf) END AS "UF_E12",
       CASE WHEN x.comprador THEN nullif(replace(coalesce(pr.cep, cl.cep), '-', ''), '') END AS "CEP_E13",
       CASE WHEN x.comprador THEN '1058' END AS "CPAIS_E14",
       CASE WHEN x.comprador THEN 'BRASIL' END AS "XPAIS_E15",
       CASE WHEN x.comprador THEN nullif(talmo_pdv.so_numero(coalesce(pr.telefone, cl.telefone)), '') END AS "FONE_E16",
       CASE WHEN NOT x.comprador OR par.tipo = 'NFCE' THEN NULL
            WHEN par.vx_nfe IN ('3.10', '4.00') AND (x.ie = '' OR x.ie_texto IN ('ISENTO', 'ISENTA')) THEN NULL
            ELSE x.ie END AS "IE_E17",
       CASE WHEN NOT x.comprador THEN NULL
            WHEN par.tipo = 'NFCE' THEN CASE WHEN par.vx_nfce <> '3.00' THEN '9' END
            WHEN par.vx_nfe IN ('3.10', '4.00') THEN
                 CASE WHEN cl.tipo_pessoa IN ('E', 'F') OR coalesce(cl.nao_contribuinte, 0) = 1 THEN '9'
                      WHEN x.ie = '' THEN '2' ELSE '1' END END AS "INDIEDEST_E16A",
       CASE WHEN x.comprador THEN nullif(trim(cl.suframa), '') END AS "ISUF_E18",
       nullif(trim(c.observacoes), '') AS "INFCPL_Z03",
       CASE WHEN par.tipo = 'NFCE' AND par.vx_nfce <> '3.10'
            THEN talmo_pdv.format_valor_nfce(coalesce((SELECT sum(i.valor_desoneracao_beneficio)
                                                         FROM talmo_pdv.cupom_item i
                                                        WHERE i.id_cupom = c.id_cupom), 0), 2) END AS "VICMSDESON_W04A",
       CASE WHEN par.vx_nfce <> '3.10' THEN '0.00' END AS "VFCP_W04H",
       nullif(trim(p.cnpj_resp_tecnico), '') AS "CNPJ_ZD02",
       nullif(trim(p.nome_resp_tecnico), '') AS "XCONTATO_ZD04",
       nullif(trim(p.email_resp_tecnico), '') AS "EMAIL_ZD05",
       nullif(talmo_pdv.so_numero(p.fone_resp_tecnico), '') AS "FONE_ZD06",
       c.id_cupom AS "ID_CUPOM"
  FROM par
  JOIN talmo_pdv.cupom c ON c.id_cupom = par.id_cupom
  LEFT JOIN talmo_pdv.parametros p ON p.codigo_empresa = c.codigo_empresa
  LEFT JOIN talmo_pdv.empresa e ON e.codigo_empresa = c.codigo_empresa
  LEFT JOIN talmo_pdv.cidade ce ON ce.codigo_cidade = e.codigo_cidade
  LEFT JOIN talmo_pdv.modelo_documento_efd m ON m.id_modelo_documento_efd = c.id_modelo_documento_efd
  LEFT JOIN talmo_pdv.categoria_pedido cat ON cat.sequencial_categoria_pedido = c.sequencial_categoria_pedido
  LEFT JOIN talmo_pdv.cliente cl ON cl.codigo_cliente = c.codigo_cliente
  LEFT JOIN talmo_pdv.propriedade_rural pr ON pr.id_propriedade_rural = c.id_propriedade_rural
  LEFT JOIN talmo_pdv.cidade cd ON cd.codigo_cidade = coalesce(pr.codigo_cidade, cl.codigo_cidade)
 CROSS JOIN LATERAL (
       SELECT par.tipo = 'NFCE' OR par.vx_nfe IN ('3.10', '4.00') AS dh,
              -- a coupon without CPF, or with eleven zeros, has no buyer
              coalesce(trim(c.cpf), '') NOT IN ('', '00000000000') AS comprador,
              talmo_pdv.so_numero(pr.cnpj_propriedade) AS cnpj_propriedade,
              talmo_pdv.so_numero(coalesce(nullif(trim(c.inscricao_estadual), ''), cl.inscricao_estadual)) AS ie,
              upper(trim(coalesce(nullif(trim(c.inscricao_estadual), ''), cl.inscricao_estadual, ''))) AS ie_texto) x
)sql";

// The aggregate has no GROUP BY, so a coupon without items still gives one row of zeros. VBC_W03
// is forced to 0.00 for regime_tributario 1 when :PEXISTECST900 is 0; if that is bound as NULL,
// the test is not true and the summed base goes out. VNF_W16 is products minus discounts plus
// surcharges, ST and IPI: 100 - 10 + 5 + 3 + 0 gives 98. The tax estimate takes
// valor_aproximado_tributos when it is above zero, else valor_total_tributos, item by item;
// kTagsNFCeItem repeats that rule, and both must change together for the total to match the lines.
const char16_t* const kTagsNFCeSomaTotais = uR"sql(
WITH par AS (
  SELECT CAST(:P_ID_CUPOM AS bigint) AS id_cupom, CAST(:PEXISTECST900 AS integer) AS cst900,
         CAST(:PVERSAO_XML_NFE AS varchar) AS vx_nfe)
SELECT CASE WHEN coalesce(t.base, 0) = 0 OR (e.regime_tributario = 1 AND par.cst900 = 0) THEN '0.00'
            ELSE talmo_pdv.format_valor_nfce(t.base, 2) END AS "VBC_W03",
       talmo_pdv.format_valor_nfce(t.icms, 2) AS "VICMS_W04",
       talmo_pdv.format_valor_nfce(t.base_st, 2) AS "VBCST_W05",
       talmo_pdv.format_valor_nfce(t.st, 2) AS "VST_W06",
       CASE WHEN par.vx_nfe <> '3.10' THEN '0.00' END AS "VFCPST_W06A",
       CASE WHEN par.vx_nfe <> '3.10' THEN '0.00' END AS "VFCPSTRET_W06B",
       talmo_pdv.format_valor_nfce(t.produtos, 2) AS "VPROD_W07",
       '0.00' AS "VII_W11",
       talmo_pdv.format_valor_nfce(t.ipi, 2) AS "VIPI_W12",
       '0.00' AS "VIPIDEVOL_W12A",
       talmo_pdv.format_valor_nfce(t.pis, 2) AS "VPIS_W13",
       talmo_pdv.format_valor_nfce(t.cofins, 2) AS "VCOFINS_W14",
       talmo_pdv.format_valor_nfce(t.outros, 2) AS "VOUTRO_W15",
       talmo_pdv.format_valor_nfce(t.descontos, 2) AS "VDESC_W10",
       talmo_pdv.format_valor_nfce(t.produtos - t.descontos + t.outros + t.st + t.ipi, 2) AS "VNF_W16",
       talmo_pdv.format_valor_nfce(t.tributos, 2) AS "vTotTrib_W16a",
       talmo_pdv.format_valor_nfce(t.desoneracao, 2) AS "vICMSDeson_W04a",
       CASE WHEN par.vx_nfe <> '3.10' THEN '0.00' END AS "VFCP_W04H",
       '0.00' AS "VFRETE_W08",
       '0.00' AS "VSEG_W09",
       9 AS "MODFRETE_X02",
       c.id_cupom AS "ID_CUPOM"
  FROM par
  JOIN talmo_pdv.cupom c ON c.id_cupom = par.id_cupom
  LEFT JOIN talmo_pdv.empresa e ON e.codigo_empresa = c.codigo_empresa
 CROSS JOIN LATERAL (
       SELECT coalesce(sum(i.icms_base), 0) AS base, coalesce(sum(i.icms_valor), 0) AS icms,
              coalesce(sum(i.icms_st_base), 0) AS base_st, coalesce(sum(i.icms_st_valor), 0) AS st,
              coalesce(sum(i.valor_total), 0) AS produtos,
              coalesce(sum(CASE WHEN c.tipo_nota <> 'NFCE' THEN i.ipi_valor END), 0) AS ipi,
              coalesce(sum(i.pis_valor), 0) AS pis, coalesce(sum(i.cofins_valor), 0) AS cofins,
              coalesce(sum(i.valor_acrescimo + i.valor_acrescimo_venda), 0) AS outros,
              coalesce(sum(i.valor_desconto + i.valor_desconto_venda), 0) AS descontos,
              coalesce(sum(CASE WHEN i.valor_aproximado_tributos > 0 THEN i.valor_aproximado_tributos
                                ELSE i.valor_total_tributos END), 0) AS tributos,
              coalesce(sum(i.valor_desoneracao_beneficio), 0) AS desoneracao
         FROM talmo_pdv.cupom_item i
        WHERE i.id_cupom = c.id_cupom) t
)sql";

// The lateral x sorts each item's CST once and the columns follow its flags. 110 is normal,
// tributado and st, so it leaves as CST 10 with both its own and the ST amounts. 101, 102, 201 and
// 202 also lie between 000 and 290, so they are taken out of normal by name and go out whole in
// CSOSN_N12A. An unlisted PIS or COFINS code, such as 49, is treated as taxed by rate. The WHERE
// gives no rows when the layout version starts with 3, nor when it is NULL, as without a
// parametros row. Numbering follows sequencial_ins, then id_cupom_item for ties.
const char16_t* const kTagsNFCeItem = uR"sql(
WITH par AS (
  SELECT CAST(:P_ID_CUPOM AS bigint) AS id_cupom, CAST(:EMPRESA AS integer) AS empresa,
         CAST(:MODELO_DOC AS varchar) AS modelo, CAST(:AMBIENTE AS varchar) AS ambiente)
SELECT row_number() OVER (ORDER BY i.sequencial_ins, i.id_cupom_item) AS "NITEM_H02",
       ' ' AS "CEAN_I03",
       i.codigo_produto AS "CPROD_I02",
       -- in homologation the first item carries the environment's text
       CASE WHEN par.ambiente = 'H' AND i.sequencial_ins = min(i.sequencial_ins) OVER ()
            THEN 'NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL'
            ELSE pd.descricao END AS "XPROD_I04",
       CASE WHEN talmo_pdv.so_numero(cf.codigo) = '99' THEN '99'
            ELSE lpad(talmo_pdv.so_numero(cf.codigo), 8, '0') END AS "NCM_I05",
       CASE WHEN talmo_pdv.so_numero(cf.cest) <> '' THEN lpad(talmo_pdv.so_numero(cf.cest), 7, '0') END AS "CEST_I05c",
       NULL::varchar AS "indEscala_I05d",
       NULL::varchar AS "CNPJFab_I05e",
       NULL::varchar AS "cBenef_I05f",
       NULL::varchar AS "EXTIPI_I06",
       n.codigo AS "CFOP_I08",
       pd.unidade AS "UCOM_I09",
       talmo_pdv.format_valor_nfce(i.quantidade, 4) AS "QCOM_I10",
       talmo_pdv.format_valor_nfce(i.valor_unitario, 2) AS "VUNCOM_I10A",
       talmo_pdv.format_valor_nfce(i.valor_total, 2) AS "VPROD_I11",
       NULL::varchar AS "cEANTrib_I12",
       pd.unidade AS "UTRIB_I13",
       talmo_pdv.format_valor_nfce(i.quantidade, 4) AS "QTRIB_I14",
       talmo_pdv.format_valor_nfce(i.valor_unitario, 2) AS "VUNTRIB_I14A",
       CASE WHEN x.conhecido THEN CASE WHEN i.origem = 9 THEN 0 ELSE i.origem END END AS "ORIG_N11",
       CASE WHEN x.normal THEN right(i.icms_cst, 2) END AS "CST_N12",
       CASE WHEN x.tributado THEN i.origem END AS "MODBC_N13",
       CASE WHEN x.tributado THEN talmo_pdv.format_valor_nfce(i.icms_base, 2) END AS "VBC_N15",
       CASE WHEN x.tributado THEN talmo_pdv.format_valor_nfce(i.icms_aliquota, 2) END AS "PICMS_N16",
       CASE WHEN x.tributado THEN talmo_pdv.format_valor_nfce(i.icms_valor, 2) END AS "VICMS_N17",
       NULL::varchar AS "vBCFCP_N17a",
       NULL::varchar AS "pFCP_N17b",
       NULL::varchar AS "vFCP_N17c",
       NULL::varchar AS "vBCFCPST_N23a",
       NULL::varchar AS "pFCPST_N23b",
       NULL::varchar AS "vFCPST_N23d",
       NULL::varchar AS "pST_N26a",
       NULL::varchar AS "vICMSSubstituto_N26b",
       NULL::varchar AS "vBCFCPSTRet_N27a",
       NULL::varchar AS "pFCPSTRet_N27b",
       NULL::varchar AS "vFCPSTRet_N27d",
       NULL::varchar AS "vICMSDeson_N28a",
       NULL::varchar AS "MOTDESICMS_N28",
       CASE WHEN x.st THEN 4 END AS "MODBCST_N18",
       CASE WHEN i.icms_cst IN ('201', '202') THEN talmo_pdv.format_valor_nfce(i.icms_st_mva, 2) END AS "PMVAST_N19",
       CASE WHEN x.st THEN talmo_pdv.format_valor_nfce(i.icms_st_base, 2) END AS "VBCST_N21",
       CASE WHEN x.st THEN talmo_pdv.format_valor_nfce(i.icms_aliquota, 2) END AS "PICMSST_N22",
       CASE WHEN x.st THEN talmo_pdv.format_valor_nfce(i.icms_st_valor, 2) END AS "VICMSST_N23",
       CASE WHEN i.icms_cst IN ('020', '070', '120', '170', '220', '270', '900') AND coalesce(i.icms_reducao_base, 0) <> 0
            THEN talmo_pdv.format_valor_nfce(i.icms_reducao_base, 2) END AS "PREDBC_N14",
       CASE WHEN i.icms_cst IN ('101', '102', '201', '202', '500', '900') THEN i.icms_cst END AS "CSOSN_N12A",
       CASE WHEN i.icms_cst IN ('101', '201', '900') AND coalesce(i.icms_credito_sn_aliquota, 0) <> 0
            THEN talmo_pdv.format_valor_nfce(i.icms_credito_sn_aliquota, 2) END AS "PCREDSN_N29",
       CASE WHEN i.icms_cst IN ('101', '201', '900') AND coalesce(i.icms_credito_sn_valor, 0) <> 0
            THEN talmo_pdv.format_valor_nfce(i.icms_credito_sn_valor, 2) END AS "VCREDICMSSN_N30",
       CASE WHEN x.ipi THEN '999' END AS "CENQ_O06",
       CASE WHEN x.ipi AND i.ipi_valor > 0 THEN right(i.ipi_cst, 2) END AS "CST_O09",
       CASE WHEN x.ipi AND i.ipi_valor > 0 THEN talmo_pdv.format_valor_nfce(i.ipi_base, 2) END AS "vBC_O10",
       CASE WHEN x.ipi AND i.ipi_valor > 0 THEN talmo_pdv.format_valor_nfce(i.ipi_aliquota, 2) END AS "pIPI_O13",
       CASE WHEN x.ipi AND i.ipi_valor > 0 THEN talmo_pdv.format_valor_nfce(i.ipi_valor, 2) END AS "vIPI_O14",
       i.pis_cst AS "CST_Q06",
       CASE WHEN x.pis_aliquota THEN talmo_pdv.format_valor_nfce(i.pis_base, 2) END AS "VBC_Q07",
       CASE WHEN x.pis_aliquota THEN talmo_pdv.format_valor_nfce(i.pis_aliquota, 2) END AS "PPIS_Q08",
       CASE WHEN x.pis_aliquota OR i.pis_cst = '03' THEN talmo_pdv.format_valor_nfce(i.pis_valor, 2) END AS "VPIS_Q09",
       CASE WHEN i.pis_cst = '03' THEN talmo_pdv.format_valor_nfce(i.quantidade, 4) END AS "QBCPROD_Q10",
       CASE WHEN i.pis_cst = '03' THEN talmo_pdv.format_valor_nfce(i.pis_valor, 4) END AS "VALIQPROD_Q11",
       i.cofins_cst AS "CST_S06",
       CASE WHEN x.cofins_aliquota THEN talmo_pdv.format_valor_nfce(i.cofins_base, 2) END AS "VBC_S07",
       CASE WHEN x.cofins_aliquota THEN talmo_pdv.format_valor_nfce(i.cofins_aliquota, 2) END AS "PCOFINS_S08",
       CASE WHEN x.cofins_aliquota OR i.cofins_cst = '03' THEN talmo_pdv.format_valor_nfce(i.cofins_valor, 2) END AS "VCOFINS_S11",
       CASE WHEN i.cofins_cst = '03' THEN talmo_pdv.format_valor_nfce(i.quantidade, 4) END AS "QBCPROD_S09",
       CASE WHEN i.cofins_cst = '03' THEN talmo_pdv.format_valor_nfce(i.cofins_valor, 4) END AS "VALIQPROD_S10",
       CASE WHEN coalesce(i.valor_desconto, 0) + coalesce(i.valor_desconto_venda, 0) <> 0
            THEN talmo_pdv.format_valor_nfce(coalesce(i.valor_desconto, 0) + coalesce(i.valor_desconto_venda, 0), 2)
       END AS "VDESC_I17",
       CASE WHEN coalesce(i.valor_acrescimo, 0) + coalesce(i.valor_acrescimo_venda, 0) <> 0
            THEN talmo_pdv.format_valor_nfce(coalesce(i.valor_acrescimo, 0) + coalesce(i.valor_acrescimo_venda, 0), 2)
       END AS "VOUTRO_I17A",
       1 AS "INDTOT_I17B",
       talmo_pdv.format_valor_nfce(CASE WHEN i.valor_aproximado_tributos > 0 THEN i.valor_aproximado_tributos
                                        ELSE i.valor_total_tributos END, 2) AS "vTotTrib_M02",
       i.id_cupom AS "ID_CUPOM"
  FROM par
  JOIN talmo_pdv.cupom c ON c.id_cupom = par.id_cupom
  JOIN talmo_pdv.cupom_item i ON i.id_cupom = c.id_cupom
  LEFT JOIN talmo_pdv.parametros p ON p.codigo_empresa = c.codigo_empresa
  LEFT JOIN talmo_pdv.produto pd ON pd.codigo_produto = i.codigo_produto
  LEFT JOIN talmo_pdv.classificacao_fiscal cf ON cf.id_classificacao_fiscal = pd.id_classificacao_fiscal
  LEFT JOIN talmo_pdv.natureza_operacao n ON n.id_natureza_operacao = i.id_natureza_operacao
 CROSS JOIN LATERAL (
       SELECT i.icms_cst IN ('000', '010', '020', '030', '040', '041', '050', '051', '060', '070', '090', '100',
                             '110', '120', '130', '140', '141', '150', '151', '160', '170', '190', '200', '210',
                             '220', '230', '240', '241', '250', '251', '260', '270', '290', '101', '102', '201',
                             '202', '500', '900') AS conhecido,
              i.icms_cst BETWEEN '000' AND '290' AND i.icms_cst NOT IN ('101', '102', '201', '202') AS normal,
              i.icms_cst IN ('000', '010', '020', '051', '070', '090', '100', '110', '120', '151', '170', '190',
                             '200', '210', '220', '251', '270', '290', '900') AS tributado,
              i.icms_cst IN ('010', '030', '070', '110', '130', '170', '190', '201', '202', '210', '230', '270',
                             '290', '900') AS st,
              c.tipo_nota <> 'NFCE' AND i.ipi_cst IS NOT NULL AS ipi,
              i.pis_cst IN ('01', '02') OR i.pis_cst NOT IN ('01', '02', '03', '04', '06', '07', '08', '09') AS pis_aliquota,
              i.cofins_cst IN ('01', '02')
              OR i.cofins_cst NOT IN ('01', '02', '03', '04', '06', '07', '08', '09') AS cofins_aliquota) x
 WHERE substr(CASE WHEN c.tipo_nota = 'NFE' THEN p.versao_xml ELSE p.versao_xml_nfce END, 1, 1) <> '3'
 ORDER BY 1
)sql";

// tBand: the longer names before the shorter names they contain (ALELO before ELO, HIPERCARD before HIPER).
const char16_t* const kParteNFCe = uR"sql(
WITH par AS (
  SELECT CAST(:P_ID_CUPOM AS bigint) AS id_cupom, CAST(:PVERSAO_XML AS varchar) AS vx_nfce,
         CAST(:ENVIOU_B25C AS varchar) AS enviou, CAST(:CNPJ_INTERMED AS varchar) AS cnpj_intermed,
         CAST(:EMPRESA AS integer) AS empresa, CAST(:MODELO_DOC AS varchar) AS modelo,
         CAST(:AMBIENTE AS varchar) AS ambiente)
SELECT f.codigo_forma_pgto_sefaz AS "tPag_YA02",
       CASE WHEN f.codigo_forma_pgto_sefaz = '99'
             AND talmo_pdv.nota_tecnica_vigente('2020.006', par.empresa, par.modelo, '1.20', par.ambiente)
            THEN coalesce(nullif(trim(r.descricao), ''), f.desc_meio_pagamento_sefaz) END AS "xPag_YA02a",
       talmo_pdv.format_valor_nfce(r.valor + CASE WHEN x.atual AND f.codigo_forma_pgto_sefaz = '01'
                                                  THEN coalesce(c.valor_troco, 0) ELSE 0 END, 2) AS "vPag_YA03",
       1 AS "tpIntegra_YA04a",
       CASE WHEN talmo_pdv.nota_tecnica_vigente('2020.006', par.empresa, par.modelo, '1.10', par.ambiente)
            THEN CASE WHEN par.enviou = '1' THEN par.cnpj_intermed
                      ELSE nullif(talmo_pdv.so_numero(coalesce(op.cnpj_cpf, rede.cnpj_cpf)), '') END END AS "CNPJ_YA05",
       CASE WHEN x.bandeira IS NULL THEN NULL
            WHEN x.bandeira LIKE '%VISA%' THEN '01'
            WHEN x.bandeira LIKE '%MASTERCARD%' THEN '02'
            WHEN x.bandeira LIKE '%AMERICAN%EXPRESS%' THEN '03'
            WHEN x.bandeira LIKE '%SOROCRED%' THEN '04'
            WHEN x.bandeira LIKE '%DINERS%CLUB%' THEN '05'
            WHEN x.bandeira LIKE '%ALELO%' THEN '10'
            WHEN x.bandeira LIKE '%ELO%' THEN '06'
            WHEN x.bandeira LIKE '%HIPERCARD%' THEN '07'
            WHEN x.bandeira LIKE '%AURA%' THEN '08'
            WHEN x.bandeira LIKE '%CABAL%' THEN '09'
            WHEN x.bandeira LIKE '%BANES CARD%' THEN '11'
            WHEN x.bandeira LIKE '%CALCARD%' THEN '12'
            WHEN x.bandeira LIKE '%CREDZ%' THEN '13'
            WHEN x.bandeira LIKE '%DISCOVER%' THEN '14'
            WHEN x.bandeira LIKE '%GOODCARD%' THEN '15'
            WHEN x.bandeira LIKE '%GREENCARD%' THEN '16'
            WHEN x.bandeira LIKE '%HIPER%' THEN '17'
            WHEN x.bandeira LIKE '%JCB%' THEN '18'
            WHEN x.bandeira LIKE '%MAIS%' THEN '19'
            WHEN x.bandeira LIKE '%MAXVAN%' THEN '20'
            WHEN x.bandeira LIKE '%POLICARD%' THEN '21'
            WHEN x.bandeira LIKE '%REDECOMPRAS%' THEN '22'
            WHEN x.bandeira LIKE '%SODEXO%' THEN '23'
            WHEN x.bandeira LIKE '%VALECARD%' THEN '24'
            WHEN x.bandeira LIKE '%VEROCHEQUE%' THEN '25'
            WHEN x.bandeira LIKE '%VR%' THEN '26'
            WHEN x.bandeira LIKE '%TICKET%' THEN '27'
            ELSE '99' END AS "tBand_YA06",
       CASE WHEN r.tipo_pagamento = 3 THEN nullif(trim(r.autorizacao), '') END AS "cAut_YA07",
       CASE WHEN x.atual AND f.codigo_forma_pgto_sefaz = '01'
            THEN talmo_pdv.format_valor_nfce(coalesce(c.valor_troco, 0), 2) END AS "vTroco_YA09",
       r.id_cupom AS "ID_CUPOM"
  FROM par
  JOIN talmo_pdv.cupom c ON c.id_cupom = par.id_cupom
  JOIN talmo_pdv.cupom_recebimento r ON r.id_cupom = c.id_cupom
  LEFT JOIN talmo_pdv.forma_pagamento f ON f.codigo_forma_pagamento = r.codigo_forma_pagamento
  LEFT JOIN talmo_pdv.operadora_cartao op ON op.id_operadora_cartao = r.id_operadora_cartao
  LEFT JOIN LATERAL (
       SELECT o.cnpj_cpf
         FROM talmo_pdv.operadora_cartao o
        WHERE o.id_rede_cartao = r.id_rede_cartao
          AND nullif(trim(r.administradora), '') IS NOT NULL
          AND upper(o.descricao) LIKE '%' || upper(trim(r.administradora)) || '%'
        ORDER BY o.id_operadora_cartao
        LIMIT 1) rede ON op.id_operadora_cartao IS NULL
 CROSS JOIN LATERAL (
       SELECT substr(coalesce(par.vx_nfce, ''), 1, 1) <> '3' AS atual,
              upper(coalesce(op.descricao, nullif(trim(r.administradora), ''))) AS bandeira) x
 WHERE coalesce(r.origem, 'M') = 'M'
 ORDER BY r.id_cupom_recebimento
)sql";

// Reads no coupon: the values come straight from the parameters, and the constant FIXO serves as
// the key. There is no WHERE, so :ENVIOU_B25C decides whether the columns are filled, not whether
// a row comes back. With '1' the row carries the CNPJ and the profile id; with '0' or NULL the
// CASE has no ELSE and both are NULL, so a reader must test the columns and not the presence of a
// row. The casts are needed because no table column gives these parameters a type. kParteNFCe
// tests the same flag for CNPJ_YA05, so both must be bound alike.
const char16_t* const kParteYB = uR"sql(
SELECT CASE WHEN CAST(:ENVIOU_B25C AS varchar) = '1' THEN CAST(:CNPJ_INTERMED AS varchar) END AS "CNPJ_YB02",
       CASE WHEN CAST(:ENVIOU_B25C AS varchar) = '1' THEN CAST(:ID_PERFIL AS varchar) END AS "idCadIntTran_YB03",
       'FIXO' AS "CHAVE"
  FROM talmo.dual
)sql";

// Gives the change of the whole coupon, whatever the layout version or the forms of payment. That
// differs from vTroco_YA09 in kParteNFCe, which is filled per payment, and just for form code 01
// under a layout version that does not start with 3. A NULL valor_troco counts as 0 and is
// formatted with two decimals like any other amount; an unknown coupon id gives no row at all, not
// a row with zero.
const char16_t* const kTagsNFCeExtra = uR"sql(
SELECT talmo_pdv.format_valor_nfce(coalesce(c.valor_troco, 0), 2) AS "ValorTroco",
       c.id_cupom AS "ID_CUPOM"
  FROM talmo_pdv.cupom c
 WHERE c.id_cupom = :P_ID_CUPOM
)sql";

} // namespace

// Finds the row whose name equals the argument, makes a query of that name on the row's connection
// and gives it the SQL. The comparison is exact and case-sensitive, so q_tagsnfce is an error
// although Q_TagsNFCe exists. Each call builds a new object owned by the caller, so two callers do
// not share one query object; the caller binds the parameters that the SQL names and then opens
// it. Nothing here checks that the coupon exists: for the queries filtered by coupon a missing one
// shows up later as an empty result, or as a NULL EXISTE in the CST 900 check.
std::unique_ptr<db::Query> tagQueryNFCe(const QString& name)
{
    // Built once and shared by all calls; it just points at literals, which live as long as the
    // program. A new query needs its constant above and a row here, with the flag that matches the
    // tables it reads. Names must stay distinct, since the search stops at the first match and a
    // second row with the same name would not be reached.
    static const struct {
        // Compared as Latin-1 against the requested name and used for nothing else, since the
        // db::Query is given the caller's string. Plain ASCII names keep that comparison exact.
        const char* name;
        // A zero-terminated UTF-16 literal: QString::fromUtf16 is given no length and reads up to
        // the terminator, so this must not point at an unterminated buffer.
        const char16_t* sql;
        // True for queries on the point-of-sale schema, which run on kConexaoPDV. Q_Parte_YB is
        // the one false entry: it reads talmo.dual and its own parameters, so it can run on
        // Data_Base without the point-of-sale connection being touched.
        bool pdv;
    } queries[] = {
        {"Q_existeCST900_NFCe", kExisteCST900, true},   {"Q_TagsNFCe", kTagsNFCe, true},
        {"Q_TagsNFCe_Soma_Totais", kTagsNFCeSomaTotais, true}, {"Q_TagsNFCeItem", kTagsNFCeItem, true},
        {"Q_ParteNFCe", kParteNFCe, true},              {"Q_Parte_YB", kParteYB, false},
        {"Q_TagsNFCeExtra", kTagsNFCeExtra, true},
    };
    // A plain scan is enough for seven rows. The first match returns from inside the loop, so
    // getting past the loop means that the name is unknown.
    for (const auto& q : queries)
        if (name == QLatin1String(q.name)) {
            // The returned object is not used: the query below refers to its connection by name,
            // so the connection has to be prepared before the query is made. For a Data_Base query
            // the call is skipped, and a point-of-sale database that cannot be reached does not
            // stop it.
            if (q.pdv)
                conexaoPDV();
            // The connection is fixed here by name and must suit the SQL: the talmo_pdv tables are
            // asked for on kConexaoPDV, while the YB query goes to Data_Base.
            auto query = std::make_unique<db::Query>(name, q.pdv ? kConexaoPDV : QStringLiteral("Data_Base"));
            // Set before the caller binds anything, as the parameters are named in this text. Two
            // of the literals hold SQL comments opened by two hyphens, which end at their line
            // break, so the text must keep its lines or lose those comments first; joined into one
            // line, the rest of the statement would be commented out.
            query->setSql(db::sqlLines(QString::fromUtf16(q.sql)));
            // Ownership passes to the caller with the query still closed; the values bound later
            // decide which coupon it reads.
            return query;
        }
    // A wrong name is an error of the calling code, so it is raised with the name in the message.
    // The caller gets either a query or an exception and has no null to test for.
    throw std::invalid_argument("tagQueryNFCe: unknown query " + name.toStdString());
}

} // namespace edoc
