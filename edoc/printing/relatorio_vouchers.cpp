// The return voucher (ppVoucher) and the pallet voucher (ValePallet) of a note.
#include "edoc/printing/relatorio_pagina.h"

namespace edoc {

namespace {

using namespace relatorios;

// The return record (option C) of the entry note whose NFe this is, while its voucher is unused.
constexpr QStringView kVoucher = uR"sql(
    SELECT NE.NOTA_ENTRADA, NE.SERIE SERIE_ENTRADA, NS.NOTA_SAIDA CUPOM, NS.SERIE SERIE_SAIDA,
           NE.SEQUENCIAL_NOTA_ENTRADA NUMERO_VOUCHER, NE.VALOR_TOTAL, E.RAZAO_SOCIAL EMPRESA
      FROM TALMO_NFE.NOTA_FISCAL N
      JOIN TALMO_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA
      JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA
      LEFT JOIN LATERAL (SELECT S.NOTA_SAIDA, S.SERIE
                           FROM TALMO_MAT.ENTRADA_NOTA_DEVOLUCAO ED
                           JOIN TALMO_MAT.NOTA_DEVOLUCAO D ON D.ID_NOTA_DEVOLUCAO = ED.ID_NOTA_DEVOLUCAO
                           JOIN TALMO_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = D.SEQUENCIAL_NOTA_SAIDA
                          WHERE ED.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA
                          ORDER BY D.ID_NOTA_DEVOLUCAO LIMIT 1) NS ON TRUE
     WHERE N.ID_NOTA_FISCAL = :ID_NOTAFISCAL
       AND COALESCE(NE.VOUCHER_UTILIZADO, 0) = 0
       AND EXISTS (SELECT 1 FROM TALMO_VEN.BOLETIM_OCORRENCIA_DEV B
                    WHERE B.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL AND B.OPCAO_DEVOLUCAO = 'C')
    )sql";

// The four copies of a note not cancelled that carried pallets.
constexpr QStringView kValePallet = uR"sql(
    SELECT V.VIA, N.NUMERO_DOCUMENTO, S.SEQUENCIAL_ROMANEIO ROMANEIO,
           TO_CHAR(COALESCE(S.DATA_SAIDA, N.DATA_SAIDA_ENTRADA, N.DATA_EMISSAO), 'DD/MM/YYYY') DATA_EMBARQUE,
           E.CODIGO_EMPRESA || ' - ' || E.RAZAO_SOCIAL || ' - ' || COALESCE(E.CIDADE, '') EMPRESA, E.RAZAO_SOCIAL EMPRESA_NOME,
           COALESCE(EN.NOME, N.NOME_DEST) || ' - ' || COALESCE(EN.CIDADE, '') CLIENTE, T.NOME TRANSPORTADORA, CP.QUANTIDADE_PALLET
      FROM TALMO_NFE.NOTA_FISCAL N
      JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA
      JOIN (SELECT SUM(C.QUANTIDADE_PALLET) QUANTIDADE_PALLET FROM TALMO_VEN.CONTROLE_PALLET C
             WHERE C.ID_NOTA_FISCAL = :P_ID_NOTA_FISCAL) CP ON CP.QUANTIDADE_PALLET > 0
      CROSS JOIN (VALUES (1, '1º Via: Cliente'), (2, '2º Via: Cliente'), (3, '1º Via: Transportadora'),
                         (4, '2º Via: Transportadora')) V (ORDEM, VIA)
      LEFT JOIN TALMO_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
      LEFT JOIN TALMO_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = COALESCE(S.ID_ENTIDADE, N.ID_ENTIDADE_DEST)
      LEFT JOIN TALMO_VEN.TRANSPORTADORA TR ON TR.SEQUENCIAL_TRANSPORTADORA = N.SEQUENCIAL_TRANSPORTADORA
      LEFT JOIN TALMO_VEN.ENTIDADE T ON T.ID_ENTIDADE = TR.ID_ENTIDADE
     WHERE N.ID_NOTA_FISCAL = :P_ID_NOTA_FISCAL
       AND COALESCE(N.SITUACAO, ' ') <> 'C'
     ORDER BY V.ORDEM
    )sql";

// Fixed wording, the same on each copy. The 35 days are stated only in this text; no code here
// works out a date from them.
const QString kDeverTransportador = QStringLiteral(
    "É dever do transportador entregar este VALE PELETE devidamente assinado e carimbado pelo responsável do Recebimento "
    "do Cliente ficando este ciente que, caso os mesmo não devolva, devolva faltando assinatura, carimbo do cliente ou o "
    "vale próprio do cliente anexado a este, que a quantidade de paletes descritas aqui será cobrada a indenização no "
    "valor de Paletes Novos. O prazo máximo para Devolução do VALE PALETE é de 35 dias após o embarque.");

// Height of one copy: half of what the page leaves between its upper and lower margins, so two
// copies fill a page.
constexpr double kViaPallet = (kPageH - 2 * fiscal::printing::kMargin) / 2;

// Draws one copy with its positions counted from top, so the same code serves both halves of a
// page. It adds no page; relatorioValePallet does that first. The steps of y add up to 14 + 7 + 7
// + 8 + 27 + 34 = 97 and the captions end at 101.5, which must stay within the frame of kViaPallet
// - 3.
void viaPallet(Canvas& c, const Registro& r, double top, const QImage& logo)
{
    double y = top;
    c.rect(QRectF(kLeft, y, kWidth, kViaPallet - 3));
    const double x = c.logo(QRectF(kLeft + 1, y + 1, 16, 12), logo);
    c.fitted(QRectF(x, y + 1, 100, 5), QStringLiteral("Vale Palete PBR"), 11, true);
    c.fitted(QRectF(x, y + 7, 100, 4), QStringLiteral("TERMO DE RESPONSABILIDADE"), 8, true);
    c.fitted(QRectF(kLeft + 140, y + 2, 55, 4), r["VIA"], 8, true, false, Qt::AlignRight);
    y += 14;
    c.field(QRectF(kLeft, y, 40, 7), QStringLiteral("Romaneio"), r["ROMANEIO"]);
    c.field(QRectF(kLeft + 40, y, 40, 7), QStringLiteral("Nota Fiscal"), r["NUMERO_DOCUMENTO"]);
    c.field(QRectF(kLeft + 80, y, 40, 7), QStringLiteral("Data Embarque"), r["DATA_EMBARQUE"]);
    c.field(QRectF(kLeft + 120, y, 76, 7), QStringLiteral("Quantidade de Paletes"), r["QUANTIDADE_PALLET"], 9);
    y += 7;
    c.field(QRectF(kLeft, y, kWidth, 7), QStringLiteral("Empresa"), r["EMPRESA"]);
    y += 7;
    c.field(QRectF(kLeft, y, 98, 7), QStringLiteral("Cliente"), r["CLIENTE"]);
    c.field(QRectF(kLeft + 98, y, 98, 7), QStringLiteral("Transportadora"), r["TRANSPORTADORA"]);
    y += 8;
    c.fitted(QRectF(kLeft + 1, y, 60, 4), QStringLiteral("Ao Cliente"), 8, true);
    // EMPRESA_NOME is passed rather than EMPRESA, which begins with the company code: the
    // declaration keeps only the first word, so EMPRESA would put the code in place of the name.
    c.fitted(QRectF(kLeft + 1, y + 4, kWidth - 2, 22), declaracaoClienteValePallet(r["EMPRESA_NOME"]), 7, false, true);
    y += 27;
    c.fitted(QRectF(kLeft + 1, y, 60, 4), QStringLiteral("Ao Transportador"), 8, true);
    c.fitted(QRectF(kLeft + 1, y + 4, kWidth - 2, 22), kDeverTransportador, 7, false, true);
    // Heading and text take 26 of the 34; the other 8 is blank space above the line for the
    // signature and stamp.
    y += 34;
    c.line(kLeft + 10, y, kLeft + 100, y);
    c.fitted(QRectF(kLeft + 10, y + 0.5, 90, 4), QStringLiteral("Assinatura e Carimbo"), 7, false, false, Qt::AlignHCenter);
    c.line(kLeft + 120, y, kLeft + 185, y);
    c.fitted(QRectF(kLeft + 120, y + 0.5, 65, 4), QStringLiteral("Data de Recebimento"), 7, false, false, Qt::AlignHCenter);
}

} // namespace

// Puts the first word of the company name into the declaration, cutting just after the first
// space: "UM DOIS" gives "UM ". Without a space indexOf returns -1 and the name part is empty.
// viaPallet calls this above its definition, so it depends on the declaration from the headers.
QString declaracaoClienteValePallet(const QString& empresa)
{
    const int branco = empresa.indexOf(QLatin1Char(' '));
    return QStringLiteral("Declaro que recebi do fornecedor ") + (branco < 0 ? QString() : empresa.left(branco + 1))
           + QStringLiteral(
               " a quantidade de paletes aqui informada e que me comprometo a devolvê-los mediante a apresentação deste "
               "Vale Pelete assinado e carimbado por nós.** E que somente assinarei este documento no caso de receber e "
               "ficar em posse dos paletes aqui descarregados na data da descarga. Caso tenhamos Vale Palete próprio, este "
               "não perde a validade desde que assinado e carimbado por nós.");
}

// Builds one page from the first row of kVoucher. A used voucher, or a note without a return of
// option C, gives no row, and the document comes back with its title and no pages. The query
// spells ID_NOTAFISCAL without a second underscore, and the parameter name must match it.
report::Document relatorioVoucher(double idNotaFiscal, const QImage& logo)
{
    report::Document doc;
    doc.title = QStringLiteral("Voucher");
    const Registros r = consultar(QStringLiteral("QVoucher"), kVoucher, {{"ID_NOTAFISCAL", qint64(idNotaFiscal)}});
    // Has to come before front(), which needs at least one row, and before novaPagina, so that no
    // blank page is added.
    if (r.empty())
        return doc;
    const Registro& v = r.front();
    Canvas c(novaPagina(doc));
    double y = fiscal::printing::kMargin;
    c.rect(QRectF(kLeft, y, kWidth, 60));
    const double x = c.logo(QRectF(kLeft + 1, y + 1, 20, 16), logo);
    c.fitted(QRectF(x, y + 2, 110, 5), v["EMPRESA"], 9, true);
    c.fitted(QRectF(kLeft + 140, y + 2, 55, 7), QStringLiteral("VOUCHER"), 14, true, false, Qt::AlignRight);
    y += 20;
    const std::pair<const char*, QString> linhas[] = {
        {"Número Nota Entrada:", v["NOTA_ENTRADA"] + "   Série: " + v["SERIE_ENTRADA"]},
        {"Cupom:", v["CUPOM"] + "   Série: " + v["SERIE_SAIDA"]},
        {"Número Voucher:", v["NUMERO_VOUCHER"]},
        {"Valor:", "R$ " + v.formatado("VALOR_TOTAL", kMoeda)}};
    // The four lines end at 20 + 3 * 9 + 6 = 53 in a frame of 60; a fifth would reach 62.
    for (const auto& [rotulo, valor] : linhas) {
        c.fitted(QRectF(kLeft + 4, y, 50, 6), QString::fromUtf8(rotulo), 10, true);
        c.fitted(QRectF(kLeft + 56, y, 130, 6), valor, 10);
        y += 9;
    }
    return doc;
}

// Prints two copies to a page. With one row for each of the four VIA texts, two passes per row
// make 8 copies on 4 pages, and both prints of a row share a page. A cancelled note, or one with
// no pallets, yields no rows and so no pages.
report::Document relatorioValePallet(double idNotaFiscal, const QImage& logo)
{
    report::Document doc;
    doc.title = QStringLiteral("Vale Palete");
    int impressas = 0;
    // each copy row is printed twice by the detail band
    for (const Registro& via : consultar(QStringLiteral("Q_ValePallet"), kValePallet, {{"P_ID_NOTA_FISCAL", qint64(idNotaFiscal)}}))
        for (int vez = 0; vez < 2; ++vez, ++impressas) {
            // impressas runs on across rows and is even when the last page is full or none exists
            // yet. It starts at 0, so a page is there before back() is called.
            if (impressas % 2 == 0)
                novaPagina(doc);
            Canvas c(doc.pages.back());
            // An odd count selects the lower half: impressas = 5 is the sixth copy, drawn on the
            // third page at the margin plus kViaPallet.
            viaPallet(c, via, fiscal::printing::kMargin + (impressas % 2) * kViaPallet, logo);
        }
    return doc;
}

} // namespace edoc
