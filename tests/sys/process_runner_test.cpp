/*
 * Starts programs directly, through the print command and through the elevation tool, and checks
 * what reached them and what came back. Scripts written to a temporary directory take the place of
 * the real commands: they record their arguments in a file and end with a chosen status. The print
 * and elevation commands are set through static calls and outlive a test, so each test that sets
 * one clears it again with an empty list.
 */
#include "platform/sys/desktop.h"
#include "platform/sys/elevation.h"
#include "platform/sys/process_runner.h"
#include "tests/sys/test_files.h"
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using tests::recordedArguments;
using tests::recordingScript;

TEST(ProcessRunner, ArgumentsArriveOneByOneAndTheStatusComesBack)
{
    QTemporaryDir dir;
    const QString script = recordingScript(dir, "prog", 3);
    // A shell in between would split, expand or run some of these. The empty last one shows that
    // an argument without text still arrives: five arguments are recorded with five NULs.
    const QStringList args{"two words", "it's \"quoted\"", "$HOME", "; rm -rf x", ""};
    // Runs once for each way of waiting, with and without events being handled, and expects the
    // same result.
    for (bool events : {false, true}) {
        sys::RunOptions options;
        options.keepEventsRunning = events;
        const sys::ProcessResult r = sys::runProcess(script, args, options);
        EXPECT_TRUE(r.started);
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 3);
        // Finishing is not succeeding: a status other than 0 is enough to make it false.
        EXPECT_FALSE(r.succeeded());
        EXPECT_EQ(recordedArguments(dir, "prog"), args);
    }
}

TEST(ProcessRunner, OutputInputAndFailures)
{
    sys::RunOptions options;
    // cat ends only when its input does, so the runner has to close the pipe after writing this
    // line.
    options.input = "line one\n";
    sys::ProcessResult cat = sys::runProcess("cat", {}, options);
    EXPECT_TRUE(cat.succeeded());
    EXPECT_EQ(cat.standardOutput, "line one\n");

    const sys::ProcessResult missing = sys::runProcess("/nonexistent/program", {});
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.describe().isEmpty());

    const sys::ProcessResult failing = sys::runProcess("sh", {"-c", "echo broken >&2; exit 2"});
    EXPECT_EQ(failing.exitCode, 2);
    // The description joins the status with the program's error output, without the line end echo
    // adds.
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
        // The limit is 200 ms and the program would sleep 20 s; ten seconds leaves room for a slow
        // machine and still proves that the program was not waited for.
        EXPECT_LT(clock.elapsed(), 10000);
    }
}

TEST(Desktop, PrintCommandGetsPrinterAndAbsoluteFile)
{
    QTemporaryDir dir;
    sys::Desktop::setPrintCommand({recordingScript(dir, "print"), "-o", "media=A4"});
    // The name begins with a dash, which a command could take for an option. As an absolute path
    // the argument begins with a slash instead.
    tests::writeFile(dir.filePath("-d x.pdf"), "x");
    const QString relative = QDir::current().relativeFilePath(dir.filePath("-d x.pdf"));
    const sys::ProcessResult r = sys::Desktop::printFile(relative, "Fila 2");
    sys::Desktop::setPrintCommand({});
    EXPECT_TRUE(r.succeeded());
    EXPECT_EQ(recordedArguments(dir, "print"),
              QStringList({"-o", "media=A4", "-d", "Fila 2", dir.filePath("-d x.pdf")}));
    // An empty list brings back the default: the environment variable if it is set, otherwise lp.
    EXPECT_EQ(sys::Desktop::printCommand(), QStringList({qEnvironmentVariable("CTE_PRINT_COMMAND", "lp")}));
}

TEST(Desktop, APrintToAFileCopiesThePdfThereInsteadOfCallingThePrintCommand)
{
    QTemporaryDir dir;
    sys::Desktop::setPrintCommand({recordingScript(dir, "print")});
    tests::writeFile(dir.filePath("job.pdf"), "%PDF-1.4 job");
    // The target already exists, so the copy must replace its content and not stop at it.
    tests::writeFile(dir.filePath("saida.pdf"), "old");
    sys::PrinterChoice choice;
    choice.printer = "Fila 2";
    choice.outputFile = dir.filePath("saida.pdf");
    const sys::ProcessResult r = sys::Desktop::printFile(dir.filePath("job.pdf"), choice);
    EXPECT_TRUE(r.succeeded());
    EXPECT_EQ(tests::readFile(dir.filePath("saida.pdf")), QByteArray("%PDF-1.4 job"));
    // No record file means that the print script was never started.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("print.record")));
    // a folder that does not exist: told, not called done
    choice.outputFile = dir.filePath("nao/existe/saida.pdf");
    const sys::ProcessResult falha = sys::Desktop::printFile(dir.filePath("job.pdf"), choice);
    sys::Desktop::setPrintCommand({});
    EXPECT_FALSE(falha.succeeded());
    EXPECT_TRUE(falha.describe().startsWith("Não foi possível gravar o arquivo ")) << falha.describe().toStdString();
}

TEST(Elevation, ToolReceivesTheProgramsFullPath)
{
    QTemporaryDir dir;
    sys::Elevation::setCommand({recordingScript(dir, "elevate", 126)});
    const sys::ProcessResult r = sys::Elevation::run("sh", {"-c", "exit 0"});
    sys::Elevation::setCommand({});
    EXPECT_EQ(r.exitCode, 126); // the tool's answer (prompt dismissed) is the outcome
    const QStringList args = recordedArguments(dir, "elevate");
    // The full path of sh plus its two arguments. Must hold before args[0] is read.
    ASSERT_EQ(args.size(), 3);
    EXPECT_TRUE(QFileInfo(args[0]).isAbsolute());
    EXPECT_EQ(QFileInfo(args[0]).fileName(), "sh");
    EXPECT_EQ(args.mid(1), QStringList({"-c", "exit 0"}));

    const sys::ProcessResult missing = sys::Elevation::run("no-such-program-here", {});
    EXPECT_FALSE(missing.started);
}

} // namespace
