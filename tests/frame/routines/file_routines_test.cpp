/*
 * Exercises the workstation name, file-name cleaning, opening, printing, PDF merging, library
 * probing and elevated running through their visible results. External programs are replaced by
 * small shell scripts in a temporary folder, installed through static setters on sys::Desktop and
 * sys::Elevation; recording scripts write down the arguments they receive, which the tests read
 * back. Those commands and the CLIENTNAME variable are shared by the whole process, so the tests
 * that change them put them back or clear them before ending. The merge test builds its own PDFs
 * with one helper and reads the page texts back with another, which makes page order checkable.
 */
#include "frame/routines/file_routines.h"
#include "platform/sys/desktop.h"
#include "platform/sys/elevation.h"
#include "platform/sys/machine.h"
#include "platform/sys/system_error.h"
#include "platform/ui/testing/scripted_session.h"
#include "tests/sys/test_files.h"
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using tests::recordedArguments;
using tests::recordingScript;

QString touch(const QTemporaryDir& dir, const QString& name) { return tests::writeFile(dir.filePath(name), "x"); }

TEST(NomeEstacao, RemoteClientNameWhenUsableElseHostName)
{
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing; the isNull check at the end relies on that difference, so an unset variable is not
    // turned into an empty one.
    const QByteArray saved = qgetenv("CLIENTNAME");
    // The fallback is the host name up to the first dot, cut to 15 characters and upper-cased:
    // "server-room-printer.lan" would give "SERVER-ROOM-PRI".
    const QString host = QSysInfo::machineHostName().section('.', 0, 0).left(15).toUpper();
    // Length counts without the outer blanks although the result keeps them: " wks1 " has four
    // characters inside and is accepted, while "abc" and "  ab  " fall back to the host. The
    // literal holding \xC3\xBF is split because a hex escape takes every hex digit that follows,
    // so the "1" would otherwise become part of it.
    const struct {
        const char* client;
        QString expected;
    } cases[] = {
        {"estacao-07", "ESTACAO-07"},
        {" wks1 ", " WKS1 "},   // the value itself, not trimmed
        {"console", "CONSOLE"}, // only "Console" in that case is the local console
        {"Console", host},
        {"MS Sans Serif", host},
        {"abc", host},
        {"  ab  ", host},
        {"", host},
        {"pc?1", host},
        {"pc\xC3\xBF"
         "1",
         host}, // ÿ
    };
    for (const auto& c : cases) {
        qputenv("CLIENTNAME", c.client);
        EXPECT_EQ(frame::NomeEstacao(), c.expected) << c.client;
    }
    qunsetenv("CLIENTNAME");
    EXPECT_EQ(frame::NomeEstacao(), host);
    if (!saved.isNull())
        qputenv("CLIENTNAME", saved);
}

TEST(NomeArquivoValido, ReplacesTheCharactersFileNamesForbid)
{
    // Each forbidden character becomes one hyphen, so the length stays the same. Blanks, dots,
    // accents, % and # must pass through unchanged.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"31/01/2024", "31-01-2024"},
        {"a\"b*c/d:e<f>g?h\\i|j", "a-b-c-d-e-f-g-h-i-j"},
        {"Nota Fiscal 123.pdf", "Nota Fiscal 123.pdf"},
        {"Ação_ç%#.txt", "Ação_ç%#.txt"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frame::NomeArquivoValido(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(AbreArquivo, HandsTheFileToTheOpenerAsOneArgument)
{
    QTemporaryDir dir;
    // The setting outlives this test, hence the reset with an empty list on its last line.
    sys::Desktop::setOpenCommand({recordingScript(dir, "opener")});
    const QString file = touch(dir, "DACTE nº 1 'cópia' \"final\" $x;.pdf");
    EXPECT_TRUE(frame::AbreArquivo(file));
    // The expected list has exactly one element, so the blanks, quotes, $ and ; in the name must
    // reach the opener without being split or interpreted by a shell.
    EXPECT_EQ(recordedArguments(dir, "opener", 5000), QStringList{file});

    // each failure is a box that says where the file is
    ui::testing::ScriptedSession session{[](const QString& p) { ADD_FAILURE() << p.toStdString(); }};
    // Removes the record of the successful call; otherwise the later check that no opener ran
    // would find the old one.
    QFile::remove(dir.filePath("opener.record"));
    session.dialogs.answer(ui::mrOk, QStringLiteral("Ele está em: ") + dir.filePath("missing.pdf"));
    EXPECT_FALSE(frame::AbreArquivo(dir.filePath("missing.pdf")));
    session.dialogs.answer(ui::mrOk, QStringLiteral("não pôde ser aberto"));
    EXPECT_FALSE(frame::AbreArquivo(dir.path())); // a folder is not a file
    // The opener may run in the background, so it gets a moment to leave a record before its
    // absence is taken as proof that neither the missing file nor the folder was handed over.
    QThread::msleep(200);
    EXPECT_FALSE(QFile::exists(dir.filePath("opener.record")));

    sys::Desktop::setOpenCommand({dir.filePath("no-such-opener")});
    session.dialogs.answer(ui::mrOk, QStringLiteral("Ele está em: ") + file);
    EXPECT_FALSE(frame::AbreArquivo(file));
    // an opener that finds no program for the file (as xdg-open does: its message, exit status 3)
    const QString semPrograma = tests::writeFile(dir.filePath("sem-programa"),
                                                 "#!/bin/sh\necho 'no application for this file' >&2\nexit 3\n");
    // The script was written without the executable flag, and without it the failure would come
    // from starting the script, not from its exit status 3.
    QFile::setPermissions(semPrograma, QFile::permissions(semPrograma) | QFileDevice::ExeOwner);
    sys::Desktop::setOpenCommand({semPrograma});
    session.dialogs.answer(ui::mrOk, QStringLiteral("no application for this file"));
    EXPECT_FALSE(frame::AbreArquivo(file));
    // Zero pending answers proves that each of the four failures really showed its box.
    EXPECT_EQ(session.dialogs.pending(), 0);
    sys::Desktop::setOpenCommand({});
}

TEST(ImprimeArquivo, PrintsThroughThePrintCommandAndReportsItsAnswer)
{
    QTemporaryDir dir;
    const QString file = touch(dir, "Boleto 'A' \"B\" (1).pdf");
    sys::Desktop::setPrintCommand({recordingScript(dir, "printer")});
    EXPECT_TRUE(frame::ImprimeArquivo(file));
    EXPECT_EQ(recordedArguments(dir, "printer"), QStringList{file});
    EXPECT_FALSE(frame::ImprimeArquivo(dir.filePath("missing.pdf")));

    // The third argument makes the script exit with status 1. The file is the one that printed
    // before, so only the command's answer can turn the result to false.
    sys::Desktop::setPrintCommand({recordingScript(dir, "refusing", 1)}); // e.g. lp without a default printer
    EXPECT_FALSE(frame::ImprimeArquivo(file));
    sys::Desktop::setPrintCommand({});
}

// Writes a PDF with one page per text and returns its path. The texts serve as page markers that
// pageTexts can find again after a merge.
QString makePdf(const QTemporaryDir& dir, const QString& name, const QStringList& pageTexts)
{
    const QString path = dir.filePath(name);
    QPdfWriter writer(path);
    // At 72 dots per inch one unit is one point, so the text position (72, 144) lies one inch
    // across and two inches down.
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font("DejaVu Sans");
    font.setPointSize(24);
    painter.setFont(font);
    for (int i = 0; i < pageTexts.size(); ++i) {
        // The writer already starts on a first page; calling newPage for index 0 as well would put
        // a blank page in front.
        if (i > 0)
            writer.newPage();
        painter.drawText(QPointF(72, 144), pageTexts[i]);
    }
    // Ending the painter completes the document, so the file can be read once the path is
    // returned.
    painter.end();
    return path;
}

// Returns one trimmed text per page, in page order. A file that cannot be loaded gives a marker
// entry instead of an empty list, so a comparison fails with a readable reason.
QStringList pageTexts(const QString& path)
{
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None)
        return {"<unreadable>"};
    QStringList texts;
    for (int i = 0; i < document.pageCount(); ++i)
        texts << document.getAllText(i).text().trimmed();
    return texts;
}

TEST(UnePDFs, JoinsTheFilesInListOrderInTheTemporaryFolder)
{
    QTemporaryDir dir;
    const QString one = makePdf(dir, "a one page.pdf", {"FIRST-FILE-PAGE"});
    const QString two = makePdf(dir, "b two pages.pdf", {"SECOND-FILE-PAGE-ONE", "SECOND-FILE-PAGE-TWO"});

    // The second file is passed first, so a merge that sorted by name would give another page
    // order and fail.
    const QString merged = frame::UnePDFs({two, one}, "Danfe31012024101500.pdf");
    EXPECT_EQ(QFileInfo(merged).absolutePath() + '/', sys::Machine::userTempFolder());
    EXPECT_EQ(QFileInfo(merged).fileName(), "Danfe31012024101500.pdf");
    EXPECT_EQ(pageTexts(merged), QStringList({"SECOND-FILE-PAGE-ONE", "SECOND-FILE-PAGE-TWO", "FIRST-FILE-PAGE"}));

    // Again with another order into the same name: the file is replaced.
    EXPECT_EQ(frame::UnePDFs({one, two, one}, "Danfe31012024101500.pdf"), merged);
    EXPECT_EQ(pageTexts(merged),
              QStringList({"FIRST-FILE-PAGE", "SECOND-FILE-PAGE-ONE", "SECOND-FILE-PAGE-TWO", "FIRST-FILE-PAGE"}));

    // An empty list leaves no file of an earlier run under the name.
    EXPECT_EQ(frame::UnePDFs({}, "Danfe31012024101500.pdf"), merged);
    // The call still returns the path although no file exists there, so callers cannot take a
    // returned name as proof of a file. It also leaves the user's temporary folder without this
    // test's output.
    EXPECT_FALSE(QFile::exists(merged));

    EXPECT_THROW(frame::UnePDFs({one, dir.filePath("missing.pdf")}, "Merge.pdf"), sys::SystemError);
    // The input exists here, so the exception can only come from the name, which would lead out of
    // the temporary folder.
    EXPECT_THROW(frame::UnePDFs({one}, "../Merge.pdf"), sys::SystemError);
}

TEST(DllDisponivel, TrueOnlyForALoadableLibrary)
{
    EXPECT_TRUE(frame::DllDisponivel("libc.so.6"));
    EXPECT_TRUE(frame::DllDisponivel("libm.so.6"));
    EXPECT_FALSE(frame::DllDisponivel("PDFSplitMerge.DLL"));
    EXPECT_FALSE(frame::DllDisponivel("libno-such-library.so"));
    EXPECT_FALSE(frame::DllDisponivel(""));
}

TEST(ExecutaElevado, ReportsTheProgramsOutcome)
{
    QTemporaryDir dir;
    // Stands in for pkexec once the user has confirmed: runs the program and answers its status.
    const QString tool = tests::writeFile(dir.filePath("elevate"), "#!/bin/sh\nexec \"$@\"\n", true);
    sys::Elevation::setCommand({tool});

    EXPECT_FALSE(frame::ExecutaElevado("sh", {"-c", "exit 1"}));
    EXPECT_FALSE(frame::ExecutaElevado("no-such-program", {}));
    const QString out = dir.filePath("out file");
    // With sh -c, the argument after the script text becomes $0; the quoted text is therefore $1
    // and the output path $2. The file content shows that blanks and both kinds of quotes survive
    // the elevation command.
    EXPECT_TRUE(frame::ExecutaElevado("sh", {"-c", "printf '%s' \"$1\" > \"$2\"", "sh", "a 'b' \"c\"", out}));
    EXPECT_EQ(tests::readFile(out), "a 'b' \"c\"");

    // pkexec's answer when the user dismisses the prompt.
    sys::Elevation::setCommand({recordingScript(dir, "dismissed", 126)});
    // The program named here would succeed if it ran, so false must come from the status 126 of
    // the elevation command.
    EXPECT_FALSE(frame::ExecutaElevado("true", {}));
    sys::Elevation::setCommand({});
}

} // namespace
