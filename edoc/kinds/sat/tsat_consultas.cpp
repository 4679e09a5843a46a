// The CF-e's tag queries: the header, the items and the payments of a coupon (parameter P_ID_CUPOM). The
// aliases are the layout's field names in upper case; every query ends with the column FIM.
#include "edoc/kinds/sat/tsat.h"

namespace edoc {

namespace {

// Test environment: the coupon company's NFCe environment 2.
const char16_t* const kTagsSAT = uR"sql(
WITH par AS (SELECT CAST(:P_ID_CUPOM AS bigint) AS id_cupom)
SELECT trim(pdv.sat_versao) AS "VERSAODADOSENT_A03",
       CASE WHEN pnfe.identificacao_ambiente_nfce = 2 THEN '22222222222222' ELSE pnfe.cnpj_software_house END AS "CNPJ_B11",
       trim(pdv.sat_sign_ac) AS "SIGNAC_B12",
       lpad(c.sequencial_pdv::text, 3, '0') AS "NUMEROCAIXA_B14",
       CASE WHEN pnfe.identificacao_ambiente_nfce = 2 THEN '11111111111111'
            ELSE lpad(talmo_pdv.so_numero(e.cgc), 14, '0') END AS "CNPJ_C02",
       CASE WHEN pnfe.identificacao_ambiente_nfce = 2 THEN '111111111111'
            ELSE coalesce(nullif(talmo_pdv.so_numero(e.inscricao_estadual), ''), ' ') END AS "IE_C12",
       ' ' AS "IM_C13",
       ' ' AS "CREGTRIBISSQN_C15",
       'N' AS "INDRATISSQN_C16",
       CASE WHEN nullif(pr.cnpj_propriedade, '') IS NULL THEN
                 CASE WHEN c.cpf IS NULL THEN ' '
                      WHEN length(c.cpf) = 14 AND cli.uf = 'EX' THEN ' '
                      WHEN c.cpf = '00000000000' THEN ' '
                      WHEN length(c.cpf) = 14 THEN c.cpf
                      ELSE ' ' END
            WHEN c.cpf IS NULL THEN NULL
            ELSE talmo_pdv.so_numero(pr.cnpj_propriedade) END AS "CNPJ_E02",
       CASE WHEN nullif(pr.cnpj_propriedade, '') IS NULL THEN
                 CASE WHEN c.cpf IS NULL OR cli.uf = 'EX' OR c.cpf = '00000000000' THEN NULL
                      WHEN length(c.cpf) < 14 THEN c.cpf END
       END AS "CPF_E03",
       cli.razao_social AS "XNOME_E04",
       CASE WHEN c.cpf = '00000000000' THEN NULL
            WHEN pr.id_propriedade_rural IS NOT NULL THEN trim(pr.endereco) ELSE trim(cli.endereco) END AS "XLGR_G02",
       CASE WHEN c.cpf = '00000000000' THEN NULL
            ELSE coalesce(nullif(trim(CASE WHEN pr.id_propriedade_rural IS NOT NULL THEN pr.numero ELSE cli.numero END), ''),
                          'S/N') END AS "NRO_G03",
       NULL::varchar AS "XCPL_G04",
       CASE WHEN c.cpf = '00000000000' THEN NULL
            WHEN pr.id_propriedade_rural IS NOT NULL THEN pr.bairro ELSE trim(cli.bairro) END AS "XBAIRRO_G05",
       CASE WHEN c.cpf = '00000000000' THEN NULL
            ELSE initcap(trim(CASE WHEN pr.id_propriedade_rural IS NOT NULL THEN cpr.nome ELSE ccli.nome END)) END AS "XMUN_G06",
       CASE WHEN c.cpf = '00000000000' THEN NULL
            WHEN pr.id_propriedade_rural IS NOT NULL THEN cpr.uf ELSE ccli.uf END AS "UF_G07",
       talmo_pdv.format_valor_nfce(CASE WHEN c.valor_aproximado_tributos > 0 THEN c.valor_aproximado_tributos
                                        ELSE c.valor_total_tributos END, 2) AS "VCFELEI12741_W22",
       '#FIM TAGS#' AS "FIM"
  FROM par
  JOIN talmo_pdv.cupom c ON c.id_cupom = par.id_cupom
  LEFT JOIN talmo_pdv.categoria_pedido cat ON cat.sequencial_categoria_pedido = c.sequencial_categoria_pedido
  LEFT JOIN talmo_pdv.parametros pnfe ON pnfe.codigo_empresa = c.codigo_empresa
  LEFT JOIN talmo_pdv.empresa e ON e.codigo_empresa = c.codigo_empresa
  LEFT JOIN talmo_pdv.cliente cli ON cli.codigo_cliente = c.codigo_cliente
  LEFT JOIN talmo_pdv.cidade ccli ON ccli.codigo_cidade = cli.codigo_cidade
  LEFT JOIN talmo_pdv.parametro_empresa pe ON pe.codigo_empresa = c.codigo_empresa
  LEFT JOIN talmo_pdv.propriedade_rural pr ON pr.id_propriedade_rural = c.id_propriedade_rural
  LEFT JOIN talmo_pdv.cidade cpr ON cpr.codigo_cidade = pr.codigo_cidade
  LEFT JOIN talmo_pdv.pdv pdv ON pdv.sequencial_pdv = c.sequencial_pdv
)sql";

// The ICMS code lists: origin (o), CST (the origin list without the Simples codes) and rate (r).
const char16_t* const kTagsSatItem = uR"sql(
WITH par AS (SELECT CAST(:P_ID_CUPOM AS bigint) AS id_cupom)
SELECT row_number() OVER (ORDER BY i.id_cupom, i.sequencial_ins) AS "NITEM_H02",
       p.codigo_produto AS "CPROD_I02",
       NULL::varchar AS "CEAN_I03",
       p.descricao AS "XPROD_I04",
       CASE WHEN trim(cf.codigo) = '99' THEN cf.codigo
            ELSE lpad(trim(replace(cf.codigo, '.', '')), 8, '0') END AS "NCM_I05",
       lpad(nullif(trim(replace(cf.cest, '.', '')), ''), 7, '0') AS "CEST_I05C",
       n.codigo AS "CFOP_I06",
       p.unidade AS "UCOM_I07",
       talmo_pdv.format_valor_nfce(i.quantidade, 4) AS "QCOM_I08",
       talmo_pdv.format_valor_nfce(i.valor_unitario, 2) AS "VUNCOM_I09",
       'A' AS "INDREGRA_I11",
       CASE WHEN coalesce(i.valor_desconto, 0) = 0 AND coalesce(i.valor_desconto_venda, 0) = 0 THEN NULL
            ELSE talmo_pdv.format_valor_nfce(coalesce(i.valor_desconto, 0) + coalesce(i.valor_desconto_venda, 0), 2)
       END AS "VDESC_I12",
       CASE WHEN coalesce(i.valor_acrescimo, 0) = 0 AND coalesce(i.valor_acrescimo_venda, 0) = 0 THEN NULL
            ELSE talmo_pdv.format_valor_nfce(coalesce(i.valor_acrescimo, 0) + coalesce(i.valor_acrescimo_venda, 0), 2)
       END AS "VOUTRO_I13",
       talmo_pdv.format_valor_nfce(CASE WHEN i.valor_aproximado_tributos > 0 THEN i.valor_aproximado_tributos
                                        ELSE i.valor_total_tributos END, 2) AS "VITEM12741_M02",
       CASE WHEN x.o THEN CASE WHEN i.origem = 9 THEN '0' ELSE i.origem::text END END AS "ORIG_N06",
       CASE WHEN x.o AND i.icms_cst NOT IN ('101', '102', '201', '202', '500', '900') THEN substr(i.icms_cst, 2, 2)
       END AS "CST_N07",
       CASE WHEN x.r THEN talmo_pdv.format_valor_nfce(i.icms_aliquota, 2) END AS "PICMS_N08",
       CASE WHEN i.icms_cst IN ('101', '102', '201', '202', '500', '900') THEN substr(i.icms_cst, 2, 2) END AS "CSOSN_N10",
       i.pis_cst AS "CST_Q07",
       CASE WHEN x.pis THEN talmo_pdv.format_valor_nfce(i.pis_base, 2) END AS "VBC_Q08",
       CASE WHEN x.pis THEN talmo_pdv.format_valor_nfce(i.pis_aliquota / 100, 4) END AS "PPIS_Q09",
       CASE WHEN i.pis_cst = '03' THEN i.quantidade END AS "QBCPROD_Q11",
       CASE WHEN i.pis_cst = '03' THEN talmo_pdv.format_valor_nfce(i.pis_valor, 2) END AS "VALIQPROD_Q12",
       i.cofins_cst AS "CST_S07",
       CASE WHEN x.cofins THEN talmo_pdv.format_valor_nfce(i.cofins_base, 2) END AS "VBC_S08",
       CASE WHEN x.cofins THEN talmo_pdv.format_valor_nfce(i.cofins_aliquota / 100, 4) END AS "PCOFINS_S09",
       CASE WHEN i.cofins_cst = '03' THEN talmo_pdv.format_valor_nfce(i.quantidade, 2) END AS "QBCPROD_S11",
       CASE WHEN i.cofins_cst = '03' THEN talmo_pdv.format_valor_nfce(i.cofins_valor, 2) END AS "VALIQPROD_S12",
       NULL::varchar AS "VDEDUCISSQN_U02",
       NULL::varchar AS "VALIQ_U04",
       NULL::varchar AS "CMUNFG_U06",
       NULL::varchar AS "CLISTSERV_U07",
       NULL::varchar AS "CSERVTRIBMUN_U08",
       NULL::varchar AS "CNATOP_U09",
       NULL::varchar AS "INDINCFISC_U10",
       NULL::varchar AS "INFADPROD_V01",
       '#FIM TAGS#' AS "FIM"
  FROM par
  JOIN talmo_pdv.cupom_item i ON i.id_cupom = par.id_cupom
  LEFT JOIN talmo_pdv.cupom c ON c.id_cupom = i.id_cupom
  LEFT JOIN talmo_pdv.produto p ON p.codigo_produto = i.codigo_produto
  LEFT JOIN talmo_pdv.classificacao_fiscal cf ON cf.id_classificacao_fiscal = p.id_classificacao_fiscal
  LEFT JOIN talmo_pdv.natureza_operacao n ON n.id_natureza_operacao = i.id_natureza_operacao
  LEFT JOIN talmo_pdv.empresa e ON e.codigo_empresa = c.codigo_empresa
 CROSS JOIN LATERAL (
       SELECT i.icms_cst IN ('000', '010', '020', '030', '040', '041', '050', '051', '060', '070', '090', '100',
                             '101', '102', '110', '120', '130', '140', '141', '150', '151', '160', '170', '190',
                             '200', '201', '202', '210', '220', '230', '240', '241', '250', '251', '260', '270',
                             '290', '500', '900') AS o,
              i.icms_cst IN ('000', '010', '020', '051', '070', '090', '100', '110', '120', '151', '170', '190',
                             '200', '210', '220', '251', '270', '290', '900') AS r,
              i.pis_cst IN ('01', '02') OR i.pis_cst NOT IN ('01', '02', '03', '04', '06', '07', '08', '09') AS pis,
              i.cofins_cst IN ('01', '02')
              OR i.cofins_cst NOT IN ('01', '02', '03', '04', '06', '07', '08', '09') AS cofins) x
 ORDER BY i.id_cupom, i.sequencial_ins
)sql";

// Card payments (a CRT operation and no CNC), typed payments, typed cash with the change.
const char16_t* const kTagsRecebCupom = uR"sql(
WITH par AS (SELECT CAST(:P_ID_CUPOM AS bigint) AS id_cupom)
SELECT g.cmp AS "CMP_WA03", g.vmp AS "VMP_WA04", NULL::varchar AS "CADMC_WA05", '#FIM TAGS#' AS "FIM"
  FROM (
        SELECT 1 AS grupo, cr.id_cupom_recebimento, fp.codigo_forma_pgto_sefaz AS cmp,
               talmo_pdv.format_valor_nfce(cr.valor, 2) AS vmp
          FROM par
          JOIN talmo_pdv.cupom_recebimento cr ON cr.id_cupom = par.id_cupom
          JOIN talmo_pdv.forma_pagamento fp ON fp.codigo_forma_pagamento = cr.codigo_forma_pagamento
         WHERE cr.origem = 'T' AND fp.codigo_forma_pgto_sefaz <> '01'
           AND EXISTS (SELECT 1 FROM talmo_pdv.tef_operacao t
                        WHERE t.id_cupom_recebimento = cr.id_cupom_recebimento AND t.tef_tipo = 'CRT')
           AND NOT EXISTS (SELECT 1 FROM talmo_pdv.tef_operacao t
                            WHERE t.id_cupom_recebimento = cr.id_cupom_recebimento AND t.tef_tipo = 'CNC')
        UNION ALL
        SELECT 2, cr.id_cupom_recebimento, fp.codigo_forma_pgto_sefaz, talmo_pdv.format_valor_nfce(cr.valor, 2)
          FROM par
          JOIN talmo_pdv.cupom_recebimento cr ON cr.id_cupom = par.id_cupom
          JOIN talmo_pdv.forma_pagamento fp ON fp.codigo_forma_pagamento = cr.codigo_forma_pagamento
         WHERE (cr.origem IS NULL OR cr.origem = 'M') AND fp.codigo_forma_pgto_sefaz <> '01'
        UNION ALL
        SELECT 3, cr.id_cupom_recebimento, fp.codigo_forma_pgto_sefaz,
               talmo_pdv.format_valor_nfce(cr.valor + coalesce(c.valor_troco, 0), 2)
          FROM par
          JOIN talmo_pdv.cupom c ON c.id_cupom = par.id_cupom
          JOIN talmo_pdv.cupom_recebimento cr ON cr.id_cupom = c.id_cupom
          JOIN talmo_pdv.forma_pagamento fp ON fp.codigo_forma_pagamento = cr.codigo_forma_pagamento
         WHERE (cr.origem IS NULL OR cr.origem = 'M') AND fp.codigo_forma_pgto_sefaz = '01'
       ) g
 ORDER BY g.grupo, g.id_cupom_recebimento
)sql";

} // namespace

// Returns one header row per coupon; an unknown id gives none, while missing company, customer or
// till data leaves nulls, because those joins are outer. The buyer's number goes by length: with
// no property CNPJ, 14 characters fill CNPJ_E02 (a blank when the customer's UF is EX), a shorter
// one fills CPF_E03, and eleven zeros mean no buyer, which also empties the address. A property
// CNPJ takes the place of a buyer number that is present, and CPF_E03 is then null. A blank street
// number becomes S/N, and till 7 becomes 007.
QString sqlTagsSAT() { return QString::fromUtf16(kTagsSAT); }
// The lateral block x decides which tax columns an item fills. CST 060 is in list o but not in r,
// so it gives origin and CST 60 without a rate; 020 is in both and adds the rate. PIS and COFINS
// 01, 02 or a code outside the list give base and rate, 1.65 turning into 0.0165; 03 gives
// quantity and value, 04 neither. Discounts of 1.50 and 0.50 are summed to 2.00, and two zeros
// give null. The row number and the final ORDER BY use the same keys and must change together, or
// NITEM_H02 stops following the row order.
QString sqlTagsSatItem() { return QString::fromUtf16(kTagsSatItem); }
// The three branches exclude one another by origem and SEFAZ code, so UNION ALL cannot list a
// payment under two groups. A payment of origem T with no CRT operation, or with a CNC one, is
// left out altogether. EXISTS is used instead of a join because several operations of one payment
// would repeat its row. Cash, code 01, is reported as handed over: a stored 45.00 with change of
// 5.00 gives 50.00, and null change counts as zero. The grupo column exists to sort cards first,
// then other typed payments, then cash.
QString sqlTagsRecebCupom() { return QString::fromUtf16(kTagsRecebCupom); }

} // namespace edoc
