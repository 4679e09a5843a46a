#pragma once
#include <QString>
#include <vector>

namespace report {

// Code 128 symbols. The code set is chosen automatically: set C for runs of digits (a text of an even
// number of digits, such as a 44-digit access key, is set C from start to stop), set B for printable
// characters and set A for control characters.
class Code128 {
public:
    // Symbol values from the start symbol to the check symbol (without the stop); empty when the text holds a
    // character above 127.
    static std::vector<int> symbols(const QString& text);
    // Element widths in modules, bar first, quiet zones not included; empty for a text that cannot be coded.
    static std::vector<int> widths(const QString& text);
};

} // namespace report
