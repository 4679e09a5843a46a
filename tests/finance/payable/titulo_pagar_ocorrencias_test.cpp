// Occurrences of a payable title: the dialog's complement by type, the refusals before a post, the deletion
// rules in their order, and the title read again after an occurrence changed it without writing it back.
#include "finance/api/install_windows.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "finance/payable/tf_titulo_pagar_detalhe_ocorrencia.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "platform/ui/db_date_edit.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/edit.h"
#include "platform/ui/mask_edit.h"
#include "platform/ui/page_control.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/finance/payable/titulo_pagar_fixture.h"
#include "tests/support/test_database.h"
#include "platform/ui/application.h"
#include "platform/ui/db_memo.h"
#include <QApplication>
#include <QDir>

namespace {

using finance::TF_Titulo_Pagar_Detalhe;
using finance::TF_Titulo_Pagar_Detalhe_Ocorrencia;

// Occurrence types 9701-9708; the user may use all but 9708.
void tiposOcorrenciaPagar()
{
    // Only the insert of types has ON CONFLICT DO NOTHING: the eight types stay in the database
    // between tests, since TearDown leaves them there. A definition edited here therefore has no
    // effect where the id already exists. The permissions are emptied first and built again for
    // 9701 to 9707 under the upper-case session user, so 9708 is the type left without permission.
    tests::execSql(QStringLiteral(
        "DELETE FROM talmo_fin.historico_ocorrencia; DELETE FROM talmo_fin.ocorrencia_logistica;"
        "DELETE FROM talmo_fin.ocorrencia_pagar_usuario;"
        "INSERT INTO talmo_fin.ocorrencia_pagar (id_ocorrencia_pagar, descricao, tipo_complemento, campo_modificacao,"
        " tipo_modificacao, complemento, atualiza_titulo) VALUES"
        " (9701, 'DATA PREVISTA', 'D', NULL, NULL, 1, 0), (9702, 'NOVO NUMERO', 'C', 'U', NULL, 1, 0),"
        " (9703, 'NOVO NUMERO BANCO', 'C', 'R', NULL, 1, 0), (9704, 'NOTA GERAL', 'C', 'G', NULL, 1, 0),"
        " (9705, 'SEM COMPLEMENTO', 'V', NULL, NULL, 1, 0), (9706, 'AVISO', 'X', NULL, NULL, 0, 0),"
        " (9707, 'ABATIMENTO PARCIAL', 'N', 'A', 'A', 1, 1), (9708, 'PROIBIDA', 'D', NULL, NULL, 1, 0)"
        " ON CONFLICT DO NOTHING;"
        "INSERT INTO talmo_fin.ocorrencia_pagar_usuario SELECT id_ocorrencia_pagar, upper(session_user::text)"
        " FROM talmo_fin.ocorrencia_pagar WHERE id_ocorrencia_pagar BETWEEN 9701 AND 9707;"));
}

// Fixture that starts each test with no occurrences, the known types and an employee who may
// delete. The tests work through the real editor and dialog, and check the outcome both in the
// dataset and in the tables.
class OcorrenciasPagarTest : public TitulosPagarTest {
protected:
    void SetUp() override
    {
        TitulosPagarTest::SetUp();
        finance::installWindows();
        tiposOcorrenciaPagar();
        // The right is granted here so that a deletion gets past the first rule. An UPDATE that
        // finds no row passes silently, so employee 990101 has to exist by this point.
        exec(QStringLiteral("UPDATE talmo_rh.funcionario SET permite_excluir_ocorrencia = 1 WHERE codigo_funcionario = 990101"));
    }
    void TearDown() override
    {
        // The occurrences are cleared before the base fixture takes down its own rows, and the
        // right goes back to 0 so that other tests on the same employee don't inherit it.
        exec(QStringLiteral("DELETE FROM talmo_fin.historico_ocorrencia; DELETE FROM talmo_fin.ocorrencia_logistica;"
                            "DELETE FROM talmo_fin.ocorrencia_pagar_usuario;"
                            "UPDATE talmo_rh.funcionario SET permite_excluir_ocorrencia = 0 WHERE codigo_funcionario = 990101"));
        TitulosPagarTest::TearDown();
    }
    // Opens the register window and, from it, the editor on the title with this key, then hands
    // the editor to the caller's function. The window is held in w until that function has
    // returned.
    void noEditorOcorrencia(qint64 chave, const std::function<void(TF_Titulo_Pagar_Detalhe&)>& olha)
    {
        auto w = registroAberto();
        noTitulo(*w, chave, olha);
    }
    // Writes an occurrence straight into the table, past the dialog and its checks, so a test can
    // set up rows the user could not create. The complement is quoted by the SQL, but observacao,
    // nota and origem are pasted in as SQL expressions: a text there must bring its own quotes, as
    // in "'A'", and the default is a bare NULL.
    static void ocorrencia(qint64 id, qint64 titulo, qint64 tipo, const char* complemento, const char* criacao,
                           const char* observacao = "NULL", const char* nota = "NULL", const char* origem = "NULL")
    {
        // The type goes in before the title, unlike the parameter order, because the columns are
        // in that order. The five texts are replaced together in one arg call, so a percent sign
        // followed by a digit inside one of them is not taken for a marker.
        exec(QStringLiteral("INSERT INTO talmo_fin.historico_ocorrencia (id_historico_ocorrencia, id_ocorrencia_pagar,"
                            " sequencial_titulo_pagar, data, usuario, complemento, observacao, data_criacao,"
                            " sequencial_nota_entrada, origem) VALUES (%1, %2, %3, current_date, 'X', '%4', %5, TIMESTAMP '%6',"
                            " %7, %8)")
                 .arg(id).arg(tipo).arg(titulo)
                 .arg(QLatin1String(complemento), QLatin1String(observacao), QLatin1String(criacao), QLatin1String(nota),
                      QLatin1String(origem)));
    }
    static QStringList ocorrenciasGuardadas()
    {
        // Reads the table itself, not the editor's dataset, so a deletion that was only cached
        // would still show its row here.
        return tests::queryColumn(QStringLiteral("SELECT id_historico_ocorrencia FROM talmo_fin.historico_ocorrencia"
                                                 " ORDER BY id_historico_ocorrencia"));
    }
};

} // namespace

// A single new row goes through the whole test: six types in turn, then the refusals, then a valid
// save. This works because a refusal aborts and leaves the row in insert state with the dialog
// still open.
TEST_F(OcorrenciasPagarTest, ComplementFollowsTheTypeAndTheRowIsRefusedUntilItIsValid)
{
    // The two numbers differ so that types 9702 and 9703 can be told apart: the first must bring
    // NF-77 and the second B-9. The values are SQL expressions, hence the inner quotes.
    addTitulo(1201, {{QStringLiteral("numero_titulo"), QStringLiteral("'NF-77'")},
                     {QStringLiteral("numero_titulo_banco"), QStringLiteral("'B-9'")}});
    const QColor janela = ui::colorFromName(QStringLiteral("clWindow"));
    const QColor face = ui::colorFromName(QStringLiteral("clBtnFace"));
    const QColor menu = ui::colorFromName(QStringLiteral("clMenu"));
    // Colour and enabled state are separate expectations because one does not follow from the
    // other: 9705 is locked yet keeps the window colour, while 9704 and 9706 are locked with two
    // other colours. A locked complement holds a single dot in place of a value.
    const struct {
        qint64 tipo;
        const char* mascara;
        const char* complemento; // what the box and the row hold
        bool habilitado;
        QColor cor;
    } casos[] = {
        {9701, "!99/99/0000;0;", "", true, janela},
        {9702, "", "NF-77", true, janela},
        {9703, "", "B-9", true, janela},
        {9704, "", ".", false, face},
        {9705, "", ".", false, janela},
        {9706, "", ".", false, menu},
    };
    noEditorOcorrencia(1201, [&](TF_Titulo_Pagar_Detalhe& e) {
        db::Query& q = *e.Q_HistoricoOcorrencia;
        // The handler is registered before the click that opens the dialog, because the click does
        // not return until the dialog is done. Everything inside runs while the dialog is open.
        session->modal.once(QStringLiteral("TF_Titulo_Pagar_Detalhe_Ocorrencia"), [&](ui::Form& f) {
            auto& d = dynamic_cast<TF_Titulo_Pagar_Detalhe_Ocorrencia&>(f);
            EXPECT_EQ(d.caption(), QStringLiteral("Detalhes Ocorrências"));
            EXPECT_FALSE(d.edtData->enabled());
            // The occurrence's date carries no time of day, while the creation stamp is already
            // filled when the dialog opens.
            EXPECT_EQ(q.fieldByName(QStringLiteral("DATA")).asDateTime().time(), QTime(0, 0));
            EXPECT_FALSE(q.fieldByName(QStringLiteral("DATA_CRIACAO")).isNull());
            for (const auto& c : casos) {
                // Box and row are both emptied before each type. Otherwise the dot left by 9704
                // would satisfy 9705 and 9706 even if their own handling did nothing.
                q.fieldByName(QStringLiteral("COMPLEMENTO")).clear();
                d.edtComplemento->setText(QString());
                q.fieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).setValue(c.tipo);
                // Setting the field from code moves no focus, so the exit handler is called by
                // hand to apply the type's mask, value, lock and colour.
                d.OcorrenciaExit();
                EXPECT_EQ(d.edtComplemento->editMask(), QLatin1String(c.mascara)) << c.tipo;
                EXPECT_EQ(d.edtComplemento->text(), QLatin1String(c.complemento)) << c.tipo;
                EXPECT_EQ(q.fieldByName(QStringLiteral("COMPLEMENTO")).asString(), QLatin1String(c.complemento)) << c.tipo;
                EXPECT_EQ(d.edtComplemento->enabled(), c.habilitado) << c.tipo;
                EXPECT_EQ(d.edtComplemento->color(), c.cor) << c.tipo;
            }
            // a type the user may not use: refused when left and when saved
            const QString proibida = QStringLiteral("Operação não permitida! Usuário: \"%1\", não tem permissão na oocorrencia"
                                                    " a pagar: \"PROIBIDA\".  Por favor, verifique!")
                                         .arg(frame::UsuarioBanco());
            q.fieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).setValue(9708);
            // Answers are queued before the call that asks, together with the text expected in the
            // dialog.
            session->dialogs.answer(ui::mrOk, proibida);
            EXPECT_THROW(d.OcorrenciaExit(), ui::Abort);
            // A complement is filled in first, so the refusal of the post can only come from the
            // missing permission and not from an empty complement.
            q.fieldByName(QStringLiteral("COMPLEMENTO")).setValue(QStringLiteral("01012027"));
            session->dialogs.answer(ui::mrOk, proibida);
            EXPECT_THROW(q.post(), ui::Abort);
            // The refused post has to leave the row in insert state, since the steps below correct
            // this same row and save it.
            EXPECT_EQ(q.state(), db::DatasetState::Insert);
            // a date type without its date
            q.fieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).setValue(9701);
            // Leaving the field with the permitted type unlocks the box and sets the date mask
            // again. The complement is emptied afterwards, so the save below fails for that reason
            // alone.
            d.OcorrenciaExit();
            q.fieldByName(QStringLiteral("COMPLEMENTO")).clear();
            session->dialogs.answer(ui::mrOk, QStringLiteral("Por Favor informe o Complemento!"));
            EXPECT_THROW(d.B_GravaClick(), ui::Abort);
            // the date typed into the box reaches the row
            ui::testing::typeText(d.edtComplemento, QStringLiteral("15012027"));
            // The row holds the eight digits without the slashes of the mask: 15/01/2027 is stored
            // as 15012027.
            EXPECT_EQ(q.fieldByName(QStringLiteral("COMPLEMENTO")).asString(), QStringLiteral("15012027"));
            q.fieldByName(QStringLiteral("OBSERVACAO")).setValue(QStringLiteral("previsto pelo fornecedor"));
            EXPECT_FALSE(ui::testing::isBlank(
                ui::testing::grab(&d, QDir::temp().filePath(QStringLiteral("titulo_pagar_detalhe_ocorrencia.png")))));
            d.B_GravaClick();
        });
        e.b_add_ocorrenciaClick();
        // Shows that the dialog did open. Had it not, none of the expectations in the handler
        // would have run and the test could pass without checking them.
        EXPECT_EQ(session->modal.pending(), 0);
        // One row in all, so the refused attempts left nothing behind. Date and user are compared
        // inside the SQL, and concat_ws prints each true result as t.
        EXPECT_EQ(tests::queryColumn(QStringLiteral("SELECT concat_ws(' ', id_ocorrencia_pagar, complemento, observacao,"
                                                    " data = current_date, upper(usuario) = upper(session_user::text))"
                                                    " FROM talmo_fin.historico_ocorrencia")),
                  QStringList({QStringLiteral("9701 15012027 previsto pelo fornecedor t t")}));
        ASSERT_EQ(q.recordCount(), 1);
        // The description belongs to the type's table and not to the occurrence, so the list has
        // to show it joined to the new row.
        EXPECT_EQ(q.fieldByName(QStringLiteral("DESCRICAO_OCORRENCIA")).asString(), QStringLiteral("DATA PREVISTA"));
        EXPECT_TRUE(e.Registro->Log_Talmo.startsWith(QStringLiteral("Chave: 1201; Emissao: ")));
        e.PageControl1->setActivePage(e.tsOcorrencias);
        EXPECT_FALSE(ui::testing::isBlank(
            ui::testing::grab(&e, QDir::temp().filePath(QStringLiteral("titulo_pagar_ocorrencias.png")))));
        // A queued answer left over would mean that an expected message never appeared.
        EXPECT_EQ(session->dialogs.pending(), 0);
    });
}

// Each row is built to be stopped by one particular rule, and the rules are met one after another.
// Two rows of type 9707 change the title and so must go in reverse order of creation.
TEST_F(OcorrenciasPagarTest, DeletionRulesInTheirOrderAndTitleChangingOccurrencesLastInFirstOut)
{
    addTitulo(1202, {{QStringLiteral("valor"), QStringLiteral("500.00")}});
    // Neither row passes through the editor, yet the title ends with an abatement of 30 + 20 = 50:
    // the database keeps that sum. The creation stamps decide the order, and B is a day later than
    // A.
    ocorrencia(12021, 1202, 9707, "30", "2026-12-01 10:00:00");           // A
    ocorrencia(12022, 1202, 9707, "20", "2026-12-02 10:00:00");           // B
    ocorrencia(12023, 1202, 9704, ".", "2026-12-03 10:00:00");
    ocorrencia(12024, 1202, 9708, ".", "2026-12-04 10:00:00");            // type not permitted
    ocorrencia(12025, 1202, 9704, ".", "2026-12-05 10:00:00", "'(CVF) vencimento fixo'", "9701", "'A'");
    ocorrencia(12026, 1202, 9704, ".", "2026-12-06 10:00:00");            // of a logistics occurrence
    // Ties occurrence 12026 to logistics occurrence 55, the number that the refusal quotes.
    exec(QStringLiteral("INSERT INTO talmo_fin.ocorrencia_logistica VALUES (55, 12026)"));
    EXPECT_EQ(coluna(1202, "abatimento"), QStringLiteral("50.00"));
    // Kept before the name is overwritten with OUTRO below, so that the employee row can be given
    // back its real user.
    const QString usuario = tests::queryValue(
        QStringLiteral("SELECT username FROM talmo_rh.funcionario WHERE codigo_funcionario = 990101"));
    noEditorOcorrencia(1202, [&](TF_Titulo_Pagar_Detalhe& e) {
        db::Query& q = *e.Q_HistoricoOcorrencia;
        ASSERT_EQ(q.recordCount(), 6);
        // the rules of the row itself run after the question
        const auto recusa = [&](qint64 id, const QString& texto, bool pergunta = false) {
            // The deletion works on the current row, so the dataset is moved there first.
            // ASSERT_TRUE only leaves this lambda; the test itself goes on after a failure.
            ASSERT_TRUE(q.locate(QStringLiteral("ID_HISTORICO_OCORRENCIA"), id));
            // The question comes before the refusal, so its answer must be queued first.
            if (pergunta)
                session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
            session->dialogs.answer(ui::mrOk, texto);
            EXPECT_THROW(e.b_del_ocorrenciaClick(), ui::Abort) << id;
            EXPECT_EQ(session->dialogs.shown().back().text, texto);
        };
        // no employee row, then a right of 0
        exec(QStringLiteral("UPDATE talmo_rh.funcionario SET username = 'OUTRO' WHERE codigo_funcionario = 990101"));
        // Row 12023 has nothing else against it, so the refusal rests on the employee's right
        // alone. A user without an employee row gets the same message as one whose right is 0.
        recusa(12023, QStringLiteral("Usuário não possui permissão para excluir a Ocorrência !"));
        exec(QStringLiteral("UPDATE talmo_rh.funcionario SET username = '%1', permite_excluir_ocorrencia = 0"
                            " WHERE codigo_funcionario = 990101").arg(usuario));
        recusa(12023, QStringLiteral("Usuário não possui permissão para excluir a Ocorrência !"));
        // With the right granted, the next calls reach the later rules. The type's permission and
        // the logistics link are refused without a question; the fixed due date and the order of
        // creation only after a Yes.
        exec(QStringLiteral("UPDATE talmo_rh.funcionario SET permite_excluir_ocorrencia = 1 WHERE codigo_funcionario = 990101"));
        recusa(12024, QStringLiteral("Operação não permitida! Usuário: \"%1\", não tem permissão na Ocorrência à pagar."
                                     "  Por favor, verifique!").arg(frame::UsuarioBanco()));
        recusa(12026, QStringLiteral("Operação não permitida! A Ocorrência pertence a Ocorrência de Logística (55). Por"
                                     " favor, efetue a exclusão pela tela de Ocorrência de Logística."));
        recusa(12025, QStringLiteral("Operação não Permitida. A Ocorrência foi gerada automaticamente conforme Regra de"
                                     " Vencimento em dias Fixo. Por favor verifique."),
               true);
        // A is the older of the two abatements, so it is refused while B still exists.
        recusa(12021, QStringLiteral("Exclusão Não Permitida! As instruções que estão configuradas para atualizar dados do"
                                     " titulo devem ser excluídas de acordo com a ordem de criação das mesmas, a última"
                                     " criada deverá ser a primeira a ser excluída."),
               true);
        EXPECT_EQ(ocorrenciasGuardadas().size(), 6);
        // B, then A
        for (qint64 id : {12022, 12021}) {
            // Once B is gone, A, refused above, becomes the latest title-changing occurrence and
            // can go. Rows 12023 to 12026 are newer than both but don't block them, because their
            // types have atualiza_titulo 0.
            ASSERT_TRUE(q.locate(QStringLiteral("ID_HISTORICO_OCORRENCIA"), id));
            session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
            e.b_del_ocorrenciaClick();
        }
        EXPECT_EQ(ocorrenciasGuardadas(),
                  QStringList({QStringLiteral("12023"), QStringLiteral("12024"), QStringLiteral("12025"),
                               QStringLiteral("12026")}));
        // the title read again: the database took the abatement away
        EXPECT_EQ(e.MainTable->fieldByName(QStringLiteral("ABATIMENTO")).asDecimal().toDouble(), 0.0);
        // The reading must end in edit state, so that the user can go on changing the title.
        EXPECT_EQ(e.MainTable->state(), db::DatasetState::Edit);
        // refund mode: no question, the deletion reaches the table at once
        ASSERT_TRUE(q.locate(QStringLiteral("ID_HISTORICO_OCORRENCIA"), 12023));
        // The flag is raised just around this one click. No answer is queued, since no question is
        // expected in this mode.
        e.Registro->utiliza_devolucao = 1;
        e.b_del_ocorrenciaClick();
        e.Registro->utiliza_devolucao = 0;
        EXPECT_FALSE(ocorrenciasGuardadas().contains(QStringLiteral("12023")));
        // Together with the check of the table, this shows that the deletion was applied at once
        // and is not waiting in the dataset's cache.
        EXPECT_FALSE(q.updatesPending());
        EXPECT_EQ(session->dialogs.pending(), 0);
    });
}

TEST_F(OcorrenciasPagarTest, TitleIsReadAgainAfterAnAbatementWithoutBeingWrittenAndItsHeaderLocked)
{
    addTitulo(1203, {{QStringLiteral("valor"), QStringLiteral("500.00")}});
    noEditorOcorrencia(1203, [&](TF_Titulo_Pagar_Detalhe& e) {
        session->modal.once(QStringLiteral("TF_Titulo_Pagar_Detalhe_Ocorrencia"), [&](ui::Form& f) {
            auto& d = dynamic_cast<TF_Titulo_Pagar_Detalhe_Ocorrencia&>(f);
            e.Q_HistoricoOcorrencia->fieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).setValue(9707);
            d.OcorrenciaExit();
            ui::testing::typeText(d.edtComplemento, QStringLiteral("120"));
            d.B_GravaClick();
        });
        e.b_add_ocorrenciaClick();
        // The save in the dialog already reached the title in the database; the checks below show
        // that the open editor followed without being closed.
        EXPECT_EQ(coluna(1203, "abatimento"), QStringLiteral("120.00"));
        db::Query& t = *e.MainTable;
        EXPECT_EQ(t.fieldByName(QStringLiteral("ABATIMENTO")).asDecimal().toDouble(), 120.0);
        // The expected value is taken from the database function for today's date, so the test
        // does not repeat the formula.
        EXPECT_EQ(t.fieldByName(QStringLiteral("VALOR_ATUALIZADO")).asDecimal().toDouble(),
                  tests::queryValue(QStringLiteral("SELECT pkg_titulo_pagar.valor_atualizado(1203, current_date::timestamp)"))
                      .toDouble());
        EXPECT_EQ(t.state(), db::DatasetState::Edit);
        // The new values are in the dataset but don't count as the user's changes, so there is
        // nothing to write back to the title.
        EXPECT_FALSE(t.updatesPending());
        // The list's type is spelled out because the controls may be of different classes, and a
        // plain braced list needs a single one.
        for (ui::Control* c : std::initializer_list<ui::Control*>{e.DBEdit1, e.DBEdit2, e.DBEdit15, e.DBEdit20, e.edtValor})
            EXPECT_FALSE(c->enabled()) << c->name().toStdString();
        // reading again writes nothing
        exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS talmo_fin.escrita_teste (n integer);"
            "CREATE OR REPLACE FUNCTION talmo_fin.conta_escrita_teste() RETURNS trigger LANGUAGE plpgsql AS"
            " $$ BEGIN INSERT INTO talmo_fin.escrita_teste VALUES (1); RETURN NULL; END $$;"
            "CREATE TRIGGER tg_conta_escrita_teste AFTER INSERT OR UPDATE OR DELETE ON talmo_fin.titulo_pagar"
            " FOR EACH STATEMENT EXECUTE FUNCTION talmo_fin.conta_escrita_teste();"));
        // The abatement is changed behind the editor's back, so the next reading has something to
        // find: 45 in place of 120. That UPDATE fires the counting trigger too, so the counter is
        // emptied after it and before the call under test.
        exec(QStringLiteral("UPDATE talmo_fin.titulo_pagar SET abatimento = 45 WHERE sequencial_titulo_pagar = 1203;"
                            "DELETE FROM talmo_fin.escrita_teste"));
        e.AtualizaTituloOcorrencia();
        const QString escritas = tests::queryValue(QStringLiteral("SELECT count(*) FROM talmo_fin.escrita_teste"));
        // The count has been read by now. The trigger goes before its function, because PostgreSQL
        // refuses to drop a function that a trigger still uses.
        exec(QStringLiteral("DROP TRIGGER tg_conta_escrita_teste ON talmo_fin.titulo_pagar;"
                            "DROP FUNCTION talmo_fin.conta_escrita_teste(); DROP TABLE talmo_fin.escrita_teste"));
        EXPECT_EQ(escritas, QStringLiteral("0"));
        EXPECT_EQ(t.fieldByName(QStringLiteral("ABATIMENTO")).asDecimal().toDouble(), 45.0);
        EXPECT_EQ(session->dialogs.pending(), 0);
    });
}

// Tab out of the occurrence into a complement its type locks: the focus goes on to the observation, which takes
// what is typed next.
TEST_F(OcorrenciasPagarTest, TabIntoAComplementTheTypeLocksGoesOnToTheObservation)
{
    addTitulo(1202);
    noEditorOcorrencia(1202, [&](TF_Titulo_Pagar_Detalhe& e) {
        // Lives outside the dialog's handler because it is checked after the dialog has closed.
        QString focado;
        session->modal.once(QStringLiteral("TF_Titulo_Pagar_Detalhe_Ocorrencia"), [&](ui::Form& f) {
            auto& d = dynamic_cast<TF_Titulo_Pagar_Detalhe_Ocorrencia&>(f);
            // The window has to be active for focus and key presses to reach its controls.
            ui::testing::activate(d);
            d.fldOcorrencia->edit()->setFocus();
            ui::testing::typeKeys(QStringLiteral("9704"));
            // Here the exit handler is not called by hand: a real Tab leaves the field, and type
            // 9704 locks the complement, the very control the focus was moving to.
            ui::testing::pressKey(ui::VK_TAB);
            EXPECT_FALSE(d.edtComplemento->enabled());
            // The focused Qt widget is mapped back to its control; the question mark stands for no
            // control found, so a lost focus fails the check by name and does not crash.
            ui::Control* c = ui::Application::controlOf(QApplication::focusWidget());
            focado = c ? c->name() : QStringLiteral("?");
            // The keys go to whatever has the focus, so this checks that the observation really
            // receives input, beyond being named as focused.
            ui::testing::typeKeys(QStringLiteral("abc"));
            EXPECT_EQ(d.memObservacao->text(), QStringLiteral("abc"));
            d.close();
        });
        // The row is left unsaved, so closing raises this question. The answer is queued before
        // the click, as the dialog runs inside it.
        session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados"));
        e.b_add_ocorrenciaClick();
        EXPECT_EQ(focado, QStringLiteral("memObservacao"));
    });
}
