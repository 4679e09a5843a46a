/*
 * Opens and prints files by running external commands. commandOf() picks each command from an
 * override, the environment or a built-in name and returns a non-empty list, which openFile() and
 * printFile() rely on when they take the first entry as the program. openFile() drives its own
 * QProcess and blocks for a few seconds to catch early failures; printing goes through
 * runProcess(), or through a plain file copy.
 */
#include "platform/sys/desktop.h"
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtGlobal>

namespace sys {

namespace {

QStringList openOverride;
QStringList printOverride;

QStringList commandOf(const QStringList& set, const char* variable, const QString& fallback)
{
    if (!set.isEmpty())
        return set;
    // The variable's value is one program name and is not split at spaces, so leading arguments
    // can come only from the override.
    const QString fromEnvironment = qEnvironmentVariable(variable);
    if (!fromEnvironment.isEmpty())
        return {fromEnvironment};
    return {fallback};
}

} // namespace

QStringList Desktop::openCommand() { return commandOf(openOverride, "CTE_OPEN_COMMAND", QStringLiteral("xdg-open")); }

void Desktop::setOpenCommand(const QStringList& command) { openOverride = command; }

QStringList Desktop::printCommand() { return commandOf(printOverride, "CTE_PRINT_COMMAND", QStringLiteral("lp")); }

void Desktop::setPrintCommand(const QStringList& command) { printOverride = command; }

bool Desktop::openFile(const QString& path, QString* errorString)
{
    QStringList arguments = openCommand();
    const QString program = arguments.takeFirst();
    arguments << QFileInfo(path).absoluteFilePath();
    // An opener that finds no program for the file says so at once with its exit status; one still
    // running after a moment is the viewer itself, left to run.
    auto* process = new QProcess(QCoreApplication::instance());
    // Separate channels let the error output be read alone as the reason for a failure.
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(program, arguments);
    if (!process->waitForStarted(5000)) {
        if (errorString)
            *errorString = process->errorString();
        delete process;
        return false;
    }
    if (process->waitForFinished(3000)) {
        // A crashed opener counts as a failure whatever its exit code, so both conditions are
        // required.
        const bool ok = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        if (!ok && errorString) {
            const QString said = QString::fromLocal8Bit(process->readAllStandardError()).trimmed();
            *errorString = said.isEmpty() ? QStringLiteral("%1 terminou com o código %2").arg(program).arg(process->exitCode())
                                          : said;
        }
        delete process;
        return ok;
    }
    // The opener is still running here: the object outlives this call and frees itself after the
    // finished signal, which needs a running event loop.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return true;
}

ProcessResult Desktop::printFile(const QString& path, const QString& printer, int copies)
{
    QStringList arguments = printCommand();
    const QString program = arguments.takeFirst();
    // For a printer named office and 2 copies, the default command becomes lp -d office -n 2
    // followed by the file.
    if (!printer.isEmpty())
        arguments << QStringLiteral("-d") << printer;
    if (copies > 1)
        arguments << QStringLiteral("-n") << QString::number(copies);
    arguments << QFileInfo(path).absoluteFilePath();
    RunOptions options;
    options.keepEventsRunning = true;
    options.timeoutMs = 120000;
    return runProcess(program, arguments, options);
}

ProcessResult Desktop::printFile(const QString& path, const PrinterChoice& choice)
{
    if (!choice.toFile())
        return printFile(path, choice.printer, choice.copies);
    // a failed copy reads as a command that could not start: describe() gives the reason
    ProcessResult r;
    // QFile::copy() refuses to overwrite, so an existing target has to go first.
    QFile::remove(choice.outputFile);
    r.started = r.finished = QFile::copy(path, choice.outputFile);
    if (r.started)
        r.exitCode = 0;
    else
        r.errorString = QStringLiteral("Não foi possível gravar o arquivo %1.").arg(QFileInfo(choice.outputFile).absoluteFilePath());
    return r;
}

} // namespace sys
