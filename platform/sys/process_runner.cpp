/*
 * Runs external programs through QProcess, either waiting for the end and collecting the output or
 * starting them detached. runProcess waits in a local event loop or by blocking, then sorts the
 * outcome into ended, application quitting or timed out, and ProcessResult::describe puts that
 * outcome into words.
 */
#include "platform/sys/process_runner.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace sys {

// The tests go from the earliest failure to the latest, since exitCode means something only once
// the program has started and ended normally. Success gives an empty string.
QString ProcessResult::describe() const
{
    if (!started)
        return errorString;
    if (!finished)
        return errorString.isEmpty() ? QStringLiteral("the program did not end") : errorString;
    if (crashed)
        return QStringLiteral("the program ended abnormally");
    if (exitCode != 0) {
        const QString err = QString::fromLocal8Bit(standardError).trimmed();
        return err.isEmpty() ? QStringLiteral("exit status %1").arg(exitCode)
                             : QStringLiteral("exit status %1: %2").arg(exitCode).arg(err);
    }
    return {};
}

ProcessResult runProcess(const QString& program, const QStringList& arguments, const RunOptions& options)
{
    ProcessResult result;
    // On the heap because it must outlive this call when the application quits: destroying a
    // QProcess kills a program that is still running.
    auto* process = new QProcess;
    if (!options.workingFolder.isEmpty())
        process->setWorkingDirectory(options.workingFolder);
    process->start(program, arguments);
    if (!process->waitForStarted(-1)) {
        result.errorString = process->errorString();
        delete process;
        return result;
    }
    result.started = true;
    if (!options.input.isEmpty())
        process->write(options.input);
    // Qt closes the channel once the pending input is written, so a program that reads to the end
    // of its input can finish.
    process->closeWriteChannel();

    bool ended = false;
    bool timedOut = false;
    if (options.keepEventsRunning && QCoreApplication::instance()) {
        QEventLoop loop;
        QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        // A negative timeout leaves the timer stopped, so there is no limit.
        if (options.timeoutMs >= 0)
            timer.start(options.timeoutMs);
        // A program that has already ended emits no further finished signal, and the loop would
        // have nothing to wake it.
        if (process->state() != QProcess::NotRunning)
            loop.exec(); // QCoreApplication::exit() ends nested loops too
        // Leaving the loop with the program running and timedOut still false means the application
        // is quitting.
        ended = process->state() == QProcess::NotRunning;
    } else {
        ended = process->waitForFinished(options.timeoutMs);
        timedOut = !ended;
    }

    // Read before the outcome is sorted, so a program that timed out still returns what it had
    // written so far.
    result.standardOutput = process->readAllStandardOutput();
    result.standardError = process->readAllStandardError();
    if (ended) {
        result.finished = true;
        result.crashed = process->exitStatus() == QProcess::CrashExit;
        result.exitCode = process->exitCode();
        delete process;
        return result;
    }
    if (!timedOut) {
        // The application is quitting: the program goes on by itself.
        result.errorString = QStringLiteral("the application is closing");
        // Nobody holds the pointer after the return, so the process object deletes itself when the
        // program ends.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return result;
    }
    result.errorString = QStringLiteral("the program did not end within %1 ms").arg(options.timeoutMs);
    process->kill();
    // Waits up to 5 seconds for the killed program to be gone before its object is deleted.
    process->waitForFinished(5000);
    delete process;
    return result;
}

bool startDetached(const QString& program, const QStringList& arguments, QString* errorString)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // With the null device as input the program does not read from this process's terminal.
    process.setStandardInputFile(QProcess::nullDevice());
    const bool ok = process.startDetached();
    if (!ok && errorString)
        *errorString = process.errorString();
    return ok;
}

} // namespace sys
