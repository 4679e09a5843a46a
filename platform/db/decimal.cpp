/*
 * Exact decimal arithmetic on a 128-bit integer mantissa and a count of decimal places, the value
 * being mantissa / 10^scale, so 1.50 is 150 with scale 2. Text and doubles pass through
 * parseAscii, which splits off sign, digits and exponent, and then build, which rounds and checks
 * the range. Arithmetic aligns operands with scaleUp, drops places with scaleDown and wraps the
 * result with make. Parsers report unusable input by returning false and leave the output alone,
 * while arithmetic that leaves 38 digits throws DatabaseError.
 */
#include "platform/db/decimal.h"
#include "platform/db/errors.h"
#include "platform/db/value_conversion.h"
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace db {

namespace {

constexpr int kMaxDigits = 38;

// Valid for n up to 38: 10^38 still fits a signed 128-bit integer, 10^39 does not, so callers test
// n against kMaxDigits or pass a scale within it.
constexpr __int128 pow10(int n)
{
    __int128 v = 1;
    for (int i = 0; i < n; ++i)
        v *= 10;
    return v;
}

constexpr __int128 kLimit = pow10(kMaxDigits); // mantissas stay below it in magnitude

[[noreturn]] void overflow() { throw DatabaseError(QStringLiteral("Numeric overflow")); }

__int128 abs128(__int128 v) { return v < 0 ? -v : v; }

// m * 10^n; false when the result leaves 38 digits.
bool scaleUp(__int128 m, int n, __int128& out)
{
    // Past 38 places only zero can be scaled. Returning here also keeps pow10 within its range.
    if (n > kMaxDigits)
        return m == 0 ? (out = 0, true) : false;
    __int128 r;
    if (__builtin_mul_overflow(m, pow10(n), &r) || abs128(r) >= kLimit)
        return false;
    out = r;
    return true;
}

// m / 10^n rounded half to even (half away from zero when `awayFromZero`).
__int128 scaleDown(__int128 m, int n, bool awayFromZero = false)
{
    if (n <= 0)
        return m;
    // With |m| below 10^38, dividing by 10^39 or more leaves less than a tenth, which rounds to
    // zero in both modes.
    if (n > kMaxDigits)
        return 0;
    const __int128 d = pow10(n);
    __int128 q = m / d;
    const __int128 r = abs128(m % d);
    const __int128 twice = r * 2; // r < 10^38, twice fits
    // 25 with n = 1 gives q = 2 and an exact tie: half to even keeps 2, half away gives 3. 35
    // becomes 4 either way.
    const bool up = twice > d || (twice == d && (awayFromZero || (q % 2) != 0));
    // Division truncates toward zero, so rounding up means moving away from zero: -2.7 has q = -2
    // and becomes -3.
    if (up)
        q += m < 0 ? -1 : 1;
    return q;
}

// Decimal digits of |m|, most significant first ("0" for zero).
QByteArray digitsOf(__int128 m)
{
    // Adding 1 before negating keeps even the smallest 128-bit value from overflowing; the 1 is
    // put back once the number is unsigned.
    unsigned __int128 u = m < 0 ? (unsigned __int128)(-(m + 1)) + 1 : (unsigned __int128)m;
    char buf[48];
    int i = sizeof buf;
    do {
        buf[--i] = char('0' + int(u % 10));
        u /= 10;
    } while (u);
    return QByteArray(buf + i, int(sizeof buf) - i);
}

// Digits (ASCII, at most one point given separately), an exponent, a sign: the decimal, rounding half to
// even past 38 significant digits when only decimal places are lost.
bool build(const char* digits, int count, int fracDigits, int exponent, bool negative, Decimal& out,
           Decimal (*make)(__int128, int))
{
    // Leading zeros do not count as significant, but the last digit stays so that "000" still
    // yields a zero.
    int start = 0;
    while (start < count - 1 && digits[start] == '0')
        ++start;
    int n = count - start;
    long scale = long(fracDigits) - exponent;
    // Enough digits are dropped to satisfy both limits, 38 significant digits and 38 decimal
    // places. For 6e-39, n is 1 and scale is 39, so drop is 1.
    const int drop = int(std::max({long(n - kMaxDigits), scale - kMaxDigits, 0L}));
    if (drop > n) { // below half of the last place kept
        out = make(0, kMaxDigits);
        return true;
    }
    if (drop > 0 && drop > scale)
        return false; // integral digits past 38
    __int128 m = 0;
    for (int i = start; i < start + n - drop; ++i)
        m = m * 10 + (digits[i] - '0');
    // Rounds on the digits cut off: the first decides, and the rest only matter for telling an
    // exact tie from more than half. 6e-39 keeps no digits, m goes from 0 to 1, and the result is
    // 1e-38.
    if (drop > 0) {
        const char first = digits[start + n - drop];
        bool rest = false;
        for (int i = start + n - drop + 1; i < count; ++i)
            rest = rest || digits[i] != '0';
        if (first > '5' || (first == '5' && (rest || (m % 2) != 0)))
            ++m;
        scale -= drop;
    }
    // A negative scale means trailing integral zeros, which are written into the mantissa: 12e3
    // becomes 12000 with scale 0.
    if (scale < 0) {
        if (!scaleUp(m, int(-scale), m))
            return false;
        scale = 0;
    }
    // Rounding can carry 38 nines up to 10^38, one digit too many.
    if (abs128(m) >= kLimit)
        return false;
    out = make(negative ? -m : m, int(scale));
    return true;
}

// [+-]digits[.digits][e[+-]digits], the point being `point`.
bool parseAscii(const char* s, int len, char point, Decimal& out, Decimal (*make)(__int128, int))
{
    int i = 0;
    bool negative = false;
    if (i < len && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    QByteArray digits;
    digits.reserve(len);
    int frac = 0;
    bool seenPoint = false, any = false;
    for (; i < len; ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            digits += c;
            any = true;
            if (seenPoint)
                ++frac;
        } else if (c == point && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    // Digits on one side of the point are enough, so "5." and ".5" pass, while a lone sign or
    // point does not.
    if (!any)
        return false;
    int exponent = 0;
    if (i < len && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        const char* begin = s + i;
        // from_chars does not take a leading plus, yet to_chars writes one, as in 1e+23.
        if (i < len && s[i] == '+')
            ++begin;
        auto r = std::from_chars(begin, s + len, exponent);
        if (r.ec != std::errc() || r.ptr == begin || exponent > 400 || exponent < -400)
            return false;
        i = int(r.ptr - s);
    }
    // Anything left after the number, such as a second point or a unit, rejects the whole text.
    if (i != len)
        return false;
    return build(digits.constData(), int(digits.size()), frac, exponent, negative, out, make);
}

} // namespace

// Nothing is checked here: callers must pass a mantissa below kLimit in magnitude and a scale from
// 0 to 38.
Decimal Decimal::make(__int128 m, int scale)
{
    Decimal d;
    d.setMantissa(m);
    d.scale_ = scale;
    return d;
}

Decimal Decimal::fromUnits(qint64 units, int scale)
{
    // A negative scale multiplies: 5 units at scale -2 are 500, stored with scale 0.
    if (scale < 0) {
        __int128 m;
        if (!scaleUp(units, -scale, m))
            overflow();
        return make(m, 0);
    }
    if (scale > kMaxDigits)
        return make(scaleDown(units, scale - kMaxDigits), kMaxDigits);
    return make(units, scale);
}

bool Decimal::parse(QStringView text, Decimal& out)
{
    QStringView t = text.trimmed();
    if (t.isEmpty())
        return false;
    // The decimal separator decides how the text is read. When present, thousand separators are
    // skipped and it becomes the point; otherwise '.' is the point and nothing is skipped.
    const bool comma = t.contains(kDecimalSeparator);
    QByteArray b;
    b.reserve(t.size());
    for (QChar c : t) {
        if (comma && c == kThousandSeparator)
            continue;
        if (c.unicode() > 127)
            return false;
        b += char(comma && c == kDecimalSeparator ? '.' : c.unicode());
    }
    return parseAscii(b.constData(), int(b.size()), '.', out, &Decimal::make);
}

bool Decimal::parseServerText(const char* s, int len, Decimal& out)
{
    return parseAscii(s, len, '.', out, &Decimal::make);
}

bool Decimal::fromDouble(double v, Decimal& out)
{
    if (!std::isfinite(v))
        return false;
    char buf[64];
    // to_chars gives the shortest text that reads back as the same double, so 0.1 becomes exactly
    // 0.1 rather than its long binary expansion.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return parseAscii(buf, int(r.ptr - buf), '.', out, &Decimal::make);
}

int Decimal::sign() const
{
    if (hi_ < 0)
        return -1;
    return isZero() ? 0 : 1;
}

bool Decimal::isIntegral() const { return scale_ == 0 || mantissa() % pow10(scale_) == 0; }

bool Decimal::fitsInt64() const
{
    if (!isIntegral())
        return false;
    const __int128 v = mantissa() / pow10(scale_);
    return v >= std::numeric_limits<qint64>::min() && v <= std::numeric_limits<qint64>::max();
}

// Truncates toward zero, so 2.9 gives 2 and -2.9 gives -2. Call fitsInt64 first where the value
// may be out of range or have a fraction.
qint64 Decimal::toInt64() const { return qint64(mantissa() / pow10(scale_)); }

double Decimal::toDouble() const
{
    // strtod of the exact text rounds correctly, which m / 10^s in doubles does not
    const QByteArray t = toServerText();
    double v = 0;
    std::from_chars(t.constData(), t.constData() + t.size(), v);
    return v;
}

QByteArray Decimal::toServerText() const
{
    const __int128 m = mantissa();
    QByteArray d = digitsOf(m);
    if (scale_ > 0) {
        // Pads so that a digit remains before the point: 5 with scale 2 goes from "5" to "005" and
        // then "0.05".
        if (d.size() <= scale_)
            d.prepend(QByteArray(scale_ - d.size() + 1, '0'));
        d.insert(d.size() - scale_, '.');
    }
    if (m < 0)
        d.prepend('-');
    return d;
}

QString Decimal::toString() const { return QString::fromLatin1(toServerText()); }

QString Decimal::toDisplayString() const
{
    QString s = normalized().toString();
    s.replace(u'.', kDecimalSeparator);
    return s;
}

QString Decimal::format(const QString& displayFormat) const { return formatDecimal(displayFormat, *this); }

Decimal Decimal::withScale(int places) const
{
    if (places < 0)
        places = 0;
    // Adding places only appends zeros, but it can overflow the 38 digits. Fewer places go to
    // rounded, which sends only the widening case back here, so the two never loop.
    if (places >= scale_) {
        __int128 m;
        if (!scaleUp(mantissa(), places - scale_, m))
            overflow();
        return make(m, places);
    }
    return rounded(places);
}

Decimal Decimal::rounded(int places, Rounding mode) const
{
    if (places >= scale_)
        return withScale(places);
    const bool away = mode == Rounding::HalfAwayFromZero;
    if (places >= 0)
        return make(scaleDown(mantissa(), scale_ - places, away), places);
    // Negative places round to tens, hundreds and so on: 1250 at -2 becomes 12 and is scaled back
    // to 1200, or 1300 when ties go away from zero.
    __int128 m;
    if (!scaleUp(scaleDown(mantissa(), scale_ - places, away), -places, m))
        overflow();
    return make(m, 0);
}

Decimal Decimal::normalized() const
{
    __int128 m = mantissa();
    int s = scale_;
    // Zero divides evenly at each step, so 0.00 ends as 0 with scale 0.
    while (s > 0 && m % 10 == 0) {
        m /= 10;
        --s;
    }
    return make(m, s);
}

Decimal Decimal::operator-() const { return make(-mantissa(), scale_); }

Decimal Decimal::operator+(const Decimal& o) const
{
    const int s = std::max(scale_, o.scale_);
    __int128 a, b, r;
    if (!scaleUp(mantissa(), s - scale_, a) || !scaleUp(o.mantissa(), s - o.scale_, b)) {
        // trailing zeros may make room
        const Decimal x = normalized(), y = o.normalized();
        // Retries only if normalizing changed a scale; the second call finds nothing left to
        // strip, which ends the recursion.
        if (x.scale_ != scale_ || y.scale_ != o.scale_)
            return x + y;
        overflow();
    }
    if (__builtin_add_overflow(a, b, &r) || abs128(r) >= kLimit)
        overflow();
    return make(r, s);
}

Decimal Decimal::operator-(const Decimal& o) const { return *this + (-o); }

Decimal Decimal::operator*(const Decimal& o) const
{
    __int128 r;
    // The product is exact and its scales add up: 1.50 * 2.0 is 3000 with scale 3. It is never
    // rounded to fit, so excess places throw unless they are trailing zeros of the operands.
    if (__builtin_mul_overflow(mantissa(), o.mantissa(), &r) || abs128(r) >= kLimit || scale_ + o.scale_ > kMaxDigits) {
        const Decimal x = normalized(), y = o.normalized();
        if (x.scale_ != scale_ || y.scale_ != o.scale_)
            return x * y;
        overflow();
    }
    return make(r, scale_ + o.scale_);
}

std::strong_ordering Decimal::operator<=>(const Decimal& o) const
{
    const int sa = sign(), sb = o.sign();
    // After this both signs agree, so the magnitude tests below need to look at one sign only.
    if (sa != sb)
        return sa <=> sb;
    // Comparing at a common scale makes 1.5 and 1.50 equal. The operand that already has this
    // scale is multiplied by 1 and cannot fail.
    const int s = std::max(scale_, o.scale_);
    __int128 a, b;
    const bool okA = scaleUp(mantissa(), s - scale_, a);
    const bool okB = scaleUp(o.mantissa(), s - o.scale_, b);
    if (okA && okB)
        return a <=> b;
    // only one side can leave 38 digits: that one is the larger in magnitude
    if (!okA)
        return sa > 0 ? std::strong_ordering::greater : std::strong_ordering::less;
    return sa > 0 ? std::strong_ordering::less : std::strong_ordering::greater;
}

bool Decimal::equalsWithin(const Decimal& o, const Decimal& tolerance) const
{
    // The bound is inclusive and the tolerance's sign is ignored. The subtraction can throw on
    // overflow.
    return (*this - o).abs() <= tolerance.abs();
}

bool toDecimal(const QVariant& v, Decimal& out)
{
    if (isNull(v))
        return false;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::ULong: out = Decimal(v.toLongLong()); return true;
    case QMetaType::ULongLong: {
        // Goes through text because values above the signed 64-bit maximum would not survive
        // toLongLong.
        const QByteArray t = QByteArray::number(v.toULongLong());
        return Decimal::parseServerText(t.constData(), int(t.size()), out);
    }
    case QMetaType::Bool: out = Decimal(v.toBool() ? 1 : 0); return true;
    case QMetaType::Double:
    case QMetaType::Float: return Decimal::fromDouble(v.toDouble(), out);
    case QMetaType::QString: return Decimal::parse(v.toString(), out);
    default:
        // Decimal's type id is assigned at run time, so it cannot be a case label.
        if (v.metaType() == QMetaType::fromType<Decimal>()) {
            out = v.value<Decimal>();
            return true;
        }
        return false;
    }
}

namespace {

// QVariant::toDouble(), toLongLong() and toString() of a Decimal.
[[maybe_unused]] const bool kConverters = [] {
    // Runs during static initialization; the constant exists only to trigger the registration.
    QMetaType::registerConverter<Decimal, double>(&Decimal::toDouble);
    // Unlike a plain toInt64, this conversion rounds first, so 2.5 gives 3 instead of 2.
    QMetaType::registerConverter<Decimal, qlonglong>(
        [](const Decimal& d) { return qlonglong(d.rounded(0, Decimal::Rounding::HalfAwayFromZero).toInt64()); });
    QMetaType::registerConverter<Decimal, QString>(&Decimal::toString);
    return true;
}();

} // namespace

} // namespace db
