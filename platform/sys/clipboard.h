#pragma once
#include <QString>

namespace sys {

// Text on the desktop's clipboard.
class Clipboard {
public:
    static QString text();
    static void setText(const QString& text);
};

} // namespace sys
