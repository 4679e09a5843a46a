// The trips' fuel orders (ppRViagemAbastecimento): two orders to a page, the divider under each odd row.
#include "edoc/printing/relatorio_pagina.h"

namespace edoc {

namespace {

using namespace relatorios;

// The open fuel orders (not cancelled, no entry note yet) of the trips of the CTe of list 5 whose trip
// order's CTe is not of a category issued by hand; the trip's issuer, station, vehicle, first driver and fuel.
constexpr QStringView kViagemAbastecimento = uR"sql(
    SELECT A.ID_CTE_VIAGEM_ABASTECIMENTO,
           MOD(ROW_NUMBER() OVER (ORDER BY A.ID_CTE_VIAGEM_ABASTECIMENTO), 2) PAG_PAR_IMPAR,
           TO_CHAR(A.DATA_ABASTECIMENTO, 'DD/MM/YYYY') DATA_ABASTECIMENTO,
           COALESCE(EM.NOME, E.RAZAO_SOCIAL) EMITENTE,
           'CNPJ: ' || COALESCE(EM.CPF_CNPJ, E.CGC, '') || ' ' || 'Insc. Estadual: ' || COALESCE(EM.RG_INSCRICAO, E.INSCRICAO_ESTADUAL, '') EMITENTE_DOCUMENTOS,
           TRIM(COALESCE(EM.ENDERECO, E.ENDERECO, '') || ', ' || COALESCE(EM.NUMERO, E.NUMERO, '') || ' - '
                || COALESCE(EM.CIDADE, E.CIDADE, '') || '/' || COALESCE(EM.UF, E.UF, '')) EMITENTE_ENDERECO,
           'Fone: ' || COALESCE(EM.TELEFONE, E.TELEFONE, '') EMITENTE_FONE,
           P.NOME POSTO, P.CIDADE || ' - ' || P.UF POSTO_LOCAL,
           EQ.NUMERO_PLACA PLACA,
           'Motorista: ' || MO.NOME MOTORISTA, 'CPF: ' || MO.CPF MOTORISTA_CPF, MO.NOME MOTORISTA_NOME, MO.CPF MOTORISTA_DOCUMENTO,
           MT.NOME COMBUSTIVEL,
           A.COMPLETAR_TANQUE, A.QUANTIDADE, A.OBSERVACAO,
           (SELECT F.NOME FROM TALMO_RH.FUNCIONARIO F WHERE UPPER(F.USERNAME) = UPPER(SESSION_USER) LIMIT 1) GERENTE,
           TO_CHAR(CURRENT_DATE, 'DD/MM/YYYY') DATA_SERVIDOR
      FROM TALMO_FIS.CTE_VIAGEM_ABASTECIMENTO A
      JOIN TALMO_FIS.CTE_VIAGEM V ON V.ID_CTE_VIAGEM = A.ID_CTE_VIAGEM
      LEFT JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = V.CODIGO_EMPRESA
      LEFT JOIN TALMO_VEN.ENTIDADE EM ON EM.ID_ENTIDADE = V.EMITENTE_ID_ENTIDADE
      LEFT JOIN TALMO_VEN.ENTIDADE P ON P.ID_ENTIDADE = A.POSTO_ID_ENTIDADE
      LEFT JOIN TALMO_FRO.EQUIPAMENTO EQ ON EQ.CODIGO_EQUIPAMENTO = V.CODIGO_VEICULO
      LEFT JOIN TALMO_MAT.MATERIAL MT ON MT.CODIGO_MATERIAL = V.CODIGO_MATERIAL_COMBUSTIVEL
      LEFT JOIN LATERAL (SELECT M.NOME, M.CPF FROM TALMO_FIS.CTE_VIAGEM_MOTORISTA M
                          WHERE M.ID_CTE_VIAGEM = V.ID_CTE_VIAGEM ORDER BY M.ID_CTE_VIAGEM_MOTORISTA LIMIT 1) MO ON TRUE
     WHERE A.ID_CTE_VIAGEM IN (SELECT VP.ID_CTE_VIAGEM
                                 FROM TALMO_FIS.CTE_VIAGEM_PEDIDO VP
                                 JOIN TALMO_FIS.CTE C ON C.ID_CTE = VP.ID_CTE
                                 LEFT JOIN TALMO_FIS.CATEGORIA_CTE CC ON CC.ID_CATEGORIA_CTE = C.ID_CATEGORIA_CTE
                                WHERE VP.ID_CTE IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 5)
                                  AND COALESCE(CC.DOCUMENTO_MANUAL, 0) = 0)
       AND A.DATA_CANCELAMENTO IS NULL
       AND A.USUARIO_CANCELAMENTO IS NULL
       AND A.SEQUENCIAL_NOTA_ENTRADA IS NULL
     ORDER BY A.ID_CTE_VIAGEM_ABASTECIMENTO
    )sql";

// Height given to one order: the page less its top and bottom margins, halved. The second order
// starts at kMargin plus this height and its half ends at kPageH less kMargin, so a change of the
// margin moves both halves.
constexpr double kOrdemAbastecimento = (kPageH - 2 * fiscal::printing::kMargin) / 2;

// Draws one order downwards from top, with each position relative to y or top so that the same
// code serves both halves of the page. The fixed steps are 22 for the header, 7 lines of 7 and 32
// for the note, which puts the signature lines at top + 103 and the bottom of the last text at top
// + 111. Anything added here has to stay above the divider at top + kOrdemAbastecimento - 2.
void ordemAbastecimento(Canvas& c, report::Page& page, const Registro& r, double top, const QImage& logo)
{
    double y = top;
    c.rect(QRectF(kLeft, y, kWidth, 20));
    // The call answers the x where the issuer's texts begin, so the four lines below take their
    // left edge from it and not from kLeft.
    const double x = c.logo(QRectF(kLeft + 1, y + 1, 18, 18), logo);
    c.fitted(QRectF(x, y + 1, 110, 4.5), r["EMITENTE"], 9, true);
    c.fitted(QRectF(x, y + 6, 110, 3), r["EMITENTE_DOCUMENTOS"], 6.5);
    c.fitted(QRectF(x, y + 9.5, 110, 3), r["EMITENTE_ENDERECO"], 6.5);
    c.fitted(QRectF(x, y + 13, 110, 3), r["EMITENTE_FONE"], 6.5);
    c.fitted(QRectF(kLeft + 140, y + 2, 55, 5), QStringLiteral("ORDEM DE ABASTECIMENTO"), 9, true, false, Qt::AlignHCenter);
    c.fitted(QRectF(kLeft + 140, y + 9, 20, 4), QStringLiteral("Nº"), 8, true);
    c.fitted(QRectF(kLeft + 150, y + 9, 45, 4), r["ID_CTE_VIAGEM_ABASTECIMENTO"], 9, true);
    c.fitted(QRectF(kLeft + 140, y + 14, 20, 4), QStringLiteral("DATA:"), 8, true);
    // An order without a fuelling date is printed with the database server's current date, which
    // the query brings in every row.
    c.fitted(QRectF(kLeft + 155, y + 14, 40, 4), r["DATA_ABASTECIMENTO"].isEmpty() ? r["DATA_SERVIDOR"] : r["DATA_ABASTECIMENTO"], 8);
    y += 22;
    // The flag is compared as text. When it is 1 the words replace the amount, so a QUANTIDADE
    // stored in the same row is not printed.
    const QString quantidade = r["COMPLETAR_TANQUE"] == QLatin1String("1")
                                   ? QStringLiteral("COMPLETAR O TANQUE")
                                   : r.numero("QUANTIDADE").format(QStringLiteral("#,##0.###")) + QStringLiteral(" LITROS");
    // The labels are UTF-8 bytes, decoded by fromUtf8 in the loop because COMBUSTÍVEL has an
    // accent. An empty value still takes its row, which keeps everything below at a fixed height.
    // A new entry here pushes the note and the signatures down by 7.
    const std::pair<const char*, QString> linhas[] = {
        {"POSTO:", r["POSTO"]},          {"LOCAL:", r["POSTO_LOCAL"]},      {"PLACAS:", r["PLACA"]},
        {"MOTORISTA:", r["MOTORISTA_NOME"]}, {"CPF:", r["MOTORISTA_DOCUMENTO"]}, {"QUANTIDADE:", quantidade},
        {"COMBUSTÍVEL:", r["COMBUSTIVEL"]}};
    for (const auto& [rotulo, valor] : linhas) {
        c.fitted(QRectF(kLeft + 2, y, 30, 5), QString::fromUtf8(rotulo), 9, true);
        c.fitted(QRectF(kLeft + 34, y, 160, 5), valor, 9);
        y += 7;
    }
    c.field(QRectF(kLeft, y, kWidth, 16), QStringLiteral("Observação:"), r["OBSERVACAO"], 8, true);
    // The note's box takes 16 of this step; the other 16 is the blank space for signing above the
    // two lines.
    y += 32;
    c.line(kLeft + 10, y, kLeft + 85, y);
    // In SQL, 'Motorista: ' joined to a null name is null, so a trip without a driver has no
    // prefix left over and falls back to the bare caption.
    c.fitted(QRectF(kLeft + 10, y + 0.5, 75, 4), r["MOTORISTA"].isEmpty() ? QStringLiteral("Motorista") : r["MOTORISTA"], 7, false,
             false, Qt::AlignHCenter);
    c.fitted(QRectF(kLeft + 10, y + 4, 75, 4), r["MOTORISTA_CPF"], 7, false, false, Qt::AlignHCenter);
    c.line(kLeft + 110, y, kLeft + 185, y);
    // GERENTE is the employee whose user name matches the database session's user, hence whoever
    // prints the order; without such an employee the caption stands in.
    c.fitted(QRectF(kLeft + 110, y + 0.5, 75, 4), r["GERENTE"].isEmpty() ? QStringLiteral("Gerente") : r["GERENTE"], 7, false, false,
             Qt::AlignHCenter);
    // The query numbers its rows from 1 in the same order it returns them, so the value 1 falls on
    // indexes 0, 2, 4, which are the upper halves. Changing one ORDER BY without the other would
    // put the divider under the wrong order. A last order alone on its page gets the divider too.
    if (r["PAG_PAR_IMPAR"] == QLatin1String("1")) {
        // Built as a primitive and added to the page directly, because the line needs an item
        // name. It lies 2 above the place where the second order begins.
        report::Primitive divisao = report::Primitive::makeLine(QLineF(kLeft, top + kOrdemAbastecimento - 2, kRight, top + kOrdemAbastecimento - 2), 0.3);
        divisao.item = QStringLiteral("ppLineDivisao");
        page.primitives.push_back(divisao);
    }
}

} // namespace

// Selection list 5 has to be filled before the call, since the query takes its CTe from there.
// Without matching orders the document comes back with its title and no pages.
report::Document relatorioAbastecimento(const QImage& logo)
{
    report::Document doc;
    doc.title = QStringLiteral("Ordem de Abastecimento");
    const Registros ordens = consultar(QStringLiteral("Q_CTE_Viagem_Abastecimento"), kViagemAbastecimento);
    for (size_t i = 0; i < ordens.size(); ++i) {
        // Five orders make three pages: indexes 0, 2 and 4 each open one, and the last page keeps
        // its lower half blank.
        if (i % 2 == 0)
            novaPagina(doc);
        // Fetched again for each order, after the possible new page, so that an odd index draws on
        // the page its predecessor opened.
        report::Page& page = doc.pages.back();
        Canvas c(page);
        ordemAbastecimento(c, page, ordens[i], fiscal::printing::kMargin + double(i % 2) * kOrdemAbastecimento, logo);
    }
    return doc;
}

} // namespace edoc
