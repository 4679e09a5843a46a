/*
 * Resolves a program to an executable path and runs it through an elevation tool. command()
 * returns a non-empty list, from the stored override, the environment or pkexec, and run() takes
 * its first entry as the tool and appends the path and arguments to the rest.
 */
#include "platform/sys/elevation.h"
#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>

namespace sys {

namespace {
QStringList override_;
}

QStringList Elevation::command()
{
    if (!override_.isEmpty())
        return override_;
    const QString fromEnvironment = qEnvironmentVariable("CTE_ELEVATION_COMMAND");
    return {fromEnvironment.isEmpty() ? QStringLiteral("pkexec") : fromEnvironment};
}

void Elevation::setCommand(const QStringList& command) { override_ = command; }

ProcessResult Elevation::run(const QString& program, const QStringList& arguments)
{
    // The elevated side runs with a clean environment: hand it the program found on our own path.
    QString path = program;
    if (!QFileInfo(program).isAbsolute())
        path = QStandardPaths::findExecutable(program);
    // Checked before the tool starts, so a missing program is reported without asking the user to
    // confirm.
    if (path.isEmpty() || !QFileInfo(path).isExecutable()) {
        ProcessResult notFound;
        notFound.errorString = QStringLiteral("program not found: %1").arg(program);
        return notFound;
    }
    QStringList toolArguments = command();
    const QString tool = toolArguments.takeFirst();
    toolArguments << path << arguments;
    RunOptions options;
    options.keepEventsRunning = true;
    return runProcess(tool, toolArguments, options);
}

} // namespace sys
