/*
 * Turns dataset values into typed spreadsheet cells and rewrites field display formats as
 * spreadsheet number formats. sheetCell picks the cell kind from the variant's type, takes the
 * number behind a date from spreadsheetSerial and has the column's format converted by
 * spreadsheetNumberFormat or spreadsheetDateFormat. Both converters rely on quoted and literal for
 * text that must appear as written. spreadsheetSheetName stands apart and only makes a sheet name
 * acceptable.
 */
#include "platform/sys/sheet_table.h"
#include <QDateTime>
#include <QStringList>
#include <cmath>

namespace sys {

namespace {

const QString shortDate = QStringLiteral("dd/mm/yyyy");
const QString longTime = QStringLiteral("hh:mm:ss");
const QString longDate = QStringLiteral("dddd, d \"de\" mmmm \"de\" yyyy");

// Splits a display format into its ';' sections, leaving quoted text whole.
QStringList sections(const QString& format)
{
    // The quotes stay in the section because numberSection has to see them again: 0.00;"a;b" gives
    // 0.00 and "a;b".
    QStringList result;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            result << current;
            current.clear();
            continue;
        }
        current += c;
    }
    // The last section has no ';' after it and is added even when empty, so "0;" gives two
    // sections.
    result << current;
    return result;
}

// Reads quoted text starting at format[i] (the quote) and returns it as a spreadsheet literal.
QString quoted(const QString& format, int& i)
{
    // On return i stands on the closing quote, or at the end of the format when the quote is never
    // closed; the caller steps past it.
    const QChar quote = format[i];
    QString text;
    for (++i; i < format.size() && format[i] != quote; ++i)
        text += format[i];
    text.replace(u'"', QStringLiteral("\\\""));
    return u'"' + text + u'"';
}

// A character outside the list gets a backslash, so that the spreadsheet shows it and does not
// read it as a format code: kg becomes \k\g.
QString literal(QChar c)
{
    static const QString plain = QStringLiteral(" $-+/():!^&~{}<>=");
    return plain.contains(c) ? QString(c) : QStringLiteral("\\") + c;
}

// Copies the section without its commas, noting only that there was one, and puts the grouping
// back in a second pass. Both "#,##0.00" and ",0.00" end as "#,##0.00".
QString numberSection(const QString& section)
{
    bool thousands = false;
    QString out;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'"' || c == u'\'') {
            out += quoted(section, i);
        } else if (c == u',') {
            thousands = true;
        } else if (c == u'0' || c == u'#' || c == u'.' || c == u'%') {
            out += c;
        } else if ((c == u'E' || c == u'e') && i + 1 < section.size()
                   && (section[i + 1] == u'+' || section[i + 1] == u'-')) {
            // E is an exponent only before a sign: "0.00e+00" gives "0.00E+00", while a lone E
            // goes through literal as text.
            out += c.toUpper();
            out += section[++i];
        } else {
            out += literal(c);
        }
    }
    if (!thousands)
        return out;
    // Group the digits before the decimal point: "0" -> "#,##0", "##0" -> "#,##0".
    int start = -1;
    int end = -1;
    for (int i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        // A 0 or # in quotes or after a backslash is text and no digit place, so both are stepped
        // over; once the digit run has begun, either one ends it.
        if (c == u'"') {
            for (++i; i < out.size() && out[i] != u'"'; ++i) { }
            if (start >= 0)
                break;
            continue;
        }
        if (c == u'\\') {
            ++i;
            if (start >= 0)
                break;
            continue;
        }
        if (c == u'0' || c == u'#') {
            if (start < 0)
                start = i;
            end = i + 1;
        } else if (start >= 0) {
            break;
        }
    }
    if (start < 0)
        return out;
    // A comma before the last three places needs at least four of them: "0" is filled up to "###0"
    // and becomes "#,##0", while "00000" becomes "00,000".
    QString digits = out.mid(start, end - start);
    while (digits.size() < 4)
        digits.prepend(u'#');
    digits.insert(digits.size() - 3, u',');
    return out.left(start) + digits + out.mid(end);
}

// Counts the same letter from i on, ignoring case. The result is at least 1 for a valid i, which
// keeps the loop of spreadsheetDateFormat moving.
int runLength(const QString& s, int i)
{
    const QChar c = s[i].toLower();
    int n = 0;
    while (i + n < s.size() && s[i + n].toLower() == c)
        ++n;
    return n;
}

} // namespace

QString spreadsheetNumberFormat(const QString& displayFormat)
{
    if (displayFormat.trimmed().isEmpty())
        return {};
    QStringList out;
    for (const QString& section : sections(displayFormat))
        out << numberSection(section);
    return out.join(u';');
}

// Takes the format one run of equal letters at a time; the length of the run picks the code.
// "dd/mm/yyyy hh:nn" gives "dd/mm/yyyy hh:mm": minutes are n here, but the spreadsheet writes m
// for months and minutes and tells them apart by their place.
QString spreadsheetDateFormat(const QString& displayFormat)
{
    if (displayFormat.trimmed().isEmpty())
        return {};
    const QString& f = displayFormat;
    QString out;
    for (int i = 0; i < f.size();) {
        const QChar c = f[i];
        const QChar lc = c.toLower();
        if (c == u'"' || c == u'\'') {
            out += quoted(f, i);
            ++i;
            continue;
        }
        // The am/pm marks are tried before the single letters, or their m would be taken for a
        // month.
        if (f.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += QStringLiteral("AM/PM");
            i += 5;
            continue;
        }
        if (f.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            out += QStringLiteral("A/P");
            i += 3;
            continue;
        }
        if (f.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
            out += QStringLiteral("AM/PM");
            i += 4;
            continue;
        }
        const int n = runLength(f, i);
        if (lc == u'c') {
            // One c is a whole date and time, so a single character is used up and not the run.
            out += shortDate + u' ' + longTime;
            i += 1;
            continue;
        }
        if (lc == u'd') {
            out += n <= 4 ? QString(n, u'd') : n == 5 ? shortDate : longDate;
        } else if (lc == u'm') {
            out += QString(std::min(n, 4), u'm');
        } else if (lc == u'y') {
            out += n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        } else if (lc == u'h') {
            out += n == 1 ? QStringLiteral("h") : QStringLiteral("hh");
        } else if (lc == u'n') {
            out += n == 1 ? QStringLiteral("m") : QStringLiteral("mm");
        } else if (lc == u's') {
            out += n == 1 ? QStringLiteral("s") : QStringLiteral("ss");
        } else if (lc == u'z') {
            // Milliseconds become digit places: "ss.zzz" gives "ss.000". This is why '.' and ','
            // are copied below without a backslash.
            out += QString(n >= 3 ? 3 : 1, u'0');
        } else if (lc == u't') {
            out += n == 1 ? QStringLiteral("hh:mm") : longTime;
        } else {
            for (int k = 0; k < n; ++k)
                out += c == u'.' || c == u',' ? QString(c) : literal(c);
        }
        i += n;
    }
    return out;
}

double spreadsheetSerial(const QDateTime& value)
{
    const QDate date = value.date();
    if (!date.isValid() || date.year() < 1900)
        return -1;
    // The spreadsheet counts 1900-02-29, which never was: dates from March 1900 on are one day later.
    const QDate origin = date < QDate(1900, 3, 1) ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    // Whole days plus the part of the day gone by: noon on 1900-01-01 is 1.5. 28 February 1900 is
    // 59 and 1 March is 61, which leaves 60 to the day that never was.
    return double(origin.daysTo(date)) + value.time().msecsSinceStartOfDay() / 86400000.0;
}

SheetCell sheetCell(const QVariant& value, const QString& displayFormat)
{
    SheetCell cell;
    if (!value.isValid() || value.isNull())
        return cell;
    switch (value.typeId()) {
    case QMetaType::Bool:
        cell.kind = CellKind::Boolean;
        cell.number = value.toBool() ? 1 : 0;
        return cell;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Float:
    case QMetaType::Double: {
        const double d = value.toDouble();
        // NaN and infinity cannot be stored as a cell's number, so the cell stays empty.
        if (!std::isfinite(d))
            return cell;
        cell.kind = CellKind::Number;
        cell.number = d;
        cell.numberFormat = spreadsheetNumberFormat(displayFormat);
        return cell;
    }
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        const QDateTime dt = value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
        const double serial = spreadsheetSerial(dt);
        // Without a serial the date is kept as text and its time is dropped. This is a Qt format,
        // where the month is MM, not mm.
        if (serial < 0) {
            cell.kind = CellKind::Text;
            cell.text = dt.toString(QStringLiteral("dd/MM/yyyy"));
            return cell;
        }
        cell.kind = CellKind::Date;
        cell.number = serial;
        if (!displayFormat.trimmed().isEmpty())
            cell.numberFormat = spreadsheetDateFormat(displayFormat);
        else if (value.typeId() == QMetaType::QDateTime && dt.time().msecsSinceStartOfDay() != 0)
            cell.numberFormat = shortDate + u' ' + longTime; // midnight shows the date alone
        else
            cell.numberFormat = shortDate;
        return cell;
    }
    case QMetaType::QTime: {
        const QTime t = value.toTime();
        if (!t.isValid())
            return cell;
        cell.kind = CellKind::Date;
        // A time alone is a part of one day, below 1: 06:00 is 0.25.
        cell.number = t.msecsSinceStartOfDay() / 86400000.0;
        cell.numberFormat = displayFormat.trimmed().isEmpty() ? longTime : spreadsheetDateFormat(displayFormat);
        return cell;
    }
    case QMetaType::QByteArray: cell.text = QString::fromUtf8(value.toByteArray()); break;
    default: cell.text = value.toString(); break;
    }
    // Empty text leaves the kind at Empty, so no cell is written for it.
    if (!cell.text.isEmpty())
        cell.kind = CellKind::Text;
    return cell;
}

QString spreadsheetSheetName(const QString& name)
{
    QString out;
    for (QChar c : name)
        out += QStringLiteral("[]:*?/\\").contains(c) ? u'_' : c;
    while (out.startsWith(u'\''))
        out.remove(0, 1);
    // The cut can leave an apostrophe at the end, so trailing ones are removed only after it. The
    // result may be empty, and the caller then has to supply a name.
    out = out.left(31);
    while (out.endsWith(u'\''))
        out.chop(1);
    return out.trimmed();
}

} // namespace sys
