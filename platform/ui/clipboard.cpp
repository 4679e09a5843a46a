/*
 * Passes text to and from Qt's clipboard, which needs a running QGuiApplication.
 */
#include "platform/ui/clipboard.h"
#include <QClipboard>
#include <QGuiApplication>

namespace ui {

QString Clipboard::text() { return QGuiApplication::clipboard()->text(); }

void Clipboard::setText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

} // namespace ui
