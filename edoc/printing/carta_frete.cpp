/*
 * Turns the rows of a letter query into printed sheets in two separate steps. cartasFrete copies
 * each row into a CartaFrete, then documentoCartaFrete draws from those copies without touching
 * the query. A letter fills one page with three copies of equal height, drawn by desenharVia,
 * which moves a running y down through fixed row heights in millimetres. Whether ciot is filled
 * decides the title, the notices and part of the header. The balance is not read from the query
 * but worked out by saldoReceber while drawing.
 */
#include "edoc/printing/carta_frete.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/fiscal/print/print_canvas.h"
#include "platform/report/document.h"

namespace edoc {

namespace {

using namespace fiscal::printing;

// The rows of desenharVia take 90.9 from the top of a copy (87.9 of steps in y plus 3 for the last
// text line) and the cut line lies at kVia - 1, so a new or taller row must fit in what is left or
// it runs into the next copy.
constexpr double kVia = (kPageH - 2 * kMargin) / 3; // one copy's height

QString reais(const db::Decimal& v) { return v.format(QStringLiteral("#,##0.00")); }

// A missing column and a NULL one both give a default Decimal, so a query without one of the
// amounts still produces a letter.
db::Decimal decimalDe(db::Query& q, const char* nome)
{
    db::Field* f = q.findField(QLatin1String(nome));
    return f && !f->isNull() ? f->asDecimal() : db::Decimal();
}

// Draws one copy starting at top; via counts from 0 and picks both the notice and the printed copy
// number. Rows follow y, while the watermark and the cut line are placed from top and do not move
// when rows change. The cells of a row are offsets from kLeft that add up to 196, such as 60 + 40
// + 30 + 66 in the goods row.
void desenharVia(Canvas& c, const CartaFrete& carta, int via, double top, bool semValor, const QImage& logo)
{
    double y = top;
    // retirarCabecalho drops the issuer block and the title, but a letter with a CIOT keeps the
    // issuer block: with both set, cabecalho is true and titulo false. Issue date, trip, number
    // and bar code are printed in every case.
    const bool cabecalho = !carta.retirarCabecalho || !carta.ciot.isEmpty();
    const bool titulo = !carta.retirarCabecalho;
    // Header: logo and issuer, title, number as text and bar code.
    c.rect(QRectF(kLeft, y, kWidth, 17));
    double x = kLeft + 1;
    if (cabecalho) {
        // The issuer lines start at the x that logo returns, not at a fixed offset.
        x = c.logo(QRectF(kLeft + 1, y + 1, 15, 15), logo);
        c.fitted(QRectF(x, y + 1, 80, 4), carta.emitente, 8, true);
        c.fitted(QRectF(x, y + 5, 80, 3), "CNPJ: " + carta.cnpj + "   IE: " + carta.inscricao, 6);
        c.fitted(QRectF(x, y + 8, 80, 6), carta.endereco + "   CEP: " + carta.cep, 6, false, true);
    }
    if (titulo) {
        c.fitted(QRectF(kLeft + 98, y + 1, 50, 5), carta.titulo(), 10, true, false, Qt::AlignHCenter);
        if (!carta.ciot.isEmpty())
            c.fitted(QRectF(kLeft + 98, y + 6, 50, 4), QStringLiteral("RODOVIÁRIO DE BENS"), 7, true, false,
                     Qt::AlignHCenter);
    }
    c.fitted(QRectF(kLeft + 98, y + 10, 50, 3), "Emissão: " + carta.emissao + "   Viagem: " + carta.viagem, 6, false,
             false, Qt::AlignHCenter);
    c.fitted(QRectF(kLeft + 150, y + 1, 45, 4), "Nº " + carta.numero, 8, true, false, Qt::AlignHCenter);
    c.barcode128(QRectF(kLeft + 150, y + 5, 45, 10), carta.numero);
    y += 17;
    c.field(QRectF(kLeft, y, 98, 6), QStringLiteral("Cliente Pagador"), carta.tomador);
    c.field(QRectF(kLeft + 98, y, 98, 6), QStringLiteral("Motorista"), carta.motoristas);
    y += 6;
    c.field(QRectF(kLeft, y, kWidth, 6), QStringLiteral("Chave CT-e"), keyGroups(carta.chave));
    y += 6;
    c.title(y, 3, QStringLiteral("M E R C A D O R I A    T R A N S P O R T A D A "));
    y += 3;
    c.field(QRectF(kLeft, y, 60, 6), QStringLiteral("Produto"), carta.produto);
    c.field(QRectF(kLeft + 60, y, 40, 6), QStringLiteral("Quantidade"), carta.quantidade);
    c.field(QRectF(kLeft + 100, y, 30, 6), QStringLiteral("Valor da Mercadoria"), reais(carta.valorCarga), 7, false,
            Qt::AlignRight);
    c.field(QRectF(kLeft + 130, y, 66, 6), QStringLiteral("Notas Fiscais"), carta.notas);
    y += 6;
    c.field(QRectF(kLeft, y, 98, 6), QStringLiteral("Local de Coleta"), carta.coleta);
    c.field(QRectF(kLeft + 98, y, 98, 6), QStringLiteral("Local de Entrega"), carta.entrega);
    y += 6;
    c.field(QRectF(kLeft, y, 70, 6), QStringLiteral("Proprietário"), carta.subcontratado);
    c.field(QRectF(kLeft + 70, y, 30, 6), QStringLiteral("CPF/CNPJ"), carta.subcontratadoDocumento);
    c.field(QRectF(kLeft + 100, y, 66, 6), QStringLiteral("Veículos"), carta.veiculos);
    c.field(QRectF(kLeft + 166, y, 30, 6), QStringLiteral("Adiantamento de Frete"), reais(carta.adiantamento), 7,
            false, Qt::AlignRight);
    y += 6;
    // Composition of the freight and the deductions.
    c.title(y, 3, QStringLiteral("C O M P O S I Ç Ã O   D O   D O   F R E T E   -   M O T O R I S T A"), kLeft, 98);
    c.title(y, 3, QStringLiteral("C O M P O S I Ç Ã O   D O   D O   F R E T E   -   P E S O   C H E G A D A "),
            kLeft + 98, 98);
    y += 3;
    // The eight entries fill two columns of four, downwards first: entry 5 (income tax) goes to
    // row 5 % 4 = 1 of column 5 / 4 = 1, at kLeft + 49 and y + 4.6. A ninth entry would need a new
    // loop bound and a third column, which would cover the arrival panel at kLeft + 98.
    const std::pair<const char*, db::Decimal> linhas[] = {
        {"Valor do Frete", carta.valorCarta},  {"(-) Seguro", carta.seguro},
        {"(-) INSS", carta.inss},              {"(-) SEST/SENAT", carta.sestSenat},
        {"(-) Pedagio", carta.pedagio},        {"(-) Imp Renda na Fonte", carta.irrf},
        {"(-) Adiantamento", carta.adiantamento}, {"Saldo a Receber", carta.saldoReceber()}};
    for (int i = 0; i < 8; ++i) {
        const double ly = y + (i % 4) * 4.6, lx = kLeft + (i / 4) * 49;
        c.field(QRectF(lx, ly, 49, 4.6), QString::fromUtf8(linhas[i].first), reais(linhas[i].second), 6, false,
                Qt::AlignRight);
    }
    // Type "P" is a percentage; any other type, an empty one included, is shown in kg. Up to four
    // decimals are kept and trailing zeros are dropped.
    const QString tolerancia = carta.tolerancia.format(QStringLiteral("#,##0.####"))
                               + (carta.tipoTolerancia == QLatin1String("P") ? QStringLiteral(" %") : QStringLiteral(" kg"));
    // Four rows of 4.6 give the same 18.4 as the left panel, which is the step y takes after both.
    const std::pair<const char*, QString> chegada[] = {{"Frete Combinado", reais(carta.freteCombinado)},
                                                       {"Tolerância", tolerancia},
                                                       {"(-) Falta Mercadorias kg", QString()},
                                                       {"(-) Outros", reais(carta.outros)}};
    for (int i = 0; i < 4; ++i)
        c.field(QRectF(kLeft + 98, y + i * 4.6, 98, 4.6), QString::fromUtf8(chegada[i].first), chegada[i].second, 6,
                false, Qt::AlignRight);
    y += 18.4;
    // Notice, observation, signatures and the user printing.
    const QRectF aviso(kLeft, y, 92, 16);
    c.rect(aviso);
    // at() throws for an index the list lacks, so avisos has to return an entry for each of the
    // three copies.
    c.fitted(aviso.adjusted(1, 0.5, -1, -0.5), carta.avisos().at(size_t(via)).join('\n'), 7, true, true,
             Qt::AlignHCenter);
    c.field(QRectF(kLeft + 92, y, 104, 8), QStringLiteral("Observação"), carta.observacao, 6.5, true);
    c.line(kLeft + 96, y + 14, kLeft + 144, y + 14);
    c.fitted(QRectF(kLeft + 96, y + 14.2, 48, 2.5), QStringLiteral("Motorista / Proprietário"), 5, false, false,
             Qt::AlignHCenter);
    c.line(kLeft + 148, y + 14, kLeft + 194, y + 14);
    c.fitted(QRectF(kLeft + 148, y + 14.2, 46, 2.5), QStringLiteral("Emitente"), 5, false, false, Qt::AlignHCenter);
    y += 16.5;
    c.fitted(QRectF(kLeft, y, 120, 3), "Reimpresso por: " + carta.reimpressoPor, 5.5);
    c.fitted(QRectF(kLeft + 120, y, 76, 3), QStringLiteral("%1ª via").arg(via + 1), 5.5, false, false, Qt::AlignRight);
    // Drawn after the contents and with alpha 80, so the mark lies over the copy and the text
    // below stays readable.
    if (semValor)
        c.text(QRectF(kLeft, top + 30, kWidth, 25), QStringLiteral("Sem Valor"), font(60, true), Qt::AlignCenter,
               QColor(200, 40, 40, 80));
    // Cut line below the copy.
    for (double dx = kLeft; dx < kRight; dx += 2)
        c.line(dx, top + kVia - 1, std::min(dx + 1, kRight), top + kVia - 1, 0.15);
}

} // namespace

// Works on the amounts as read, with no lower limit: 1000 less 110 INSS, 25 SEST/SENAT, 400
// advance, 50 toll, 15 IRRF and 10 insurance leaves 390, and deductions above the freight give a
// negative balance.
db::Decimal CartaFrete::saldoReceber() const { return valorCarta - inss - sestSenat - adiantamento - pedagio - irrf - seguro; }

QString CartaFrete::titulo() const
{
    return ciot.isEmpty() ? QStringLiteral("CARTA FRETE") : QStringLiteral("CONTRATO DE TRANSPORTES");
}

// The position in the result is the copy number, so the order of the entries decides which copy
// carries which notice.
std::vector<QStringList> CartaFrete::avisos() const
{
    const QString atencao = QStringLiteral("A T E N Ç Ã O");
    if (!ciot.isEmpty()) {
        // With a CIOT the three copies share one notice, which carries the registration number.
        const QStringList comCiot{atencao, QStringLiteral("NÃO NEGOGIAVEL EM POSTOS DE COMBUSTÍVEIS"),
                                  "REGISTRO NO CIOT: " + ciot};
        return {comCiot, comCiot, comCiot};
    }
    return {{atencao, QStringLiteral("VALIDO PARA TROCA EM POSTOS DE COMBUSTÍVEIS"), QStringLiteral("EM ATÉ 10 DIAS DA EMISSÃO")},
            {atencao, QStringLiteral("NO PAGAMENTO DE ADIANTAMENTO CHECAR NOTA FISCAL,"),
             QStringLiteral("PLACA E DADOS DO MOTORISTA")},
            {atencao, QStringLiteral("NÃO VALE PARA RECEBIMENTO DE FRETE")}};
}

// Starts from the first row whatever the current position and leaves the query at its end. An
// empty result gives an empty vector, and so a document without pages.
std::vector<CartaFrete> cartasFrete(db::Query& q)
{
    std::vector<CartaFrete> out;
    // Text columns are trimmed, and a missing column reads as empty. A misspelt column name
    // therefore shows up as a blank cell, not as an error.
    const auto t = [&q](const char* n) {
        db::Field* f = q.findField(QLatin1String(n));
        return f ? f->asString().trimmed() : QString();
    };
    for (q.first(); !q.eof(); q.next()) {
        CartaFrete c;
        // The one column looked up with fieldByName, without the fallback for a missing column
        // that the others have.
        c.sequencial = q.fieldByName(QStringLiteral("SEQUENCIAL_CARTA_FRETE")).asFloat();
        c.numero = t("NUMERO_CARTA");
        c.ciot = t("REGISTRO_CIOT");
        c.emitente = t("EMITENTE_RAZAO_SOCIAL");
        c.cnpj = t("EMITENTE_CNPJ");
        c.inscricao = t("EMITENTE_INSCRICAO_ESTADUAL");
        c.endereco = t("EMITENTE_ENDERECO");
        c.cep = t("EMITENTE_CEP");
        c.emissao = t("DATA_EMISSAO");
        c.viagem = t("ID_CTE_VIAGEM");
        c.tomador = t("TOMADOR");
        c.motoristas = t("MOTORISTAS");
        c.chave = t("CHAVE_ACESSO");
        c.subcontratado = t("SUBCONTRATADO");
        c.subcontratadoDocumento = t("SUBCONTRATADO_CPF_CNPJ");
        c.subcontratadoRg = t("SUBCONTRATADO_RG");
        c.subcontratadoEndereco = t("SUBCONTRATADO_ENDERECO");
        c.subcontratadoFone = t("SUBCONTRATADO_FONE");
        c.coleta = t("LOCAL_COLETA");
        c.entrega = t("LOCAL_ENTREGA");
        c.produto = t("PRODUTO_PREDOMINANTE");
        c.quantidade = t("QUANTIDADE_CARGA");
        c.notas = t("NOTAS_FISCAIS");
        c.veiculos = t("VEICULOS");
        c.observacao = t("OBSERVACAO");
        // The name has to match the query's column letter for letter, as it is spelt here.
        c.reimpressoPor = t("FUNCINARIO");
        c.valorCarga = decimalDe(q, "VALOR_TOTAL_CARGA");
        c.valorServico = decimalDe(q, "VALOR_PRESTACAO_SERVICO_TOTAL");
        c.valorCarta = decimalDe(q, "VALOR_CARTA_FRETE");
        c.freteCombinado = decimalDe(q, "VALOR_FRETE_COMBINADO");
        c.tolerancia = decimalDe(q, "TOLERANCIA");
        c.tipoTolerancia = t("TIPO_TOLERANCIA");
        c.adiantamento = decimalDe(q, "ADIANTAMENTO");
        c.seguro = decimalDe(q, "VALOR_SEGURO");
        c.pedagio = decimalDe(q, "VALOR_PEDAGIO");
        c.inss = decimalDe(q, "VALOR_INSS");
        c.sestSenat = decimalDe(q, "VALOR_SEST_SENAT");
        c.irrf = decimalDe(q, "VALOR_IRRF");
        c.outros = decimalDe(q, "VALOR_OUTROS");
        // Only the text "1" removes the header; a missing column or any other value keeps it.
        c.retirarCabecalho = t("RETIRAR_CABECALHO") == QLatin1String("1");
        out.push_back(c);
    }
    return out;
}

// Canvas draws into page, so the page is moved into the document only once its three copies are
// done.
report::Document documentoCartaFrete(const std::vector<CartaFrete>& cartas, bool semValor, const QImage& logo)
{
    report::Document out;
    out.title = QStringLiteral("Carta Frete");
    for (const CartaFrete& carta : cartas) {
        report::Page page;
        page.size = QSizeF(kPageW, kPageH);
        Canvas c(page);
        for (int via = 0; via < 3; ++via)
            desenharVia(c, carta, via, kMargin + via * kVia, semValor, logo);
        out.pages.push_back(std::move(page));
    }
    return out;
}

} // namespace edoc
