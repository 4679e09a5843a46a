/*
 * Keeps the message twice: as UTF-8 for what() and as QString.
 */
#include "platform/xml/xml_error.h"

namespace xml {

XmlError::XmlError(const QString& message)
    : std::runtime_error(message.toStdString())
    , message_(message)
{
}

} // namespace xml
