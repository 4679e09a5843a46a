/*
 * Chooses a free font family for the one a report names and builds the QFont that text is set in.
 * The name goes through a fixed table in resolvedFamily, which toQFont calls first. The JSON
 * methods bypass the table, so a font saved as "Arial" stays "Arial" in the file while the drawn
 * text uses Liberation Sans.
 */
#include "platform/report/font_definition.h"
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QJsonObject>

namespace report {

namespace {

const QHash<QString, QString>& familyMap()
{
    static const QHash<QString, QString> map = {
        {"arial", "Liberation Sans"},
        {"helvetica", "Liberation Sans"},
        {"ms sans serif", "Liberation Sans"},
        {"microsoft sans serif", "Liberation Sans"},
        {"tahoma", "Liberation Sans"},
        {"verdana", "DejaVu Sans"},
        {"sans", "Liberation Sans"},
        {"sans serif", "Liberation Sans"},
        {"arial narrow", "Liberation Sans Narrow"},
        {"courier", "Liberation Mono"},
        {"courier new", "Liberation Mono"},
        {"lucida console", "Liberation Mono"},
        {"monospace", "Liberation Mono"},
        {"times", "Liberation Serif"},
        {"times new roman", "Liberation Serif"},
        {"serif", "Liberation Serif"},
    };
    return map;
}

} // namespace

QString FontSpec::resolvedFamily() const
{
    // The table's keys are in lower case, so " Courier New " has to become "courier new" to be
    // found.
    const QString key = family.trimmed().toLower();
    if (key.isEmpty())
        return QStringLiteral("Liberation Sans");
    auto it = familyMap().find(key);
    if (it != familyMap().end())
        return it.value();
    // Families we ship with stay; anything else falls back to the sans face, so no machine-specific font
    // ever changes a layout.
    if (key.startsWith("liberation") || key.startsWith("dejavu"))
        return family.trimmed();
    return QStringLiteral("Liberation Sans");
}

QFont FontSpec::toQFont(double pixelsPerPoint) const
{
    QFont f(resolvedFamily());
    // 8.25 points at 10 pixels per point give 82.5, rounded to 83 pixels. The lower bound of 1 is
    // there because QFont rejects a pixel size of zero or less.
    f.setPixelSize(qMax(1, qRound(size * pixelsPerPoint)));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    // Hinting and kerning would shift glyph widths with the size or the neighbouring letter. With
    // both off, measured widths scale evenly with the resolution.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::ForceOutline | QFont::NoFontMerging));
    f.setKerning(false);
    return f;
}

QJsonObject FontSpec::toJson() const
{
    QJsonObject o;
    o["family"] = family;
    o["size"] = size;
    // Styles are written only when set; fromJson reads a missing one as false.
    if (bold)
        o["bold"] = true;
    if (italic)
        o["italic"] = true;
    if (underline)
        o["underline"] = true;
    return o;
}

FontSpec FontSpec::fromJson(const QJsonObject& o)
{
    FontSpec f;
    // A missing family or size keeps the default of the struct, Arial at 10 points.
    f.family = o.value("family").toString(f.family);
    f.size = o.value("size").toDouble(f.size);
    f.bold = o.value("bold").toBool();
    f.italic = o.value("italic").toBool();
    f.underline = o.value("underline").toBool();
    return f;
}

} // namespace report
