/*
 * Keeps the message as UTF-8 for what() and as QString.
 */
#include "platform/fiscal/fiscal_error.h"

namespace fiscal {

FiscalError::FiscalError(const QString& message)
    : std::runtime_error(message.toStdString())
    , message_(message)
{
}

} // namespace fiscal
