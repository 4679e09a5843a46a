/*
 * Stores parameter values and turns SQL with :name markers into the server's $1, $2 form. The
 * typed setters record a field type and then store through setValue; the getters convert whatever
 * is stored. parseParams and substituteParams both work from scanSqlParams, so the k-th name
 * belongs to $k. Names are compared without regard to case, and a list may hold the same name
 * several times.
 */
#include "platform/db/params.h"
#include "platform/db/errors.h"
#include "platform/db/sql_scanner.h"
#include "platform/db/value_conversion.h"

namespace db {

void Param::setValue(const QVariant& v)
{
    value_ = v;
    // Set for a null value too, so a parameter emptied with clear() still counts as bound.
    bound = true;
}

void Param::setAsString(const QString& s)
{
    dataType = FieldType::String;
    // An empty string is stored as null, with the type String kept.
    setValue(s.isEmpty() ? QVariant() : QVariant(s));
}

void Param::setAsInteger(qint64 v)
{
    dataType = FieldType::LargeInt;
    setValue(QVariant(v));
}

void Param::setAsFloat(double v)
{
    dataType = FieldType::Float;
    setValue(QVariant(v));
}

void Param::setAsDateTime(const QDateTime& v)
{
    dataType = FieldType::DateTime;
    setValue(v.isValid() ? QVariant(v) : QVariant());
}

void Param::setAsDate(const QDate& v)
{
    dataType = FieldType::Date;
    setValue(v.isValid() ? QVariant(v) : QVariant());
}

void Param::setAsBoolean(bool v)
{
    dataType = FieldType::Boolean;
    setValue(QVariant(v));
}

void Param::setAsBlob(const QByteArray& v)
{
    dataType = FieldType::Blob;
    setValue(QVariant(v));
}

QString Param::asString() const { return variantToText(value_); }

qint64 Param::asInteger() const
{
    const QVariant v = toFieldType(value_, FieldType::LargeInt, name);
    // A conversion that gives no valid value reads as 0.
    return v.isValid() ? v.toLongLong() : 0;
}

double Param::asFloat() const
{
    const QVariant v = toFieldType(value_, FieldType::Float, name);
    return v.isValid() ? v.toDouble() : 0.0;
}

QDateTime Param::asDateTime() const { return toFieldType(value_, FieldType::DateTime, name).toDateTime(); }

bool Param::asBoolean() const
{
    const QVariant v = toFieldType(value_, FieldType::Boolean, name);
    return v.isValid() && v.toBool();
}

Param& Params::paramByName(const QString& name)
{
    if (Param* p = findParam(name))
        return *p;
    throw DatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

Param* Params::findParam(const QString& name)
{
    for (Param& p : items_)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

void Params::setValue(const QString& name, const QVariant& v)
{
    bool found = false;
    for (Param& p : items_)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
            p.setValue(v);
            found = true;
        }
    if (!found)
        throw DatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

void Params::assignValues(const Params& other)
{
    for (Param& p : items_) {
        // the same occurrence of the name when the other list has it, else its first occurrence
        int ordinal = 0;
        // Counts the entries of this name before p: in the list a, b, a the second a gets ordinal
        // 1.
        for (const Param& q : items_) {
            if (&q == &p)
                break;
            if (q.name.compare(p.name, Qt::CaseInsensitive) == 0)
                ++ordinal;
        }
        const Param* first = nullptr;
        const Param* same = nullptr;
        int seen = 0;
        for (const Param& q : other.items_) {
            if (q.name.compare(p.name, Qt::CaseInsensitive) != 0)
                continue;
            if (!first)
                first = &q;
            if (seen++ == ordinal) {
                same = &q;
                break;
            }
        }
        // With a=1, a=2 in the other list, the second a here takes 2; with a=1 alone it falls back
        // to 1. If the chosen source is unbound, p keeps its value and type.
        const Param* src = same ? same : first;
        if (src && src->bound) {
            p.dataType = src->dataType;
            p.setValue(src->value());
        }
    }
}

std::vector<QString> parseParams(const QString& sql)
{
    std::vector<QString> names;
    // The position includes the colon: for ":id" at 10 with length 3, mid(11, 2) gives "id".
    for (const SqlParamPosition& pos : scanSqlParams(sql))
        names.push_back(sql.mid(pos.start + 1, pos.length - 1));
    return names;
}

QString substituteParams(const QString& sql)
{
    const std::vector<SqlParamPosition> positions = scanSqlParams(sql);
    if (positions.empty())
        return sql;
    QString out;
    out.reserve(sql.size() + 8);
    qsizetype from = 0;
    int n = 0;
    for (const SqlParamPosition& pos : positions) {
        out += QStringView(sql).mid(from, pos.start - from);
        out += u'$';
        // A repeated name gets a new number each time: "a = :x or b = :x" becomes "a = $1 or b =
        // $2".
        out += QString::number(++n);
        from = pos.start + pos.length;
    }
    out += QStringView(sql).mid(from);
    return out;
}

} // namespace db
