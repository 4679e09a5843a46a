/*
 * Draws a bar code as filled rectangles plus an optional line of text. render first resolves the
 * code through value, then either lays out a QR matrix or gets a list of element widths from the
 * Code 128 or Interleaved 2 of 5 coder. Those widths are in narrow modules and are turned into
 * millimetres only once the unit is known, so both linear codes share the same drawing loop.
 */
#include "platform/report/barcode_item.h"
#include "platform/db/dataset.h"
#include "platform/report/code128.h"
#include "platform/report/interleaved_2of5.h"
#include "platform/report/qr_code.h"
#include "platform/report/render_context.h"
#include "platform/report/text_metrics.h"
#include <QJsonObject>

namespace report {

namespace {
// Both name tables are indexed by their enums, so the order here has to match the declarations in
// the header.
const char* const kSymbologyNames[] = {"code128", "itf", "qr"};
const char* const kLevelNames[] = {"L", "M", "Q", "H"};
} // namespace

// A bound field takes precedence over the fixed text; a field that is not found gives an empty
// string, not the text.
QString BarcodeItem::value(const RenderContext& ctx) const
{
    if (field.isEmpty())
        return text;
    db::Field* f = boundField(ctx, dataset, field);
    return f ? f->asString() : QString();
}

void BarcodeItem::render(const RenderContext& ctx, const QPointF& origin, std::vector<Primitive>& out) const
{
    const QRectF box(origin.x() + left, origin.y() + top, width, height);
    const QString code = value(ctx);

    if (symbology == Symbology::QrCode) {
        const QrCode qr = QrCode::encode(code, QrCode::Level(int(qrLevel)));
        if (qr.isEmpty())
            return;
        // The smaller side keeps the symbol square and inside the item: 25 modules in a 30 x 20 mm
        // item are 20 / 25 = 0.8 mm each.
        const double module = moduleWidth > 0 && !stretch ? moduleWidth : std::min(width, height) / qr.size;
        for (int y = 0; y < qr.size; ++y) {
            int x = 0;
            while (x < qr.size) {
                if (!qr.dark(x, y)) {
                    ++x;
                    continue;
                }
                // Adjacent dark modules in a row become one rectangle, which means fewer
                // primitives and no seams between them.
                int end = x;
                while (end < qr.size && qr.dark(end, y))
                    ++end;
                out.push_back(tagged(Primitive::makeRect(
                    QRectF(box.left() + x * module, box.top() + y * module, (end - x) * module, module), color)));
                x = end;
            }
        }
        return;
    }

    // Element widths in modules, starting with a bar; double because wideRatio may be a fraction.
    std::vector<double> widths;
    if (symbology == Symbology::Code128) {
        for (int w : Code128::widths(code))
            widths.push_back(w);
    } else {
        // A pattern replaces only the bars; the text under them still comes from the code.
        const QString p = pattern.isEmpty() ? Interleaved2of5::pattern(code) : pattern;
        widths = Interleaved2of5::widths(p, wideRatio);
        if (widths.empty()) {
            out.push_back(
                tagged(Primitive::makeText(QRectF(box.left(), box.top(), width, TextMetrics::lineHeight(font)),
                                           QStringLiteral("Erro"), font, Qt::AlignLeft | Qt::AlignTop)));
            return;
        }
    }
    // Reached with no widths when Code 128 cannot encode the text; the item then prints nothing.
    if (widths.empty())
        return;
    double units = 0;
    for (double w : widths)
        units += w;
    // Code 128 for 1234 has 57 modules: 18.81 mm wide at 0.33 mm each, or 1 mm per module when
    // stretched over a 57 mm item.
    const double unit = stretch ? width / units : moduleWidth;
    double barHeight = height;
    const double textHeight = showText ? TextMetrics::lineHeight(font) : 0;
    // The text line is taken out of the item's height, so bars vanish rather than turn negative in
    // an item lower than the line.
    if (showText)
        barHeight = std::max(0.0, height - textHeight);
    double x = box.left();
    for (size_t i = 0; i < widths.size(); ++i) {
        const double w = widths[i] * unit;
        // Even positions are bars and odd ones are spaces, which only move x forward.
        if (i % 2 == 0)
            out.push_back(tagged(Primitive::makeRect(QRectF(x, box.top(), w, barHeight), color)));
        x += w;
    }
    // Centred over the width of the bars, which without stretch can differ from the item's width.
    if (showText)
        out.push_back(tagged(Primitive::makeText(QRectF(box.left(), box.top() + barHeight, units * unit, textHeight),
                                                 code, font, Qt::AlignHCenter | Qt::AlignTop, color)));
}

void BarcodeItem::save(QJsonObject& o) const
{
    ReportItem::save(o);
    o["symbology"] = kSymbologyNames[int(symbology)];
    if (!text.isEmpty())
        o["text"] = text;
    if (!field.isEmpty())
        o["field"] = field;
    saveDataset(o, dataset);
    if (!pattern.isEmpty())
        o["pattern"] = pattern;
    o["moduleWidth"] = moduleWidth;
    o["wideRatio"] = wideRatio;
    if (stretch)
        o["stretch"] = true;
    o["qrLevel"] = kLevelNames[int(qrLevel)];
    if (showText) {
        // The font is written only along with showText; without the key, load starts from a
        // default FontSpec.
        o["showText"] = true;
        o["font"] = font.toJson();
    }
    saveColor(o, "color", color, Qt::black);
}

void BarcodeItem::load(const QJsonObject& o, const DatasetResolver& resolve)
{
    ReportItem::load(o, resolve);
    symbology = Symbology(nameIndex(kSymbologyNames, int(std::size(kSymbologyNames)), o.value("symbology").toString()));
    text = o.value("text").toString();
    field = o.value("field").toString();
    dataset = loadDataset(o, resolve);
    pattern = o.value("pattern").toString();
    // These fallbacks repeat the member defaults in the header and have to change together with
    // them.
    moduleWidth = o.value("moduleWidth").toDouble(0.33);
    wideRatio = o.value("wideRatio").toDouble(3.0);
    stretch = o.value("stretch").toBool();
    qrLevel = QrLevel(nameIndex(kLevelNames, 4, o.value("qrLevel").toString(), int(QrLevel::M)));
    showText = o.value("showText").toBool();
    font = o.contains("font") ? FontSpec::fromJson(o.value("font").toObject()) : FontSpec();
    color = loadColor(o, "color", Qt::black);
}

} // namespace report
