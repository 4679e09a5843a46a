/*
 * Tests the library through the entry points of the built module, found by symbol name after
 * dlopen, and checks the outcome in the frame and ui globals that this program shares with it.
 * Each fixture test gets a host connection of its own, writes session rows on it where needed,
 * hands it to DBSync and then looks at parameters, language, clock check or windows. The teardown
 * calls LibExit, so the next test's DBSync starts the library up afresh. Dialogs and modal windows
 * are scripted, and an unexpected one fails the test.
 */
#include "frame/api/register_creation.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global.h"
#include "frame/search/tf_pesquisa_global2.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "frame/startup/entry_points.h"
#include "frame/startup/tdata_module_library.h"
#include "frame/windows/tf_erro.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/sys/system_error.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/lang_dispatcher.h"
#include "platform/ui/testing/scripted_dialogs.h"
#include "platform/ui/testing/scripted_modal_driver.h"
#include "tests/support/test_database.h"
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QPointer>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The server's clock as an instant, to the second.
QDateTime serverInstant()
{
    // Whole seconds let two reads be compared for equality, which the clock test relies on to tell
    // that the server's second did not change.
    return QDateTime::fromSecsSinceEpoch(
        tests::queryValue(QStringLiteral("select extract(epoch from date_trunc('second', statement_timestamp()))::bigint"))
            .toLongLong(),
        Qt::UTC);
}

// A plain window in the register's place: the register window is not what is tested here.
class TF_RegisterStandIn : public ui::Form {
public:
    TF_RegisterStandIn()
        : ui::Form(nullptr, QStringLiteral("F_RegisterStandIn"))
    {
    }
};

// The module as the host loads it: dlopen of the built library and its exported entry points.
class EntryPoints : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // RTLD_NOW resolves undefined symbols at load time, so a missing one fails here with
        // dlerror's text and not in the middle of a test.
        module_ = dlopen(CTE_BINARY_DIR "/lib/libR40872_QK55230.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module_, nullptr) << dlerror();
        // The names are looked up unmangled, so the library has to export them with C linkage.
        dbSync_ = reinterpret_cast<frame::DBSyncProc>(dlsym(module_, "DBSync"));
        exFCte_ = reinterpret_cast<frame::Ex_F_CteProc>(dlsym(module_, "Ex_F_Cte"));
        libExit_ = reinterpret_cast<frame::LibExitProc>(dlsym(module_, "LibExit"));
        ASSERT_TRUE(dbSync_ && exFCte_ && libExit_);
    }
    static void TearDownTestSuite()
    {
        if (module_)
            dlclose(module_);
    }

    void SetUp() override
    {
        host_ = std::make_unique<db::Connection>(tests::conninfo());
        dialogs_.onUnexpected = [](const QString& p) { ADD_FAILURE() << p.toStdString(); };
        driver_.onUnexpected = [](const QString& p) { ADD_FAILURE() << p.toStdString(); };
        ui::Application::instance().setDialogs(&dialogs_);
        ui::Application::instance().setModalDriver(&driver_);
    }
    void TearDown() override
    {
        // The clock and the register factory go first, since they may capture a test's finished
        // locals or this fixture. LibExit runs while the scripted dialogs are still in place and
        // before host_ closes, because Database1 may still be bound to that connection.
        frame::setLocalClock(nullptr);
        frame::cteRegisterCreation().install({});
        libExit_();
        ui::Application::instance().setDialogs(nullptr);
        ui::Application::instance().setModalDriver(nullptr);
        host_.reset();
    }

    // Rows go in on the host's connection, the one DBSync reads when it is given that handle.
    // order lands in n_value and sets the sequence of the parameters.
    void row(const QString& name, const QString& value, int order)
    {
        host_->exec(QStringLiteral("insert into talmo.talmo_session (name, c_value, n_value) values ($1, $2, $3)"),
                    {name, value, qint64(order)});
    }
    QVariant hostValue(const QString& sql) { return host_->exec(sql).value(0, 0); }
    // Usable only between DBSync and LibExit; outside that the module reference is null.
    db::Database& database1() { return *frame::DataModule_Library->Database1; }
    static int language() { return ui::LangDispatcher::instance().language(); }

    // Installs a register factory that counts the windows it made and remembers the last one.
    void installRegister()
    {
        frame::cteRegisterCreation().install([this]() -> ui::Form* {
            ++made_;
            auto* form = ui::Application::instance().createForm<TF_RegisterStandIn>();
            lastRegister_ = form;
            return form;
        });
    }

    static void* module_;
    static frame::DBSyncProc dbSync_;
    static frame::Ex_F_CteProc exFCte_;
    static frame::LibExitProc libExit_;
    std::unique_ptr<db::Connection> host_;
    ui::testing::ScriptedDialogs dialogs_;
    ui::testing::ScriptedModalDriver driver_;
    int made_ = 0;
    // Turns null when the form is destroyed, which is how the tests see whether the entry point
    // freed the window.
    QPointer<ui::Form> lastRegister_;
};

void* EntryPoints::module_ = nullptr;
frame::DBSyncProc EntryPoints::dbSync_ = nullptr;
frame::Ex_F_CteProc EntryPoints::exFCte_ = nullptr;
frame::LibExitProc EntryPoints::libExit_ = nullptr;

TEST_F(EntryPoints, TheFirstEntryPointStartsTheLibraryUp)
{
    // This program links the module before its QApplication exists, so nothing was made on load.
    libExit_();
    ASSERT_FALSE(frame::StartedUp());
    // A value other than 1, so that the 1 expected below must come from DBSync.
    ui::LangDispatcher::instance().setLanguage(3);
    dbSync_(nullptr, host_.get(), nullptr);
    ASSERT_TRUE(frame::StartedUp());
    ASSERT_NE(frame::DataModule_Library, nullptr);
    EXPECT_EQ(db::Database::find(QStringLiteral("DATA_BASE")), frame::DataModule_Library->Database1.get());
    // No rows: the design parameters stay, the language is 1.
    EXPECT_EQ(database1().params(), frame::TDataModule_Library::DesignParams());
    EXPECT_EQ(language(), 1);
    EXPECT_EQ(QLocale().dateFormat(QLocale::ShortFormat), QStringLiteral("dd/MM/yyyy"));
}

TEST_F(EntryPoints, TwoRowsInOrderBecomeTheParametersAndTheLanguage)
{
    // Inserted against their order: 10 must come out before 20, so the list starts with SERVER
    // NAME.
    row(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 20);
    row(QStringLiteral("*BDE*SERVER NAME"), QStringLiteral("dbname=cte_demo"), 10);
    // Lacks the prefix, so it must be neither read as a parameter nor deleted; it is the one row
    // counted below.
    row(QStringLiteral("SESSAO_OUTRA"), QStringLiteral("fica"), 5);
    dbSync_(nullptr, host_.get(), nullptr);
    // The value has an equals sign of its own, so only the first one in the line separates name
    // and value.
    EXPECT_EQ(database1().params(),
              (QStringList{QStringLiteral("SERVER NAME=dbname=cte_demo"), QStringLiteral("LANGUAGE=2")}));
    EXPECT_EQ(database1().param(QStringLiteral("language")), QStringLiteral("2"));
    EXPECT_EQ(language(), 2);
    EXPECT_EQ(database1().handle(), host_.get());
    EXPECT_EQ(hostValue(QStringLiteral("select count(*) from talmo.talmo_session where name like '*BDE*%'")).toInt(),
              0);
    EXPECT_EQ(hostValue(QStringLiteral("select count(*) from talmo.talmo_session")).toInt(), 1);
    // Queries of the library run on the host's connection.
    EXPECT_EQ(frame::BuscaValorCampo(QStringLiteral("talmo.talmo_session"), QStringLiteral("c_value"),
                                     QStringLiteral("name"), {}, QStringLiteral("SESSAO_OUTRA")),
              QVariant(QStringLiteral("fica")));
}

TEST_F(EntryPoints, LeParametrosConexaoRemovesEveryPrefixAndEndsEachLine)
{
    // Finds no rows yet and just binds the host's connection, on which LeParametrosConexao then
    // reads them.
    dbSync_(nullptr, host_.get(), nullptr);
    row(QStringLiteral("*BDE*USER *BDE*NAME"), QStringLiteral("maria"), 1);
    row(QStringLiteral("*BDE*PASSWORD"), QString(), 2);
    row(QStringLiteral("*bde*IGNORADA"), QStringLiteral("x"), 3); // the prefix is matched with its case
    EXPECT_EQ(frame::LeParametrosConexao(), QStringLiteral("USER NAME=maria\r\nPASSWORD=\r\n"));
    // Reading deletes the rows it used, so a second call finds none; IGNORADA is not taken up
    // either.
    EXPECT_EQ(frame::LeParametrosConexao(), QString());
}

TEST_F(EntryPoints, ALanguageThatIsNotANumberOrMissingIsPortuguese)
{
    struct Case {
        const char* value; // nullptr: no language row
        int language;
    };
    const Case cases[] = {{"3", 3}, {"dois", 1}, {nullptr, 1}, {"", 1}, {"2,5", 1}, {"2", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(none)");
        // Starts from a language other than the expected one, 2 where 3 is due and 3 elsewhere, so
        // a DBSync that sets nothing is noticed.
        ui::LangDispatcher::instance().setLanguage(c.language == 3 ? 2 : 3);
        // Gives the round something to read: without rows DBSync keeps the earlier parameters, and
        // the LANGUAGE of the round before would count again.
        row(QStringLiteral("*BDE*SERVER NAME"), QStringLiteral("x"), 1);
        if (c.value)
            row(QStringLiteral("*BDE*LANGUAGE"), QString::fromLatin1(c.value), 2);
        dbSync_(nullptr, host_.get(), nullptr);
        EXPECT_EQ(language(), c.language);
    }
}

TEST_F(EntryPoints, ASecondDBSyncKeepsTheParametersReadBefore)
{
    row(QStringLiteral("*BDE*SERVER NAME"), QStringLiteral("dbname=cte_demo"), 1);
    row(QStringLiteral("*BDE*DEFAULT COMPANY"), QStringLiteral("7"), 2);
    row(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 3);
    dbSync_(nullptr, host_.get(), nullptr);
    const QStringList first = database1().params();
    ASSERT_EQ(first.size(), 3);

    db::Query open(QString(), QStringLiteral("Data_Base"));
    open.setSql(QStringLiteral("select 1 from dual"));
    open.open();
    // The first call deleted the rows, so this one reads nothing and has to fall back on the
    // parameters already held.
    dbSync_(nullptr, host_.get(), nullptr);
    EXPECT_FALSE(open.active()); // the datasets of Database1 were closed
    EXPECT_EQ(database1().params(), first);
    EXPECT_EQ(language(), 3);
    EXPECT_EQ(database1().handle(), host_.get());
    EXPECT_EQ(frame::UsuarioBanco(), hostValue(QStringLiteral("select session_user::text")).toString());
}

TEST_F(EntryPoints, WithTheHostsHandleTheLibrarySendsNoSessionStatement)
{
    row(QStringLiteral("*BDE*DEFAULT COMPANY"), QStringLiteral("7"), 1);
    dbSync_(nullptr, host_.get(), nullptr);
    // Sends a query through the library first, so that session statements tied to its first use
    // would have run before the checks.
    frame::DataHoraServidor();
    // SET ROLE changes current_user but not session_user, so equality shows that no role was set.
    EXPECT_TRUE(hostValue(QStringLiteral("select current_user = session_user")).toBool());
    // With true as its second argument current_setting gives null for an unknown setting, which
    // coalesce turns into the empty text expected.
    EXPECT_EQ(hostValue(QStringLiteral("select coalesce(current_setting('talmo.empresa', true), '')")).toString(),
              QString());
}

TEST_F(EntryPoints, AConnectionOfItsOwnRunsTheRoleFormatsAndCompanyStatements)
{
    struct Case {
        const char* company; // nullptr: no such parameter
        int expected;
    };
    const Case cases[] = {{"7", 7}, {nullptr, 1}, {"sete", 1}, {"", 1}};
    dbSync_(nullptr, host_.get(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.company ? c.company : "(none)");
        // Lets go of the connection in use, so that Database1 has to connect from its own
        // parameters.
        database1().bindHandle(nullptr);
        QStringList params{QStringLiteral("SERVER NAME=") + tests::conninfo()};
        if (c.company)
            params << QStringLiteral("DEFAULT COMPANY=") + QString::fromLatin1(c.company);
        database1().setParams(params);
        // No handle: reading the rows opens a connection of its own (where there are none), and the next
        // query opens another.
        dbSync_(nullptr, nullptr, nullptr);
        EXPECT_EQ(database1().params(), params);
        EXPECT_FALSE(database1().connected());
        // This query opens the connection. A company of 7 is taken as it stands; a missing, empty
        // or non-numeric one becomes 1.
        EXPECT_EQ(frame::EmpresaAtual().toInt(), c.expected);
        ASSERT_TRUE(database1().connected());
        EXPECT_NE(&database1().connection(), host_.get());
        db::Query q(QString(), QStringLiteral("Data_Base"));
        q.setSql(QStringLiteral("select current_user::text as papel, current_setting('DateStyle') as datas from dual"));
        q.open();
        // The role is talmo_user here, while UsuarioBanco below still gives the login name, which
        // SET ROLE leaves alone.
        EXPECT_EQ(q.fieldByName(QStringLiteral("papel")).asString(), QStringLiteral("talmo_user"));
        EXPECT_EQ(q.fieldByName(QStringLiteral("datas")).asString(), QStringLiteral("ISO, DMY"));
        EXPECT_EQ(frame::UsuarioBanco(), hostValue(QStringLiteral("select session_user::text")).toString());
    }
}

TEST_F(EntryPoints, SetEmpresaChangesTheSessionsCompany)
{
    dbSync_(nullptr, host_.get(), nullptr);
    frame::DataModule_Library->SetEmpresa(12);
    // The company is read back over host_ itself: it belongs to the session, which the library
    // shares.
    EXPECT_EQ(hostValue(QStringLiteral("select pkg_talmo.get_empresa()")).toInt(), 12);
    EXPECT_EQ(frame::EmpresaAtual().toInt(), 12);
}

TEST_F(EntryPoints, ExFCteWithoutARegisterNamesTheMissingWindow)
{
    dbSync_(nullptr, host_.get(), nullptr);
    try {
        // No factory is installed at this point, since TearDown replaces a test's factory with an
        // empty one.
        exFCte_(nullptr, 1);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("TF_Cte")), -1) << e.what();
    }
}

TEST_F(EntryPoints, TheModalRegisterOpensWithinThreeHoursOfTheServersClock)
{
    struct Case {
        qint64 offset; // local clock minus server clock, in seconds
        bool opens;
    };
    // The limit itself is allowed in both directions: 10800 seconds opens the window, 10801 does
    // not.
    const Case cases[] = {
        {3 * 3600, true}, {-3 * 3600, true}, {0, true}, {3 * 3600 + 1, false}, {-3 * 3600 - 1, false}, {-86400, false},
    };
    dbSync_(nullptr, host_.get(), nullptr);
    installRegister();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // The local clock is the server's time read inside it plus the offset. Ex_F_Cte reads the server
        // between the read before the call and the one inside the clock: when those agree, so does it.
        bool pinned = false;
        // If the server's second changes during the call, say from 10:00:00 to 10:00:01, the
        // difference Ex_F_Cte works with is uncertain and the attempt is thrown away. Five tries
        // make an unbroken run of such changes unlikely.
        for (int attempt = 0; attempt < 5 && !pinned; ++attempt) {
            // Each attempt has its own scripts, and unexpected windows are only noted, so a
            // discarded attempt does not fail the test through them.
            ui::testing::ScriptedDialogs dialogs;
            ui::testing::ScriptedModalDriver driver;
            QStringList problems;
            dialogs.onUnexpected = [&](const QString& p) { problems << p; };
            driver.onUnexpected = [&](const QString& p) { problems << p; };
            ui::Application::instance().setDialogs(&dialogs);
            ui::Application::instance().setModalDriver(&driver);
            if (c.opens)
                driver.once(QStringLiteral("TF_RegisterStandIn"), [](ui::Form& f) { f.close(); });
            else
                dialogs.answer(ui::mrOk);
            QDateTime inside;
            frame::setLocalClock([&] {
                inside = serverInstant();
                // shown 14 hours east of UTC, whatever the zones of the machine and the server: the instant counts
                return inside.addSecs(c.offset).toOffsetFromUtc(14 * 3600);
            });
            const int made = made_;
            const QDateTime before = serverInstant();
            exFCte_(nullptr, 1);
            // The local scripts end with this attempt, so the fixture's are put back before the
            // continue or a failed assertion can leave the block.
            ui::Application::instance().setDialogs(&dialogs_);
            ui::Application::instance().setModalDriver(&driver_);
            pinned = before == inside;
            if (!pinned)
                continue;
            EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
            // The factory runs even when the clock check refuses the window, so the count rises by
            // one either way.
            EXPECT_EQ(made_, made + 1);
            EXPECT_TRUE(lastRegister_.isNull()); // freed whether shown or not
            EXPECT_EQ(driver.shown(), c.opens ? QStringList{QStringLiteral("TF_RegisterStandIn")} : QStringList());
            if (!c.opens) {
                ASSERT_EQ(dialogs.shown().size(), 1u);
                EXPECT_EQ(dialogs.shown()[0].kind, ui::MsgKind::Warning);
                EXPECT_EQ(dialogs.shown()[0].buttons, ui::mbOK);
                EXPECT_EQ(dialogs.shown()[0].text,
                          QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
            } else {
                EXPECT_TRUE(dialogs.shown().empty());
            }
        }
        // Without this a case whose five attempts were all discarded would pass unchecked.
        EXPECT_TRUE(pinned);
    }
}

TEST_F(EntryPoints, TheModelessRegisterSkipsTheClockCheckButReadsTheServerTime)
{
    dbSync_(nullptr, host_.get(), nullptr);
    installRegister();
    frame::setLocalClock([] { return QDateTime::currentDateTime().addDays(2); });
    exFCte_(nullptr, 0x100); // only the low byte counts: modeless
    ASSERT_FALSE(lastRegister_.isNull());
    EXPECT_TRUE(lastRegister_->isVisible());
    EXPECT_TRUE(dialogs_.shown().empty());
    // In modeless use the window outlives the call, so the test frees it.
    lastRegister_->free();

    // A broken connection fails the call before the window shows.
    tests::execSql(QStringLiteral("select pg_terminate_backend(%1)").arg(host_->backendPid()));
    // The server time is read even though no clock check follows. The window already exists when
    // the error is thrown, so it is left hidden and has to be freed below.
    EXPECT_ANY_THROW(exFCte_(nullptr, 0));
    ASSERT_FALSE(lastRegister_.isNull());
    EXPECT_FALSE(lastRegister_->isVisible());
    lastRegister_->free();
}

TEST_F(EntryPoints, LibExitClearsEachReferenceBeforeFreeingItsObject)
{
    dbSync_(nullptr, host_.get(), nullptr);
    bool closed = false;
    // Starts out non-null, so the null expected later can only come from the handler.
    frame::TDataModule_Library* seen = frame::DataModule_Library;
    auto q = std::make_unique<db::Query>(QString(), QStringLiteral("Data_Base"));
    q->setSql(QStringLiteral("select 1 from dual"));
    q->open();
    // LibExit closes the datasets of Database1, so this runs in the middle of the shutdown and
    // records whether the global was already cleared.
    q->beforeClose = [&](db::Dataset&) {
        closed = true;
        seen = frame::DataModule_Library;
    };
    libExit_();
    EXPECT_TRUE(closed);
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(frame::DataModule_Library, nullptr);
    EXPECT_FALSE(frame::StartedUp());
    EXPECT_EQ(db::Database::find(QStringLiteral("Data_Base")), nullptr);
    // The host's connection is the host's: still open.
    EXPECT_EQ(hostValue(QStringLiteral("select 41 + 1")).toInt(), 42);
    // Detached so that destroying the query cannot call it again.
    q->beforeClose = nullptr;
}

TEST_F(EntryPoints, TheGlobalWindowsComeInOrderAndGoWithTheirReferencesClearedFirst)
{
    dbSync_(nullptr, host_.get(), nullptr);
    ASSERT_NE(frame::F_PesquisaGlobal5, nullptr);
    ASSERT_NE(frame::F_PesquisaGlobal2, nullptr);
    ASSERT_NE(frame::F_PesquisaGlobal, nullptr);
    ASSERT_NE(frame::F_Erro, nullptr);
    // DBSync made the error window the application's handler.
    EXPECT_TRUE(bool(ui::Application::instance().onException));

    QStringList freed;
    // reference is bound to the global pointer itself, so the handler sees its value at
    // destruction, not at the time of watching. A global not yet cleared adds the suffix and
    // breaks the comparison below.
    auto watch = [&freed](ui::Form* form, const QString& name, auto* const& reference) {
        form->onDestroy = [&freed, name, &reference] {
            freed << name + (reference ? QStringLiteral(" still referenced") : QString());
        };
    };
    watch(frame::F_PesquisaGlobal5, QStringLiteral("TF_PesquisaGlobal5"), frame::F_PesquisaGlobal5);
    watch(frame::F_PesquisaGlobal2, QStringLiteral("TF_PesquisaGlobal2"), frame::F_PesquisaGlobal2);
    watch(frame::F_PesquisaGlobal, QStringLiteral("TF_PesquisaGlobal"), frame::F_PesquisaGlobal);
    watch(frame::F_Erro, QStringLiteral("TF_Erro"), frame::F_Erro);
    libExit_();
    EXPECT_EQ(freed, (QStringList{QStringLiteral("TF_PesquisaGlobal5"), QStringLiteral("TF_PesquisaGlobal2"),
                                  QStringLiteral("TF_PesquisaGlobal"), QStringLiteral("TF_Erro")}));
    EXPECT_EQ(frame::F_Erro, nullptr);
    EXPECT_FALSE(bool(ui::Application::instance().onException));
}

TEST(DataModuleLibrary, AComponentTranslationsFileThatCannotBeOpenedIsAFileError)
{
    // The library's own file is in the program's folder: the start-up of every test runs without it.
    EXPECT_FALSE(QFileInfo::exists(frame::TDataModule_Library::ComponentTranslationsFile()));
    EXPECT_EQ(QFileInfo(frame::TDataModule_Library::ComponentTranslationsFile()).fileName(),
              QStringLiteral("traducaodevexpress.ini"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("traducaodevexpress.ini"));
    // A missing file is accepted, as in the start-up of the other tests; one that exists but
    // cannot be opened is an error.
    EXPECT_NO_THROW(frame::TDataModule_Library::LoadComponentTranslations(path));
    ASSERT_TRUE(QDir().mkdir(path)); // exists, but is no file
    EXPECT_THROW(frame::TDataModule_Library::LoadComponentTranslations(path), sys::SystemError);
    ASSERT_TRUE(QDir().rmdir(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[1033]\ncxSEditButtonCancel=Cancel\n[1046]\ncxSEditButtonCancel=Cancelar\n");
    file.close();
    EXPECT_NO_THROW(frame::TDataModule_Library::LoadComponentTranslations(path));
}

} // namespace
