/*
 * Encodes digits as a string of narrow and wide elements and turns such a string into element
 * widths. The two steps are chained by the caller: the "Erro" that pattern returns for a non-digit
 * makes widths return an empty list.
 */
#include "platform/report/interleaved_2of5.h"

namespace report {

QString Interleaved2of5::pattern(const QString& digits)
{
    static const char* const kDigit[10] = {"00110", "10001", "01001", "11000", "00101",
                                           "10100", "01100", "00011", "10010", "01010"};
    for (QChar c : digits)
        if (c < '0' || c > '9')
            return QStringLiteral("Erro");
    QString code = digits;
    // Digits are coded in pairs, so "123" is coded as "0123".
    if (code.size() % 2 == 1)
        code.prepend('0');
    QString out = QStringLiteral("0000");
    // For "12" the codes 10001 and 01001 are merged element by element into "1001000011".
    for (int i = 0; i + 1 < code.size(); i += 2) {
        const char* a = kDigit[code[i].unicode() - '0'];
        const char* b = kDigit[code[i + 1].unicode() - '0'];
        for (int k = 0; k < 5; ++k) {
            out += QChar(a[k]);
            out += QChar(b[k]);
        }
    }
    out += QStringLiteral("100");
    return out;
}

std::vector<double> Interleaved2of5::widths(const QString& pattern, double wideRatio)
{
    std::vector<double> out;
    out.reserve(pattern.size());
    for (QChar c : pattern) {
        if (c == '0')
            out.push_back(1.0);
        else if (c == '1')
            out.push_back(wideRatio);
        else
            return {};
    }
    return out;
}

} // namespace report
