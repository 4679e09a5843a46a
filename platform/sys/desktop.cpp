#include "platform/sys/desktop.h"
#include <QFileInfo>
#include <QtGlobal>

namespace sys {

namespace {

QStringList openOverride;
QStringList printOverride;

QStringList commandOf(const QStringList& set, const char* variable, const QString& fallback)
{
    if (!set.isEmpty())
        return set;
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
    return startDetached(program, arguments, errorString);
}

ProcessResult Desktop::printFile(const QString& path, const QString& printer)
{
    QStringList arguments = printCommand();
    const QString program = arguments.takeFirst();
    if (!printer.isEmpty())
        arguments << QStringLiteral("-d") << printer;
    arguments << QFileInfo(path).absoluteFilePath();
    RunOptions options;
    options.keepEventsRunning = true;
    options.timeoutMs = 120000;
    return runProcess(program, arguments, options);
}

} // namespace sys
