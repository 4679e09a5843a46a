/*
 * Turns a text item into drawing primitives and stores its settings as JSON. The string from
 * content() is broken up by wrapLines(), and neededHeight() and render() measure with the same
 * TextMetrics, so the height of a stretching item agrees with the lines drawn in it. render()
 * emits the background first, then one text primitive for an unwrapped item or one per line for a
 * wrapped one.
 */
#include "platform/report/text_item.h"
#include "platform/report/render_context.h"
#include "platform/report/text_metrics.h"
#include <QJsonObject>
#include <cmath>

namespace report {

namespace {

// One wrapped line; paragraphEnd keeps render() from justifying the last line of a paragraph.
struct Line {
    QString text;
    bool paragraphEnd;
};

std::vector<Line> wrapLines(const QString& text, const FontSpec& font, double width)
{
    std::vector<Line> out;
    QString normalized = text;
    normalized.replace("\r\n", "\n").replace('\r', '\n');
    for (const QString& para : normalized.split('\n')) {
        // wrap() gives one line even for an empty paragraph, so blank lines keep their height.
        const QStringList lines = TextMetrics::wrap(para, font, width);
        for (int i = 0; i < lines.size(); ++i)
            out.push_back({lines[i], i == lines.size() - 1});
    }
    return out;
}

} // namespace

QStringList TextItem::layoutLines(const RenderContext& ctx) const
{
    const QString text = content(ctx);
    if (!wordWrap)
        return {text};
    QStringList out;
    for (const Line& l : wrapLines(text, font, width))
        out << l.text;
    if (maxLines > 0 && out.size() > maxLines)
        out = out.mid(0, maxLines);
    return out;
}

double TextItem::neededHeight(const RenderContext& ctx) const
{
    if (!stretches())
        return height;
    // The count already honours maxLines, so growth stops there: with height 10 and lines of 4,
    // three lines need 12, while two leave it at 10.
    const int n = int(layoutLines(ctx).size());
    return std::max(height, n * TextMetrics::lineHeight(font));
}

void TextItem::render(const RenderContext& ctx, const QPointF& origin, std::vector<Primitive>& out) const
{
    const double h = neededHeight(ctx);
    const QRectF box(origin.x() + left, origin.y() + top, width, h);
    if (background.isValid())
        out.push_back(tagged(Primitive::makeRect(box, background)));
    const QString text = content(ctx);
    const int hAlign = alignment & Qt::AlignHorizontal_Mask;
    const int vAlign = alignment & Qt::AlignVertical_Mask;
    if (!wordWrap) {
        // Justify falls back to left for a single line, and a missing vertical flag counts as
        // centred.
        Primitive p = Primitive::makeText(
            box, text, font,
            (hAlign == Qt::AlignJustify ? Qt::AlignLeft : hAlign) | (vAlign ? vAlign : Qt::AlignVCenter), color);
        p.clip = clip;
        out.push_back(tagged(p));
        return;
    }
    std::vector<Line> lines = wrapLines(text, font, width);
    if (maxLines > 0 && int(lines.size()) > maxLines)
        lines.resize(maxLines);
    const double lh = TextMetrics::lineHeight(font);
    if (!stretch) {
        // At least one line is kept, even in an item lower than a line. The tolerance keeps
        // rounding from losing a line that exactly fits: h 12 and lh 4 must give 3, not 2.
        const int fit = std::max(1, int(std::floor(h / lh + 1e-6)));
        if (int(lines.size()) > fit)
            lines.resize(fit);
    }
    double y = box.top();
    const double block = lines.size() * lh;
    // Two lines of 4 in a height of 10 leave 2 spare, so y moves down by 1 when centred and by 2
    // at the bottom.
    if (!stretch && block < h) {
        if (vAlign == Qt::AlignVCenter)
            y += (h - block) / 2;
        else if (vAlign == Qt::AlignBottom)
            y += h - block;
    }
    for (const Line& l : lines) {
        Primitive p = Primitive::makeText(QRectF(box.left(), y, width, lh), l.text, font,
                                          (hAlign == Qt::AlignJustify ? Qt::AlignLeft : hAlign) | Qt::AlignTop, color);
        p.justify = hAlign == Qt::AlignJustify && !l.paragraphEnd;
        p.clip = clip;
        out.push_back(tagged(p));
        y += lh;
    }
}

QString TextItem::alignmentName(int a)
{
    switch (a & Qt::AlignHorizontal_Mask) {
    case Qt::AlignRight: return "right";
    case Qt::AlignHCenter: return "center";
    case Qt::AlignJustify: return "justify";
    default: return "left";
    }
}

int TextItem::alignmentFromName(const QString& h, const QString& v)
{
    // Unknown or empty names end as left and centre, which is also what load() gets when the keys
    // are absent.
    int a = Qt::AlignLeft;
    if (h == "right")
        a = Qt::AlignRight;
    else if (h == "center")
        a = Qt::AlignHCenter;
    else if (h == "justify")
        a = Qt::AlignJustify;
    if (v == "top")
        a |= Qt::AlignTop;
    else if (v == "bottom")
        a |= Qt::AlignBottom;
    else
        a |= Qt::AlignVCenter;
    return a;
}

void TextItem::save(QJsonObject& o) const
{
    ReportItem::save(o);
    o["font"] = font.toJson();
    saveColor(o, "color", color, Qt::black);
    saveColor(o, "background", background, QColor());
    o["align"] = alignmentName(alignment);
    const int v = alignment & Qt::AlignVertical_Mask;
    o["valign"] = v == Qt::AlignTop ? "top" : v == Qt::AlignBottom ? "bottom" : "center";
    if (wordWrap)
        o["wordWrap"] = true;
    if (stretch)
        o["stretch"] = true;
    if (maxLines)
        o["maxLines"] = maxLines;
    if (!clip)
        o["clip"] = false;
}

void TextItem::load(const QJsonObject& o, const DatasetResolver& resolve)
{
    ReportItem::load(o, resolve);
    font = FontSpec::fromJson(o.value("font").toObject());
    color = loadColor(o, "color", Qt::black);
    background = loadColor(o, "background", QColor());
    alignment = alignmentFromName(o.value("align").toString(), o.value("valign").toString());
    wordWrap = o.value("wordWrap").toBool();
    stretch = o.value("stretch").toBool();
    maxLines = o.value("maxLines").toInt();
    // Unlike the other switches, clip defaults to true, so a missing key must read as true; save()
    // writes it only when false.
    clip = o.value("clip").toBool(true);
}

} // namespace report
