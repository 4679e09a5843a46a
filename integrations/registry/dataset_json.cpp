/*
 * Turns the current row of a dataset into a JSON object, picking each member's JSON type from the
 * field's declared type. It does not move the cursor, so a caller wanting several rows steps
 * through them itself.
 */
#include "integrations/registry/dataset_json.h"
#include "platform/db/dataset.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include <QDateTime>

namespace integrations {

namespace {

sys::json::Value valor(const db::Field& f)
{
    using sys::json::Value;
    // Tested before the type, so that a null number or date stays null instead of being converted.
    if (f.isNull())
        return Value();
    switch (f.dataType()) {
    case db::FieldType::Integer:
    case db::FieldType::LargeInt: return Value::number(f.asInteger());
    // Passed on as text, because a double cannot hold a value such as 0.1 exactly.
    case db::FieldType::Numeric: return Value::number(QString::fromLatin1(f.asDecimal().toServerText()));
    case db::FieldType::Float: return Value::number(f.asFloat());
    case db::FieldType::Date:
    case db::FieldType::DateTime:
        return Value::string(f.asDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    default: return Value::string(f.asString());
    }
}

} // namespace

sys::json::Value DatasetParaJson(const db::Dataset& dataset)
{
    sys::json::Value objeto = sys::json::Value::object();
    for (const db::Field* f : dataset.fields())
        objeto.appendMember(f->resultName().toLower(), valor(*f));
    return objeto;
}

} // namespace integrations
