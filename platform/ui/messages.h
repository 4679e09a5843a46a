#pragma once
#include "platform/ui/dialogs.h"

namespace ui {

// The message boxes the windows show, through the application's dialogs.

// A plain information box captioned with the application title.
void showMessage(const QString& text);
// A box captioned by its kind ("Advertência", "Confirmação", …); returns the modal result.
int messageDlg(const QString& text, MsgKind kind, MsgButtons buttons, int helpContext = 0);
// A box with a caption of its own.
int messageBox(const QString& text, const QString& caption, MsgKind kind = MsgKind::Information,
               MsgButtons buttons = mbOK);
bool inputQuery(const QString& caption, const QString& prompt, QString& value);
// The typed text, or defaultValue when cancelled.
QString inputBox(const QString& caption, const QString& prompt, const QString& defaultValue);

QString openFile(const QString& caption, const QString& directory = {}, const QString& filter = {});
QStringList openFiles(const QString& caption, const QString& directory = {}, const QString& filter = {});
QString saveFile(const QString& caption, const QString& fileName = {}, const QString& filter = {});
QString chooseFolder(const QString& caption, const QString& directory = {});
bool choosePrinter(sys::PrinterChoice& choice);

} // namespace ui
