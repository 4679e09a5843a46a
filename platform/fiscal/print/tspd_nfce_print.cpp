// The DANFCE: the component's own layout of an NFCe 4.00 on an 80 mm roll, after the authority's DANFE NFC-e
// manual (emitter, items, totals, payment, key consultation, consumer, identification, QR code).
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/print/fiscal_print.h"
#include "platform/fiscal/print/print_canvas.h"
#include "platform/fiscal/nfe/tspd_nfce.h"
#include "platform/report/document.h"
#include "platform/report/document_output.h"
#include "platform/sys/desktop.h"
#include "platform/sys/printers.h"
#include "platform/xml/document.h"
#include <QDir>
#include <QTemporaryFile>

namespace fiscal {

using namespace printing;

namespace {

// Turns the XML of a consumer note into one roll page, then prints that page or saves it as a PDF.
// The XML is first read into a plain struct, where a wrong model or a missing authorisation ends
// the work with a FiscalError before anything is drawn. The drawing steps then run from top to
// bottom and share one vertical cursor, so their order is the order on paper and each starts where
// the previous one ended. The page height is known once the last step is done. The cancellation
// mark is laid over the finished drawing and leaves the cursor alone.
constexpr double kRollW = 80, kRollMargin = 4, kRollLeft = kRollMargin, kRollWidth = kRollW - 2 * kRollMargin;

// The roll drawn from the top; the page's height is where the drawing ended.
class Roll {
public:
    // The canvas draws into this object's own page through a reference, so a copied Roll would go
    // on drawing on the page of the original.
    Roll()
        : canvas_(page_, kRollLeft, kRollWidth)
    {
    }

    Canvas& c() { return canvas_; }
    // Distance in millimetres from the top of the page to the next free line. Callers may move it
    // themselves after drawing straight on the canvas, as the item columns and the QR code do.
    double y = kRollMargin;

    // Wrapped text across the band (or a part of it); y moves below it.
    void paragraph(const QString& text, double size, bool bold = false, int align = Qt::AlignLeft,
                   double x = kRollLeft, double w = kRollWidth)
    {
        // Empty text takes no height, so callers can pass optional values without leaving a blank
        // line.
        if (text.isEmpty())
            return;
        const FontSpec f = font(size, bold);
        const QStringList lines = TextMetrics::wrap(text, f, w);
        const double h = lines.size() * TextMetrics::lineHeight(f);
        // Passing size as the minimum too stops fitted() from shrinking the font, so it wraps into
        // the same lines counted above. The extra 0.01 mm guards its truncating division: three
        // lines whose height divides to 2.999 would count as two, and the last line would be lost.
        canvas_.fitted(QRectF(x, y, w, h + 0.01), text, size, bold, true, align, size);
        y += h;
    }
    // One line of two texts: the left one and the right one aligned right.
    void pair(const QString& left, const QString& right, double size, bool bold = false)
    {
        const FontSpec f = font(size, bold);
        const double h = TextMetrics::lineHeight(f);
        // The right text gets its own width plus 0.5 mm, but at most half the band (36 mm); the
        // left text has the rest less a 1 mm gap. A value 19.5 mm wide takes 20 mm and leaves 51
        // mm for the label. Whichever text is still too wide is shrunk and then cut by fitted().
        const double rw = std::min(kRollWidth / 2, TextMetrics::width(right, f) + 0.5);
        canvas_.fitted(QRectF(kRollLeft, y, kRollWidth - rw - 1, h), left, size, bold);
        canvas_.fitted(QRectF(kRollLeft + kRollWidth - rw, y, rw, h), right, size, bold, false, Qt::AlignRight);
        y += h;
    }
    void rule()
    {
        // The space above and below the line is part of the rule, so it moves the cursor by 1.6 mm
        // in all.
        y += 0.8;
        canvas_.line(kRollLeft, y, kRollLeft + kRollWidth, y, 0.15);
        y += 0.8;
    }

    // Closes the page with the bottom margin below the cursor: drawing that ended at 150 mm gives
    // a page of 80 x 154 mm. The page is moved out, so this has to be the last call on the roll.
    report::Page take()
    {
        page_.size = QSizeF(kRollW, y + kRollMargin);
        return std::move(page_);
    }

private:
    report::Page page_;
    // Declared after page_ because members are initialised in this order and the canvas is bound
    // to the page.
    Canvas canvas_;
};

// What the drawing steps need from the note, filled once by readNfce(). prot stays null when no
// authorising protocol was accepted, and cancelProtocol stays empty when no cancellation was
// found; the steps test these instead of searching the XML again.
struct Nfce {
    xml::Node root, inf, ide, emitter, dest, prot;
    QString key, qrCode, urlChave, cancelProtocol;
    bool homologation = false, contingency = false;
};

Nfce readNfce(const xml::Document& doc)
{
    Nfce n;
    n.root = doc.root();
    // The note may be the root itself or lie anywhere below it, as in an nfeProc.
    const xml::Node nfe = n.root.name() == QLatin1String("NFe") ? n.root : n.root.find("NFe");
    n.inf = nfe ? nfe.child("infNFe") : xml::Node();
    if (!n.inf || n.inf.child("ide").isNull())
        throw FiscalError(QStringLiteral("O XML informado não é uma NFC-e (elemento infNFe não encontrado)."));
    n.ide = n.inf.child("ide");
    if (n.ide.child("mod").text() != QLatin1String("65"))
        throw FiscalError(QStringLiteral("O XML informado é de uma nota de modelo %1: o DANFCE é só da NFC-e (modelo 65).")
                              .arg(n.ide.child("mod").text()));
    // The Id attribute is the access key behind the three letters "NFe"; the bare key is what
    // chNFe holds, so the comparisons below depend on this cut.
    n.key = n.inf.attribute("Id").mid(3);
    n.emitter = n.inf.child("emit");
    n.dest = n.inf.child("dest");
    n.homologation = n.ide.child("tpAmb").text() == QLatin1String("2");
    n.contingency = n.ide.child("tpEmis").text() == QLatin1String("9");
    const xml::Node supl = nfe.child("infNFeSupl");
    n.qrCode = supl.child("qrCode").text().trimmed();
    n.urlChave = supl.child("urlChave").text().trimmed();
    // A bare NFe root cannot carry a protocol beside it, so it gets an empty list and passes the
    // check below only in homologation or contingency.
    for (const xml::Node& p : n.root.name() == QLatin1String("NFe") ? std::vector<xml::Node>{} : n.root.children("protNFe")) {
        const QString cStat = p.findText("cStat");
        // The protocol must name this note's key and carry status 100 (authorised) or 150
        // (authorised late). A rejection or another note's protocol is passed over; if several
        // match, the last one is kept.
        if (p.findText("chNFe") == n.key && (cStat == QLatin1String("100") || cStat == QLatin1String("150")))
            n.prot = p;
    }
    // An offline-contingency note is printed before its authorisation, as the manual has it.
    if (!n.prot && !n.homologation && !n.contingency)
        throw FiscalError(QStringLiteral("A NFC-e %1 não tem protocolo de autorização de uso (protNFe com cStat 100): "
                                         "o DANFCE só é impresso de uma NFC-e autorizada.")
                              .arg(n.key));
    // Looked up after the authorisation check, so a cancellation in the file does not excuse a
    // missing protocol.
    n.cancelProtocol = registeredCancellation(n.root, n.key, {"procEventoNFe", "evento", "retEvento", "chNFe"});
    return n;
}

// Prints the emitter block beside the logo, or across the whole band without one, then the
// document's name and the contingency notice.
void drawEmitter(Roll& r, const Nfce& n, const QImage& logo)
{
    const xml::Node e = n.emitter;
    const xml::Node a = e.child("enderEmit");
    double textLeft = kRollLeft, textWidth = kRollWidth;
    const double top = r.y;
    if (!logo.isNull()) {
        // The logo is 14 mm high unless that makes it wider than 18 mm; then the width rules and
        // the height follows from it. An image of 400 x 200 pixels would be 28 mm wide, so it
        // becomes 18 x 9 mm. The std::max calls keep a zero dimension out of the divisions.
        const double h = 14, w = std::min(18.0, h * logo.width() / std::max(1, logo.height()));
        r.c().image(QRectF(kRollLeft, top, w, w * logo.height() / std::max(1, logo.width())), logo);
        // The text band loses the logo's width and a 1.5 mm gap: beside an 18 mm logo it is 52.5
        // mm wide.
        textLeft += w + 1.5;
        textWidth -= w + 1.5;
    }
    r.paragraph(e.child("xNome").text(), 7.5, true, Qt::AlignLeft, textLeft, textWidth);
    r.paragraph(QStringLiteral("CNPJ: %1  IE: %2").arg(cnpjCpf(e.child("CNPJ").text()), e.child("IE").text()), 6.5,
                false, Qt::AlignLeft, textLeft, textWidth);
    QStringList street{a.child("xLgr").text(), a.child("nro").text()};
    if (!a.child("xCpl").text().isEmpty())
        street << a.child("xCpl").text();
    street << a.child("xBairro").text();
    r.paragraph(street.join(QStringLiteral(", ")) + " - " + a.child("xMun").text() + "/" + a.child("UF").text(), 6.5,
                false, Qt::AlignLeft, textLeft, textWidth);
    // Text shorter than the logo would leave the cursor beside the image, and the rule would cut
    // through it.
    if (!logo.isNull())
        r.y = std::max(r.y, top + 14);
    r.rule();
    r.paragraph(QStringLiteral("Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica"), 6.5, true,
                Qt::AlignHCenter);
    if (n.contingency)
        r.paragraph(QStringLiteral("EMITIDA EM CONTINGÊNCIA - Pendente de autorização"), 7, true, Qt::AlignHCenter);
}

// An item takes its wrapped code and description across the full band, then one line with the four
// figures. Long descriptions therefore never run into the columns.
void drawItems(Roll& r, const Nfce& n)
{
    r.rule();
    if (n.homologation) {
        r.paragraph(QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"), 7, true, Qt::AlignHCenter);
        r.rule();
    }
    const FontSpec head = font(5.5, true);
    const double lh = TextMetrics::lineHeight(head);
    // quantity, unit, unit value and total in the right part of the second line
    const double cols[] = {kRollLeft + 30, kRollLeft + 42, kRollLeft + 50, kRollLeft + 61};
    // Each width reaches exactly to the next column's start (30 + 12 = 42, 42 + 8 = 50, 50 + 11 =
    // 61), and the last one fills the band up to 72 mm. Change a start and its neighbouring widths
    // together.
    const double widths[] = {12, 8, 11, kRollWidth - 61};
    r.c().fitted(QRectF(kRollLeft, r.y, 30, lh), QStringLiteral("CÓDIGO DESCRIÇÃO"), 5.5, true);
    const char* const caps[] = {"QTDE", "UN", "VL UNIT", "VL TOTAL"};
    for (int i = 0; i < 4; ++i)
        r.c().fitted(QRectF(cols[i], r.y, widths[i], lh), QString::fromUtf8(caps[i]), 5.5, true, false, Qt::AlignRight);
    r.y += lh;
    for (const xml::Node& det : n.inf.children("det")) {
        const xml::Node p = det.child("prod");
        r.paragraph(p.child("cProd").text() + " " + p.child("xProd").text(), 6.5);
        const FontSpec f = font(6.5);
        const double h = TextMetrics::lineHeight(f);
        // Quantities show three decimals, while unit value and total use money()'s default of two.
        const QString values[] = {money(p.child("qCom").text(), 3), p.child("uCom").text(),
                                  money(p.child("vUnCom").text()), money(p.child("vProd").text())};
        // The values are drawn at fixed columns without moving the cursor, so it is advanced once
        // after the loop. A figure too wide for its column shrinks and does not spill into the
        // next.
        for (int i = 0; i < 4; ++i)
            r.c().fitted(QRectF(cols[i], r.y, widths[i], h), values[i], 6.5, false, false, Qt::AlignRight);
        r.y += h;
    }
}

void drawTotals(Roll& r, const Nfce& n)
{
    r.rule();
    const xml::Node tot = n.inf.child("total").child("ICMSTot");
    // An absent or non-numeric element converts to 0, which is how the optional lines below drop
    // out.
    const auto value = [&](const char* name) { return tot.child(QLatin1String(name)).text().toDouble(); };
    // Counts the item entries, not the units sold: one item with a quantity of 5 counts as 1.
    r.pair(QStringLiteral("Qtde. total de itens"), QString::number(n.inf.children("det").size()), 7);
    r.pair(QStringLiteral("Valor total R$"), money(tot.child("vProd").text()), 7);
    if (value("vDesc") > 0)
        r.pair(QStringLiteral("Desconto R$"), money(tot.child("vDesc").text()), 7);
    // Freight, insurance and other charges share one line: 10.00 + 0 + 2.50 prints as 12,50. The
    // amount payable below comes from vNF as issued and is not recalculated from these lines.
    const double extras = value("vFrete") + value("vSeg") + value("vOutro");
    if (extras > 0)
        r.pair(QStringLiteral("Acréscimos R$"), money(QString::number(extras, 'f', 2)), 7);
    r.pair(QStringLiteral("Valor a Pagar R$"), money(tot.child("vNF").text()), 7.5, true);
    r.pair(QStringLiteral("FORMA PAGAMENTO"), QStringLiteral("VALOR PAGO R$"), 6, true);
    const xml::Node pag = n.inf.child("pag");
    // A note paid in several ways gets one line per detPag, in the order of the XML.
    for (const xml::Node& d : pag.children("detPag"))
        r.pair(tipoPagamento(d.child("tPag").text()), money(d.child("vPag").text()), 7);
    // Change is printed when present and above zero, so a vTroco of 0.00 leaves no line.
    if (const xml::Node troco = pag.child("vTroco"); troco && troco.text().toDouble() > 0)
        r.pair(QStringLiteral("Troco R$"), money(troco.text()), 7);
}

void drawConsultation(Roll& r, const Nfce& n)
{
    r.rule();
    r.paragraph(QStringLiteral("Consulte pela Chave de Acesso em"), 6.5, true, Qt::AlignHCenter);
    r.paragraph(n.urlChave, 6.5, false, Qt::AlignHCenter);
    r.paragraph(keyGroups(n.key), 7, false, Qt::AlignHCenter);
    r.rule();
    const xml::Node d = n.dest;
    // A consumer group without any identifying element counts as unidentified, even if it holds a
    // name or an address. The test is for the element's presence, not its text.
    if (!d || (d.child("CNPJ").isNull() && d.child("CPF").isNull() && d.child("idEstrangeiro").isNull())) {
        r.paragraph(QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO"), 7, true, Qt::AlignHCenter);
    } else {
        const QString doc = d.child("CNPJ") ? QStringLiteral("CNPJ: ") + cnpjCpf(d.child("CNPJ").text())
                            : d.child("CPF") ? QStringLiteral("CPF: ") + cnpjCpf(d.child("CPF").text())
                                             : QStringLiteral("Id. Estrangeiro: ") + d.child("idEstrangeiro").text();
        r.paragraph(QStringLiteral("CONSUMIDOR - ") + doc, 7, true, Qt::AlignHCenter);
        r.paragraph(d.child("xNome").text(), 6.5, false, Qt::AlignHCenter);
        const xml::Node a = d.child("enderDest");
        if (a)
            r.paragraph(QStringList{a.child("xLgr").text(), a.child("nro").text(), a.child("xBairro").text(),
                                    a.child("xMun").text() + "/" + a.child("UF").text()}
                            .join(QStringLiteral(", ")),
                        6, false, Qt::AlignHCenter);
    }
    r.rule();
    // Number and series are padded with zeros: note 123 of series 1 reads "000000123" and "001".
    // Longer values are kept whole.
    r.paragraph(QStringLiteral("NFC-e nº %1  Série %2  %3")
                    .arg(n.ide.child("nNF").text().rightJustified(9, u'0'),
                         n.ide.child("serie").text().rightJustified(3, u'0'), dateTime(n.ide.child("dhEmi").text())),
                7, true, Qt::AlignHCenter);
    // Homologation and contingency notes can get here without a protocol, and then both lines are
    // left out.
    if (n.prot) {
        r.paragraph(QStringLiteral("Protocolo de autorização: ") + n.prot.findText("nProt"), 6.5, false, Qt::AlignHCenter);
        r.paragraph(QStringLiteral("Data de autorização: ") + dateTime(n.prot.findText("dhRecbto")), 6.5, false,
                    Qt::AlignHCenter);
    }
    if (n.contingency)
        r.paragraph(QStringLiteral("EMITIDA EM CONTINGÊNCIA"), 7, true, Qt::AlignHCenter);
    if (!n.qrCode.isEmpty()) {
        const double side = 32;
        // The 32 mm square is centred in the band, starting 24 mm from the paper's left edge.
        // Canvas::qr() uses 80 % of it for the symbol, about 25.6 mm, and leaves the rest as quiet
        // zone.
        r.c().qr(QRectF(kRollLeft + (kRollWidth - side) / 2, r.y + 1, side, side), n.qrCode);
        // The canvas call does not move the cursor; 34 mm covers the square and 1 mm above and
        // below it.
        r.y += side + 2;
    }
    const QString tributos = n.inf.child("total").child("ICMSTot").child("vTotTrib").text();
    // The text is tested, not the amount, so a declared 0.00 is still printed.
    if (!tributos.isEmpty())
        r.paragraph(QStringLiteral("Tributos Totais Incidentes (Lei Federal 12.741/2012) R$ ") + money(tributos), 6,
                    false, Qt::AlignHCenter);
    const QString cpl = n.inf.child("infAdic").child("infCpl").text();
    if (!cpl.isEmpty()) {
        r.rule();
        r.paragraph(cpl, 6);
    }
}

// "CANCELADA" in large light letters over the items, with the cancellation's protocol below it.
void drawCancelled(Roll& r, const QString& protocol, double top)
{
    const FontSpec big = font(30, true);
    // An alpha of 80 out of 255 lets the items beneath show through, since the mark is painted
    // over them.
    const QColor colour(200, 40, 40, 80);
    // Drawn through the canvas at a given height, not with paragraph(), so the roll's cursor and
    // hence the page height stay as they were.
    r.c().text(QRectF(kRollLeft, top, kRollWidth, TextMetrics::lineHeight(big)), QStringLiteral("CANCELADA"), big,
               Qt::AlignHCenter | Qt::AlignTop, colour);
    const FontSpec small = font(7, true);
    const double lh = TextMetrics::lineHeight(small);
    double y = top + TextMetrics::lineHeight(big);
    for (const QString& line : {QStringLiteral("Protocolo de cancelamento:"), protocol}) {
        r.c().text(QRectF(kRollLeft, y, kRollWidth, lh), line, small, Qt::AlignHCenter | Qt::AlignTop, colour);
        y += lh;
    }
}

// Empty or the built-in layout's name, as the managers pass it; another template is refused naming it.
void checkDanfceTemplate(const QString& modelo)
{
    // Only the end of the path is compared, with either slash and in any case, so the folder the
    // layout is said to be in does not matter. Other names go on to checkTemplate().
    const QString t = modelo.trimmed();
    if (t.isEmpty() || t.endsWith(QLatin1String("Danfce\\retrato.rtm"), Qt::CaseInsensitive)
        || t.endsWith(QLatin1String("Danfce/retrato.rtm"), Qt::CaseInsensitive))
        return;
    checkTemplate(t);
}

} // namespace

report::Document danfceDocument(const QByteArray& bytes, const PrintSettings& settings)
{
    const xml::Document doc = parseXml(bytes, QStringLiteral("DANFCE"));
    const Nfce n = readNfce(doc);
    // With no path set, or a file that cannot be loaded, the image is null and the emitter block
    // is drawn without a logo.
    const QImage logo = settings.LogotipoEmitente.isEmpty() ? QImage() : QImage(settings.LogotipoEmitente);
    Roll r;
    drawEmitter(r, n, logo);
    // Remembered before the items move the cursor, because the cancellation mark is placed from
    // here once the rest is drawn.
    const double itemsTop = r.y;
    drawItems(r, n);
    drawTotals(r, n);
    drawConsultation(r, n);
    if (!n.cancelProtocol.isEmpty())
        drawCancelled(r, n.cancelProtocol, itemsTop + 2);
    report::Document out;
    out.title = "DANFCE " + n.key;
    out.pages.push_back(r.take());
    return out;
}

void TspdNFCe::ImprimirDanfce(const QString&, const QString& aXml, const QString& aImpressora, const QString& aModelo)
{
    checkDanfceTemplate(aModelo);
    const report::Document doc = danfceDocument(aXml.toUtf8(), danfce_);
    // The document is built before the printer is looked up, so a refused XML is reported ahead of
    // an unknown printer. An empty name skips the lookup and is handed on as it is.
    const QString printer = aImpressora.trimmed();
    if (!printer.isEmpty() && !sys::printerNames().contains(printer))
        throw FiscalError(QStringLiteral("%1 não impresso: impressora \"%2\" não encontrada.").arg(doc.title, printer));
    // The roll goes to the print command as a PDF of its own size (the printer's driver takes the roll).
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/danfce-XXXXXX.pdf"));
    // Opening creates the file and fixes its unique name. It is closed again so that savePdf() can
    // write to it by name; QTemporaryFile deletes it when the function returns or throws.
    if (!file.open())
        throw FiscalError(QStringLiteral("%1 não impresso: o arquivo temporário não pôde ser criado.").arg(doc.title));
    file.close();
    savePdf(doc, file.fileName());
    const sys::ProcessResult result = sys::Desktop::printFile(file.fileName(), printer);
    if (!result.succeeded())
        throw FiscalError(QStringLiteral("Falha ao imprimir %1: %2").arg(doc.title, result.describe()));
}

void TspdNFCe::ExportarDanfce(const QString&, const QString& aXml, const QString& aArquivo, int aFormato,
                              const QString& aModelo)
{
    // Template and format are checked before the XML is read, and the document is complete before
    // savePdf() starts, so a refused note does not touch the target file.
    checkDanfceTemplate(aModelo);
    checkFormat(aFormato);
    savePdf(danfceDocument(aXml.toUtf8(), danfce_), aArquivo);
}

} // namespace fiscal
