#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace sys {

struct RunOptions {
    QString workingFolder;          // empty: the current folder
    int timeoutMs = -1;             // -1: wait for the end however long it takes
    bool keepEventsRunning = false; // run the event loop while waiting, so windows stay responsive
    QByteArray input;               // written to the program's standard input, which is then closed
};

struct ProcessResult {
    bool started = false;  // the program could be started
    bool finished = false; // it ran to its end (false: timed out or the application is quitting)
    bool crashed = false;  // ended by a signal
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
    QString errorString; // why it could not start or did not finish

    bool succeeded() const { return started && finished && !crashed && exitCode == 0; }
    // One line for messages: the error, the exit status, or the program's own error output.
    QString describe() const;
};

// Runs a program with its arguments as a list (no shell in between) and waits for it.
// With keepEventsRunning the wait runs a local event loop; when the application quits meanwhile the
// call returns at once (finished = false) and the program goes on by itself.
ProcessResult runProcess(const QString& program, const QStringList& arguments, const RunOptions& options = {});

// Starts a program with its arguments as a list and does not wait; false when it could not be started.
bool startDetached(const QString& program, const QStringList& arguments, QString* errorString = nullptr);

} // namespace sys
