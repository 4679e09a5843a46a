/*
 * Pushes and pops Qt's stack of override cursors, so instances can nest.
 */
#include "platform/ui/wait_cursor.h"
#include <QGuiApplication>

namespace ui {

WaitCursor::WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

WaitCursor::~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }

} // namespace ui
