/*
 * Turns a field's value into display text: null gives an empty string, a field without a display
 * format gets the plain conversion, and otherwise the field's data type picks the formatter.
 */
#include "platform/ui/field_text.h"
#include "platform/db/display_format.h"
#include "platform/db/field.h"
#include "platform/db/value_conversion.h"

namespace ui {

QString displayTextOf(const db::Field& field, const QVariant& value)
{
    using db::FieldType;
    if (db::isNull(value))
        return {};
    const QString& format = field.displayFormat;
    const FieldType t = field.dataType();
    if (format.isEmpty())
        return db::variantToText(value);
    switch (t) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Numeric: {
        const QVariant v = db::toFieldType(value, FieldType::Float, field.displayName());
        return db::formatFloat(format, v.toDouble());
    }
    case FieldType::Time:
        // A time has no date of its own, so it is placed on 30 December 1899, day zero of Delphi's
        // TDateTime.
        return db::formatDateTime(format, QDateTime(QDate(1899, 12, 30), value.toTime()));
    case FieldType::Date:
    case FieldType::DateTime:
        return db::formatDateTime(format, db::toFieldType(value, FieldType::DateTime, field.displayName()).toDateTime());
    case FieldType::Boolean: {
        const QStringList parts = format.split(u';');
        // The format holds the true text, then the false one: "Yes;No" shows No for false. Any
        // other number of parts falls through to the plain conversion.
        if (parts.size() == 2)
            return db::toFieldType(value, FieldType::Boolean, field.displayName()).toBool() ? parts[0] : parts[1];
        break;
    }
    default:
        break;
    }
    return db::variantToText(value);
}

} // namespace ui
