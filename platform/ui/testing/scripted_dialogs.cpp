/*
 * Plays the user's part for dialogs in tests. The answer methods queue Steps at the back of
 * script_, and each dialog call asks take for the front one. take removes a Step only when type
 * and text both match; after a mismatch it stays and meets the next dialog. Whatever the outcome,
 * the dialog is then appended to shown_ with the result it was given.
 */
#include "platform/ui/testing/scripted_dialogs.h"

namespace ui::testing {

namespace {

const char* typeName(ScriptedDialogs::Type t)
{
    switch (t) {
    case ScriptedDialogs::Type::Message: return "message box";
    case ScriptedDialogs::Type::Input: return "input box";
    case ScriptedDialogs::Type::OpenFile: return "open-file dialog";
    case ScriptedDialogs::Type::SaveFile: return "save-file dialog";
    case ScriptedDialogs::Type::Folder: return "folder dialog";
    case ScriptedDialogs::Type::Printer: return "printer dialog";
    }
    return "dialog";
}

} // namespace

// modalResult is handed back as given, without a check that the box offers such a button.
ScriptedDialogs& ScriptedDialogs::answer(int modalResult, const QString& textContains)
{
    // The values follow the order of Step's fields: type, result, contains, values, ok.
    script_.push_back({Type::Message, modalResult, textContains, {}, true});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerInput(const QString& value, bool ok, const QString& promptContains)
{
    script_.push_back({Type::Input, mrNone, promptContains, {value}, ok});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerFiles(const QStringList& paths)
{
    // An empty list scripts a cancelled dialog. openFiles recognises it by the empty values and
    // does not read ok.
    script_.push_back({Type::OpenFile, mrNone, {}, paths, !paths.isEmpty()});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerSaveFile(const QString& path)
{
    script_.push_back({Type::SaveFile, mrNone, {}, {path}, !path.isEmpty()});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerFolder(const QString& path)
{
    script_.push_back({Type::Folder, mrNone, {}, {path}, !path.isEmpty()});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerPrinter(const QString& printer, bool ok)
{
    script_.push_back({Type::Printer, mrNone, {}, {printer}, ok});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerPrintToFile(const QString& path)
{
    // The first value is the printer, the second the output file. An empty printer name with a
    // path is how choosePrinter is told to print to a file.
    script_.push_back({Type::Printer, mrNone, {}, {QString(), path}, true});
    return *this;
}

QStringList ScriptedDialogs::messages() const
{
    QStringList out;
    for (const auto& s : shown_) {
        if (s.type == Type::Message)
            out << s.text;
    }
    return out;
}

// Drops unplayed answers without reporting them; a test that wants to know of leftovers must ask
// pending first.
void ScriptedDialogs::clear()
{
    script_.clear();
    shown_.clear();
}

void ScriptedDialogs::unexpected(const QString& problem)
{
    if (onUnexpected)
        onUnexpected(problem);
}

bool ScriptedDialogs::take(Type type, const QString& text, Step& step)
{
    // This check has to come first, because front on an empty deque is undefined.
    if (script_.empty()) {
        unexpected(QStringLiteral("unexpected %1: \"%2\"").arg(QLatin1String(typeName(type)), text));
        return false;
    }
    // step is filled even when a later check fails, so callers must look at the return value
    // before using it.
    step = script_.front();
    if (step.type != type) {
        unexpected(QStringLiteral("expected a %1, got a %2: \"%3\"")
                       .arg(QLatin1String(typeName(step.type)), QLatin1String(typeName(type)), text));
        return false;
    }
    if (!step.contains.isEmpty() && !text.contains(step.contains)) {
        unexpected(QStringLiteral("expected a %1 with \"%2\", got \"%3\"")
                       .arg(QLatin1String(typeName(type)), step.contains, text));
        return false;
    }
    script_.pop_front();
    return true;
}

int ScriptedDialogs::message(const MessageRequest& request)
{
    Shown s;
    s.type = Type::Message;
    s.kind = request.kind;
    s.caption = request.caption;
    s.text = request.text;
    // A request that names no buttons is treated as having OK alone.
    s.buttons = request.buttons ? request.buttons : int(mbOK);
    // The order of this list, not the request, sets the order of buttonTexts.
    for (MsgButton b : {mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore}) {
        if (s.buttons & b)
            s.buttonTexts << buttonText(b);
    }
    // Runs before take, so the callback sees result still at mrNone and can even queue the answer
    // for this very box.
    if (onMessage)
        onMessage(s);
    Step step;
    if (take(Type::Message, request.text, step)) {
        s.result = step.result;
    } else {
        // Without a matching answer the box takes the most negative choice of these: Yes, No and
        // Cancel give mrCancel, Yes and No give mrNo, OK alone gives mrOk.
        s.result = (s.buttons & mbCancel) ? mrCancel : (s.buttons & mbNo) ? mrNo : mrOk;
    }
    shown_.push_back(s);
    return s.result;
}

bool ScriptedDialogs::inputQuery(const QString& caption, const QString& prompt, QString& value)
{
    Shown s;
    s.type = Type::Input;
    s.caption = caption;
    s.text = prompt;
    Step step;
    // ok is read only after take has matched, and value keeps the caller's text unless the answer
    // is confirmed.
    const bool ok = take(Type::Input, prompt, step) && step.ok;
    if (ok)
        value = step.values.value(0);
    s.result = ok ? mrOk : mrCancel;
    s.answer = ok ? value : QString();
    shown_.push_back(s);
    return ok;
}

QStringList ScriptedDialogs::openFiles(const FileRequest& request)
{
    Shown s;
    s.type = Type::OpenFile;
    s.caption = request.caption;
    s.text = request.caption;
    Step step;
    const QStringList files = take(Type::OpenFile, request.caption, step) ? step.values : QStringList();
    s.answer = files.join(QLatin1Char('\n'));
    s.result = files.isEmpty() ? mrCancel : mrOk;
    shown_.push_back(s);
    // A request for a single file gets the first path only; an empty list stays empty.
    return request.multiple ? files : files.mid(0, 1);
}

// Serves both save and folder dialogs. An empty path means cancelled, whether it was scripted so
// or no answer matched.
QString ScriptedDialogs::askPath(Type type, const QString& caption)
{
    Shown s;
    s.type = type;
    s.caption = caption;
    s.text = caption;
    Step step;
    const QString path = take(type, caption, step) ? step.values.value(0) : QString();
    s.answer = path;
    s.result = path.isEmpty() ? mrCancel : mrOk;
    shown_.push_back(s);
    return path;
}

QString ScriptedDialogs::saveFile(const FileRequest& request) { return askPath(Type::SaveFile, request.caption); }

QString ScriptedDialogs::chooseFolder(const QString& caption, const QString&) { return askPath(Type::Folder, caption); }

bool ScriptedDialogs::choosePrinter(sys::PrinterChoice& choice)
{
    Shown s;
    s.type = Type::Printer;
    Step step;
    // The printer already in choice is the text shown in a report of an unexpected dialog;
    // scripted printer answers set no text to match.
    const bool ok = take(Type::Printer, choice.printer, step) && step.ok;
    if (ok) {
        choice.printer = step.values.value(0);
        // answerPrinter scripts one value only, so value(1) gives an empty string and clears an
        // earlier output file.
        choice.outputFile = step.values.value(1);
    }
    s.answer = ok ? (choice.toFile() ? choice.outputFile : choice.printer) : QString();
    s.result = ok ? mrOk : mrCancel;
    shown_.push_back(s);
    return ok;
}

} // namespace ui::testing
