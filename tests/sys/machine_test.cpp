/*
 * Tests the system helpers against the real machine: standard folders, loading of shared libraries
 * and plug-ins, and merging of PDFs. The folder and library tests use the process's environment
 * and the C library, while the merge test works in a temporary folder. The refusal cases check
 * both the message, which must name the file concerned, and that nothing is left behind.
 */
#include "platform/sys/dynamic_library.h"
#include "platform/sys/machine.h"
#include "platform/sys/pdf_merger.h"
#include "platform/sys/plugin_library.h"
#include "platform/sys/system_error.h"
#include "tests/sys/test_files.h"
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(Machine, UserTempFolderIsPrivate)
{
    const QString folder = sys::Machine::userTempFolder();
    ASSERT_TRUE(folder.endsWith('/'));
    struct stat st { };
    ASSERT_EQ(stat(QFile::encodeName(folder).constData(), &st), 0);
    // The mask drops the file type bits; 0700 leaves access to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700);
    EXPECT_EQ(st.st_uid, getuid());
    EXPECT_EQ(sys::Machine::userTempFolder(), folder);
}

TEST(Machine, CommonDataFolderFollowsXdgDataDirs)
{
    const QByteArray saved = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", "relative:/opt/share/:/usr/share");
    // The relative entry is passed over and the trailing slash removed, which leaves the second
    // entry.
    EXPECT_EQ(sys::Machine::commonDataFolder(), "/opt/share");
    qunsetenv("XDG_DATA_DIRS");
    // With the variable unset, the first of the XDG standard's default folders applies.
    EXPECT_EQ(sys::Machine::commonDataFolder(), "/usr/local/share");
    // A null value means the variable was not set before, and it is already unset at this point.
    if (!saved.isNull())
        qputenv("XDG_DATA_DIRS", saved);
}

TEST(DynamicLibrary, LoadsAndFindsSymbols)
{
    sys::DynamicLibrary libc("libc.so.6");
    ASSERT_TRUE(libc.isLoaded());
    EXPECT_NE(libc.symbol("strlen"), nullptr);
    EXPECT_EQ(libc.symbol("DllRegisterServer"), nullptr);

    QString error;
    EXPECT_FALSE(sys::DynamicLibrary::available("libno-such-library.so.1", &error));
    EXPECT_TRUE(error.contains("libno-such-library.so.1"));
}

TEST(PluginLibrary, RefusalsNameTheFileAndKeepNothing)
{
    const QString plugin = QStringLiteral(CTE_ROTINAS_INSPECAO_TESTE);
    struct Caso {
        QString path;
        const char* entry;
        QString named;
    };
    // The first two cases fail before any entry is looked up, so their "x" is a filler. The third
    // names a real library, which fails on its entry name.
    for (const Caso& c : {Caso{QStringLiteral("/no/such/plugin.so"), "x", QStringLiteral("/no/such/plugin.so")},
                          Caso{QStringLiteral("relative/plugin.so"), "x", QStringLiteral("not an absolute path")},
                          Caso{plugin, "no_such_entry", QStringLiteral("no entry no_such_entry")}}) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            sys::loadPlugin(c.path, c.entry, nullptr);
            FAIL() << "loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(QString::fromLocal8Bit(e.what()).contains(c.path)) << e.what();
            EXPECT_TRUE(QString::fromLocal8Bit(e.what()).contains(c.named)) << e.what();
        }
        // Matters most for the third case, where the file itself can be loaded: a refused plug-in
        // must not count as loaded.
        EXPECT_FALSE(sys::pluginLoaded(c.path));
    }
}

TEST(PdfMerger, UnreadableInputNamesTheFileAndLeavesTheOutput)
{
    QTemporaryDir dir;
    const QString bad = tests::writeFile(dir.filePath("not a pdf.pdf"), "plain text\n");
    // Existing content in the output shows whether a failed merge touches it.
    const QString output = tests::writeFile(dir.filePath("out.pdf"), "previous");
    try {
        sys::PdfMerger::merge({bad}, output);
        FAIL() << "merge of a text file succeeded";
    } catch (const sys::SystemError& e) {
        EXPECT_TRUE(e.message().contains(bad)) << e.message().toStdString();
    }
    EXPECT_EQ(tests::readFile(output), "previous");
    // The two files are the bad input and the output; Hidden is included so that a leftover dot
    // file would be counted.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no leftover part file
    EXPECT_THROW(sys::PdfMerger::merge({}, output), sys::SystemError);
}

} // namespace
