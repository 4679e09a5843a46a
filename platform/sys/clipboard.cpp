/*
 * Passes text through QGuiApplication's clipboard, so the application object must exist before
 * either call.
 */
#include "platform/sys/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace sys {

QString Clipboard::text()
{
    return QGuiApplication::clipboard()->text();
}

void Clipboard::setText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

} // namespace sys
