// The CTe's tag queries. Each gives one row per occurrence of its group: every column but the last is a
// field in the order written, NULL where the layout version or the CTe leaves the element out; the last
// column is the row's key. Values come in the text form of the layout. The layout branch is the CTe's
// versao_modal: 3.00, 4.00, anything else the 2.00 layout.
#include "edoc/kinds/cte/cte_tx2_builder.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include <stdexcept>

namespace edoc {
namespace {

const char16_t* const kTagsCTe = uR"sql(
SELECT CASE WHEN x.br = 2 THEN '2.00' ELSE v.versao_modal END AS "versao_2",
       'CTe' || coalesce(v.chave_acesso, '') AS "id_3",
       v.emitente_uf_codigo_ibge AS "cUF_5",
       substr(v.chave_acesso, 36, 8) AS "cCT_6",
       v.cfop AS "CFOP_7",
       substr(v.natureza_operacao, 1, 60) AS "natOp_8",
       CASE WHEN x.br = 2 THEN v.forma_pagamento END AS "forpag_9",
       v.modelo_documento_fiscal AS "mod_10",
       v.serie AS "serie_11",
       v.numero_documento AS "nCT_12",
       to_char(CASE WHEN x.br IN (3, 4) AND v.fuso_horario IS NOT NULL
                    THEN CAST(v.data_emissao AS timestamptz) AT TIME ZONE CAST(v.fuso_horario AS interval)
                    ELSE v.data_emissao END, 'YYYY-MM-DD"T"HH24:MI:SS')
         || CASE WHEN x.br IN (3, 4) THEN coalesce(v.fuso_horario, '') ELSE '' END AS "dhEmi_13",
       v.tipo_impressao AS "tpImp_14",
       v.forma_emissao AS "tpEmis_15",
       substr(v.chave_acesso, 44, 1) AS "cDV_16",
       v.tipo_ambiente AS "tpAmb_17",
       v.tipo_cte AS "tpCTE_18",
       CASE WHEN x.br = 3 AND v.tipo_cte = 1 THEN v.chave_acesso_complemento END AS "chCTE_1414",
       v.processo_emissao_cte AS "procEmi_19",
       v.processo_emissao_cte_versao AS "verProc_20",
       CASE WHEN x.br = 2 THEN v.chave_acesso_referenciado END AS "RefCTE_21",
       v.local_emissao_codigo_ibge AS "cMunEnv_672",
       v.local_emissao_cidade AS "xMunEnv_673",
       v.local_emissao_uf AS "UFEnv_674",
       v.modal AS "modal_25",
       v.tipo_servico AS "tpServ_26",
       v.inicio_codigo_ibge AS "cMunIni_27",
       v.inicio_cidade AS "xMunIni_28",
       v.inicio_uf AS "UFini_29",
       v.fim_codigo_ibge AS "cMunFim_30",
       v.fim_cidade AS "xMunFim_31",
       v.fim_uf AS "UFFim_32",
       CASE WHEN v.retirada_diferente = 1 THEN 0 ELSE 1 END AS "retira_33",
       CASE WHEN x.br IN (3, 4) THEN
         CASE WHEN t.nao_contribuinte = 1 THEN 9 WHEN upper(trim(t.ie)) = 'ISENTO' THEN 2 ELSE 1 END
       END AS "indIEToma_1406",
       CASE WHEN v.tomador_papel BETWEEN 0 AND 3 THEN v.tomador_papel END AS "toma_36",
       CASE WHEN v.tomador_papel = 4 THEN 4 END AS "toma_38",
       CASE WHEN v.tomador_papel = 4 THEN talmo.so_numero(v.tomador_cnpj) END AS "cnpj_39",
       CASE WHEN v.tomador_papel = 4 THEN talmo.so_numero(v.tomador_cpf) END AS "cpf_40",
       CASE WHEN v.tomador_papel = 4 THEN
         CASE WHEN upper(trim(v.tomador_inscricao_estadual)) = 'ISENTO' THEN 'ISENTO'
              ELSE talmo.so_numero(v.tomador_inscricao_estadual) END
       END AS "IE_41",
       CASE WHEN v.tomador_papel = 4 THEN v.tomador_razao_social END AS "xNome_42",
       CASE WHEN v.tomador_papel = 4 THEN v.tomador_nome_fantasia END AS "xFant_43",
       CASE WHEN v.tomador_papel = 4 THEN talmo.so_numero(v.tomador_telefone) END AS "fone_44",
       CASE WHEN v.tomador_papel = 4 THEN v.tomador_logradouro END AS "xlgr_46",
       CASE WHEN v.tomador_papel = 4 THEN v.tomador_numero END AS "nro_47",
       CASE WHEN v.tomador_papel = 4 THEN v.tomador_complemento END AS "xcpl_48",
       CASE WHEN v.tomador_papel = 4 THEN v.tomador_bairro END AS "xBairro_49",
       CASE WHEN v.tomador_papel = 4 THEN v.tomador_cidade_codigo_ibge END AS "cMun_50",
       CASE WHEN v.tomador_papel = 4 THEN v.tomador_cidade END AS "xMun_51",
       CASE WHEN v.tomador_papel = 4 THEN talmo.so_numero(v.tomador_cep) END AS "cep_52",
       CASE WHEN v.tomador_papel = 4 THEN v.tomador_uf END AS "uf_53",
       CASE WHEN v.tomador_papel = 4 THEN v.tomador_pais_codigo_ibge END AS "cPais_54",
       CASE WHEN v.tomador_papel = 4 THEN v.tomador_pais END AS "xPais_55",
       CASE WHEN v.tomador_papel = 4 THEN v.tomador_email END AS "Email_601",
       to_char(CASE WHEN x.br IN (3, 4) AND v.fuso_horario IS NOT NULL
                    THEN CAST(v.contingencia_data AS timestamptz) AT TIME ZONE CAST(v.fuso_horario AS interval)
                    ELSE v.contingencia_data END, 'YYYY-MM-DD"T"HH24:MI:SS')
         || CASE WHEN x.br IN (3, 4) THEN coalesce(v.fuso_horario, '') ELSE '' END AS "dhCont_602",
       v.contingencia_justificativa AS "xJust_603",
       v.observacoes_gerais AS "xObs_87",
       talmo.so_numero(v.emitente_cnpj) AS "cnpj_95",
       CASE WHEN upper(trim(v.emitente_inscricao_estadual)) = 'ISENTO' THEN 'ISENTO'
            ELSE talmo.so_numero(v.emitente_inscricao_estadual) END AS "ie_96",
       CASE WHEN v.tipo_ambiente = 1 OR x.br = 4 THEN v.emitente_razao_social
            ELSE 'CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL' END AS "xNome_97",
       v.emitente_nome_fantasia AS "xFant_98",
       v.emitente_logradouro AS "xLgr_100",
       v.emitente_numero AS "nro_101",
       v.emitente_complemento AS "xCpl_102",
       v.emitente_bairro AS "xBairro_103",
       v.emitente_cidade_codigo_ibge AS "cMun_104",
       v.emitente_cidade AS "xMun_105",
       talmo.so_numero(v.emitente_cep) AS "cep_106",
       v.emitente_uf AS "uf_107",
       talmo.so_numero(v.emitente_fone) AS "fone_110",
       CASE WHEN x.br = 4 THEN v.crt END AS "CRT_1573",
       talmo.so_numero(v.remetente_cnpj) AS "cnpj_112",
       talmo.so_numero(v.remetente_cpf) AS "cpf_113",
       CASE WHEN upper(trim(v.remetente_inscricao_estadual)) = 'ISENTO' THEN 'ISENTO'
            ELSE talmo.so_numero(v.remetente_inscricao_estadual) END AS "ie_114",
       CASE WHEN v.remetente_razao_social IS NULL THEN NULL
            WHEN v.tipo_ambiente = 1 THEN v.remetente_razao_social WHEN x.br = 4 THEN 'CTE EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL'
            ELSE 'CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL' END AS "xNome_115",
       v.remetente_nome_fantasia AS "xFant_116",
       talmo.so_numero(v.remetente_fone) AS "fone_117",
       v.remetente_logradouro AS "xLgr_119",
       v.remetente_numero AS "nro_120",
       v.remetente_complemento AS "xCpl_121",
       v.remetente_bairro AS "xBairro_122",
       v.remetente_cidade_codigo_ibge AS "cMun_123",
       v.remetente_cidade AS "xMun_124",
       talmo.so_numero(v.remetente_cep) AS "cep_125",
       v.remetente_uf AS "uf_126",
       v.remetente_pais_codigo_ibge AS "cPais_127",
       v.remetente_pais AS "xPais_128",
       v.remetente_email AS "email_604",
       talmo.so_numero(v.expedidor_cnpj) AS "cnpj_165",
       talmo.so_numero(v.expedidor_cpf) AS "cpf_166",
       CASE WHEN upper(trim(v.expedidor_inscricao_estadual)) = 'ISENTO' THEN 'ISENTO'
            ELSE talmo.so_numero(v.expedidor_inscricao_estadual) END AS "ie_167",
       CASE WHEN coalesce(talmo.so_numero(v.expedidor_cnpj), talmo.so_numero(v.expedidor_cpf)) IS NULL THEN NULL
            WHEN v.tipo_ambiente = 1 THEN v.expedidor_razao_social WHEN x.br = 4 THEN 'CTE EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL'
            ELSE 'CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL' END AS "xNome_168",
       talmo.so_numero(v.expedidor_fone) AS "fone_169",
       v.expedidor_endereco AS "xLgr_171",
       v.expedidor_numero AS "nro_172",
       v.expedidor_complemento AS "xCpl_173",
       v.expedidor_bairro AS "xBairro_174",
       v.expedidor_cidade_codigo_ibge AS "cMun_175",
       v.expedidor_cidade AS "xMun_176",
       talmo.so_numero(v.expedidor_cep) AS "CEP_177",
       v.expedidor_uf AS "UF_178",
       v.expedidor_pais_codigo_ibge AS "cpais_179",
       v.expedidor_pais AS "xPais_180",
       talmo.so_numero(v.recebedor_cnpj) AS "cnpj_182",
       talmo.so_numero(v.recebedor_cpf) AS "cpf_183",
       CASE WHEN upper(trim(v.recebedor_inscricao_estadual)) = 'ISENTO' THEN 'ISENTO'
            ELSE talmo.so_numero(v.recebedor_inscricao_estadual) END AS "ie_184",
       CASE WHEN coalesce(talmo.so_numero(v.recebedor_cnpj), talmo.so_numero(v.recebedor_cpf)) IS NULL THEN NULL
            WHEN v.tipo_ambiente = 1 THEN v.recebedor_razao_social WHEN x.br = 4 THEN 'CTE EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL'
            ELSE 'CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL' END AS "xNome_185",
       talmo.so_numero(v.recebedor_fone) AS "fone_186",
       v.recebedor_endereco AS "xLgr_188",
       v.recebedor_numero AS "nro_189",
       v.recebedor_complemento AS "xCpl_190",
       v.recebedor_bairro AS "xBairro_191",
       v.recebedor_cidade_codigo_ibge AS "cMun_192",
       v.recebedor_cidade AS "xMun_193",
       talmo.so_numero(v.recebedor_cep) AS "CEP_194",
       v.recebedor_uf AS "UF_195",
       v.recebedor_pais_codigo_ibge AS "cpais_196",
       v.recebedor_pais AS "xPais_197",
       talmo.so_numero(v.destinatario_cnpj) AS "cnpj_199",
       talmo.so_numero(v.destinatario_cpf) AS "cpf_200",
       CASE WHEN upper(trim(v.destinatario_inscri_estadual)) = 'ISENTO' THEN 'ISENTO'
            ELSE talmo.so_numero(v.destinatario_inscri_estadual) END AS "ie_201",
       CASE WHEN v.destinatario_razao_social IS NULL THEN NULL
            WHEN v.tipo_ambiente = 1 THEN v.destinatario_razao_social WHEN x.br = 4 THEN 'CTE EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL'
            ELSE 'CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL' END AS "xNome_202",
       talmo.so_numero(v.destinatario_fone) AS "fone_203",
       v.destinatario_isuf AS "isuf_204",
       v.destinatario_logradouro AS "xLgr_206",
       v.destinatario_numero AS "nro_207",
       v.destinatario_complemento AS "xCpl_208",
       v.destinatario_bairro AS "xBairro_209",
       v.destinatario_cidade_cod_ibge AS "cMun_210",
       v.destinatario_cidade AS "xMun_211",
       talmo.so_numero(v.destinatario_cep) AS "cep_212",
       v.destinatario_uf AS "uf_213",
       v.destinatario_pais_codigo_ibge AS "cPais_214",
       v.destinatario_pais AS "xPais_215",
       v.destinatario_email AS "email_608",
       CASE WHEN x.br = 2 AND v.retirada_diferente = 1 THEN talmo.so_numero(v.retirada_cnpj) END AS "cnpj_217",
       CASE WHEN x.br = 2 AND v.retirada_diferente = 1 THEN v.retirada_razao_social END AS "xNome_219",
       CASE WHEN x.br = 2 AND v.retirada_diferente = 1 THEN v.retirada_endereco END AS "xLgr_220",
       CASE WHEN x.br = 2 AND v.retirada_diferente = 1 THEN v.retirada_numero END AS "nro_221",
       CASE WHEN x.br = 2 AND v.retirada_diferente = 1 THEN v.retirada_bairro END AS "xBairro_223",
       CASE WHEN x.br = 2 AND v.retirada_diferente = 1 THEN v.retirada_cidade_cod_ibge END AS "cMun_224",
       CASE WHEN x.br = 2 AND v.retirada_diferente = 1 THEN v.retirada_cidade END AS "xMun_225",
       CASE WHEN x.br = 2 AND v.retirada_diferente = 1 THEN v.retirada_uf END AS "uf_226",
       to_char(v.valor_prestacao_servico_total, 'FM99999999999990.00') AS "vTPrest_228",
       to_char(v.valor_prestacao_serv_receber, 'FM99999999999990.00') AS "vRec_229",
       CASE WHEN i.cst = '00' THEN i.cst END AS "cst_609",
       CASE WHEN i.cst = '00' THEN to_char(v.icms_base_calculo, 'FM99999999999990.00') END AS "vBC_610",
       CASE WHEN i.cst = '00' THEN to_char(v.icms_aliquota, 'FM990.00') END AS "pICMS_611",
       CASE WHEN i.cst = '00' THEN to_char(v.icms_valor, 'FM99999999999990.00') END AS "vICMS_612",
       CASE WHEN i.cst = '20' THEN i.cst END AS "cst_613",
       CASE WHEN i.cst = '20' THEN to_char(v.icms_aliquota_reducao, 'FM990.00') END AS "pRedBC_614",
       CASE WHEN i.cst = '20' THEN to_char(v.icms_base_calculo, 'FM99999999999990.00') END AS "vBC_615",
       CASE WHEN i.cst = '20' THEN to_char(v.icms_aliquota, 'FM990.00') END AS "pICMS_616",
       CASE WHEN i.cst = '20' THEN to_char(v.icms_valor, 'FM99999999999990.00') END AS "vICMS_617",
       CASE WHEN i.cst = '20' AND x.br <> 2 THEN i.deson END AS "vICMSDeson_522",
       CASE WHEN i.cst = '20' AND x.br <> 2 THEN i.benef END AS "cBenef_523",
       CASE WHEN i.cst IN ('40', '41', '45', '51') THEN i.cst END AS "cst_618",
       CASE WHEN i.cst IN ('40', '41', '45', '51') AND x.br <> 2 THEN i.deson END AS "vICMSDeson_524",
       CASE WHEN i.cst IN ('40', '41', '45', '51') AND x.br <> 2 THEN i.benef END AS "cBenef_525",
       CASE WHEN i.cst = '60' THEN i.cst END AS "cst_619",
       CASE WHEN i.cst = '60' THEN to_char(v.icms_base_calculo, 'FM99999999999990.00') END AS "vBCSTRet_620",
       CASE WHEN i.cst = '60' THEN to_char(v.icms_valor, 'FM99999999999990.00') END AS "vICMSSTRet_621",
       CASE WHEN i.cst = '60' THEN to_char(v.icms_aliquota, 'FM990.00') END AS "pICMSSTRet_622",
       CASE WHEN i.cst = '60' AND x.br <> 2 THEN i.deson END AS "vICMSDeson_526",
       CASE WHEN i.cst = '60' AND x.br <> 2 THEN i.benef END AS "cBenef_527",
       CASE WHEN i.cst = '90' AND i.mesma_uf THEN i.cst END AS "cst_624",
       CASE WHEN i.cst = '90' AND i.mesma_uf THEN to_char(v.icms_aliquota_reducao, 'FM990.00') END AS "pRedBC_625",
       CASE WHEN i.cst = '90' AND i.mesma_uf THEN to_char(v.icms_base_calculo, 'FM99999999999990.00') END AS "vBC_626",
       CASE WHEN i.cst = '90' AND i.mesma_uf THEN to_char(v.icms_aliquota, 'FM990.00') END AS "pICMS_627",
       CASE WHEN i.cst = '90' AND i.mesma_uf THEN to_char(v.icms_valor, 'FM99999999999990.00') END AS "vICMS_628",
       CASE WHEN i.cst = '90' AND i.mesma_uf AND x.br <> 2 THEN i.deson END AS "vICMSDeson_528",
       CASE WHEN i.cst = '90' AND i.mesma_uf AND x.br <> 2 THEN i.benef END AS "cBenef_529",
       CASE WHEN i.cst = '90' AND NOT i.mesma_uf THEN i.cst END AS "cst_630",
       CASE WHEN i.cst = '90' AND NOT i.mesma_uf THEN to_char(v.icms_aliquota_reducao, 'FM990.00') END
         AS "pRedBCOutraUF_631",
       CASE WHEN i.cst = '90' AND NOT i.mesma_uf THEN to_char(v.icms_base_calculo, 'FM99999999999990.00') END
         AS "vBCOutraUF_632",
       CASE WHEN i.cst = '90' AND NOT i.mesma_uf THEN to_char(v.icms_aliquota, 'FM990.00') END AS "pICMSOutraUF_633",
       CASE WHEN i.cst = '90' AND NOT i.mesma_uf THEN to_char(v.icms_valor, 'FM99999999999990.00') END
         AS "vICMSOutraUF_634",
       CASE WHEN i.cst = '90' AND NOT i.mesma_uf AND x.br <> 2 THEN i.deson END AS "vICMSDeson_530",
       CASE WHEN i.cst = '90' AND NOT i.mesma_uf AND x.br <> 2 THEN i.benef END AS "cBenef_531",
       CASE WHEN v.icms_simples_nacional = 1 THEN 1 END AS "indSN_635",
       v.observacoes_fisco AS "infAdFisco_267",
       CASE WHEN v.tipo_cte IN (0, 3) THEN to_char(v.valor_total_carga, 'FM99999999999990.00') END AS "vCarga_671",
       CASE WHEN v.tipo_cte IN (0, 3) THEN v.produto_predominante END AS "proPred_271",
       CASE WHEN v.tipo_cte IN (0, 3) THEN v.versao_modal END AS "versaoModal_636",
       CASE WHEN v.tipo_cte IN (0, 3) THEN v.numero_documento END AS "nfat_637",
       CASE WHEN v.tipo_cte IN (0, 3) THEN to_char(v.valor_prestacao_servico_total, 'FM99999999999990.00') END
         AS "vOrig_638",
       NULL::varchar AS "vDesc_639",
       CASE WHEN v.tipo_cte IN (0, 3) THEN to_char(v.valor_prestacao_servico_total, 'FM99999999999990.00') END
         AS "vLiq_640",
       CASE WHEN v.tipo_cte = 3 THEN v.ctesub_ch_acesso_cte_original END AS "chcte_452",
       CASE WHEN v.tipo_cte = 3 AND x.br = 4
             AND (v.substituido_tomador_papel IS DISTINCT FROM v.tomador_papel
                  OR v.substituido_tomador_id_entidade IS DISTINCT FROM v.tomador_id_entidade) THEN 1 END
         AS "indAlteraToma_1412",
       CASE WHEN s.contribuinte AND v.ctesub_chv_nfe_emitido_tomador = 1 THEN v.ctesub_ch_acesso_nfe END
         AS "refNFe_454",
       CASE WHEN s.contribuinte AND v.ctesub_chv_cte_emitido_tomador = 1 AND x.br <> 4 THEN v.ctesub_ch_acesso_cte END
         AS "refCTe_463",
       CASE WHEN s.contribuinte AND s.documento THEN talmo.so_numero(v.ctesub_cnpj) END AS "cnpj_456",
       CASE WHEN s.contribuinte AND s.documento THEN v.ctesub_modelo_documento END AS "mod_457",
       CASE WHEN s.contribuinte AND s.documento THEN v.ctesub_serie END AS "serie_458",
       CASE WHEN s.contribuinte AND s.documento THEN v.ctesub_numero_documento END AS "nro_460",
       CASE WHEN s.contribuinte AND s.documento THEN to_char(v.ctesub_valor_documento, 'FM99999999999990.00') END
         AS "valor_461",
       CASE WHEN s.contribuinte AND s.documento THEN to_char(v.ctesub_data_emissao, 'YYYY-MM-DD') END AS "dEmi_462",
       CASE WHEN v.tipo_cte = 3 AND x.br = 2 THEN v.ctesub_ch_acesso_anulacao END AS "refCTeAnu_465",
       CASE WHEN v.tipo_cte = 2 THEN v.cteanu_ch_acesso_anulada END AS "chCTe_509",
       CASE WHEN v.tipo_cte = 2 AND x.br <> 4 THEN to_char(v.cteanu_data_declara_nao_icms, 'YYYY-MM-DD') END
         AS "dEmi_510",
       CASE WHEN v.tipo_cte IN (0, 3) THEN v.mrodo_rntrc END AS "rntrc_305",
       CASE WHEN x.br = 2 THEN to_char(v.mrodo_data_previsao_entrega, 'YYYY-MM-DD') END AS "dPrev_306",
       CASE WHEN x.br = 2 THEN v.mrodo_lotacao END AS "lota_307",
       CASE WHEN x.br = 2 THEN v.registro_ciot END AS "CIOT_1001",
       v.mrodo_motorista_nome AS "xNome_354",
       talmo.so_numero(v.mrodo_cpf) AS "cpf_355",
       CASE WHEN x.br = 2 THEN v.chave_acesso_complemento END AS "chave_467",
       CASE WHEN d.difal THEN to_char(v.difa_base_calc_uf_destino, 'FM99999999999990.00') END AS "vBCUFFim_676",
       CASE WHEN d.difal THEN to_char(v.difa_aliquota_uf_destino, 'FM990.00') END AS "pICMSUFFim_677",
       CASE WHEN d.difal THEN to_char(v.difa_aliquota_interestadual, 'FM990.00') END AS "pICMSInter_678",
       CASE WHEN d.difal THEN to_char(v.difa_percentual_partilha, 'FM990.00') END AS "pICMSInterPart_679",
       CASE WHEN d.difal THEN to_char(v.difa_valor_icms_uf_destino, 'FM99999999999990.00') END AS "vICMSUFFim_680",
       CASE WHEN d.difal THEN to_char(v.difa_valor_icms_uf_inicio, 'FM99999999999990.00') END AS "vICMSUFIni_681",
       CASE WHEN d.difal THEN to_char(v.difa_percentual_combate_pobre, 'FM990.00') END AS "pFCPUFFim_682",
       CASE WHEN d.difal THEN to_char(v.difa_valor_combate_pobreza, 'FM99999999999990.00') END AS "vFCPUFFim_683",
       talmo.so_numero(p.cnpj_resp_tecnico) AS "CNPJ_471",
       p.nome_resp_tecnico AS "xContato_472",
       p.email_resp_tecnico AS "email_473",
       talmo.so_numero(p.fone_resp_tecnico) AS "fone_474",
       CASE WHEN p.envia_hash_resp_tecnico = 1 THEN lpad(p.id_csrt_resp_tecnico::text, 3, '0') END AS "idCSRT_475",
       CASE WHEN p.envia_hash_resp_tecnico = 1 THEN NULLIF(:hashCSRT, '') END AS "hashCSRT_476",
       v.id_cte
  FROM talmo_fis.v_cte v
  LEFT JOIN talmo_nfe.parametros p ON p.codigo_empresa = v.codigo_empresa
 CROSS JOIN LATERAL (SELECT CASE v.versao_modal WHEN '3.00' THEN 3 WHEN '4.00' THEN 4 ELSE 2 END AS br) x
 CROSS JOIN LATERAL (
       SELECT CASE v.tomador_papel WHEN 0 THEN v.remetente_nao_contribuinte WHEN 1 THEN v.expedidor_nao_contribuinte
                                   WHEN 2 THEN v.recebedor_nao_contribuinte WHEN 3 THEN v.destinatario_nao_contribuinte
                                   ELSE v.tomador_nao_contribuinte END AS nao_contribuinte,
              CASE v.tomador_papel WHEN 0 THEN v.remetente_inscricao_estadual WHEN 1 THEN v.expedidor_inscricao_estadual
                                   WHEN 2 THEN v.recebedor_inscricao_estadual WHEN 3 THEN v.destinatario_inscri_estadual
                                   ELSE v.tomador_inscricao_estadual END AS ie) t
 CROSS JOIN LATERAL (
       SELECT CASE WHEN coalesce(v.icms_simples_nacional, 0) <> 1 THEN v.icms_cst END AS cst,
              coalesce(v.inicio_uf = v.emitente_uf, false) AS mesma_uf,
              to_char(v.icms_valor_desonerado, 'FM99999999999990.00') AS deson,
              v.icms_codigo_beneficio AS benef) i
 CROSS JOIN LATERAL (
       SELECT coalesce(v.tipo_cte = 3 AND v.ctesub_contribuinte = 1, false) AS contribuinte,
              coalesce(v.ctesub_inf_nfe_cte_tomador = 1, false) AS documento) s
 CROSS JOIN LATERAL (SELECT coalesce(v.difa_aliquota_uf_destino > 0, false) AS difal) d
 WHERE v.id_cte = :id_cte
)sql";

// The model is trimmed and padded to two digits before it is compared, so a stored 1 counts as 01.
// Model 55 fills only chave_156 and pin_157; models 01 and 04 leave those null and fill the
// document columns. documentos picks the group's name by mod_605, so that column must stay null
// for model 55. The pickup address needs retirada_diferente = 1, a model other than 55 and a
// layout other than 3.00 and 4.00; coalesce turns a null in that test into false. CTe types 1 and
// 2 and service types 3 and 4 give no rows.
const char16_t* const kInfNFe = uR"sql(
SELECT CASE WHEN m.modelo <> '55' THEN m.modelo END AS "mod_605",
       CASE WHEN m.modelo <> '55' THEN d.serie END AS "serie_132",
       CASE WHEN m.modelo <> '55' THEN d.numero END AS "nDoc_133",
       CASE WHEN m.modelo <> '55' THEN to_char(d.data_emissao, 'YYYY-MM-DD') END AS "dEmi_134",
       CASE WHEN m.modelo <> '55' THEN to_char(d.base_calculo_icms, 'FM99999999999990.00') END AS "vBC_135",
       CASE WHEN m.modelo <> '55' THEN to_char(d.valor_icms, 'FM99999999999990.00') END AS "vICMS_136",
       CASE WHEN m.modelo <> '55' THEN to_char(d.base_calculo_icms_st, 'FM99999999999990.00') END AS "vBCST_137",
       CASE WHEN m.modelo <> '55' THEN to_char(d.valor_icms_st, 'FM99999999999990.00') END AS "vST_138",
       CASE WHEN m.modelo <> '55' THEN to_char(d.valor_total_produtos, 'FM99999999999990.00') END AS "vProd_139",
       CASE WHEN m.modelo <> '55' THEN to_char(d.valor_total, 'FM99999999999990.00') END AS "vNF_140",
       CASE WHEN m.modelo <> '55' THEN d.codigo_natureza_operacao END AS "nCFOP_141",
       CASE WHEN r.retirada THEN talmo.so_numero(d.retirada_cnpj) END AS "cnpj_145",
       CASE WHEN r.retirada THEN d.retirada_razao_social END AS "xNome_147",
       CASE WHEN r.retirada THEN d.retirada_endereco END AS "xLgr_148",
       CASE WHEN r.retirada THEN d.retirada_numero END AS "nro_149",
       CASE WHEN r.retirada THEN d.retirada_bairro END AS "xBairro_151",
       CASE WHEN r.retirada THEN d.retirada_cidade_cod_ibge END AS "cMun_152",
       CASE WHEN r.retirada THEN d.retirada_cidade END AS "xMun_153",
       CASE WHEN r.retirada THEN d.retirada_uf END AS "uf_154",
       CASE WHEN m.modelo = '55' THEN d.nfe_chave_acesso END AS "chave_156",
       CASE WHEN m.modelo = '55' THEN d.nfe_pin END AS "pin_157",
       0 AS "chave"
  FROM talmo_fis.cte_documento d
  JOIN talmo_fis.cte c ON c.id_cte = d.id_cte
 CROSS JOIN LATERAL (SELECT lpad(trim(d.modelo_documento), 2, '0') AS modelo) m
 CROSS JOIN LATERAL (
       SELECT coalesce(m.modelo <> '55' AND d.retirada_diferente = 1
                       AND c.versao_modal NOT IN ('3.00', '4.00'), false) AS retirada) r
 WHERE d.id_cte = :id_cte
   AND m.modelo IN ('01', '04', '55')
   AND c.tipo_cte NOT IN (1, 2)
   AND c.tipo_servico NOT IN (3, 4)
 ORDER BY d.id_cte_documento
)sql";

// Takes the models 00, 10 and 99, while kInfNFe takes 01, 04 and 55, so a document never appears
// in both groups, and one of another model, such as 65, appears in neither. The model is
// normalised the same way in both statements and must stay so, or a document could fall between
// them. descOutros_160 has a text only for model 99. Type 2 is left out by kInfNFe but kept here,
// where only type 1 is excluded; service types 3 and 4 give no rows in either. Rows follow
// id_cte_documento, the order of entry in the text.
const char16_t* const kInfOutros = uR"sql(
SELECT m.modelo AS "tpDoc_159",
       CASE WHEN m.modelo = '99' THEN 'Outros' END AS "descOutros_160",
       d.numero AS "nDoc_161",
       to_char(d.data_emissao, 'YYYY-MM-DD') AS "dEmi_162",
       to_char(d.valor_total, 'FM99999999999990.00') AS "vDocFisc_163",
       to_char(d.data_previsao_entrega, 'YYYY-MM-DD') AS "dPrev_801",
       0 AS "chave"
  FROM talmo_fis.cte_documento d
  JOIN talmo_fis.cte c ON c.id_cte = d.id_cte
 CROSS JOIN LATERAL (SELECT lpad(trim(d.modelo_documento), 2, '0') AS modelo) m
 WHERE d.id_cte = :id_cte
   AND m.modelo IN ('00', '10', '99')
   AND c.tipo_cte <> 1
   AND c.tipo_servico NOT IN (3, 4)
 ORDER BY d.id_cte_documento
)sql";

// The name is cut to 15 characters: TAXA DE ADMINISTRACAO becomes TAXA DE ADMINIS. Two different
// components can therefore carry the same name in the text. The FM mask drops the padding and
// keeps two decimals, so 1234.5 is written 1234.50 and 0.5 is written 0.50; the digit 0 before the
// point is what keeps the leading zero. The inner join on cte_componente_transporte drops a
// service row whose component does not exist. A complement CTe, type 1, gets no rows here, since
// its values come from kComplementoCompPrest. The closing 0 fills the place of the row's key.
const char16_t* const kCompPrest = uR"sql(
SELECT substr(ct.descricao, 1, 15) AS "xNome_231",
       to_char(s.valor, 'FM99999999999990.00') AS "vComp_232",
       0
  FROM talmo_fis.cte_servico_componente s
  JOIN talmo_fis.cte c ON c.id_cte = s.id_cte
  JOIN talmo_fis.cte_componente_transporte ct ON ct.id_cte_componente_transporte = s.id_componente_transporte
 WHERE s.id_cte = :id_cte
   AND c.tipo_cte <> 1
 ORDER BY s.id_cte_servico
)sql";

// The measure type comes from v_cte_tipo_medida by unit code, and the load's own tipo_medida is
// used when the view has no such unit or no type for it. The LEFT JOIN is needed for that
// fallback: an inner join would drop the load and its quantity from the text. Quantities carry
// four decimals, unlike the money columns with two, so 1500.5 is written 1500.5000. Only CTe types
// 0 and 3 have a load group, the same types for which kTagsCTe fills vCarga_671 and proPred_271,
// so the two conditions have to change together.
const char16_t* const kCarga = uR"sql(
SELECT g.codigo_unidade_medida AS "cUnid_274",
       coalesce(tm.tipo_medida, g.tipo_medida) AS "tpMed_275",
       to_char(g.quantidade, 'FM999999999990.0000') AS "qCarga_276",
       0 AS "chave"
  FROM talmo_fis.cte_carga g
  JOIN talmo_fis.cte c ON c.id_cte = g.id_cte
  LEFT JOIN talmo_fis.v_cte_tipo_medida tm ON tm.codigo_unidade_medida = g.codigo_unidade_medida
 WHERE g.id_cte = :id_cte
   AND c.tipo_cte IN (0, 3)
 ORDER BY g.id_cte_carga
)sql";

// Exists only outside layouts 3.00 and 4.00, so for those grupos finds no row and writes no seg
// group. The NOT IN test is not wrapped in coalesce, so a null versao_modal gives no rows either.
// The endorsement number nAver_302 goes only with type 0; a type 3 CTe keeps the insurer and
// policy but leaves that column null. A cargo value of zero becomes null and not 0.00, because the
// CASE without ELSE yields null, and a null value takes the same path. Several policies of one CTe
// come out in the order of id_cte_seguro.
const char16_t* const kSeguro = uR"sql(
SELECT s.responsavel_seguro AS "respSeg_299",
       s.nome_seguradora AS "xSeg_300",
       s.numero_apolice AS "nApol_301",
       CASE WHEN c.tipo_cte = 0 THEN s.numero_averbacao END AS "nAver_302",
       CASE WHEN s.valor_carga <> 0 THEN to_char(s.valor_carga, 'FM99999999999990.00') END AS "vCarga_675",
       0
  FROM talmo_fis.cte_seguro s
  JOIN talmo_fis.cte c ON c.id_cte = s.id_cte
 WHERE s.id_cte = :id_cte
   AND c.tipo_cte IN (0, 3)
   AND c.versao_modal NOT IN ('3.00', '4.00')
 ORDER BY s.id_cte_seguro
)sql";

// Keys of the previous documents: the trip order's, or the CTe's own when it has no trip order.
const char16_t* const kChavesAnteriores = uR"sql(
  WITH pedido AS (
       SELECT vp.id_cte_viagem_pedido, vp.emissor_doc_anterior_papel
         FROM talmo_fis.cte_viagem_pedido vp
        WHERE vp.id_cte = :id_cte),
  chaves AS (
       SELECT d.chave_acesso, d.id_viagem_pedido_docanterior AS ordem
         FROM pedido p
         JOIN talmo_fis.viagem_pedido_docanterior d ON d.id_cte_viagem_pedido = p.id_cte_viagem_pedido
        WHERE d.chave_acesso IS NOT NULL
       UNION ALL
       SELECT d.chave_acesso, d.id_cte_docanterior
         FROM talmo_fis.cte_docanterior d
        WHERE d.id_cte = :id_cte
          AND d.chave_acesso IS NOT NULL
          AND NOT EXISTS (SELECT 1 FROM pedido))
)sql";

// Runs behind kChavesAnteriores, which supplies pedido and chaves. The role is the trip order's
// whenever a trip order exists, even if that role is null; otherwise it is the CTe's own. Roles 0
// to 4 take the emitter from the matching party of the CTe. With a null role the CNPJ is cut from
// characters 7 to 20 of each key and state, name and registration come from the entity with that
// CNPJ; the LEFT JOIN keeps the CNPJ when there is none. GROUP BY folds the keys of one emitter
// together: three keys of two CNPJs give two rows, ordered by their earliest key.
const char16_t* const kDocAnteriorEmissor = uR"sql(
SELECT e."CNPJ_284", e."IE_286", e."UF_287", e."xNome_288", e."ID_CTE"
  FROM (SELECT CASE r.papel WHEN 0 THEN talmo.so_numero(c.remetente_cnpj) WHEN 1 THEN talmo.so_numero(c.expedidor_cnpj)
                            WHEN 2 THEN talmo.so_numero(c.recebedor_cnpj) WHEN 3 THEN talmo.so_numero(c.destinatario_cnpj)
                            WHEN 4 THEN talmo.so_numero(c.tomador_cnpj)
                            ELSE substr(k.chave_acesso, 7, 14) END AS "CNPJ_284",
               CASE WHEN upper(trim(ie.ie)) = 'ISENTO' THEN 'ISENTO' ELSE talmo.so_numero(ie.ie) END AS "IE_286",
               CASE r.papel WHEN 0 THEN c.remetente_uf WHEN 1 THEN c.expedidor_uf WHEN 2 THEN c.recebedor_uf
                            WHEN 3 THEN c.destinatario_uf WHEN 4 THEN c.tomador_uf ELSE en.uf END AS "UF_287",
               CASE r.papel WHEN 0 THEN c.remetente_razao_social WHEN 1 THEN c.expedidor_razao_social
                            WHEN 2 THEN c.recebedor_razao_social WHEN 3 THEN c.destinatario_razao_social
                            WHEN 4 THEN c.tomador_razao_social ELSE en.nome END AS "xNome_288",
               c.id_cte AS "ID_CTE",
               k.ordem
          FROM chaves k
         CROSS JOIN talmo_fis.cte c
         CROSS JOIN LATERAL (
               SELECT CASE WHEN EXISTS (SELECT 1 FROM pedido) THEN (SELECT emissor_doc_anterior_papel FROM pedido LIMIT 1)
                           ELSE c.emissor_doc_anterior_papel END AS papel) r
          LEFT JOIN LATERAL (
               SELECT en.uf, en.nome, en.rg_inscricao
                 FROM talmo_ven.entidade en
                WHERE r.papel IS NULL AND talmo.so_numero(en.cpf_cnpj) = substr(k.chave_acesso, 7, 14)
                ORDER BY en.ativa DESC, en.id_entidade
                LIMIT 1) en ON true
         CROSS JOIN LATERAL (
               SELECT CASE r.papel WHEN 0 THEN c.remetente_inscricao_estadual WHEN 1 THEN c.expedidor_inscricao_estadual
                                   WHEN 2 THEN c.recebedor_inscricao_estadual WHEN 3 THEN c.destinatario_inscri_estadual
                                   WHEN 4 THEN c.tomador_inscricao_estadual ELSE en.rg_inscricao END AS ie) ie
         WHERE c.id_cte = :id_cte) e
 GROUP BY e."CNPJ_284", e."IE_286", e."UF_287", e."xNome_288", e."ID_CTE"
 ORDER BY min(e.ordem)
)sql";

// Lists the keys that documentosAnteriores nests inside the emitter frame, in the order of the ids
// of the table they came from. A trip order shuts out the CTe's own keys completely: if the order
// exists but has no keys, chaves is empty and this gives no rows, even when cte_docanterior has
// some. The parameter is cast because it stands alone in the select list, where PostgreSQL has no
// column beside it to take a type from. With the key statements in front, :id_cte occurs three
// times, and binding it by name fills them all.
const char16_t* const kDocAnterior = uR"sql(
SELECT k.chave_acesso AS "chCTe_1410",
       CAST(:id_cte AS bigint) AS "ID_CTE"
  FROM chaves k
 ORDER BY k.ordem
)sql";

// Uses the same keys as kDocAnterior, but only for service type 4; for the other types the WHERE
// leaves no rows and grupos writes no infCTeMultimodal group. The join to cte has no column in
// common with chaves: its condition just picks the one CTe, so that tipo_servico can be tested and
// each key still comes out once. The alias ChCTeMultimodal_1415 holds a whole access key, so two
// previous documents give two groups and not one group with a list.
const char16_t* const kDocMultimodal = uR"sql(
SELECT k.chave_acesso AS "ChCTeMultimodal_1415",
       c.id_cte AS "ID_CTE"
  FROM chaves k
  JOIN talmo_fis.cte c ON c.id_cte = :id_cte
 WHERE c.tipo_servico = 4
 ORDER BY k.ordem
)sql";

// Gives rows only for type 1. The first half has one row per entry of cte_complemento, with its
// key in chave_467. The second adds one row for layout 4.00 with the key held on the CTe itself,
// in chCTE_1414; layout 3.00 gets that key from kTagsCTe instead. The layout is compared by its
// first character as text, so 4.00 passes, 3.00 fails and a null fails too. With two entries a
// 4.00 CTe gives three rows. The added row has a null id_cte_complemento, which sorts it last and
// tells complemento to look for no components.
const char16_t* const kComplemento = uR"sql(
SELECT q."chave_467", q."chCTE_1414", q.id_cte_complemento
  FROM (SELECT cc.chave_acesso_complemento AS "chave_467",
               NULL::varchar AS "chCTE_1414",
               cc.id_cte_complemento
          FROM talmo_fis.cte_complemento cc
          JOIN talmo_fis.cte c ON c.id_cte = cc.id_cte
         WHERE cc.id_cte = :id_cte
           AND c.tipo_cte = 1
        UNION ALL
        SELECT NULL, c.chave_acesso_complemento, NULL
          FROM talmo_fis.cte c
         WHERE c.id_cte = :id_cte
           AND c.tipo_cte = 1
           AND substr(c.versao_modal, 1, 1) >= '4') q
 ORDER BY q.id_cte_complemento NULLS LAST
)sql";

// Bound by the complement's id and not by the CTe's, so complemento runs it once per complement,
// with the id it has just read from kComplemento. The LEFT JOIN keeps a component whose expense
// type is missing: its value still goes out, with a null name, where an inner join would lose the
// amount. kCompPrest differs there, as it joins its component table strictly. Names are cut to 15
// characters and values written with two decimals, as in that statement. The suffixes 471 and 472
// also occur in kTagsCTe under other names, so search by the whole alias.
const char16_t* const kComplementoCompPrest = uR"sql(
SELECT substr(td.descricao, 1, 15) AS "xNome_471",
       to_char(cp.valor, 'FM99999999999990.00') AS "vComp_472",
       0
  FROM talmo_fis.cte_complemento_componente cp
  LEFT JOIN talmo_fro.tipo_despesa td ON td.sequencial_tipo_despesa = cp.sequencial_tipo_despesa
 WHERE cp.id_cte_complemento = :id_cte_complemento
 ORDER BY cp.id_cte_complemento_componente
)sql";

// Has the same conditions as kSeguro: CTe types 0 and 3, and a layout that is neither 3.00 nor
// 4.00, with a null versao_modal giving no rows. For a 4.00 CTe stored vouchers therefore stay out
// of the text without any message. Both CNPJ columns pass through so_numero, while the receipt
// number is written as it is stored. One CTe can have several vouchers, and each becomes a valePed
// group of its own, in the order of id_cte_vale_pedagio. grupos reaches this statement through its
// last arm.
const char16_t* const kValePedagio = uR"sql(
SELECT talmo.so_numero(vp.cnpj_fornecedor) AS "CNPJForn_1002",
       vp.numero_comprovante AS "nCompra_1003",
       talmo.so_numero(vp.cnpj_pagamento) AS "CNPJPg_1004",
       0
  FROM talmo_fis.cte_vale_pedagio vp
  JOIN talmo_fis.cte c ON c.id_cte = vp.id_cte
 WHERE vp.id_cte = :id_cte
   AND c.tipo_cte IN (0, 3)
   AND c.versao_modal NOT IN ('3.00', '4.00')
 ORDER BY vp.id_cte_vale_pedagio
)sql";

// At most four vehicles, then the towing ones first.
const char16_t* const kVeiculos = uR"sql(
SELECT q."cInt_332", q."renavam_333", q."placa_334", q."tara_335", q."capKG_336", q."capM3_337", q."tpProp_338",
       q."tpVeic_339", q."tpRod_340", q."tpCar_341", q."uf_342", q."CPF_344", q."CNPJ_345", q."RNTRC_346",
       q."xNome_347", q."IE_348", q."UF_349", q."tpProp_350", q."xCampo_89", q."xTexto_90", q.id_cte_veiculo
  FROM (SELECT CASE WHEN x.v2 THEN ve.codigo_equipamento END AS "cInt_332",
               CASE WHEN x.v2 THEN lpad(talmo.so_numero(ve.renavam), 9, '0') END AS "renavam_333",
               CASE WHEN x.v2 THEN ve.placa_veiculo END AS "placa_334",
               CASE WHEN x.v2 THEN coalesce(ve.tara_kg, 0) END AS "tara_335",
               CASE WHEN x.v2 THEN coalesce(ve.capacidade_kg, 0) END AS "capKG_336",
               CASE WHEN x.v2 THEN coalesce(ve.capacidade_m3, 0) END AS "capM3_337",
               CASE WHEN x.v2 THEN ve.tipo_propriedade_veiculo END AS "tpProp_338",
               CASE WHEN x.v2 THEN CASE WHEN coalesce(ve.tipo_rodado, 0) = 0 THEN 1 ELSE 0 END END AS "tpVeic_339",
               CASE WHEN x.v2 THEN coalesce(lpad(ve.tipo_rodado::text, 2, '0'), '00') END AS "tpRod_340",
               CASE WHEN x.v2 THEN coalesce(lpad(eq.tipo_carroceria::text, 2, '0'), '00') END AS "tpCar_341",
               CASE WHEN x.v2 THEN ve.uf END AS "uf_342",
               CASE WHEN x.terceiro AND ve.tipo_proprietario = 'F'
                    THEN lpad(talmo.so_numero(ve.cnpj_cpf_proprietario), 11, '0') END AS "CPF_344",
               CASE WHEN x.terceiro AND ve.tipo_proprietario = 'J'
                    THEN lpad(talmo.so_numero(ve.cnpj_cpf_proprietario), 14, '0') END AS "CNPJ_345",
               CASE WHEN x.terceiro THEN lpad(talmo.so_numero(ve.rntrc_proprietario), 8, '0') END AS "RNTRC_346",
               CASE WHEN x.terceiro THEN ve.razao_social_proprietario END AS "xNome_347",
               CASE WHEN x.terceiro THEN
                 CASE WHEN upper(trim(ve.inscricao_proprietario)) = 'ISENTO' THEN 'ISENTO'
                      ELSE talmo.so_numero(ve.inscricao_proprietario) END
               END AS "IE_348",
               CASE WHEN x.terceiro THEN ve.uf_proprietario END AS "UF_349",
               CASE WHEN x.terceiro THEN 2 END AS "tpProp_350",
               CASE WHEN NOT x.v2 THEN 'PLACA' END AS "xCampo_89",
               CASE WHEN NOT x.v2 THEN ve.placa_veiculo END AS "xTexto_90",
               ve.id_cte_veiculo
          FROM talmo_fis.cte_veiculo ve
          JOIN talmo_fis.cte c ON c.id_cte = ve.id_cte
          LEFT JOIN talmo_fro.equipamento eq ON eq.codigo_equipamento = ve.codigo_equipamento
         CROSS JOIN LATERAL (
               SELECT coalesce(c.versao_modal NOT IN ('3.00', '4.00'), true) AS v2,
                      coalesce(c.versao_modal NOT IN ('3.00', '4.00'), true)
                        AND ve.tipo_propriedade_veiculo = 'T' AS terceiro) x
         WHERE ve.id_cte = :id_cte
           AND c.tipo_cte IN (0, 3)
         ORDER BY ve.id_cte_veiculo
         LIMIT 4) q
 ORDER BY q."tpVeic_339" DESC NULLS LAST, q.id_cte_veiculo
)sql";

// Each row fills one of two pairs of columns, and gruposOuObservacao decides by xCampo_89 which
// group it becomes. In the 2.00 layout the name and CPF go out as moto; in 3.00 and 4.00 the CPF
// is left out and the name goes in xTexto_90 beside the word MOTORISTA, as an observation. The
// coalesce makes a null versao_modal count as 2.00, as kVeiculos does. A CPF stored without its
// leading zero is restored by lpad: 1234567890 becomes 01234567890. Vehicles stop at four rows,
// but drivers have no such limit.
const char16_t* const kMotoristas = uR"sql(
SELECT CASE WHEN x.v2 THEN m.nome END AS "xNome_354",
       CASE WHEN x.v2 THEN lpad(talmo.so_numero(m.cpf), 11, '0') END AS "CPF_355",
       CASE WHEN NOT x.v2 THEN 'MOTORISTA' END AS "xCampo_89",
       CASE WHEN NOT x.v2 THEN m.nome END AS "xTexto_90",
       m.id_cte_motorista
  FROM talmo_fis.cte_motorista m
  JOIN talmo_fis.cte c ON c.id_cte = m.id_cte
 CROSS JOIN LATERAL (SELECT coalesce(c.versao_modal NOT IN ('3.00', '4.00'), true) AS v2) x
 WHERE m.id_cte = :id_cte
   AND c.tipo_cte IN (0, 3)
 ORDER BY m.id_cte_motorista
)sql";

// Ties the name the builder asks for to its statement. Both pointers refer to constants that live
// as long as the program, so an entry owns nothing and can be kept by reference.
struct TagQuery {
    // Compared exactly, case included, so Q_CTeDocAnteeriorEmissor and Q_CteDocAnterior must keep
    // their odd spelling here and in the builder alike; correcting only one side makes tagQueryCTe
    // throw.
    const char* name;
    // Zero-terminated UTF-16, which is what lets QString::fromUtf16 be called without a length.
    const char16_t* sql;
    // Must be true for a statement that reads chaves or pedido, which are defined nowhere else;
    // without it the database would reject the query when it is opened.
    bool chavesAnteriores = false; // the statement starts with the keys of the previous documents
};

// Looked up by name, so the order of the entries has no effect, but names must be unique, since a
// second entry of the same name would never be reached. An entry that leaves out the third value
// gets false. A new statement needs a row here, and its parameters must be bound by the code that
// opens it: abre covers only those with id_cte alone.
const TagQuery kQueries[] = {
    {"Q_TagsCTe", kTagsCTe},
    {"Q_TagsCTeInfNFe", kInfNFe},
    {"Q_TagsCTeInfOutros", kInfOutros},
    {"Q_TagsCTeCompPrest", kCompPrest},
    {"Q_TagsCTeCarga", kCarga},
    {"Q_TagsCTeSeguro", kSeguro},
    {"Q_CTeDocAnteeriorEmissor", kDocAnteriorEmissor, true},
    {"Q_CteDocAnterior", kDocAnterior, true},
    {"Q_TagsCTeDocMultimodal", kDocMultimodal, true},
    {"Q_TagsCTeComplemento", kComplemento},
    {"Q_TagsCTeComplementoCompPrest", kComplementoCompPrest},
    {"Q_TagsCTeValePedagio", kValePedagio},
    {"Q_TagsCTeVeiculos", kVeiculos},
    {"Q_TagsCTeMotoristas", kMotoristas},
};

} // namespace

// Makes a new query on every call and hands it over to the caller, so the same statement can be
// open twice, each with its own parameters and cursor. Nothing is sent to the database yet: the
// caller binds the parameters, opens the query and closes it. complemento relies on this, opening
// a component query for each complement while its outer query is still being read.
std::unique_ptr<db::Query> tagQueryCTe(const QString& name)
{
    for (const TagQuery& q : kQueries) {
        if (name == QLatin1String(q.name)) {
            auto query = std::make_unique<db::Query>(name);
            // A copy of the constant, so putting the keys in front below changes this query only
            // and not the statement in the table.
            QString sql = QString::fromUtf16(q.sql);
            // The keys have to come first because WITH must precede the SELECT it serves. The
            // prefix ends right after the closing bracket of chaves, so the statement behind it
            // must begin with SELECT; a further named subquery would need a comma before it. This
            // is also why the text is completed before setSql is called.
            if (q.chavesAnteriores)
                sql.prepend(QString::fromUtf16(kChavesAnteriores));
            query->setSql(db::sqlLines(sql));
            return query;
        }
    }
    // Throwing instead of returning null lets abre and the other callers use the pointer without a
    // test, and the message names the query that was asked for.
    throw std::invalid_argument(("no CTe tag query " + name).toStdString());
}

} // namespace edoc
