#pragma once
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <compare>

namespace db {

// An exact decimal number: a signed 128-bit mantissa and a count of decimal places (value = mantissa / 10^scale).
// 38 digits hold any numeric(15,4) value and the exact product of two of them; the mantissa is kept as two
// 64-bit words so that the value is 24 bytes with 8-byte alignment and a QVariant holds it without allocating.
// Arithmetic is exact; a result that does not fit in 38 digits throws DatabaseError.
class Decimal {
public:
    Decimal() = default;
    Decimal(int v)
        : Decimal(qint64(v))
    {
    }
    Decimal(qint64 v) { setMantissa(v); }
    // units / 10^scale: fromUnits(123456, 2) is 1234.56.
    static Decimal fromUnits(qint64 units, int scale);
    // A number as a user types it or a text holds it: "1.234,56", "1234,56" (decimal comma, "." groups
    // thousands) or "1234.56", "-0.125", "1e-3"; blanks around it are allowed. False when it is not one.
    static bool parse(QStringView text, Decimal& out);
    // The server's text of a number ("-1234.5600"); false for NaN, infinities and other text.
    static bool parseServerText(const char* s, int len, Decimal& out);
    // The shortest decimal text that reads back as the double (0.1 gives exactly 0.1); false for NaN and
    // infinities.
    static bool fromDouble(double v, Decimal& out);

    int scale() const { return scale_; }
    int sign() const;
    bool isZero() const { return lo_ == 0 && hi_ == 0; }
    bool isIntegral() const; // no non-zero decimal places
    bool fitsInt64() const;  // integral and within qint64
    qint64 toInt64() const;  // the integral part (truncated); only meaningful when it fits
    double toDouble() const;
    // Text with a decimal point and the value's own decimal places, as the server reads it: "-1234.50".
    QString toString() const;
    QByteArray toServerText() const;
    // Text as fields show it: decimal comma, no grouping, trailing zeros of the decimal places dropped
    // ("1234,5").
    QString toDisplayString() const;
    // A Delphi display format with Brazilian separators: "#,##0.00" gives "1.234,56".
    QString format(const QString& displayFormat) const;

    enum class Rounding { HalfEven, HalfAwayFromZero };
    // Rounded at `places` decimal places, halves to even by default (2.665 -> 2.66, 2.675 -> 2.68); the
    // result has exactly that many places (a negative count rounds to tens, hundreds, ...).
    Decimal rounded(int places, Rounding mode = Rounding::HalfEven) const;
    // The same value with `places` decimal places when that is exact or adds zeros; otherwise rounded.
    Decimal withScale(int places) const;
    // Trailing zero decimal places dropped.
    Decimal normalized() const;
    Decimal abs() const { return sign() < 0 ? -*this : *this; }

    Decimal operator-() const;
    Decimal operator+(const Decimal& o) const;
    Decimal operator-(const Decimal& o) const;
    Decimal operator*(const Decimal& o) const;
    Decimal& operator+=(const Decimal& o) { return *this = *this + o; }
    Decimal& operator-=(const Decimal& o) { return *this = *this - o; }
    Decimal& operator*=(const Decimal& o) { return *this = *this * o; }
    // Compares values (1.50 == 1.5).
    std::strong_ordering operator<=>(const Decimal& o) const;
    bool operator==(const Decimal& o) const { return (*this <=> o) == 0; }
    // |this - o| <= tolerance.
    bool equalsWithin(const Decimal& o, const Decimal& tolerance) const;

private:
    __int128 mantissa() const { return (__int128(hi_) << 64) | __int128(lo_); }
    void setMantissa(__int128 m)
    {
        lo_ = quint64(m);
        hi_ = qint64(m >> 64);
    }
    static Decimal make(__int128 m, int scale);

    quint64 lo_ = 0;
    qint64 hi_ = 0;
    qint32 scale_ = 0;
};

// The exact decimal of a value: a Decimal, an integer, a double (its shortest text), a bool or a number
// text (decimal comma or point). False for null and anything else.
bool toDecimal(const QVariant& v, Decimal& out);

// Formats a decimal with a Delphi display format, like formatFloat for doubles (halves round away from
// zero, as the display of a double does).
QString formatDecimal(const QString& format, const Decimal& value);

} // namespace db

Q_DECLARE_TYPEINFO(db::Decimal, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(db::Decimal)
