// The DACTE conference copy (DacteConferencia) and the receipt of a CTe issued by hand (ppRCT): a page per
// CTe, with its drivers, toll vouchers, vehicles, documents and service components as rows of that page.
#include "edoc/printing/relatorio_pagina.h"

namespace edoc {

namespace {

using namespace relatorios;

// The CTe of list 5 (MANUAL 0) or 25 (MANUAL 1), one row each; the taker's data from the party it names.
constexpr QStringView kDacteConferencia = uR"sql(
    SELECT C.ID_CTE, C.MODELO_DOCUMENTO_FISCAL MODELO, C.SERIE, C.NUMERO_DOCUMENTO,
           TO_CHAR(C.DATA_EMISSAO, 'DD/MM/YYYY HH24:MI:SS') DATA_EMISSAO, C.CHAVE_ACESSO,
           C.CFOP, NO.NOME NATUREZA_OPERACAO,
           CI.DESCRICAO || ' - ' || CI.UF ORIGEM_PRESTACAO, CF.DESCRICAO || ' - ' || CF.UF DESTINO_PRESTACAO,
           C.TIPO_CTE, C.TIPO_SERVICO, C.TOMADOR_PAPEL, C.FORMA_PAGAMENTO,
           C.EMITENTE_RAZAO_SOCIAL, C.EMITENTE_CNPJ, C.EMITENTE_INSCRICAO_ESTADUAL, C.EMITENTE_FONE,
           TRIM(COALESCE(C.EMITENTE_LOGRADOURO, '') || ', ' || COALESCE(C.EMITENTE_NUMERO, '') || ' ' || COALESCE(C.EMITENTE_BAIRRO, '')) EMITENTE_ENDERECO,
           C.EMITENTE_CIDADE || ' - ' || C.EMITENTE_UF || ' CEP: ' || COALESCE(C.EMITENTE_CEP, '') EMITENTE_CIDADE,
           C.REMETENTE_RAZAO_SOCIAL, COALESCE(C.REMETENTE_CNPJ, C.REMETENTE_CPF) REMETENTE_DOCUMENTO, C.REMETENTE_INSCRICAO_ESTADUAL,
           TRIM(COALESCE(C.REMETENTE_LOGRADOURO, '') || ', ' || COALESCE(C.REMETENTE_NUMERO, '') || ' ' || COALESCE(C.REMETENTE_BAIRRO, '')) REMETENTE_ENDERECO,
           C.REMETENTE_CIDADE || ' - ' || C.REMETENTE_UF REMETENTE_CIDADE, C.REMETENTE_CEP, C.REMETENTE_FONE,
           C.DESTINATARIO_RAZAO_SOCIAL, COALESCE(C.DESTINATARIO_CNPJ, C.DESTINATARIO_CPF) DESTINATARIO_DOCUMENTO,
           C.DESTINATARIO_INSCRI_ESTADUAL DESTINATARIO_INSCRICAO_ESTADUAL,
           TRIM(COALESCE(C.DESTINATARIO_LOGRADOURO, '') || ', ' || COALESCE(C.DESTINATARIO_NUMERO, '') || ' ' || COALESCE(C.DESTINATARIO_BAIRRO, '')) DESTINATARIO_ENDERECO,
           C.DESTINATARIO_CIDADE || ' - ' || C.DESTINATARIO_UF DESTINATARIO_CIDADE, C.DESTINATARIO_CEP, C.DESTINATARIO_FONE,
           C.EXPEDIDOR_RAZAO_SOCIAL, COALESCE(C.EXPEDIDOR_CNPJ, C.EXPEDIDOR_CPF) EXPEDIDOR_DOCUMENTO, C.EXPEDIDOR_INSCRICAO_ESTADUAL,
           TRIM(COALESCE(C.EXPEDIDOR_ENDERECO, '') || ', ' || COALESCE(C.EXPEDIDOR_NUMERO, '') || ' ' || COALESCE(C.EXPEDIDOR_BAIRRO, '')) EXPEDIDOR_ENDERECO,
           C.EXPEDIDOR_CIDADE || ' - ' || C.EXPEDIDOR_UF EXPEDIDOR_CIDADE, C.EXPEDIDOR_CEP, C.EXPEDIDOR_FONE,
           C.RECEBEDOR_RAZAO_SOCIAL, COALESCE(C.RECEBEDOR_CNPJ, C.RECEBEDOR_CPF) RECEBEDOR_DOCUMENTO, C.RECEBEDOR_INSCRICAO_ESTADUAL,
           TRIM(COALESCE(C.RECEBEDOR_ENDERECO, '') || ', ' || COALESCE(C.RECEBEDOR_NUMERO, '') || ' ' || COALESCE(C.RECEBEDOR_BAIRRO, '')) RECEBEDOR_ENDERECO,
           C.RECEBEDOR_CIDADE || ' - ' || C.RECEBEDOR_UF RECEBEDOR_CIDADE, C.RECEBEDOR_CEP, C.RECEBEDOR_FONE,
           CASE C.TOMADOR_PAPEL WHEN 0 THEN C.REMETENTE_RAZAO_SOCIAL WHEN 1 THEN C.EXPEDIDOR_RAZAO_SOCIAL
                WHEN 2 THEN C.RECEBEDOR_RAZAO_SOCIAL WHEN 3 THEN C.DESTINATARIO_RAZAO_SOCIAL ELSE C.TOMADOR_RAZAO_SOCIAL END TOMADOR_RAZAO_SOCIAL,
           CASE C.TOMADOR_PAPEL WHEN 0 THEN COALESCE(C.REMETENTE_CNPJ, C.REMETENTE_CPF) WHEN 1 THEN COALESCE(C.EXPEDIDOR_CNPJ, C.EXPEDIDOR_CPF)
                WHEN 2 THEN COALESCE(C.RECEBEDOR_CNPJ, C.RECEBEDOR_CPF) WHEN 3 THEN COALESCE(C.DESTINATARIO_CNPJ, C.DESTINATARIO_CPF)
                ELSE COALESCE(C.TOMADOR_CNPJ, C.TOMADOR_CPF) END TOMADOR_DOCUMENTO,
           CASE C.TOMADOR_PAPEL WHEN 0 THEN C.REMETENTE_INSCRICAO_ESTADUAL WHEN 1 THEN C.EXPEDIDOR_INSCRICAO_ESTADUAL
                WHEN 2 THEN C.RECEBEDOR_INSCRICAO_ESTADUAL WHEN 3 THEN C.DESTINATARIO_INSCRI_ESTADUAL ELSE C.TOMADOR_INSCRICAO_ESTADUAL END TOMADOR_INSCRICAO_ESTADUAL,
           CASE C.TOMADOR_PAPEL WHEN 0 THEN C.REMETENTE_CIDADE || ' - ' || C.REMETENTE_UF WHEN 1 THEN C.EXPEDIDOR_CIDADE || ' - ' || C.EXPEDIDOR_UF
                WHEN 2 THEN C.RECEBEDOR_CIDADE || ' - ' || C.RECEBEDOR_UF WHEN 3 THEN C.DESTINATARIO_CIDADE || ' - ' || C.DESTINATARIO_UF
                ELSE C.TOMADOR_CIDADE || ' - ' || C.TOMADOR_UF END TOMADOR_CIDADE,
           C.PRODUTO_PREDOMINANTE, C.VALOR_TOTAL_CARGA,
           CASE WHEN C.TIPO_CTE IN (0, 3) THEN CG.QUANTIDADE END CARGA_QUANTIDADE,
           CASE WHEN C.TIPO_CTE IN (0, 3) THEN COALESCE(CG.TIPO_MEDIDA, CG.CODIGO_UNIDADE_MEDIDA) END CARGA_UNIDADE,
           SG.RESPONSAVEL_SEGURO, SG.NOME_SEGURADORA, SG.NUMERO_APOLICE, SG.NUMERO_AVERBACAO,
           C.ICMS_CST, C.ICMS_BASE_CALCULO, C.ICMS_ALIQUOTA, C.ICMS_ALIQUOTA_REDUCAO, C.ICMS_VALOR,
           C.VALOR_PRESTACAO_SERV_RECEBER, C.VALOR_PRESTACAO_SERVICO_TOTAL VALOR_PREST_SERVICO_TOTAL, C.CTESUB_VALOR_DOCUMENTO,
           C.OBSERVACOES_GERAIS, TO_CHAR(C.MRODO_DATA_PREVISAO_ENTREGA, 'DD/MM/YYYY') DATA_PREVISAO_ENTREGA,
           C.MRODO_LOTACAO, C.MRODO_RNTRC, C.REGISTRO_CIOT
      FROM TALMO_FIS.CTE C
      LEFT JOIN TALMO_MAT.NATUREZA_OPERACAO NO ON NO.CODIGO_NATUREZA_OPERACAO = C.CFOP
      LEFT JOIN TALMO_FIN.CIDADE CI ON CI.ID_CIDADE = C.ID_CIDADE_INICIO_PRESTACAO
      LEFT JOIN TALMO_FIN.CIDADE CF ON CF.ID_CIDADE = C.ID_CIDADE_FIM_PRESTACAO
      LEFT JOIN LATERAL (SELECT G.QUANTIDADE, G.TIPO_MEDIDA, G.CODIGO_UNIDADE_MEDIDA FROM TALMO_FIS.CTE_CARGA G
                          WHERE G.ID_CTE = C.ID_CTE ORDER BY G.ID_CTE_CARGA LIMIT 1) CG ON TRUE
      LEFT JOIN LATERAL (SELECT S.RESPONSAVEL_SEGURO, S.NOME_SEGURADORA, S.NUMERO_APOLICE, S.NUMERO_AVERBACAO
                           FROM TALMO_FIS.CTE_SEGURO S WHERE S.ID_CTE = C.ID_CTE ORDER BY S.ID_CTE_SEGURO LIMIT 1) SG ON TRUE
     WHERE C.ID_CTE IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = CASE WHEN :MANUAL = 1 THEN 25 ELSE 5 END)
     ORDER BY C.ID_CTE
    )sql";

// Q_DocDacte: the CTe's documents.
constexpr QStringView kDocDacte = uR"sql(
    SELECT D.NFE_CHAVE_ACESSO, D.SERIE, D.NUMERO, D.CNPJ
      FROM TALMO_FIS.CTE_DOCUMENTO D
     WHERE D.ID_CTE = :ID_CTE
     ORDER BY D.ID_CTE_DOCUMENTO
    )sql";

// Q_ServicoDacte: each component's material and value, then the tariff of the cargo in units 01 (per
// thousand) and 02.
constexpr QStringView kServicoDacte = uR"sql(
    SELECT M.NOME, S.VALOR
      FROM TALMO_FIS.CTE_SERVICO_COMPONENTE S
      JOIN TALMO_FIS.CTE_COMPONENTE_TRANSPORTE T ON T.ID_CTE_COMPONENTE_TRANSPORTE = S.ID_COMPONENTE_TRANSPORTE
      LEFT JOIN TALMO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = T.CODIGO_MATERIAL
     WHERE S.ID_CTE = :ID_CTE
    UNION ALL
    SELECT 'TARIFA', ROUND(SUM(CASE WHEN CG.QUANTIDADE = 0 THEN 0
                                    WHEN CG.CODIGO_UNIDADE_MEDIDA = '01' THEN T.TOTAL / (CG.QUANTIDADE / 1000)
                                    ELSE T.TOTAL / CG.QUANTIDADE END), 2)
      FROM (SELECT G.CODIGO_UNIDADE_MEDIDA, SUM(G.QUANTIDADE) QUANTIDADE
              FROM TALMO_FIS.CTE_CARGA G
             WHERE G.ID_CTE = :ID_CTE AND G.CODIGO_UNIDADE_MEDIDA IN ('01', '02')
             GROUP BY G.CODIGO_UNIDADE_MEDIDA) CG
     CROSS JOIN (SELECT COALESCE(SUM(S.VALOR), 0) TOTAL FROM TALMO_FIS.CTE_SERVICO_COMPONENTE S WHERE S.ID_CTE = :ID_CTE) T
    HAVING COUNT(*) > 0
    )sql";

// Q_DacteTransportador: the vehicles, traction first.
constexpr QStringView kDacteTransportador = uR"sql(
    SELECT V.RNTRC_PROPRIETARIO, V.UF, V.PLACA_VEICULO,
           CASE WHEN V.TIPO_RODADO = 0 THEN 'Reboque' ELSE 'Tração' END TIPO
      FROM TALMO_FIS.CTE_VEICULO V
     WHERE V.ID_CTE = :ID_CTE
     ORDER BY V.TIPO_RODADO DESC NULLS LAST, V.PLACA_VEICULO
    )sql";

// The page prints these in insertion-id order, one driver to a row, beside the vouchers and
// vehicles. The row count feeds linhasModal in paginaDacte, so a join that repeated drivers would
// also make the whole road band taller.
constexpr QStringView kDacteMotorista = uR"sql(
    SELECT M.NOME, M.CPF FROM TALMO_FIS.CTE_MOTORISTA M WHERE M.ID_CTE = :ID_CTE ORDER BY M.ID_CTE_MOTORISTA
    )sql";

// Both CNPJs come back raw and are formatted only when the row is drawn. A CTe without vouchers
// returns no rows, and the band then keeps its height from the drivers, the vehicles or the
// minimum of one row.
constexpr QStringView kDacteValePedagio = uR"sql(
    SELECT P.CNPJ_FORNECEDOR, P.NUMERO_COMPROVANTE, P.CNPJ_PAGAMENTO
      FROM TALMO_FIS.CTE_VALE_PEDAGIO P WHERE P.ID_CTE = :ID_CTE ORDER BY P.ID_CTE_VALE_PEDAGIO
    )sql";

// The code arrives as the text of the column, so the keys are strings. Types 0 and 3 are also the
// ones for which the main query fills the cargo quantity and unit; types 1 and 2 print that box
// blank.
QString tipoCte(const QString& t)
{
    return fiscal::printing::pick(t, {{"0", "CT-e Normal"}, {"1", "Complemento de Valores"}, {"2", "Anulação de Valores"},
                                      {"3", "Substitutivo"}});
}
QString tipoServico(const QString& t)
{
    return fiscal::printing::pick(t, {{"0", "Normal"}, {"1", "Subcontratação"}, {"2", "Redespacho"},
                                      {"3", "Redespacho Intermediário"}, {"4", "Vinculado ao Multimodal"}});
}
// Only roles 0 and 3 get their own word. Roles 1 and 2, a null and anything else read "Outros",
// although the main query still resolves 1 to the expedidor and 2 to the recebedor for the taker's
// name line further down the page.
QString tomador(const QString& t)
{
    return t == QLatin1String("0") ? QStringLiteral("Remetente")
           : t == QLatin1String("3") ? QStringLiteral("Destinatário")
                                     : QStringLiteral("Outros");
}
// An empty or unknown code falls through to "OUTROS", so the field is filled even when the column
// is null.
QString pagamento(const QString& t)
{
    return t == QLatin1String("0") ? QStringLiteral("PAGO") : t == QLatin1String("1") ? QStringLiteral("A PAGAR") : QStringLiteral("OUTROS");
}
// Callers test the column for null first, so that a CTe without an insurance row prints a blank
// instead of looking up an empty code.
QString responsavelSeguro(const QString& t)
{
    return fiscal::printing::pick(t, {{"0", "Remetente"}, {"1", "Expedidor"}, {"2", "Recebedor"}, {"3", "Destinatário"},
                                      {"4", "Emitente do CT-e"}, {"5", "Tomador de Serviço"}});
}

// A party's box: name, address, town, CEP, CNPJ/CPF, IE and phone.
void parte(Canvas& c, const QRectF& box, const QString& titulo, const Registro& r, const char* prefixo)
{
    // The column name is built from party and suffix, so "REMETENTE" with "_CIDADE" reads
    // REMETENTE_CIDADE. This works only while the main query names the columns of all four parties
    // alike, which is why it aliases DESTINATARIO_INSCRI_ESTADUAL to
    // DESTINATARIO_INSCRICAO_ESTADUAL. The temporary QByteArray lives until the lookup has
    // finished.
    const auto col = [&](const char* sufixo) { return r[(QByteArray(prefixo) + sufixo).constData()]; };
    // The frame comes before the early return below, so an absent party still leaves its outline
    // and its title in the grid.
    c.rect(box);
    const double x = box.left() + 1, w = box.width() - 2;
    // The rows use up the height of 19 that the callers pass: 0.5 + 3 for the title, 3.2 for the
    // name and four rows of 3 make 18.7. A further row, or a taller one, would run out of the box.
    double y = box.top() + 0.5;
    c.fitted(QRectF(x, y, w, 3), titulo, 5, true);
    y += 3;
    // The address cannot serve for this test, because the query joins its parts with a comma and
    // leaves a lone "," when they are all missing. Name and document must both be blank; a party
    // with just one of them is still printed.
    if (col("_RAZAO_SOCIAL").trimmed().isEmpty() && col("_DOCUMENTO").trimmed().isEmpty())
        return; // no such party on this CTe: the box stays empty
    c.fitted(QRectF(x, y, w, 3.2), col("_RAZAO_SOCIAL"), 7, true);
    y += 3.2;
    c.fitted(QRectF(x, y, w, 3), col("_ENDERECO"), 6);
    y += 3;
    // The CEP is a separate column for these parties and its caption goes in only with a value, so
    // no bare "CEP:" is left behind.
    c.fitted(QRectF(x, y, w, 3), col("_CIDADE") + (col("_CEP").isEmpty() ? QString() : "   CEP: " + col("_CEP")), 6);
    y += 3;
    c.fitted(QRectF(x, y, w, 3), "CNPJ/CPF: " + fiscal::printing::cnpjCpf(col("_DOCUMENTO")) + "   IE: " + col("_INSCRICAO_ESTADUAL"), 6);
    y += 3;
    // This is the last row, so y is not advanced after it; a row added below would need that step.
    if (!col("_FONE").isEmpty())
        c.fitted(QRectF(x, y, w, 3), "FONE: " + col("_FONE"), 6);
}

// Lays out one CTe from top to bottom on a single page. y is the running top of the next band, and
// each band adds its own height after drawing, so a changed height must be changed in both places.
// The fixed offsets across the page add up to 196 and meet the frames drawn with kWidth only while
// that constant has the same value.
void paginaDacte(report::Document& doc, const Registro& cte, bool manual, const QImage& logo, int& contador)
{
    const QString id = cte["ID_CTE"];
    // The child rows are all read before drawing starts, because their counts decide the heights
    // of the bands. Each list may be empty; the bands then fall back to their minimum number of
    // rows.
    const Registros docs = consultar(QStringLiteral("Q_DocDacte"), kDocDacte, {{"ID_CTE", id}});
    // The list can hold one row more than there are components: TARIFA, present when the CTe has
    // cargo in unit 01 or 02. With components totalling 500 and 2000 in unit 01 it is 500 / (2000
    // / 1000) = 250.00; another 10 in unit 02 would add 50 and give 300.00. A quantity of zero
    // contributes 0 instead of dividing by it.
    const Registros servicos = consultar(QStringLiteral("Q_ServicoDacte"), kServicoDacte, {{"ID_CTE", id}});
    const Registros veiculos = consultar(QStringLiteral("Q_DacteTransportador"), kDacteTransportador, {{"ID_CTE", id}});
    const Registros motoristas = consultar(QStringLiteral("Q_DacteMotorista"), kDacteMotorista, {{"ID_CTE", id}});
    const Registros vales = consultar(QStringLiteral("Q_DacteValePedagio"), kDacteValePedagio, {{"ID_CTE", id}});

    report::Page& page = novaPagina(doc);
    Canvas c(page);
    double y = fiscal::printing::kMargin;
    // Header: issuer, title, identification; the page label of the running counter.
    c.rect(QRectF(kLeft, y, 98, 24));
    // logo returns the left edge for the issuer's text. The widths below are taken as kLeft + 97 -
    // x, so the text ends one unit inside the box wherever it starts.
    const double x = c.logo(QRectF(kLeft + 1, y + 1, 20, 20), logo);
    c.fitted(QRectF(x, y + 1, kLeft + 97 - x, 4), cte["EMITENTE_RAZAO_SOCIAL"], 8, true, true);
    c.fitted(QRectF(x, y + 9, kLeft + 97 - x, 3), cte["EMITENTE_ENDERECO"], 6);
    c.fitted(QRectF(x, y + 12, kLeft + 97 - x, 3), cte["EMITENTE_CIDADE"], 6);
    c.fitted(QRectF(x, y + 15, kLeft + 97 - x, 3),
             "CNPJ: " + fiscal::printing::cnpjCpf(cte["EMITENTE_CNPJ"]) + "   IE: " + cte["EMITENTE_INSCRICAO_ESTADUAL"], 6);
    c.fitted(QRectF(x, y + 18, kLeft + 97 - x, 3), "FONE: " + cte["EMITENTE_FONE"], 6);
    c.rect(QRectF(kLeft + 98, y, 98, 24));
    // The manual flag changes the wording here and drops the access key row below; the rest of the
    // layout is shared by both variants.
    c.fitted(QRectF(kLeft + 99, y + 1, 40, 6), manual ? QStringLiteral("CT") : QStringLiteral("DACTE"), 12, true);
    c.fitted(QRectF(kLeft + 99, y + 7, 60, 4),
             manual ? QStringLiteral("Conhecimento Transporte ") : QStringLiteral("Documento Auxiliar de Conhecimento Transporte Eletrônico"), 6, false, true);
    c.fitted(QRectF(kLeft + 160, y + 1, 35, 5), QStringLiteral("RODOVIÁRIO"), 8, true, false, Qt::AlignRight);
    // The identification cells sit in the lower half of the 24-high header. Their widths 14, 12,
    // 24, 12 and 36 add up to the 98 of the box, so widening one means narrowing another.
    const double iy = y + 12;
    c.field(QRectF(kLeft + 98, iy, 14, 6), QStringLiteral("MODELO"), cte["MODELO"]);
    c.field(QRectF(kLeft + 112, iy, 12, 6), QStringLiteral("SÉRIE"), cte["SERIE"]);
    c.field(QRectF(kLeft + 124, iy, 24, 6), QStringLiteral("NÚMERO"), cte["NUMERO_DOCUMENTO"]);
    c.rect(QRectF(kLeft + 148, iy, 12, 6));
    c.fitted(QRectF(kLeft + 148.6, iy + 0.3, 11, 2.5), QStringLiteral("FL"), 4.5);
    // The counter belongs to the caller and is raised before it is printed, so it holds the number
    // of the last page made. A value of 2 on entry prints "1/3"; the figure before the slash is
    // fixed.
    ++contador;
    c.text(QRectF(kLeft + 148.6, iy + 2.6, 11, 3.2), "1/" + QString::number(contador), fiscal::printing::font(7));
    c.field(QRectF(kLeft + 160, iy, 36, 6), QStringLiteral("DATA E HORA DE EMISSÃO"), cte["DATA_EMISSAO"]);
    y += 24;
    // y moves only inside this branch, so a manual receipt leaves no gap and everything below it
    // sits 6 higher.
    if (!manual) {
        c.field(QRectF(kLeft, y, kWidth, 6), QStringLiteral("CHAVE DE ACESSO"), fiscal::printing::keyGroups(cte["CHAVE_ACESSO"]));
        y += 6;
    }
    c.field(QRectF(kLeft, y, 49, 6), QStringLiteral("TIPO DO CTE"), tipoCte(cte["TIPO_CTE"]));
    c.field(QRectF(kLeft + 49, y, 49, 6), QStringLiteral("TIPO DO SERVIÇO"), tipoServico(cte["TIPO_SERVICO"]));
    c.field(QRectF(kLeft + 98, y, 49, 6), QStringLiteral("TOMADOR DO SERVIÇO"), tomador(cte["TOMADOR_PAPEL"]));
    c.field(QRectF(kLeft + 147, y, 49, 6), QStringLiteral("FORMA DE PAGAMENTO"), pagamento(cte["FORMA_PAGAMENTO"]));
    y += 6;
    // The operation's name comes through a left join on the CFOP and may be missing; the CFOP then
    // stands alone without the dash.
    c.field(QRectF(kLeft, y, kWidth, 6), QStringLiteral("CFOP - NATUREZA DA PRESTAÇÃO"),
            cte["CFOP"] + (cte["NATUREZA_OPERACAO"].isEmpty() ? QString() : " - " + cte["NATUREZA_OPERACAO"]));
    y += 6;
    c.field(QRectF(kLeft, y, 98, 6), QStringLiteral("ORIGEM DA PRESTAÇÃO"), cte["ORIGEM_PRESTACAO"]);
    c.field(QRectF(kLeft + 98, y, 98, 6), QStringLiteral("DESTINO DA PRESTAÇÃO"), cte["DESTINO_PRESTACAO"]);
    y += 6;
    // The two boxes of a pair share y and the height 19, which the step after them repeats. That
    // height is also what the rows inside parte are measured for.
    parte(c, QRectF(kLeft, y, 98, 19), QStringLiteral("REMETENTE"), cte, "REMETENTE");
    parte(c, QRectF(kLeft + 98, y, 98, 19), QStringLiteral("DESTINATÁRIO"), cte, "DESTINATARIO");
    y += 19;
    parte(c, QRectF(kLeft, y, 98, 19), QStringLiteral("EXPEDIDOR"), cte, "EXPEDIDOR");
    parte(c, QRectF(kLeft + 98, y, 98, 19), QStringLiteral("RECEBEDOR"), cte, "RECEBEDOR");
    y += 19;
    // These columns are already resolved by the query from the role: 0 takes the sender, 1 the
    // expedidor, 2 the recebedor, 3 the recipient, and any other value or null the CTe's own
    // TOMADOR columns. Nothing here needs to look at the role again.
    c.field(QRectF(kLeft, y, 90, 6), QStringLiteral("TOMADOR DO SERVIÇO"), cte["TOMADOR_RAZAO_SOCIAL"]);
    c.field(QRectF(kLeft + 90, y, 40, 6), QStringLiteral("CNPJ/CPF"), fiscal::printing::cnpjCpf(cte["TOMADOR_DOCUMENTO"]));
    c.field(QRectF(kLeft + 130, y, 30, 6), QStringLiteral("INSCRIÇÃO ESTADUAL"), cte["TOMADOR_INSCRICAO_ESTADUAL"]);
    c.field(QRectF(kLeft + 160, y, 36, 6), QStringLiteral("MUNICÍPIO"), cte["TOMADOR_CIDADE"]);
    y += 6;
    // Cargo and insurance.
    c.field(QRectF(kLeft, y, 90, 6), QStringLiteral("PRODUTO PREDOMINANTE"), cte["PRODUTO_PREDOMINANTE"]);
    c.field(QRectF(kLeft + 90, y, 40, 6), QStringLiteral("VALOR TOTAL DA MERCADORIA"), cte.formatado("VALOR_TOTAL_CARGA", kMoeda),
            7, false, Qt::AlignRight);
    // The query leaves the quantity null for CTe types other than 0 and 3 and for a CTe without
    // cargo rows; the test keeps the box blank then. Otherwise it is the first cargo row by id,
    // not a sum, at four decimals with a decimal comma: 12.5 becomes 12,5000 followed by the unit.
    const QString quantidade = cte.nulo("CARGA_QUANTIDADE")
                                   ? QString()
                                   : cte.numero("CARGA_QUANTIDADE").withScale(4).toString().replace(QLatin1Char('.'), QLatin1Char(','))
                                         + " " + cte["CARGA_UNIDADE"];
    c.field(QRectF(kLeft + 130, y, 66, 6), QStringLiteral("QUANTIDADE"), quantidade);
    y += 6;
    // A CTe without an insurance row has null in all four of these columns; with several rows the
    // query keeps the one with the lowest id.
    c.field(QRectF(kLeft, y, 40, 6), QStringLiteral("RESPONSÁVEL"), cte.nulo("RESPONSAVEL_SEGURO") ? QString() : responsavelSeguro(cte["RESPONSAVEL_SEGURO"]));
    c.field(QRectF(kLeft + 40, y, 70, 6), QStringLiteral("NOME DA SEGURADORA"), cte["NOME_SEGURADORA"]);
    c.field(QRectF(kLeft + 110, y, 43, 6), QStringLiteral("NÚMERO DA APÓLICE"), cte["NUMERO_APOLICE"]);
    c.field(QRectF(kLeft + 153, y, 43, 6), QStringLiteral("NÚMERO DA AVERBAÇÃO"), cte["NUMERO_AVERBACAO"]);
    y += 6;
    // Service components in five columns of name and value.
    c.title(y, 3, QStringLiteral("COMPONENTES DO VALOR DA PRESTAÇÃO DO SERVIÇO"));
    y += 3;
    // Adding 4 before the division rounds up to whole lines of five: 15 rows need 3 lines and 16
    // need 20 / 5 = 4. Fewer rows, or none, still get three lines. The cast to int gives std::max
    // two arguments of one type.
    const int linhasServico = std::max(3, int((servicos.size() + 4) / 5));
    const double colW = kWidth / 5;
    c.rect(QRectF(kLeft, y, kWidth, 3 + linhasServico * 3));
    // The heads split a column in halves while the rows below split it 60 to 40, to give the name
    // more room. Both end at colW - 1, so the amounts still line up under the VALOR caption.
    for (int col = 0; col < 5; ++col) {
        c.fitted(QRectF(kLeft + col * colW + 1, y + 0.2, colW / 2, 2.6), QStringLiteral("NOME"), 5, true);
        c.fitted(QRectF(kLeft + col * colW + colW / 2, y + 0.2, colW / 2 - 1, 2.6), QStringLiteral("VALOR"), 5, true, false, Qt::AlignRight);
    }
    for (size_t i = 0; i < servicos.size(); ++i) {
        const int col = int(i) % 5, lin = int(i) / 5;
        const double sx = kLeft + col * colW, sy = y + 3 + lin * 3;
        c.fitted(QRectF(sx + 1, sy, colW * 0.6, 3), servicos[i]["NOME"], 6);
        c.fitted(QRectF(sx + colW * 0.6, sy, colW * 0.4 - 1, 3), servicos[i].formatado("VALOR", kMoeda), 6, false, false, Qt::AlignRight);
    }
    // This must stay the same expression as the height of the frame drawn above, or the tax band
    // would overlap it or leave a gap.
    y += 3 + linhasServico * 3;
    // Taxes.
    c.title(y, 3, QStringLiteral("INFORMAÇÕES RELATIVAS AO IMPOSTO"));
    y += 3;
    // The values are formatted here, so the drawing loop only places text. The percentages use the
    // same format as the amounts, and "ICMST ST" is a constant that no column feeds.
    const std::pair<const char*, QString> impostos[] = {
        {"SITUAÇÃO TRIBUTÁRIA", cte["ICMS_CST"]},
        {"BASE DE CÁLCULO", cte.formatado("ICMS_BASE_CALCULO", kMoeda)},
        {"ALÍQ. ICMS", cte.formatado("ICMS_ALIQUOTA", kMoeda)},
        {"VALOR ICMS", cte.formatado("ICMS_VALOR", kMoeda)},
        {"% RED. BC", cte.formatado("ICMS_ALIQUOTA_REDUCAO", kMoeda)},
        {"ICMST ST", QStringLiteral("0,00")},
        {"VALOR A RECEBER", cte.formatado("VALOR_PRESTACAO_SERV_RECEBER", kMoeda)},
        {"VALOR TOTAL DO SERVIÇO", cte.formatado("VALOR_PREST_SERVICO_TOTAL", kMoeda)}};
    // The 8 stands for the number of entries and for the division of the width; an entry added to
    // the table needs all of them changed.
    for (int i = 0; i < 8; ++i)
        c.field(QRectF(kLeft + i * kWidth / 8, y, kWidth / 8, 6), QString::fromUtf8(impostos[i].first), impostos[i].second, 6.5);
    y += 6;
    // Documents in two columns.
    c.title(y, 3, QStringLiteral("DOCUMENTOS ORIGINÁRIOS"));
    y += 3;
    // Rounds up to lines of two documents with a minimum of two lines: 5 documents give 6 / 2 = 3
    // lines and a frame 3 + 9 = 12 high.
    const int linhasDoc = std::max(2, int((docs.size() + 1) / 2));
    c.rect(QRectF(kLeft, y, kWidth, 3 + linhasDoc * 3));
    for (int col = 0; col < 2; ++col) {
        c.fitted(QRectF(kLeft + col * 98 + 1, y + 0.2, 14, 2.6), QStringLiteral("TP DOC."), 5, true);
        c.fitted(QRectF(kLeft + col * 98 + 15, y + 0.2, 80, 2.6), QStringLiteral("CNPJ/CPF EMITENTE - SÉRIE/NÚMERO DOCUMENTO"), 5, true);
    }
    // Even indexes go to the left half and odd ones to the right. The line is i / 2 in whole
    // numbers, taken before the conversion to double: index 5 lands on the right at y + 3 + 2 * 3.
    // Dividing as double would stagger the right column by half a line.
    for (size_t i = 0; i < docs.size(); ++i) {
        const double dx = kLeft + (i % 2) * 98, dy = y + 3 + double(i / 2) * 3;
        // The label depends on the same test of the access key that documentoDacteConferencia
        // makes for the text beside it, so the two agree. Change them together.
        c.fitted(QRectF(dx + 1, dy, 14, 3), docs[i]["NFE_CHAVE_ACESSO"].isEmpty() ? QStringLiteral("NF") : QStringLiteral("NFe"), 6);
        c.fitted(QRectF(dx + 15, dy, 82, 3), documentoDacteConferencia(docs[i]), 6);
    }
    y += 3 + linhasDoc * 3;
    // The box has a fixed height whatever the length of the remarks, so the bands below do not
    // depend on the text.
    c.field(QRectF(kLeft, y, kWidth, 10), QStringLiteral("OBSERVAÇÕES"), cte["OBSERVACOES_GERAIS"], 6, true);
    y += 10;
    // Road modal: CIOT, toll vouchers, drivers and vehicles.
    c.title(y, 3, QStringLiteral("DADOS ESPECÍFICOS DO MODAL RODOVIÁRIO"));
    y += 3;
    c.field(QRectF(kLeft, y, 40, 6), QStringLiteral("RNTRC DA EMPRESA"), cte["MRODO_RNTRC"]);
    // Only "1" reads as SIM; null and every other value print NÃO.
    c.field(QRectF(kLeft + 40, y, 20, 6), QStringLiteral("LOTAÇÃO"), cte["MRODO_LOTACAO"] == QLatin1String("1") ? QStringLiteral("SIM") : QStringLiteral("NÃO"));
    c.field(QRectF(kLeft + 60, y, 50, 6), QStringLiteral("DATA PREVISTA DE ENTREGA"), cte["DATA_PREVISAO_ENTREGA"]);
    c.field(QRectF(kLeft + 110, y, 86, 6), QStringLiteral("CIOT"), cte["REGISTRO_CIOT"]);
    y += 6;
    // Three independent lists stand side by side, so the longest sets the common height: 2
    // vouchers, 1 driver and 3 vehicles give 3 rows and 3 + 9 = 12. The leading 1 keeps an empty
    // row when all are empty. Entries on the same row have nothing to do with each other.
    const int linhasModal = std::max({1, int(vales.size()), int(motoristas.size()), int(veiculos.size())});
    const double hModal = 3 + linhasModal * 3;
    c.rect(QRectF(kLeft, y, 80, hModal));
    c.rect(QRectF(kLeft + 80, y, 56, hModal));
    c.rect(QRectF(kLeft + 136, y, 60, hModal));
    c.fitted(QRectF(kLeft + 1, y + 0.2, 78, 2.6), QStringLiteral("FORNECEDOR VALE PEDÁGIO - Nº COMPROVANTE - CNPJ RESPONSÁVEL"), 4.5, true);
    c.fitted(QRectF(kLeft + 81, y + 0.2, 54, 2.6), QStringLiteral("MOTORISTA - CPF"), 4.5, true);
    c.fitted(QRectF(kLeft + 137, y + 0.2, 58, 2.6), QStringLiteral("RNTRC - UF - PLACA - TIPO"), 4.5, true);
    for (size_t i = 0; i < vales.size(); ++i)
        c.fitted(QRectF(kLeft + 1, y + 3 + i * 3, 78, 3),
                 fiscal::printing::cnpjCpf(vales[i]["CNPJ_FORNECEDOR"]) + " - " + vales[i]["NUMERO_COMPROVANTE"] + " - "
                     + fiscal::printing::cnpjCpf(vales[i]["CNPJ_PAGAMENTO"]), 6);
    for (size_t i = 0; i < motoristas.size(); ++i)
        c.fitted(QRectF(kLeft + 81, y + 3 + i * 3, 54, 3), motoristas[i]["NOME"] + " - " + fiscal::printing::cnpjCpf(motoristas[i]["CPF"]), 6);
    for (size_t i = 0; i < veiculos.size(); ++i)
        c.fitted(QRectF(kLeft + 137, y + 3 + i * 3, 58, 3),
                 veiculos[i]["RNTRC_PROPRIETARIO"] + " - " + veiculos[i]["UF"] + " - " + veiculos[i]["PLACA_VEICULO"] + " - " + veiculos[i]["TIPO"], 6);
    y += hModal;
    c.field(QRectF(kLeft, y, 120, 14), QStringLiteral("USO EXCLUSIVO DO EMISSOR DO CTe"), QString());
    c.field(QRectF(kLeft + 120, y, 76, 14), QStringLiteral("RESERVADO AO FISCO"), QString());
    // The mark comes last, after the final content of the page, and goes on the manual receipt as
    // well as on the conference copy.
    marcaDagua(c, {QStringLiteral("Documento"), QStringLiteral("sem"), QStringLiteral("Valor Fiscal")}, 80);
}

} // namespace

// paginaDacte calls this before its definition, so the included headers must declare it with this
// same signature. It stands outside the unnamed namespace for that reason.
QString documentoDacteConferencia(const Registro& d)
{
    const QString chave = d["NFE_CHAVE_ACESSO"];
    // In the 44-digit NFe key the document number takes nine digits from offset 25, after state,
    // year and month, CNPJ, model and series (2 + 4 + 14 + 2 + 3). Leading zeros stay, so note 123
    // reads 000000123. A key too short to reach that offset gives an empty number, as mid returns
    // nothing there.
    if (!chave.isEmpty())
        return "CHAVE: " + chave + " NF " + chave.mid(25, 9);
    return fiscal::printing::cnpjCpf(d["CNPJ"]) + " - " + d["SERIE"] + "/" + d["NUMERO"];
}

// The selection list must be filled before the call: list 25 for manual, list 5 otherwise. An
// empty list returns a document with a title and no pages. contadorPaginas is never reset here, so
// a caller that passes the same variable again continues the numbering.
report::Document relatorioDacteConferencia(bool manual, const QImage& logo, int& contadorPaginas)
{
    report::Document doc;
    doc.title = manual ? QStringLiteral("Conhecimento de Transporte") : QStringLiteral("DACTE para Conferência");
    // Each CTe costs five further queries inside paginaDacte, so three of them make 1 + 15 = 16
    // round trips.
    for (const Registro& cte : consultar(QStringLiteral("Q_DacteConferencia"), kDacteConferencia, {{"MANUAL", manual ? 1 : 0}}))
        paginaDacte(doc, cte, manual, logo, contadorPaginas);
    return doc;
}

} // namespace edoc
