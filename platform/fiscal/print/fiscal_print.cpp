/*
 * Turns the XML of a CT-e, or of a correction letter for one, into a laid-out report::Document,
 * and sends such a document to a printer or a PDF file. dacteDocument and cceDocument parse and
 * validate first, then place boxes at absolute coordinates through a Canvas, with a new Canvas for
 * each page. The DACTE drawing functions share one Dacte value and agree on fixed block heights,
 * so a height changed in one of them must also change in the page arithmetic. Rejected input and
 * failed output reach the caller as FiscalError with a message in Portuguese.
 */
#include "platform/fiscal/print/fiscal_print.h"
#include "platform/fiscal/core/fiscal_component.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/print/print_canvas.h"
#include "platform/report/code128.h"
#include "platform/report/document.h"
#include "platform/report/document_output.h"
#include "platform/report/qr_code.h"
#include "platform/report/text_metrics.h"
#include "platform/xml/document.h"
#include "platform/xml/xml_error.h"
#include <QDateTime>
#include <QImage>
#include <QLocale>
#include <QPrinterInfo>
#include <algorithm>
#include <stdexcept>

namespace fiscal {

namespace printing {

// Single source of the typeface: text measured with TextMetrics and text drawn with Canvas::text
// in this code both get their font here, so measured widths and heights agree with what is drawn.
FontSpec font(double size, bool bold)
{
    FontSpec f;
    f.family = QStringLiteral("Arial");
    f.size = size;
    f.bold = bold;
    return f;
}

// Strips punctuation so that masked and unmasked numbers are treated alike. QChar::isDigit also
// accepts decimal digits of other scripts, not just 0 to 9.
QString digits(const QString& s)
{
    QString out;
    for (QChar c : s)
        if (c.isDigit())
            out += c;
    return out;
}

// Chooses the mask by the count of digits: 14 gives 11.222.333/0001-44, 11 gives 111.222.333-44.
// With another count the value comes back exactly as given, punctuation included, so an empty or
// unusual identifier is still printed.
QString cnpjCpf(const QString& value)
{
    const QString d = digits(value);
    if (d.size() == 14)
        return QStringLiteral("%1.%2.%3/%4-%5").arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
    if (d.size() == 11)
        return QStringLiteral("%1.%2.%3-%4").arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 2));
    return value;
}

// Eight digits become 12345-678; a value with another count of digits is returned untouched.
QString cep(const QString& value)
{
    const QString d = digits(value);
    return d.size() == 8 ? d.left(5) + "-" + d.mid(5) : value;
}

// Takes the XML form of a number, with a dot as decimal separator, and gives the Brazilian one:
// "1234.5" with two decimals becomes "1.234,50". Text that is not a number is returned as it is.
QString money(const QString& value, int decimals)
{
    // An absent amount stays blank on paper instead of turning into a printed zero.
    if (value.isEmpty())
        return {};
    bool ok = false;
    const double v = value.toDouble(&ok);
    return ok ? QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', decimals) : value;
}

// Rearranges the characters by position without parsing a date: yyyy-MM-ddThh:mm:ss becomes
// dd/MM/yyyy hh:mm:ss. A UTC offset after the seconds is dropped, so the time shown is the one
// written in the XML, not converted to local time.
QString dateTime(const QString& iso)
{
    // The cuts below reach index 18, so 19 characters are the minimum. Shorter text, or text
    // without the T separator, is returned unchanged.
    if (iso.size() < 19 || iso[10] != QLatin1Char('T'))
        return iso;
    return iso.mid(8, 2) + "/" + iso.mid(5, 2) + "/" + iso.left(4) + " " + iso.mid(11, 8);
}

// Re-expresses a timestamp in the UTC offset of another one without changing the instant:
// 15:00:00+00:00 with a reference at -03:00 becomes 12:00:00-03:00. dateTime drops the offset, so
// this conversion has to come before it.
QString inZoneOf(const QString& iso, const QString& reference)
{
    const QDateTime t = QDateTime::fromString(iso, Qt::ISODate);
    const QDateTime r = QDateTime::fromString(reference, Qt::ISODate);
    // A reference of 19 characters or fewer ends at the seconds and carries no offset of its own.
    // Qt would read it as local time and the result would depend on the machine, so the input is
    // kept as it is.
    if (!t.isValid() || !r.isValid() || reference.size() <= 19)
        return iso;
    return t.toOffsetFromUtc(r.offsetFromUtc()).toString(Qt::ISODate);
}

// Spaces the key for reading: 44 digits give eleven groups of four. If the length is not a
// multiple of four, the last group is simply shorter. Bar codes take the raw key, not this form.
QString keyGroups(const QString& key)
{
    QStringList groups;
    for (int i = 0; i < key.size(); i += 4)
        groups << key.mid(i, 4);
    return groups.join(QLatin1Char(' '));
}

// Translates the parser's XmlError into a FiscalError, so callers deal with one error type for bad
// input. The label in what goes both to the parser and into the message. Exceptions of other types
// pass through.
xml::Document parseXml(const QByteArray& xml, const QString& what)
{
    try {
        return xml::Document::parse(xml, what);
    } catch (const xml::XmlError& e) {
        throw FiscalError(
            QStringLiteral("O XML informado não pôde ser lido (%1): %2").arg(what, QString::fromUtf8(e.what())));
    }
}

// Searches the whole tree for an accepted cancellation event of this key and returns "protocol
// date time", or an empty string if there is none, which the drawing code takes as not cancelled.
// When zoneOf is given, the registration time is first moved to the offset of that timestamp.
QString registeredCancellation(const xml::Node& root, const QString& key, const EventNames& names, const QString& zoneOf)
{
    // An explicit stack replaces recursion, so depth of nesting costs heap and not call stack.
    // Children are pushed in document order and taken from the back, so siblings are visited last
    // to first, and of two matching siblings the later one is returned.
    std::vector<xml::Node> pending{root};
    while (!pending.empty()) {
        xml::Node n = pending.back();
        pending.pop_back();
        if (n.name() == QLatin1String(names.proc) && n.findText("tpEvento") == QLatin1String("110111")) {
            const xml::Node ret = n.find(QLatin1String(names.ret));
            const QString cStat = ret.findText("cStat");
            // The key must match in the event and also in the reply to it. This keeps an event for
            // another document in the same file from marking this one as cancelled.
            const bool sameKey = n.find(QLatin1String(names.event)).findText(QLatin1String(names.key)) == key
                                 && ret.findText(QLatin1String(names.key)) == key;
            // An event with another status is passed over and the walk goes on, so a rejected
            // attempt does not hide an accepted one elsewhere in the tree.
            if (sameKey && (cStat == "135" || cStat == "136" || cStat == "134")) {
                const QString registered = ret.findText("dhRegEvento");
                return ret.findText("nProt") + " " + dateTime(zoneOf.isEmpty() ? registered : inZoneOf(registered, zoneOf));
            }
        }
        for (xml::Node ch = n.firstChild(); ch; ch = ch.next())
            pending.push_back(ch);
    }
    return {};
}

// Looks a payment code up in a fixed table: "03" gives "Cartão de Crédito". A code that is not
// listed is returned itself, so the paper shows the raw code and not a blank. The names hold
// accented letters, hence fromUtf8 for them and the cheaper Latin-1 comparison for the codes.
QString tipoPagamento(const QString& tPag)
{
    static const std::pair<const char*, const char*> names[] = {
        {"01", "Dinheiro"},           {"02", "Cheque"},
        {"03", "Cartão de Crédito"},  {"04", "Cartão de Débito"},
        {"05", "Crédito Loja"},       {"10", "Vale Alimentação"},
        {"11", "Vale Refeição"},      {"12", "Vale Presente"},
        {"13", "Vale Combustível"},   {"14", "Duplicata Mercantil"},
        {"15", "Boleto Bancário"},
        {"16", "Depósito Bancário"},  {"17", "Pagamento Instantâneo (PIX)"},
        {"18", "Transferência bancária, Carteira Digital"},
        {"19", "Programa de fidelidade, Cashback, Crédito Virtual"},
        {"90", "Sem pagamento"},      {"99", "Outros"},
    };
    for (const auto& [code, name] : names)
        if (tPag == QLatin1String(code))
            return QString::fromUtf8(name);
    return tPag;
}

// Same lookup as tipoPagamento, with the table supplied at the call. The first matching entry wins
// and an unlisted code is printed as it stands: with entries 0, 1 and 3, a code "2" comes out as
// "2".
QString pick(const QString& code, std::initializer_list<std::pair<const char*, const char*>> names)
{
    for (const auto& [c, n] : names)
        if (code == QLatin1String(c))
            return QString::fromUtf8(n);
    return code;
}

// Reads a participant into formatted strings. The address element has a different name for each
// role, so the caller passes it in addressName. A null node gives an empty Party, which lets the
// caller draw the labelled box of an absent participant without a special case.
Party party(const xml::Node& n, const QString& addressName)
{
    Party p;
    if (!n)
        return p;
    p.nome = n.child("xNome").text();
    // CNPJ is preferred when the element exists, otherwise CPF is read; cnpjCpf then picks the
    // mask from the digit count.
    p.doc = cnpjCpf(n.child("CNPJ") ? n.child("CNPJ").text() : n.child("CPF").text());
    p.ie = n.child("IE").text();
    p.fone = n.child("fone").text();
    const xml::Node a = n.child(addressName);
    if (a) {
        QStringList street{a.child("xLgr").text(), a.child("nro").text()};
        // Complement and district are joined only when they have text, so a missing one leaves no
        // stray comma in the line.
        if (!a.child("xCpl").text().isEmpty())
            street << a.child("xCpl").text();
        if (!a.child("xBairro").text().isEmpty())
            street << a.child("xBairro").text();
        p.endereco = street.join(QStringLiteral(", "));
        p.municipio = a.child("xMun").text();
        p.cep = cep(a.child("CEP").text());
        p.uf = a.child("UF").text();
        p.pais = a.child("xPais").text();
        if (p.fone.isEmpty())
            p.fone = n.child("fone").text();
    }
    return p;
}

// Draws the box of one participant as five equal rows, some of them shared by two or three fields.
// Row height follows from the box: 17 gives rows of 3.4, 14 gives rows of 2.8. The width fractions
// in a shared row add up to 1.
void drawParty(Canvas& c, const QRectF& box, const QString& caption, const Party& p)
{
    c.rect(box);
    const double lh = box.height() / 5;
    const double x = box.left() + 0.6, w = box.width() - 1.2;
    // Places a label and its value in row i, inside the slice that starts at cx and is cw wide.
    // The label is measured first and the value gets what remains, so a longer caption narrows its
    // value instead of overlapping it.
    auto row = [&](int i, double cx, double cw, const QString& label, const QString& value) {
        const double y = box.top() + i * lh + 0.2;
        const FontSpec lf = font(4.5);
        const double labelW = TextMetrics::width(label, lf) + 0.8;
        c.fitted(QRectF(cx, y + 0.5, labelW, lh), label, 4.5);
        c.fitted(QRectF(cx + labelW, y, cw - labelW, lh - 0.2), value, 6.5);
    };
    row(0, x, w, caption + ":", p.nome);
    row(1, x, w, QStringLiteral("ENDEREÇO:"), p.endereco);
    row(2, x, w * 0.72, QStringLiteral("MUNICÍPIO:"), p.municipio);
    row(2, x + w * 0.72, w * 0.28, QStringLiteral("CEP:"), p.cep);
    row(3, x, w * 0.6, QStringLiteral("CNPJ/CPF:"), p.doc);
    row(3, x + w * 0.6, w * 0.4, QStringLiteral("IE:"), p.ie);
    row(4, x, w * 0.15, QStringLiteral("UF:"), p.uf);
    row(4, x + w * 0.15, w * 0.45, QStringLiteral("PAÍS:"), p.pais);
    row(4, x + w * 0.6, w * 0.4, QStringLiteral("FONE:"), p.fone);
}

// Writes a large word across the page at a fixed height, with an optional smaller line directly
// beneath it. The colour has alpha 70 out of 255, about 27 percent, so fields printed under the
// mark remain readable.
void drawMark(Canvas& c, const QString& mark, const QString& detail)
{
    const FontSpec big = font(40, true);
    const QColor colour(200, 40, 40, 70);
    c.text(QRectF(kLeft, 200, kWidth, report::TextMetrics::lineHeight(big)), mark, big, Qt::AlignHCenter | Qt::AlignTop,
           colour);
    if (!detail.isEmpty()) {
        const FontSpec small = font(12, true);
        c.text(
            QRectF(kLeft, 200 + report::TextMetrics::lineHeight(big), kWidth, report::TextMetrics::lineHeight(small)),
            detail, small, Qt::AlignHCenter | Qt::AlignTop, colour);
    }
}

// Picks at most one mark. Cancellation is tested first, so a cancelled document from the
// homologation environment shows the cancellation and not the other text. The flag feminine sets
// the word ending to agree with the document's name: CANCELADA or CANCELADO.
void drawStateMark(Canvas& c, const QString& cancelProtocol, bool homologation, bool feminine)
{
    const QString ending = feminine ? QStringLiteral("A") : QStringLiteral("O");
    if (!cancelProtocol.isEmpty())
        drawMark(c, "CANCELAD" + ending, "Protocolo de cancelamento: " + cancelProtocol);
    else if (homologation)
        drawMark(c, QStringLiteral("SEM VALOR FISCAL"), "EMITID" + ending + " EM AMBIENTE DE HOMOLOGAÇÃO");
}

} // namespace printing

using namespace printing;

namespace {

// One line of the table of originating documents, already formatted as text. The fields follow the
// order of the printed columns, and dacteDocument fills them by position, so reordering them would
// shift the columns.
struct OriginDoc {
    QString tipo, emitente, numero, chave;
};

// What the drawing functions need from one CT-e: the main nodes of its XML, plus values worked out
// once in dacteDocument.
struct Dacte {
    // prot stays null unless the protocol matches the key and has status 100, so a non-null prot
    // means an authorised document. inf is the infCte element that most lookups start from.
    xml::Node root, cte, inf, ide, emitente, prot;
    QString key;
    bool homologation = false;
    QString cancelProtocol; // set: the CTe was cancelled
    std::vector<OriginDoc> docs;
};

constexpr double kHeaderTop = 29; // below the receipt on the first page
// Both sides of the header must add up to this: 30 + 4 × 6.5 on the left, 10 + 7 + 16 + 7 + 8 + 8
// on the right. The body on the first page and the table on later pages start right after it.
constexpr double kHeaderHeight = 56;
// Used both to draw the rows and to count how many fit. The two must use the same value or the
// page count would no longer match what is drawn.
constexpr double kDocRow = 3.2;

// Emitter, title, number, key bar code, QR code, nature and protocol: repeated on every page.
void drawHeader(Canvas& c, const Dacte& d, double top, int page, int pages, const QImage& logo)
{
    const xml::Node ender = d.emitente.child("enderEmit");
    // Emitter block.
    const QRectF emitter(kLeft, top, 78, 30);
    c.rect(emitter);
    double textLeft = emitter.left() + 1;
    // Without a logo the text starts at the left edge of the emitter box; with one it starts to
    // the right of a 22 × 22 square reserved for the image.
    if (!logo.isNull()) {
        const QRectF logoBox(emitter.left() + 1, emitter.top() + 1, 22, 22);
        // Fits the image in the square without distortion, and the offsets below centre it. A 400
        // × 200 image becomes 22 × 11 and is placed 5.5 below the top of the square.
        const QSizeF s = QSizeF(logo.size()).scaled(logoBox.size(), Qt::KeepAspectRatio);
        c.image(QRectF(logoBox.left() + (logoBox.width() - s.width()) / 2,
                       logoBox.top() + (logoBox.height() - s.height()) / 2, s.width(), s.height()),
                logo);
        textLeft = logoBox.right() + 1;
    }
    const double tw = emitter.right() - textLeft - 1;
    c.fitted(QRectF(textLeft, emitter.top() + 1, tw, 7), d.emitente.child("xNome").text(), 8, true, true,
             Qt::AlignHCenter);
    QStringList address;
    address << ender.child("xLgr").text() + ", " + ender.child("nro").text()
                   + (ender.child("xCpl").text().isEmpty() ? QString() : " " + ender.child("xCpl").text());
    address << ender.child("xBairro").text() + " - " + ender.child("xMun").text() + " - " + ender.child("UF").text()
                   + " - CEP " + cep(ender.child("CEP").text());
    // CNPJ and CPF are joined because an emitter has one or the other, and the missing one adds
    // nothing. cnpjCpf then formats whichever was there.
    address << "CNPJ: " + cnpjCpf(d.emitente.child("CNPJ").text() + d.emitente.child("CPF").text())
                   + "   IE: " + d.emitente.child("IE").text();
    address << "FONE: " + ender.child("fone").text();
    c.fitted(QRectF(textLeft, emitter.top() + 9, tw, 20), address.join('\n'), 6, false, true, Qt::AlignHCenter);

    // Left column under the emitter.
    const double lx = kLeft, lw = 78;
    double y = top + 30;
    const QString tpCTe = d.ide.child("tpCTe").text();
    c.field(QRectF(lx, y, lw, 6.5), QStringLiteral("TIPO DO CT-E"),
            pick(tpCTe, {{"0", "NORMAL"}, {"1", "COMPLEMENTO DE VALORES"}, {"3", "SUBSTITUTO"}}));
    y += 6.5;
    c.field(QRectF(lx, y, lw, 6.5), QStringLiteral("TIPO DO SERVIÇO"),
            pick(d.ide.child("tpServ").text(), {{"0", "NORMAL"},
                                                {"1", "SUBCONTRATAÇÃO"},
                                                {"2", "REDESPACHO"},
                                                {"3", "REDESPACHO INTERMEDIÁRIO"},
                                                {"4", "SERVIÇO VINCULADO A MULTIMODAL"}}));
    y += 6.5;
    // Anything but "1", including an absent element, is printed as NÃO.
    const bool global = d.ide.child("indGlobalizado").text() == QLatin1String("1");
    c.field(QRectF(lx, y, 30, 6.5), QStringLiteral("INDICADOR DO CT-E GLOBALIZADO"),
            global ? QStringLiteral("SIM") : QStringLiteral("NÃO"));
    c.field(QRectF(lx + 30, y, lw - 30, 6.5), QStringLiteral("INF. DO CT-E GLOBALIZADO"),
            d.inf.find("infGlobalizado").findText("xObs"));
    y += 6.5;
    c.field(QRectF(lx, y, lw, 6.5), QStringLiteral("CFOP - NATUREZA DA OPERAÇÃO"),
            d.ide.child("CFOP").text() + " - " + d.ide.child("natOp").text());

    // Title, modal and page.
    const double rx = kLeft + 78, qrW = 30, rw = kWidth - 78 - qrW;
    y = top;
    const QRectF titleBox(rx, y, 44, 10);
    c.rect(titleBox);
    c.text(QRectF(rx, y + 0.5, 44, 4), QStringLiteral("DACTE"), font(9, true), Qt::AlignHCenter | Qt::AlignTop);
    c.fitted(QRectF(rx + 1, y + 4.6, 42, 5),
             QStringLiteral("Documento Auxiliar do Conhecimento de Transporte Eletrônico"), 5.5, false, true,
             Qt::AlignHCenter);
    // The title takes 44 and the page number 14; this box gets the rest of rw. The text can be
    // constant because dacteDocument refuses a modal other than 01 before drawing starts.
    c.field(QRectF(rx + 44, y, rw - 44 - 14, 10), QStringLiteral("MODAL"), QStringLiteral("RODOVIÁRIO"), 8, false,
            Qt::AlignHCenter);
    c.field(QRectF(rx + rw - 14, y, 14, 10), QStringLiteral("FL"), QStringLiteral("%1/%2").arg(page).arg(pages), 8,
            false, Qt::AlignHCenter);
    y += 10;
    c.field(QRectF(rx, y, 11, 7), QStringLiteral("MODELO"), d.ide.child("mod").text(), 7, false, Qt::AlignHCenter);
    c.field(QRectF(rx + 11, y, 10, 7), QStringLiteral("SÉRIE"), d.ide.child("serie").text(), 7, false,
            Qt::AlignHCenter);
    c.field(QRectF(rx + 21, y, 19, 7), QStringLiteral("NÚMERO"), d.ide.child("nCT").text(), 7, false, Qt::AlignHCenter);
    c.field(QRectF(rx + 40, y, 27, 7), QStringLiteral("DATA E HORA DE EMISSÃO"), dateTime(d.ide.child("dhEmi").text()),
            6.5, false, Qt::AlignHCenter);
    // The four boxes before this one use 11 + 10 + 19 + 27 = 67, and this one takes what is left
    // of the row.
    c.field(QRectF(rx + 67, y, rw - 67, 7), QStringLiteral("INSC. SUFRAMA DESTINATÁRIO"),
            d.inf.child("dest").child("ISUF").text());
    y += 7;
    c.rect(QRectF(rx, y, rw, 16));
    // The bar code encodes the key without separators; the grouped form below it is for people to
    // read.
    c.barcode128(QRectF(rx + 1, y + 0.5, rw - 2, 15), d.key);
    y += 16;
    c.field(QRectF(rx, y, rw, 7), QStringLiteral("CHAVE DE ACESSO"), keyGroups(d.key), 7.5, false, Qt::AlignHCenter);
    y += 7;
    c.rect(QRectF(rx, y, rw, 8));
    // In homologation the notice takes the place of the consultation address, so the box has the
    // same height in both cases.
    if (d.homologation)
        c.fitted(QRectF(rx + 1, y + 1.5, rw - 2, 6),
                 QStringLiteral("EMITIDO EM AMBIENTE DE HOMOLOGAÇÃO – SEM VALOR FISCAL"), 7, true, true,
                 Qt::AlignHCenter);
    else
        c.fitted(QRectF(rx + 1, y + 2, rw - 2, 5), QStringLiteral("Consulta em http://www.cte.fazenda.gov.br/portal"),
                 8, true, false, Qt::AlignHCenter);
    y += 8;
    QString protocol;
    // Left blank for a homologation document without a protocol. Other documents reach this point
    // with one, since dacteDocument rejects them otherwise.
    if (d.prot)
        protocol = d.prot.findText("nProt") + " " + dateTime(d.prot.findText("dhRecbto"));
    c.field(QRectF(rx, y, rw, 8), QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO"), protocol, 7.5, false,
            Qt::AlignHCenter);

    // QR code of the CTe.
    const QRectF qrBox(kRight - qrW, top, qrW, kHeaderHeight);
    c.rect(qrBox);
    // The QR text is not inside infCte but elsewhere under the CTe element, so the search starts
    // at the parent. The code is a square of side qrW at the top of a box that spans the full
    // header height.
    c.qr(QRectF(qrBox.left(), qrBox.top() + 1, qrW, qrW), d.inf.parent().find("qrCodCTe").text());
}

void drawReceipt(Canvas& c, const Dacte& d)
{
    const double top = kMargin;
    c.title(top, 4,
            QStringLiteral("DECLARO QUE RECEBI OS VOLUMES DESTE CONHECIMENTO EM PERFEITO ESTADO PELO QUE DOU POR "
                           "CUMPRIDO O PRESENTE CONTRATO DE TRANSPORTE"));
    const double y = top + 4, h = 16;
    c.field(QRectF(kLeft, y, 60, h / 2), QStringLiteral("NOME"), {});
    c.field(QRectF(kLeft, y + h / 2, 60, h / 2), QStringLiteral("RG"), {});
    c.rect(QRectF(kLeft + 60, y, 56, h));
    c.fitted(QRectF(kLeft + 60, y + h - 3, 56, 3), QStringLiteral("ASSINATURA/CARIMBO"), 4.5, false, false,
             Qt::AlignHCenter);
    c.field(QRectF(kLeft + 116, y, 45, h / 2), QStringLiteral("TÉRMINO DA PRESTAÇÃO - DATA/HORA"), {});
    c.field(QRectF(kLeft + 116, y + h / 2, 45, h / 2), QStringLiteral("INÍCIO DA PRESTAÇÃO - DATA/HORA"), {});
    // The boxes to the left use 60 + 56 + 45 = 161; the number and series take the remaining
    // width.
    c.field(QRectF(kLeft + 161, y, kWidth - 161, h / 2), QStringLiteral("CT-E Nº DOCUMENTO"), d.ide.child("nCT").text(),
            7, false, Qt::AlignHCenter);
    c.field(QRectF(kLeft + 161, y + h / 2, kWidth - 161, h / 2), QStringLiteral("SÉRIE"), d.ide.child("serie").text(),
            7, false, Qt::AlignHCenter);
    // Cut line.
    for (double x = kLeft; x < kRight; x += 2)
        c.line(x, y + h + 1, std::min(x + 1, kRight), y + h + 1, 0.15);
}

// Two columns of documents from y to bottom; returns how many were drawn.
size_t drawDocs(Canvas& c, const std::vector<OriginDoc>& docs, size_t from, double y, double bottom)
{
    c.title(y, 3.5, QStringLiteral("DOCUMENTOS ORIGINÁRIOS"));
    y += 3.5;
    const double half = kWidth / 2;
    // Widths of the first three columns in each half. The key column has no entry because it gets
    // the rest of the half, and that sum is repeated for captions and rows.
    const double cols[] = {9, 22, 13};
    for (int side = 0; side < 2; ++side) {
        double x = kLeft + side * half;
        const char* const captions[] = {"TP DOC.", "CNPJ/CPF EMITENTE", "SÉRIE/Nº DOC.", "CHAVE DE ACESSO"};
        for (int i = 0; i < 4; ++i) {
            const double w = i < 3 ? cols[i] : half - cols[0] - cols[1] - cols[2];
            c.fitted(QRectF(x + 0.5, y + 0.4, w - 1, 3), QString::fromUtf8(captions[i]), 4.5, false, false,
                     Qt::AlignLeft, 3.5);
            x += w;
        }
    }
    y += 3.5;
    // y has moved past the title and the captions by now, so the frame goes back 3.5 to enclose
    // the caption line too.
    c.rect(QRectF(kLeft, y - 3.5, kWidth, bottom - y + 3.5));
    c.line(kLeft + half, y - 3.5, kLeft + half, bottom);
    // Fractions of a row are cut off, so the last row cannot cross the bottom edge: 21 of space
    // gives 6 rows. dacteDocument counts capacity with the same division.
    const int rows = int((bottom - y) / kDocRow);
    size_t i = from;
    // The left half is filled from top to bottom before the right one starts. The index i runs on
    // across both halves, so the second begins where the first stopped. With no documents left,
    // just the title, captions and frame are drawn.
    for (int side = 0; side < 2; ++side)
        for (int r = 0; r < rows && i < docs.size(); ++r, ++i) {
            const OriginDoc& doc = docs[i];
            double x = kLeft + side * half;
            const double ry = y + r * kDocRow;
            const QString values[] = {doc.tipo, doc.emitente, doc.numero, doc.chave};
            for (int k = 0; k < 4; ++k) {
                const double w = k < 3 ? cols[k] : half - cols[0] - cols[1] - cols[2];
                c.fitted(QRectF(x + 0.5, ry + 0.2, w - 1, kDocRow - 0.2), values[k], 6.5, false, false, Qt::AlignLeft,
                         5);
                x += w;
            }
            // Dotted divider between items.
            for (double dx = kLeft + side * half + 0.5; dx < kLeft + (side + 1) * half - 0.5; dx += 1.2)
                c.line(dx, ry + kDocRow, dx + 0.4, ry + kDocRow, 0.1);
        }
    return i - from;
}

// Draws the blocks between header and document table from top to bottom. The steps of y add up to
// 98: 7, 17, 17, 14, 7, 7, 3.5, 15, 3.5 and a last row of 7. dacteDocument repeats these heights
// in firstDocsTop, so a changed block must be changed there as well.
void drawBody(Canvas& c, const Dacte& d, double y)
{
    const xml::Node norm = d.inf.child("infCTeNorm");
    c.field(QRectF(kLeft, y, kWidth / 2, 7), QStringLiteral("INÍCIO DA PRESTAÇÃO"),
            d.ide.child("UFIni").text() + " - " + d.ide.child("xMunIni").text());
    c.field(QRectF(kLeft + kWidth / 2, y, kWidth / 2, 7), QStringLiteral("TÉRMINO DA PRESTAÇÃO"),
            d.ide.child("UFFim").text() + " - " + d.ide.child("cMunFim").text() + " - " + d.ide.child("xMunFim").text());
    y += 7;
    // The four participants are read before drawing because the taker below may be one of them.
    // Those absent from the XML still get a box with labels, which keeps the layout fixed.
    const Party rem = party(d.inf.child("rem"), "enderReme");
    const Party dest = party(d.inf.child("dest"), "enderDest");
    const Party exped = party(d.inf.child("exped"), "enderExped");
    const Party receb = party(d.inf.child("receb"), "enderReceb");
    const double half = kWidth / 2;
    drawParty(c, QRectF(kLeft, y, half, 17), QStringLiteral("REMETENTE"), rem);
    drawParty(c, QRectF(kLeft + half, y, half, 17), QStringLiteral("DESTINATÁRIO"), dest);
    y += 17;
    drawParty(c, QRectF(kLeft, y, half, 17), QStringLiteral("EXPEDIDOR"), exped);
    drawParty(c, QRectF(kLeft + half, y, half, 17), QStringLiteral("RECEBEDOR"), receb);
    y += 17;

    // Taker: toma4 has its own data, toma3 names one of the parties.
    Party toma;
    if (const xml::Node t4 = d.ide.child("toma4"))
        toma = party(t4, "enderToma");
    else {
        // The code order differs from the order on paper: 2 is the receiver (receb) and 3 the
        // addressee (dest). Another code, or none, leaves the taker's box with labels alone.
        const QString t = d.ide.child("toma3").child("toma").text();
        toma = t == "0" ? rem : t == "1" ? exped : t == "2" ? receb : t == "3" ? dest : Party{};
    }
    drawParty(c, QRectF(kLeft, y, kWidth, 14), QStringLiteral("TOMADOR DO SERVIÇO"), toma);
    y += 14;

    // Cargo.
    const xml::Node carga = norm.child("infCarga");
    c.field(QRectF(kLeft, y, 80, 7), QStringLiteral("PRODUTO PREDOMINANTE"), carga.child("proPred").text());
    c.field(QRectF(kLeft + 80, y, 76, 7), QStringLiteral("OUTRAS CARACTERÍSTICAS DA CARGA"),
            carga.child("xOutCat").text());
    c.field(QRectF(kLeft + 156, y, kWidth - 156, 7), QStringLiteral("VALOR TOTAL DA CARGA"),
            money(carga.child("vCarga").text()), 7, false, Qt::AlignRight);
    y += 7;
    // Each variable fills one box of the quantity row and stays blank if no infQ entry supplies
    // it. When two entries belong to the same box, the later one replaces the earlier.
    QString bruto, base, aferido, cubagem, volumes;
    for (const xml::Node& q : carga.children("infQ")) {
        const QString unit = q.child("cUnid").text();
        const QString kind = q.child("tpMed").text().toUpper();
        double v = q.child("qCarga").text().toDouble();
        // The weight boxes are labelled in KG, so quantities with unit 02 are scaled: 2.5 becomes
        // 2500 and prints as 2.500,000.
        if (unit == "02")
            v *= 1000;
        // The number goes back to text with a dot because money expects the XML form. Cubage keeps
        // four decimals, weights three.
        const QString shown = money(QString::number(v, 'f', 4), unit == "00" ? 4 : 3);
        if (unit == "00")
            cubagem = shown;
        else if (unit == "01" || unit == "02") {
            // The type of a weight is recognised by a word in its free-text description, compared
            // in capitals. BASE is tested before AFERIDO, and a description with neither word
            // counts as gross weight.
            if (kind.contains("BASE"))
                base = shown;
            else if (kind.contains("AFERIDO"))
                aferido = shown;
            else
                bruto = shown;
        } else
            volumes = money(q.child("qCarga").text(), 0) + " " + q.child("tpMed").text();
    }
    c.fill(QRectF(kLeft, y, 10, 7), shade());
    c.rect(QRectF(kLeft, y, 10, 7));
    c.fitted(QRectF(kLeft + 0.5, y + 1, 9, 6), QStringLiteral("QTD CARGA"), 4.5, true, true);
    // Five equal boxes share the width left by the 10 wide caption cell.
    const double qw = (kWidth - 10) / 5;
    const QString qCaps[] = {"PESO BRUTO (KG)", "PESO BASE CÁLCULO (KG)", "PESO AFERIDO (KG)", "CUBAGEM (M³)",
                             "QUANTIDADE DE VOLUMES (UND)"};
    const QString qVals[] = {bruto, base, aferido, cubagem, volumes};
    for (int i = 0; i < 5; ++i)
        c.field(QRectF(kLeft + 10 + i * qw, y, qw, 7), qCaps[i], qVals[i], 7, false, Qt::AlignRight);
    y += 7;

    // Service components: four columns of name and value, then the totals.
    c.title(y, 3.5, QStringLiteral("COMPONENTES DO VALOR DA PRESTAÇÃO DO SERVIÇO"));
    y += 3.5;
    const double compH = 15, totalW = 40, colW = (kWidth - totalW) / 4;
    const std::vector<xml::Node> comps = d.inf.child("vPrest").children("Comp");
    // The caption uses 3 of the 15 height, which leaves four rows of 3. With four columns that
    // makes 16 slots.
    const int perCol = int((compH - 3) / 3);
    for (int col = 0; col < 4; ++col) {
        const QRectF box(kLeft + col * colW, y, colW, compH);
        c.rect(box);
        c.fitted(QRectF(box.left() + 0.5, y + 0.3, colW / 2, 2.5), QStringLiteral("NOME"), 4.5);
        c.fitted(QRectF(box.left() + colW / 2, y + 0.3, colW / 2 - 0.5, 2.5), QStringLiteral("VALOR"), 4.5, false,
                 false, Qt::AlignRight);
        for (int r = 0; r < perCol; ++r) {
            // Components run down a column before moving to the next: index 5 is column 1, row 1.
            // The break ends just the current column, so the later columns still get their frame
            // and captions.
            const size_t i = size_t(col * perCol + r);
            if (i >= comps.size())
                break;
            const double ry = y + 3 + r * 3;
            c.fitted(QRectF(box.left() + 0.5, ry, colW * 0.62, 3), comps[i].child("xNome").text(), 6.5);
            c.fitted(QRectF(box.left() + colW * 0.62, ry, colW * 0.38 - 0.5, 3), money(comps[i].child("vComp").text()),
                     6.5, false, false, Qt::AlignRight);
        }
    }
    c.field(QRectF(kRight - totalW, y, totalW, compH / 2), QStringLiteral("VALOR TOTAL DA PRESTAÇÃO DO SERVIÇO"),
            money(d.inf.child("vPrest").child("vTPrest").text()), 8, false, Qt::AlignRight);
    c.field(QRectF(kRight - totalW, y + compH / 2, totalW, compH / 2), QStringLiteral("VALOR A RECEBER"),
            money(d.inf.child("vPrest").child("vRec").text()), 8, false, Qt::AlignRight);
    y += compH;

    // Taxes: the first ICMS group holds the situation.
    c.title(y, 3.5, QStringLiteral("INFORMAÇÕES RELATIVAS AO IMPOSTO"));
    y += 3.5;
    const xml::Node icms = d.inf.child("imp").child("ICMS").firstChild();
    QString cst = icms.child("CST").text();
    // For these two groups the text follows from the element name; for the others it comes from
    // the CST code, and pick prints an unlisted code as it is.
    if (icms.name() == QLatin1String("ICMSSN"))
        cst = QStringLiteral("SIMPLES NACIONAL");
    else if (icms.name() == QLatin1String("ICMSOutraUF"))
        cst = "90 - ICMS OUTRA UF";
    else
        cst = pick(cst, {{"00", "00 - TRIBUTAÇÃO NORMAL DO ICMS"},
                         {"20", "20 - TRIBUTAÇÃO COM BC REDUZIDA DO ICMS"},
                         {"40", "40 - ICMS ISENÇÃO"},
                         {"41", "41 - ICMS NÃO TRIBUTADA"},
                         {"51", "51 - ICMS DIFERIDO"},
                         {"60", "60 - ICMS COBRADO POR SUBSTITUIÇÃO TRIBUTÁRIA"},
                         {"90", "90 - ICMS OUTROS"}});
    // The tax groups give the same quantity different element names. This returns the text of the
    // first name in the list that exists in the group, so the order of the list sets the priority.
    // If none exists the result is empty, and money keeps it blank.
    auto anyOf = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (icms.child(n))
                return icms.child(n).text();
        return QString();
    };
    c.field(QRectF(kLeft, y, 76, 7), QStringLiteral("CLASSIFICAÇÃO TRIBUTÁRIA DO SERVIÇO"), cst);
    const double tw = (kWidth - 76) / 4;
    c.field(QRectF(kLeft + 76, y, tw, 7), QStringLiteral("BASE DE CÁLCULO"),
            money(anyOf({"vBC", "vBCSTRet", "vBCOutraUF"})), 7, false, Qt::AlignRight);
    c.field(QRectF(kLeft + 76 + tw, y, tw, 7), QStringLiteral("ALÍQUOTA DO ICMS"),
            money(anyOf({"pICMS", "pICMSSTRet", "pICMSOutraUF"})), 7, false, Qt::AlignRight);
    c.field(QRectF(kLeft + 76 + 2 * tw, y, tw, 7), QStringLiteral("VALOR DO ICMS"),
            money(anyOf({"vICMS", "vICMSSTRet", "vICMSOutraUF"})), 7, false, Qt::AlignRight);
    c.field(QRectF(kLeft + 76 + 3 * tw, y, tw, 7), QStringLiteral("% RED. BC. CALC."),
            money(anyOf({"pRedBC", "pRedBCOutraUF"})), 7, false, Qt::AlignRight);
}

// Draws the blocks under the document table on the first page: 15.5 for observations, 10.5 for the
// road transport data, then two boxes down to the bottom margin. dacteDocument reserves 48 in
// total, which leaves 22 for the last pair.
void drawFooter(Canvas& c, const Dacte& d, double y)
{
    const xml::Node compl_ = d.inf.child("compl");
    // General, contributor and tax authority observations go into one text separated by bars,
    // since they share a single box of fixed size.
    QStringList obs;
    if (!compl_.child("xObs").text().isEmpty())
        obs << compl_.child("xObs").text();
    for (const xml::Node& o : compl_.children("ObsCont"))
        obs << o.attribute("xCampo") + ": " + o.child("xTexto").text();
    for (const xml::Node& o : compl_.children("ObsFisco"))
        obs << o.attribute("xCampo") + ": " + o.child("xTexto").text();
    c.title(y, 3.5, QStringLiteral("OBSERVAÇÕES GERAIS"));
    c.rect(QRectF(kLeft, y + 3.5, kWidth, 12));
    c.fitted(QRectF(kLeft + 1, y + 4, kWidth - 2, 11), obs.join(QStringLiteral(" | ")), 6.5, false, true);
    y += 15.5;
    c.title(y, 3.5, QStringLiteral("INFORMAÇÕES ESPECÍFICAS DO MODAL RODOVIÁRIO"));
    c.field(QRectF(kLeft, y + 3.5, 50, 7), QStringLiteral("RNTRC DA EMPRESA"),
            d.inf.find("rodo").child("RNTRC").text());
    // The sentence is passed as the caption with an empty value, so the legal notice looks like a
    // field without content.
    c.field(QRectF(kLeft + 50, y + 3.5, kWidth - 50, 7),
            QStringLiteral("ESTE CONHECIMENTO DE TRANSPORTE ATENDE À LEGISLAÇÃO DE TRANSPORTE RODOVIÁRIO EM VIGOR"),
            {});
    y += 10.5;
    // The last two boxes take whatever height remains, so they end at the bottom margin even if
    // the blocks above change. Their widths split the page 62 to 38.
    const double h = kPageH - kMargin - y;
    c.title(y, 3.5, QStringLiteral("USO EXCLUSIVO DO EMISSOR DO CT-E"), kLeft, kWidth * 0.62);
    c.rect(QRectF(kLeft, y + 3.5, kWidth * 0.62, h - 3.5));
    c.title(y, 3.5, QStringLiteral("RESERVADO AO FISCO"), kLeft + kWidth * 0.62, kWidth * 0.38);
    c.rect(QRectF(kLeft + kWidth * 0.62, y + 3.5, kWidth * 0.38, h - 3.5));
}

} // namespace

// Builds the DACTE in four steps: check that the XML is a printable CT-e, gather its originating
// documents, work out the number of pages, then draw them. The checks come first, so a rejected
// document throws before a page exists. The parsed doc is declared before d and so outlives the
// nodes that d holds.
report::Document dacteDocument(const QByteArray& bytes, const PrintSettings& settings)
{
    xml::Document doc = parseXml(bytes, QStringLiteral("DACTE"));
    Dacte d;
    d.root = doc.root();
    // The file may have CTe as its root or wrap it together with protocol and events; both forms
    // are accepted.
    d.cte = d.root.name() == QLatin1String("CTe") ? d.root : d.root.find("CTe");
    d.inf = d.cte ? d.cte.child("infCte") : xml::Node();
    if (!d.inf || d.inf.child("ide").isNull())
        throw FiscalError(QStringLiteral("O XML informado não é um CT-e (elemento infCte não encontrado)."));
    d.ide = d.inf.child("ide");
    if (d.ide.child("modal").text() != QLatin1String("01"))
        throw FiscalError(QStringLiteral("DACTE: modal %1 não suportado; só o rodoviário (01) é impresso.")
                              .arg(d.ide.child("modal").text()));
    d.emitente = d.inf.child("emit");
    // The Id attribute is the access key behind a three-letter prefix, which is cut off here. The
    // bare key is needed for comparing with protocol and events.
    d.key = d.inf.attribute("Id").mid(3);
    d.homologation = d.ide.child("tpAmb").text() == QLatin1String("2");
    const xml::Node prot = d.root.find("protCTe");
    // A protocol counts when it names this key and has status 100. One that belongs to another
    // document, or that reports a different status, is treated as absent.
    if (prot && prot.findText("chCTe") == d.key && prot.findText("cStat") == QLatin1String("100"))
        d.prot = prot;
    // Homologation documents may be printed without a protocol, because they carry the notice that
    // they have no fiscal value.
    if (!d.prot && !d.homologation)
        throw FiscalError(QStringLiteral("O CT-e %1 não tem protocolo de autorização de uso (protCTe com cStat 100): "
                                         "o DACTE só é impresso de um CT-e autorizado.")
                              .arg(d.key));
    d.cancelProtocol = registeredCancellation(d.root, d.key, {"procEventoCTe", "eventoCTe", "retEventoCTe", "chCTe"});

    const xml::Node infDoc = d.inf.child("infCTeNorm").child("infDoc");
    // Paper invoices and other documents in infDoc are listed here without an issuer of their own,
    // so the sender's number is printed for them.
    const QString remDoc = cnpjCpf(d.inf.child("rem").child("CNPJ").text() + d.inf.child("rem").child("CPF").text());
    for (xml::Node n = infDoc.firstChild(); n; n = n.next()) {
        OriginDoc o;
        if (n.name() == QLatin1String("infNFe")) {
            const QString k = n.child("chave").text();
            // The key has fixed positions: 14 characters of issuer from index 6, series at 22 and
            // number at 25. Conversion to integers drops leading zeros, so "001" and "000012345"
            // print as 1/12345.
            const QString number =
                QString::number(k.mid(22, 3).toInt()) + "/" + QString::number(k.mid(25, 9).toLongLong());
            o = {QStringLiteral("NF-E"), cnpjCpf(k.mid(6, 14)), number, k};
        } else if (n.name() == QLatin1String("infNF")) {
            o = {"NF " + n.child("mod").text(), remDoc, n.child("serie").text() + "/" + n.child("nDoc").text(), {}};
        } else if (n.name() == QLatin1String("infOutros")) {
            // These documents have no access key, so their description is put in the key column,
            // which is the widest one in the table's data.
            const QString tp = n.child("tpDoc").text();
            o = {pick(tp, {{"00", "DECLARAÇÃO"},
                           {"10", "DUTOVIÁRIO"},
                           {"59", "CF-E SAT"},
                           {"65", "NFC-E"},
                           {"99", "OUTROS"}}),
                 remDoc, n.child("nDoc").text(), n.child("descOutros").text()};
        } else
            continue;
        d.docs.push_back(o);
    }

    // A complement of values lists the CTe it complements.
    for (const xml::Node& comp : d.inf.children("infCteComp")) {
        // The key of a CT-e has issuer, series and number at the same positions as that of an
        // invoice, so the same cuts apply.
        const QString k = comp.child("chCTe").text();
        d.docs.push_back({QStringLiteral("CT-E COMPL."), cnpjCpf(k.mid(6, 14)),
                          QString::number(k.mid(22, 3).toInt()) + "/" + QString::number(k.mid(25, 9).toLongLong()), k});
    }

    // QImage is null both for an empty path and for a file it cannot load. drawHeader then leaves
    // the logo out, so a bad path does not stop printing.
    const QImage logo = settings.LogotipoEmitente.isEmpty() ? QImage() : QImage(settings.LogotipoEmitente);

    // First page: receipt, header, body, documents, footer. Further pages: header and documents.
    const double firstDocsTop = kHeaderTop + kHeaderHeight + 7 + 34 + 14 + 14 + 3.5 + 15 + 3.5 + 7;
    // The three parts of drawFooter, 48 in total. The document table on the first page ends where
    // this space begins.
    const double footerHeight = 15.5 + 10.5 + 22;
    const double firstBottom = kPageH - kMargin - footerHeight;
    // Capacity of a table between two heights, by the same rule as drawDocs: 7 for title and
    // captions, then whole rows in two halves. A span of 40 leaves 33, which is 10 rows and so 20
    // documents.
    auto rowsOn = [](double top, double bottom) { return 2 * size_t((bottom - top - 7) / kDocRow); };
    const size_t firstRows = rowsOn(firstDocsTop, firstBottom);
    const size_t nextRows = rowsOn(kMargin + kHeaderHeight + 1, kPageH - kMargin);
    int pages = 1;
    // Rounds up, so a partly filled last page is counted: 5 documents left over with room for 4 a
    // page give (5 + 3) / 4 = 2 more pages. The total has to be known beforehand because the
    // header on each page prints it.
    if (d.docs.size() > firstRows)
        pages += int((d.docs.size() - firstRows + nextRows - 1) / nextRows);

    report::Document out;
    out.title = "DACTE " + d.key;
    // Index of the next document to print. Each drawDocs call starts there and returns how many it
    // placed, which carries the list from page to page.
    size_t drawn = 0;
    for (int p = 1; p <= pages; ++p) {
        report::Page page;
        page.size = QSizeF(kPageW, kPageH);
        Canvas c(page, kLeft, kWidth);
        if (p == 1) {
            drawReceipt(c, d);
            drawHeader(c, d, kHeaderTop, p, pages, logo);
            drawBody(c, d, kHeaderTop + kHeaderHeight);
            drawn += drawDocs(c, d.docs, drawn, firstDocsTop, firstBottom);
            drawFooter(c, d, firstBottom);
        } else {
            drawHeader(c, d, kMargin, p, pages, logo);
            drawn += drawDocs(c, d.docs, drawn, kMargin + kHeaderHeight + 1, kPageH - kMargin);
        }
        // Drawn last so that the mark lies over the content, and on each page so that a loose
        // sheet still shows its state. It has to come before the page is moved into the result,
        // since the canvas was built on that page.
        drawStateMark(c, d.cancelProtocol, d.homologation, false);
        out.pages.push_back(std::move(page));
    }
    return out;
}

// Lays out a correction letter on one page: identification, a table of corrections whose rows grow
// with their text, then the conditions of use. From the table on, positions depend on measured
// text, unlike the fixed blocks of the DACTE.
report::Document cceDocument(const QByteArray& bytes)
{
    xml::Document doc = parseXml(bytes, QStringLiteral("carta de correção"));
    const xml::Node root = doc.root();
    const xml::Node inf = root.find("infEvento");
    const xml::Node det = root.find("evCCeCTe");
    // Both the event envelope and the correction group must be there, and the event type must be
    // 110110, so other CT-e events are refused here and not printed as an incomplete letter.
    if (!inf || !det || inf.findText("tpEvento") != QLatin1String("110110"))
        throw FiscalError(QStringLiteral("O XML informado não é uma carta de correção de CT-e (evento 110110)."));
    // The reply with the registration is optional. Without it the letter is still produced, with
    // its protocol and status left empty.
    const xml::Node ret = root.find("retEventoCTe");
    const QString key = inf.child("chCTe").text();
    const bool homologation = inf.child("tpAmb").text() == QLatin1String("2");

    report::Document out;
    out.title = "CCe " + key;
    report::Page page;
    page.size = QSizeF(kPageW, kPageH);
    Canvas c(page, kLeft, kWidth);
    double y = kMargin;
    c.rect(QRectF(kLeft, y, kWidth, 14));
    c.text(QRectF(kLeft, y + 1.5, kWidth, 6), QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA"), font(12, true),
           Qt::AlignHCenter | Qt::AlignTop);
    c.fitted(QRectF(kLeft, y + 8, kWidth, 5), QStringLiteral("Conhecimento de Transporte Eletrônico - CT-e"), 8, false,
             false, Qt::AlignHCenter);
    y += 14;
    c.field(QRectF(kLeft, y, kWidth, 8), QStringLiteral("CHAVE DE ACESSO DO CT-E"), keyGroups(key), 9, false,
            Qt::AlignHCenter);
    y += 8;
    const QString emitter = inf.child("CNPJ").text() + inf.child("CPF").text();
    // Model, series and number are not read from fields of their own but cut from the key at
    // indexes 20, 22 and 25; leading zeros go away in the last two.
    const QString model = key.mid(20, 2), serie = QString::number(key.mid(22, 3).toInt()),
                  number = QString::number(key.mid(25, 9).toLongLong());
    c.field(QRectF(kLeft, y, 60, 8), QStringLiteral("CNPJ/CPF DO EMITENTE"), cnpjCpf(emitter));
    c.field(QRectF(kLeft + 60, y, 20, 8), QStringLiteral("MODELO"), model, 7, false, Qt::AlignHCenter);
    c.field(QRectF(kLeft + 80, y, 20, 8), QStringLiteral("SÉRIE"), serie, 7, false, Qt::AlignHCenter);
    c.field(QRectF(kLeft + 100, y, 30, 8), QStringLiteral("NÚMERO DO CT-E"), number, 7, false, Qt::AlignHCenter);
    c.field(QRectF(kLeft + 130, y, kWidth - 130, 8), QStringLiteral("ÓRGÃO"), inf.child("cOrgao").text());
    y += 8;
    c.field(QRectF(kLeft, y, 40, 8), QStringLiteral("SEQUÊNCIA DO EVENTO"), inf.child("nSeqEvento").text(), 7, false,
            Qt::AlignHCenter);
    c.field(QRectF(kLeft + 40, y, 50, 8), QStringLiteral("DATA E HORA DO EVENTO"),
            dateTime(inf.child("dhEvento").text()));
    c.field(QRectF(kLeft + 90, y, 56, 8), QStringLiteral("PROTOCOLO DE REGISTRO"), ret.findText("nProt"));
    c.field(QRectF(kLeft + 146, y, kWidth - 146, 8), QStringLiteral("DATA E HORA DO REGISTRO"),
            dateTime(ret.findText("dhRegEvento")));
    y += 8;
    // The check on ret avoids printing a lone dash when there is no reply to describe.
    c.field(QRectF(kLeft, y, kWidth, 8), QStringLiteral("SITUAÇÃO"),
            ret ? ret.findText("cStat") + " - " + ret.findText("xMotivo") : QString());
    y += 10;

    c.title(y, 4, QStringLiteral("CORREÇÕES"));
    y += 4;
    const double cols[] = {40, 40, 96, 20};
    const char* const caps[] = {"GRUPO ALTERADO", "CAMPO ALTERADO", "VALOR ALTERADO", "ITEM"};
    double x = kLeft;
    for (int i = 0; i < 4; ++i) {
        c.field(QRectF(x, y, cols[i], 4), QString::fromUtf8(caps[i]), {});
        x += cols[i];
    }
    y += 4;
    for (const xml::Node& corr : det.children("infCorrecao")) {
        const QString value = corr.child("valorAlterado").text();
        // The row is as high as the wrapped new value needs, with 4 as the minimum. Wrapping is
        // measured at the column width less 1.2, the same width the text gets below, so the line
        // count matches. The other three columns do not affect the height.
        const double h = std::max(
            4.0, (TextMetrics::wrap(value, font(7), cols[2] - 1.2).size()) * TextMetrics::lineHeight(font(7)) + 1);
        const QString vals[] = {corr.child("grupoAlterado").text(), corr.child("campoAlterado").text(), value,
                                corr.child("nroItemAlterado").text()};
        x = kLeft;
        for (int i = 0; i < 4; ++i) {
            // Each cell gets its own frame of the common height h, so the borders line up even
            // when one cell has several lines.
            c.rect(QRectF(x, y, cols[i], h));
            c.fitted(QRectF(x + 0.6, y + 0.4, cols[i] - 1.2, h - 0.4), vals[i], 7, false, i == 2);
            x += cols[i];
        }
        y += h;
        if (y > kPageH - 60)
            break;
    }
    y += 4;
    c.title(y, 4, QStringLiteral("CONDIÇÕES DE USO"));
    y += 4;
    const QString cond = det.child("xCondUso").text();
    // The height is measured from the text before the frame is drawn, so the box fits the wording
    // found in the XML. The extra 2 is for padding.
    const double ch = TextMetrics::wrap(cond, font(7), kWidth - 2).size() * TextMetrics::lineHeight(font(7)) + 2;
    c.rect(QRectF(kLeft, y, kWidth, ch));
    c.fitted(QRectF(kLeft + 1, y + 1, kWidth - 2, ch), cond, 7, false, true);
    // The cancellation text is passed empty, so the sole mark that can appear on a letter is the
    // homologation one.
    drawStateMark(c, {}, homologation, false);
    out.pages.push_back(std::move(page));
    return out;
}

// Rejects a named template up front, since the layouts here are drawn in code and a name would
// have no effect. A string of spaces counts as empty and is accepted.
void checkTemplate(const QString& templateName)
{
    if (!templateName.trimmed().isEmpty())
        throw FiscalError(QStringLiteral("Modelo de impressão \"%1\" não suportado: o documento é impresso com o "
                                         "leiaute próprio do componente (deixe o modelo vazio).")
                              .arg(templateName));
}

// Guards the export call: a value other than 1 throws, so a request for another format does not
// quietly produce a PDF.
void checkFormat(int format)
{
    if (format != 1)
        throw FiscalError(QStringLiteral("Formato de exportação %1 não suportado: só o formato 1 (PDF).").arg(format));
}

// Prints on the named printer, or on the system default when the name is empty. The printer is
// looked up before output starts, so a missing one gives a clear message that names the document.
void printDocument(const report::Document& doc, const QString& printer)
{
    const QPrinterInfo info = printer.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(printer);
    if (info.isNull())
        throw FiscalError(
            printer.isEmpty()
                ? QStringLiteral("%1 não impresso: não há impressora padrão configurada.").arg(doc.title)
                : QStringLiteral("%1 não impresso: impressora \"%2\" não encontrada.").arg(doc.title, printer));
    report::DocumentOutput::PrintOptions options;
    // Taken from the resolved printer and not from the argument, so the default printer is passed
    // on by its real name.
    options.printerName = info.printerName();
    // Failures reported as std::runtime_error become a FiscalError that names the document;
    // exceptions of other types pass through.
    try {
        report::DocumentOutput::print(doc, options);
    } catch (const std::runtime_error& e) {
        throw FiscalError(QStringLiteral("Falha ao imprimir %1: %2").arg(doc.title, QString::fromUtf8(e.what())));
    }
}

// Writes the document as PDF. A blank path is refused before output is attempted, and a
// std::runtime_error from writing is rethrown as a FiscalError with the document title and the
// path, so the user can tell which file failed.
void savePdf(const report::Document& doc, const QString& file)
{
    if (file.trimmed().isEmpty())
        throw FiscalError(QStringLiteral("Informe o arquivo PDF de %1.").arg(doc.title));
    try {
        report::DocumentOutput::savePdf(doc, file);
    } catch (const std::runtime_error& e) {
        throw FiscalError(
            QStringLiteral("Falha ao gravar %1 em \"%2\": %3").arg(doc.title, file, QString::fromUtf8(e.what())));
    }
}

} // namespace fiscal
