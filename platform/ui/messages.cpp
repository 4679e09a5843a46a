/*
 * Turns simple calls for message boxes, input, files, folders and printers into requests to the
 * application's dialogs object. The message and file functions fill a MessageRequest or
 * FileRequest first, and the others pass their arguments straight on. Nothing is kept between
 * calls, and the answer comes back as the dialogs object gives it, apart from small conversions in
 * inputBox and openFile.
 */
#include "platform/ui/messages.h"
#include "platform/ui/application.h"

namespace ui {

void showMessage(const QString& text)
{
    MessageRequest r;
    r.kind = MsgKind::Custom;
    r.caption = Application::instance().title();
    r.text = text;
    Application::instance().dialogs().message(r);
}

namespace {

// A box that asks Sim/Não is a question, whatever kind its caller named.
MsgKind kindShown(MsgKind kind, MsgButtons buttons)
{
    // Either button is enough: Information with mbYes alone becomes Confirmation. Kinds other than
    // Information are kept even with these buttons.
    return kind == MsgKind::Information && (buttons & (mbYes | mbNo)) ? MsgKind::Confirmation : kind;
}

} // namespace

int messageDlg(const QString& text, MsgKind kind, MsgButtons buttons, int)
{
    // The kind is settled before the caption is chosen, so that a box turned into a question is
    // also captioned as one.
    kind = kindShown(kind, buttons);
    MessageRequest r;
    r.kind = kind;
    r.caption = kind == MsgKind::Custom ? Application::instance().title() : messageCaption(kind);
    r.text = text;
    r.buttons = buttons;
    return Application::instance().dialogs().message(r);
}

int messageBox(const QString& text, const QString& caption, MsgKind kind, MsgButtons buttons)
{
    MessageRequest r;
    // Only the kind may change here; the caller's caption stands.
    r.kind = kindShown(kind, buttons);
    r.caption = caption;
    r.text = text;
    r.buttons = buttons;
    return Application::instance().dialogs().message(r);
}

bool inputQuery(const QString& caption, const QString& prompt, QString& value)
{
    return Application::instance().dialogs().inputQuery(caption, prompt, value);
}

QString inputBox(const QString& caption, const QString& prompt, const QString& defaultValue)
{
    // The dialog works on a copy, so cancelling returns the untouched default, while an emptied
    // text that was accepted is returned empty.
    QString v = defaultValue;
    return inputQuery(caption, prompt, v) ? v : defaultValue;
}

namespace {

QStringList askFiles(const QString& caption, const QString& directory, const QString& filter, bool multiple)
{
    FileRequest r;
    r.caption = caption;
    r.directory = directory;
    r.filter = filter;
    r.multiple = multiple;
    return Application::instance().dialogs().openFiles(r);
}

} // namespace

QString openFile(const QString& caption, const QString& directory, const QString& filter)
{
    // An empty list, meaning no file was chosen, becomes a null string.
    const QStringList files = askFiles(caption, directory, filter, false);
    return files.isEmpty() ? QString() : files.first();
}

QStringList openFiles(const QString& caption, const QString& directory, const QString& filter)
{
    return askFiles(caption, directory, filter, true);
}

QString saveFile(const QString& caption, const QString& fileName, const QString& filter)
{
    FileRequest r;
    r.caption = caption;
    r.fileName = fileName;
    r.filter = filter;
    return Application::instance().dialogs().saveFile(r);
}

QString chooseFolder(const QString& caption, const QString& directory)
{
    return Application::instance().dialogs().chooseFolder(caption, directory);
}

// The choice goes by reference, so whatever the dialogs object writes to it reaches the caller.
bool choosePrinter(sys::PrinterChoice& choice) { return Application::instance().dialogs().choosePrinter(choice); }

} // namespace ui
