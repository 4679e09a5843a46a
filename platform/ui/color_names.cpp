/*
 * Converts between colours and their text form, either a name from kColors or a number. Table
 * values are in red-green-blue order, but numbers in text have blue in the highest of the three
 * bytes, so they pass through fromBgr on reading and are packed the same way on writing.
 */
#include "platform/ui/color_names.h"
#include <array>

namespace ui {

namespace {

struct NamedColor {
    const char* name;
    // 0xRRGGBB without alpha.
    QRgb rgb;
};

// The sixteen standard colours and the extras first (colorToName prefers them), then the system
// colours with the values of a current Windows desktop.
constexpr std::array<NamedColor, 52> kColors{{
    {"clBlack", 0x000000},
    {"clMaroon", 0x800000},
    {"clGreen", 0x008000},
    {"clOlive", 0x808000},
    {"clNavy", 0x000080},
    {"clPurple", 0x800080},
    {"clTeal", 0x008080},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0xFF0000},
    {"clLime", 0x00FF00},
    {"clYellow", 0xFFFF00},
    {"clBlue", 0x0000FF},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0x00FFFF},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xA6CAF0},
    {"clCream", 0xFFFBF0},
    {"clMedGray", 0xA0A0A4},
    {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080},
    {"clWindow", 0xFFFFFF},
    {"clWindowText", 0x000000},
    {"clBtnFace", 0xF0F0F0},
    {"clBtnText", 0x000000},
    {"clBtnShadow", 0xA0A0A0},
    {"clBtnHighlight", 0xFFFFFF},
    {"clMenu", 0xF0F0F0},
    {"clMenuText", 0x000000},
    {"clMenuBar", 0xF0F0F0},
    {"clMenuHighlight", 0x3399FF},
    {"clHighlight", 0x0078D7},
    {"clHighlightText", 0xFFFFFF},
    {"clInfoBk", 0xFFFFE1},
    {"clInfoText", 0x000000},
    {"clGrayText", 0x6D6D6D},
    {"clScrollBar", 0xC8C8C8},
    {"clBackground", 0x000000},
    {"clActiveCaption", 0x99B4D1},
    {"clInactiveCaption", 0xBFCDDB},
    {"clCaptionText", 0x000000},
    {"clInactiveCaptionText", 0x000000},
    {"clActiveBorder", 0xB4B4B4},
    {"clInactiveBorder", 0xF4F7FC},
    {"clAppWorkSpace", 0xABABAB},
    {"cl3DDkShadow", 0x696969},
    {"cl3DLight", 0xE3E3E3},
    {"clHotLight", 0x0066CC},
    {"clGradientActiveCaption", 0xB9D1EA},
    {"clGradientInactiveCaption", 0xD7E4F2},
    {"clWindowFrame", 0x646464},
}};

// Red is the lowest byte: 0x0000FF is red and 0xFF0000 blue. Bits above the 24th are dropped.
QColor fromBgr(quint32 bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

} // namespace

// Tries a table name in any letter case, then hexadecimal after $ or 0x, then decimal, so "clRed",
// "$0000FF" and "255" all give red. Empty or unreadable text gives an invalid colour.
QColor colorFromName(const QString& name)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return {};
    for (const auto& c : kColors) {
        if (n.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return QColor::fromRgb(c.rgb);
    }
    bool ok = false;
    if (n.startsWith(QLatin1Char('$'))) {
        const quint32 v = n.mid(1).toUInt(&ok, 16);
        return ok ? fromBgr(v) : QColor();
    }
    if (n.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const quint32 v = n.mid(2).toUInt(&ok, 16);
        return ok ? fromBgr(v) : QColor();
    }
    const qint64 v = n.toLongLong(&ok);
    // Decimal numbers outside the 24 bits are refused, while hexadecimal ones lose their high
    // byte.
    if (ok && v >= 0 && v <= 0xFFFFFF)
        return fromBgr(quint32(v));
    return {};
}

QString colorToName(const QColor& color)
{
    if (!color.isValid())
        return QStringLiteral("clNone");
    // The alpha byte is removed because the table has none; left in, no entry would match.
    const QRgb rgb = color.rgb() & 0xFFFFFF;
    // The first match wins, so 0xC0C0C0 gives clSilver and not clLtGray.
    for (const auto& c : kColors) {
        if (c.rgb == rgb)
            return QLatin1String(c.name);
    }
    // Example: red 0x12, green 0x34, blue 0x56 gives $00563412, which colorFromName reads back as
    // the same colour.
    const quint32 bgr = quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
    return QStringLiteral("$%1").arg(bgr, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace ui
