/*
 * Tells whether a variant counts as null, looking inside texts, dates and times as well.
 */
#include "platform/db/types.h"
#include <QDateTime>

namespace db {

bool isNull(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return true;
    // Qt 6's QVariant::isNull() does not ask the value it holds, so an empty QString or an invalid
    // QDate gets this far.
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString().isEmpty();
    case QMetaType::QDate: return !v.toDate().isValid();
    case QMetaType::QDateTime: return !v.toDateTime().isValid();
    case QMetaType::QTime: return !v.toTime().isValid();
    default: return false;
    }
}

} // namespace db
