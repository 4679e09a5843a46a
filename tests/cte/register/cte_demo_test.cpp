/*
 * Drives the CTe register on a generated demo database instead of rows added by each test. The
 * suite set-up builds that database once, each test opens its own connection and session on it,
 * and the suite tear-down drops it. The tests share the database, so a test that stored a change
 * would alter what later ones find; the ids and counts they expect belong to the demo data.
 */
#include "platform/ui/abort.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/cte_fixture.h"
#include "tests/support/test_database.h"
#include <QProcess>
#include <unistd.h>

namespace {

// The register on a demo database made by "create-db --demo", as a new user meets it.
class CteDemoTest : public CteTest {
public:
    static void SetUpTestSuite()
    {
        CteTest::SetUpTestSuite();
        // The process id in the name keeps two simultaneous runs from using the same database.
        banco() = QStringLiteral("t_cte_demo_registro_%1").arg(getpid());
        ASSERT_TRUE(tests::makeDemoDatabase(banco()));
    }
    static void TearDownTestSuite()
    {
        // With --force the drop also ends sessions still connected, and --if-exists covers a
        // creation that failed.
        QProcess::execute(QStringLiteral("dropdb"),
                          {QStringLiteral("--if-exists"), QStringLiteral("--force"), banco()});
    }

protected:
    // A function-local static lets the static suite functions and each test's SetUp reach one
    // name.
    static QString& banco()
    {
        static QString nome;
        return nome;
    }
    // Replaces the base set-up without calling it. The connection must exist before DBSync
    // receives it.
    void SetUp() override
    {
        conn = std::make_unique<db::Connection>(QStringLiteral("dbname=") + banco());
        frame::DBSync(conn.get());
        session = std::make_unique<UiSession>();
    }
};

} // namespace

TEST_F(CteDemoTest, TheFreightLetterFilterFindsTheDemosLetteredCte)
{
    auto w = openRegister();
    ASSERT_EQ(ids(*w).size(), 24); // company 1's: the demo's own, the five copies it sends and the reports' two
    ui::testing::typeAndLeave(w->edtCarta, QStringLiteral("5001"));
    EXPECT_EQ(w->lbnCarta->caption(), QStringLiteral("ANTONIO SOUZA"));
    // Leaving the field resolves the letter's caption; the list is checked after this press, when
    // 24 rows become CTe 4 alone.
    w->B_Localiza->click();
    EXPECT_EQ(ids(*w), QList<qint64>{4});
}

TEST_F(CteDemoTest, CorrectionLettersAreRefusedForTheDemosTripCte)
{
    auto w = openRegister();
    gotoCte(*w, 8);
    EXPECT_EQ(w->MainTable->fieldByName(QStringLiteral("ID_CTE_VIAGEM")).asInteger(), 1);
    EXPECT_EQ(w->MainTable->fieldByName(QStringLiteral("DESC_ORIGEM")).asString(), QStringLiteral("Viagem"));
    // The answer is queued first because the dialog opens inside the click.
    session->dialogs.answer(ui::mrOk, QStringLiteral("Operação não permitida"));
    EXPECT_THROW(w->btnCartaCorrecaoCTe->click(), ui::Abort);
    EXPECT_EQ(
        session->dialogs.messages(),
        QStringList{QStringLiteral("Atenção! Operação não permitida! O CTe está vinculado a uma Viagem que possui "
                                   "outros CTe´s vinculados.")});
}

TEST_F(CteDemoTest, TheDemosInactiveCarrierIsRefusedAsEmitter)
{
    auto w = openRegister();
    session->dialogs.answer(ui::mrOk, QStringLiteral("inativado"));
    ui::testing::typeAndLeave(w->edtEmitente, QStringLiteral("10"));
    EXPECT_EQ(
        session->dialogs.messages(),
        QStringList{QStringLiteral("Atenção! Esse Emitente encontra-se inativado no Sistema. Verificar o Cadastro "
                                   "de Entidades! ")});
    // The refused emitter's name is displayed all the same.
    EXPECT_EQ(w->lblEmitenteNome->caption(), QStringLiteral("TRANSPORTES PANTANAL LTDA"));
}

TEST_F(CteDemoTest, TheDemosCompanyWithoutTransmissionEnvironmentCannotStartACte)
{
    auto w = openRegister();
    w->dblEmpresa->setKeyValue(2);
    // The close-up handler is called by hand after the key is set; the emitter it leaves must be 1
    // before B_Novo is tried.
    w->dblEmpresaCloseUp();
    ASSERT_EQ(w->edtEmitente->text(), QStringLiteral("1"));
    session->dialogs.answer(ui::mrOk, QStringLiteral("Identificação Ambiente de Transmissão do CTe"));
    EXPECT_THROW(w->B_Novo->click(), ui::Abort);
    EXPECT_EQ(session->dialogs.messages(),
              QStringList{QStringLiteral("Atenção! Não foi possível obter a Identificação Ambiente de Transmissão do "
                                         "CTe! Verifique nos parâmetros de NFe/CTe.")});
    // No modal window was shown, so the refusal comes before any editor opens.
    EXPECT_TRUE(session->modal.shown().isEmpty());
}
