#include "platform/ui/desktop_dialogs.h"
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace ui {

int DesktopDialogs::message(const MessageRequest& request)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(request.caption);
    box.setText(request.text);
    switch (request.kind) {
    case MsgKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgKind::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgKind::Information: box.setIcon(QMessageBox::Information); break;
    case MsgKind::Confirmation: box.setIcon(QMessageBox::Question); break;
    case MsgKind::Custom: box.setIcon(QMessageBox::NoIcon); break;
    }
    static const MsgButton order[] = {mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore};
    QAbstractButton* escape = nullptr;
    QPushButton* first = nullptr;
    for (MsgButton b : order) {
        if (!(request.buttons & b))
            continue;
        const QMessageBox::ButtonRole role =
            (b == mbNo || b == mbCancel) ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        QPushButton* pb = box.addButton(buttonText(b), role);
        pb->setProperty("modalResult", buttonResult(b));
        if (!first)
            first = pb;
        if (request.defaultButton == b)
            box.setDefaultButton(pb);
        if (b == mbCancel || (b == mbNo && !(request.buttons & mbCancel)) || (b == mbOK && request.buttons == mbOK))
            escape = pb;
    }
    if (!first) {
        first = box.addButton(buttonText(mbOK), QMessageBox::AcceptRole);
        first->setProperty("modalResult", int(mrOk));
        escape = first;
    }
    if (!box.defaultButton())
        box.setDefaultButton(first);
    if (escape)
        box.setEscapeButton(escape);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    return clicked ? clicked->property("modalResult").toInt() : int(mrCancel);
}

bool DesktopDialogs::inputQuery(const QString& caption, const QString& prompt, QString& value)
{
    QInputDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(caption);
    dlg.setLabelText(prompt);
    dlg.setTextValue(value);
    dlg.setOkButtonText(buttonText(mbOK));
    dlg.setCancelButtonText(buttonText(mbCancel));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    value = dlg.textValue();
    return true;
}

QStringList DesktopDialogs::openFiles(const FileRequest& request)
{
    QWidget* parent = QApplication::activeWindow();
    if (request.multiple)
        return QFileDialog::getOpenFileNames(parent, request.caption, request.directory, request.filter);
    const QString f = QFileDialog::getOpenFileName(parent, request.caption, request.directory, request.filter);
    return f.isEmpty() ? QStringList() : QStringList{f};
}

QString DesktopDialogs::saveFile(const FileRequest& request)
{
    QString start = request.directory;
    if (!request.fileName.isEmpty())
        start = start.isEmpty() ? request.fileName : start + QLatin1Char('/') + request.fileName;
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), request.caption, start, request.filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite); // callers ask themselves, as VCL did
}

QString DesktopDialogs::chooseFolder(const QString& caption, const QString& directory)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, directory);
}

bool DesktopDialogs::choosePrinter(QString& printer)
{
    QPrinter p;
    if (!printer.isEmpty())
        p.setPrinterName(printer);
    QPrintDialog dlg(&p, QApplication::activeWindow());
    if (dlg.exec() != QDialog::Accepted)
        return false;
    printer = p.printerName();
    return true;
}

} // namespace ui
