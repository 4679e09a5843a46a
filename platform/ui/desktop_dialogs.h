#pragma once
#include "platform/ui/dialogs.h"

namespace ui {

// Qt dialogs with the button texts and captions of the active language.
class DesktopDialogs : public Dialogs {
public:
    int message(const MessageRequest& request) override;
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override;
    QStringList openFiles(const FileRequest& request) override;
    QString saveFile(const FileRequest& request) override;
    QString chooseFolder(const QString& caption, const QString& directory) override;
    bool choosePrinter(sys::PrinterChoice& choice) override;
};

// The width a window needs for its caption to show whole in the title bar, with the title bar's buttons.
int captionRoom(const QString& caption);

// A message's text as the box lays it out: lines wrap at blanks only, never inside "->" or a hyphenated
// word (a word joiner after each hyphen).
QString wrappedAtBlanksOnly(const QString& text);

} // namespace ui
