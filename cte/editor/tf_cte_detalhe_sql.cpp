/*
 * Holds the SQL behind the CTe editor's lists, choice boxes and lookups. The functions only build
 * text and run nothing: the caller sets it on a query, binds the named parameter and opens it.
 * Lists belonging to one CTe are bound by :ID_CTE, the emitter and rule queries by a company or
 * entity code. Column names and aliases are a contract with the code that reads fields by name, so
 * renaming one here means changing its readers too. Left joins keep a row whose related record is
 * missing, while inner joins drop it.
 */
#include "cte/editor/tf_cte_detalhe_sql.h"
#include "cte/register/tf_cte_sql.h"
#include "platform/db/sql_text.h"

namespace cte::editor_sql {

// The unit code is compared as text, so '01' gives 'KG' but '1' would match nothing. There is no
// ELSE: an unlisted code still returns the row, with a null description.
QStringList cargo()
{
    return db::sqlLines(uR"sql(
        SELECT c.id_cte_carga, c.id_cte, c.codigo_unidade_medida, c.quantidade, c.tipo_medida,
               CASE c.codigo_unidade_medida WHEN '00' THEN 'M3' WHEN '01' THEN 'KG' WHEN '02' THEN 'TON'
                                            WHEN '03' THEN 'UNIDADE' WHEN '04' THEN 'LITROS'
                                            WHEN '05' THEN 'MMBTU' END descricao_unidade_medida
          FROM talmo_fis.cte_carga c
         WHERE c.id_cte = :ID_CTE
         ORDER BY c.id_cte_carga
        )sql");
}

// A complement whose cst_icms is null or not in the tax situation table is still listed, only
// without its description.
QStringList valueComplements()
{
    return db::sqlLines(uR"sql(
        SELECT cc.id_cte_complemento, cc.id_cte, cc.chave_acesso_complemento, cc.valor, cc.cst_icms,
               cc.base_calculo_icms, cc.aliquota_icms, cc.aliquota_reducao_icms, cc.valor_icms,
               cc.simples_nacional_icms, st.descricao descricao_situacao_tributaria
          FROM talmo_fis.cte_complemento cc
          LEFT JOIN talmo_fis.situacao_tributaria st ON st.codigo_situacao_tributaria = cc.cst_icms
         WHERE cc.id_cte = :ID_CTE
         ORDER BY cc.id_cte_complemento
        )sql");
}

// NF-e and other documents share one table, and a filled access key is what puts a row in this
// list. The invoice number is cut from the key: positions 26 to 34 of the 44 hold it, padded with
// zeros, so invoice 1234 shows as '000001234'.
QStringList nfeDocuments()
{
    return db::sqlLines(uR"sql(
        SELECT cd.id_cte_documento, cd.id_cte, cd.nfe_chave_acesso, cd.nfe_pin, cd.modelo_documento,
               cd.inscricao_estadual, cd.cnpj, SUBSTR(cd.nfe_chave_acesso, 26, 9) numero_nota_nfe
          FROM talmo_fis.cte_documento cd
         WHERE cd.id_cte = :ID_CTE
           AND cd.nfe_chave_acesso IS NOT NULL
         ORDER BY cd.id_cte_documento
        )sql");
}

// The counterpart of nfeDocuments(): the same table, but rows with no access key, so a document is
// never in both lists. An invoice whose operation code is missing or unknown stays, with a null
// nome_cfop.
QStringList paperInvoices()
{
    return db::sqlLines(uR"sql(
        SELECT cd.id_cte_documento, cd.id_cte, cd.nfe_chave_acesso, cd.nfe_pin, cd.modelo_documento, cd.serie,
               cd.numero, cd.data_emissao, cd.codigo_natureza_operacao, cd.base_calculo_icms, cd.aliquota_icms,
               cd.valor_icms, cd.base_calculo_icms_st, cd.aliquota_icms_st, cd.valor_icms_st,
               cd.valor_total_produtos, cd.valor_total, cd.retirada_diferente, cd.retirada_cnpj,
               cd.retirada_razao_social, cd.retirada_endereco, cd.retirada_numero, cd.retirada_bairro,
               cd.retirada_cidade, cd.retirada_uf, cd.retirada_cidade_cod_ibge, cd.retirada_cep,
               cd.inscricao_estadual, cd.cnpj, nat.nome nome_cfop
          FROM talmo_fis.cte_documento cd
          LEFT JOIN talmo_mat.natureza_operacao nat ON nat.codigo_natureza_operacao = cd.codigo_natureza_operacao
         WHERE cd.id_cte = :ID_CTE
           AND cd.nfe_chave_acesso IS NULL
         ORDER BY cd.id_cte_documento
        )sql");
}

// Uses the same row filter as paperInvoices() with fewer columns, plus the expected delivery date.
// A change in how documents without a key are stored therefore affects both queries.
QStringList otherDocuments()
{
    return db::sqlLines(uR"sql(
        SELECT cd.id_cte_documento, cd.id_cte, cd.modelo_documento, cd.numero, cd.data_emissao, cd.valor_total,
               cd.data_previsao_entrega
          FROM talmo_fis.cte_documento cd
         WHERE cd.id_cte = :ID_CTE
           AND cd.nfe_chave_acesso IS NULL
         ORDER BY cd.id_cte_documento
        )sql");
}

// The two descriptions treat unexpected values differently. A responsible party outside 0 to 5
// gives null, while every origin other than 'M', null included, reads as 'Automático'.
QStringList insurance()
{
    return db::sqlLines(uR"sql(
        SELECT cs.id_cte_seguro, cs.id_cte, cs.responsavel_seguro, cs.id_seguradora, cs.nome_seguradora,
               cs.numero_apolice, cs.numero_averbacao, cs.valor_carga, cs.origem_averbacao, cs.autorizado,
               cs.usuario_autorizacao, cs.data_autorizacao,
               CASE cs.responsavel_seguro WHEN 0 THEN 'Remetente' WHEN 1 THEN 'Expedidor'
                                          WHEN 2 THEN 'Recebedor' WHEN 3 THEN 'Destinatário'
                                          WHEN 4 THEN 'Emitente do CT-e'
                                          WHEN 5 THEN 'Tomador de Serviço' END descricao_responsavel,
               CASE WHEN cs.origem_averbacao = 'M' THEN 'Manual' ELSE 'Automático' END desc_origem_averbacao
          FROM talmo_fis.cte_seguro cs
         WHERE cs.id_cte = :ID_CTE
         ORDER BY cs.id_cte_seguro
        )sql");
}

// Both joins are inner: a component whose transport component or material is missing is not listed.
QStringList serviceComponents()
{
    // The name shown is that of a material, reached in two steps: the service row points to a
    // transport component, and that component to its material. It is returned as
    // descricao_tipo_despesa.
    return db::sqlLines(uR"sql(
        SELECT sc.id_cte_servico, sc.id_cte, sc.id_componente_transporte, sc.valor, ct.codigo_material,
               m.nome descricao_tipo_despesa
          FROM talmo_fis.cte_servico_componente sc
          JOIN talmo_fis.cte_componente_transporte ct
            ON ct.id_cte_componente_transporte = sc.id_componente_transporte
          JOIN talmo_mat.material m ON m.codigo_material = ct.codigo_material
         WHERE sc.id_cte = :ID_CTE
         ORDER BY sc.id_cte_servico
        )sql");
}

// Reads a single table with no joins, so each stored voucher of the CTe gives exactly one row.
QStringList tollVouchers()
{
    return db::sqlLines(uR"sql(
        SELECT vp.id_cte_vale_pedagio, vp.id_cte, vp.cnpj_fornecedor, vp.numero_comprovante, vp.cnpj_pagamento,
               vp.valor_vale_pedagio, vp.tipo, vp.combinacao_veicular
          FROM talmo_fis.cte_vale_pedagio vp
         WHERE vp.id_cte = :ID_CTE
         ORDER BY vp.id_cte_vale_pedagio
        )sql");
}

// COUNT(1) OVER () repeats the size of the whole result on each row: with three titles, contador
// is 3 on all three. An empty result has no row to carry a 0. The inner joins drop a link whose
// title or title kind is missing, and such a link is not counted either.
QStringList receivableTitles()
{
    return db::sqlLines(uR"sql(
        SELECT ctr.id_cte_titulo_receber, ctr.id_cte, tr.sequencial_especie_titulo, et.codigo_especie,
               ctr.sequencial_titulo_receber, tr.numero_titulo, tr.data_emissao, tr.data_vencimento,
               tr.data_vencimento_original, tr.valor, COUNT(1) OVER () contador
          FROM talmo_fis.cte_titulo_receber ctr
          JOIN talmo_fin.titulo_receber tr ON tr.sequencial_titulo_receber = ctr.sequencial_titulo_receber
          JOIN talmo_fin.especie_titulo et ON et.sequencial_especie_titulo = tr.sequencial_especie_titulo
         WHERE ctr.id_cte = :ID_CTE
         ORDER BY tr.data_emissao, tr.data_vencimento
        )sql");
}

// Takes the entity account entries that carry this CTe's id. The entity must exist for an entry to
// appear, while commission kind and expense type may be missing. Both e.nome and ec.nome are
// aliased, since they would otherwise share one name.
QStringList subcontractingExpenses()
{
    return db::sqlLines(uR"sql(
        SELECT cc.id_conta_corrente_entidade, cc.data_criacao, cc.usuario, cc.origem, cc.id_entidade,
               cc.id_tipo_entidade, cc.data, cc.sequencial_especie_comissao, cc.documento, cc.valor, cc.valor_base,
               cc.aliquota, cc.sequencial_titulo_pagar, cc.id_acerto, cc.data_vencimento_titulo,
               cc.id_historico_comissao_entidade, cc.id_recebimento_gado, cc.sequencial_romaneio, cc.observacao,
               cc.sequencial_tipo_despesa, cc.codigo_empresa, cc.tipo, cc.sequencial_nota_saida,
               cc.id_linha_producao, cc.id_cte, e.codigo_entidade, e.nome nome_entidade,
               ec.nome nome_especie_comissao, td.descricao desc_tipo_despesa
          FROM talmo_ven.conta_corrente_entidade cc
          JOIN talmo_ven.entidade e ON e.id_entidade = cc.id_entidade
          LEFT JOIN talmo_fin.especie_comissao ec ON ec.sequencial_especie_comissao = cc.sequencial_especie_comissao
          LEFT JOIN talmo_fro.tipo_despesa td ON td.sequencial_tipo_despesa = cc.sequencial_tipo_despesa
         WHERE cc.id_cte = :ID_CTE
         ORDER BY cc.id_conta_corrente_entidade
        )sql");
}

// Plate, weights and owner come from the CTe's own vehicle row, so later changes to the equipment
// record do not alter them. Block status and write-off date are read from that record at query
// time, and are null when no equipment matches. The description is cut to 30 characters.
QStringList vehicles()
{
    return db::sqlLines(uR"sql(
        SELECT cv.id_cte_veiculo, cv.id_cte, cv.codigo_equipamento, cv.placa_veiculo, cv.uf, cv.renavam,
               cv.tara_kg, cv.capacidade_kg, cv.capacidade_m3, cv.tipo_propriedade_veiculo, cv.tipo_proprietario,
               cv.cnpj_cpf_proprietario, cv.inscricao_proprietario, cv.rntrc_proprietario,
               cv.razao_social_proprietario, cv.uf_proprietario, cv.tipo_rodado,
               SUBSTR(talmo_fro.descricao_equipamento(cv.codigo_equipamento), 1, 30) descricao_equipamento,
               eq.situacao_bloqueio, eq.data_baixa
          FROM talmo_fis.cte_veiculo cv
          LEFT JOIN talmo_fro.equipamento eq ON eq.codigo_equipamento = cv.codigo_equipamento
         WHERE cv.id_cte = :ID_CTE
         ORDER BY cv.id_cte_veiculo
        )sql");
}

// Name and CPF are those kept with the CTe; only the block status comes from the employee record.
// A driver with no such record is still listed, with a null status.
QStringList drivers()
{
    return db::sqlLines(uR"sql(
        SELECT cm.id_cte_motorista, cm.id_cte, cm.codigo_motorista, cm.cpf, cm.nome, f.situacao_bloqueio
          FROM talmo_fis.cte_motorista cm
          LEFT JOIN talmo_rh.funcionario f ON f.codigo_funcionario = cm.codigo_motorista
         WHERE cm.id_cte = :ID_CTE
         ORDER BY cm.id_cte_motorista
        )sql");
}

// ORDER BY 1 sorts by the first selected column, here the row's own id. Putting another column in
// front would change the order without any error.
QStringList previousDocuments()
{
    return db::sqlLines(uR"sql(
        SELECT da.id_cte_docanterior, da.chave_acesso, da.id_cte
          FROM talmo_fis.cte_docanterior da
         WHERE da.id_cte = :ID_CTE
         ORDER BY 1
        )sql");
}

// The CTe's freight payments with the responsible party's short name and the bank's name.
QStringList freightPayments()
{
    // Missing contract and advance amounts and missing flags are returned as 0, so readers need no
    // null check for them; valor_total_frete and the bank data can still be null. The instalment
    // flag defaults to the text '0', not the number. Entity and bank are optional, and a payment
    // type other than 0 or 1 has no description.
    return db::sqlLines(uR"sql(
        SELECT pf.id_cte_pagamento_frete, pf.id_cte, pf.id_responsavel_pagamento, pf.tipo_pagamento,
               pf.valor_total_frete, pf.cnpj_epef, pf.codigo_banco, pf.agencia, pf.digito_agencia, pf.chave_pix,
               NVL(pf.valor_contrato, 0) valor_contrato, NVL(pf.valor_adiantamento, 0) valor_adiantamento,
               NVL(pf.transporte_alto_desempenho, 0) transporte_alto_desempenho,
               NVL(pf.permite_antecipar_adiantamento, 0) permite_antecipar_adiantamento,
               NVL(pf.antecipacao_parcela, '0') antecipacao_parcela,
               e.fantasia, b.nome nome_banco,
               CASE pf.tipo_pagamento WHEN 0 THEN 'Pagamento a Vista'
                                      WHEN 1 THEN 'Pagamento a Prazo' END desc_pagamento
          FROM talmo_fis.cte_pagamento_frete pf
          JOIN talmo_fis.cte c ON c.id_cte = pf.id_cte
          LEFT JOIN talmo_ven.entidade e ON e.id_entidade = pf.id_responsavel_pagamento
          LEFT JOIN talmo_fin.banco b ON b.codigo_banco = pf.codigo_banco
         WHERE pf.id_cte = :ID_CTE
         ORDER BY pf.id_cte_pagamento_frete
        )sql");
}

// The choices are written into the query itself and read no table, so adding or renaming one means
// editing this text. The codes are numbers, unlike the text codes in modals().
QStringList paymentForms()
{
    return db::sqlLines(uR"sql(
        SELECT codigo, descricao
          FROM (VALUES (0, 'Pago'), (1, 'A Pagar'), (2, 'Outros')) f (codigo, descricao)
         ORDER BY codigo
        )sql");
}

// The third value marks a choice that is offered for every origin. With :ORIGEM = 'I' all six are
// returned, with any other value only '01'. A null origin also leaves just '01', since comparing
// null with 'I' is not true.
QStringList modals()
{
    return db::sqlLines(uR"sql(
        SELECT codigo, descricao
          FROM (VALUES ('01', 'Rodoviário', 1), ('02', 'Aéreo', 0), ('03', 'Aquaviário', 0),
                       ('04', 'Ferroviário', 0), ('05', 'Dutoviário', 0), ('06', 'Multimodal', 0))
               m (codigo, descricao, sempre)
         WHERE m.sempre = 1 OR :ORIGEM = 'I'
         ORDER BY codigo
        )sql");
}

// The key column is named codigo_finalidade here, not codigo as in the neighbouring fixed lists,
// so a box bound to this query has to use that name.
QStringList finalities()
{
    return db::sqlLines(uR"sql(
        SELECT codigo_finalidade, descricao
          FROM (VALUES (0, 'CT-e Normal'), (1, 'CT-e de Complemento de Valores'),
                       (2, 'CT-e de Anulação de Valores'), (3, 'CT-e Substituto')) f (codigo_finalidade, descricao)
         ORDER BY codigo_finalidade
        )sql");
}

// Code 0 also has a meaning outside this list: showPreviousDocumentsTab() hides its tab for it.
// The codes cannot be renumbered here alone.
QStringList serviceTypes()
{
    return db::sqlLines(uR"sql(
        SELECT codigo, descricao
          FROM (VALUES (0, 'Normal'), (1, 'Subcontratação'), (2, 'Redespacho'), (3, 'Redespacho Intermediário'),
                       (4, 'Vinculado a Multimodal')) t (codigo, descricao)
         ORDER BY codigo
        )sql");
}

// The key is cast to a number while the label keeps the stored text: '01' gives key 1 and a label
// starting with '01 - '. The quoted alias keeps its capital and accent, so the field is to be read
// by exactly that name. Sorting uses the text code, so the order in the IN list has no effect.
QStringList documentModels()
{
    return db::sqlLines(uR"sql(
        SELECT CAST(m.codigo AS integer) "Código", m.codigo || ' - ' || m.descricao descricao
          FROM talmo_fis.modelo_documento_efd m
         WHERE m.codigo IN ('99', '55', '10', '04', '01', '00')
         ORDER BY m.codigo
        )sql");
}

// A shorter choice than documentModels(), and the key stays text: '01' remains '01' here, where
// the other list gives 1. Values from the two are not interchangeable.
QStringList substituteDocumentModels()
{
    return db::sqlLines(uR"sql(
        SELECT m.codigo, m.codigo || ' - ' || m.descricao descricao
          FROM talmo_fis.modelo_documento_efd m
         WHERE m.codigo IN ('55', '04', '01')
         ORDER BY m.codigo
        )sql");
}

// Starts from the CTe and joins the trip on the left, so an existing CTe without a trip still
// gives one row, with null trip columns. An empty result therefore does not mean "no trip"; test
// id_cte_viagem instead. A CTe linked to several trip orders gives one row for each, in no fixed
// order.
QStringList tripDetails()
{
    return db::sqlLines(uR"sql(
        SELECT v.id_cte_viagem, v.data_emissao, vp.id_cte_viagem_pedido id_cte_pedido
          FROM talmo_fis.cte c
          LEFT JOIN talmo_fis.cte_viagem_pedido vp ON vp.id_cte = c.id_cte
          LEFT JOIN talmo_fis.cte_viagem v ON v.id_cte_viagem = vp.id_cte_viagem
         WHERE c.id_cte = :ID_CTE
        )sql");
}

// Company and entity are matched by tax number, with both sides passed through the same function
// before they are compared. EXISTS only asks whether the entity is a carrier, so several carrier
// rows would not repeat it. If more than one entity matches, the sort puts the lowest id first,
// and carregaEmitentePadrao() takes that one.
QStringList companyCarrier()
{
    return db::sqlLines(uR"sql(
        SELECT e.id_entidade, e.codigo_entidade
          FROM talmo_fis.empresa emp
          JOIN talmo_ven.entidade e ON talmo.so_numero(e.cpf_cnpj) = talmo.so_numero(emp.cgc)
         WHERE emp.codigo_empresa = :codigo_empresa
           AND EXISTS (SELECT 1 FROM talmo_ven.transportadora t WHERE t.id_entidade = e.id_entidade)
         ORDER BY e.id_entidade
        )sql");
}

// Returns the flags as stored, null included. A company without a parameter row gives an empty
// result, which readFiscalDataRules() handles as both rules off.
QStringList fiscalDataRules()
{
    return db::sqlLines(uR"sql(
        SELECT p.valida_dados_doc_fiscal, p.obrigatorio_dados_doc_fiscal
          FROM talmo_ven.parametros p
         WHERE p.codigo_empresa = :codigo_empresa
        )sql");
}

frame::LookupEntity category()
{
    frame::LookupEntity e;
    // The alias is part of the entity text because the code and description columns below are
    // qualified with it; all three have to change together.
    e.entity = QStringLiteral("TALMO_FIS.CATEGORIA_CTE CCT");
    e.codeColumn = QStringLiteral("CCT.ID_CATEGORIA_CTE");
    e.descriptionColumn = QStringLiteral("CCT.DESCRICAO");
    e.searchSql = db::sqlText(uR"sql(
        SELECT CCT.ID_CATEGORIA_CTE "Código",
               CCT.DESCRICAO "Descrição"
          FROM TALMO_FIS.CATEGORIA_CTE CCT
         ORDER BY CCT.DESCRICAO
        )sql");
    return e;
}

// Built like category(), with the alias CDD shared by the entity and its columns. The search also
// returns the state, which tells apart cities of the same name.
frame::LookupEntity city()
{
    frame::LookupEntity e;
    e.entity = QStringLiteral("TALMO_FIN.CIDADE CDD");
    e.codeColumn = QStringLiteral("CDD.CODIGO");
    e.descriptionColumn = QStringLiteral("CDD.DESCRICAO");
    e.searchSql = db::sqlText(uR"sql(
        SELECT CDD.CODIGO "Código",
               CDD.DESCRICAO "Descrição",
               CDD.UF
          FROM TALMO_FIN.CIDADE CDD
         ORDER BY CDD.DESCRICAO
        )sql");
    return e;
}

// Looks the emitter up by its entity code, the value held in EMITENTE_CODIGO_ENTIDADE, and not by
// id_entidade. The carrier join is inner and carries a condition: an entity that exists but is no
// carrier, or whose gerar_conhecimento_transporte is not 1, gives no row at all. A missing state
// or country only leaves its columns null.
QStringList emitterData()
{
    return db::sqlLines(uR"sql(
        select etd.id_entidade,
               etd.nome,
               etd.cpf_cnpj,
               etd.rg_inscricao,
               etd.endereco,
               etd.bairro,
               etd.cidade,
               etd.cep,
               etd.uf,
               etd.numero,
               uf.codigo_orgao_sefaz uf_ibge,
               ps.descricao nome_pais,
               ps.codigo_bacen pais_ibge,
               tr.utiliza_serie_tran_fora_estado
          from talmo_ven.entidade etd
          left join talmo_mat.estado uf on etd.uf = uf.uf
          left join talmo_fis.pais ps on etd.id_pais = ps.id_pais
          join talmo_ven.transportadora tr
            on tr.id_entidade = etd.id_entidade
           and tr.gerar_conhecimento_transporte = 1
         where etd.codigo_entidade = :codigo_entidade
        )sql");
}

} // namespace cte::editor_sql
