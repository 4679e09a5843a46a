#include "frame/windows/tf_login.h"
#include "platform/db/database.h"
#include "platform/ui/edit.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/frame/error_search_fixture.h"
#include <QCoreApplication>
#include <QThread>

namespace {

using namespace ui::testing;

const QString kPassword = QStringLiteral("SenhaDo_Conferente9");

class LoginWindowTest : public FrameWindowTest {
protected:
    void SetUp() override
    {
        FrameWindowTest::SetUp();
        role = QStringLiteral("conferente_%1").arg(QCoreApplication::applicationPid());
        exec(QStringLiteral("SET client_min_messages = warning; DROP ROLE IF EXISTS %1;"
                            "CREATE ROLE %1 LOGIN PASSWORD '%2'")
                 .arg(role, kPassword));
        owner = value(QStringLiteral("SELECT session_user"));
        // "SERVER NAME" as the host gives it: a URI naming the owner, whom the cluster trusts.
        database->bindHandle(nullptr);
        database->setParams({QStringLiteral("SERVER NAME=postgresql:///%1?user=%2").arg(tests::databaseName(), owner),
                             QStringLiteral("USER NAME=%1").arg(owner), QStringLiteral("LANGUAGE=1")});
        database->bindHandle(conn.get());
    }
    void TearDown() override
    {
        exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
        FrameWindowTest::TearDown();
    }

    int backends(const QString& user)
    {
        return value(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE usename = '%1'").arg(user)).toInt();
    }
    bool backendsGone(const QString& user)
    {
        for (int i = 0; i < 50 && backends(user) > 0; ++i)
            QThread::msleep(100);
        return backends(user) == 0;
    }
    // Shows the login modally: the user name (when given) and password are typed, then Enter.
    void confirm(frame::TF_Login& login, const QString* user, const QString& password)
    {
        session->modal.once<frame::TF_Login>([&](frame::TF_Login& f) {
            EXPECT_EQ(f.Edit1->text(), owner); // proposed
            EXPECT_EQ(f.activeControl(), f.Edit2);
            if (user)
                typeText(f.Edit1, *user);
            typeText(f.Edit2, password);
            pressKey(ui::VK_RETURN);
            if (f.modalResult() == ui::mrNone) {
                EXPECT_EQ(f.activeControl(), f.Edit2);
                seenOpen = true;
                f.close();
            }
        });
        login.showModal();
    }
    void expectNoPasswordKept(frame::TF_Login& login)
    {
        for (const QString& l : login.Database_Login->params() + database->params())
            EXPECT_FALSE(l.contains(kPassword, Qt::CaseInsensitive)) << l.toStdString();
        if (login.Database_Login->connected())
            EXPECT_FALSE(login.Database_Login->connection().conninfo().contains(kPassword, Qt::CaseInsensitive));
    }

    QString role, owner;
    bool seenOpen = false;
};

TEST_F(LoginWindowTest, ProvesTheTypedUserByItsPassword)
{
    struct Case {
        const char* what;
        QString user; // empty: the role
        QString password;
        bool accepted;
    };
    const QString roleOid = value(QStringLiteral("SELECT oid FROM pg_roles WHERE rolname = '%1'").arg(role));
    const std::vector<Case> cases{
        {"right password", {}, kPassword, true},
        {"name in other case", QStringLiteral("Conferente_%1").arg(QCoreApplication::applicationPid()).toUpper(),
         kPassword, true},
        {"capitals kept: lower case is wrong", {}, kPassword.toLower(), false},
        {"wrong password", {}, QStringLiteral("outra"), false},
        {"empty password", {}, QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seenOpen = false;
        const QString user = c.user.isEmpty() ? role : c.user;
        if (!c.accepted)
            session->dialogs.answer(ui::mrOk, QStringLiteral("Senha e usuário não combinam !"));
        {
            ui::FormPtr<frame::TF_Login> login(ui::createForm<frame::TF_Login>());
            frame::F_Login = login.get();
            confirm(*login, &user, c.password);
            EXPECT_EQ(login->conectou, c.accepted);
            EXPECT_EQ(login->MrResult, c.accepted ? 6 : 7);
            EXPECT_EQ(seenOpen, !c.accepted);
            EXPECT_EQ(login->current_user, c.accepted ? user : QString());
            EXPECT_EQ(QString::number(login->codigo_user), c.accepted ? roleOid : QStringLiteral("0"));
            EXPECT_EQ(backends(role), c.accepted ? 1 : 0);
            expectNoPasswordKept(*login);
            frame::F_Login = nullptr;
        }
        EXPECT_TRUE(backendsGone(role));
        EXPECT_EQ(session->dialogs.pending(), 0);
    }
}

TEST_F(LoginWindowTest, TheTrustedOwnerIsRefusedWhateverItsPassword)
{
    session->dialogs.answer(ui::mrOk, QStringLiteral("Senha e usuário não combinam !"));
    ui::FormPtr<frame::TF_Login> login(ui::createForm<frame::TF_Login>());
    confirm(*login, nullptr, QStringLiteral("qualquer"));
    EXPECT_FALSE(login->conectou);
    EXPECT_EQ(login->MrResult, 7);
    EXPECT_FALSE(login->Database_Login->connected());
}

TEST_F(LoginWindowTest, EscCancelsAndClosesTheConnection)
{
    ui::FormPtr<frame::TF_Login> login(ui::createForm<frame::TF_Login>());
    session->modal.once<frame::TF_Login>([&](frame::TF_Login& f) {
        // as large as its controls need, not the default window size
        EXPECT_EQ(f.size(), f.sizeHint());
        EXPECT_LT(f.width(), 640);
        EXPECT_LT(f.height(), 480);
        typeText(f.Edit2, kPassword);
        pressKey(ui::VK_ESCAPE);
    });
    EXPECT_EQ(login->showModal(), ui::mrCancel);
    EXPECT_FALSE(login->conectou);
    EXPECT_EQ(login->MrResult, 2);
    EXPECT_FALSE(login->Database_Login->connected());
}

} // namespace
