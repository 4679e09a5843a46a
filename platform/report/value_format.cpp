/*
 * Turns variant values into report text. format() picks the path by the variant's type: dates and
 * times go through formatDateTime(), while numbers, and strings that parse as numbers, go to
 * db::formatFloat(). formatDateTime() reads its pattern from left to right in runs of one letter,
 * ignoring case, and remembers whether an hour came last to tell minutes from months.
 */
#include "platform/report/value_format.h"
#include "platform/db/field.h"
#include <QDateTime>
#include <QLocale>

namespace report {

namespace {

bool isNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong: return true;
    default: return false;
    }
}

// Counts how often c repeats from i on. c must be lower case, as only the pattern side is folded;
// for the letter at i itself the result is at least 1, which keeps the caller's loop moving.
int runLength(const QString& f, int i, QChar c)
{
    int n = 0;
    while (i + n < f.size() && f[i + n].toLower() == c)
        ++n;
    return n;
}

} // namespace

QString ValueFormat::formatDateTime(const QDateTime& dt, const QString& f)
{
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    const QDate d = dt.date();
    const QTime t = dt.time();
    QString out;
    bool lastWasHour = false;
    for (int i = 0; i < f.size();) {
        const QChar c = f[i].toLower();
        if (f[i] == '\'' || f[i] == '"') {
            const QChar q = f[i];
            // Quoted text is copied without its quotes and not read as codes; a missing closing
            // quote takes the rest of the pattern.
            int j = f.indexOf(q, i + 1);
            if (j < 0)
                j = f.size();
            out += f.mid(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        int n = runLength(f, i, c);
        if (c == 'd') {
            if (n == 1)
                out += QString::number(d.day());
            else if (n == 2)
                out += QString::asprintf("%02d", d.day());
            else if (n == 3)
                out += br.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else
                out += br.dayName(d.dayOfWeek(), QLocale::LongFormat);
            lastWasHour = false;
        } else if (c == 'm') {
            // After an hour, m and mm mean minutes: in "dd/mm/yyyy hh:mm" the first mm is the
            // month and the second the minute. Three or more letters still name a month.
            if (lastWasHour && n <= 2) {
                out += n == 1 ? QString::number(t.minute()) : QString::asprintf("%02d", t.minute());
            } else if (n == 1)
                out += QString::number(d.month());
            else if (n == 2)
                out += QString::asprintf("%02d", d.month());
            else if (n == 3)
                out += br.monthName(d.month(), QLocale::ShortFormat);
            else
                out += br.monthName(d.month(), QLocale::LongFormat);
            lastWasHour = false;
        } else if (c == 'y') {
            out += n <= 2 ? QString::asprintf("%02d", d.year() % 100) : QString::asprintf("%04d", d.year());
            lastWasHour = false;
        } else if (c == 'h') {
            out += n == 1 ? QString::number(t.hour()) : QString::asprintf("%02d", t.hour());
            lastWasHour = true;
        } else if (c == 'n') {
            out += n == 1 ? QString::number(t.minute()) : QString::asprintf("%02d", t.minute());
            lastWasHour = false;
        } else if (c == 's') {
            out += n == 1 ? QString::number(t.second()) : QString::asprintf("%02d", t.second());
            lastWasHour = false;
        } else if (c == 'z') {
            out += n < 3 ? QString::number(t.msec()) : QString::asprintf("%03d", t.msec());
            lastWasHour = false;
        } else {
            out += f.mid(i, n);
            // Separators between hours and minutes keep the minute reading of "mm".
        }
        i += n;
    }
    return out;
}

QString ValueFormat::format(const QVariant& value, const QString& fmt)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (fmt.isEmpty()) {
        switch (value.typeId()) {
        case QMetaType::QDate: return value.toDate().toString("dd/MM/yyyy");
        case QMetaType::QDateTime: {
            const QDateTime dt = value.toDateTime();
            // A time of exactly midnight is taken as a date without a time and left off.
            return dt.time() == QTime(0, 0) ? dt.toString("dd/MM/yyyy") : dt.toString("dd/MM/yyyy HH:mm:ss");
        }
        case QMetaType::Double:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0,3.
        case QMetaType::Float: return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value.toDouble(), 'g', 15);
        default: return value.toString();
        }
    }
    if (value.typeId() == QMetaType::QDate)
        return formatDateTime(QDateTime(value.toDate(), QTime(0, 0)), fmt);
    if (value.typeId() == QMetaType::QDateTime)
        return formatDateTime(value.toDateTime(), fmt);
    // The date only carries the time; date codes in fmt would print 30/12/1899.
    if (value.typeId() == QMetaType::QTime)
        return formatDateTime(QDateTime(QDate(1899, 12, 30), value.toTime()), fmt);
    if (isNumeric(value))
        return db::formatFloat(fmt, value.toDouble());
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = value.toString().toDouble(&ok);
        if (ok)
            return db::formatFloat(fmt, d);
    }
    return value.toString();
}

QString ValueFormat::fieldText(const db::Field& field, const QString& fmt)
{
    // Tested before the null check, so that without a format even a null field gets its own
    // display text.
    if (fmt.isEmpty())
        return field.displayText();
    if (field.isNull())
        return QString();
    return format(field.value(), fmt);
}

} // namespace report
