// The NFSe conference copy (RelatorioNFSe): a page per note of list 5 with service items; the retentions
// rounded per item and summed, the total in words.
#include "edoc/printing/relatorio_pagina.h"

namespace edoc {

namespace {

using namespace relatorios;

// Yields one row per note whose id stands in TALMO.CLAUSULA_IN under CHAVE 5, so that list must be
// filled before the query runs. The lateral subquery aggregates without GROUP BY and so returns a
// row even for a note with no items; R.ITENS > 0 is what drops such a note. Rounding happens
// inside the SUM: two items of 10.05 at 0.65% give 0.07 + 0.07 = 0.14, while rounding their sum
// would give 0.13. ALIQUOTA_ISS is the highest rate among the items, whereas VALOR_ISS applies the
// rate of each.
constexpr QStringView kNFSeConferencia = uR"sql(
    SELECT V.ID_NOTA_FISCAL, N.SITUACAO, V.NUMERO_DOCUMENTO NUMERO_RPS, N.NUMERO_PROTOCOLO NUMERO_NOTA,
           TO_CHAR(V.DATA_EMISSAO, 'DD/MM/YYYY') DATA_EMISSAO, V.CHAVE_ACESSO,
           V.EMITENTE_RAZAO_SOCIAL,
           TRIM(COALESCE(V.EMITENTE_ENDERECO, '') || ', ' || COALESCE(V.EMITENTE_NUMERO, '') || ' ' || COALESCE(V.EMITENTE_BAIRRO, '')) EMITENTE_ENDERECO,
           V.EMITENTE_CIDADE || ' - ' || V.EMITENTE_UF EMITENTE_CIDADE,
           'Telefone: ' || COALESCE(V.EMITENTE_TELEFONE, '') EMITENTE_TELEFONE,
           'Inscr. Estadual/RG: ' || COALESCE(V.EMITENTE_INSCRICAO_ESTADUAL, '') EMITENTE_INSCRICAO_ESTADUAL,
           'Email: ' || COALESCE(E.EMAIL, '') EMITENTE_EMAIL,
           'CNPJ/CPF: ' || COALESCE(V.EMITENTE_CNPJ, '') EMITENTE_CNPJ,
           'Incrição Municipal: ' || COALESCE(E.INSCRICAO_MUNICIPAL, '') EMITENTE_INSCRICAO_MUNICIPAL,
           'Código Atividade: ' || COALESCE(E.CODIGO_ATIVIDADE, '') EMITENTE_CODIGO_ATIVIDADE,
           'Código: ' || COALESCE(V.NATUREZA_OPERACAO::TEXT, '') CODIGO_OPERACAO,
           V.DEST_RAZAO_SOCIAL, V.DEST_CNPJ_CPF, V.DEST_INSCRICAO_ESTADUAL, V.DEST_CEP,
           TRIM(COALESCE(V.DEST_ENDERECO, '') || ', ' || COALESCE(V.DEST_NUMERO, '')) DEST_ENDERECO,
           V.DEST_BAIRRO, V.DEST_CIDADE, V.DEST_UF,
           V.VALOR_TOTAL, TALMO.EXTENSO(V.VALOR_TOTAL) VALOR_EXTENSO,
           V.VALOR_TOTAL * 17.59 / 100 VALOR_TRIBUTOS,
           COALESCE(V.VALOR_DESCONTO, 0) TOTAL_DEDUCOES,
           R.VALOR_INSS, R.VALOR_IRRF, R.VALOR_CSLL, R.VALOR_PIS, R.VALOR_COFINS, R.ALIQUOTA_ISS, R.VALOR_ISS, R.TOTAL_SERVICOS,
           V.INFORMACOES_COMPLEMENTARES
      FROM TALMO_NFE.VW_NFE2 V
      JOIN TALMO_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = V.ID_NOTA_FISCAL
      JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = V.CODIGO_EMPRESA
      JOIN LATERAL (SELECT COALESCE(SUM(ROUND(I.VALOR_TOTAL * I.ALIQUOTA_INSS / 100, 2)), 0) VALOR_INSS,
                           COALESCE(SUM(ROUND(I.VALOR_TOTAL * I.ALIQUOTA_IRRF / 100, 2)), 0) VALOR_IRRF,
                           COALESCE(SUM(ROUND(I.VALOR_TOTAL * I.ALIQUOTA_CSLL / 100, 2)), 0) VALOR_CSLL,
                           COALESCE(SUM(ROUND(I.BASE_PIS * I.ALIQUOTA_PIS / 100, 2)), 0) VALOR_PIS,
                           COALESCE(SUM(ROUND(I.BASE_COFINS * I.ALIQUOTA_COFINS / 100, 2)), 0) VALOR_COFINS,
                           COALESCE(MAX(I.ALIQUOTA_ISS), 0) ALIQUOTA_ISS,
                           COALESCE(SUM(ROUND(I.VALOR_TOTAL * I.ALIQUOTA_ISS / 100, 2)), 0) VALOR_ISS,
                           COALESCE(SUM(I.VALOR_TOTAL), 0) TOTAL_SERVICOS, COUNT(*) ITENS
                      FROM TALMO_NFE.ITEM_NOTA I
                     WHERE I.ID_NOTA_FISCAL = V.ID_NOTA_FISCAL) R ON R.ITENS > 0
     WHERE V.ID_NOTA_FISCAL IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 5)
     ORDER BY V.ID_NOTA_FISCAL
    )sql";

// Lays out one note on one new page. y is the top of the next block: a block draws at y, then y
// moves by its height, plus a gap of 1 after some blocks, so a changed height needs the same
// change in the step after it. In the field rows each x offset is the sum of the widths before it,
// as in 40 + 40 + 30 + 86 = 196.
void paginaNFSe(report::Document& doc, const Registro& n, const QImage& logo)
{
    const QString id = n["ID_NOTA_FISCAL"];
    const Registros duplicatas = consultar(QStringLiteral("Q_DanfeConferenciaFatura"), kDanfeConferenciaFatura, {{"ID_NOTA_FISCAL", id}});
    // UNIDADE is used only when the commercial unit is null. ID_ITEM_NOTA settles the order of
    // items that share a NUMERO_ITEM.
    const Registros itens = consultar(QStringLiteral("Q_DanfeConferenciaItem"), uR"sql(
        SELECT I.QUANTIDADE, COALESCE(I.UNIDADE_COMERCIAL, I.UNIDADE) UNIDADE, I.DESCRICAO, I.VALOR_UNITARIO, I.VALOR_TOTAL
          FROM TALMO_NFE.ITEM_NOTA I
         WHERE I.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
         ORDER BY I.NUMERO_ITEM, I.ID_ITEM_NOTA
        )sql", {{"ID_NOTA_FISCAL", id}});
    report::Page& page = novaPagina(doc);
    Canvas c(page);
    double y = fiscal::printing::kMargin;
    c.rect(QRectF(kLeft, y, kWidth, 12));
    c.fitted(QRectF(kLeft + 2, y + 1.5, kWidth - 4, 5),
             QStringLiteral("PREFEITURA MUNICIPAL DE BIRIGUI - Nota Fiscal de Serviços Eletrônicos - NFS-e"), 10, true, false,
             Qt::AlignHCenter);
    c.fitted(QRectF(kLeft + 2, y + 7, kWidth - 4, 4), QStringLiteral("Rua Santos Dumont, 160 - Centro - Birigui/SP"), 7,
             false, false, Qt::AlignHCenter);
    y += 12;
    c.field(QRectF(kLeft, y, 40, 6), QStringLiteral("Número RPS:"), n["NUMERO_RPS"]);
    c.field(QRectF(kLeft + 40, y, 40, 6), QStringLiteral("Número Nota Fiscal:"), n["NUMERO_NOTA"]);
    c.field(QRectF(kLeft + 80, y, 30, 6), QStringLiteral("Data Emissão:"), n["DATA_EMISSAO"]);
    c.field(QRectF(kLeft + 110, y, 86, 6), QStringLiteral("Chave:"), n["CHAVE_ACESSO"]);
    y += 6;
    c.rect(QRectF(kLeft, y, kWidth, 24));
    const double x = c.logo(QRectF(kLeft + 1, y + 1, 22, 22), logo);
    c.fitted(QRectF(x, y + 1, 120, 4), n["EMITENTE_RAZAO_SOCIAL"], 9, true);
    // These names must match the aliases in kNFSeConferencia, where labels such as "Telefone: "
    // are already joined to the values. The fifth line ends at 5.5 + 4 * 3.5 + 3.5 = 23 in a box
    // of 24, so a sixth would not fit.
    const char* const emitente[] = {"EMITENTE_ENDERECO", "EMITENTE_CIDADE", "EMITENTE_TELEFONE", "EMITENTE_INSCRICAO_ESTADUAL",
                                    "EMITENTE_EMAIL"};
    for (int i = 0; i < 5; ++i)
        c.fitted(QRectF(x, y + 5.5 + i * 3.5, 110, 3.5), n[emitente[i]], 6.5);
    const char* const codigos[] = {"EMITENTE_CNPJ", "EMITENTE_INSCRICAO_MUNICIPAL", "EMITENTE_CODIGO_ATIVIDADE", "CODIGO_OPERACAO"};
    for (int i = 0; i < 4; ++i)
        c.fitted(QRectF(kLeft + 140, y + 5.5 + i * 3.5, 55, 3.5), n[codigos[i]], 6.5);
    y += 25;
    c.title(y, 3, QStringLiteral("Dados do Tomador de Serviço"));
    y += 3;
    c.field(QRectF(kLeft, y, 110, 6), QStringLiteral("Nome/Razão Social"), n["DEST_RAZAO_SOCIAL"]);
    c.field(QRectF(kLeft + 110, y, 46, 6), QStringLiteral("CNPJ/CPF"), fiscal::printing::cnpjCpf(n["DEST_CNPJ_CPF"]));
    c.field(QRectF(kLeft + 156, y, 40, 6), QStringLiteral("Inscrição Estadual"), n["DEST_INSCRICAO_ESTADUAL"]);
    y += 6;
    c.field(QRectF(kLeft, y, 24, 6), QStringLiteral("CEP"), fiscal::printing::cep(n["DEST_CEP"]));
    c.field(QRectF(kLeft + 24, y, 80, 6), QStringLiteral("Endereço"), n["DEST_ENDERECO"]);
    c.field(QRectF(kLeft + 104, y, 36, 6), QStringLiteral("Bairro"), n["DEST_BAIRRO"]);
    c.field(QRectF(kLeft + 140, y, 46, 6), QStringLiteral("Cidade"), n["DEST_CIDADE"]);
    c.field(QRectF(kLeft + 186, y, 10, 6), QStringLiteral("UF"), n["DEST_UF"]);
    y += 6;
    // The query reads no separate billing address; this one is put together from the recipient's
    // street and city.
    c.field(QRectF(kLeft, y, kWidth, 6), QStringLiteral("Endereço de Cobrança"), n["DEST_ENDERECO"] + " - " + n["DEST_CIDADE"]);
    y += 7;
    // Duplicates and the total in words.
    c.rect(QRectF(kLeft, y, 96, 4 + std::max<size_t>(1, duplicatas.size()) * 3.5));
    c.fitted(QRectF(kLeft + 1, y + 0.5, 30, 3), QStringLiteral("Fatura Nro"), 5.5, true);
    c.fitted(QRectF(kLeft + 31, y + 0.5, 30, 3), QStringLiteral("Valor R$"), 5.5, true, false, Qt::AlignRight);
    c.fitted(QRectF(kLeft + 64, y + 0.5, 30, 3), QStringLiteral("Vencimento"), 5.5, true);
    // Row i sits 4 + i * 3.5 below the top of the box, whose height is reckoned from the same two
    // numbers. With no duplicates the box keeps room for one blank row.
    for (size_t i = 0; i < duplicatas.size(); ++i) {
        const double dy = y + 4 + i * 3.5;
        c.fitted(QRectF(kLeft + 1, dy, 30, 3.5), duplicatas[i]["NDUP"], 6.5);
        c.fitted(QRectF(kLeft + 31, dy, 30, 3.5), duplicatas[i].formatado("VDUP", kMoeda), 6.5, false, false, Qt::AlignRight);
        c.fitted(QRectF(kLeft + 64, dy, 30, 3.5), duplicatas[i]["DATA_VENCIMENTO"], 6.5);
    }
    c.rect(QRectF(kLeft + 98, y, 98, 14));
    c.fitted(QRectF(kLeft + 99, y + 0.5, 14, 3), QStringLiteral("Valor por"), 5.5, true);
    c.fitted(QRectF(kLeft + 99, y + 3.5, 14, 3), QStringLiteral("extenso"), 5.5, true);
    c.fitted(QRectF(kLeft + 114, y + 0.5, 81, 13), n["VALOR_EXTENSO"], 7, false, true);
    // Moves below the taller of the two boxes, with a gap of 1: the right one is fixed at 14, the
    // left one grows. Two duplicates give max(15, 12) = 15, four give max(15, 19) = 19.
    y += std::max(15.0, 5 + std::max<size_t>(1, duplicatas.size()) * 3.5);
    // The services.
    c.title(y, 3, QStringLiteral("Discriminação dos Serviços"));
    y += 3;
    // Left edges shared by the headings and the item rows. The cell widths in the loop are written
    // out and must change with them: the description's 114 is 150 - 34 less 1 on either side.
    const double colunas[] = {kLeft, kLeft + 20, kLeft + 34, kLeft + 150, kLeft + 173};
    const char* const titulos[] = {"Quantidade", "Unidade", "Discriminação", "Valor", "Total"};
    for (int k = 0; k < 5; ++k)
        c.fitted(QRectF(colunas[k] + 1, y + 0.5, 21, 3), QString::fromUtf8(titulos[k]), 5.5, true);
    y += 4;
    for (const Registro& i : itens) {
        c.fitted(QRectF(colunas[0] + 1, y, 18, 3.5), i.formatado("QUANTIDADE", QStringLiteral("#,##0.####")), 6.5);
        c.fitted(QRectF(colunas[1] + 1, y, 12, 3.5), i["UNIDADE"], 6.5);
        c.fitted(QRectF(colunas[2] + 1, y, 114, 3.5), i["DESCRICAO"], 6.5);
        c.fitted(QRectF(colunas[3] + 1, y, 21, 3.5), i.formatado("VALOR_UNITARIO", kMoeda), 6.5, false, false, Qt::AlignRight);
        c.fitted(QRectF(colunas[4] + 1, y, 21, 3.5), i.formatado("VALOR_TOTAL", kMoeda), 6.5, false, false, Qt::AlignRight);
        y += 3.5;
        // The list ends once the next row would start below 225, as a note has a single page.
        // Unless a long list of duplicates has already pushed y further, it ends at 228.5 at most;
        // the blocks after it then begin at 230.5 and take 5 + 6 + 6 + 20, down to 267.5. The
        // totals come from the query and count the items left out here too.
        if (y > 225)
            break;
    }
    // Keeps the foot of the page in place for short notes: rows ending at 140 give 200, rows
    // ending at 210 give 212.
    y = std::max(y + 2, 200.0);
    // The query leaves VALOR_TRIBUTOS unrounded, so it is rounded here. The printed 17,59% is a
    // literal and has to change together with the 17.59 in kNFSeConferencia.
    c.fitted(QRectF(kLeft, y, kWidth, 4),
             "Valor Aprox. Tributos: R$ " + n.numero("VALOR_TRIBUTOS").rounded(2).format(kMoeda) + QStringLiteral(" (17,59%) Fonte IBPT"), 7);
    y += 5;
    // Retentions and totals.
    const db::Decimal retencoes = n.numero("VALOR_INSS") + n.numero("VALOR_IRRF") + n.numero("VALOR_CSLL") + n.numero("VALOR_PIS")
                                  + n.numero("VALOR_COFINS");
    // ISS is shown as a rate and as a value but is not part of retencoes, so it does not lower the
    // net total.
    const std::pair<const char*, QString> retidos[] = {
        {"INSS", n.formatado("VALOR_INSS", kMoeda)}, {"IRRF", n.formatado("VALOR_IRRF", kMoeda)},
        {"CSLL", n.formatado("VALOR_CSLL", kMoeda)}, {"PIS", n.formatado("VALOR_PIS", kMoeda)},
        {"COFINS", n.formatado("VALOR_COFINS", kMoeda)}, {"ISS", n.formatado("ALIQUOTA_ISS", kMoeda) + "%"},
        {"Valor do ISS", n.formatado("VALOR_ISS", kMoeda)}};
    for (int i = 0; i < 7; ++i)
        c.field(QRectF(kLeft + i * kWidth / 7, y, kWidth / 7, 6), QString::fromUtf8(retidos[i].first), retidos[i].second, 7, false,
                Qt::AlignRight);
    y += 6;
    // Services of 1000.00, deductions of 50.00 and retentions of 51.50 give a net total of 898.50.
    // Total da Nota is not worked out from these; it is the VALOR_TOTAL of the note itself.
    const db::Decimal servicos = n.numero("TOTAL_SERVICOS"), deducoes = n.numero("TOTAL_DEDUCOES");
    const std::pair<const char*, QString> totais[] = {{"Total dos Serviços", servicos.format(kMoeda)},
                                                      {"Total de Deduções", deducoes.format(kMoeda)},
                                                      {"Total Líquido", (servicos - deducoes - retencoes).format(kMoeda)},
                                                      {"Total da Nota", n.formatado("VALOR_TOTAL", kMoeda)}};
    for (int i = 0; i < 4; ++i)
        c.field(QRectF(kLeft + i * kWidth / 4, y, kWidth / 4, 6), QString::fromUtf8(totais[i].first), totais[i].second, 7, false,
                Qt::AlignRight);
    y += 6;
    c.field(QRectF(kLeft, y, kWidth, 20), QStringLiteral("Observação:"), n["INFORMACOES_COMPLEMENTARES"], 7, true);
}

} // namespace

// Adds a page per row of the query, in order of ID_NOTA_FISCAL. When the list is empty or its
// notes have no items, the document comes back with its title and no pages.
report::Document relatorioNFSeConferencia(const QImage& logo)
{
    report::Document doc;
    doc.title = QStringLiteral("NFS-e para Conferência");
    for (const Registro& n : consultar(QStringLiteral("Q_DanfeConferenciaNFSe"), kNFSeConferencia))
        paginaNFSe(doc, n, logo);
    return doc;
}

} // namespace edoc
