#pragma once
#include <QString>
#include <vector>

namespace report {

// QR code modules (zxing-cpp encoder).
class QrCode {
public:
    enum class Level { L, M, Q, H };
    int size = 0;              // modules per side
    std::vector<bool> modules; // row by row, true = dark

    bool isEmpty() const { return size == 0; }
    bool dark(int x, int y) const { return modules[size_t(y) * size + x]; }

    // Empty when the text cannot be coded (too long).
    static QrCode encode(const QString& text, Level level = Level::M);
};

} // namespace report
