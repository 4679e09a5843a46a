// The item tag queries of the NFe, on the items of talmo_nfe.vw_item_nfe2 (amounts as text with a decimal
// point; a zero amount is the text "0.00"). The ICMS fields follow the item's ICMS code: the origin digit and
// the CST, or a CSOSN (300, 400 and 500 only for a company in the simplified regime). The layout branch is the
// first character of versao_xml, "3" the layout 3.10, as for the note.
#include "edoc/kinds/nfe/nfe_tx2_builder.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include <stdexcept>
#include <utility>

namespace edoc {
namespace {

// One row per item, built by LATERAL steps that later ones read: x the layout, t the technical
// notes, e the packaging, d the recipient, c0 to c the ICMS flags, p PIS and COFINS. Code "010"
// splits into origin "0" and CST "10"; cst_grupo is null for a CSOSN, so its coalesced group tests
// turn false. Outside layout 3 the FCP share leaves the ICMS: rate 18 with FCP 2 is sent as
// 16.0000. Under the packaging rule, 24 units at 2.50 in boxes of 12 become 2.0000 "CX" at
// 30.0000000000. Items are renumbered from 1, closing gaps in numero_item.
const char16_t* const kItem = uR"sql(
WITH par AS (
  SELECT CAST(:id_nota_fiscal AS bigint) AS id_nota, coalesce(nullif(CAST(:MODELO_DOC AS varchar), ''), '55') AS modelo,
         CAST(:AMBIENTE AS varchar) AS ambiente, CAST(:EMPRESA AS integer) AS empresa)
SELECT row_number() OVER (ORDER BY i.numero_item, i.id_item_nota) AS "nItem_H02",
       i.codigo_produto AS "cProd_I02",
       CASE WHEN x.l3 THEN coalesce(nullif(i.ean, ''), ' ')
            WHEN e.embalagem THEN coalesce(e.ean14, nullif(i.ean, ''), 'SEM GTIN')
            ELSE coalesce(nullif(i.dun14, ''), nullif(i.ean, ''), 'SEM GTIN') END AS "cEAN_I03",
       CASE WHEN t.nt2020005 THEN nullif(i.codigo_barras, '') END AS "cBarra_I03a",
       CASE WHEN nullif(trim(i.codigo_item_cliente), '') IS NOT NULL THEN trim(i.codigo_item_cliente) || ' - ' || i.descricao
            ELSE i.descricao END AS "xProd_I04",
       i.ncm AS "NCM_I05",
       nullif(trim(i.cest), '') AS "CEST_I05c",
       CASE WHEN NOT x.l3 AND nullif(trim(i.cest), '') IS NOT NULL THEN 'S' END AS "indEscala_I05d",
       NULL::varchar AS "CNPJFab_I05e",
       CASE WHEN NOT x.l3 THEN nullif(trim(i.codigo_beneficio), '') END AS "cBenef_I05f",
       NULL::varchar AS "EXTIPI_I06",
       i.cfop AS "CFOP_I08",
       CASE WHEN x.l3 THEN i.unidade WHEN e.embalagem THEN 'CX'
            ELSE coalesce(nullif(i.unidade_comercial, ''), i.unidade) END AS "uCom_I09",
       CASE WHEN i.tipo_devolucao = 'V' THEN '0'
            WHEN x.l3 THEN i.quantidade
            WHEN e.embalagem THEN to_char(i.quantidade::numeric / e.qtde_embalagem, 'FM99999999990.0000')
            ELSE coalesce(i.quantidade_comercial, i.quantidade) END AS "qCom_I10",
       CASE WHEN x.l3 THEN i.valor_unitario
            WHEN e.embalagem THEN to_char(i.valor_unitario::numeric * e.qtde_embalagem, 'FM99999999990.0000000000')
            ELSE coalesce(i.valor_unitario_comercial, i.valor_unitario) END AS "vUnCom_I10a",
       CASE WHEN i.origem = 'A' AND coalesce(i.valor_desconto::numeric, 0) > 0
            THEN to_char(i.quantidade::numeric * i.valor_unitario::numeric, 'FM999999999999990.00')
            ELSE i.valor_total END AS "vProd_I11",
       CASE WHEN x.l3 THEN coalesce(nullif(i.ean, ''), ' ') ELSE coalesce(nullif(i.ean, ''), 'SEM GTIN') END AS "cEANTrib_I12",
       CASE WHEN t.nt2020005 THEN nullif(i.codigo_barras, '') END AS "cBarraTrib_I71",
       coalesce(nullif(i.unidade_tributavel, ''), i.unidade) AS "uTrib_I13",
       CASE WHEN i.tipo_devolucao = 'V' THEN '0' ELSE coalesce(i.quantidade_tributavel, i.quantidade) END AS "qTrib_I14",
       coalesce(i.valor_unitario_tributavel, i.valor_unitario) AS "vUnTrib_I14a",
       nullif(i.valor_frete, '0.00') AS "vFrete_I15",
       i.valor_seguro AS "vSeg_I16",
       i.valor_desconto AS "vDesc_I17",
       i.valor_outros AS "vOutro_I17a",
       coalesce(i.indicador_total, 1) AS "indTot_I17b",
       nullif(i.perc_devolucao, '0.00') AS "pDevol_UA02",
       nullif(i.valor_ipi_devolvido, '0.00') AS "vIPIDevol_UA04",
       nullif(trim(i.informacoes_adicionais), '') AS "infAdProd_V01",
       CASE WHEN c.csosn_simples THEN '0' WHEN c.orig = '9' THEN '0' ELSE c.orig END AS "orig_N11",
       CASE WHEN NOT c.csosn_simples THEN c.cst END AS "CST_N12",
       CASE WHEN c.code IN ('002', '015', '053', '061') OR coalesce(c.cst_grupo = ANY('{30,40,41,50,60}'::text[]), false) THEN NULL
            ELSE i.modalidade_bc END AS "modBC_N13",
       CASE WHEN c.icms THEN i.base_icms END AS "vBC_N15",
       CASE WHEN c.icms THEN
         CASE WHEN x.l3 THEN i.aliquota_icms
              ELSE to_char(i.aliquota_icms::numeric - coalesce(i.perc_fcp::numeric, 0), 'FM99990.0000') END
       END AS "pICMS_N16",
       CASE WHEN c.icms THEN
         CASE WHEN x.l3 THEN i.valor_icms
              ELSE to_char(i.valor_icms::numeric - coalesce(i.valor_fcp::numeric, 0), 'FM999999999999990.00') END
       END AS "vICMS_N17",
       CASE WHEN c.fcp AND coalesce(c.cst_grupo = ANY('{10,20,51,70,90}'::text[]), false) THEN i.base_fcp END AS "vBCFCP_N17a",
       CASE WHEN c.fcp AND coalesce(c.cst_grupo = ANY('{00,10,20,51,70,90}'::text[]), false) THEN i.perc_fcp END AS "pFCP_N17b",
       CASE WHEN c.fcp AND coalesce(c.cst_grupo = ANY('{00,10,20,51,70,90}'::text[]), false) THEN i.valor_fcp END AS "vFCP_N17c",
       CASE WHEN NOT x.l3 AND coalesce(c.cst_grupo = ANY('{10,30,70,90}'::text[]), false) THEN i.base_fcp_st END AS "vBCFCPST_N23a",
       CASE WHEN NOT x.l3 AND coalesce(c.cst_grupo = ANY('{10,30,70,90}'::text[]), false) THEN i.perc_fcp_st END AS "pFCPST_N23b",
       CASE WHEN NOT x.l3 AND coalesce(c.cst_grupo = ANY('{10,30,70,90}'::text[]), false) THEN i.valor_fcp_st END AS "vFCPST_N23d",
       CASE WHEN NOT x.l3 AND coalesce(c.cst_grupo = ANY('{60}'::text[]), false) THEN i.aliquota_st_consumidor END AS "pST_N26a",
       CASE WHEN NOT x.l3 AND coalesce(c.cst_grupo = ANY('{60}'::text[]), false) THEN i.valor_icms_substituto END AS "vICMSSubstituto_N26b",
       CASE WHEN NOT x.l3 AND coalesce(c.cst_grupo = ANY('{60}'::text[]), false) THEN i.base_fcp_st_retido END AS "vBCFCPSTRet_N27a",
       CASE WHEN NOT x.l3 AND coalesce(c.cst_grupo = ANY('{60}'::text[]), false) THEN i.perc_fcp_st_retido END AS "pFCPSTRet_N27b",
       CASE WHEN NOT x.l3 AND coalesce(c.cst_grupo = ANY('{60}'::text[]), false) THEN i.valor_fcp_st_retido END AS "vFCPSTRet_N27d",
       CASE WHEN NOT x.l3 AND coalesce(c.cst_grupo = ANY('{20,30,40,41,50,70,90}'::text[]), false) AND c.desonerado THEN i.valor_icms_desonerado END
         AS "vICMSDeson_N28a",
       CASE WHEN c.mono AND c.code IN ('002', '015', '053') AND i.valor_icms_mono IS NOT NULL THEN i.quantidade_bc_mono END
         AS "qBCMono_N37a",
       CASE WHEN c.mono AND c.code IN ('002', '015', '053') AND i.valor_icms_mono IS NOT NULL THEN i.aliquota_adrem_mono END
         AS "adRemICMS_N38",
       CASE WHEN c.mono AND c.code IN ('002', '015', '053') AND i.valor_icms_mono IS NOT NULL THEN i.valor_icms_mono END
         AS "vICMSMono_N39",
       CASE WHEN c.st THEN i.modalidade_bc_st END AS "modBCST_N18",
       CASE WHEN NOT x.l3 AND c.st AND i.modalidade_bc_st = 4 THEN nullif(i.margem_st, '0.0000') END AS "pMVAST_N19",
       CASE WHEN c.st AND i.valor_st IS NOT NULL THEN i.base_st END AS "vBCST_N21",
       CASE WHEN c.st AND i.valor_st IS NOT NULL THEN
         CASE WHEN x.l3 THEN i.aliquota_st
              ELSE to_char(i.aliquota_st::numeric - coalesce(i.perc_fcp_st::numeric, 0), 'FM99990.0000') END
       END AS "pICMSST_N22",
       CASE WHEN c.st THEN
         CASE WHEN x.l3 THEN i.valor_st
              ELSE to_char(i.valor_st::numeric - coalesce(i.valor_fcp_st::numeric, 0), 'FM999999999999990.00') END
       END AS "vICMSST_N23",
       CASE WHEN c.reten THEN i.quantidade_bc_mono_reten END AS "qBCMonoReten_N39a",
       CASE WHEN c.reten THEN i.aliquota_adrem_mono_reten END AS "adRemICMSReten_N40",
       CASE WHEN c.reten THEN i.valor_icms_mono_reten END AS "vICMSMonoReten_N41",
       CASE WHEN c.reten THEN i.perc_reducao_adrem END AS "pRedAdRem_N47",
       CASE WHEN c.reten THEN i.motivo_reducao_adrem END AS "motRedAdRem_N48",
       CASE WHEN coalesce(c.cst_grupo = ANY('{20,51,70,90}'::text[]), false) OR c.code = '900' THEN nullif(i.reducao_bc, '0.00') END AS "pRedBC_N14",
       CASE WHEN coalesce(c.cst_grupo = ANY('{30,70,90}'::text[]), false) OR c.code = '900' THEN nullif(i.reducao_bc_st, '0.00') END AS "pRedBCST_N20",
       CASE WHEN x.l3 THEN CASE WHEN coalesce(c.cst_grupo = ANY('{20,30,40,41,50,51,70,90}'::text[]), false) AND c.desonerado THEN i.motivo_desoneracao END
            WHEN c.desonerado AND (coalesce(c.cst_grupo = ANY('{30,40,41,51}'::text[]), false) OR c.code = '090'
                                   OR (nullif(trim(i.codigo_beneficio), '') IS NOT NULL AND i.motivo_desoneracao IS NOT NULL))
            THEN i.motivo_desoneracao END AS "motDesICMS_N28",
       CASE WHEN NOT x.l3 AND t.nt2023004 AND coalesce(c.cst_grupo = ANY('{20,30,40,41,50,51,70,90}'::text[]), false) AND c.desonerado
            THEN CASE WHEN i.motivo_desoneracao = 7 THEN 1 ELSE 0 END END AS "indDeduzDeson_N28b",
       CASE WHEN c.diferido AND coalesce(i.reducao_bc::numeric, 0) > 0 AND t.nt2019001
            THEN coalesce(nullif(n.codigo_ajuste_apuracao_df, ''), '0') END AS "cBenefRBC_N14a",
       CASE WHEN c.diferido THEN coalesce(i.valor_icms_operacao, '0') END AS "VICMSOP_N16A",
       CASE WHEN c.diferido THEN coalesce(i.perc_diferimento, '0') END AS "PDIF_N16B",
       CASE WHEN c.diferido THEN coalesce(i.valor_icms_diferido, '0') END AS "VICMSDIF_N16C",
       CASE WHEN c.mono AND c.code = '053' THEN i.valor_icms_mono_operacao END AS "vICMSMonoOP_N41a",
       CASE WHEN c.mono AND c.code = '053' THEN i.perc_diferimento_mono END AS "pDif_n42",
       CASE WHEN c.mono AND c.code = '053' THEN i.valor_icms_mono_diferido END AS "vICMSMonoDif_N43",
       CASE WHEN coalesce(c.cst_grupo = ANY('{60}'::text[]), false) THEN
         CASE WHEN x.l3 THEN coalesce(i.base_st, '0.00') ELSE coalesce(i.base_st_retido, '0.00') END END AS "vBCSTRet_N26",
       CASE WHEN coalesce(c.cst_grupo = ANY('{60}'::text[]), false) THEN
         CASE WHEN x.l3 THEN coalesce(i.valor_st, '0.00') ELSE coalesce(i.valor_st_retido, '0.00') END END AS "vICMSSTRet_N27",
       CASE WHEN coalesce(c.cst_grupo = ANY('{60}'::text[]), false) THEN
         CASE WHEN x.l3 THEN '0.00' ELSE coalesce(i.base_st_destino, '0.00') END END AS "vBCSTDest_N31",
       CASE WHEN coalesce(c.cst_grupo = ANY('{60}'::text[]), false) THEN
         CASE WHEN x.l3 THEN '0.00' ELSE coalesce(i.valor_st_destino, '0.00') END END AS "vICMSSTDest_N32",
       CASE WHEN x.l3 AND c.desonerado THEN i.valor_icms_desonerado END AS "vICMSDeson_N27a",
       CASE WHEN c.mono AND c.code = '061' THEN i.quantidade_bc_mono_ret END AS "qBCMonoRet_N43a",
       CASE WHEN c.mono AND c.code = '061' THEN i.aliquota_adrem_mono_ret END AS "adRemICMSRet_N44",
       CASE WHEN c.mono AND c.code = '061' THEN i.valor_icms_mono_ret END AS "vICMSMonoRet_N45",
       CASE WHEN c.code IN ('101', '102', '201', '202', '900') OR c.csosn_simples THEN c.code END AS "CSOSN_N12a",
       CASE WHEN c.code IN ('101', '201', '900') THEN nullif(i.aliquota_icms, '0.0000') END AS "pCredSN_N29",
       CASE WHEN c.code IN ('101', '201', '900') THEN nullif(i.valor_icms, '0.00') END AS "vCredICMSSN_N30",
       lpad(i.codigo_enquadramento_ipi, 3, '0') AS "cEnq_O06",
       i.cst_ipi AS "CST_O09",
       CASE WHEN i.tag_ipi = '07' THEN i.base_ipi END AS "vBC_O10",
       CASE WHEN i.tag_ipi = '07' THEN i.aliquota_ipi END AS "pIPI_O13",
       CASE WHEN i.tag_ipi = '07' THEN i.valor_ipi END AS "vIPI_O14",
       CASE WHEN c.ii THEN i.base_ii END AS "vBC_P02",
       CASE WHEN c.ii THEN i.despesas_aduaneiras END AS "vDespAdu_P03",
       CASE WHEN c.ii THEN i.valor_ii END AS "vII_P04",
       CASE WHEN c.ii THEN i.valor_iof END AS "vIOF_P05",
       i.cst_pis AS "CST_Q06",
       CASE WHEN p.base THEN i.base_pis END AS "vBC_Q07",
       CASE WHEN p.base THEN i.aliquota_pis END AS "pPis_Q08",
       CASE WHEN p.valor THEN i.valor_pis END AS "vPIS_Q09",
       CASE WHEN i.cst_pis = '03' THEN i.quantidade END AS "qBCProd_Q10",
       CASE WHEN i.cst_pis = '03' THEN to_char(i.valor_pis::numeric, 'FM99999999990.0000') END AS "vAliqProd_Q11",
       i.cst_cofins AS "CST_S06",
       CASE WHEN p.base_cofins THEN i.base_cofins END AS "vBC_S07",
       CASE WHEN p.base_cofins THEN i.aliquota_cofins END AS "pcofins_S08",
       CASE WHEN p.valor_cofins THEN i.valor_cofins END AS "vcofins_S11",
       CASE WHEN i.cst_cofins = '03' THEN i.quantidade END AS "qBCProd_S09",
       CASE WHEN i.cst_cofins = '03' THEN to_char(i.valor_cofins::numeric, 'FM99999999990.0000') END AS "vAliqProd_S10",
       NULL::varchar AS "cProdANP_L102",
       NULL::varchar AS "UFCons_L120",
       coalesce(i.valor_total_tributos, '0') AS "vTotTrib_M02",
       CASE WHEN c.anp THEN coalesce(nullif(i.uf_consumo, ''), v.dest_uf) END AS "UFCons_LA06",
       CASE WHEN c.anp THEN i.codigo_anp END AS "cProdANP_LA02",
       CASE WHEN c.anp THEN nullif(trim(i.descricao_anp), '') END AS "descANP_LA03",
       CASE WHEN c.anp THEN i.perc_biodiesel END AS "pBio_LA17",
       nullif(trim(i.numero_recopi), '') AS "nRECOPI_LB01",
       CASE WHEN c.na THEN i.base_uf_destino END AS "vBCUFDest_NA03",
       CASE WHEN c.na AND NOT x.l3 AND coalesce(i.valor_fcp_uf_destino, '0.00') <> '0.00' THEN i.base_uf_destino END
         AS "vBCFCPUfDest_NA04",
       CASE WHEN c.na THEN i.perc_fcp_uf_destino END AS "pFCPUFDest_NA05",
       CASE WHEN c.na THEN i.aliquota_interna_uf_destino END AS "pICMSUFDest_NA07",
       CASE WHEN c.na THEN i.aliquota_interestadual END AS "pICMSInter_NA09",
       CASE WHEN c.na THEN i.perc_partilha END AS "pICMSInterPart_NA11",
       CASE WHEN c.na THEN i.valor_fcp_uf_destino END AS "vFCPUFDest_NA13",
       CASE WHEN c.na THEN i.valor_icms_uf_destino END AS "vICMSUFDest_NA15",
       CASE WHEN c.na THEN i.valor_icms_uf_remetente END AS "vICMSUFRemet_NA17",
       NULL::varchar AS "xPED_I30",
       NULL::varchar AS "nItemPed_I31",
       nullif(substr(trim(i.pedido_cliente), 1, 15), '') AS "xPED_I60",
       to_char(coalesce(i.item_pedido_cliente, row_number() OVER (ORDER BY i.numero_item, i.id_item_nota)), 'FM000000')
         AS "nItemPed_I61",
       i.id_item_nota
  FROM par
  JOIN talmo_nfe.vw_item_nfe2 i ON i.id_nota_fiscal = par.id_nota
  JOIN talmo_nfe.nota_fiscal n ON n.id_nota_fiscal = i.id_nota_fiscal
  JOIN talmo_nfe.vw_nfe2 v ON v.id_nota_fiscal = i.id_nota_fiscal
  JOIN talmo_fis.empresa em ON em.codigo_empresa = n.codigo_empresa
  LEFT JOIN talmo_nfe.parametros pp ON pp.codigo_empresa = n.codigo_empresa
  LEFT JOIN talmo_ven.produto pr ON pr.codigo_material = i.codigo_material
 CROSS JOIN LATERAL (SELECT coalesce(substr(pp.versao_xml, 1, 1) = '3', false) AS l3) x
 CROSS JOIN LATERAL (
       SELECT talmo_pdv.nota_tecnica_vigente('2020.005', par.empresa, par.modelo, '1.00', par.ambiente) AS nt2020005,
              talmo_pdv.nota_tecnica_vigente('2023.004', par.empresa, par.modelo, '1.11', par.ambiente) AS nt2023004,
              talmo_pdv.nota_tecnica_vigente('2019.001', par.empresa, par.modelo, '1.62', par.ambiente) AS nt2019001) t
 -- the packaging rule of one installation: sent by package, with the package's EAN-14 when it checks
 CROSS JOIN LATERAL (
       SELECT NOT x.l3 AND coalesce((SELECT max(name) FROM talmo.parameters), '') = 'ZKWDUNE'
                AND coalesce(pr.apuracao_quantidade_expedida, 0) > 0 AND coalesce(pr.quantidade_embalagem, 0) > 1
                AS embalagem,
              pr.quantidade_embalagem AS qtde_embalagem,
              (SELECT max(pe.ean) FROM talmo_ven.produto_ean pe
                WHERE pe.sequencial_produto = pr.sequencial_produto AND pe.codigo_empresa = n.codigo_empresa
                  AND pe.padrao = '14' AND talmo.valida_gtin(pe.ean) = 1) AS ean14) e
 CROSS JOIN LATERAL (
       SELECT coalesce(v.dest_consumidor_final, 0) = 1 OR coalesce(v.valor_icms_uf_dest, 0) > 0
                OR coalesce(v.dest_nao_contribuinte, 0) = 1 OR v.dest_uf = 'EX'
                OR upper(trim(v.dest_inscricao_estadual)) = 'ISENTO'
                OR nullif(trim(v.dest_inscricao_estadual), '') IS NULL AS consumidor_final,
              CASE WHEN coalesce(v.dest_nao_contribuinte, 0) = 1 OR v.dest_uf = 'EX' THEN 9
                   WHEN upper(trim(v.dest_inscricao_estadual)) = 'ISENTO' THEN 2
                   WHEN nullif(trim(v.dest_inscricao_estadual), '') IS NULL THEN 9
                   ELSE 1 END AS ind_ie,
              CASE WHEN v.dest_uf = 'EX' THEN 3 WHEN v.dest_uf = v.emitente_uf THEN 1 ELSE 2 END AS id_dest) d
 CROSS JOIN LATERAL (
       SELECT coalesce(i.tag_icms, '') AS code,
              substr(coalesce(i.tag_icms, ''), 1, 1) AS orig,
              substr(coalesce(i.tag_icms, ''), 2, 2) AS cst0,
              em.regime_tributario = 1 AND i.tag_icms IN ('101', '102', '103', '201', '202', '203', '300', '400', '500', '900')
                AS csosn_simples,
              i.tag_icms IN ('101', '102', '201', '202', '900')
                OR (em.regime_tributario = 1 AND i.tag_icms IN ('103', '203', '300', '400', '500')) AS csosn) c0
 CROSS JOIN LATERAL (
       SELECT c0.*,
              CASE WHEN c0.csosn THEN NULL ELSE c0.cst0 END AS cst,
              d.consumidor_final AND d.ind_ie = 9 AND d.id_dest = 2 AS na_base) c1
 CROSS JOIN LATERAL (
       SELECT c1.code, c1.orig, c1.csosn_simples,
              CASE WHEN c1.csosn_simples THEN NULL ELSE c1.cst0 END AS cst,
              (c1.cst IS NOT NULL AND c1.cst IN ('00', '10', '20', '51', '70', '90') OR c1.code = '900')
                AND NOT (c1.cst = '51' AND coalesce(i.base_icms, '0.00') = '0.00') AS icms,
              NOT x.l3 AND coalesce(i.perc_fcp::numeric, 0) <> 0
                AND NOT (d.consumidor_final AND d.ind_ie = 9 AND d.id_dest = 2) AS fcp,
              c1.cst IS NOT NULL AND c1.cst IN ('10', '30', '70', '90') OR c1.code IN ('203', '900') AS st,
              i.valor_icms_desonerado IS NOT NULL AS desonerado,
              NOT x.l3 AND c1.code = '051' AND coalesce(i.valor_icms_diferido::numeric, 0) > 0 AS diferido,
              coalesce(i.tributacao_monofasica, 0) = 1 AS mono,
              coalesce(i.tributacao_monofasica, 0) = 1 AND c1.code = '015' AND i.valor_icms_mono_reten IS NOT NULL AS reten,
              coalesce(i.valor_ii::numeric, 0) <> 0 AS ii,
              coalesce(i.codigo_anp, 0) <> 0 AS anp,
              CASE WHEN x.l3 THEN coalesce(i.aliquota_interna_uf_destino::numeric, 0) > 0
                   ELSE c1.na_base AND coalesce(i.aliquota_interna_uf_destino::numeric, 0) > 0 END AS na,
              c1.cst AS cst_grupo) c
 CROSS JOIN LATERAL (
       SELECT i.cst_pis IN ('01', '02') OR i.cst_pis NOT IN ('01', '02', '03', '04', '06', '07', '08', '09') AS base,
              i.cst_pis IN ('01', '02', '03') OR i.cst_pis NOT IN ('01', '02', '03', '04', '06', '07', '08', '09') AS valor,
              i.cst_cofins IN ('01', '02') OR i.cst_cofins NOT IN ('01', '02', '03', '04', '06', '07', '08', '09')
                AS base_cofins,
              i.cst_cofins IN ('01', '02', '03')
                OR i.cst_cofins NOT IN ('01', '02', '03', '04', '06', '07', '08', '09') AS valor_cofins) p
 ORDER BY i.numero_item, i.id_item_nota
)sql";


// The first import declaration of an input item's record.
const char16_t* const kDI = uR"sql(
WITH par AS (
  SELECT CAST(:id_item_nota AS bigint) AS id_item, coalesce(nullif(CAST(:MODELO_DOC AS varchar), ''), '55') AS modelo,
         CAST(:AMBIENTE AS varchar) AS ambiente)
SELECT di.numero_di AS "nDI_I19",
       to_char(di.data_desembaraco, 'YYYY-MM-DD') AS "dDI_I20",
       di.local_desembaraco AS "xLocDesemb_I21",
       di.uf_desembaraco AS "UFDesemb_I22",
       to_char(di.data_desembaraco, 'YYYY-MM-DD') AS "dDesemb_I23",
       CASE WHEN coalesce(di.tipo_intermedio, 1) <> 1 AND NOT (t.nt2023004 AND ci.uf = 'EX') THEN ci.uf END AS "ufTerceiro_I23e",
       di.via_transporte AS "tpViaTransp_I23a",
       CASE WHEN di.via_transporte = 1 THEN to_char(coalesce(di.despesas_aduaneiras, 0), 'FM99990.00') END AS "vAFRMM_I23b",
       di.tipo_intermedio AS "tpIntermedio_I23c",
       CASE WHEN coalesce(di.tipo_intermedio, 1) <> 1 AND (NOT t.nt2023004 OR ex.tipo_pessoa = 'J')
            THEN nullif(talmo.so_numero(ex.cpf_cnpj), '') END AS "cnpj_I23d",
       CASE WHEN coalesce(di.tipo_intermedio, 1) <> 1 AND t.nt2023004 AND ex.tipo_pessoa = 'F'
            THEN nullif(talmo.so_numero(ex.cpf_cnpj), '') END AS "CPF_I23d1",
       di.id_entidade_exportador AS "cExportador_I24",
       i.id_item_nota
  FROM par
  JOIN talmo_nfe.item_nota i ON i.id_item_nota = par.id_item
  JOIN talmo_nfe.nota_fiscal n ON n.id_nota_fiscal = i.id_nota_fiscal
  JOIN talmo_mat.item_entrada_di di ON di.sequencial_item_entrada = i.sequencial_item_entrada
  LEFT JOIN talmo_ven.entidade ex ON ex.id_entidade = di.id_entidade_exportador
  LEFT JOIN talmo_fin.cep cp ON cp.cep = di.cep_intermediario
  LEFT JOIN talmo_fin.cidade ci ON ci.id_cidade = cp.codigo_cidade
 CROSS JOIN LATERAL (SELECT talmo_pdv.nota_tecnica_vigente('2023.004', n.codigo_empresa, par.modelo, '1.11', par.ambiente)
                            AS nt2023004) t
 WHERE n.tipo_documento = 0
   AND nullif(trim(di.numero_di), '') IS NOT NULL
 ORDER BY di.id_item_entrada_di
)sql";

// The additions of that declaration.
const char16_t* const kDIAdicoes = uR"sql(
SELECT a.numero_adicao AS "nAdicao_I26",
       row_number() OVER (ORDER BY a.numero_adicao, a.id_item_entrada_di_adicao) AS "nSeqAdic_I27",
       a.codigo_fabricante AS "cFabricante_I28",
       CASE WHEN coalesce(a.valor_desconto, 0) <> 0 THEN to_char(a.valor_desconto, 'FM999999999999990.00') END AS "vDescDI_I29",
       nullif(trim(i.numero_drawback), '') AS "nDraw_I29a",
       a.id_item_entrada_di_adicao AS chave
  FROM talmo_nfe.item_nota i
  JOIN talmo_mat.item_entrada_di_adicao a ON a.id_item_entrada_di =
         (SELECT min(di.id_item_entrada_di) FROM talmo_mat.item_entrada_di di
           WHERE di.sequencial_item_entrada = i.sequencial_item_entrada AND nullif(trim(di.numero_di), '') IS NOT NULL)
 WHERE i.id_item_nota = CAST(:id_item_nota AS bigint)
 ORDER BY a.numero_adicao, a.id_item_entrada_di_adicao
)sql";

// The presumed credit of an item (current layout, from technical note 2019.001 version 1.62).
const char16_t* const kCredPresumido = uR"sql(
SELECT i.codigo_credito_presumido AS "cCredPresumido_I05h",
       to_char(i.perc_credito_presumido, 'FM990.0000') AS "pCredPresumido_I05i",
       to_char(i.valor_credito_presumido, 'FM999999999999990.00') AS "vCredPresumido_I05j",
       i.id_item_nota
  FROM talmo_nfe.item_nota i
  JOIN talmo_nfe.nota_fiscal n ON n.id_nota_fiscal = i.id_nota_fiscal
  LEFT JOIN talmo_nfe.parametros pp ON pp.codigo_empresa = n.codigo_empresa
 WHERE i.id_item_nota = CAST(:id_item_nota AS bigint)
   AND coalesce(i.valor_credito_presumido, 0) > 0
   AND NOT coalesce(substr(pp.versao_xml, 1, 1) = '3', false)
   AND talmo_pdv.nota_tecnica_vigente('2019.001', n.codigo_empresa, coalesce(nullif(CAST(:MODELO_DOC AS varchar), ''), '55'),
                                      '1.62', CAST(:AMBIENTE AS varchar))
)sql";

// The drawback and export registration of the order item's container product.
const char16_t* const kItemExportacao = uR"sql(
SELECT nullif(trim(e.numero_drawback), '') AS "nDraw_I51",
       nullif(trim(e.numero_registro_exportacao), '') AS "nRE_I53",
       NULL::varchar AS "chNFe_I54",
       NULL::varchar AS "qExport_I55",
       i.id_item_nota
  FROM talmo_nfe.item_nota i
  JOIN talmo_mat.nota_saida ns ON ns.id_nota_fiscal = i.id_nota_fiscal
  JOIN talmo_ven.item_pedido ip ON ip.sequencial_pedido = ns.sequencial_pedido
  JOIN talmo_ven.item_pedido_exportacao e ON e.sequencial_item_pedido = ip.sequencial_item_pedido
 WHERE i.id_item_nota = CAST(:id_item_nota AS bigint)
   AND (ip.codigo_material = i.codigo_material OR e.codigo_material_faturamento = i.codigo_material)
 ORDER BY e.id_item_pedido_exportacao
)sql";

// Indirect export: per entry note the registration, its key and the quantity. Batch shipments carry their
// own quantities; an order's indirect-export containers (and, for a return, those of the order it gives
// back) share the item's quantity equally, truncated to four decimals, the rest on the first row.
const char16_t* const kDetExportIndireta = uR"sql(
WITH it AS (
  SELECT i.id_item_nota, i.codigo_material, i.quantidade, n.id_nota_fiscal, n.tipo_documento,
         coalesce(n.finalidade, 1) AS finalidade, ns.sequencial_pedido,
         coalesce(cp.sub_operacao = 'EXP', false) AS exportacao
    FROM talmo_nfe.item_nota i
    JOIN talmo_nfe.nota_fiscal n ON n.id_nota_fiscal = i.id_nota_fiscal
    LEFT JOIN talmo_mat.nota_saida ns ON ns.id_nota_fiscal = n.id_nota_fiscal
    LEFT JOIN talmo_ven.categoria_pedido cp ON cp.sequencial_categoria_pedido = n.categoria
   WHERE i.id_item_nota = CAST(:id_item_nota AS bigint)),
lotes AS (
  SELECT 1 AS ordem, l.id_venda_exportacao_lote AS id, l.numero_registro_exportacao AS registro,
         l.sequencial_nota_entrada, l.quantidade, false AS rateio
    FROM it JOIN talmo_ven.venda_exportacao_lote l ON l.sequencial_pedido = it.sequencial_pedido
   WHERE it.tipo_documento = 1 AND it.exportacao AND (l.codigo_material IS NULL OR l.codigo_material = it.codigo_material)
  UNION ALL
  SELECT 2, v.id_venda_exportacao_indireta, v.numero_registro_exportacao, v.sequencial_nota_entrada, NULL, true
    FROM it JOIN talmo_ven.venda_exportacao_indireta v ON v.sequencial_pedido = it.sequencial_pedido
   WHERE it.tipo_documento = 1 AND it.exportacao AND (v.codigo_material IS NULL OR v.codigo_material = it.codigo_material)
/*DEVOLUCAO*/),
conta AS (
  SELECT l.*, count(*) FILTER (WHERE l.rateio) OVER () AS partes,
         row_number() OVER (PARTITION BY l.rateio ORDER BY l.ordem, l.id) AS n
    FROM lotes l)
SELECT lpad(substr(trim(c.registro), 1, 12), 12, '0') AS "nRE_I53",
       coalesce(nullif(fe.chave_acesso, ''), ne.chave_acesso_nfe) AS "chNFe_I54",
       to_char(CASE WHEN NOT c.rateio THEN c.quantidade
                    ELSE trunc(it.quantidade / c.partes, 4)
                         + CASE WHEN c.n = 1 THEN it.quantidade - trunc(it.quantidade / c.partes, 4) * c.partes ELSE 0 END
               END, 'FM99999999990.0000') AS "qExport_I55",
       c.ordem || '-' || c.id AS chave
  FROM conta c
 CROSS JOIN it
  JOIN talmo_mat.nota_entrada ne ON ne.sequencial_nota_entrada = c.sequencial_nota_entrada
  LEFT JOIN talmo_nfe.nota_fiscal fe ON fe.id_nota_fiscal = ne.id_nota_fiscal
 ORDER BY c.ordem, c.id
)sql";

// The native window's last branch: a return's share of the containers of the order it gives back.
const char16_t* const kDetExportDevolucao = uR"sql(
  UNION ALL
  SELECT 3, v.id_venda_exportacao_indireta, v.numero_registro_exportacao, v.sequencial_nota_entrada, NULL, true
    FROM it
    JOIN talmo_ven.boletim_ocorrencia_dev b ON b.id_nota_fiscal = it.id_nota_fiscal
    JOIN talmo_ven.venda_exportacao_indireta v ON v.sequencial_pedido = b.sequencial_pedido
   WHERE it.finalidade = 4 AND (v.codigo_material IS NULL OR v.codigo_material = it.codigo_material)
)sql";

// The item's own drawback number, trimmed, with a blank one turned into null. The alias
// numero_drawnback is the spelling drawback() asks for, so both have to change together. The same
// column feeds nDraw_I29a in the additions query, while Q_TagsNFeItemExportacao takes its
// nDraw_I51 from the order's export record instead. An item can therefore carry a number here and
// none there, or the reverse.
const char16_t* const kDrawBack = uR"sql(
SELECT nullif(trim(i.numero_drawback), '') AS numero_drawnback
  FROM talmo_nfe.item_nota i
 WHERE i.id_item_nota = CAST(:id_item_nota AS bigint)
)sql";

// The fuel origins of the item's product.
const char16_t* const kOrigemCombustivel = uR"sql(
SELECT coalesce(o.indicador_importacao, 0) AS "indImport_LA19",
       u.codigo_orgao_sefaz AS "cUFOrig_LA20",
       to_char(o.percentual_origem, 'FM9990.0000') AS "pOrig_LA21",
       i.id_item_nota
  FROM talmo_nfe.item_nota i
  JOIN talmo_ven.produto pr ON pr.codigo_material = i.codigo_material
  JOIN talmo_ven.produto_origem_combustivel o ON o.sequencial_produto = pr.sequencial_produto
  LEFT JOIN talmo_mat.estado u ON u.uf = o.uf_origem
 WHERE i.id_item_nota = CAST(:id_item_nota AS bigint)
 ORDER BY o.id_produto_origem_combustivel
)sql";

} // namespace

// Finds the SQL text by name, fits in the return branch where the text has a place for it, and
// gives back a new query that is neither bound nor open. The caller owns it, binds the parameters,
// opens it and closes it. Each call builds a separate object, which lets gerarItensNFe keep the
// item query open on its current row while the parts run theirs. servidor changes only
// Q_DetExportIndireta, as no other text holds the marker; for the other names both values give the
// same SQL.
std::unique_ptr<db::Query> tagQueryNFeItem(const QString& name, bool servidor)
{
    // Pairs each public name with its text; the array keeps only pointers to literals, which live
    // as long as the program. A new entry needs a distinct name, since the first match wins, and
    // the parameters its opener binds: abreItem sets id_item_nota, and its longer overload also
    // MODELO_DOC and AMBIENTE. Several texts return no row by design, and the part builders rely
    // on it: the declaration needs a note with tipo_documento 0 and a filled numero_di, and the
    // presumed credit needs a value above zero, a layout other than 3 and technical note 2019.001
    // in force.
    static const std::pair<const char*, const char16_t*> consultas[] = {
        {"Q_TagsNFeItem", kItem},
        {"Q_TagsNFeItemDI", kDI},
        {"Q_TagsNFeItemDIAdicoes", kDIAdicoes},
        {"Q_TagsNFeItemCredPresumido", kCredPresumido},
        {"Q_TagsNFeItemExportacao", kItemExportacao},
        {"Q_DetExportIndireta", kDetExportIndireta},
        {"Q_buscaDrawBack", kDrawBack},
        {"Q_TagsNFeItemIndicadorOrigemCombustivel", kOrigemCombustivel},
    };
    // A linear search is enough for so short a table. The loop ends either by returning the
    // matching query or by falling through to the exception below.
    for (const auto& [nome, texto] : consultas) {
        // The comparison is exact and case-sensitive, so "q_tagsnfeitem" finds nothing.
        // QLatin1String wraps the table's name without copying it, which also means that names in
        // the table have to stay plain ASCII or Latin-1.
        if (name != QLatin1String(nome))
            continue;
        // fromUtf16 reads up to the terminating zero and makes a copy, so the replacement below
        // changes this call's text and leaves the shared constant as it was.
        QString sql = QString::fromUtf16(texto);
        // The marker closes the lotes list. With the native window it becomes a third UNION ALL
        // branch, which must keep the same six columns in the same order; with the server window
        // it vanishes and two branches remain. The added rows have rateio true, so they count in
        // partes and change the shares: a quantity of 10 over three containers gives 3.3333 each,
        // and the 0.0001 left goes to the first, 3.3334. Batch rows are numbered apart from the
        // shared ones, so they cannot take that first place, and they keep their own quantities.
        sql.replace(QStringLiteral("/*DEVOLUCAO*/"), servidor ? QString() : QString::fromUtf16(kDetExportDevolucao));
        // The query carries the name it was asked for, the same one the callers use.
        auto q = std::make_unique<db::Query>(name);
        // The text has to be complete before it is set, because callers bind parameters right
        // after this function returns. Each placeholder stands once in its text, most of them cast
        // to a type, and Q_TagsNFeItem collects its four in the par list at the top, from where
        // the joins read them; the return branch brings none of its own. The item text also has a
        // "--" comment inside, which in SQL runs to the end of its line, so the line breaks must
        // still be there when the statement runs.
        q->setSql(db::sqlLines(sql));
        return q;
    }
    // Reached only when no name matched. Throwing here keeps a misspelled name from becoming a
    // null pointer, which abreItem and gerarItensNFe would use at once, as neither tests the
    // result. The message carries the name that was asked for. Nothing has been opened at this
    // point, so there is nothing to close.
    throw std::invalid_argument(("no NFe item tag query " + name).toStdString());
}

} // namespace edoc
