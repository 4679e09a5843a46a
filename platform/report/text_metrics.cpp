/*
 * Measures text with Qt font metrics at layout resolution and converts the results to millimetres.
 * wrap() goes the other way: it converts the width once and then compares in layout pixels,
 * filling each line with as many words as fit.
 */
#include "platform/report/text_metrics.h"
#include <QFont>
#include <QFontMetricsF>

namespace report {

namespace {
QFontMetricsF metrics(const FontSpec& font) { return QFontMetricsF(font.toQFont(kLayoutDpi / 72.0)); }
} // namespace

double TextMetrics::width(const QString& text, const FontSpec& font)
{
    return layoutToMm(metrics(font).horizontalAdvance(text));
}

double TextMetrics::lineHeight(const FontSpec& font) { return layoutToMm(metrics(font).lineSpacing()); }

double TextMetrics::ascent(const FontSpec& font) { return layoutToMm(metrics(font).ascent()); }

QStringList TextMetrics::wrap(const QString& text, const FontSpec& font, double widthMm)
{
    const QFontMetricsF fm = metrics(font);
    const double limit = mmToLayout(widthMm) + 1e-6;
    QStringList lines;
    QString normalized = text;
    normalized.replace("\r\n", "\n").replace('\r', '\n');
    const QStringList paragraphs = normalized.split('\n');
    for (const QString& para : paragraphs) {
        // Empty parts are skipped, so runs of spaces shrink to one and leading spaces vanish; a
        // paragraph without words still gives one empty line.
        const QStringList words = para.split(' ', Qt::SkipEmptyParts);
        if (words.isEmpty()) {
            lines << QString();
            continue;
        }
        QString line;
        for (QString word : words) {
            const QString candidate = line.isEmpty() ? word : line + ' ' + word;
            if (fm.horizontalAdvance(candidate) <= limit) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty()) {
                lines << line;
                line.clear();
            }
            // A word wider than the line is cut where it no longer fits.
            while (fm.horizontalAdvance(word) > limit && word.size() > 1) {
                // One character is taken even when it is too wide, so each pass shortens the word
                // and the loop ends. If 10 characters fit, a word of 25 gives two lines of 10 and
                // leaves 5, which following words may join.
                int n = 1;
                while (n < word.size() && fm.horizontalAdvance(word.left(n + 1)) <= limit)
                    ++n;
                lines << word.left(n);
                word = word.mid(n);
            }
            line = word;
        }
        lines << line;
    }
    return lines;
}

} // namespace report
