#pragma once
#include "platform/report/font_definition.h"
#include <QStringList>

namespace report {

// Text measurement in millimetres, independent of the screen (fonts at 1/720-inch pixels, no hinting).
class TextMetrics {
public:
    static double width(const QString& text, const FontSpec& font);
    // Distance between two baselines.
    static double lineHeight(const FontSpec& font);
    static double ascent(const FontSpec& font);
    // Breaks text into lines no wider than widthMm: at line breaks, then between words; a word wider than the
    // whole width is cut between characters.
    static QStringList wrap(const QString& text, const FontSpec& font, double widthMm);
};

} // namespace report
