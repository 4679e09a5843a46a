/*
 * Builds the dataset layer's exceptions, holding the message twice: UTF-8 for what(), a QString
 * for message().
 */
#include "platform/db/errors.h"

namespace db {

DatabaseError::DatabaseError(const QString& message, const QString& sqlState, const QString& detail)
    : std::runtime_error(message.toStdString())
    , message_(message)
    , sqlState_(sqlState)
    , detail_(detail)
{
}

ApplyAborted::ApplyAborted()
    : DatabaseError(QStringLiteral("Operation aborted"))
{
}

} // namespace db
