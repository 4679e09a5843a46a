/*
 * Builds the error text from the window name, which stays readable through windowName().
 */
#include "frame/api/creation_point.h"

namespace frame {

WindowNotAvailable::WindowNotAvailable(const QString& windowName)
    : std::runtime_error(QStringLiteral("A janela %1 não está disponível.").arg(windowName).toStdString())
    , window_(windowName)
{
}

} // namespace frame
