/*
 * Exercises the register from outside, the way a host does. The fixture loads the shared library,
 * looks up its two exported functions and passes the connection in before any window is requested;
 * its test then opens the register modally and modelessly and checks when each window is freed. A
 * separate test runs the host program on its own demo database and counts status colours in the
 * screenshot it saves.
 */
#include "platform/ui/application.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/cte_fixture.h"
#include "tests/support/test_database.h"
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <unistd.h>

namespace {

// The module as the host loads it.
class CteEntryTest : public CteTest {
protected:
    void SetUp() override
    {
        CteTest::SetUp();
        // RTLD_NOW resolves the functions at load time, so an undefined one fails here and not in
        // the middle of a test; RTLD_LOCAL keeps the module's symbols from serving later loads.
        module_ = dlopen(CTE_BINARY_DIR "/lib/libR40872_QK55230.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module_, nullptr) << dlerror();
        // dlsym returns an untyped address, so the types named here must match the exported
        // functions exactly.
        dbSync_ = reinterpret_cast<frame::DBSyncProc>(dlsym(module_, "DBSync"));
        exFCte_ = reinterpret_cast<frame::Ex_F_CteProc>(dlsym(module_, "Ex_F_Cte"));
        ASSERT_TRUE(dbSync_ && exFCte_);
        dbSync_(nullptr, conn.get(), nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion in SetUp, when there may be no module to
        // close.
        if (module_)
            dlclose(module_);
        CteTest::TearDown();
    }
    // Finds open registers through the application's form list, as the modeless call returns no
    // window to the test.
    static QList<cte::TF_Cte*> registers()
    {
        QList<cte::TF_Cte*> out;
        for (ui::Form* f : ui::Application::instance().forms())
            if (auto* r = dynamic_cast<cte::TF_Cte*>(f))
                out << r;
        return out;
    }

    void* module_ = nullptr;
    frame::DBSyncProc dbSync_ = nullptr;
    frame::Ex_F_CteProc exFCte_ = nullptr;
};

} // namespace

TEST_F(CteEntryTest, ModalExFCteShowsTheRegisterAndFreesItAfterwardsModelessClosingFreesIt)
{
    addCte(9991);
    QPointer<ui::Form> mostrada;
    session->modal.once(QStringLiteral("TF_Cte"), [&mostrada](ui::Form& f) {
        auto& w = dynamic_cast<cte::TF_Cte&>(f);
        mostrada = &f;
        EXPECT_EQ(f.name(), QStringLiteral("F_Cte"));
        EXPECT_EQ(f.caption(), QStringLiteral("Conhecimento de Transporte Eletronico - CTe"));
        EXPECT_EQ(idSet(w), QSet<qint64>{9991});
        f.close();
    });
    // The second argument chooses the mode: 1 shows the window modally, 0 leaves it open and
    // returns.
    exFCte_(nullptr, 1);
    EXPECT_EQ(session->modal.shown(), QStringList{QStringLiteral("TF_Cte")});
    // The modal window is already gone when the call returns, without processing events.
    EXPECT_TRUE(mostrada.isNull());
    EXPECT_TRUE(registers().isEmpty());

    exFCte_(nullptr, 0);
    ASSERT_EQ(registers().size(), 1);
    QPointer<cte::TF_Cte> janela = registers().front();
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(idSet(*janela), QSet<qint64>{9991});
    janela->close();
    // A modeless window is freed through the event loop after closing, so events must run before
    // the check.
    ui::testing::processEvents();
    EXPECT_TRUE(janela.isNull());
}

TEST(CteHost, TheScreenshotOfAFreshDemoDatabaseShowsEveryStatusColoured)
{
    const QString banco = QStringLiteral("t_cte_demo_%1").arg(getpid());
    ASSERT_TRUE(tests::makeDemoDatabase(banco));
    // Dropping in a destructor covers the early returns of the assertions below. It is declared
    // before the host process, so the process object is destroyed first and no longer holds a
    // connection to the database.
    struct Drop {
        QString banco;
        ~Drop() { QProcess::execute(QStringLiteral("dropdb"), {QStringLiteral("--if-exists"), banco}); }
    } drop{banco};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath(QStringLiteral("registro.png"));
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the host draw its window without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    host.setProcessEnvironment(env);
    host.start(
        QStringLiteral(CTE_BINARY_DIR "/bin/cte-host"),
        {QStringLiteral("--connection"), QStringLiteral("dbname=") + banco, QStringLiteral("--screenshot"), png});
    ASSERT_TRUE(host.waitForFinished(300000));
    ASSERT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();

    // A fixed pixel format makes the comparison independent of how the PNG was stored.
    const QImage imagem = QImage(png).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(imagem.isNull());
    ASSERT_GT(imagem.height(), 300);
    // Text pixels in the status colours below the filter panel (the list's rows): authorised blue,
    // cancelled red, denied purple, typing black.
    QHash<QRgb, int> pixels;
    // Skips the top quarter: an image 400 pixels high is counted from row 100. The mask removes
    // the alpha byte, so opaque blue 0xFF0000FF is counted as 0x0000FF.
    for (int y = imagem.height() / 4; y < imagem.height(); ++y)
        for (int x = 0; x < imagem.width(); ++x)
            ++pixels[imagem.pixel(x, y) & 0xFFFFFF];
    // Only exact colours count, so blended edge pixels are left out; the limits are minimums, not
    // expected totals.
    EXPECT_GT(pixels.value(0x0000FF), 100) << "blue";
    EXPECT_GT(pixels.value(0xFF0000), 50) << "red";
    EXPECT_GT(pixels.value(0x800080), 50) << "purple";
    EXPECT_GT(pixels.value(0x000000), 100) << "black";
}
