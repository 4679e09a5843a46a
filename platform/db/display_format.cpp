/*
 * Turns doubles, exact decimals and date-times into text under Delphi-style format strings.
 * Numbers from formatFloat and formatDecimal meet in formatNumber as a magnitude plus a sign; it
 * picks the ';' section, and formatSection counts the placeholders, rounds to digit strings and
 * walks the section again to write them among the literals. The sign stays apart from the digits,
 * so rounding works on non-negative values. formatDateTime is a separate single pass over runs of
 * one letter, with a flag that tells minutes from months.
 */
#include "platform/db/display_format.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/value_conversion.h"
#include <cmath>
#include <vector>

namespace db {

namespace {

// Sections of a format separated by ';' outside quotes.
std::vector<QString> splitSections(const QString& format)
{
    // Starts with one empty section, so sections[0] exists even for a format without ';'.
    std::vector<QString> out(1);
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            out.emplace_back();
            continue;
        }
        // Quotes stay in the section text, because the later passes need them to recognise
        // literals.
        out.back() += c;
    }
    return out;
}

// What one section asks for: "#,##0.0#" gives thousands true, intMin 1, decMax 2 and decMin 1.
struct SectionInfo {
    bool thousands = false;
    int intMin = 0; // integer digits always written ('0' placeholders from the first '0')
    int decMax = 0; // decimal places written at most
    int decMin = 0; // decimal places always written
    bool hasPlaceholder = false;
    int expDigits = -1; // scientific: digits of the exponent; -1 none
    bool expPlus = false;
};

SectionInfo analyse(const QString& s)
{
    SectionInfo info;
    bool afterPoint = false, seenZeroInt = false;
    int intZeros = 0, decCount = 0;
    QChar quote;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            info.hasPlaceholder = true;
            if (afterPoint) {
                ++decCount;
                // decMin is the position of the last '0', so a '#' before it counts too: "0.#0"
                // gives 2.
                if (c == u'0')
                    info.decMin = decCount;
            } else {
                if (c == u'0')
                    seenZeroInt = true;
                // After the first '0' a '#' also counts as a required digit: "0##" gives intMin 3.
                if (seenZeroInt)
                    ++intZeros;
            }
        } else if (c == u'.') {
            afterPoint = true;
        } else if (c == u',') {
            info.thousands = true;
        } else if ((c == u'E' || c == u'e') && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-')) {
            // An 'E' starts an exponent only with a sign right after it; otherwise it is a
            // literal. The scan ends here, so placeholders after the exponent are not counted.
            info.expPlus = s[i + 1] == u'+';
            int n = 0;
            qsizetype j = i + 2;
            while (j < s.size() && s[j] == u'0') {
                ++n;
                ++j;
            }
            info.expDigits = n;
            break;
        }
    }
    info.intMin = intZeros;
    info.decMax = decCount;
    return info;
}

// Rounds |v| half away from zero to `decimals` places: integer and fraction digit strings.
void roundDigits(double v, int decimals, QString& intDigits, QString& fracDigits)
{
    // 15 significant digits first, as Delphi's double conversion does, so 1.005 rounds to 1.01.
    char buf[64];
    // Prints 16 significant digits. 1.005 is stored slightly below its value but prints as
    // 1.005000000000000, so after the cut to 15 digits the third decimal is still a 5 and two
    // places give 1.01.
    std::snprintf(buf, sizeof buf, "%.15e", std::fabs(v));
    // buf: d.ddddddddddddddde±XX
    QString mant;
    int exp10 = 0;
    {
        const QString s = QString::fromLatin1(buf);
        const qsizetype e = s.indexOf(u'e');
        mant = s.left(e);
        mant.remove(u'.');
        exp10 = s.mid(e + 1).toInt();
    }
    mant = mant.left(15); // 15 significant digits, rounded below
    // digits as integer string with the decimal point after position exp10+1
    QString digits = mant;
    int pointPos = exp10 + 1; // number of digits before the point
    // Below 0.1 the zeros after the point must become real digits: 0.05 prints with exponent -2,
    // pointPos is -1, and one zero goes in front so that the digits after the point read 05.
    if (pointPos <= 0) {
        digits = QString(-pointPos, u'0') + digits;
        pointPos = 0;
    }
    // keep pointPos + decimals digits, rounding the rest
    const int keep = pointPos + decimals;
    if (keep < digits.size()) {
        // The first dropped digit alone decides, which on a magnitude means half away from zero.
        const bool up = keep >= 0 && digits[keep] >= u'5';
        digits = digits.left(std::max(keep, 0));
        if (up) {
            int i = int(digits.size()) - 1;
            while (i >= 0) {
                if (digits[i] == u'9') {
                    digits[i] = u'0';
                    --i;
                } else {
                    digits[i] = QChar(digits[i].unicode() + 1);
                    break;
                }
            }
            // The carry ran off the left end: 9.99 at one place keeps 99, turns it into 00 and
            // then 100, with the point now after two digits, so 10.0. With no digit kept, as for
            // 0.5 at zero places, this gives 1.
            if (i < 0) {
                digits.prepend(u'1');
                ++pointPos;
            }
        }
    }
    while (digits.size() < pointPos + decimals)
        digits += u'0';
    intDigits = digits.left(pointPos);
    fracDigits = digits.mid(pointPos, decimals);
    while (intDigits.size() > 1 && intDigits.startsWith(u'0'))
        intDigits.remove(0, 1);
    // A zero integer part is returned empty, and formatSection pads it back to intMin: 0.5 gives
    // ,5 under "#.0" and 0,5 under "0.0".
    if (intDigits == u"0")
        intDigits.clear();
}

// The number a format writes: a double, or a decimal written exactly.
struct Number {
    double v = 0;                 // |value| (scientific formats use it for both)
    // Borrowed, not owned: the decimal must outlive the Number.
    const Decimal* dec = nullptr; // |value| exactly, when given
};

void roundDigits(const Number& n, int decimals, QString& intDigits, QString& fracDigits)
{
    if (!n.dec) {
        roundDigits(n.v, decimals, intDigits, fracDigits);
        return;
    }
    // Half away from zero matches the double overload; the default mode of rounded would turn
    // 2.665 into 2.66. The decimal is a magnitude, so no '-' gets among the digits.
    const QString t = n.dec->rounded(decimals, Decimal::Rounding::HalfAwayFromZero).toString();
    const qsizetype point = t.indexOf(u'.');
    intDigits = point < 0 ? t : t.left(point);
    fracDigits = point < 0 ? QString() : t.mid(point + 1);
    if (intDigits == u"0")
        intDigits.clear();
}

QString group(const QString& digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Counts from the right: seven digits get separators before indexes 1 and 4, as in
        // 1.234.567.
        if (i > 0 && (n - i) % 3 == 0)
            out += kThousandSeparator;
        out += digits[i];
    }
    return out;
}

QString formatScientific(const QString& section, const SectionInfo& info, double v, bool minus)
{
    const int decimals = info.decMax;
    double a = std::fabs(v);
    // Zero has no logarithm, so its exponent is set to 0. Otherwise floor finds the power that
    // leaves one digit before the point: 1234 gives 3, 0.05 gives -2.
    int exp = a == 0 ? 0 : int(std::floor(std::log10(a)));
    QString intDigits, fracDigits;
    roundDigits(a / std::pow(10.0, exp), decimals, intDigits, fracDigits);
    if (intDigits.size() > 1) { // 9,9995 rounded up to 10,000
        ++exp;
        // Scales the original value again, not the rounded digits: 9.9995 becomes 0.99995, which
        // at three places rounds to 1.000 with the exponent one higher.
        roundDigits(a / std::pow(10.0, exp), decimals, intDigits, fracDigits);
    }
    if (intDigits.isEmpty())
        intDigits = QStringLiteral("0");
    QString mant = intDigits;
    if (!fracDigits.isEmpty())
        mant += kDecimalSeparator + fracDigits;
    QString expText = QString::number(std::abs(exp)).rightJustified(info.expDigits, u'0');
    // A negative exponent shows its sign under both E+ and E-, a positive one only under E+: 1234
    // under "0.00E+00" gives 1,23E+03.
    expText.prepend(exp < 0 ? QStringLiteral("-") : (info.expPlus ? QStringLiteral("+") : QString()));
    // literal text before the first placeholder is kept
    QString prefix;
    for (QChar c : section) {
        if (c == u'0' || c == u'#' || c == u'.')
            break;
        if (c != u'\'' && c != u'"')
            prefix += c;
    }
    return prefix + (minus ? QStringLiteral("-") : QString()) + mant + u'E' + expText;
}

QString formatSection(const QString& section, const Number& v, bool minus)
{
    const SectionInfo info = analyse(section);
    if (!info.hasPlaceholder) {
        // only literals: the literal text itself
        QString out;
        QChar quote;
        for (QChar c : section) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                else
                    out += c;
            } else if (c == u'\'' || c == u'"') {
                quote = c;
            } else {
                out += c;
            }
        }
        return out;
    }
    if (info.expDigits >= 0)
        return formatScientific(section, info, v.v, minus);
    QString intDigits, fracDigits;
    roundDigits(v, info.decMax, intDigits, fracDigits);
    // Rounding went to decMax places; zeros beyond decMin are now dropped, so 2.5 under "0.0##"
    // goes from 500 to 5.
    while (fracDigits.size() > info.decMin && fracDigits.endsWith(u'0'))
        fracDigits.chop(1);
    // Padding comes before grouping so that the added zeros are grouped too: 12 under "0,000"
    // gives 0.012.
    if (intDigits.size() < info.intMin)
        intDigits = QString(info.intMin - intDigits.size(), u'0') + intDigits;
    if (info.thousands)
        intDigits = group(intDigits);

    QString out;
    bool intWritten = false, afterPoint = false;
    int fracIndex = 0;
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            if (!afterPoint) {
                // The first integer placeholder writes the sign and all integer digits, and later
                // ones write nothing. A number longer than its format is therefore not cut, and
                // the sign follows any literal prefix.
                if (!intWritten) {
                    if (minus)
                        out += u'-';
                    out += intDigits;
                    intWritten = true;
                }
            } else if (fracIndex < fracDigits.size()) {
                out += fracDigits[fracIndex++];
            }
        } else if (c == u'.') {
            if (!afterPoint) {
                afterPoint = true;
                // With no integer placeholder before the point, the integer part is written here:
                // 12.5 under ".00" gives 12,50.
                if (!intWritten) {
                    if (minus)
                        out += u'-';
                    out += intDigits;
                    intWritten = true;
                }
                // Without fraction digits there is no separator either: 5 under "0.##" gives 5.
                if (!fracDigits.isEmpty())
                    out += kDecimalSeparator;
            }
        } else if (c == u',') {
            // thousands flag only
        } else {
            out += c;
        }
    }
    return out;
}

// Looks at the digits after rounding, not at the value: 0.004 is zero at two places but not at
// three.
bool roundsToZero(const Number& v, int decimals)
{
    QString i, f;
    roundDigits(v, decimals, i, f);
    for (QChar c : i + f)
        if (c != u'0')
            return false;
    return true;
}

// `magnitude` is |value|, `negative` its sign.
QString formatNumber(const QString& format, const Number& magnitude, bool negative)
{
    const std::vector<QString> sections = splitSections(format);
    const SectionInfo first = analyse(sections[0]);
    // A value that would show as zero is treated as zero, which keeps -0.004 under "0.00" from
    // printing a minus. Scientific formats skip the rounding test, because there the exponent
    // keeps small values visible.
    const bool zero = (magnitude.dec ? magnitude.dec->isZero() : magnitude.v == 0)
                      || (first.expDigits < 0 && roundsToZero(magnitude, first.decMax));
    // The zero section gets a plain zero instead of the magnitude, so digits hidden by the first
    // section's rounding cannot appear in it.
    if (zero && sections.size() >= 3 && !sections[2].isEmpty())
        return formatSection(sections[2], Number{}, false);
    if (negative && !zero) {
        // The negative section brings its own sign as literal text, so minus is false: -5 under
        // "0.00;(0.00)" gives (5,00). If it is absent or empty, the first section is used with a
        // '-'.
        if (sections.size() >= 2 && !sections[1].isEmpty())
            return formatSection(sections[1], magnitude, false);
        return formatSection(sections[0], magnitude, true);
    }
    return formatSection(sections[0], magnitude, false);
}

} // namespace

QString formatFloat(const QString& format, double value)
{
    if (format.isEmpty())
        return floatToString(value);
    // NaN and infinities have no digits for roundDigits to work on, so they bypass the format.
    if (std::isnan(value) || std::isinf(value))
        return floatToString(value);
    return formatNumber(format, Number{std::fabs(value)}, value < 0);
}

QString formatDecimal(const QString& format, const Decimal& value)
{
    if (format.isEmpty())
        return value.toDisplayString();
    // Must stay alive until formatNumber returns, since the Number points to it. The double beside
    // it is what scientific sections use.
    const Decimal magnitude = value.abs();
    return formatNumber(format, Number{magnitude.toDouble(), &magnitude}, value.sign() < 0);
}

namespace {

const char* const kMonthShort[] = {"jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"};
const char* const kMonthLong[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                  "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
// Sunday comes first. Qt numbers the days from Monday 1 to Sunday 7, so dayOfWeek() % 7 sends
// Sunday to 0 and leaves the others as they are.
const char* const kDayShort[] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
const char* const kDayLong[] = {"domingo",      "segunda-feira", "terça-feira", "quarta-feira",
                                "quinta-feira", "sexta-feira",   "sábado"};

// Pads but does not cut: 5 at width 2 is 05, while 123 stays 123.
QString pad(int v, int width) { return QString::number(v).rightJustified(width, u'0'); }

} // namespace

QString formatDateTime(const QString& format, const QDateTime& value)
{
    if (!value.isValid())
        return {};
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    const qsizetype n = format.size();
    bool lastWasHour = false;
    // Searched for up front, because the marker may come after the hour it changes.
    bool ampm = format.contains(QLatin1String("am/pm"), Qt::CaseInsensitive)
                || format.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    // Length of the run of c starting at i, in either case; c itself must be lower case.
    auto run = [&](qsizetype i, QChar c) {
        qsizetype j = i;
        while (j < n && format[j].toLower() == c)
            ++j;
        return int(j - i);
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = format[i];
        const QChar lc = c.toLower();
        if (c == u'"' || c == u'\'') {
            // An unclosed quote takes the rest of the format. Quoted text leaves lastWasHour
            // alone, so in hh"h"mm the mm is still minutes.
            qsizetype j = format.indexOf(c, i + 1);
            if (j < 0)
                j = n;
            out += format.mid(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        // Matched as a whole before the switch; otherwise the "m" in it would be read as a month
        // or minute.
        if (lc == u'a' && format.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        if (lc == u'a' && format.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
            i += 3;
            continue;
        }
        switch (lc.unicode()) {
        case 'c': {
            out += d.toString(QStringLiteral("dd/MM/yyyy"));
            // At exactly midnight only the date is written.
            if (t != QTime(0, 0))
                out += u' ' + t.toString(QStringLiteral("HH:mm:ss"));
            ++i;
            lastWasHour = false;
            continue;
        }
        case 'd': {
            const int k = run(i, u'd');
            if (k == 1)
                out += QString::number(d.day());
            else if (k == 2)
                out += pad(d.day(), 2);
            else if (k == 3)
                out += QString::fromUtf8(kDayShort[d.dayOfWeek() % 7]);
            else if (k == 4)
                out += QString::fromUtf8(kDayLong[d.dayOfWeek() % 7]);
            else
                out += d.toString(QStringLiteral("dd/MM/yyyy"));
            i += k;
            lastWasHour = false;
            continue;
        }
        case 'm': {
            const int k = run(i, u'm');
            // Separators keep the flag set, so "hh:mm" gives minutes while "dd/mm" gives the
            // month. Three or more letters ask for a month name even after an hour.
            if (lastWasHour && k <= 2) {
                out += k == 1 ? QString::number(t.minute()) : pad(t.minute(), 2);
            } else if (k == 1)
                out += QString::number(d.month());
            else if (k == 2)
                out += pad(d.month(), 2);
            else if (k == 3)
                out += QString::fromUtf8(kMonthShort[d.month() - 1]);
            else
                out += QString::fromUtf8(kMonthLong[d.month() - 1]);
            i += k;
            lastWasHour = false;
            continue;
        }
        case 'y': {
            const int k = run(i, u'y');
            // One or two letters give the last two digits of the year (2024 gives 24), longer runs
            // at least four.
            out += k <= 2 ? pad(d.year() % 100, 2) : pad(d.year(), 4);
            i += k;
            lastWasHour = false;
            continue;
        }
        case 'h': {
            const int k = run(i, u'h');
            int h = t.hour();
            if (ampm) {
                // Twelve-hour clock: 0 and 12 both show as 12, and 13 shows as 1.
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += k == 1 ? QString::number(h) : pad(h, 2);
            i += k;
            lastWasHour = true;
            continue;
        }
        case 'n': {
            const int k = run(i, u'n');
            out += k == 1 ? QString::number(t.minute()) : pad(t.minute(), 2);
            i += k;
            lastWasHour = false;
            continue;
        }
        case 's': {
            const int k = run(i, u's');
            out += k == 1 ? QString::number(t.second()) : pad(t.second(), 2);
            i += k;
            lastWasHour = false;
            continue;
        }
        case 'z': {
            const int k = run(i, u'z');
            // Two or more letters give three digits, so 7 ms is 007 and stays correct after a
            // decimal separator.
            out += k == 1 ? QString::number(t.msec()) : pad(t.msec(), 3);
            i += k;
            lastWasHour = false;
            continue;
        }
        default: break;
        }
        // separators and other characters stand as they are; only letters end the "m after hour" rule
        out += c;
        if (c.isLetter())
            lastWasHour = false;
        ++i;
    }
    return out;
}

} // namespace db
