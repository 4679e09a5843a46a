#pragma once
#include <QString>
#include <vector>

namespace report {

// Interleaved 2 of 5, the bars of the bank-slip bar code.
class Interleaved2of5 {
public:
    // Narrow/wide pattern of the bars and spaces: "0" narrow, "1" wide, bar first; start "0000", the digit
    // pairs interleaved (first digit in the bars, second in the spaces), stop "100". An odd number of digits
    // gets a leading 0. "Erro" when the text holds a non-digit.
    static QString pattern(const QString& digits);
    // Element widths in narrow units (narrow = 1, wide = wideRatio) of a narrow/wide pattern; empty when the
    // pattern holds anything but "0" and "1".
    static std::vector<double> widths(const QString& pattern, double wideRatio = 3.0);
};

} // namespace report
