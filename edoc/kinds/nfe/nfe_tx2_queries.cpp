// The NFe's tag queries. Each gives one row per occurrence of its group: every column but the last is a
// field in the order written, NULL where the layout, the technical notes in force or the note leave the
// element out; the last column is the row's key. Amounts are computed on numerics and printed with to_char.
// The layout branch is the first character of versao_xml of the company's parameters: "3" the layout 3.10,
// anything else the current one. A technical note counts from the date talmo_pdv.datavigencianotatecnica
// gives for the note's company, model and the environment letter (AMBIENTE).
#include "edoc/kinds/nfe/nfe_tx2_builder.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include <stdexcept>

namespace edoc {
namespace {

// Keeps the SQL texts for an NFe's tags as constants and turns one of them into a ready query by
// name. tagQueryNFe finds the name in kNfeQueries, copies its text, puts the joins of kVersao in
// place of the VERSAO marker where the row asks for it, and, for the server window, lets semLista
// neutralise the test on list 33. Nothing is bound or run here. The reference selects only read
// list 33, so a key already written is kept out of a later query only if it is in the list when
// that query runs.
const char16_t* const kTagsNFe = uR"sql(
WITH par AS (
  SELECT CAST(:id_nota AS bigint) AS id_nota, CAST(:existeCST900 AS integer) AS cst900,
         CAST(:existeCST51 AS integer) AS cst51, CAST(:existeCSTMonofasica AS integer) AS mono,
         CAST(:impressora_edoc AS varchar) AS impressora, CAST(:NAO_ENVIA_TRANSP AS integer) AS nao_envia_transp,
         CAST(:AMBIENTE AS varchar) AS ambiente, CAST(:hashCSRT AS varchar) AS hash_csrt)
SELECT p.versao_xml AS "versao_A02",
       'NFe' || coalesce(v.chave_acesso, '') AS "ID_A03",
       v.emitente_uf_codigo AS "cUF_B02",
       coalesce(lpad(v.senha_chave_acesso::text, 8, '0'), v.id_nota_fiscal::text) AS "cNF_B03",
       nullif(trim(v.natureza_operacao), '') AS "natOp_B04",
       CASE WHEN x.l3 THEN v.forma_pagamento END AS "indPag_B05",
       x.modelo AS "mod_B06",
       v.serie AS "serie_B07",
       v.numero_documento AS "nNF_B08",
       NULL::varchar AS "dEmi_B09",
       to_char(v.data_emissao, 'YYYY-MM-DD"T"HH24:MI:SS') || x.fuso AS "dhEmi_B09",
       NULL::varchar AS "dSaiEnt_B10",
       to_char(v.data_saida_entrada, 'YYYY-MM-DD"T"HH24:MI:SS') || x.fuso AS "dhSaiEnt_B10",
       NULL::varchar AS "hSaiEnt_B10a",
       v.tipo_documento AS "tpNF_B11",
       v.emitente_codigo_municipio AS "cMunFG_B12",
       1 AS "tpImp_B21",
       v.forma_emissao AS "tpEmis_B22",
       substr(v.chave_acesso, 44, 1) AS "cDV_B23",
       p.identificacao_ambiente_nfe AS "tpAmb_B24",
       x.fin AS "finNFe_B25",
       CASE WHEN y.consumidor_final THEN 1 ELSE 0 END AS "indFinal_B25a",
       y.ind_pres AS "indPres_B25b",
       CASE WHEN y.ind_pres = 9 AND talmo_pdv.nota_tecnica_vigente('2020.006', v.codigo_empresa, x.modelo, '1.10',
                                                                   par.ambiente)
            THEN CASE WHEN v.tipo_documento = 1 THEN coalesce(v.utiliza_intermediador, 0) ELSE 0 END
       END AS "indIntermed_b25c",
       0 AS "procEmi_B26",
       p.versao_procedimento AS "verProc_B27",
       to_char(v.contingencia_data, 'YYYY-MM-DD"T"HH24:MI:SS') || x.fuso AS "dhCont_B28",
       nullif(trim(v.contingencia_justificativa), '') AS "xJust_B29",
       CASE WHEN coalesce(v.emitente_tipo_pessoa, 'J') <> 'F' THEN talmo.so_numero(v.emitente_cnpj) END AS "CNPJ_C02",
       CASE WHEN v.emitente_tipo_pessoa = 'F' THEN talmo.so_numero(v.emitente_cnpj) END AS "CPF_C02a",
       v.emitente_razao_social AS "xNome_C03",
       nullif(trim(v.emitente_fantasia), '') AS "xFant_C04",
       v.emitente_endereco AS "xLgr_C06",
       v.emitente_numero AS "nro_C07",
       nullif(trim(v.emitente_complemento), '') AS "xCpl_C08",
       v.emitente_bairro AS "xBairro_C09",
       v.emitente_codigo_municipio AS "cMun_C10",
       v.emitente_cidade AS "xMun_C11",
       v.emitente_uf AS "UF_C12",
       nullif(talmo.so_numero(v.emitente_cep), '') AS "CEP_C13",
       1058 AS "cPais_C14",
       'BRASIL' AS "xPais_C15",
       nullif(talmo.so_numero(v.emitente_telefone), '') AS "fone_C16",
       CASE WHEN upper(trim(v.emitente_inscricao_estadual)) = 'ISENTO' THEN 'ISENTO'
            ELSE nullif(talmo.so_numero(v.emitente_inscricao_estadual), '') END AS "IE_C17",
       NULL::varchar AS "IEST_C18",
       v.emitente_regime_tributario AS "CRT_C21",
       CASE WHEN coalesce(x.dest_doc, '') = '' OR v.dest_uf = 'EX' THEN ' '
            WHEN length(x.dest_doc) = 14 THEN x.dest_doc END AS "CNPJ_E02",
       CASE WHEN v.dest_uf <> 'EX' AND length(x.dest_doc) BETWEEN 1 AND 13 THEN x.dest_doc END AS "CPF_E03",
       CASE WHEN v.dest_uf = 'EX' THEN nullif(trim(v.dest_cnpj_cpf), '') END AS "idEstrangeiro_E03a",
       CASE WHEN p.identificacao_ambiente_nfe = 2 THEN 'NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL'
            ELSE v.dest_razao_social END AS "xNome_E04",
       x.ind_ie AS "indIEDest_E16a",
       v.dest_endereco AS "xLgr_E06",
       v.dest_numero AS "nro_E07",
       NULL::varchar AS "xCpl_E08",
       v.dest_bairro AS "xBairro_E09",
       v.dest_codigo_municipio AS "cMun_E10",
       v.dest_cidade AS "xMun_E11",
       v.dest_uf AS "UF_E12",
       nullif(talmo.so_numero(v.dest_cep), '') AS "CEP_E13",
       v.dest_codigo_pais AS "cPais_E14",
       v.dest_pais AS "xPais_E15",
       nullif(talmo.so_numero(v.dest_telefone), '') AS "fone_E16",
       CASE WHEN x.ind_ie NOT IN (9, 2) THEN nullif(talmo.so_numero(v.dest_inscricao_estadual), '') END AS "IE_E17",
       nullif(trim(v.dest_suframa), '') AS "ISUF_E18",
       nullif(substr(trim(v.dest_email), 1, 60), '') AS "email_E19",
       CASE WHEN v.valor_base_icms IS NULL OR (v.emitente_regime_tributario = 1 AND par.cst900 = 0) OR par.mono = 1
            THEN '0' ELSE to_char(v.valor_base_icms, 'FM999999999999990.00') END AS "vBC_W03",
       CASE WHEN v.valor_icms IS NULL OR (v.emitente_regime_tributario = 1 AND par.cst900 = 0) OR par.mono = 1
            THEN '0'
            WHEN x.l3 THEN to_char(v.valor_icms, 'FM999999999999990.00')
            ELSE to_char(v.valor_icms - coalesce(v.valor_fcp, 0), 'FM999999999999990.00') END AS "vICMS_W04",
       to_char(coalesce(v.valor_icms_desonerado, 0), 'FM999999999999990.00') AS "vICMSDeson_W04a",
       coalesce(to_char(v.valor_base_st, 'FM999999999999990.00'), '0') AS "vBCST_W05",
       CASE WHEN v.valor_st IS NULL THEN '0'
            WHEN x.l3 THEN to_char(v.valor_st, 'FM999999999999990.00')
            ELSE to_char(v.valor_st - coalesce(v.valor_fcp_st, 0) - coalesce(v.valor_fcp_st_retido, 0),
                         'FM999999999999990.00') END AS "vST_W06",
       CASE WHEN NOT x.l3 THEN to_char(coalesce(v.valor_fcp_st, 0), 'FM999999999999990.00') END AS "vFCPST_W06a",
       CASE WHEN NOT x.l3 THEN to_char(coalesce(v.valor_fcp_st_retido, 0), 'FM999999999999990.00') END AS "vFCPSTRet_W06b",
       CASE WHEN par.mono = 1 THEN to_char(coalesce(v.quantidade_base_mono, 0), 'FM99999999990.0000') END AS "qBCMono_W06b1",
       CASE WHEN par.mono = 1 THEN to_char(coalesce(v.valor_icms_mono, 0), 'FM999999999999990.00') END AS "vICMSMono_W06c",
       CASE WHEN coalesce(v.quantidade_base_mono_reten, 0) > 0 OR par.mono = 1
            THEN to_char(coalesce(v.quantidade_base_mono_reten, 0), 'FM99999999990.0000') END AS "qBCMonoReten_W06c1",
       CASE WHEN coalesce(v.valor_icms_mono_reten, 0) > 0 OR par.mono = 1
            THEN to_char(coalesce(v.valor_icms_mono_reten, 0), 'FM999999999999990.00') END AS "vICMSMonoReten_W06d",
       CASE WHEN coalesce(v.quantidade_base_mono_ret, 0) > 0 OR par.mono = 1
            THEN to_char(coalesce(v.quantidade_base_mono_ret, 0), 'FM99999999990.0000') END AS "qBCMonoRet_W06d1",
       CASE WHEN coalesce(v.valor_icms_mono_ret, 0) > 0 OR par.mono = 1
            THEN to_char(coalesce(v.valor_icms_mono_ret, 0), 'FM999999999999990.00') END AS "vICMSMonoRet_W06e",
       to_char(coalesce(v.valor_produtos, 0), 'FM999999999999990.00') AS "vProd_W07",
       to_char(coalesce(v.valor_frete, 0), 'FM999999999999990.00') AS "vFrete_W08",
       to_char(coalesce(v.valor_seguro, 0), 'FM999999999999990.00') AS "vSeg_W09",
       to_char(coalesce(v.valor_desconto, 0), 'FM999999999999990.00') AS "vDesc_W10",
       to_char(coalesce(v.valor_ii, 0), 'FM999999999999990.00') AS "vII_W11",
       to_char(coalesce(v.valor_ipi, 0), 'FM999999999999990.00') AS "vIPI_W12",
       to_char(coalesce(v.valor_ipi_devolvido, 0), 'FM999999999999990.00') AS "vIPIDevol_W12a",
       to_char(coalesce(v.valor_pis, 0), 'FM999999999999990.00') AS "vPIS_W13",
       to_char(coalesce(v.valor_cofins, 0), 'FM999999999999990.00') AS "vCOFINS_W14",
       to_char(coalesce(v.valor_outros, 0), 'FM999999999999990.00') AS "vOutro_W15",
       to_char(coalesce(v.valor_total, 0), 'FM999999999999990.00') AS "vNF_W16",
       to_char(coalesce(v.valor_total_tributos, 0), 'FM999999999999990.00') AS "vTotTrib_W16a",
       v.modalidade_frete AS "modFrete_X02",
       CASE WHEN coalesce(v.transp_uf, '') <> 'EX' AND length(x.transp_doc) = 14 THEN x.transp_doc END AS "CNPJ_X04",
       CASE WHEN coalesce(v.transp_uf, '') <> 'EX' AND length(x.transp_doc) BETWEEN 1 AND 13 THEN x.transp_doc END AS "CPF_X05",
       CASE WHEN t.tem THEN v.transp_razao_social END AS "xNome_X06",
       CASE WHEN t.tem THEN
         CASE WHEN upper(trim(v.transp_inscricao_estadual)) = 'ISENTO' THEN 'ISENTO'
              ELSE nullif(talmo.so_numero(v.transp_inscricao_estadual), '') END
       END AS "IE_X07",
       CASE WHEN t.tem THEN nullif(v.transp_endereco, '') END AS "xEnder_X08",
       CASE WHEN t.tem THEN v.transp_cidade END AS "xMun_X09",
       CASE WHEN t.tem THEN v.transp_uf END AS "UF_X10",
       CASE WHEN t.veiculo THEN nullif(upper(translate(v.placa_veiculo, '- .', '')), '') END AS "placa_X19",
       CASE WHEN t.veiculo AND nullif(trim(v.placa_veiculo), '') IS NOT NULL THEN v.uf_placa_veiculo END AS "UF_X20",
       CASE WHEN t.veiculo THEN nullif(trim(v.rntc), '') END AS "RNTC_X21",
       CASE WHEN t.veiculo THEN r.placa END AS "placa_X23",
       CASE WHEN t.veiculo THEN pkg_equipamento.uf_placa(nullif(trim(r.placa), '')) END AS "UF_X24",
       v.quantidade_volumes AS "qVol_X27",
       nullif(trim(v.especie_volumes), '') AS "esp_X28",
       nullif(trim(v.marca_volumes), '') AS "marca_X29",
       to_char(v.peso_liquido, 'FM999999999990.000') AS "pesoL_X31",
       to_char(v.peso_bruto, 'FM999999999990.000') AS "pesoB_X32",
       nullif(trim(v.numero_lacre), '') AS "nLacre_X34",
       nullif(trim(v.informacoes_fisco), '') AS "infAdFisco_Z02",
       nullif(trim(v.informacoes_complementares), '') AS "infCpl_Z03",
       nullif(par.impressora, '') AS "impressora",
       x.id_dest AS "idDest_B11a",
       CASE WHEN (z.na OR x.l3) AND coalesce(v.valor_icms_uf_dest, 0) > 0
            THEN to_char(coalesce(v.valor_fcp_uf_dest, 0), 'FM999999999999990.00') END AS "vFCPUFDest_W04c",
       CASE WHEN (z.na OR x.l3) AND coalesce(v.valor_icms_uf_dest, 0) > 0
            THEN to_char(v.valor_icms_uf_dest, 'FM999999999999990.00') END AS "vICMSUFDest_W04e",
       CASE WHEN (z.na OR x.l3) AND coalesce(v.valor_icms_uf_dest, 0) > 0
            THEN to_char(coalesce(v.valor_icms_uf_remet, 0), 'FM999999999999990.00') END AS "vICMSUFRemet_W04g",
       CASE WHEN x.l3 THEN NULL WHEN z.na THEN '0'
            ELSE to_char(coalesce(v.valor_fcp, 0), 'FM999999999999990.00') END AS "vFCP_W04h",
       CASE WHEN t.retido THEN to_char(v.valor_servico_transporte, 'FM999999999999990.00') END AS "vServ_X12",
       CASE WHEN t.retido THEN to_char(v.base_icms_retido_transp, 'FM999999999999990.00') END AS "vBCRet_X13",
       CASE WHEN t.retido THEN to_char(v.aliquota_icms_retido_transp, 'FM99990.0000') END AS "pICMSRet_X14",
       CASE WHEN t.retido THEN to_char(v.valor_icms_retido_transp, 'FM999999999999990.00') END AS "vICMSRet_X15",
       CASE WHEN t.retido THEN v.cfop_transporte END AS "CFOP_X16",
       CASE WHEN t.retido THEN v.emitente_codigo_municipio END AS "cMunFG_X17",
       CASE WHEN NOT x.l3 THEN nullif(talmo.so_numero(v.reponsavel_tecnico_cnpj), '') END AS "CNPJ_ZD02",
       CASE WHEN NOT x.l3 THEN nullif(trim(v.reponsavel_tecnico_contato), '') END AS "XCONTATO_ZD04",
       CASE WHEN NOT x.l3 THEN nullif(trim(v.reponsavel_tecnico_email), '') END AS "EMAIL_ZD05",
       CASE WHEN NOT x.l3 THEN nullif(talmo.so_numero(v.reponsavel_tecnico_fone), '') END AS "FONE_ZD06",
       CASE WHEN h.envia THEN lpad(p.id_csrt_resp_tecnico::text, 2, '0') END AS "idCSRT_ZD08",
       CASE WHEN h.envia THEN nullif(par.hash_csrt, '') END AS "hashCSRT_ZD09",
       v.id_nota_fiscal AS "id_nota"
  FROM par
 CROSS JOIN LATERAL (SELECT * FROM talmo_nfe.vw_nfe2 v0 WHERE v0.id_nota_fiscal = par.id_nota AND v0.visualizar = 1) v
  LEFT JOIN talmo_nfe.parametros p ON p.codigo_empresa = v.codigo_empresa
 CROSS JOIN LATERAL (
       SELECT coalesce(substr(p.versao_xml, 1, 1) = '3', false) AS l3,
              coalesce(v.fuso_horario, '-03:00') AS fuso,
              coalesce(nullif(v.modelo, ''), '55') AS modelo,
              CASE WHEN coalesce(v.dest_nao_contribuinte, 0) = 1 OR v.dest_uf = 'EX' THEN 9
                   WHEN upper(trim(v.dest_inscricao_estadual)) = 'ISENTO' THEN 2
                   WHEN nullif(trim(v.dest_inscricao_estadual), '') IS NULL THEN 9
                   ELSE 1 END AS ind_ie,
              CASE WHEN v.dest_uf = 'EX' THEN 3 WHEN v.dest_uf = v.emitente_uf THEN 1 ELSE 2 END AS id_dest,
              talmo.so_numero(v.dest_cnpj_cpf) AS dest_doc,
              talmo.so_numero(v.transp_cnpj_cpf) AS transp_doc,
              coalesce(v.finalidade, 1) AS fin) x
 CROSS JOIN LATERAL (
       SELECT coalesce(v.dest_consumidor_final, 0) = 1 OR coalesce(v.valor_icms_uf_dest, 0) > 0
                OR x.ind_ie IN (9, 2) AS consumidor_final,
              CASE WHEN x.fin IN (2, 3) THEN 0 ELSE 9 END AS ind_pres) y
 CROSS JOIN LATERAL (SELECT y.consumidor_final AND x.ind_ie = 9 AND x.id_dest = 2 AS na) z
  -- the trailer of the output note's shipment (the master shipment's when the cargo was transhipped)
  LEFT JOIN LATERAL (
       SELECT coalesce(upper(translate(coalesce(nullif(trim(rr.reboque2_placa), ''), nullif(trim(rr.reboque1_placa), '')),
                                       '- .', '')), ' ') AS placa
         FROM talmo_mat.nota_saida ns
         JOIN talmo_ven.romaneio r0 ON r0.sequencial_romaneio = ns.sequencial_romaneio
         JOIN talmo_ven.romaneio rr ON rr.sequencial_romaneio =
                CASE WHEN coalesce(r0.transbordo_carga, 0) <> 0
                     THEN coalesce(r0.sequencial_romaneio_mestre, r0.sequencial_romaneio)
                     ELSE r0.sequencial_romaneio END
        WHERE ns.id_nota_fiscal = v.id_nota_fiscal
        LIMIT 1) r ON true
 CROSS JOIN LATERAL (
       SELECT coalesce(x.transp_doc, '') <> '' OR coalesce(v.transp_uf, '') = 'EX' AS tem,
              CASE WHEN par.nao_envia_transp = 1
                   THEN v.dest_uf = v.emitente_uf AND v.dest_codigo_municipio = v.emitente_codigo_municipio
                   ELSE x.l3 OR v.dest_uf = 'EX' OR v.dest_uf = v.emitente_uf END AS veiculo,
              coalesce(v.valor_icms_retido_transp, 0) <> 0 AS retido) t
 CROSS JOIN LATERAL (
       SELECT NOT x.l3 AND coalesce(p.envia_hash_resp_tecnico, 0) = 1
                AND talmo_pdv.nota_tecnica_vigente('2020.005', v.codigo_empresa, x.modelo, '1.20', par.ambiente) AS envia) h
)sql";

// The parameters' layout of the note, for the queries that branch by it.
const char16_t* const kVersao = uR"sql(
  JOIN talmo_nfe.nota_fiscal nf ON nf.id_nota_fiscal = CAST(:id_nota AS bigint)
  LEFT JOIN talmo_nfe.parametros pp ON pp.codigo_empresa = nf.codigo_empresa
 CROSS JOIN LATERAL (SELECT coalesce(substr(pp.versao_xml, 1, 1) = '2', false) AS v2,
                            coalesce(substr(pp.versao_xml, 1, 1) = '3', false) AS l3) ver
)sql";

// Keys already written (list 33) stay out.
#define FORA_DA_LISTA(chave) "NOT EXISTS (SELECT 1 FROM talmo.clausula_in l WHERE l.chave = 33 AND l.caracter = " chave ")"

// The complemented entry note of a complementary entry: its key when authorised, else its fields as a model-01
// note; for an adjustment whose complemented note has no key, a producer-note reference.
const char16_t* const kRefComplementoEntrada = uR"sql(
SELECT CASE WHEN ver.v2 AND c.chave IS NOT NULL THEN c.chave END AS "refNFe_B13",
       CASE WHEN ver.v2 AND c.chave IS NULL AND NOT c.produtor THEN c.cuf END AS "cUF_B15",
       CASE WHEN ver.v2 AND c.chave IS NULL AND NOT c.produtor THEN c.aamm END AS "AAMM_B16",
       CASE WHEN ver.v2 AND c.chave IS NULL AND NOT c.produtor THEN c.doc END AS "CNPJ_B17",
       CASE WHEN ver.v2 AND c.chave IS NULL AND NOT c.produtor THEN '01' END AS "mod_B18",
       CASE WHEN ver.v2 AND c.chave IS NULL AND NOT c.produtor THEN c.serie END AS "serie_B19",
       CASE WHEN ver.v2 AND c.chave IS NULL AND NOT c.produtor THEN c.numero END AS "nNF_B20",
       CASE WHEN NOT ver.v2 AND c.chave IS NOT NULL THEN c.chave END AS "refNFe_BA02",
       CASE WHEN NOT ver.v2 AND c.chave IS NULL AND NOT c.produtor THEN c.cuf END AS "cUF_BA04",
       CASE WHEN NOT ver.v2 AND c.chave IS NULL AND NOT c.produtor THEN c.aamm END AS "AAMM_BA05",
       CASE WHEN NOT ver.v2 AND c.chave IS NULL AND NOT c.produtor THEN c.doc END AS "CNPJ_BA06",
       CASE WHEN NOT ver.v2 AND c.chave IS NULL AND NOT c.produtor THEN '01' END AS "mod_BA07",
       CASE WHEN NOT ver.v2 AND c.chave IS NULL AND NOT c.produtor THEN c.serie END AS "serie_BA08",
       CASE WHEN NOT ver.v2 AND c.chave IS NULL AND NOT c.produtor THEN c.numero END AS "nNF_BA09",
       CASE WHEN c.chave IS NULL AND c.produtor THEN c.cuf END AS "cUF_BA11",
       CASE WHEN c.chave IS NULL AND c.produtor THEN c.aamm END AS "AAMM_BA12",
       CASE WHEN c.chave IS NULL AND c.produtor AND length(c.doc) = 14 THEN c.doc END AS "CNPJ_BA13",
       CASE WHEN c.chave IS NULL AND c.produtor AND length(c.doc) < 14 THEN c.doc END AS "CPF_BA14",
       CASE WHEN c.chave IS NULL AND c.produtor THEN coalesce(nullif(c.ie, ''), 'ISENTO') END AS "IE_BA15",
       CASE WHEN c.chave IS NULL AND c.produtor THEN '04' END AS "mod_BA16",
       CASE WHEN c.chave IS NULL AND c.produtor THEN coalesce(nullif(c.serie, ''), '0') END AS "serie_BA17",
       CASE WHEN c.chave IS NULL AND c.produtor THEN c.numero END AS "nNF_BA18",
       NULL::varchar AS "refCTe_BA19",
       NULL::varchar AS "refECF_BA20",
       NULL::varchar AS "mod_BA21",
       NULL::varchar AS "nECF_BA22",
       NULL::varchar AS "nCOO_BA23",
       c.numero AS chave
  FROM talmo_mat.nota_entrada ne
/*VERSAO*/
  JOIN talmo_mat.nota_entrada nc ON nc.sequencial_nota_entrada = ne.sequencial_nota_complementada
  LEFT JOIN talmo_nfe.nota_fiscal fc ON fc.id_nota_fiscal = nc.id_nota_fiscal
  LEFT JOIN talmo_ven.entidade ec ON ec.id_entidade = nc.id_entidade
  LEFT JOIN talmo_mat.estado uc ON uc.uf = ec.uf
 CROSS JOIN LATERAL (
       SELECT CASE WHEN fc.situacao = 'A' THEN nullif(fc.chave_acesso, '')
                   ELSE nullif(nc.chave_acesso_nfe, '') END AS chave,
              coalesce(nf.finalidade, 1) = 3 AS produtor,
              uc.codigo_orgao_sefaz::text AS cuf,
              to_char(coalesce(nc.data_emissao, fc.data_emissao), 'YYMM') AS aamm,
              talmo.so_numero(ec.cpf_cnpj) AS doc,
              talmo.so_numero(ec.rg_inscricao) AS ie,
              nc.serie AS serie,
              nc.nota_entrada::text AS numero) c
 WHERE ne.id_nota_fiscal = nf.id_nota_fiscal
   AND nf.tipo_documento = 0
   AND coalesce(nf.finalidade, 1) IN (2, 3)
)sql";

// The entry notes (closed or authorised) whose goods an indirect-export sale carries, once per key.
const char16_t* const kRefExportacaoIndireta = uR"sql(
SELECT DISTINCT k.chave AS "refNFe_BA02", k.chave AS chave
  FROM talmo_mat.nota_saida ns
  JOIN talmo_ven.venda_exportacao_indireta vi ON vi.sequencial_pedido = ns.sequencial_pedido
  JOIN talmo_mat.nota_entrada ne ON ne.sequencial_nota_entrada = vi.sequencial_nota_entrada
  LEFT JOIN talmo_nfe.nota_fiscal fe ON fe.id_nota_fiscal = ne.id_nota_fiscal
 CROSS JOIN LATERAL (SELECT coalesce(nullif(fe.chave_acesso, ''), nullif(ne.chave_acesso_nfe, '')) AS chave) k
/*VERSAO*/
 WHERE ns.id_nota_fiscal = nf.id_nota_fiscal
   AND nf.tipo_documento = 1
   AND coalesce(nf.finalidade, 1) = 1
   AND (ne.situacao = 'F' OR fe.situacao = 'A')
   AND k.chave IS NOT NULL
   AND )sql" FORA_DA_LISTA("k.chave") uR"sql(
)sql";

// The notes a return gives back, by key, CTe key, producer-note or model-01 fields.
const char16_t* const kRefDevolucao = uR"sql(
SELECT CASE WHEN ver.v2 AND r.tipo = 'NFE' THEN r.chave END AS "refNFe_B13",
       CASE WHEN NOT ver.v2 AND r.tipo = 'NFE' THEN r.chave END AS "refNFe_BA02",
       CASE WHEN ver.v2 AND r.tipo = 'NF' THEN r.cuf END AS "cUF_B15",
       CASE WHEN NOT ver.v2 AND r.tipo = 'NF' THEN r.cuf END AS "cUF_BA04",
       CASE WHEN ver.v2 AND r.tipo = 'NFP' THEN r.cuf END AS "cUF_B20b",
       CASE WHEN NOT ver.v2 AND r.tipo = 'NFP' THEN r.cuf END AS "cUF_BA11",
       CASE WHEN ver.v2 AND r.tipo = 'NF' THEN r.aamm END AS "AAMM_B16",
       CASE WHEN NOT ver.v2 AND r.tipo = 'NF' THEN r.aamm END AS "AAMM_BA05",
       CASE WHEN ver.v2 AND r.tipo = 'NFP' THEN r.aamm END AS "AAMM_B20c",
       CASE WHEN NOT ver.v2 AND r.tipo = 'NFP' THEN r.aamm END AS "AAMM_BA12",
       CASE WHEN ver.v2 AND r.tipo = 'NF' THEN r.doc END AS "CNPJ_B17",
       CASE WHEN NOT ver.v2 AND r.tipo = 'NF' THEN r.doc END AS "CNPJ_BA06",
       CASE WHEN ver.v2 AND r.tipo = 'NFP' AND length(r.doc) = 14 THEN r.doc END AS "CNPJ_B20d",
       CASE WHEN NOT ver.v2 AND r.tipo = 'NFP' AND length(r.doc) = 14 THEN r.doc END AS "CNPJ_BA13",
       CASE WHEN ver.v2 AND r.tipo = 'NFP' AND length(r.doc) < 14 THEN r.doc END AS "CPF_B20e",
       CASE WHEN NOT ver.v2 AND r.tipo = 'NFP' AND length(r.doc) < 14 THEN r.doc END AS "CPF_BA14",
       CASE WHEN ver.v2 AND r.tipo = 'NFP' THEN coalesce(nullif(r.ie, ''), 'ISENTO') END AS "IE_B20f",
       CASE WHEN NOT ver.v2 AND r.tipo = 'NFP' THEN coalesce(nullif(r.ie, ''), 'ISENTO') END AS "IE_BA15",
       CASE WHEN ver.v2 AND r.tipo = 'NF' THEN r.modelo END AS "mod_B18",
       CASE WHEN NOT ver.v2 AND r.tipo = 'NF' THEN r.modelo END AS "mod_BA07",
       CASE WHEN ver.v2 AND r.tipo = 'NFP' THEN '04' END AS "mod_B20g",
       CASE WHEN NOT ver.v2 AND r.tipo = 'NFP' THEN '04' END AS "mod_BA16",
       CASE WHEN ver.v2 AND r.tipo = 'NF' THEN r.serie END AS "serie_B19",
       CASE WHEN NOT ver.v2 AND r.tipo = 'NF' THEN r.serie END AS "serie_BA08",
       CASE WHEN ver.v2 AND r.tipo = 'NFP' THEN coalesce(nullif(r.serie, ''), '0') END AS "serie_B20h",
       CASE WHEN NOT ver.v2 AND r.tipo = 'NFP' THEN coalesce(nullif(r.serie, ''), '0') END AS "serie_BA17",
       CASE WHEN ver.v2 AND r.tipo = 'NF' THEN r.numero END AS "nNF_B20",
       CASE WHEN NOT ver.v2 AND r.tipo = 'NF' THEN r.numero END AS "nNF_BA09",
       CASE WHEN ver.v2 AND r.tipo = 'NFP' THEN r.numero END AS "nNF_B20ha",
       CASE WHEN NOT ver.v2 AND r.tipo = 'NFP' THEN r.numero END AS "nNF_BA18",
       CASE WHEN r.tipo = 'CTE' THEN r.chave END AS "refCTe_BA19",
       d.id_nota_fiscal_devolucao AS chave
  FROM talmo_nfe.nota_fiscal_devolucao d
/*VERSAO*/
  LEFT JOIN talmo_nfe.nota_fiscal o ON o.id_nota_fiscal = d.id_nota_fiscal_devolvida
  LEFT JOIN talmo_mat.estado u ON u.uf = d.uf
 CROSS JOIN LATERAL (
       SELECT CASE WHEN coalesce(o.modelo, d.modelo) = '57' THEN 'CTE'
                   WHEN o.situacao = 'A' AND coalesce(o.modelo, '55') = '55' AND nullif(o.chave_acesso, '') IS NOT NULL
                     THEN 'NFE'
                   WHEN o.id_nota_fiscal IS NULL AND d.modelo = '55' AND nullif(d.chave_acesso, '') IS NOT NULL
                     THEN 'NFE'
                   WHEN upper(coalesce(d.especie, o.especie, '')) = 'NFP' OR d.modelo = '04' THEN 'NFP'
                   ELSE 'NF' END AS tipo,
              coalesce(nullif(o.chave_acesso, ''), nullif(d.chave_acesso, '')) AS chave,
              u.codigo_orgao_sefaz::text AS cuf,
              to_char(coalesce(d.data_emissao, o.data_emissao), 'YYMM') AS aamm,
              talmo.so_numero(d.cnpj_cpf) AS doc,
              talmo.so_numero(d.inscricao_estadual) AS ie,
              coalesce(nullif(d.modelo, ''), o.modelo, '01') AS modelo,
              coalesce(d.serie, o.serie) AS serie,
              coalesce(d.numero_documento, o.numero_documento)::text AS numero) r
 WHERE d.id_nota_fiscal = nf.id_nota_fiscal
   AND coalesce(d.modelo, '') NOT IN ('2B', '2D', '59', '65')
   AND (r.tipo NOT IN ('NFE', 'CTE') OR )sql" FORA_DA_LISTA("r.chave") uR"sql()
 ORDER BY d.id_nota_fiscal_devolucao
)sql";

// The model-55 output notes (not cancelled or refused) an entry lists among its documents, unless the entry
// is already registered as a return of that note.
const char16_t* const kRefEntradaDocumentos = uR"sql(
SELECT k.chave AS "refNFe_BA02", min(d.id_nota_fiscal_documento) AS chave
  FROM talmo_nfe.nota_fiscal_documento d
/*VERSAO*/
  LEFT JOIN talmo_nfe.nota_fiscal o ON o.id_nota_fiscal = d.id_nota_fiscal_documentada
 CROSS JOIN LATERAL (SELECT coalesce(nullif(o.chave_acesso, ''), nullif(d.chave_acesso, '')) AS chave) k
 WHERE d.id_nota_fiscal = nf.id_nota_fiscal
   AND nf.tipo_documento = 0
   AND coalesce(d.tipo, '') <> 'P'
   AND coalesce(o.modelo, d.modelo, '55') = '55'
   AND (o.id_nota_fiscal IS NULL OR (o.tipo_documento = 1 AND coalesce(o.situacao, 'D') NOT IN ('C', 'R', 'E')))
   AND k.chave IS NOT NULL
   AND NOT EXISTS (SELECT 1 FROM talmo_mat.entrada_nota_devolucao ed
                     JOIN talmo_mat.nota_devolucao nd ON nd.id_nota_devolucao = ed.id_nota_devolucao
                     JOIN talmo_mat.nota_saida ns ON ns.sequencial_nota_saida = nd.sequencial_nota_saida
                     JOIN talmo_mat.nota_entrada ne ON ne.sequencial_nota_entrada = ed.sequencial_nota_entrada
                    WHERE ne.id_nota_fiscal = nf.id_nota_fiscal AND ns.id_nota_fiscal = o.id_nota_fiscal)
   AND )sql" FORA_DA_LISTA("k.chave") uR"sql(
 GROUP BY k.chave
 ORDER BY min(d.id_nota_fiscal_documento)
)sql";

// The keys an output note lists among its documents (typed, or of the notes it names).
const char16_t* const kRefSaidaDocumentos = uR"sql(
SELECT k.chave AS "refNFe_BA02", min(d.id_nota_fiscal_documento) AS chave
  FROM talmo_nfe.nota_fiscal_documento d
/*VERSAO*/
  LEFT JOIN talmo_nfe.nota_fiscal o ON o.id_nota_fiscal = d.id_nota_fiscal_documentada
 CROSS JOIN LATERAL (SELECT coalesce(nullif(o.chave_acesso, ''), nullif(d.chave_acesso, '')) AS chave) k
 WHERE d.id_nota_fiscal = nf.id_nota_fiscal
   AND nf.tipo_documento = 1
   AND coalesce(d.tipo, '') <> 'P'
   AND k.chave IS NOT NULL
   AND )sql" FORA_DA_LISTA("k.chave") uR"sql(
 GROUP BY k.chave
 ORDER BY min(d.id_nota_fiscal_documento)
)sql";

// The ECF coupons of a returned sale (not for layout 2).
const char16_t* const kRefECF = uR"sql(
SELECT d.modelo AS "mod_BA21", lpad(coalesce(d.numero_ecf, d.serie, '0'), 3, '0') AS "nECF_BA22",
       d.numero_documento AS "nCOO_BA23", d.id_nota_fiscal_devolucao AS chave
  FROM talmo_nfe.nota_fiscal_devolucao d
/*VERSAO*/
 WHERE d.id_nota_fiscal = nf.id_nota_fiscal
   AND d.modelo IN ('2D', '2B')
   AND NOT ver.v2
 ORDER BY d.id_nota_fiscal_devolucao
)sql";

// The CF-e SAT and NFCe keys of a returned sale.
const char16_t* const kRefCupom = uR"sql(
SELECT DISTINCT d.chave_acesso AS "refNFe_BA02", d.chave_acesso AS chave
  FROM talmo_nfe.nota_fiscal_devolucao d
/*VERSAO*/
 WHERE d.id_nota_fiscal = nf.id_nota_fiscal
   AND d.modelo IN ('59', '65')
   AND nullif(d.chave_acesso, '') IS NOT NULL
   AND )sql" FORA_DA_LISTA("d.chave_acesso") uR"sql(
)sql";

// The producer notes an entry lists: the key when present, otherwise the producer-note fields (model 04).
const char16_t* const kRefNotasProdutor = uR"sql(
SELECT CASE WHEN ver.v2 AND r.chave IS NULL THEN r.cuf END AS "cUF_B20b",
       CASE WHEN NOT ver.v2 AND r.chave IS NULL THEN r.cuf END AS "cUF_BA11",
       CASE WHEN ver.v2 AND r.chave IS NULL THEN r.aamm END AS "AAMM_B20c",
       CASE WHEN NOT ver.v2 AND r.chave IS NULL THEN r.aamm END AS "AAMM_BA12",
       CASE WHEN ver.v2 AND r.chave IS NULL AND length(r.doc) = 14 THEN r.doc END AS "CNPJ_B20d",
       CASE WHEN NOT ver.v2 AND r.chave IS NULL AND length(r.doc) = 14 THEN r.doc END AS "CNPJ_BA13",
       CASE WHEN ver.v2 AND r.chave IS NULL AND length(r.doc) < 14 THEN r.doc END AS "CPF_B20e",
       CASE WHEN NOT ver.v2 AND r.chave IS NULL AND length(r.doc) < 14 THEN r.doc END AS "CPF_BA14",
       CASE WHEN ver.v2 AND r.chave IS NULL THEN r.ie END AS "IE_B20f",
       CASE WHEN NOT ver.v2 AND r.chave IS NULL THEN r.ie END AS "IE_BA15",
       CASE WHEN ver.v2 AND r.chave IS NULL THEN r.modelo END AS "mod_B20g",
       CASE WHEN NOT ver.v2 AND r.chave IS NULL THEN r.modelo END AS "mod_BA16",
       CASE WHEN ver.v2 AND r.chave IS NULL THEN r.serie END AS "serie_B20h",
       CASE WHEN NOT ver.v2 AND r.chave IS NULL THEN r.serie END AS "serie_BA17",
       CASE WHEN ver.v2 AND r.chave IS NULL THEN r.numero END AS "nNF_B20ha",
       CASE WHEN NOT ver.v2 AND r.chave IS NULL THEN r.numero END AS "nNF_BA18",
       r.chave AS "REFNFE_BA02",
       d.id_nota_fiscal_documento AS chave
  FROM talmo_nfe.nota_fiscal_documento d
/*VERSAO*/
  LEFT JOIN talmo_pec.propriedade_rural pr ON pr.id_propriedade_rural = d.id_propriedade_rural
  LEFT JOIN talmo_mat.estado u ON u.uf = coalesce(pr.uf, d.uf)
 CROSS JOIN LATERAL (
       SELECT nullif(d.chave_acesso, '') AS chave,
              u.codigo_orgao_sefaz::text AS cuf,
              to_char(d.data_emissao, 'YYMM') AS aamm,
              talmo.so_numero(coalesce(nullif(pr.cnpj_propriedade, ''), d.cnpj_cpf)) AS doc,
              coalesce(nullif(talmo.so_numero(coalesce(nullif(pr.inscricao_produtor, ''), d.inscricao_estadual)), ''),
                       'ISENTO') AS ie,
              CASE WHEN coalesce(d.modelo, '04') IN ('6', '06', '4', '04') THEN '04' ELSE d.modelo END AS modelo,
              coalesce(nullif(d.serie, ''), '0') AS serie,
              d.numero_documento::text AS numero) r
 WHERE d.id_nota_fiscal = nf.id_nota_fiscal
   AND nf.tipo_documento = 0
   AND d.tipo = 'P'
   AND (r.chave IS NULL OR )sql" FORA_DA_LISTA("r.chave") uR"sql()
 ORDER BY d.id_nota_fiscal_documento
)sql";

// For a return: the entry notes tied to the indirect export of the order its occurrence report gives back.
const char16_t* const kRefDevolucaoExportIndireta = uR"sql(
SELECT DISTINCT k.chave AS "refNFe_BA02", k.chave AS chave
  FROM talmo_ven.boletim_ocorrencia_dev b
  JOIN talmo_ven.venda_exportacao_indireta vi ON vi.sequencial_pedido = b.sequencial_pedido
  JOIN talmo_mat.nota_entrada ne ON ne.sequencial_nota_entrada = vi.sequencial_nota_entrada
  LEFT JOIN talmo_nfe.nota_fiscal fe ON fe.id_nota_fiscal = ne.id_nota_fiscal
 CROSS JOIN LATERAL (SELECT coalesce(nullif(fe.chave_acesso, ''), nullif(ne.chave_acesso_nfe, '')) AS chave) k
/*VERSAO*/
 WHERE b.id_nota_fiscal = nf.id_nota_fiscal
   AND coalesce(nf.finalidade, 1) = 4
   AND k.chave IS NOT NULL
   AND )sql" FORA_DA_LISTA("k.chave") uR"sql(
)sql";

// The invoice (first row of the note's duplicates of value above 0).
const char16_t* const kFatura = uR"sql(
SELECT f.numero_fatura AS "nFat_Y03",
       to_char(f.valor_original, 'FM999999999999990.00') AS "vOrig_Y04",
       CASE WHEN CAST(:AMBIENTE AS integer) = 2 OR current_date >= DATE '2018-09-03' OR coalesce(f.valor_desconto, 0) <> 0
            THEN to_char(coalesce(f.valor_desconto, 0), 'FM999999999999990.00') END AS "vDesc_Y05",
       to_char(f.valor_liquido, 'FM999999999999990.00') AS "vLiq_Y06",
       f.id_nota_fiscal_duplicata AS chave
  FROM talmo_nfe.vw_fatura2 f
 WHERE f.id_nota_fiscal = CAST(:id_nota AS bigint)
   AND f.valor_duplicata > 0
 ORDER BY f.data_vencimento, f.id_nota_fiscal_duplicata
)sql";

// One row per instalment, numbered by due date and then by id. The WHERE acts before row_number,
// so instalments of zero, negative or null value take no number and leave no gap. With ids 7 and 5
// due on the same day and id 9 a month later, id 5 becomes '001', id 7 '002' and id 9 '003'. The
// final ORDER BY must stay equal to the one inside the window, or the rows would come out of step
// with their numbers. Filter and order are also those of kFatura, so its first row and '001' here
// are the same duplicate.
const char16_t* const kDuplicatas = uR"sql(
SELECT lpad((row_number() OVER (ORDER BY f.data_vencimento, f.id_nota_fiscal_duplicata))::text, 3, '0') AS "nDup_Y08",
       to_char(f.data_vencimento, 'YYYY-MM-DD') AS "dVenc_Y09",
       to_char(f.valor_duplicata, 'FM999999999999990.00') AS "vDup_Y10",
       f.id_nota_fiscal_duplicata AS chave
  FROM talmo_nfe.vw_fatura2 f
 WHERE f.id_nota_fiscal = CAST(:id_nota AS bigint)
   AND f.valor_duplicata > 0
 ORDER BY f.data_vencimento, f.id_nota_fiscal_duplicata
)sql";

// The shipping state and place of an export (none for layout 2).
const char16_t* const kExportacao = uR"sql(
SELECT NULL::varchar AS "UFEmbarq_ZA02", c.uf_embarque AS "UFSaidaPais_ZA02",
       NULL::varchar AS "xLocEmbarq_ZA03", c.local_embarque AS "xLocExporta_ZA03", c.id_nota_fiscal AS chave
  FROM talmo_nfe.vw_comercio_exterior2 c
/*VERSAO*/
 WHERE c.id_nota_fiscal = nf.id_nota_fiscal
   AND NOT ver.v2
   AND nullif(c.uf_embarque, '') IS NOT NULL
)sql";

// The taxpayer's free fields; rows with an empty text are left out.
const char16_t* const kObsCont = uR"sql(
SELECT o.campo AS "xCampo_Z05", o.texto AS "xTexto_Z06", nf.id_nota_fiscal AS id_nota
  FROM talmo_nfe.nota_fiscal nf
 CROSS JOIN LATERAL (
       SELECT 1 AS ordem, 'Filial' AS campo, trim(pe.obs_cont) AS texto
         FROM talmo_mat.nota_saida ns
         JOIN talmo_ven.pedido pe ON pe.sequencial_pedido = ns.sequencial_pedido
        WHERE ns.id_nota_fiscal = nf.id_nota_fiscal AND nf.origem = 'F'
       UNION ALL
       SELECT 2, 'Precoce_MS', trim(pkg_acerto.numero_mapa_incentivo_precoce(a.codigo_empresa, a.id_acerto, 0))
         FROM talmo_mat.nota_entrada ne
         JOIN talmo_pec.acerto_nota_fiscal an ON an.sequencial_nota_entrada = ne.sequencial_nota_entrada
         JOIN talmo_pec.acerto a ON a.id_acerto = an.id_acerto
        WHERE ne.id_nota_fiscal = nf.id_nota_fiscal AND nf.tipo_documento = 0
       UNION ALL
       SELECT 3, 'ValorContainer', to_char(ns.valor_cobertura_container, '9999999999990D99')
         FROM talmo_mat.nota_saida ns
         JOIN talmo_ven.parametros_exportacao pe ON pe.codigo_empresa = nf.codigo_empresa
        WHERE ns.id_nota_fiscal = nf.id_nota_fiscal AND nf.origem = 'F'
          AND pe.inclui_valor_container_xml = 1 AND ns.valor_cobertura_container > 0) o
 WHERE nf.id_nota_fiscal = CAST(:id_nota AS bigint)
   AND nullif(o.texto, '') IS NOT NULL
 ORDER BY o.ordem
)sql";

// One row per entity allowed to fetch the XML, with its document in one of two columns chosen by
// length alone: 14 characters fill CNPJ_GA02, fewer fill CPF_GA03, and the other column stays
// NULL. nullif turns an empty document into NULL so that the last condition drops the entity,
// which would otherwise give an empty CPF, since a length of 0 is also below 14. The key is the
// entity's id and not the note's, and ordering by it keeps the sequence the same from one run to
// the next.
const char16_t* const kAutorizaXML = uR"sql(
SELECT CASE WHEN length(k.doc) = 14 THEN k.doc END AS "CNPJ_GA02",
       CASE WHEN length(k.doc) < 14 THEN k.doc END AS "CPF_GA03",
       a.id_entidade AS chave
  FROM talmo_nfe.nota_fiscal_autoriza_xml a
  JOIN talmo_ven.entidade e ON e.id_entidade = a.id_entidade
 CROSS JOIN LATERAL (SELECT nullif(talmo.so_numero(e.cpf_cnpj), '') AS doc) k
 WHERE a.id_nota_fiscal = CAST(:id_nota AS bigint)
   AND k.doc IS NOT NULL
 ORDER BY a.id_entidade
)sql";

// The card payment of the order of the note's shipment: a species of type CT, the order's last transaction.
const char16_t* const kPagamentoCartao = uR"sql(
WITH par AS (
  SELECT CAST(:id_nota_fiscal AS bigint) AS id_nota, CAST(:ENVIOU_B25C AS varchar) AS enviou,
         CAST(:CNPJ_INTERMED AS varchar) AS cnpj_intermed, CAST(:ID_PERFIL AS varchar) AS id_perfil,
         CAST(:EMPRESA AS integer) AS empresa, coalesce(nullif(CAST(:MODELO_DOC AS varchar), ''), '55') AS modelo,
         CAST(:AMBIENTE AS varchar) AS ambiente)
SELECT coalesce(nullif(n.tipo_pagamento_sefaz, ''), '03') AS "TPAG_YA02",
       CASE WHEN coalesce(nullif(n.tipo_pagamento_sefaz, ''), '03') = '99'
             AND talmo_pdv.nota_tecnica_vigente('2020.006', par.empresa, par.modelo, '1.20', par.ambiente)
            THEN nullif(trim(n.descricao_pagamento), '') END AS "xPag_YA02a",
       to_char(coalesce(n.valor_total, 0), 'FM999999999999990.00') AS "VPAG_YA03",
       CASE WHEN n.tipo_documento = 1 THEN '1' END AS "TPINTEGRA_YA04A",
       CASE WHEN NOT talmo_pdv.nota_tecnica_vigente('2020.006', par.empresa, par.modelo, '1.10', par.ambiente)
            THEN nullif(talmo.so_numero(op.cnpj), '')
            WHEN n.tipo_documento = 1 THEN
              CASE WHEN par.enviou = '1' THEN nullif(par.cnpj_intermed, '') ELSE nullif(talmo.so_numero(op.cnpj), '') END
       END AS "CNPJ_YA05",
       CASE upper(trim(h.bandeira))
            WHEN 'VISA' THEN '01' WHEN 'MASTERCARD' THEN '02'
            WHEN 'AMERICAN EXPRESS' THEN '03' WHEN 'AMEREICAN EXPRESS' THEN '03'
            WHEN 'SOROCRED' THEN '04' WHEN 'DINERS CLUB' THEN '05' WHEN 'ELO' THEN '06' WHEN 'HIPERCARD' THEN '07'
            WHEN 'AURA' THEN '08' WHEN 'CABAL' THEN '09' WHEN 'ALELO' THEN '10' WHEN 'BANES CARD' THEN '11'
            WHEN 'CALCARD' THEN '12' WHEN 'CREDZ' THEN '13' WHEN 'DISCOVER' THEN '14' WHEN 'GOODCARD' THEN '15'
            WHEN 'GREENCARD' THEN '16' WHEN 'HIPER' THEN '17' WHEN 'JCB' THEN '18' WHEN 'MAIS' THEN '19'
            WHEN 'MAXVAN' THEN '20' WHEN 'POLICARD' THEN '21' WHEN 'REDECOMPRAS' THEN '22' WHEN 'SODEXO' THEN '23'
            WHEN 'VALECARD' THEN '24' WHEN 'VEROCHEQUE' THEN '25' WHEN 'VR' THEN '26' WHEN 'TICKET' THEN '27'
            ELSE '99' END AS "TBAND_YA06",
       nullif(trim(h.codigo_autorizacao), '') AS "CAUT_YA07",
       '0.00' AS "VTROCO_YA09",
       CASE WHEN par.enviou = '1' THEN nullif(par.cnpj_intermed, '') END AS "CNPJ_YB02",
       CASE WHEN par.enviou = '1' THEN nullif(par.id_perfil, '') END AS "idCadIntTran_YB02",
       CASE WHEN talmo_pdv.nota_tecnica_vigente('2023.004', par.empresa, par.modelo, '1.11', par.ambiente)
             AND length(trim(op.cnpj)) > 11
            THEN lpad(talmo.so_numero(op.cnpj), 14, '0') END AS "CNPJPag_YA03c",
       NULL::varchar AS "UFPag_YA03d",
       CASE WHEN talmo_pdv.nota_tecnica_vigente('2023.004', par.empresa, par.modelo, '1.11', par.ambiente) THEN
         CASE WHEN cfg.codigo_pais_empresa = 5860 THEN talmo.so_numero(em.cgc)
              WHEN em.tipo_pessoa = 'F' THEN NULL
              ELSE lpad(talmo.so_numero(em.cgc), 14, '0') END
       END AS "CNPJReceb_YA07a",
       n.id_nota_fiscal AS chave
  FROM par
  JOIN talmo_nfe.nota_fiscal n ON n.id_nota_fiscal = par.id_nota
  JOIN talmo_fis.empresa em ON em.codigo_empresa = n.codigo_empresa
  JOIN talmo_mat.nota_saida ns ON ns.id_nota_fiscal = n.id_nota_fiscal
  JOIN talmo_ven.pedido pe ON pe.sequencial_pedido = ns.sequencial_pedido
  JOIN talmo_fin.especie_cobranca ec ON ec.id_especie_cobranca = coalesce(pe.id_especie_cobranca, ns.id_especie_cobranca)
  JOIN talmo_fin.operadora_cartao op ON op.tipo_integracao_api = ec.tipo_integracao_api
 CROSS JOIN LATERAL (
       SELECT hc.bandeira, hc.codigo_autorizacao
         FROM talmo_ven.historico_transacao_cartao hc
        WHERE hc.sequencial_pedido = pe.sequencial_pedido
        ORDER BY hc.data DESC, hc.id_historico_transacao_cartao DESC
        LIMIT 1) h
 CROSS JOIN (SELECT max(codigo_pais_empresa) AS codigo_pais_empresa FROM talmo.config_talmo) cfg
 WHERE ec.tipo = 'CT'
)sql";

// The note's payment when no card pays it (none for layout 3).
const char16_t* const kParteNFe = uR"sql(
WITH par AS (
  SELECT CAST(:ID_NOTA_FISCAL AS bigint) AS id_nota, CAST(:ENVIOU_B25C AS varchar) AS enviou,
         CAST(:CNPJ_INTERMED AS varchar) AS cnpj_intermed, CAST(:EMPRESA AS integer) AS empresa,
         coalesce(nullif(CAST(:MODELO_DOC AS varchar), ''), '55') AS modelo, CAST(:AMBIENTE AS varchar) AS ambiente)
SELECT f.tpag AS "TPAG_YA02",
       CASE WHEN talmo_pdv.nota_tecnica_vigente('2020.006', par.empresa, par.modelo, '1.20', par.ambiente)
            THEN nullif(trim(n.descricao_pagamento), '') END AS "XPAG_YA02A",
       CASE WHEN f.tpag = '90' OR coalesce(n.finalidade, 1) <> 1 THEN '0.00'
            ELSE to_char(coalesce(n.valor_total, 0), 'FM999999999999990.00') END AS "VPAG_YA03",
       CASE WHEN n.tipo_documento = 1 AND (f.tpag IN ('03', '04') OR par.enviou = '1') THEN '1' END AS "TPINTEGRA_YA04a",
       CASE WHEN n.tipo_documento = 1 AND par.enviou = '1'
             AND talmo_pdv.nota_tecnica_vigente('2020.006', par.empresa, par.modelo, '1.10', par.ambiente)
            THEN nullif(par.cnpj_intermed, '') END AS "CNPJ_YA05",
       NULL::varchar AS "CNPJPag_YA03c",
       NULL::varchar AS "UFPag_YA03d",
       NULL::varchar AS "CNPJReceb_YA07a",
       n.id_nota_fiscal AS "ID_NOTA_FISCAL"
  FROM par
  JOIN talmo_nfe.nota_fiscal n ON n.id_nota_fiscal = par.id_nota
  LEFT JOIN talmo_nfe.parametros p ON p.codigo_empresa = n.codigo_empresa
  LEFT JOIN talmo_mat.nota_saida ns ON ns.id_nota_fiscal = n.id_nota_fiscal
  LEFT JOIN talmo_ven.pedido pe ON pe.sequencial_pedido = ns.sequencial_pedido
  LEFT JOIN talmo_fin.especie_cobranca ec ON ec.id_especie_cobranca = coalesce(pe.id_especie_cobranca, ns.id_especie_cobranca)
 CROSS JOIN LATERAL (
       SELECT CASE WHEN coalesce(n.finalidade, 1) <> 1 THEN coalesce(nullif(n.tipo_pagamento_sefaz, ''), '90')
                   WHEN n.tipo_documento = 0 THEN coalesce(nullif(n.tipo_pagamento_sefaz, ''), '99')
                   ELSE coalesce(nullif(n.tipo_pagamento_sefaz, ''),
                                 CASE ec.tipo WHEN 'AV' THEN '01' WHEN 'CH' THEN '02' WHEN 'CA' THEN '05'
                                              WHEN 'CO' THEN '15' ELSE '99' END) END AS tpag) f
 WHERE NOT coalesce(substr(p.versao_xml, 1, 1) = '3', false)
)sql";

// There is no FROM, so exactly one row comes back whatever the note, and the values come from the
// parameters alone. Both fields are NULL unless :ENVIOU_B25C is the text '1'; a NULL or '0' there
// hides them even when the other two parameters are filled, and an empty parameter also becomes
// NULL. kPagamentoCartao applies the same test to its own copies of these fields, but names the
// second idCadIntTran_YB02, where here it is idCadIntTran_YB03. CHAVE is a constant and does not
// identify the note.
const char16_t* const kParteYB = uR"sql(
SELECT CASE WHEN CAST(:ENVIOU_B25C AS varchar) = '1' THEN nullif(CAST(:CNPJ_INTERMED AS varchar), '') END AS "CNPJ_YB02",
       CASE WHEN CAST(:ENVIOU_B25C AS varchar) = '1' THEN nullif(CAST(:ID_PERFIL AS varchar), '') END AS "idCadIntTran_YB03",
       1 AS "CHAVE"
)sql";

// The item counts by ICMS code that the note query reads.
const char16_t* const kExisteCST900 = uR"sql(
SELECT count(*) AS qtde FROM talmo_nfe.item_nota i WHERE i.id_nota_fiscal = CAST(:id_nota AS bigint) AND i.cst_icms = '900'
)sql";
// The code is compared as three characters of text, the origin digit followed by the two digits of
// the tax situation, so '051', '151' and '251' are the same situation 51 under three origins and
// each has to be listed. A two-character '51' would not match. As an aggregate without GROUP BY it
// gives one row even for a note without items, with qtde 0, so a reader need not handle an empty
// result.
const char16_t* const kExisteCST51 = uR"sql(
SELECT count(*) AS qtde FROM talmo_nfe.item_nota i
 WHERE i.id_nota_fiscal = CAST(:id_nota AS bigint) AND i.cst_icms IN ('051', '151', '251')
)sql";
// Counts items and not distinct codes: two items with '002' and one with '053' give 3. In kTagsNFe
// the parameter :existeCSTMonofasica takes effect only at exactly 1. It then prints '0' for
// vBC_W03 and vICMS_W04 and forces out the six single-phase totals, from qBCMono_W06b1 to
// vICMSMonoRet_W06e, even where they are zero. Without it, the first two of those six stay NULL
// and the other four appear only when their own value is above zero.
const char16_t* const kExisteCSTMonofasica = uR"sql(
SELECT count(*) AS qtde FROM talmo_nfe.item_nota i
 WHERE i.id_nota_fiscal = CAST(:id_nota AS bigint) AND i.cst_icms IN ('002', '015', '053')
)sql";

// One row of the lookup table: a public name, the text behind it and whether that text needs the
// layout joins. It is a plain aggregate, so a table row lists the members in this order and may
// stop after the text, which leaves versao false. It owns nothing; both pointers refer to
// constants that live as long as the program, so rows can be read at any time without care for
// lifetime.
struct NfeTagQuery {
    // The key that callers pass to tagQueryNFe, also given to the db::Query it makes. The
    // comparison is exact and minds case, and the spellings in the table are not uniform:
    // Q_existeCST900 begins its second part in lower case, Q_ExisteCST51 in upper case. Renaming
    // an entry therefore needs the same change wherever the query is asked for. Keep names unique,
    // since the search stops at the first match and a second row of the same name could not be
    // reached.
    const char* name;
    // Points to one of the constants above, a UTF-16 text closed by a zero, which is how
    // tagQueryNFe knows where it ends. This is the text before any substitution: it may still hold
    // the VERSAO marker and the full test on list 33, so it is not to be run straight from the
    // table. The named parameters are part of the text as well and stay in it after both
    // substitutions.
    const char16_t* sql;
    // Must be true exactly when the text holds the VERSAO marker. Left false by mistake, the
    // marker would pass as an ordinary SQL comment and the aliases nf and ver would be unknown to
    // the database. The inserted joins take the aliases nf, pp and ver, so a text with the marker
    // must not use these for tables of its own. kObsCont names nf in its own FROM and has no
    // marker, hence it stays false. The joins also bring in :id_nota, which most of those selects
    // do not mention themselves.
    bool versao = false; // the select is followed by the note's layout join before its conditions
};

// The reference queries of the server window: the same without the condition on list 33.
QString semLista(QString sql)
{
    // The condition is built from the same macro that writes it into the queries, with %1 in place
    // of the key expression. The replacement compares text character by character, so this shared
    // source is what guarantees a match: a change to the macro reaches both sides at once. A test
    // on list 33 typed by hand into a query, even with one space of difference, would not be found
    // here and would stay active in the server window.
    const QString cond = QStringLiteral(FORA_DA_LISTA("%1"));
    // These are the three key expressions the queries give to the macro: k.chave for the selects
    // that work out the key in a lateral of that name, r.chave for the returns and the producer
    // notes, d.chave_acesso for the coupons. A query using the macro on another expression needs
    // that expression added here. Putting true in place of the test, and not deleting it, keeps
    // the SQL whole in both positions: AND NOT EXISTS (...) becomes AND true, and r.chave IS NULL
    // OR NOT EXISTS (...) becomes r.chave IS NULL OR true.
    for (const char* chave : {"k.chave", "r.chave", "d.chave_acesso"})
        sql.replace(cond.arg(QLatin1String(chave)), QStringLiteral("true"));
    // A text without the condition comes back unchanged, as happens with kRefECF,
    // kRefComplementoEntrada and kExportacao, so calling this for any query does no harm to its
    // meaning. Only the test on list 33 goes: the conditions on the note, its type and a key being
    // present stay, as do DISTINCT and GROUP BY. A select with one of these still gives a key
    // once, but the same key can now come from two different selects.
    return sql;
}

// The order of the rows does not affect the lookup. The third value goes with the texts that hold
// the VERSAO marker, and the rest leave it out. Two entries depend on each other through the
// caller: Q_TagsNFePagamentoCartao gives a row only for a species of type CT whose order has a
// card transaction, while Q_ParteNFe does not test for a card and would give a row for such a note
// too, so the card query has to be tried first and this one used when it finds nothing.
const NfeTagQuery kNfeQueries[] = {
    {"Q_TagsNFe", kTagsNFe},
    {"Q_existeCST900", kExisteCST900},
    {"Q_ExisteCST51", kExisteCST51},
    {"Q_ExisteCSTMonofasica", kExisteCSTMonofasica},
    {"Q_TagsNFeRefComplementoEntrada", kRefComplementoEntrada, true},
    {"Q_nfRef_Exportacao_indireta", kRefExportacaoIndireta, true},
    {"Q_TagsNFeRefDevolucao", kRefDevolucao, true},
    {"Q_TagsNFeRefEntradaDocumentos", kRefEntradaDocumentos, true},
    {"Q_TagsNFeRefSaidaDocumentos", kRefSaidaDocumentos, true},
    {"Q_TagsNFeRefECF", kRefECF, true},
    {"Q_TagsNFeRefCupom", kRefCupom, true},
    {"Q_TagsNFeRefNotasProdutor", kRefNotasProdutor, true},
    {"Q_TagsNFeRefDevolucaoExportIndireta", kRefDevolucaoExportIndireta, true},
    {"Q_TagsNFeFatura", kFatura},
    {"Q_TagsNFeDuplicatas", kDuplicatas},
    {"Q_TagsNFeExportacao", kExportacao, true},
    {"Q_ObsCont", kObsCont},
    {"Q_TagsNFeAutorizaXML", kAutorizaXML},
    {"Q_TagsNFePagamentoCartao", kPagamentoCartao},
    {"Q_ParteNFe", kParteNFe},
    {"Q_Parte_YB", kParteYB},
};

} // namespace

// Each call builds a new query that belongs to the caller, so two users of the same name do not
// share parameters or results. The parameters are still to be bound on return. With servidor true,
// the reference selects also give keys that are already in list 33; for a name whose text has no
// such test, the flag changes nothing. For example, Q_TagsNFeRefCupom with true gives the coupon
// select with the layout joins in place and its last condition reduced to AND true. An unknown
// name throws and never gives a null pointer.
std::unique_ptr<db::Query> tagQueryNFe(const QString& name, bool servidor)
{
    // A straight search is enough for a table this short, and it needs no map to be built at
    // start-up. The loop is left only by the return of the matching row or by running out of rows,
    // so whatever follows it deals solely with a name that was not found.
    for (const NfeTagQuery& q : kNfeQueries) {
        // The table's names are plain eight-bit text, and wrapping one in QLatin1String compares
        // it with the QString without first making a converted copy. The test is for equality of
        // the whole name, including case: Q_ParteNFe does not answer to Q_partenfe, nor does
        // Q_TagsNFeRef stand for the longer names that begin with it.
        if (name != QLatin1String(q.name))
            continue;
        // The query is created only once the name is known to be good, so a failed lookup creates
        // nothing. The unique_ptr holds it from the start, which means it is released if preparing
        // the text below throws.
        auto query = std::make_unique<db::Query>(name);
        // Makes a separate, editable string from the constant, reading up to its closing zero. The
        // two replacements below change only this copy; the constant must stay as it is, because
        // the next call may ask for the same query with the other value of servidor and needs the
        // marker and the list test still in place.
        QString sql = QString::fromUtf16(q.sql);
        // Where the marker stands decides what the joins can see and who can use them: after the
        // table in FROM, and before any later join or lateral that reads nf or ver, as
        // kRefComplementoEntrada does. A versao_xml of '2.00' makes v2 true, '3.10' makes l3 true,
        // and '4.00', an empty value or a missing parameters row leave both false. So for layout 2
        // kRefDevolucao fills its columns ending in B numbers, such as refNFe_B13, and for the
        // others those in BA numbers, such as refNFe_BA02.
        if (q.versao)
            sql.replace(QStringLiteral("/*VERSAO*/"), QString::fromUtf16(kVersao));
        // Works on the text after the joins are in. The other order would give the same result,
        // since kVersao holds no test on list 33, but adding one there would make this order
        // necessary. Without the flag the test stays, and a key already in the list is left out of
        // the selects that carry it.
        if (servidor)
            sql = semLista(sql);
        // Both replacements have to be done by now, as this is the text the query receives. Its
        // parameters keep the spelling of each constant, and the note's id has three: :id_nota in
        // most texts, :id_nota_fiscal in kPagamentoCartao and :ID_NOTA_FISCAL in kParteNFe, while
        // kParteYB has none. :AMBIENTE also differs in use: kFatura casts it to integer and
        // compares it with 2, so it must be a number in text form there, whereas the other queries
        // cast it to varchar and hand it to nota_tecnica_vigente.
        query->setSql(db::sqlLines(sql));
        // Hands ownership to the caller and ends the search at the first match. The query carries
        // its name and final text, with no parameter values set and nothing executed yet.
        return query;
    }
    // Reached when no row has the name, which includes an empty one. Throwing here makes a
    // misspelt name show itself where the query is asked for, with the name in the message; an
    // empty result instead would look like a note that simply lacks the group, and its tags would
    // be missing without any sign.
    throw std::invalid_argument(("no NFe tag query " + name).toStdString());
}

} // namespace edoc
