// Small files for tests: plain files, scripts, and a script that records the arguments it was given.
#pragma once
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

namespace tests {

inline QString writeFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();
    if (executable)
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A script in dir that writes its arguments, each ended by NUL, to name.record and ends with exitStatus.
inline QString recordingScript(const QTemporaryDir& dir, const QString& name, int exitStatus = 0)
{
    return writeFile(dir.filePath(name),
                     QStringLiteral("#!/bin/sh\nprintf '%s\\0' \"$@\" > '%1.part' && mv '%1.part' '%1'\nexit %2\n")
                         .arg(dir.filePath(name + ".record"))
                         .arg(exitStatus)
                         .toUtf8(),
                     true);
}

// The arguments the script recorded, waiting up to waitMs for one started in the background.
inline QStringList recordedArguments(const QTemporaryDir& dir, const QString& name, int waitMs = 0)
{
    const QString path = dir.filePath(name + ".record");
    QDeadlineTimer deadline(waitMs);
    while (!QFile::exists(path) && !deadline.hasExpired())
        QThread::msleep(20);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList args = QString::fromUtf8(f.readAll()).split(QChar(0));
    args.removeLast();
    return args;
}

} // namespace tests
