// The "Instruções" tab of the title editor: recording rules of the dialog, the title read again after an
// instruction, the delete rules, the transaction that holds instruction, title change and marker row.
#include "finance/receivable/tf_titulo_receber_novo_detalhe_instrucao.h"
#include "finance/receivable/tf_titulo_receber_novo_observacao_instrucao.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/control_routines.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/memo.h"
#include "platform/ui/page_control.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/finance/finance_fixture.h"

namespace {

using Editor = finance::TF_Titulo_Receber_Novo_Detalhe;
using Dialogo = finance::TF_Titulo_Receber_Novo_Detalhe_Instrucao;

// True only while the form is still on screen and nothing has ended its modal run. The helpers ask
// this before closing, because a successful "&Grava" or the test's own steps may already have
// closed the form.
bool aberto(const ui::Form& e) { return e.isVisible() && !e.modalEnded() && e.modalResult() == ui::mrNone; }

// Each test starts from title 500 with no instructions. The helpers nest: noEditorDoTitulo opens
// the register and its editor, adiciona runs inside that editor and opens the instruction dialog,
// and gravadas reads the table once everything is closed. The handler for a modal form has to be
// registered before the click that opens it, since that click runs the form.
class InstrucoesTest : public TitulosTest {
protected:
    static void SetUpTestSuite()
    {
        static bool pronto = false;
        // One row for each behaviour under test: 10 goes through without a complement, 11 demands
        // a date, 12 changes the title's discount, 13 is refused, 14 is tied to another user, and
        // 15 is accepted with its complement untyped. Remittance 1 exists so that DeleteRules can
        // attach an instruction to it.
        TitulosTest::SetUpTestSuite(pronto, QStringLiteral(R"SQL(
INSERT INTO talmo_fin.instrucao_cobranca (codigo_instrucao_cobranca, descricao, campo_modificacao, complemento,
  tipo_complemento, atualiza_titulo) VALUES
  (10, 'SEM COMPLEMENTO', NULL, 0, NULL, 0),
  (11, 'PRORROGAR VENCIMENTO', NULL, 1, 'D', 0),
  (12, 'ZERAR DESCONTO', 'T', 0, NULL, 1),
  (13, 'ALTERAR ESPECIE', 'I', 0, NULL, 1),
  (14, 'RESTRITA', NULL, 0, NULL, 0),
  (15, 'PROTESTAR', NULL, 1, 'V', 0);
INSERT INTO talmo_fin.instrucao_cobranca_usuario (codigo_instrucao_cobranca, usuario) VALUES (14, 'OUTRO_USUARIO');
INSERT INTO talmo_fin.remessa (sequencial_remessa, numero_remessa, data_remessa) VALUES (1, 15, current_date);
)SQL"));
    }

    void SetUp() override
    {
        TitulosTest::SetUp();
        // Runs before every test, so the delete permission and the link between employee 990101
        // and the connected database user are set again even after a test has changed them.
        exec(QStringLiteral("DELETE FROM talmo_fin.instrucao_titulo;"
                            "UPDATE talmo_rh.funcionario SET permite_excluir_instrucoes = 1, username = session_user"
                            " WHERE codigo_funcionario = 990101;"
                            "UPDATE talmo.config_talmo SET utiliza_empresa_local = 1;"));
        // The discount must start above zero: instruction 12 takes it to 0.00, and the rollback
        // test proves its point by finding 5.00 again.
        addTitulo(500, {{QStringLiteral("desconto"), QStringLiteral("5.00")},
                        {QStringLiteral("data_desconto"), QStringLiteral("current_date + 5")}});
    }
    void TearDown() override
    {
        // This setting lives in a configuration table, not on the title, so it is put back to NULL
        // for whatever runs next.
        exec(QStringLiteral("UPDATE talmo.config_talmo SET utiliza_empresa_local = NULL;"));
        TitulosTest::TearDown();
    }

    // Inserts straight into the table, past the dialog and its rules, always on title 500 and with
    // one fixed creation time, so that several rows tie on it. extra and valores are raw SQL and
    // must match each other: both begin with a comma, as in ", sequencial_remessa" with ", 1", and
    // text values bring their own quotes.
    static void instrucao(qint64 id, int tipo, const QString& extra = {}, const QString& valores = {})
    {
        // Each chained arg() scans the text already filled in, so extra must not contain a percent
        // sign followed by a digit, or a later value would land there.
        exec(QStringLiteral("INSERT INTO talmo_fin.instrucao_titulo (sequencial_instrucao_receber, codigo_instrucao_cobranca,"
                            " sequencial_titulo_receber, data, data_criacao, complemento%1) VALUES (%2, %3, 500,"
                            " current_date, '2026-01-01 10:00:00', '.'%4)")
                 .arg(extra)
                 .arg(id)
                 .arg(tipo)
                 .arg(valores));
    }

    // The editor on title 500, on its "Instruções" tab; closed without saving afterwards.
    void noEditorDoTitulo(const std::function<void(Editor&)>& passos)
    {
        registro = novoRegistro();
        abre(*registro, 1, 500, "S", "S", "S");
        // Registered before the B_Altera click below, which opens the editor. That click returns
        // after the editor has closed, so callers may capture locals by reference and read the
        // database right after this helper.
        noEditor([this, passos](Editor& e) {
            e.PageControl1->setActivePage(e.tsInstrucoes);
            passos(e);
            if (aberto(e)) {
                // The answer is queued only when the question will come. An answer nobody consumes
                // would stay pending and fail the tests that expect pending() to be 0.
                if (frame::RegistroAlterado(e.MainTable))
                    session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados"));
                e.close();
            }
        });
        registro->B_Altera->click();
    }

    // The dialog of a new instruction: the kind typed and left, the complement typed, "&Grava" pressed; each
    // expected message answered in order. A dialog still open afterwards is closed without saving.
    void adiciona(Editor& e, const QString& codigo, const QString& complemento, const QStringList& mensagens)
    {
        session->modal.once<Dialogo>([=, this](Dialogo& d) {
            // Queued before any typing, because the first message can already appear when the code
            // field is left.
            for (const QString& m : mensagens)
                session->dialogs.answer(ui::mrOk, m);
            ui::testing::typeAndLeave(d.fldInstrucao->edit(), codigo);
            // A null string means the field is never visited, which differs from typing an empty
            // text into it.
            if (!complemento.isNull())
                ui::testing::typeAndLeave(d.edtComplemento, complemento);
            ui::testing::click(d.B_Grava);
            if (aberto(d)) {
                // the user gives up: an unknown or refused code taken away first
                d.F_Detalhe->Q_Instrucao->fieldByName(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA")).clear();
                // Tested after the code was cleared, since clearing it can itself affect whether
                // the row counts as changed.
                if (frame::RegistroAlterado(d.MainTable))
                    session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados"));
                d.close();
            }
        });
        e.b_add_instrucao->click();
    }

    // One "code:complement" entry per row in key order, for all titles. A NULL complement shows as
    // "~", so it cannot be mistaken for the stored "."; a single instruction 10 gives "10:.". With
    // no rows string_agg yields NULL, which the tests compare with an empty string.
    QString gravadas() const
    {
        return value(QStringLiteral("SELECT string_agg(codigo_instrucao_cobranca || ':' || coalesce(complemento, '~'), ','"
                                    " ORDER BY sequencial_instrucao_receber) FROM talmo_fin.instrucao_titulo"));
    }

    // Kept in the fixture so the register outlives the helper that opens it; the editor reaches
    // the title's query through it. Each noEditorDoTitulo call replaces it.
    ui::FormPtr<finance::TF_Titulo_Receber_Novo> registro;
};

TEST_F(InstrucoesTest, RecordingRulesOfTheDialog)
{
    // The refusal names the connected database user, so the expected text is built from
    // session_user and holds under any login.
    const QString permissao = QStringLiteral("Operação não permitida! Usuário: \"%1\", não tem permissão na instrução de "
                                             "cobrança: \"RESTRITA\".  Por favor, verifique")
                                  .arg(value(QStringLiteral("SELECT session_user")));
    struct Caso {
        const char* codigo;
        const char* complemento; // null: not typed
        QStringList mensagens;
        const char* gravada;     // what stands in the table afterwards
    };
    // Codes 11 and 15 both have the complement flag set, yet untyped only 11 is refused, while 15
    // is stored with ".". The digits 12052026 pass through the date mask and are stored as
    // 12/05/2026.
    const QList<Caso> casos{
        {"10", nullptr, {}, "10:."},
        {"11", nullptr, {QStringLiteral("É necessário preencher o complemento para esta instrução! Por Favor verifique! .")}, ""},
        {"11", "12052026", {}, "11:12/05/2026"},
        {"15", nullptr, {}, "15:."},
        // refused on leaving the code, and again by "&Grava" (it runs the focused edit's exit first)
        {"14", nullptr, {permissao, permissao}, ""},
        {"99", nullptr, {QStringLiteral("A instrução de cobrança informada não é válida."),
                         QStringLiteral("A instrução de cobrança informada não é válida.")}, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        // SetUp runs once for the whole test, not per case, so a row saved by the previous case
        // has to go first.
        exec(QStringLiteral("DELETE FROM talmo_fin.instrucao_titulo"));
        noEditorDoTitulo([&](Editor& e) {
            adiciona(e, QLatin1String(c.codigo), c.complemento ? QString::fromLatin1(c.complemento) : QString(),
                     c.mensagens);
        });
        EXPECT_EQ(gravadas(), QLatin1String(c.gravada));
        // Zero pending answers proves that every expected message really appeared. The clear that
        // follows keeps a failed case from leaving answers to the next one.
        EXPECT_EQ(session->dialogs.pending(), 0);
        session->dialogs.clear();
    }
}

TEST_F(InstrucoesTest, TheDateTypedAfterTabLandsInTheMaskedComplement)
{
    exec(QStringLiteral("DELETE FROM talmo_fin.instrucao_titulo"));
    noEditorDoTitulo([&](Editor& e) {
        session->modal.once<Dialogo>([&](Dialogo& d) {
            // Leaving the code field moves the focus to the complement, which is where the single
            // key presses below arrive; adiciona would use typeAndLeave there instead.
            ui::testing::typeAndLeave(d.fldInstrucao->edit(), QStringLiteral("11"));
            // keys as they come, without selecting first: Tab brought the focus in before the mask was set
            for (const char c : QByteArray("12052026"))
                ui::testing::pressKey(c);
            EXPECT_EQ(d.edtComplemento->text(), QStringLiteral("12/05/2026"));
            ui::testing::click(d.B_Grava);
        });
        e.b_add_instrucao->click();
    });
    EXPECT_EQ(gravadas(), QStringLiteral("11:12/05/2026"));
}

TEST_F(InstrucoesTest, ASpeciesInstructionIsRefusedWithItsOwnBox)
{
    noEditorDoTitulo([&](Editor& e) {
        adiciona(e, QStringLiteral("13"), QString(), {QStringLiteral("Instrução que altera a espécie de cobrança")});
    });
    EXPECT_EQ(gravadas(), QString());
    bool achou = false;
    // answer() is given only the message text, so the caption and the kind of the box are checked
    // here from the list of boxes shown.
    for (const auto& s : session->dialogs.shown())
        achou = achou || (s.caption == QStringLiteral(".:: Atenção ::.") && s.kind == ui::mtInformation);
    EXPECT_TRUE(achou);
}

TEST_F(InstrucoesTest, ADiscountInstructionReadsTheTitleAgainInPlace)
{
    noEditorDoTitulo([&](Editor& e) {
        // With a discount of 5.00 the field is open for editing; the same check after the
        // instruction expects it closed.
        EXPECT_TRUE(e.edtDesconto->enabled());
        adiciona(e, QStringLiteral("12"), QString(), {});
        db::Query& t = *e.Registro->Q_Titulo_Receber;
        // The dialog's change was made in the database, so the editor must show it without
        // treating it as the user's own edit: the query stays in Edit state, with nothing pending
        // and nothing marked as changed.
        EXPECT_EQ(t.fieldByName(QStringLiteral("DESCONTO")).asFloat(), 0.0) << "the server's value shows";
        EXPECT_FALSE(t.updatesPending());
        EXPECT_FALSE(frame::RegistroAlterado(&t)) << "the row did not become changed";
        EXPECT_FALSE(e.edtDesconto->enabled());
        EXPECT_EQ(t.state(), db::DatasetState::Edit);
        EXPECT_EQ(e.gerou_abatimento_integral, 0);
        EXPECT_EQ(conn->exec(QStringLiteral("SELECT count(*) FROM talmo.clausula_in WHERE chave = 43 AND numero = 1"))
                      .value(0, 0)
                      .toInt(),
                  1);
        // ASSERT leaves only this lambda, which protects the row 0 access below; the helper still
        // closes the editor afterwards.
        ASSERT_EQ(e.dbgInstrucao->rowCount(), 1);
        EXPECT_TRUE(e.b_mod_instrucao->enabled());
        EXPECT_TRUE(e.b_del_instrucao->enabled());
        EXPECT_EQ(e.dbgInstrucao->rowValue(0, QStringLiteral("DESCRICAO")).toString(), QStringLiteral("ZERAR DESCONTO"));
        ui::testing::processEvents();
        EXPECT_FALSE(ui::testing::isBlank(ui::testing::grab(&e, QStringLiteral(CTE_BINARY_DIR "/fin_instrucoes_aba.png"))));
    });
    // The editor was closed without saving, so 0.00 here shows that the dialog's own transaction
    // stored the discount.
    EXPECT_EQ(value(QStringLiteral("SELECT desconto FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = 500")),
              QStringLiteral("0.00"));
}

TEST_F(InstrucoesTest, AFullySettledValueMarksTheIntegralAbatement)
{
    // Nothing remains to be received on the title. Instruction 10 does not itself update the
    // title, so the flag comes from the settled value, in contrast to the discount test, where it
    // stays 0.
    exec(QStringLiteral("UPDATE talmo_fin.titulo_receber SET valor_recebido = valor WHERE sequencial_titulo_receber = 500"));
    noEditorDoTitulo([&](Editor& e) {
        adiciona(e, QStringLiteral("10"), QString(), {});
        EXPECT_EQ(e.gerou_abatimento_integral, 1);
        e.gerou_abatimento_integral = 0; // no search of the register at the close
    });
}

TEST_F(InstrucoesTest, DeleteRules)
{
    // two instructions that update the title, created in the same second: the later key is the last one
    instrucao(1, 12);
    instrucao(2, 12);
    instrucao(3, 15, QStringLiteral(", sequencial_remessa"), QStringLiteral(", 1"));
    instrucao(4, 10, QStringLiteral(", id_boletim_ocorrencia_dev, observacao"), QStringLiteral(", 77, 'de uma devolução'"));
    // Rows are addressed by position, so the one permitted deletion comes last; removing row 2
    // earlier would shift rows 3 and 4. The outcomes are: 1 refused because 2 is later, 3 blocked
    // by a disabled button, 4 refused because it came from a return, 2 deleted.
    noEditorDoTitulo([&](Editor& e) {
        db::Query& q = *e.Q_Instrucao;
        ASSERT_EQ(q.recordCount(), 4);
        q.first();
        EXPECT_TRUE(e.b_del_instrucao->enabled());
        // Two boxes in sequence: the confirmation is answered yes, and only then does the order
        // rule refuse.
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?"))
            .answer(ui::mrOk, QStringLiteral("Exclusão Não Permitida! As instruções que estão configuradas para atualizar "
                                             "dados do titulo devem ser excluídas de acordo com a ordem de criação"));
        ui::Application::instance().dispatch([&] { e.b_del_instrucao->click(); });
        q.setRecNo(3);
        EXPECT_FALSE(e.b_del_instrucao->enabled()) << "carried by a remittance";
        q.setRecNo(4);
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir"))
            .answer(ui::mrOk, QStringLiteral("Esta instrução foi gerada através da uma devolução financeira"));
        ui::Application::instance().dispatch([&] { e.b_del_instrucao->click(); });
        // its observation cannot be changed either
        session->modal.once<Dialogo>([this](Dialogo& d) {
            session->dialogs.answer(ui::mrOk, QStringLiteral("Esta instrução foi gerada através da uma devolução financeira"));
            // On an existing instruction the code is fixed; only the observation is changed here,
            // and saving it is refused.
            EXPECT_FALSE(d.fldInstrucao->edit()->enabled());
            ui::Application::instance().dispatch([&] {
                d.memObservacao->setText(QStringLiteral("outra"));
                d.B_Grava->click();
            });
            if (frame::RegistroAlterado(d.MainTable))
                session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados"));
            d.close();
        });
        e.b_mod_instrucaoClick();
        // Row 2 is now the last instruction that updates the title. Rows 3 and 4 are later, but
        // their kinds do not update it, so they do not stand in the way.
        q.setRecNo(2);
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir"));
        ui::Application::instance().dispatch([&] { e.b_del_instrucao->click(); });
    });
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(sequencial_instrucao_receber::text, ',' ORDER BY sequencial_instrucao_receber)"
                                   " FROM talmo_fin.instrucao_titulo")),
              QStringLiteral("1,3,4"));
    EXPECT_EQ(session->dialogs.pending(), 0);
}

TEST_F(InstrucoesTest, AUserWithoutAnEmployeeRowCannotDelete)
{
    instrucao(1, 10);
    exec(QStringLiteral("UPDATE talmo_rh.funcionario SET username = 'NINGUEM' WHERE codigo_funcionario = 990101"));
    // Restores the link even if the test stops early; SetUp would repair it only for tests of this
    // fixture.
    auto restaura = qScopeGuard([] {
        exec(QStringLiteral("UPDATE talmo_rh.funcionario SET username = session_user WHERE codigo_funcionario = 990101"));
    });
    noEditorDoTitulo([&](Editor& e) {
        // A single answer is queued, with no confirmation before it: the permission is checked
        // before the user is asked anything.
        session->dialogs.answer(ui::mrOk, QStringLiteral("Usuário não possui permissão para excluir a Instrução !"));
        e.b_del_instrucaoClick();
    });
    EXPECT_EQ(gravadas(), QStringLiteral("10:."));
}

// A failure at the commit undoes the instruction, the title change the database made and the marker row.
TEST_F(InstrucoesTest, TheDialogsTransactionHoldsEverything)
{
    // A deferred constraint trigger fires at the commit, when the instruction, the discount change
    // and the marker row have all been written. An ordinary trigger would fail at the insert and
    // prove nothing about the later steps.
    exec(QStringLiteral(R"SQL(
CREATE OR REPLACE FUNCTION talmo_fin.falha_instrucao_teste() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN RAISE EXCEPTION 'falha no fim da gravação'; END $$;
CREATE CONSTRAINT TRIGGER tg_falha_instrucao_teste AFTER INSERT ON talmo_fin.instrucao_titulo
  DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION talmo_fin.falha_instrucao_teste();
)SQL"));
    // Left in place, the trigger would make every later insert of an instruction fail at its
    // commit. It is dropped before the function because it depends on it.
    auto remove = qScopeGuard([] {
        exec(QStringLiteral("DROP TRIGGER tg_falha_instrucao_teste ON talmo_fin.instrucao_titulo;"
                            "DROP FUNCTION talmo_fin.falha_instrucao_teste();"));
    });
    session->errorsExpected = true;
    noEditorDoTitulo([&](Editor& e) { adiciona(e, QStringLiteral("12"), QString(), {}); });
    EXPECT_TRUE(session->errors.join(u'|').contains(QStringLiteral("falha no fim da gravação")))
        << session->errors.join(u'|').toStdString();
    // Three reads, one for each write that must be gone: no instruction, the discount still at the
    // 5.00 from SetUp, and no marker row.
    EXPECT_EQ(gravadas(), QString());
    EXPECT_EQ(value(QStringLiteral("SELECT desconto FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber = 500")),
              QStringLiteral("5.00"));
    EXPECT_EQ(conn->exec(QStringLiteral("SELECT count(*) FROM talmo.clausula_in WHERE chave = 43")).value(0, 0).toInt(), 0);
}

TEST_F(InstrucoesTest, TheViewerShowsALongObservation)
{
    // 60 + 5 + 600 = 665 characters, with a recognisable word after the first 60, so a text cut
    // short anywhere would fail the comparison in the viewer.
    const QString longa = QString(60, u'x') + QStringLiteral(" fim ") + QString(600, u'y');
    instrucao(1, 10, QStringLiteral(", observacao"), QStringLiteral(", '%1'").arg(longa));
    noEditorDoTitulo([&](Editor& e) {
        session->modal.once<finance::TF_Titulo_Receber_Novo_Observacao_Instrucao>(
            [&](finance::TF_Titulo_Receber_Novo_Observacao_Instrucao& v) {
                EXPECT_EQ(v.caption(), QStringLiteral("Observação Instrução"));
                EXPECT_EQ(v.mmObservacao->text(), longa);
                EXPECT_TRUE(v.mmObservacao->readOnly());
                ui::testing::processEvents();
                ui::testing::grab(&v, QStringLiteral(CTE_BINARY_DIR "/fin_instrucao_observacao.png"));
                v.close();
            });
        // Calls the handler directly, so the test does not depend on where a row is drawn in the
        // grid.
        e.dbgInstrucaoDblClick();
        // the dialog on it, for a look
        session->modal.once<Dialogo>([](Dialogo& d) {
            ui::testing::processEvents();
            EXPECT_FALSE(ui::testing::isBlank(
                ui::testing::grab(&d, QStringLiteral(CTE_BINARY_DIR "/fin_instrucao_dialogo.png"))));
            d.close();
        });
        e.b_mod_instrucaoClick();
    });
}

} // namespace
