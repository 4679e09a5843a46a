// The MDFe's tag queries. Each gives one row per occurrence of its group: every column but the last is a
// field in the order written, NULL where the manifest or a technical note not in force leaves it out; the
// last column is the row's key. Values come in the text form of the layout 3.00.
#include "edoc/kinds/mdfe/mdfe_tx2_builder.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include <stdexcept>

namespace edoc {
namespace {

// The aliases are quoted because PostgreSQL would otherwise fold them to lower case. Counts of
// zero become NULL and drop out, and a carrier type other than ETC, TAC or CTC leaves tpTransp
// out. lpad both fills and cuts to its width: id 123 becomes 00000123. A null or zero weight comes
// out as 0.0001. The strict join on parametros means a company without parameters gives no row at
// all, while a missing fiscal classification costs only the NCM. The builder reads id_3 by name
// and expects the four-letter prefix.
const char16_t* const kTagsMDFe = uR"sql(
SELECT '3.00' AS "versao_2",
       'MDFe' || coalesce(v.chave_acesso, '') AS "id_3",
       lpad(v.emitente_uf_codigo_ibge, 2, '0') AS "cUF_5",
       v.tipo_ambiente AS "tpAmb_6",
       v.tipo_emitente AS "tpEmit_7",
       CASE v.tipo_transportador WHEN 'ETC' THEN 1 WHEN 'TAC' THEN 2 WHEN 'CTC' THEN 3 END AS "tpTransp_20",
       lpad(v.modelo_codigo_documento, 2, '0') AS "mod_8",
       v.serie AS "serie_9",
       v.numero_mdfe AS "nMDF_10",
       lpad(v.id_mdfe::text, 8, '0') AS "cMDF_11",
       v.chave_acesso_digito AS "cDV_12",
       v.modalidade_transporte AS "modal_13",
       -- the session's offset at that moment, also when its zone is a name
       to_char(v.data_emissao, 'YYYY-MM-DD"T"HH24:MI:SS') || to_char(CAST(v.data_emissao AS timestamptz), 'TZH:TZM')
         AS "dhEmi_14",
       v.forma_emissao AS "tpEmis_15",
       v.processo_emissao AS "procEmi_16",
       v.processo_emissao_versao AS "verProc_17",
       v.uf_carregamento_inicial AS "UFIni_18",
       v.uf_descarregamento_final AS "UFFim_19",
       talmo.so_numero(v.emitente_cnpj) AS "CNPJ_26",
       talmo.so_numero(v.emitente_ie) AS "IE_27",
       v.emitente_razao_social AS "xNome_28",
       v.emitente_nome_fantasia AS "xFant_29",
       v.emitente_logradouro AS "xLgr_31",
       v.emitente_numero AS "nro_32",
       v.emitente_complemento AS "xCpl_33",
       v.emitente_bairro AS "xBairro_34",
       lpad(v.emitente_municipio_codigo::text, 7, '0') AS "cMun_35",
       v.emitente_municipio_nome AS "xMun_36",
       talmo.so_numero(v.emitente_cep) AS "CEP_37",
       v.emitente_uf AS "UF_38",
       talmo.so_numero(v.emitente_telefone) AS "fone_39",
       v.emitente_email AS "email_40",
       v.processo_emissao_versao AS "versaoModal_42",
       nullif(v.total_quantidade_cte, 0) AS "qCTe_69",
       nullif(v.total_quantidade_ct, 0) AS "qCT_70",
       nullif(v.total_quantidade_nfe, 0) AS "qNFe_71",
       nullif(v.total_quantidade_nf, 0) AS "qNF_72",
       trim(to_char(v.total_valor_mercadoria_transp, 'FM999999990.00')) AS "vCarga_73",
       v.total_unidade_medida_carga AS "cUnid_74",
       trim(to_char(coalesce(v.total_peso_bruto_carga, 0) + 0.0001, '999999990.0000')) AS "qCarga_75",
       v.informacao_fisco AS "infAdFisco_79",
       v.informacao_complementar AS "infCpl_80",
       lpad(v.tipo_carga::text, 2, '0') AS "tpCarga_200",
       v.produto_predominante AS "xProd_201",
       v.cean AS "cEAN_202",
       talmo.so_numero(cf.codigo_ncm) AS "NCM_203",
       talmo.so_numero(v.cep_inicial) AS "CEP_204",
       talmo.so_numero(v.cep_final) AS "CEP_207",
       talmo.so_numero(p.cnpj_resp_tecnico) AS "CNPJ_179",
       p.nome_resp_tecnico AS "XCONTATO_180",
       p.email_resp_tecnico AS "EMAIL_181",
       talmo.so_numero(p.fone_resp_tecnico) AS "FONE_182",
       CASE WHEN coalesce(p.envia_hash_resp_tecnico, 0) = 1 THEN lpad(p.id_csrt_resp_tecnico::text, 3, '0') END
         AS "idCSRT_183",
       CASE WHEN coalesce(p.envia_hash_resp_tecnico, 0) = 1 THEN CAST(:hashCSRT AS varchar) END AS "hashCSRT_184",
       v.id_mdfe
  FROM talmo_fis.v_mdfe v
  LEFT JOIN talmo_fis.classificacao_fiscal cf ON cf.id_classificacao_fiscal = v.id_classificacao_fiscal
  JOIN talmo_nfe.parametros p ON p.codigo_empresa = v.codigo_empresa
 WHERE v.id_mdfe = :id_mdfe
)sql";

// A city loaded more than once appears once. That works because the key column is id_mdfe, equal
// on all the rows; a key of the individual row would bring the duplicates back. DISTINCT also
// requires the sort columns to be in the select list, hence the sort by position.
const char16_t* const kMunicipioCarregamento = uR"sql(
SELECT DISTINCT lpad(l.municipio_codigo::text, 7, '0') AS "cMunCarrega_21",
       substr(l.municipio_nome, 1, 60) AS "xMunCarrega_22",
       l.id_mdfe
  FROM talmo_fis.mdfe_local_carregamento l
 WHERE l.id_mdfe = :id_mdfe
 ORDER BY 1, 2
)sql";

// The states of the route come out by rising id, the sole sort column here, so a route that is
// rewritten must have its rows inserted in the wanted order.
const char16_t* const kPercurso = uR"sql(
SELECT u.uf AS "UFPer_24", u.id_mdfe_uf_percurso
  FROM talmo_fis.mdfe_uf_percurso u
 WHERE u.id_mdfe = :id_mdfe
 ORDER BY u.id_mdfe_uf_percurso
)sql";

// Grouped by IBGE code and not by city row, so two city rows sharing a code form one group, and
// max picks one of their names. A group has no row id of its own, so a constant fills the key
// position. The builder reads cMunDescarga_46 and binds it in the document queries, which join the
// city the same way; a document without an unloading city therefore appears in neither.
const char16_t* const kMunicipioDescarga = uR"sql(
SELECT ci.codigo_municipio_ibge AS "cMunDescarga_46", max(ci.descricao) AS "xMunDescarga_47", 0 AS chave
  FROM talmo_fis.mdfe_documento d
  JOIN talmo_fin.cidade ci ON ci.id_cidade = d.municipio_descarregamento_id
 WHERE d.id_mdfe = :id_mdfe
 GROUP BY ci.codigo_municipio_ibge
 ORDER BY ci.codigo_municipio_ibge
)sql";

// The documents of one kind unloaded in one municipality.
const char16_t* const kDocumentos = uR"sql(
  FROM talmo_fis.mdfe_documento d
  JOIN talmo_fin.cidade ci ON ci.id_cidade = d.municipio_descarregamento_id
%1
 WHERE d.id_mdfe = :id_mdfe
   AND ci.codigo_municipio_ibge = :CODIGO_MUNICIPIO_IBGE
)sql";

// The place is filled with kDocumentos, whose WHERE the AND then extends. The key of the linked
// CT-e wins; a document with no linked CT-e, or whose CT-e has no key yet, falls back on the key
// stored with the document.
const char16_t* const kCTe = uR"sql(
SELECT coalesce(c.chave_acesso, d.chave_acesso) AS "chCTe_49", d.id_mdfe_documento
%1   AND d.modelo_tipo = 1
 ORDER BY d.id_mdfe_documento
)sql";

// Needs no linked table: number, series, date and value are read from the document row itself, and
// the date is written without its time, as in 2022-05-10.
const char16_t* const kCT = uR"sql(
SELECT d.numero_documento AS "nCT_52", d.serie AS "serie_53", to_char(d.data_emissao, 'YYYY-MM-DD') AS "dEmi_55",
       d.valor_total_carga AS "vCarga_56", d.id_mdfe_documento
%1   AND d.modelo_tipo = 2
 ORDER BY d.id_mdfe_documento
)sql";

// The second code is given only when the linked invoice has forma_emissao 5. A document without a
// linked invoice keeps its own key, and since all of n is then NULL, the CASE leaves the second
// field out.
const char16_t* const kNFe = uR"sql(
SELECT coalesce(n.chave_acesso, d.chave_acesso) AS "chNFe_58",
       CASE WHEN n.forma_emissao = 5 THEN n.chave_acesso_contingencia END AS "SegCodBarra_59",
       d.id_mdfe_documento
%1   AND d.modelo_tipo = 3
 ORDER BY d.id_mdfe_documento
)sql";

// The four document queries each test a different modelo_tipo, from 1 to 4, so a document lands in
// at most one kind of group and is left out of the text when it has another value.
const char16_t* const kNF = uR"sql(
SELECT talmo.so_numero(d.emitente_cnpj) AS "CNPJ_61", ci.uf AS "UF_62", d.numero_documento AS "nNF_63",
       d.serie AS "serie_64", to_char(d.data_emissao, 'YYYY-MM-DD') AS "dEmi_65", d.valor_total_carga AS "vNF_66",
       d.emitente_pin_suframa AS "PIN_67", d.id_mdfe_documento
%1   AND d.modelo_tipo = 4
 ORDER BY d.id_mdfe_documento
)sql";

// Seals are neither filtered nor merged: the same number stored twice gives two groups.
const char16_t* const kLacre = uR"sql(
SELECT l.lacre AS "nLacre_77", l.id_mdfe_lacre
  FROM talmo_fis.mdfe_lacre l
 WHERE l.id_mdfe = :id_mdfe
 ORDER BY l.id_mdfe_lacre
)sql";

// The owner group of vehicle n: only when another one owns it.
const char16_t* const kProprietario = uR"sql(
       CASE WHEN v.veiculo%1_outro_proprietario <> 0 AND v.veiculo%1_proprietario_tipo = 'F'
            THEN talmo.so_numero(v.veiculo%1_proprietario_cpf_cnpj) END AS "CPF_rodo_%2",
       CASE WHEN v.veiculo%1_outro_proprietario <> 0 AND v.veiculo%1_proprietario_tipo = 'J'
            THEN talmo.so_numero(v.veiculo%1_proprietario_cpf_cnpj) END AS "CNPJ_rodo_%3",
       CASE WHEN v.veiculo%1_outro_proprietario <> 0
            THEN lpad(talmo.so_numero(v.veiculo%1_proprietario_rntc), 8, '0') END AS "RNTRC_rodo_%4",
       CASE WHEN v.veiculo%1_outro_proprietario <> 0 THEN v.veiculo%1_proprietario_nome END AS "xNome_rodo_%5",
       CASE WHEN v.veiculo%1_outro_proprietario <> 0 THEN v.veiculo%1_proprietario_ie END AS "IE_rodo_%6",
       CASE WHEN v.veiculo%1_outro_proprietario <> 0 THEN v.veiculo%1_proprietario_uf END AS "UF_rodo_%7",
       CASE WHEN v.veiculo%1_outro_proprietario <> 0 THEN '2' END AS "tpProp_%8",
)sql";

// The owner's columns stand between the capacity and the wheel type because column order is field
// order. That fragment ends in a comma, so none may follow the place. The vehicle group occurs
// once but a manifest may have several tolls, so max reduces their combination to one value; with
// no tolls it is NULL and the field is left out. In this and the other templates, a percent sign
// followed by a digit would be taken for a place to fill.
const char16_t* const kRodo = uR"sql(
SELECT lpad(talmo.so_numero(v.rntrc), 8, '0') AS "RNTRC_rodo_2",
       v.veiculo1_codigo AS "cInt_rodo_5",
       v.veiculo1_placa AS "placa_rodo_6",
       v.veiculo1_tara AS "tara_rodo_7",
       v.veiculo1_capacidade_kg AS "capKG_rodo_8",
       v.veiculo1_capacidade_m3 AS "capM3_rodo_9",
%1
       v.veiculo1_tipo_rodado AS "tpRod_rodo_34",
       v.veiculo1_tipo_carroceria AS "tpCar_rodo_35",
       v.veiculo1_uf AS "UF_rodo_36",
       CASE WHEN :NT_2021_001 = 1 THEN
         (SELECT lpad(max(p.combinacao_veicular)::text, 2, '0')
            FROM talmo_fis.mdfe_vale_pedagio p WHERE p.id_mdfe = v.id_mdfe)
       END AS "CATEGCOMBVEIC_RODO_213",
       v.id_mdfe
  FROM talmo_fis.v_mdfe v
 WHERE v.id_mdfe = :id_mdfe
)sql";

// A row counts only with both the registration and the responsible CNPJ. kContratante repeats this
// same pair of tests to decide whether contractors are written, so the two must change together. A
// registration of 12345 is written as 000000012345.
const char16_t* const kCiot = uR"sql(
SELECT lpad(talmo.so_numero(c.registro_ciot), 12, '0') AS "CIOT_rodo_3",
       c.cnpj_responsavel_ciot AS "CNPJ_rodo_161",
       c.id_mdfe_ciot
  FROM talmo_fis.mdfe_ciot c
 WHERE c.id_mdfe = :id_mdfe
   AND c.registro_ciot IS NOT NULL
   AND c.cnpj_responsavel_ciot IS NOT NULL
 ORDER BY c.id_mdfe_ciot
)sql";

// The padding restores leading zeros: a stored 1234567890 becomes 01234567890. A driver with no
// CPF still gives a row, with the name alone.
const char16_t* const kCondutor = uR"sql(
SELECT m.nome AS "xNome_rodo_13", lpad(talmo.so_numero(m.cpf), 11, '0') AS "CPF_rodo_14", m.id_mdfe_motorista
  FROM talmo_fis.mdfe_motorista m
 WHERE m.id_mdfe = :id_mdfe
 ORDER BY m.id_mdfe_motorista
)sql";

// One trailer as one branch of the union that reboques builds. The code test drops the unused
// vehicle slots. The vehicle number serves both as the row's key and as the sort column of the
// union, so the branch has no ORDER BY of its own.
const char16_t* const kReboque = uR"sql(
SELECT v.veiculo%1_codigo AS "cInt_rodo_16",
       v.veiculo%1_placa AS "placa_rodo_17",
       v.veiculo%1_tara AS "tara_rodo_18",
       v.veiculo%1_capacidade_kg AS "capKG_rodo_19",
       v.veiculo%1_capacidade_m3 AS "capM3_rodo_20",
%2
       v.veiculo%1_tipo_carroceria AS "tpCar_rodo_43",
       v.veiculo%1_uf AS "UF_rodo_44",
       %1 AS veiculo
  FROM talmo_fis.v_mdfe v
 WHERE v.id_mdfe = :id_mdfe
   AND v.veiculo%1_codigo IS NOT NULL
)sql";

// FM removes the padding blanks and the zeros in the mask keep both decimals: 12.5 gives 12.50 and
// 0 gives 0.00. The toll type is left out before its note is in force. Any row here also
// suppresses the contractors in kContratante.
const char16_t* const kValePedagio = uR"sql(
SELECT p.vale_pedagio_fornecedor_cnpj AS "CNPJForn_rodo_25",
       p.vale_pedagio_responsavel_cnpj AS "CNPJPg_rodo_26",
       p.vale_pedagio_num_comprovante AS "nCompra_rodo_27",
       trim(to_char(p.valor, 'FM999999990.00')) AS "vValePed_rodo_71",
       CASE WHEN :NT_2021_001 = 1 THEN p.tipo END AS "tpValePed_rodo_212",
       p.id_mdfe_vale_pedagio
  FROM talmo_fis.mdfe_vale_pedagio p
 WHERE p.id_mdfe = :id_mdfe
 ORDER BY p.id_mdfe_vale_pedagio
)sql";

// Contractors are written only when the manifest has neither a complete CIOT nor any toll row: two
// contractors plus one toll give no INFCONTRATANTE at all. A CIOT lacking its registration or its
// CNPJ doesn't count, matching kCiot. The contract number and value wait for NT_2022_001, while
// the identifying fields are always selected.
const char16_t* const kContratante = uR"sql(
SELECT c.cpf_contratante AS "CPF_rodo_172",
       c.cnpj_contratante AS "CNPJ_rodo_173",
       c.nome_contratante AS "xNome_210",
       c.id_estrangeiro AS "idEstrangeiro_211",
       CASE WHEN :NT_2022_001 = 1 THEN c.numero_contrato END AS "NroContrato_219",
       CASE WHEN :NT_2022_001 = 1 THEN trim(to_char(c.valor_global_contrato, 'FM999999990.00')) END
         AS "vContratoGlobal_220",
       c.id_mdfe_contratante
  FROM talmo_fis.mdfe_contratante c
 WHERE c.id_mdfe = :id_mdfe
   AND NOT EXISTS (SELECT 1 FROM talmo_fis.mdfe_ciot i
                    WHERE i.id_mdfe = c.id_mdfe
                      AND i.registro_ciot IS NOT NULL AND i.cnpj_responsavel_ciot IS NOT NULL)
   AND NOT EXISTS (SELECT 1 FROM talmo_fis.mdfe_vale_pedagio p WHERE p.id_mdfe = c.id_mdfe)
 ORDER BY c.id_mdfe_contratante
)sql";

// Responsible codes 4 and 5 are written as 1 and 2, and other values pass unchanged. A policy
// whose insurer isn't found keeps its row and loses just the insurer's name and CNPJ. The last
// column is more than a key: detalhes reads id_mdfe_seguro by name to fetch the endorsements, so
// it must keep that name.
const char16_t* const kSeguro = uR"sql(
SELECT CASE s.responsavel_seguro WHEN 4 THEN 1 WHEN 5 THEN 2 ELSE s.responsavel_seguro END AS "respSeg_153",
       talmo.so_numero(s.cnpj_responsavel) AS "CNPJ_154",
       g.nome AS "xSeg_156",
       talmo.so_numero(g.cnpj) AS "CNPJ_157",
       s.numero_apolice AS "nApol_158",
       s.id_mdfe_seguro
  FROM talmo_fis.mdfe_seguro s
  LEFT JOIN talmo_fis.seguradora g ON g.id_seguradora = s.id_seguradora
 WHERE s.id_mdfe = :id_mdfe
 ORDER BY s.id_mdfe_seguro
)sql";

// Numbers that are null or all blanks are skipped, since each would leave a NAVER group without
// its one field.
const char16_t* const kAverbacao = uR"sql(
SELECT a.numero_averbacao AS "nAver_159", a.id_mdfe_seguro_averbacao
  FROM talmo_fis.mdfe_seguro_averbacao a
 WHERE a.id_mdfe_seguro = :id_mdfe_seguro
   AND nullif(trim(a.numero_averbacao), '') IS NOT NULL
 ORDER BY a.id_mdfe_seguro_averbacao
)sql";

// sem_banco is worked out once per payment, in a lateral row that can't multiply the payments.
// With NT_2021_001 at 1 and a PIX key filled, the PIX is written and bank, branch and CNPJIPEF are
// left out; with the switch at 0 the PIX is left out and the bank fields return. tipo_pessoa picks
// one of CPF, CNPJ or foreign id, and a payer that isn't found leaves them all NULL. The advance
// needs both NT_2021_002 and tipo_pagamento 1; a missing amount is then written as 0.00.
const char16_t* const kInfPag = uR"sql(
SELECT e.nome AS "xnome_185",
       CASE WHEN e.tipo_pessoa = 'F' THEN talmo.so_numero(e.cpf_cnpj) END AS "CPF_186",
       CASE WHEN e.tipo_pessoa = 'J' THEN talmo.so_numero(e.cpf_cnpj) END AS "CNPJ_187",
       CASE WHEN e.tipo_pessoa = 'E' THEN e.cpf_cnpj END AS "idEstrangeiro_188",
       trim(to_char(coalesce(f.valor_contrato, 0), 'FM999999990.00')) AS "vContrato_189",
       CASE WHEN :NT_2021_001 = 1 AND f.transporte_alto_desempenho = 1 THEN 1 END AS "indAltoDesemp_214",
       f.tipo_pagamento AS "indPag_190",
       CASE WHEN :NT_2021_001 = 1 THEN f.chave_pix END AS "PIX_215",
       CASE WHEN x.sem_banco THEN NULL ELSE lpad(f.codigo_banco, 3, '0') END AS "codBanco_191",
       CASE WHEN x.sem_banco THEN NULL ELSE f.agencia || coalesce(f.digito_agencia, '') END AS "codAgencia_192",
       CASE WHEN x.sem_banco THEN NULL ELSE f.cnpj_epef END AS "CNPJIPEF_193",
       CASE WHEN :NT_2021_002 = 1 AND f.tipo_pagamento = 1
            THEN trim(to_char(coalesce(f.valor_adiantamento, 0), 'FM999999990.00')) END AS "vAdiant_216",
       CASE WHEN :NT_2022_001 = 1 AND f.permite_antecipar_adiantamento > 0 THEN f.permite_antecipar_adiantamento END
         AS "indAntecipaAdiant_217",
       CASE WHEN :NT_2022_001 = 1 THEN coalesce(f.antecipacao_parcela, 0) END AS "tpAntecip_218",
       f.id_mdfe_pagamento_frete
  FROM talmo_fis.mdfe_pagamento_frete f
  LEFT JOIN talmo_ven.entidade e ON e.id_entidade = f.id_responsavel_pagamento
 CROSS JOIN LATERAL (SELECT :NT_2021_001 = 1 AND nullif(trim(f.chave_pix), '') IS NOT NULL AS sem_banco) x
 WHERE f.id_mdfe = :id_mdfe
 ORDER BY f.id_mdfe_pagamento_frete
)sql";

// The payment is joined to reach the manifest, as components carry only the payment's id. A
// component is listed when its type exists in v_tipo_componente_frete, which also supplies the
// description, cut to 60 characters. Type 1 is written as 01.
const char16_t* const kComp = uR"sql(
SELECT lpad(c.tipo_componente, 2, '0') AS "tpComp_194",
       trim(to_char(c.valor_componente, 'FM999999990.00')) AS "vComp_195",
       substr(t.descricao, 1, 60) AS "xComp_196",
       c.id_mdfe_componentes_pag_frete
  FROM talmo_fis.mdfe_componentes_pag_frete c
  JOIN talmo_fis.mdfe_pagamento_frete f ON f.id_mdfe_pagamento_frete = c.id_mdfe_pagamento_frete
  JOIN talmo_fis.v_tipo_componente_frete t ON t.codigo = c.tipo_componente
 WHERE f.id_mdfe = :id_mdfe
 ORDER BY f.id_mdfe_pagamento_frete, c.id_mdfe_componentes_pag_frete
)sql";

// Numbers are given after the WHERE, so installments of payments with another tipo_pagamento use
// none up. The count runs over the whole manifest and doesn't restart per payment. The window and
// the final sort use the same two columns, which keeps the rows in numeric order: due dates 10/03,
// 10/04 and 10/04 give 001, 002 and 003, the tie broken by id.
const char16_t* const kInfPrazo = uR"sql(
SELECT lpad(CAST(row_number() OVER (ORDER BY p.data_vencimento, p.id_mdfe_pagamento_prazo) AS varchar), 3, '0')
         AS "nParcela_197",
       to_char(p.data_vencimento, 'YYYY-MM-DD') AS "dVenc_198",
       trim(to_char(p.valor_contrato, 'FM999999990.00')) AS "vParcela_199",
       p.id_mdfe_pagamento_prazo
  FROM talmo_fis.mdfe_pagamento_prazo p
  JOIN talmo_fis.mdfe_pagamento_frete f ON f.id_mdfe_pagamento_frete = p.id_mdfe_pagamento_frete
 WHERE f.id_mdfe = :id_mdfe
   AND coalesce(f.tipo_pagamento, 0) = 1
 ORDER BY p.data_vencimento, p.id_mdfe_pagamento_prazo
)sql";

// The owner fields of vehicle n under the field numbers of its group (CPF, CNPJ, RNTRC, xNome, IE, UF, tpProp).
QString proprietario(int veiculo, const char* cpf, const char* cnpj, const char* rntrc, const char* nome,
                     const char* ie, const char* uf, const char* tipo)
{
    // One arg call fills all eight places in a single pass, so the argument order must match %1 to
    // %8. With vehicle 1 and cpf "28" the first column reads veiculo1_proprietario_cpf_cnpj and is
    // named CPF_rodo_28. Person type F fills the CPF and J the CNPJ; without another owner all
    // seven columns are NULL and the group disappears.
    return QString::fromUtf16(kProprietario)
        .arg(QString::number(veiculo), QLatin1String(cpf), QLatin1String(cnpj), QLatin1String(rntrc),
             QLatin1String(nome), QLatin1String(ie), QLatin1String(uf), QLatin1String(tipo));
}

// Trailers in slots 2 and 4 give two rows, in that order. The branches share their aliases and
// their column order, which the union needs because it matches columns by position.
QString reboques()
{
    QStringList partes;
    // Starts at 2 because vehicle 1 is the one kRodo describes. The owner's field numbers stay the
    // same for each trailer, as every row becomes its own veicReboque group.
    for (int veiculo = 2; veiculo <= 4; ++veiculo)
        partes << QString::fromUtf16(kReboque).arg(
            QString::number(veiculo), proprietario(veiculo, "37", "38", "22", "39", "40", "41", "42"));
    // The sort follows the last branch and so applies to the whole union; there it can name only
    // an output column, which is why the vehicle number is selected.
    return partes.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY veiculo");
}

// Names are compared exactly, including case. An unknown one falls through to a null string, which
// tagQueryMDFe turns into its exception.
QString sqlDe(const QString& name)
{
    // The place for the join is left empty; this version serves the CT and NF queries, which read
    // nothing from a linked table.
    const QString documentos = QString::fromUtf16(kDocumentos).arg(QString());
    if (name == QLatin1String("Q_TagsMDFe"))
        return QString::fromUtf16(kTagsMDFe);
    if (name == QLatin1String("Q_TagsMDFeMunicipioCarregamento"))
        return QString::fromUtf16(kMunicipioCarregamento);
    if (name == QLatin1String("Q_TagsMDFePercurso"))
        return QString::fromUtf16(kPercurso);
    if (name == QLatin1String("Q_TagsMunicipioDescarga"))
        return QString::fromUtf16(kMunicipioDescarga);
    // Filled on two levels: the join goes into kDocumentos, ahead of its WHERE, and the result
    // goes into kCTe. The alias c must match the one kCTe selects from.
    if (name == QLatin1String("Q_TagsMDFeCTe"))
        return QString::fromUtf16(kCTe).arg(
            QString::fromUtf16(kDocumentos).arg(QStringLiteral("  LEFT JOIN talmo_fis.cte c ON c.id_cte = d.id_cte")));
    if (name == QLatin1String("Q_TagsMDFeCT"))
        return QString::fromUtf16(kCT).arg(documentos);
    // Same filling as for the CT-e, with the invoice table under the alias n that kNFe reads.
    if (name == QLatin1String("Q_TagsMDFeNFe"))
        return QString::fromUtf16(kNFe).arg(QString::fromUtf16(kDocumentos).arg(
            QStringLiteral("  LEFT JOIN talmo_nfe.nota_fiscal n ON n.id_nota_fiscal = d.id_nota_fiscal")));
    if (name == QLatin1String("Q_TagsMDFeNF"))
        return QString::fromUtf16(kNF).arg(documentos);
    if (name == QLatin1String("Q_TagsMDFeLacre"))
        return QString::fromUtf16(kLacre);
    // The owner of vehicle 1 has field numbers of its own, 28 to 33 and 11, where the trailers use
    // 37 to 42 and 22; the SQL is otherwise the same.
    if (name == QLatin1String("Q_TagsMDFeModalRodoviario"))
        return QString::fromUtf16(kRodo).arg(proprietario(1, "28", "29", "11", "30", "31", "32", "33"));
    if (name == QLatin1String("Q_TagsMDFeCiotRodoviario"))
        return QString::fromUtf16(kCiot);
    if (name == QLatin1String("Q_TagsMDFeCondutor"))
        return QString::fromUtf16(kCondutor);
    if (name == QLatin1String("Q_TagsMDFeReboque"))
        return reboques();
    if (name == QLatin1String("Q_TagsMDFeValePedagio"))
        return QString::fromUtf16(kValePedagio);
    if (name == QLatin1String("Q_TagsMDFeContratante"))
        return QString::fromUtf16(kContratante);
    if (name == QLatin1String("Q_TagsMDFeSeguro"))
        return QString::fromUtf16(kSeguro);
    if (name == QLatin1String("Q_TagsMDFeAverbacao"))
        return QString::fromUtf16(kAverbacao);
    if (name == QLatin1String("Q_TagsMDFeInfPag"))
        return QString::fromUtf16(kInfPag);
    if (name == QLatin1String("Q_TagsMDFeComp"))
        return QString::fromUtf16(kComp);
    if (name == QLatin1String("Q_TagsMDFeInfPrazo"))
        return QString::fromUtf16(kInfPrazo);
    return {};
}

} // namespace

std::unique_ptr<db::Query> tagQueryMDFe(const QString& name)
{
    const QString sql = sqlDe(name);
    if (sql.isEmpty())
        throw std::invalid_argument(("no MDFe tag query " + name).toStdString());
    // Handed over closed and unbound: the caller binds the parameters, opens it and closes it, as
    // grupos does.
    auto query = std::make_unique<db::Query>(name);
    query->setSql(db::sqlLines(sql));
    return query;
}

} // namespace edoc
