/*
 * Stores the text twice: as UTF-8 for what() and as QString for message().
 */
#include "platform/fiscal/core/fiscal_error.h"

namespace fiscal {

FiscalError::FiscalError(const QString& message, bool mayHaveArrived)
    : std::runtime_error(message.toStdString())
    , message_(message)
    , mayHaveArrived_(mayHaveArrived)
{
}

} // namespace fiscal
