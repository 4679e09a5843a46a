#include "platform/sys/desktop.h"
#include "platform/sys/elevation.h"
#include "platform/sys/process_runner.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Writes a shell script that records its arguments, one NUL-terminated entry each, into record.
QString recorder(const QTemporaryDir& dir, const QString& name, int exitStatus = 0)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\0' \"$@\" > '%1'\nexit %2\n")
                .arg(dir.filePath(name + ".record")).arg(exitStatus).toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QStringList recorded(const QTemporaryDir& dir, const QString& name)
{
    QFile f(dir.filePath(name + ".record"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList args = QString::fromUtf8(f.readAll()).split(QChar(0));
    args.removeLast();
    return args;
}

TEST(ProcessRunner, ArgumentsArriveOneByOneAndTheStatusComesBack)
{
    QTemporaryDir dir;
    const QString script = recorder(dir, "prog", 3);
    const QStringList args{"two words", "it's \"quoted\"", "$HOME", "; rm -rf x", ""};
    for (bool events : {false, true}) {
        sys::RunOptions options;
        options.keepEventsRunning = events;
        const sys::ProcessResult r = sys::runProcess(script, args, options);
        EXPECT_TRUE(r.started);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_FALSE(r.succeeded());
        EXPECT_EQ(recorded(dir, "prog"), args);
    }
}

TEST(ProcessRunner, OutputInputAndFailures)
{
    sys::RunOptions options;
    options.input = "line one\n";
    sys::ProcessResult cat = sys::runProcess("cat", {}, options);
    EXPECT_TRUE(cat.succeeded());
    EXPECT_EQ(cat.standardOutput, "line one\n");

    const sys::ProcessResult missing = sys::runProcess("/nonexistent/program", {});
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.describe().isEmpty());

    const sys::ProcessResult failing = sys::runProcess("sh", {"-c", "echo broken >&2; exit 2"});
    EXPECT_EQ(failing.exitCode, 2);
    EXPECT_EQ(failing.describe(), "exit status 2: broken");
}

TEST(ProcessRunner, TimeoutStopsTheProgram)
{
    for (bool events : {false, true}) {
        sys::RunOptions options;
        options.timeoutMs = 200;
        options.keepEventsRunning = events;
        QElapsedTimer clock;
        clock.start();
        const sys::ProcessResult r = sys::runProcess("sleep", {"20"}, options);
        EXPECT_TRUE(r.started);
        EXPECT_FALSE(r.finished);
        EXPECT_FALSE(r.succeeded());
        EXPECT_LT(clock.elapsed(), 10000);
    }
}

TEST(Desktop, PrintCommandGetsPrinterAndAbsoluteFile)
{
    QTemporaryDir dir;
    sys::Desktop::setPrintCommand({recorder(dir, "print"), "-o", "media=A4"});
    QFile(dir.filePath("-d x.pdf")).open(QIODevice::WriteOnly);
    const QString relative = QDir::current().relativeFilePath(dir.filePath("-d x.pdf"));
    const sys::ProcessResult r = sys::Desktop::printFile(relative, "Fila 2");
    sys::Desktop::setPrintCommand({});
    EXPECT_TRUE(r.succeeded());
    EXPECT_EQ(recorded(dir, "print"), QStringList({"-o", "media=A4", "-d", "Fila 2", dir.filePath("-d x.pdf")}));
    EXPECT_EQ(sys::Desktop::printCommand(), QStringList({qEnvironmentVariable("CTE_PRINT_COMMAND", "lp")}));
}

TEST(Elevation, ToolReceivesTheProgramsFullPath)
{
    QTemporaryDir dir;
    sys::Elevation::setCommand({recorder(dir, "elevate", 126)});
    const sys::ProcessResult r = sys::Elevation::run("sh", {"-c", "exit 0"});
    sys::Elevation::setCommand({});
    EXPECT_EQ(r.exitCode, 126); // the tool's answer (prompt dismissed) is the outcome
    const QStringList args = recorded(dir, "elevate");
    ASSERT_EQ(args.size(), 3);
    EXPECT_TRUE(QFileInfo(args[0]).isAbsolute());
    EXPECT_EQ(QFileInfo(args[0]).fileName(), "sh");
    EXPECT_EQ(args.mid(1), QStringList({"-c", "exit 0"}));

    const sys::ProcessResult missing = sys::Elevation::run("no-such-program-here", {});
    EXPECT_FALSE(missing.started);
}

} // namespace
