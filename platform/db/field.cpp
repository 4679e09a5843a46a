/*
 * Implements a dataset column as a typed view: a Field stores no value, so reads and writes go to
 * the dataset's current record and the typed accessors convert on the way out. This needs a
 * dataset and a non-negative index_. For text, formatted picks a formatter by type and format, and
 * onGetText may then change the result. Exact decimals take their own route, so they need not pass
 * through a double.
 */
#include "platform/db/field.h"
#include "platform/db/dataset.h"
#include "platform/db/decimal.h"
#include "platform/db/display_format.h"
#include "platform/db/value_conversion.h"
#include <cmath>

namespace db {

Field::Field(Dataset* dataset, const QString& name, FieldType type, int size, FieldKind kind)
    : dataset_(dataset)
    , name_(name)
    , type_(type)
    , size_(size)
    , kind_(kind)
{
}

QVariant Field::value() const
{
    // A field that has left its dataset reads as null, whereas setValue throws, so that a write is
    // not lost silently.
    if (!dataset_ || index_ < 0)
        return {};
    return dataset_->currentValue(*this);
}

void Field::setValue(const QVariant& v)
{
    if (!dataset_ || index_ < 0)
        throw DatabaseError(QStringLiteral("Field '%1' has no dataset").arg(name_));
    dataset_->setCurrentValue(*this, v);
}

QVariant Field::oldValue() const
{
    if (!dataset_ || index_ < 0)
        return {};
    return dataset_->currentOldValue(*this);
}

QString Field::asString() const { return variantToText(value()); }

qint64 Field::asInteger() const
{
    const QVariant v = toFieldType(value(), FieldType::LargeInt, displayName());
    return v.isValid() ? v.toLongLong() : 0;
}

double Field::asFloat() const
{
    const QVariant v = toFieldType(value(), FieldType::Float, displayName());
    return v.isValid() ? v.toDouble() : 0.0;
}

Decimal Field::asDecimal() const
{
    Decimal d;
    // The dataset's exact decimal is tried first; converting value() is the fallback.
    if (dataset_ && index_ >= 0 && dataset_->currentDecimal(*this, d))
        return d;
    const QVariant v = value();
    // The db:: is needed: inside the class, plain isNull finds the member, which takes no
    // argument.
    if (db::isNull(v))
        return {};
    if (!toDecimal(v, d))
        throw DatabaseError(
            QStringLiteral("\"%1\" não é um número válido para o campo \"%2\"").arg(v.toString(), displayName()));
    return d;
}

void Field::setAsDecimal(const Decimal& v) { setValue(QVariant::fromValue(v)); }

QDateTime Field::asDateTime() const { return toFieldType(value(), FieldType::DateTime, displayName()).toDateTime(); }

bool Field::asBoolean() const
{
    const QVariant v = toFieldType(value(), FieldType::Boolean, displayName());
    return v.isValid() && v.toBool();
}

QByteArray Field::asBytes() const
{
    const QVariant v = value();
    if (db::isNull(v))
        return {};
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    // Other types give the UTF-8 bytes of their text, not a binary form.
    return asString().toUtf8();
}

void Field::setAsString(const QString& s) { setValue(s.isEmpty() ? QVariant() : QVariant(s)); }

void Field::setText(const QString& s)
{
    // A bound handler replaces the assignment, so the record changes only if the handler writes to
    // it.
    if (onSetText)
        onSetText(*this, s);
    else
        setAsString(s);
}

void Field::setAsBoolean(bool v)
{
    // Text columns hold booleans as the words True and False; other types get a real bool.
    if (type_ == FieldType::String || type_ == FieldType::FixedChar || type_ == FieldType::Memo)
        setValue(QVariant(v ? QStringLiteral("True") : QStringLiteral("False")));
    else
        setValue(QVariant(v));
}

bool Field::isNull() const { return db::isNull(value()); }

namespace {

bool isNumeric(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::LargeInt || t == FieldType::Float || t == FieldType::Numeric;
}

bool isDateLike(FieldType t) { return t == FieldType::Date || t == FieldType::DateTime || t == FieldType::Time; }

// `exact`: the value's exact decimal when known (the current record of a numeric column).
QString formatted(const Field& f, const QVariant& v, const QString& format, const Decimal* exact = nullptr)
{
    if (db::isNull(v))
        return {};
    if (format.isEmpty())
        return variantToText(v);
    const FieldType t = f.dataType();
    Decimal d;
    if (exact)
        return formatDecimal(format, *exact);
    // Decimals are tried before the general numeric branch, which would convert them to double.
    if ((t == FieldType::Numeric || v.metaType() == QMetaType::fromType<Decimal>()) && toDecimal(v, d))
        return formatDecimal(format, d);
    if (isNumeric(t))
        return formatFloat(format, toFieldType(v, FieldType::Float, f.displayName()).toDouble());
    // formatDateTime needs a valid date, so a bare time is put on 30/12/1899, day zero of Delphi's
    // date-times.
    if (t == FieldType::Time)
        return formatDateTime(format, QDateTime(QDate(1899, 12, 30), v.toTime()));
    if (isDateLike(t))
        return formatDateTime(format, toFieldType(v, FieldType::DateTime, f.displayName()).toDateTime());
    if (t == FieldType::Boolean) {
        const QStringList parts = format.split(u';');
        // Two parts are the words for true and false: "Sim;Não" shows true as Sim. With another
        // count the format is ignored.
        if (parts.size() == 2)
            return toFieldType(v, FieldType::Boolean, f.displayName()).toBool() ? parts[0] : parts[1];
    }
    return variantToText(v);
}

} // namespace

QString Field::displayText() const
{
    Decimal d;
    // Only a non-empty format makes use of the exact decimal, so it is not fetched without one.
    const bool exact = type_ == FieldType::Numeric && !displayFormat.isEmpty() && dataset_ && index_ >= 0
                       && dataset_->currentDecimal(*this, d);
    QString t = formatted(*this, value(), displayFormat, exact ? &d : nullptr);
    // The handler gets the formatted text by reference and may replace it; true marks display
    // text, while text() passes false.
    if (onGetText)
        onGetText(const_cast<Field&>(*this), t, true);
    return t;
}

// The value belongs to another record, so the current record's exact decimal must not be used
// here.
QString Field::displayTextOf(const QVariant& v) const { return formatted(*this, v, displayFormat); }

QString Field::text() const
{
    QString t;
    // Numbers without an editFormat skip displayFormat, which could add thousands separators to
    // the edited text. Dates do fall back to displayFormat.
    if (isNumeric(type_) && editFormat.isEmpty())
        t = asString();
    else
        t = formatted(*this, value(),
                      editFormat.isEmpty() ? (isDateLike(type_) ? displayFormat : QString()) : editFormat);
    if (onGetText)
        onGetText(const_cast<Field&>(*this), t, false);
    return t;
}

} // namespace db
