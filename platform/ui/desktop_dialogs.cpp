/*
 * Puts each question to the user through a Qt dialog and turns the answer into the types of the
 * Dialogs interface. The methods share no state: each builds its dialog, runs it modally and reads
 * the result. Each also holds a ReactivateOnClose, which supplies the parent window and gives it
 * the focus back afterwards. It has to be declared before the dialog object, so that it is
 * destroyed after it, when the dialog is already gone.
 */
#include "platform/ui/desktop_dialogs.h"
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace ui {

namespace {

// The window active before a dialog is made active again when the dialog closes. A window manager does
// that on a desk; without one (a bare X server) the window would stay inactive and see no focus change.
class ReactivateOnClose {
public:
    // Must run before the dialog is shown; later, the active window would be the dialog itself.
    ReactivateOnClose()
        : previous_(QApplication::activeWindow())
    {
    }
    ~ReactivateOnClose()
    {
        if (previous_ && previous_->isVisible() && QApplication::activeWindow() != previous_)
            previous_->activateWindow();
    }
    QWidget* window() const { return previous_; }

private:
    // Becomes null if the window is destroyed while the dialog is open, which the destructor
    // checks for.
    QPointer<QWidget> previous_;
};

} // namespace

int captionRoom(const QString& caption)
{
    // the title bar's font is the window manager's: the application's, bold, with a margin; then the room of
    // the window menu icon and the three title buttons
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int text = QFontMetrics(bold).horizontalAdvance(caption);
    // A caption 200 pixels wide gives 200 + 40 + 150 = 390.
    return text + text / 5 + 150;
}

QString wrappedAtBlanksOnly(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('-'), QStringLiteral("-\u2060"));
    return out;
}

int DesktopDialogs::message(const MessageRequest& request)
{
    ReactivateOnClose active;
    QMessageBox box(active.window());
    box.setWindowTitle(request.caption);
    box.setText(wrappedAtBlanksOnly(request.text));
    switch (request.kind) {
    case MsgKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgKind::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgKind::Information: box.setIcon(QMessageBox::Information); break;
    case MsgKind::Confirmation: box.setIcon(QMessageBox::Question); break;
    case MsgKind::Custom: box.setIcon(QMessageBox::NoIcon); break;
    }
    // Buttons are added in this order whatever the request, and the first one present becomes the
    // default when the request names none.
    static const MsgButton order[] = {mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore};
    QAbstractButton* escape = nullptr;
    QPushButton* first = nullptr;
    for (MsgButton b : order) {
        if (!(request.buttons & b))
            continue;
        const QMessageBox::ButtonRole role =
            (b == mbNo || b == mbCancel) ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        QPushButton* pb = box.addButton(buttonText(b), role);
        // The result travels on the button itself and is read back after exec, so no table from
        // button to result is needed.
        pb->setProperty("modalResult", buttonResult(b));
        if (!first)
            first = pb;
        if (request.defaultButton == b)
            box.setDefaultButton(pb);
        // The button for Esc and the title bar's close: Cancel if present, else No, and OK only
        // when it stands alone. Yes|No (3) gives No and Yes|No|Cancel (11) gives Cancel;
        // Abort|Retry|Ignore (112) sets none here and leaves the choice to Qt.
        if (b == mbCancel || (b == mbNo && !(request.buttons & mbCancel)) || (b == mbOK && request.buttons == mbOK))
            escape = pb;
    }
    // A request without any known button flag still gets an OK button, so the user can close the
    // box.
    if (!first) {
        first = box.addButton(buttonText(mbOK), QMessageBox::AcceptRole);
        first->setProperty("modalResult", int(mrOk));
        escape = first;
    }
    if (!box.defaultButton())
        box.setDefaultButton(first);
    if (escape)
        box.setEscapeButton(escape);
    // a narrow box would cut its caption: a spacer under the buttons keeps it wide enough
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(captionRoom(request.caption), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // A box closed without a clicked button counts as Cancel.
    return clicked ? clicked->property("modalResult").toInt() : int(mrCancel);
}

bool DesktopDialogs::inputQuery(const QString& caption, const QString& prompt, QString& value)
{
    ReactivateOnClose active;
    QInputDialog dlg(active.window());
    dlg.setWindowTitle(caption);
    dlg.setLabelText(prompt);
    dlg.setTextValue(value);
    dlg.setOkButtonText(buttonText(mbOK));
    dlg.setCancelButtonText(buttonText(mbCancel));
    // On cancel the caller's value keeps the proposal untouched.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    value = dlg.textValue();
    return true;
}

QString withFilterSuffix(const QString& file, const QString& chosenFilter)
{
    // An empty name means the choice was cancelled and must stay empty: adding a suffix would make
    // it look like a file.
    if (file.isEmpty() || !QFileInfo(file).suffix().isEmpty())
        return file;
    // Takes the first "*.ext" of the filter. "*.*" does not match, since the second star is not a
    // letter, digit or underscore, so the name stays as typed.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9_]+)"));
    const QRegularExpressionMatch m = pattern.match(chosenFilter);
    return m.hasMatch() ? file + QLatin1Char('.') + m.captured(1) : file;
}

QString chooserStart(const QString& directory) { return directory.isEmpty() ? QDir::homePath() : directory; }

QStringList DesktopDialogs::openFiles(const FileRequest& request)
{
    ReactivateOnClose active;
    QWidget* parent = active.window();
    const QString start = chooserStart(request.directory);
    if (request.multiple)
        return QFileDialog::getOpenFileNames(parent, request.caption, start, request.filter);
    const QString f = QFileDialog::getOpenFileName(parent, request.caption, start, request.filter);
    // Qt reports a cancel as an empty string; it becomes an empty list, not a list holding one
    // empty path.
    return f.isEmpty() ? QStringList() : QStringList{f};
}

QString DesktopDialogs::saveFile(const FileRequest& request)
{
    QString start = chooserStart(request.directory);
    // An absolute proposed name is used whole only when no directory is given; otherwise the name
    // is joined to the start folder: "/tmp" and "a.xml" give "/tmp/a.xml". Without a name the
    // dialog just opens in the folder.
    if (!request.fileName.isEmpty())
        start = QFileInfo(request.fileName).isAbsolute() && request.directory.isEmpty()
                    ? request.fileName
                    : start + QLatin1Char('/') + request.fileName;
    ReactivateOnClose active;
    QString chosenFilter;
    const QString file = QFileDialog::getSaveFileName(active.window(), request.caption, start, request.filter,
                                                      &chosenFilter,
                                                      QFileDialog::DontConfirmOverwrite); // callers ask, as VCL did
    return withFilterSuffix(file, chosenFilter);
}

QString DesktopDialogs::chooseFolder(const QString& caption, const QString& directory)
{
    ReactivateOnClose active;
    return QFileDialog::getExistingDirectory(active.window(), caption, chooserStart(directory));
}

bool DesktopDialogs::choosePrinter(sys::PrinterChoice& choice)
{
    // The QPrinter carries the proposal into the dialog and the answer out of it; choice is not
    // written until the user accepts.
    QPrinter p;
    if (!choice.printer.isEmpty())
        p.setPrinterName(choice.printer);
    if (choice.toFile())
        p.setOutputFileName(choice.outputFile);
    // A proposal of zero or fewer copies is raised to 1.
    p.setCopyCount(std::max(1, choice.copies));
    ReactivateOnClose active;
    QPrintDialog dlg(&p, active.window());
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // "print to file" leaves the printer's name as it was: the file is what counts
    const bool toFile = p.outputFormat() == QPrinter::PdfFormat && !p.outputFileName().isEmpty();
    // File and printer exclude each other: choosing a file empties the printer's name, and
    // choosing a printer empties the file.
    choice.outputFile = toFile ? p.outputFileName() : QString();
    choice.printer = toFile ? QString() : p.printerName();
    choice.copies = p.copyCount();
    return true;
}

} // namespace ui
