#pragma once
#include "platform/sys/printers.h"
#include <QString>
#include <QStringList>

namespace ui {

// Modal results, with the values the windows compare (mrOk = IDOK = 1 …).
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
    mrClose = 11,
};

// The kind of a message box (its icon and default caption).
enum class MsgKind { Warning, Error, Information, Confirmation, Custom };
constexpr MsgKind mtWarning = MsgKind::Warning;
constexpr MsgKind mtError = MsgKind::Error;
constexpr MsgKind mtInformation = MsgKind::Information;
constexpr MsgKind mtConfirmation = MsgKind::Confirmation;
constexpr MsgKind mtCustom = MsgKind::Custom;

// Buttons of a message box, as flags.
enum MsgButton : int {
    mbYes = 1,
    mbNo = 2,
    mbOK = 4,
    mbCancel = 8,
    mbAbort = 16,
    mbRetry = 32,
    mbIgnore = 64,
};
using MsgButtons = int;
constexpr MsgButtons mbYesNo = mbYes | mbNo;
constexpr MsgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
constexpr MsgButtons mbOKCancel = mbOK | mbCancel;
constexpr MsgButtons mbAbortRetryIgnore = mbAbort | mbRetry | mbIgnore;

// What a window asks the user, in one place so that tests can answer it.
struct MessageRequest {
    MsgKind kind = MsgKind::Information;
    QString caption;
    QString text;
    MsgButtons buttons = mbOK;
    int defaultButton = 0; // a MsgButton; 0: the first one
};

struct FileRequest {
    QString caption;
    QString directory;
    QString fileName; // proposed name
    QString filter;   // "XML (*.xml);;Todos (*.*)"
    bool multiple = false;
};

// A name typed without an extension takes the first one of the filter chosen ("Excel XLSX (*.xlsx *.XLSX)"
// gives "planilha.xlsx"); a name with one, or a filter of all files, is kept.
QString withFilterSuffix(const QString& file, const QString& chosenFilter);
// Where a chooser opens when the caller names no folder: the user's home, not the program's folder.
QString chooserStart(const QString& directory);

// Every message box, input box and file, folder and printer choice goes through this interface.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Returns the modal result of the button pressed (mrOk, mrYes, …).
    virtual int message(const MessageRequest& request) = 0;
    // Returns false when cancelled; value holds the proposal and receives the answer.
    virtual bool inputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
    // Return the chosen paths; empty when cancelled.
    virtual QStringList openFiles(const FileRequest& request) = 0;
    virtual QString saveFile(const FileRequest& request) = 0;
    virtual QString chooseFolder(const QString& caption, const QString& directory) = 0;
    // Returns false when cancelled; choice holds the proposal and receives the printer, the copies and, when
    // the user prints to a file, that file.
    virtual bool choosePrinter(sys::PrinterChoice& choice) = 0;
};

// Caption of a message box of a kind in the active language ("Advertência", "Erro", …).
QString messageCaption(MsgKind kind);
// Text of a button in the active language ("Sim", "Não", "Cancelar", "OK", …).
QString buttonText(MsgButton button);
// Overrides the texts of the message-box buttons for one language (1 Portuguese, 2 Spanish, 3 English).
void setButtonTexts(int language, const QString& yes, const QString& no, const QString& cancel, const QString& ok);
// Overrides the captions by kind (warning, error, information, confirmation) for one language.
void setMessageCaptions(int language, const QString& warning, const QString& error, const QString& information,
                        const QString& confirmation);
// The modal result of a button.
int buttonResult(MsgButton button);

} // namespace ui
