/*
 * Keeps the message as UTF-8 for what() and as QString.
 */
#include "platform/sys/system_error.h"

namespace sys {

SystemError::SystemError(const QString& message)
    : std::runtime_error(message.toStdString())
    , message_(message)
{
}

} // namespace sys
