/*
 * Converts between variants, the text shown to users and the canonical value of each field type.
 * toFieldType() is the way in: it settles nulls first, then decimals, then goes by the target
 * type, passing a value that already fits through unchanged and handing texts to the parse
 * functions. variantToText() is the way out, through floatToString() and dateTimeToString(). The
 * parse functions report failure by their return value; toFieldType() turns that into a
 * DatabaseError through invalid().
 */
#include "platform/db/value_conversion.h"
#include "platform/db/decimal.h"
#include "platform/db/errors.h"
#include <charconv>
#include <cmath>

namespace db {

QString floatToString(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // a whole number of up to 15 digits is written as its digits (what the general form gives it); lists
    // show many (codes, series, numbers read as numeric)
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 comes out as "0,3". Qt writes large
    // and small values as "1.5e+20" and "1e-07", which the block below rewrites to "1,5E20" and
    // "1E-7".
    QString s = QString::number(v, 'g', 15);
    const qsizetype e = s.indexOf(u'e');
    if (e >= 0) {
        // Delphi writes "1,5E20" / "1E-7": no "+", no leading zeros in the exponent.
        QString mant = s.left(e);
        QString exp = s.mid(e + 1);
        bool neg = exp.startsWith(u'-');
        if (exp.startsWith(u'+') || neg)
            exp.remove(0, 1);
        // Stops at one digit, so an exponent is never left empty.
        while (exp.size() > 1 && exp.startsWith(u'0'))
            exp.remove(0, 1);
        s = mant + u'E' + (neg ? QStringLiteral("-") : QString()) + exp;
    }
    s.replace(u'.', kDecimalSeparator);
    return s;
}

// The decimal comma decides how dots are read. "1.234,50" has one, so its dots are dropped and
// 1234.5 results; "1234.5" has none, so its dot is the decimal point. By the same rule "1.234" is
// a little over one, not a thousand.
bool parseNumber(const QString& text, double& out)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (t.contains(kDecimalSeparator)) {
        // Dots must go before the comma becomes one, or the decimal point would be removed with
        // them.
        t.remove(kThousandSeparator);
        t.replace(kDecimalSeparator, u'.');
    }
    // std::from_chars does not accept a leading plus sign.
    if (t.startsWith(u'+'))
        t.remove(0, 1);
    // A character outside Latin-1 turns into "?", which the full-length check below rejects.
    const QByteArray b = t.toLatin1();
    const char* end = b.constData() + b.size();
    auto r = std::from_chars(b.constData(), end, out);
    // The whole text must be consumed, so "12abc" fails, as does a number out of double's range.
    return r.ec == std::errc() && r.ptr == end;
}

// Plain digits are read directly, which keeps all 64 bits exact. Other spellings go through a
// double and pass only when whole: "1.234,00" gives 1234, while "2,5" is refused rather than
// rounded.
bool parseInteger(const QString& text, qint64& out)
{
    const QString t = text.trimmed();
    bool ok = false;
    out = t.toLongLong(&ok);
    if (ok)
        return true;
    double d = 0;
    // The limit lies just under 2^63 (about 9.22e18), so the cast to qint64 cannot overflow.
    if (parseNumber(t, d) && d == std::floor(d) && std::fabs(d) < 9.2e18) {
        out = qint64(d);
        return true;
    }
    return false;
}

namespace {

// "dd/MM/yyyy" and, with the time, " HH:mm:ss", as QDateTime::toString writes them, for the years of four
// digits; false for the others.
bool writeDate(const QDate& d, const QTime* t, QString& out)
{
    const int y = d.year();
    if (y < 1000 || y > 9999)
        return false;
    // Exactly the length of "05/03/2024 07:08:09"; there is no terminator, so the length is passed
    // to fromLatin1().
    char b[19];
    const auto two = [&b](int at, int v) {
        b[at] = char('0' + v / 10);
        b[at + 1] = char('0' + v % 10);
    };
    two(0, d.day());
    b[2] = '/';
    two(3, d.month());
    b[5] = '/';
    // The year is written as two pairs: 2024 gives 20 and 24.
    two(6, y / 100);
    two(8, y % 100);
    int n = 10;
    if (t) {
        b[10] = ' ';
        two(11, t->hour());
        b[13] = ':';
        two(14, t->minute());
        b[16] = ':';
        two(17, t->second());
        n = 19;
    }
    out = QString::fromLatin1(b, n);
    return true;
}

QString dateToString(const QDate& d)
{
    if (!d.isValid())
        return {};
    QString out;
    // Years outside 1000 to 9999 take the slower Qt formatting.
    return writeDate(d, nullptr, out) ? out : d.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

QString dateTimeToString(const QDateTime& v)
{
    if (!v.isValid())
        return {};
    const QTime t = v.time();
    // Compares milliseconds too, so half a second past midnight still shows its time, as
    // "00:00:00".
    const bool midnight = t == QTime(0, 0);
    QString out;
    if (writeDate(v.date(), midnight ? nullptr : &t, out))
        return out;
    if (midnight)
        return v.toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// Tries the formats in turn and returns the first that matches the whole trimmed text; a date
// without a time becomes midnight.
QDateTime parseDateTime(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    static const char* const formats[] = {"dd/MM/yyyy",
                                          "dd/MM/yyyy HH:mm:ss",
                                          "dd/MM/yyyy HH:mm",
                                          "d/M/yyyy",
                                          "d/M/yyyy H:mm:ss",
                                          "d/M/yyyy H:mm",
                                          "dd/MM/yy",
                                          "yyyy-MM-dd",
                                          "yyyy-MM-dd HH:mm:ss",
                                          "yyyy-MM-dd HH:mm",
                                          "yyyy-MM-ddTHH:mm:ss",
                                          "yyyy-MM-dd HH:mm:ss.zzz",
                                          "yyyy-MM-ddTHH:mm:ss.zzz"};
    for (const char* f : formats) {
        const QString fmt = QString::fromLatin1(f);
        // Only the formats with a time contain an H; the rest are read as a plain date.
        if (fmt.contains(u'H')) {
            QDateTime dt = QDateTime::fromString(t, fmt);
            if (dt.isValid())
                return dt;
        } else {
            QDate d = QDate::fromString(t, fmt);
            if (d.isValid()) {
                // Qt places two-digit years in the 1900s, so the window is moved to 1950-2049:
                // "05/03/24" reads as 1924 and becomes 2024, while "05/03/75" stays 1975.
                if (fmt == QLatin1String("dd/MM/yy") && d.year() < 1950)
                    d = d.addYears(100);
                return QDateTime(d, QTime(0, 0));
            }
        }
    }
    return {};
}

namespace {

// what: the kind in Portuguese with its adjective ("um número inteiro válido"), as the clerk reads it.
[[noreturn]] void invalid(const QVariant& v, const char* what, const QString& fieldName)
{
    // Both arguments go into one arg() call, so a "%2" inside the user's text is not taken for a
    // placeholder.
    QString msg = QStringLiteral("\"%1\" não é %2").arg(v.toString(), QString::fromUtf8(what));
    if (!fieldName.isEmpty())
        msg += QStringLiteral(" para o campo \"%1\"").arg(fieldName);
    throw DatabaseError(msg);
}

bool isNumberType(int id)
{
    switch (id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

bool isIntegerType(int id) { return isNumberType(id) && id != QMetaType::Double && id != QMetaType::Float; }

// Decimal is not a built-in Qt type and has no constant to switch on, so callers test for it
// before their switch.
bool isDecimal(const QVariant& v) { return v.metaType() == QMetaType::fromType<Decimal>(); }

} // namespace

QString variantToText(const QVariant& v)
{
    // Invalid dates and times count as null too, so they show as empty text.
    if (isNull(v))
        return {};
    if (isDecimal(v))
        return v.value<Decimal>().toDisplayString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return floatToString(v.toDouble());
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate: return dateToString(v.toDate());
    case QMetaType::QDateTime: return dateTimeToString(v.toDateTime());
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QByteArray: return QString::fromUtf8(v.toByteArray());
    default: return v.toString();
    }
}

QVariant toFieldType(const QVariant& v, FieldType type, const QString& fieldName)
{
    // Null fits every type, so an empty text clears a number or date field instead of failing.
    if (isNull(v))
        return {};
    const int id = v.typeId();
    if (isDecimal(v)) {
        // exact where the type can hold it: a numeric field keeps the decimal
        const Decimal d = v.value<Decimal>();
        switch (type) {
        case FieldType::Unknown:
        case FieldType::Numeric: return v;
        case FieldType::Integer:
        case FieldType::LargeInt: {
            // Halves round away from zero, 2.5 to 3 and -2.5 to -3, as llround() does for doubles
            // below.
            const Decimal r = d.rounded(0, Decimal::Rounding::HalfAwayFromZero);
            if (!r.fitsInt64())
                invalid(v, "um número inteiro válido", fieldName);
            return QVariant(r.toInt64());
        }
        case FieldType::Float: return QVariant(d.toDouble());
        case FieldType::Boolean: return QVariant(!d.isZero());
        case FieldType::String:
        case FieldType::FixedChar:
        case FieldType::Memo: return QVariant(d.toDisplayString());
        // Dates, times and blobs have no reading of a decimal. invalid() does not return, so
        // control never falls into the switch below.
        default: invalid(v, "um valor válido desse tipo", fieldName);
        }
    }
    switch (type) {
    case FieldType::Unknown: return v;
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
        if (id == QMetaType::QString)
            return v;
        return QVariant(variantToText(v));
    case FieldType::Integer:
    case FieldType::LargeInt: {
        if (id == QMetaType::LongLong)
            return v;
        if (isIntegerType(id) || id == QMetaType::Bool)
            return QVariant(v.toLongLong());
        // A double is rounded, whereas a text with a fraction is refused by parseInteger().
        if (id == QMetaType::Double || id == QMetaType::Float)
            return QVariant(qint64(std::llround(v.toDouble())));
        qint64 n = 0;
        if (parseInteger(v.toString(), n))
            return QVariant(n);
        invalid(v, "um número inteiro válido", fieldName);
    }
    case FieldType::Float:
    case FieldType::Numeric: {
        if (id == QMetaType::Double)
            return v;
        // Integers, float and bool all widen to double, so a numeric field holds either a double
        // or a Decimal.
        if (isNumberType(id) || id == QMetaType::Bool)
            return QVariant(v.toDouble());
        double d = 0;
        if (parseNumber(v.toString(), d))
            return QVariant(d);
        invalid(v, "um número válido", fieldName);
    }
    case FieldType::Boolean: {
        if (id == QMetaType::Bool)
            return v;
        if (isNumberType(id))
            return QVariant(v.toDouble() != 0);
        // Upper-casing lets "sim" and "Sim" match; a text in neither list is an error, not false.
        const QString s = v.toString().trimmed().toUpper();
        if (s == u"TRUE" || s == u"T" || s == u"S" || s == u"Y" || s == u"1" || s == u"SIM")
            return QVariant(true);
        if (s == u"FALSE" || s == u"F" || s == u"N" || s == u"0" || s == u"NAO" || s == u"NÃO")
            return QVariant(false);
        invalid(v, "um valor lógico válido", fieldName);
    }
    case FieldType::Date: {
        if (id == QMetaType::QDate)
            return v;
        // The time of day is dropped here, and from a parsed text below.
        if (id == QMetaType::QDateTime)
            return QVariant(v.toDateTime().date());
        const QDateTime dt = parseDateTime(v.toString());
        if (dt.isValid())
            return QVariant(dt.date());
        invalid(v, "uma data válida", fieldName);
    }
    case FieldType::DateTime: {
        if (id == QMetaType::QDateTime)
            return v;
        if (id == QMetaType::QDate)
            return QVariant(QDateTime(v.toDate(), QTime(0, 0)));
        const QDateTime dt = parseDateTime(v.toString());
        if (dt.isValid())
            return QVariant(dt);
        invalid(v, "uma data e hora válida", fieldName);
    }
    case FieldType::Time: {
        if (id == QMetaType::QTime)
            return v;
        if (id == QMetaType::QDateTime)
            return QVariant(v.toDateTime().time());
        // Texts are tried against these time formats only, so one that also carries a date is
        // refused.
        for (const char* f : {"HH:mm:ss", "HH:mm", "H:mm:ss", "H:mm", "HH:mm:ss.zzz"}) {
            const QTime t = QTime::fromString(v.toString().trimmed(), QString::fromLatin1(f));
            if (t.isValid())
                return QVariant(t);
        }
        invalid(v, "um horário válido", fieldName);
    }
    case FieldType::Blob:
        if (id == QMetaType::QByteArray)
            return v;
        // Anything but a byte array is stored as the UTF-8 bytes of its text.
        return QVariant(v.toString().toUtf8());
    }
    return v;
}

} // namespace db
