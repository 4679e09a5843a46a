/*
 * Queues bytes by running a print program on a file and waiting for it to end; data in memory goes
 * through a temporary file first. The calls block, for up to about 70 seconds, and report failure
 * as std::runtime_error.
 */
#include "platform/report/raw_printer.h"
#include "platform/sys/desktop.h"
#include "platform/sys/printer_forms.h"
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>
#include <stdexcept>

namespace report {

QString RawPrinter::program;

void RawPrinter::send(const QString& queue, const QByteArray& data, int copies)
{
    QTemporaryFile file;
    if (!file.open())
        throw std::runtime_error("cannot create the print file");
    file.write(data);
    // The program opens the file by name, so buffered bytes must reach it first. The file is
    // removed when this function ends, after sendFile() has waited.
    file.flush();
    sendFile(queue, file.fileName(), copies);
}

void RawPrinter::sendFile(const QString& queue, const QString& fileName, int copies)
{
    // The queue name is one argument of lp, never part of a command line; a name that could pass for an
    // option is refused.
    if (queue.trimmed().isEmpty() || queue.startsWith('-'))
        throw std::runtime_error(QString("invalid print queue name: %1").arg(queue).toStdString());
    // A program set here replaces the whole desktop command, including any leading arguments that
    // command has.
    QStringList args = program.isEmpty() ? sys::Desktop::printCommand() : QStringList{program};
    const QString comando = args.takeFirst();
    args << "-d" << queue << "-o" << "raw";
    if (copies > 1)
        args << "-n" << QString::number(copies);
    args << sys::PrinterForms::mediaArguments(queue);
    // "--" ends the options, so a file name starting with '-' stays a file name.
    args << "--" << fileName;
    QProcess lp;
    lp.start(comando, args);
    if (!lp.waitForStarted(10000))
        throw std::runtime_error(QString("cannot run %1: %2").arg(comando, lp.errorString()).toStdString());
    // A program that reads standard input gets end of file instead of waiting.
    lp.closeWriteChannel();
    if (!lp.waitForFinished(60000)) {
        lp.kill();
        lp.waitForFinished(1000);
        throw std::runtime_error(QString("%1 did not finish").arg(comando).toStdString());
    }
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        const QString msg = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
        throw std::runtime_error(QString("printing to %1 failed: %2").arg(queue, msg).toStdString());
    }
}

void RawPrinter::writeFile(const QString& fileName, const QByteArray& data)
{
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        throw std::runtime_error(QString("cannot write %1: %2").arg(fileName, f.errorString()).toStdString());
}

} // namespace report
