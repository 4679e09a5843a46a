// The release of a typed CTe of a fresh demo database and its return to typing, with the pictures of the
// released editor; the release states the demo holds.
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/editor/cte_editor_fixture.h"
#include "tests/support/test_database.h"
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <unistd.h>

using namespace ui::testing;

namespace {

// Drives the CTe editor against a demo database made for each test, to show that a typed CTe can
// be released and returned and that other stored states are refused. SetUp makes the database and
// fills the inherited conn and session, which must exist before a test opens the register. The
// tests then click in the editor and compare its controls with the row that stored reads from the
// table. TearDown runs the inherited teardown first and drops the database last.
class CteEditorLiberacaoDemoTest : public CteEditorTest {
protected:
    void SetUp() override
    {
        // The process id keeps two test runs at the same time apart. Tests of one process share
        // the name, so each must drop its database.
        banco_ = QStringLiteral("t_cte_liberacao_demo_%1").arg(getpid());
        ASSERT_TRUE(tests::makeDemoDatabase(banco_));
        conn = std::make_unique<db::Connection>(QStringLiteral("dbname=") + banco_);
        // SET ROLE lasts for the session, so whatever conn runs later has the rights of
        // talmo_user.
        conn->execScript(
            QStringLiteral("SET ROLE talmo_user; CALL talmo.set_nls_parameters(); CALL pkg_talmo.set_empresa(1)"));
        frame::DBSync(conn.get());
        session = std::make_unique<UiSession>();
    }
    void TearDown() override
    {
        // PostgreSQL refuses to drop a database that still has connections, so dropdb comes after
        // the inherited teardown.
        CteTest::TearDown();
        QProcess::execute(QStringLiteral("dropdb"), {QStringLiteral("--if-exists"), banco_});
    }
    // $CTE_TEST_PICTURES when set (to look at them), else a folder of the test's own.
    QString picture(const QString& name)
    {
        const QString kept = qEnvironmentVariable("CTE_TEST_PICTURES");
        if (!kept.isEmpty()) {
            QDir().mkpath(kept);
            return QDir(kept).filePath(name);
        }
        return pasta_.filePath(name);
    }
    QString stored(int id, const char* column)
    {
        return conn
            ->exec(QStringLiteral("SELECT %1 FROM talmo_fis.cte WHERE id_cte = %2").arg(QLatin1String(column)).arg(id))
            .value(0, 0)
            .toString();
    }

    QString banco_;
    // Removes its folder when the test object is destroyed, so pictures that should outlast the
    // test need the environment variable.
    QTemporaryDir pasta_;
};

TEST_F(CteEditorLiberacaoDemoTest, TheDemosTypedCteIsReleasedAndReturnedToTyping)
{
    auto w = openRegister();
    altera(*w, 1, [&](cte::TF_CteDetalhe& ed) {
        click(ed.b_Fechar);
        processEvents();
        EXPECT_TRUE(session->dialogs.shown().empty());
        EXPECT_EQ(stored(1, "fechado"), QStringLiteral("1"));
        EXPECT_EQ(ed.b_Fechar->caption(), QStringLiteral("Retornar Digitação"));
        EXPECT_FALSE(ed.dbeNumeroNota->enabled());
        EXPECT_EQ(ed.dbeNumeroNota->text(), QStringLiteral("1001"));
        const QImage liberado = grab(&ed, picture(QStringLiteral("cte_editor_liberado_geral.png")));
        EXPECT_FALSE(isBlank(liberado));
        // The route input is on this page, so the second and third pictures show it locked and
        // open again.
        selectPage(ed.tbsRecebedor);
        processEvents();
        grab(&ed, picture(QStringLiteral("cte_editor_liberado_rota.png")));

        click(ed.b_Fechar);
        processEvents();
        EXPECT_EQ(stored(1, "fechado"), QStringLiteral("0"));
        EXPECT_TRUE(ed.edtRota->enabled());
        grab(&ed, picture(QStringLiteral("cte_editor_retornado_rota.png")));
        closeEditor(ed);
    });
}

TEST_F(CteEditorLiberacaoDemoTest, TheDemosOtherStatesAreRefusedOrHaveNoButton)
{
    const struct {
        int id;
        const char* mensagem;
    } casos[] = {
        {4, "Atenção! Operação não permitida, o CTe já foi transmitido!"},
        {21, "Atenção! Operação não permitida, o CTe está cancelado!"},
        {22, "Atenção! Operação não permitida, CTe gerado automaticamente através de uma viagem!"},
    };
    auto w = openRegister();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.id);
        altera(*w, c.id, [&](cte::TF_CteDetalhe& ed) {
            // The answer is queued before the click because the warning comes up during it.
            session->dialogs.answer(ui::mrOk, QString::fromUtf8(c.mensagem));
            click(ed.b_Fechar);
            EXPECT_EQ(session->dialogs.messages(), QStringList{QString::fromUtf8(c.mensagem)});
            closeEditor(ed);
        });
        // The check above compares the whole list of messages, so one left from this case would
        // fail the next.
        session->dialogs.clear();
    }
    altera(*w, 24, [&](cte::TF_CteDetalhe& ed) {
        // isVisibleTo asks whether the button would show whenever the editor does, so the result
        // does not depend on the window being on screen.
        EXPECT_FALSE(ed.b_Fechar->isVisibleTo(&ed));
        closeEditor(ed);
    });
    // the trip's substitute is released, its finality kept shut
    w->v_origem = QStringLiteral("S");
    altera(*w, 23, [&](cte::TF_CteDetalhe& ed) {
        EXPECT_EQ(ed.dbeFinalidadeEmissao->text(), QStringLiteral("CT-e Substituto"));
        click(ed.b_Fechar);
        EXPECT_EQ(stored(23, "fechado"), QStringLiteral("1"));
        EXPECT_FALSE(ed.dbeFinalidadeEmissao->enabled());
        grab(&ed, picture(QStringLiteral("cte_editor_substituto_viagem_liberado.png")));
        closeEditor(ed);
    });
}

} // namespace
