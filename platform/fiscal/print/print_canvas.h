#pragma once
// The drawing helpers of the component's prints (DACTE, DANFE, correction letter, DANFCE): boxes, fitted text,
// bar codes, the value formats they print and the readers of the XML values they show.
#include "platform/report/code128.h"
#include "platform/report/page.h"
#include "platform/report/qr_code.h"
#include "platform/report/text_metrics.h"
#include <QColor>
#include <QImage>
#include <QStringList>
#include <algorithm>
#include <initializer_list>
#include <utility>

namespace xml {
class Document;
class Node;
}

namespace fiscal::printing {

using report::FontSpec;
using report::Primitive;
using report::TextMetrics;

// The A4 page of the DACTE, the DANFE and the letter, in millimetres.
constexpr double kPageW = 210, kPageH = 297, kMargin = 7, kLeft = kMargin, kRight = kPageW - kMargin;
constexpr double kWidth = kRight - kLeft;

inline QColor shade() { return QColor(235, 235, 235); }

FontSpec font(double size, bool bold = false);

// Draws boxes, labels and fitted text on one page.
class Canvas {
public:
    // left and width: the printable band (the title bars span it).
    Canvas(report::Page& page, double left, double width)
        : page_(page)
        , left_(left)
        , width_(width)
    {
    }
    // The band of an A4 page within its margins.
    explicit Canvas(report::Page& page)
        : Canvas(page, kLeft, kWidth)
    {
    }

    void rect(const QRectF& r, double pen = 0.2) { page_.primitives.push_back(Primitive::makeRect(r, QColor(), pen)); }
    void fill(const QRectF& r, const QColor& c) { page_.primitives.push_back(Primitive::makeRect(r, c)); }
    void line(double x1, double y1, double x2, double y2, double pen = 0.2)
    {
        page_.primitives.push_back(Primitive::makeLine(QLineF(x1, y1, x2, y2), pen));
    }
    void text(const QRectF& r, const QString& t, const FontSpec& f, int align = Qt::AlignLeft | Qt::AlignTop,
              const QColor& color = Qt::black)
    {
        if (!t.isEmpty())
            page_.primitives.push_back(Primitive::makeText(r, t, f, align, color));
    }
    void image(const QRectF& r, const QImage& img) { page_.primitives.push_back(Primitive::makeImage(r, img)); }

    // Text kept inside its box: the font shrinks down to minSize so that the text fits on the lines the box
    // holds (one line unless wrap); below that the last line that fits ends with "...".
    void fitted(const QRectF& box, const QString& value, double size, bool bold = false, bool wrap = false,
                int align = Qt::AlignLeft, double minSize = 4.5)
    {
        if (value.isEmpty() || box.width() <= 0)
            return;
        FontSpec f = font(size, bold);
        QStringList lines;
        for (;;) {
            const int fits = std::max(1, int(box.height() / TextMetrics::lineHeight(f)));
            lines = wrap ? TextMetrics::wrap(value, f, box.width()) : QStringList{value};
            const bool wide = std::any_of(lines.begin(), lines.end(),
                                          [&](const QString& l) { return TextMetrics::width(l, f) > box.width(); });
            if ((lines.size() <= fits && !wide) || f.size <= minSize) {
                if (lines.size() > fits)
                    lines = lines.mid(0, fits);
                for (QString& l : lines)
                    if (TextMetrics::width(l, f) > box.width()) {
                        while (l.size() > 1 && TextMetrics::width(l + "...", f) > box.width())
                            l.chop(1);
                        l += "...";
                    }
                break;
            }
            f.size = std::max(minSize, f.size - 0.5);
        }
        const double lh = TextMetrics::lineHeight(f);
        double y = box.top();
        for (const QString& l : lines) {
            text(QRectF(box.left(), y, box.width(), lh), l, f, align | Qt::AlignTop);
            y += lh;
        }
    }

    // A framed field: the caption at the top, the value below it.
    void field(const QRectF& box, const QString& caption, const QString& value, double size = 7, bool wrap = false,
               int align = Qt::AlignLeft)
    {
        rect(box);
        const FontSpec cf = font(4.5);
        const double ch = TextMetrics::lineHeight(cf);
        fitted(QRectF(box.left() + 0.6, box.top() + 0.3, box.width() - 1.2, ch), caption, 4.5, false, false,
               Qt::AlignLeft, 3.5);
        fitted(QRectF(box.left() + 0.6, box.top() + 0.3 + ch, box.width() - 1.2, box.height() - ch - 0.5), value, size,
               false, wrap, align);
    }

    // A shaded title bar across the width.
    void title(double y, double h, const QString& caption) { title(y, h, caption, left_, width_); }
    void title(double y, double h, const QString& caption, double x, double w)
    {
        fill(QRectF(x, y, w, h), shade());
        rect(QRectF(x, y, w, h));
        fitted(QRectF(x, y + (h - TextMetrics::lineHeight(font(5.5, true))) / 2, w, h), caption, 5.5, true, false,
               Qt::AlignHCenter);
    }

    // The image scaled into the box, its aspect kept and centred; returns where text beside it may begin (the
    // box's left edge when there is no image).
    double logo(const QRectF& box, const QImage& img)
    {
        if (img.isNull())
            return box.left();
        const QSizeF s = QSizeF(img.size()).scaled(box.size(), Qt::KeepAspectRatio);
        image(QRectF(box.left() + (box.width() - s.width()) / 2, box.top() + (box.height() - s.height()) / 2, s.width(),
                     s.height()),
              img);
        return box.right() + 1;
    }

    void barcode128(const QRectF& box, const QString& code)
    {
        const std::vector<int> widths = report::Code128::widths(code);
        int units = 0;
        for (int w : widths)
            units += w;
        if (units == 0)
            return;
        // The published area is 3 x 9 cm: with its quiet zones the symbol is 297 modules of at most 0.30 mm.
        const double quiet = 10;
        const double unit = std::min(0.30, box.width() / (units + 2 * quiet));
        double x = box.left() + (box.width() - units * unit) / 2;
        for (size_t i = 0; i < widths.size(); ++i) {
            if (i % 2 == 0)
                fill(QRectF(x, box.top(), widths[i] * unit, box.height()), Qt::black);
            x += widths[i] * unit;
        }
    }

    void qr(const QRectF& box, const QString& code)
    {
        const report::QrCode q = report::QrCode::encode(code, report::QrCode::Level::M);
        if (q.isEmpty())
            return;
        // 10 % of the side is quiet zone.
        const double side = std::min(box.width(), box.height());
        const double module = side * 0.8 / q.size;
        const double x0 = box.left() + (box.width() - q.size * module) / 2;
        const double y0 = box.top() + (box.height() - q.size * module) / 2;
        for (int y = 0; y < q.size; ++y)
            for (int x = 0; x < q.size;) {
                if (!q.dark(x, y)) {
                    ++x;
                    continue;
                }
                int end = x;
                while (end < q.size && q.dark(end, y))
                    ++end;
                fill(QRectF(x0 + x * module, y0 + y * module, (end - x) * module, module), Qt::black);
                x = end;
            }
    }

private:
    report::Page& page_;
    double left_, width_;
};

QString digits(const QString& s);
QString cnpjCpf(const QString& value);
QString cep(const QString& value);
// Brazilian format with the decimals given ("1.750,00"); a text that is no number as it is.
QString money(const QString& value, int decimals = 2);
// "2024-01-15T10:20:30-03:00" as "15/01/2024 10:20:30".
QString dateTime(const QString& iso);
// An ISO time with its offset written in the offset of another ("…T23:27:51-03:00" in "-04:00" →
// "…T22:27:51-04:00"); as it is when either has none.
QString inZoneOf(const QString& iso, const QString& reference);
// The access key in groups of four digits.
QString keyGroups(const QString& key);
// The XML of a print; FiscalError naming what for a text that is no XML.
xml::Document parseXml(const QByteArray& xml, const QString& what);

// The name of a payment form (tPag, the layout's table: "15" → "Boleto Bancário"); the code itself when unknown.
QString tipoPagamento(const QString& tPag);
// The caption of a code ("0" → "0 - Emitente"), or the code itself when it has none.
QString pick(const QString& code, std::initializer_list<std::pair<const char*, const char*>> names);

struct Party {
    QString nome, endereco, municipio, cep, doc, ie, uf, pais, fone;
    bool isEmpty() const { return nome.isEmpty() && doc.isEmpty(); }
};
Party party(const xml::Node& n, const QString& addressName);
// Five lines: name, address, town and CEP, CNPJ/CPF and IE, state, country and phone.
void drawParty(Canvas& c, const QRectF& box, const QString& caption, const Party& p);

// "SEM VALOR FISCAL" or "CANCELADO" in large light letters over the middle of an A4 page.
void drawMark(Canvas& c, const QString& mark, const QString& detail);
// The mark of a document's state: CANCELADO/CANCELADA with its protocol when cancelled, else SEM VALOR FISCAL
// when issued in homologation (EMITIDO/EMITIDA by the document's gender), else nothing.
void drawStateMark(Canvas& c, const QString& cancelProtocol, bool homologation, bool feminine);

// The elements of a kind's cancellation: procEventoCTe / eventoCTe / retEventoCTe / chCTe, procEventoNFe /
// evento / retEvento / chNFe.
struct EventNames {
    const char* proc;
    const char* event;
    const char* ret;
    const char* key;
};
// The registered cancellation event (type 110111, 134 to 136) of the printed key anywhere in the file:
// "protocol dd/MM/yyyy HH:mm:ss"; empty when there is none.
// zoneOf (an ISO time with its offset, given): the registration's time written in that offset.
QString registeredCancellation(const xml::Node& root, const QString& key, const EventNames& names,
                               const QString& zoneOf = {});

} // namespace fiscal::printing
