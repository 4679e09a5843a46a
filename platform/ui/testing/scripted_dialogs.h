#pragma once
#include "platform/ui/dialogs.h"
#include <deque>
#include <functional>
#include <vector>

namespace ui::testing {

// Dialogs for tests: every dialog is recorded and answered from a script, in order. A dialog the
// script does not expect (none left, another type, a text that does not match) is reported through
// onUnexpected (tests wire it to ADD_FAILURE) and answered with Cancel, No or OK as the buttons allow.
class ScriptedDialogs : public Dialogs {
public:
    enum class Type { Message, Input, OpenFile, SaveFile, Folder, Printer };

    struct Shown {
        Type type = Type::Message;
        MsgKind kind = MsgKind::Information;
        QString caption;
        QString text; // message text or input prompt
        MsgButtons buttons = 0;
        QStringList buttonTexts; // in the active language, as the desktop would show them
        int result = mrNone;
        QString answer; // input text, path or printer given
    };

    // Script: answers for the coming dialogs, in order. textContains (optional) must occur in the
    // dialog's text.
    ScriptedDialogs& answer(int modalResult, const QString& textContains = {});
    ScriptedDialogs& answerInput(const QString& value, bool ok = true, const QString& promptContains = {});
    ScriptedDialogs& answerFiles(const QStringList& paths);
    ScriptedDialogs& answerSaveFile(const QString& path);
    ScriptedDialogs& answerFolder(const QString& path);
    ScriptedDialogs& answerPrinter(const QString& printer, bool ok = true);
    // The print dialog answered with "print to file" at path.
    ScriptedDialogs& answerPrintToFile(const QString& path);

    const std::vector<Shown>& shown() const { return shown_; }
    // Texts of the message boxes shown so far.
    QStringList messages() const;
    int pending() const { return int(script_.size()); }
    void clear();

    std::function<void(const QString& problem)> onUnexpected;
    // Runs as each message box shows, before it is answered (what the window shows behind it).
    std::function<void(const Shown& box)> onMessage;

    int message(const MessageRequest& request) override;
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override;
    QStringList openFiles(const FileRequest& request) override;
    QString saveFile(const FileRequest& request) override;
    QString chooseFolder(const QString& caption, const QString& directory) override;
    bool choosePrinter(sys::PrinterChoice& choice) override;

private:
    struct Step {
        Type type;
        int result = mrNone;
        QString contains;
        QStringList values;
        bool ok = true;
    };
    bool take(Type type, const QString& text, Step& step);
    QString askPath(Type type, const QString& caption);
    void unexpected(const QString& problem);
    std::deque<Step> script_;
    std::vector<Shown> shown_;
};

} // namespace ui::testing
