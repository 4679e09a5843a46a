/*
 * Asks Qt for the primary screen on every call, so a changed work area counts at once.
 */
#include "platform/ui/screen.h"
#include <QGuiApplication>
#include <QScreen>

namespace ui {

int screenHeight()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().height() : 0;
}

} // namespace ui
