/*
 * Turns QVariant values into the parallel arrays that libpq takes as query parameters. add()
 * converts a value if a type is asked for, picks an oid and a text by what the variant then holds,
 * and passes them to push(), which grows five vectors in step; values() builds the pointer array
 * from them on demand. addWithOid() goes through add() and then overwrites the oid. The two
 * mapping functions at the top translate between server oids and field types.
 */
#include "platform/db/bind_buffer.h"
#include "platform/db/decimal.h"
#include "platform/db/pg_types.h"
#include "platform/db/value_conversion.h"
#include <QDateTime>
#include <charconv>
#include <cmath>

namespace db {

FieldType fieldTypeOfOid(unsigned oid)
{
    switch (oid) {
    case pgtype::Int2:
    case pgtype::Int4: return FieldType::Integer;
    case pgtype::Int8:
    case pgtype::Oid: return FieldType::LargeInt;
    case pgtype::Float4:
    case pgtype::Float8: return FieldType::Float;
    case pgtype::Numeric: return FieldType::Numeric;
    case pgtype::Bool: return FieldType::Boolean;
    case pgtype::Date: return FieldType::Date;
    case pgtype::Time: return FieldType::Time;
    case pgtype::Timestamp:
    case pgtype::TimestampTz: return FieldType::DateTime;
    case pgtype::Bytea: return FieldType::Blob;
    case pgtype::BpChar:
    case pgtype::Char: return FieldType::FixedChar;
    default: return FieldType::String;
    }
}

// Not the inverse of fieldTypeOfOid(): integers widen and floats become numeric, so Int4 maps to
// Integer and back to Int8. A type without an entry gives 0, which leaves the server to infer it.
unsigned oidOfFieldType(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt: return pgtype::Int8;
    case FieldType::Float:
    case FieldType::Numeric: return pgtype::Numeric;
    case FieldType::Boolean: return pgtype::Bool;
    case FieldType::Date: return pgtype::Date;
    case FieldType::Time: return pgtype::Time;
    case FieldType::DateTime: return pgtype::Timestamp;
    case FieldType::Blob: return pgtype::Bytea;
    default: return 0;
    }
}

void BindBuffer::reserve(int n)
{
    types_.reserve(n);
    data_.reserve(n);
    null_.reserve(n);
    lengths_.reserve(n);
    formats_.reserve(n);
}

void BindBuffer::clear()
{
    types_.clear();
    data_.clear();
    null_.clear();
    lengths_.clear();
    formats_.clear();
    pointers_.clear();
}

void BindBuffer::push(unsigned oid, QByteArray data, bool isNull, int format)
{
    types_.push_back(oid);
    lengths_.push_back(int(data.size()));
    data_.push_back(std::move(data));
    null_.push_back(isNull ? 1 : 0);
    formats_.push_back(format);
    pointers_.clear();
}

// The cached array counts as current while its size equals the number of values; push() and
// clear() empty it. The pointers lead into data_, so they are good only until the buffer next
// changes. A null goes as a null pointer, which libpq sends as SQL NULL.
const char* const* BindBuffer::values() const
{
    if (pointers_.size() != data_.size()) {
        pointers_.resize(data_.size());
        for (size_t i = 0; i < data_.size(); ++i)
            pointers_[i] = null_[i] ? nullptr : data_[i].constData();
    }
    return pointers_.data();
}

namespace {

QByteArray numberText(qint64 v)
{
    // The longest qint64 takes 20 characters with its sign, so to_chars cannot run out of room.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QByteArray(buf, int(r.ptr - buf));
}

QByteArray numberText(double v)
{
    if (std::isnan(v))
        return QByteArrayLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v); // shortest text that reads back the same value
    return QByteArray(buf, int(r.ptr - buf));
}

QByteArray dateText(const QDate& d)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year(), d.month(), d.day());
    return QByteArray(buf);
}

QByteArray timeText(const QTime& t)
{
    char buf[24];
    if (t.msec())
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", t.hour(), t.minute(), t.second(), t.msec());
    else
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour(), t.minute(), t.second());
    return QByteArray(buf);
}

} // namespace

void BindBuffer::add(const QVariant& value, FieldType type)
{
    QVariant v = type == FieldType::Unknown ? value : toFieldType(value, type, QString());
    const unsigned typeOid = oidOfFieldType(type);
    if (isNull(v)) {
        push(typeOid, {}, true, 0);
        return;
    }
    // Decimal is a custom type without a constant to switch on, so it is tested before the switch;
    // there it would fall to the default branch.
    if (v.metaType() == QMetaType::fromType<Decimal>()) {
        // an integral value as an integer, so that an integer column is compared as it is
        const Decimal d = v.value<Decimal>();
        if (d.fitsInt64())
            push(pgtype::Int8, numberText(d.toInt64()), false, 0);
        else
            push(pgtype::Numeric, d.toServerText(), false, 0);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::QString: push(typeOid, v.toString().toUtf8(), false, 0); return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::ULong: push(pgtype::Int8, numberText(v.toLongLong()), false, 0); return;
    // Values above 9223372036854775807 do not fit int8, hence numeric.
    case QMetaType::ULongLong: push(pgtype::Numeric, QByteArray::number(v.toULongLong()), false, 0); return;
    case QMetaType::Double:
    case QMetaType::Float: {
        // an integral value as an integer, whatever holds it, so that an integer column is compared as it is
        const double d = v.toDouble();
        // The bound lies below 2^63 (about 9.223e18), so the cast cannot overflow. 3.0 goes as
        // int8 "3" and 2.5 as numeric "2.5"; NaN fails the first comparison and infinity the
        // second, so both go as numeric.
        if (d == std::trunc(d) && std::fabs(d) < 9.2e18)
            push(pgtype::Int8, numberText(qint64(d)), false, 0);
        else
            push(pgtype::Numeric, numberText(d), false, 0);
        return;
    }
    case QMetaType::Bool:
        push(pgtype::Bool, v.toBool() ? QByteArrayLiteral("t") : QByteArrayLiteral("f"), false, 0);
        return;
    case QMetaType::QDate: push(pgtype::Date, dateText(v.toDate()), false, 0); return;
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (dt.timeSpec() == Qt::LocalTime) {
            // wall-clock time, as Oracle dates and timestamp columns hold it
            push(pgtype::Timestamp, dateText(dt.date()) + ' ' + timeText(dt.time()), false, 0);
        } else {
            // an instant: with its offset
            const int off = dt.offsetFromUtc();
            // The sign is written apart from the digits, which come from the absolute value. An
            // offset of -12600 seconds gives '-', 12600 / 3600 = 3 and 12600 % 3600 / 60 = 30, so
            // "-03:30".
            char zone[16];
            std::snprintf(zone, sizeof zone, "%c%02d:%02d", off < 0 ? '-' : '+', std::abs(off) / 3600,
                          std::abs(off) % 3600 / 60);
            push(pgtype::TimestampTz, dateText(dt.date()) + ' ' + timeText(dt.time()) + zone, false, 0);
        }
        return;
    }
    case QMetaType::QTime: push(pgtype::Time, timeText(v.toTime()), false, 0); return;
    // Format 1 sends the bytes raw, and libpq then goes by the length; for text entries it ignores
    // the length and stops at the terminating zero.
    case QMetaType::QByteArray: push(pgtype::Bytea, v.toByteArray(), false, 1); return;
    default: push(typeOid, v.toString().toUtf8(), false, 0); return;
    }
}

void BindBuffer::addWithOid(const QVariant& value, unsigned oid)
{
    // An oid that fieldTypeOfOid() does not list counts as String, so its value is converted as a
    // text.
    const FieldType type = oid ? fieldTypeOfOid(oid) : FieldType::Unknown;
    // texts of known non-text types are converted first, so that "12,5" reaches a numeric as 12.5
    const bool textual = type == FieldType::String || type == FieldType::FixedChar || type == FieldType::Memo;
    const QVariant v = textual ? toFieldType(value, FieldType::String, QString()) : toFieldType(value, type, QString());
    // add() appends exactly one entry on each of its paths, so the old count is the index of the
    // new one. Only the oid is replaced: a double 3.0 for a numeric argument keeps the text "3".
    const size_t before = types_.size();
    add(v);
    types_[before] = oid;
}

} // namespace db
