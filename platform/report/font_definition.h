#pragma once
#include <QString>

class QFont;
class QJsonObject;

namespace report {

// A font as a report names it. Families of the old layouts map to metric-compatible free fonts
// ("Arial" -> "Liberation Sans", "Courier New" -> "Liberation Mono", "Times New Roman" ->
// "Liberation Serif"), so that a page measures and looks the same on every machine.
struct FontSpec {
    QString family = QStringLiteral("Arial");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const FontSpec&) const = default;

    // Arial of that size, bold and italic as given.
    static FontSpec of(double size, bool bold = false, bool italic = false)
    {
        FontSpec f;
        f.size = size;
        f.bold = bold;
        f.italic = italic;
        return f;
    }

    // The installed family that stands for family.
    QString resolvedFamily() const;
    // A QFont at pixelsPerPoint pixels per point (sizes are exact to 0.1 point at 10 pixels per point).
    QFont toQFont(double pixelsPerPoint) const;

    QJsonObject toJson() const;
    static FontSpec fromJson(const QJsonObject& o);
};

// Resolution of the layout space: text is measured and drawn in units of 1/720 inch.
constexpr double kLayoutDpi = 720.0;
constexpr double kMmPerInch = 25.4;
inline double mmToLayout(double mm) { return mm * kLayoutDpi / kMmPerInch; }
inline double layoutToMm(double u) { return u * kMmPerInch / kLayoutDpi; }

} // namespace report
