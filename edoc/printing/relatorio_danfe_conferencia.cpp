// The DANFE conference copy (Relatorio): a page per note of list 5 (its items go on to further pages), the
// three watermark labels as the caller sets them.
#include "edoc/printing/relatorio_pagina.h"
#include <memory>

namespace edoc {

namespace {

using namespace relatorios;

// One row per note; the lateral join takes a single shipment, so a note with several outgoing
// records is not printed twice. FCP is taken out of ICMS and ST, with null as zero: ICMS 180 with
// FCP 20 prints 160. TIPO_NOTA turns document type 0 into 2 and the rest into 1, to match the
// legend in the header. Without a shipment time the current time is used, so that field can differ
// between two printings.
constexpr QStringView kDanfeConferencia = uR"sql(
    SELECT V.ID_NOTA_FISCAL, V.NUMERO_DOCUMENTO, V.SERIE, CASE WHEN V.TIPO_DOCUMENTO = 0 THEN 2 ELSE 1 END TIPO_NOTA,
           V.TIPO_DOCUMENTO, V.ORIGEM, V.FINALIDADE FINALIDADE_EMISSAO, N.EMITENTE, N.SITUACAO, N.NFE_TARJA_CANCELADA,
           COALESCE(P.CASA_DECIMAL_QUANTIDADE_NFE, 4) CASA_DECIMAL_QUANTIDADE_NFE,
           COALESCE(V.EMITENTE_FANTASIA, V.EMITENTE_RAZAO_SOCIAL) EMITENTE_FANTASIA,
           TRIM(COALESCE(V.EMITENTE_ENDERECO, '') || ', ' || COALESCE(V.EMITENTE_NUMERO, '') || ' ' || COALESCE(V.EMITENTE_BAIRRO, '')) EMITENTE_ENDERECO,
           V.EMITENTE_CIDADE || ' - ' || V.EMITENTE_UF || '   CEP: ' || COALESCE(V.EMITENTE_CEP, '') EMITENTE_CIDADE,
           V.EMITENTE_TELEFONE,
           V.DEST_RAZAO_SOCIAL, V.DEST_CNPJ_CPF, TRIM(COALESCE(V.DEST_ENDERECO, '') || ', ' || COALESCE(V.DEST_NUMERO, '')) DEST_ENDERECO,
           V.DEST_BAIRRO, V.DEST_CEP, V.DEST_CIDADE, V.DEST_TELEFONE, V.DEST_UF, V.DEST_INSCRICAO_ESTADUAL,
           TO_CHAR(V.DATA_EMISSAO, 'DD/MM/YYYY') DATA_EMISSAO, TO_CHAR(V.DATA_SAIDA_ENTRADA, 'DD/MM/YYYY') DATA_SAIDA,
           COALESCE(TO_CHAR(R.DATA_SAIDA, 'HH24:MI:SS'), TO_CHAR(LOCALTIMESTAMP, 'HH24:MI:SS')) HORARIO_SAIDA_ROMANEIO,
           V.VALOR_BASE_ICMS, COALESCE(V.VALOR_ICMS, 0) - COALESCE(V.VALOR_FCP, 0) VALOR_ICMS,
           V.VALOR_BASE_ST, COALESCE(V.VALOR_ST, 0) - COALESCE(V.VALOR_FCP_ST, 0) VALOR_ST,
           V.VALOR_PRODUTOS, V.VALOR_FRETE, V.VALOR_SEGURO, V.VALOR_DESCONTO, V.VALOR_OUTROS, V.VALOR_IPI, V.VALOR_TOTAL,
           V.TRANSP_RAZAO_SOCIAL, V.MODALIDADE_FRETE, V.PLACA_VEICULO, V.UF_PLACA_VEICULO, V.TRANSP_CNPJ_CPF,
           V.TRANSP_ENDERECO, V.TRANSP_CIDADE, V.TRANSP_UF, V.TRANSP_INSCRICAO_ESTADUAL,
           V.QUANTIDADE_VOLUMES, V.ESPECIE_VOLUMES, V.MARCA_VOLUMES, V.PESO_BRUTO, V.PESO_LIQUIDO,
           V.INFORMACOES_COMPLEMENTARES
      FROM TALMO_NFE.VW_NFE2 V
      JOIN TALMO_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = V.ID_NOTA_FISCAL
      LEFT JOIN TALMO_VEN.PARAMETROS P ON P.CODIGO_EMPRESA = V.CODIGO_EMPRESA
      LEFT JOIN LATERAL (SELECT RO.DATA_SAIDA FROM TALMO_MAT.NOTA_SAIDA S
                           JOIN TALMO_VEN.ROMANEIO RO ON RO.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO
                          WHERE S.ID_NOTA_FISCAL = V.ID_NOTA_FISCAL LIMIT 1) R ON TRUE
     WHERE V.ID_NOTA_FISCAL IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 5)
     ORDER BY V.ID_NOTA_FISCAL
    )sql";

// The position in the list is the freight code itself, so the order must not change. The caller
// checks the range before using at().
const QStringList kFrete{QStringLiteral("0-Emitente"), QStringLiteral("1-Dest/Rem"), QStringLiteral("2-Terceiros")};

// Drawn again on every page of a note. It takes up 26 from the top margin, and callers start their
// content at kMargin + 27; a taller header means moving both of those starts.
void cabecalhoDanfe(Canvas& c, const Registro& n, const QImage& logo)
{
    const double y = fiscal::printing::kMargin;
    c.rect(QRectF(kLeft, y, 130, 26));
    const double x = c.logo(QRectF(kLeft + 1, y + 1, 24, 24), logo);
    c.fitted(QRectF(x, y + 2, kLeft + 129 - x, 5), n["EMITENTE_FANTASIA"], 10, true);
    c.fitted(QRectF(x, y + 8, kLeft + 129 - x, 3.5), n["EMITENTE_ENDERECO"], 7);
    c.fitted(QRectF(x, y + 12, kLeft + 129 - x, 3.5), n["EMITENTE_CIDADE"], 7);
    c.fitted(QRectF(x, y + 16, kLeft + 129 - x, 3.5), "Fone: " + n["EMITENTE_TELEFONE"], 7);
    c.rect(QRectF(kLeft + 130, y, 66, 26));
    c.fitted(QRectF(kLeft + 132, y + 2, 30, 4), QStringLiteral("Saída: 1"), 7);
    c.fitted(QRectF(kLeft + 132, y + 6, 30, 4), QStringLiteral("Entrada: 2"), 7);
    // The small square shows the code that the legend to its left explains, 1 or 2 as the query
    // worked it out.
    c.rect(QRectF(kLeft + 160, y + 3, 8, 7));
    c.fitted(QRectF(kLeft + 160, y + 4, 8, 5), n["TIPO_NOTA"], 9, true, false, Qt::AlignHCenter);
    c.fitted(QRectF(kLeft + 132, y + 13, 10, 4), QStringLiteral("No."), 8, true);
    c.fitted(QRectF(kLeft + 142, y + 13, 50, 4), n["NUMERO_DOCUMENTO"], 8, true);
    c.fitted(QRectF(kLeft + 132, y + 18, 12, 4), QStringLiteral("Série:"), 8, true);
    c.fitted(QRectF(kLeft + 145, y + 18, 40, 4), n["SERIE"], 8);
}

// The items' column heads: caption, width, right-aligned.
struct ColunaDanfe {
    // Points to a literal with accents, so it has to be read with fromUtf8.
    const char* titulo;
    double largura;
    bool direita;
};
// The widths add up to 196, the width of the other bands. The order is a contract with the array
// of values in paginasNota, which is matched to these columns by index alone; a column added,
// removed or moved here must change there too.
constexpr ColunaDanfe kColunas[] = {{"CÓDIGO", 16, false},   {"DESCRIÇÃO", 44, false}, {"NCM", 13, false},
                               {"CST", 8, false},       {"CFOP", 9, false},       {"UN", 8, false},
                               {"QUANT.", 15, true},    {"V. UNITÁRIO", 17, true}, {"V. TOTAL", 14, true},
                               {"BC ICMS", 13, true},   {"V. ICMS", 11, true},    {"V. IPI", 10, true},
                               {"ALÍQ. ICMS", 9, true}, {"ALÍQ. IPI", 9, true}};

// Returns the y of the first item row, 7 below the one passed in: 3 for the title and 4 for the
// column heads. It serves the first page and the continuation pages, so both have the same
// columns.
double cabecalhoItens(Canvas& c, double y)
{
    c.title(y, 3, QStringLiteral("Dados do Produto/Serviço"));
    y += 3;
    double x = kLeft;
    for (const ColunaDanfe& col : kColunas) {
        c.rect(QRectF(x, y, col.largura, 4));
        c.fitted(QRectF(x + 0.4, y + 0.6, col.largura - 0.8, 3), QString::fromUtf8(col.titulo), 4.5, true, false,
                 col.direita ? Qt::AlignRight : Qt::AlignLeft);
        x += col.largura;
    }
    return y + 4;
}

// Prints one note: header, recipient, invoices, taxes and carrier once on the first page, then the
// items over as many pages as they need, and the additional data on the last one. y runs down the
// current page and starts afresh after each break.
void paginasNota(report::Document& doc, const Registro& n, const MarcaConferencia& marca, const QImage& logo)
{
    const QString id = n["ID_NOTA_FISCAL"];
    const Registros duplicatas = consultar(QStringLiteral("Q_DanfeConferenciaFatura"), kDanfeConferenciaFatura, {{"ID_NOTA_FISCAL", id}});
    // The commercial unit, quantity and price are preferred, with the plain ones as a fallback for
    // each column separately. As in the totals, FCP is deducted: a rate of 20 with 2 of FCP shows
    // 18. TIPO_DEVOLUCAO is not printed; quantidadeDanfeConferencia reads it.
    const Registros itens = consultar(QStringLiteral("Q_DanfeConferenciaItem"), uR"sql(
        SELECT I.CODIGO_PRODUTO, TRIM(I.DESCRICAO || COALESCE(' ' || I.INFORMACOES_ADICIONAIS, '')) DESCRICAO, I.NCM, I.CST_ICMS, I.CFOP,
               COALESCE(I.UNIDADE_COMERCIAL, I.UNIDADE) UNIDADE, COALESCE(I.QUANTIDADE_COMERCIAL, I.QUANTIDADE) QUANTIDADE,
               COALESCE(I.VALOR_UNITARIO_COMERCIAL, I.VALOR_UNITARIO) VALOR_UNITARIO, I.VALOR_TOTAL, I.BASE_ICMS,
               COALESCE(I.VALOR_ICMS, 0) - COALESCE(I.VALOR_FCP, 0) VALOR_ICMS,
               COALESCE(I.ALIQUOTA_ICMS, 0) - COALESCE(I.PERC_FCP, 0) ALIQUOTA_ICMS, I.VALOR_IPI, I.ALIQUOTA_IPI, I.TIPO_DEVOLUCAO
          FROM TALMO_NFE.ITEM_NOTA I
         WHERE I.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
         ORDER BY I.NUMERO_ITEM, I.ID_ITEM_NOTA
        )sql", {{"ID_NOTA_FISCAL", id}});

    // A pointer and not a reference, because it is set to a new page at each break.
    report::Page* page = &novaPagina(doc);
    Canvas c(*page);
    cabecalhoDanfe(c, n, logo);
    double y = fiscal::printing::kMargin + 27;
    c.title(y, 3, QStringLiteral("Destinatário/Remetente"));
    y += 3;
    c.field(QRectF(kLeft, y, 110, 6), QStringLiteral("Nome/Razão Social"), n["DEST_RAZAO_SOCIAL"]);
    c.field(QRectF(kLeft + 110, y, 46, 6), QStringLiteral("CNPJ/CPF"), fiscal::printing::cnpjCpf(n["DEST_CNPJ_CPF"]));
    c.field(QRectF(kLeft + 156, y, 40, 6), QStringLiteral("Data da Emissão"), n["DATA_EMISSAO"]);
    y += 6;
    c.field(QRectF(kLeft, y, 90, 6), QStringLiteral("Endereço"), n["DEST_ENDERECO"]);
    c.field(QRectF(kLeft + 90, y, 46, 6), QStringLiteral("Bairro/Distrito"), n["DEST_BAIRRO"]);
    c.field(QRectF(kLeft + 136, y, 20, 6), QStringLiteral("CEP"), fiscal::printing::cep(n["DEST_CEP"]));
    c.field(QRectF(kLeft + 156, y, 40, 6), QStringLiteral("Data de Saída/Entrada"), n["DATA_SAIDA"]);
    y += 6;
    c.field(QRectF(kLeft, y, 70, 6), QStringLiteral("Município"), n["DEST_CIDADE"]);
    c.field(QRectF(kLeft + 70, y, 30, 6), QStringLiteral("Fone/Fax"), n["DEST_TELEFONE"]);
    c.field(QRectF(kLeft + 100, y, 10, 6), QStringLiteral("UF"), n["DEST_UF"]);
    c.field(QRectF(kLeft + 110, y, 24, 6), QStringLiteral("Inscrição Estadual"), n["DEST_INSCRICAO_ESTADUAL"]);
    c.field(QRectF(kLeft + 134, y, 22, 6), QStringLiteral("Inscr. Est. Subst. Trib."), QString());
    c.field(QRectF(kLeft + 156, y, 40, 6), QStringLiteral("Hora da Saída"), n["HORARIO_SAIDA_ROMANEIO"]);
    y += 6;
    // Fatura / Duplicata: six to a line.
    c.title(y, 3, QStringLiteral("Fatura / Duplicata"));
    y += 3;
    // Rounds up to lines of six and keeps at least one: 7 invoices take 12 / 6 = 2 lines, 18 high,
    // and a note with none leaves a blank band of 9. Many invoices push the item table down and
    // leave it fewer rows on this page.
    const int linhasDup = std::max(1, int((duplicatas.size() + 5) / 6));
    for (size_t i = 0; i < duplicatas.size(); ++i) {
        // Index 7 falls in the second column of the second line, at y + 9. i / 6 is a whole-number
        // division and must stay so, or the boxes would step down across the line.
        const QRectF box(kLeft + (i % 6) * kWidth / 6, y + double(i / 6) * 9, kWidth / 6, 9);
        c.rect(box);
        c.fitted(QRectF(box.left() + 1, box.top() + 0.3, box.width() - 2, 2.8), duplicatas[i]["NDUP"], 6);
        c.fitted(QRectF(box.left() + 1, box.top() + 3, box.width() - 2, 2.8), duplicatas[i]["DATA_VENCIMENTO"], 6);
        c.fitted(QRectF(box.left() + 1, box.top() + 5.8, box.width() - 2, 2.8), duplicatas[i].formatado("VDUP", kMoeda), 6, false,
                 false, Qt::AlignRight);
    }
    y += linhasDup * 9;
    // Cálculo do Imposto.
    c.title(y, 3, QStringLiteral("Cálculo do Imposto"));
    y += 3;
    // Caption and column name, in reading order, five to a line. Unlike the captions, the second
    // strings must match the aliases of the main query exactly.
    const std::pair<const char*, const char*> impostos[] = {
        {"Base de Cálculo do ICMS", "VALOR_BASE_ICMS"}, {"Valor do ICMS", "VALOR_ICMS"},
        {"Base de Cálculo ICMS Subst.", "VALOR_BASE_ST"}, {"Valor do ICMS Subst.", "VALOR_ST"},
        {"Valor Total dos Produtos", "VALOR_PRODUTOS"}, {"Valor do Frete", "VALOR_FRETE"},
        {"Valor do Seguro", "VALOR_SEGURO"},          {"Desconto", "VALOR_DESCONTO"},
        {"Outras Despesas Acessórias", "VALOR_OUTROS"}, {"Valor do IPI", "VALOR_IPI"}};
    // Ten entries make two lines of 6, hence the step of 12 after the loop. An eleventh would need
    // both the bound and that step changed.
    for (int i = 0; i < 10; ++i)
        c.field(QRectF(kLeft + (i % 5) * kWidth / 5, y + (i / 5) * 6, kWidth / 5, 6), QString::fromUtf8(impostos[i].first),
                n.formatado(impostos[i].second, kMoeda), 7, false, Qt::AlignRight);
    y += 12;
    // The total stands alone on a third line, in the fifth column, so it closes the column that
    // ends with the IPI.
    c.field(QRectF(kLeft + 4 * kWidth / 5, y, kWidth / 5, 6), QStringLiteral("Valor Total da Nota"), n.formatado("VALOR_TOTAL", kMoeda), 7,
            false, Qt::AlignRight);
    y += 6;
    // Transportador / Volumes Transportados.
    c.title(y, 3, QStringLiteral("Transportador / Volumes Transportados"));
    y += 3;
    // toInt gives 0 for an empty text, which would read as "0-Emitente"; the null test in the next
    // statement therefore comes before the value is used. Codes 0 to 2 index kFrete and any other
    // number prints "9-Sem Frete".
    const int modalidade = n["MODALIDADE_FRETE"].toInt();
    const QString frete = n.nulo("MODALIDADE_FRETE") ? QString()
                          : modalidade >= 0 && modalidade < 3 ? kFrete.at(modalidade)
                                                              : QStringLiteral("9-Sem Frete");
    c.field(QRectF(kLeft, y, 80, 6), QStringLiteral("Nome/Razão Social"), n["TRANSP_RAZAO_SOCIAL"]);
    c.field(QRectF(kLeft + 80, y, 26, 6), QStringLiteral("Frete por Conta"), frete);
    c.field(QRectF(kLeft + 106, y, 24, 6), QStringLiteral("Placa do Veículo"), n["PLACA_VEICULO"]);
    c.field(QRectF(kLeft + 130, y, 10, 6), QStringLiteral("UF"), n["UF_PLACA_VEICULO"]);
    c.field(QRectF(kLeft + 140, y, 56, 6), QStringLiteral("CNPJ/CPF"), fiscal::printing::cnpjCpf(n["TRANSP_CNPJ_CPF"]));
    y += 6;
    c.field(QRectF(kLeft, y, 80, 6), QStringLiteral("Endereço"), n["TRANSP_ENDERECO"]);
    c.field(QRectF(kLeft + 80, y, 50, 6), QStringLiteral("Município"), n["TRANSP_CIDADE"]);
    c.field(QRectF(kLeft + 130, y, 10, 6), QStringLiteral("UF"), n["TRANSP_UF"]);
    c.field(QRectF(kLeft + 140, y, 56, 6), QStringLiteral("Inscrição Estadual"), n["TRANSP_INSCRICAO_ESTADUAL"]);
    y += 6;
    // Two decimals at least and four at most: 12.5 keeps two and 12.345 keeps three.
    const QString peso = QStringLiteral("#,##0.00##");
    c.field(QRectF(kLeft, y, 30, 6), QStringLiteral("Quantidade"), n["QUANTIDADE_VOLUMES"]);
    c.field(QRectF(kLeft + 30, y, 40, 6), QStringLiteral("Espécie"), n["ESPECIE_VOLUMES"]);
    c.field(QRectF(kLeft + 70, y, 40, 6), QStringLiteral("Marca"), n["MARCA_VOLUMES"]);
    c.field(QRectF(kLeft + 110, y, 43, 6), QStringLiteral("Peso Bruto"), n.formatado("PESO_BRUTO", peso), 7, false, Qt::AlignRight);
    c.field(QRectF(kLeft + 153, y, 43, 6), QStringLiteral("Peso Líquido"), n.formatado("PESO_LIQUIDO", peso), 7, false, Qt::AlignRight);
    y += 6;
    // The items, continued on further pages.
    y = cabecalhoItens(c, y);
    // The canvas in use: first the local one, then the newest continuation. Everything from here
    // on must draw through it and not through c, or it would land on the first page.
    Canvas* atual = &c;
    // Owns the canvases of the further pages until the function ends. Each is held by pointer, so
    // the address in atual stays valid when the vector grows.
    std::vector<std::unique_ptr<Canvas>> continuacoes;
    // The lowest y an item row may reach. The 26 below it are kept free on each page for the
    // additional data: title at fim + 1, box from fim + 4 to fim + 25, and 1 to spare before the
    // margin.
    const double fim = kPageH - fiscal::printing::kMargin - 26;
    // Must run once for each page, after its content: at a break for the page being left, and at
    // the end for the last one.
    auto marcar = [&](Canvas& cv) { marcaDagua(cv, {marca.ppLabel75, marca.ppLabel76, marca.ppLabel77}, 90); };
    for (const Registro& item : itens) {
        // Tested before a row is drawn, so a new page is opened only when there is an item to put
        // on it and no page ends up with heads alone after the last item. A row that ends exactly
        // at fim still fits.
        if (y + 3.5 > fim) {
            // The old page gets its mark before atual moves on; after the switch nothing would
            // reach that canvas again.
            marcar(*atual);
            page = &novaPagina(doc);
            continuacoes.push_back(std::make_unique<Canvas>(*page));
            atual = continuacoes.back().get();
            cabecalhoDanfe(*atual, n, logo);
            // Repeats the heads and takes the new y from them, so the first row on a further page
            // starts at kMargin + 27 + 7.
            y = cabecalhoItens(*atual, fiscal::printing::kMargin + 27);
        }
        // Fourteen values in the order of kColunas. The loop below runs over the size of kColunas,
        // so a missing value here would be read past the end of the array.
        const QString valores[] = {item["CODIGO_PRODUTO"], item["DESCRICAO"], item["NCM"], item["CST_ICMS"], item["CFOP"],
                                   item["UNIDADE"], quantidadeDanfeConferencia(n, item),
                                   item.formatado("VALOR_UNITARIO", QStringLiteral("#,##0.000000")),
                                   item.formatado("VALOR_TOTAL", kMoeda), item.formatado("BASE_ICMS", kMoeda),
                                   item.formatado("VALOR_ICMS", kMoeda), item.formatado("VALOR_IPI", kMoeda),
                                   item.formatado("ALIQUOTA_ICMS", kMoeda), item.formatado("ALIQUOTA_IPI", kMoeda)};
        double x = kLeft;
        for (size_t k = 0; k < std::size(kColunas); ++k) {
            atual->fitted(QRectF(x + 0.4, y + 0.3, kColunas[k].largura - 0.8, 3), valores[k], 6, false, false,
                     kColunas[k].direita ? Qt::AlignRight : Qt::AlignLeft);
            x += kColunas[k].largura;
        }
        // The rule lies on the lower edge of the row, and 3.5 is the row height in the break test,
        // here and in the step; the three must agree.
        atual->line(kLeft, y + 3.5, kRight, y + 3.5, 0.1);
        y += 3.5;
    }
    // Dados Adicionais.
    atual->title(fim + 1, 3, QStringLiteral("Dados Adicionais"));
    atual->field(QRectF(kLeft, fim + 4, 130, 21), QStringLiteral("Informações Complementares"), n["INFORMACOES_COMPLEMENTARES"], 6.5, true);
    atual->field(QRectF(kLeft + 130, fim + 4, 66, 21), QStringLiteral("RESERVADO AO FISCO"), QString());
    marcar(*atual);
}

} // namespace

// The note decides the number of decimals and the item the quantity. Like the row text of the
// DACTE copy, it is called above its definition and relies on a declaration in the headers.
QString quantidadeDanfeConferencia(const Registro& nota, const Registro& item)
{
    const QString origem = nota["ORIGEM"];
    // The company's setting counts for origin F or A, or when type 0, issuer 0 and purpose 4 hold
    // together. Other notes keep the fixed four decimals, whatever the setting says.
    const bool daNota = origem == QLatin1String("F") || origem == QLatin1String("A")
                        || (nota["TIPO_DOCUMENTO"] == QLatin1String("0") && nota["EMITENTE"] == QLatin1String("0")
                            && nota["FINALIDADE_EMISSAO"] == QLatin1String("4"));
    int casas = 4;
    if (daNota) {
        // The null test matters because toInt of an empty text is 0, which would drop the decimals
        // altogether.
        const int c = nota.nulo("CASA_DECIMAL_QUANTIDADE_NFE") ? 4 : nota["CASA_DECIMAL_QUANTIDADE_NFE"].toInt();
        // A setting from 0 to 4 is taken as it is; anything outside, such as 6 or -1, becomes 5.
        casas = c >= 0 && c <= 4 ? c : 5;
    }
    // Zero places need a pattern without the decimal point; 3 places give "#,##0.000".
    const QString formato = casas == 0 ? QStringLiteral("#,##0") : QStringLiteral("#,##0.") + QString(casas, QLatin1Char('0'));
    // Items marked V do not show their stored quantity but a default Decimal, in the same format.
    const db::Decimal quantidade = item["TIPO_DEVOLUCAO"] == QLatin1String("V") ? db::Decimal() : item.numero("QUANTIDADE");
    return quantidade.format(formato);
}

// Reads list 5, which the caller must have filled; with an empty list the document has its title
// and no pages. The notes come in id order, and each one starts on a new page.
report::Document relatorioDanfeConferencia(const MarcaConferencia& marca, const QImage& logo)
{
    report::Document doc;
    doc.title = QStringLiteral("DANFE para Conferência");
    for (const Registro& n : consultar(QStringLiteral("Q_DanfeConferencia"), kDanfeConferencia))
        paginasNota(doc, n, marca, logo);
    return doc;
}

} // namespace edoc
