// The title editor's observation rows and collection comments, with the follow-up window.
#include "finance/receivable/tf_acompanhamento_titulo_receber.h"
#include "frame/routines/control_routines.h"
#include "platform/db/query.h"
#include "platform/ui/check_box.h"
#include "platform/ui/color_names.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/page_control.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/finance/finance_fixture.h"

namespace {

using Editor = finance::TF_Titulo_Receber_Novo_Detalhe;
using Acompanhamento = finance::TF_Acompanhamento_Titulo_Receber;

// False once the window is hidden, its modal loop has ended or a result is set. The helper below
// asks this because the steps of a test may already have ended the editor.
bool janelaAberta(const ui::Form& e) { return e.isVisible() && !e.modalEnded() && e.modalResult() == ui::mrNone; }

// Works on title 600 alone. Each test prepares comments and parameters in the database, acts
// inside the editor through noEditorDoTitulo, and checks the stored rows after the editor has
// gone.
class RelacionadosTest : public TitulosTest {
protected:
    void SetUp() override
    {
        TitulosTest::SetUp();
        // The insert makes sure that company 1 has a parameter row, since the UPDATE would
        // otherwise change nothing. Both delete switches start at 0 and the user list empty, so a
        // test has to grant each permission itself.
        exec(QStringLiteral("DELETE FROM talmo_ven.parametros_usuario_cobranca;"
                            "INSERT INTO talmo_ven.parametros (codigo_empresa) VALUES (1) ON CONFLICT DO NOTHING;"
                            "UPDATE talmo_ven.parametros SET bo_permite_usuario_excluir = 0, bo_permite_outros_excluir = 0"
                            " WHERE codigo_empresa = 1;"));
        addTitulo(600);
    }
    static void comentario(qint64 id, const QString& usuario, const QString& proxima = QStringLiteral("NULL"))
    {
        // The id is also the comment's age in hours, so comment 1 is newer than comment 2. The
        // first arg() fills all three %1 marks, the second fills %2 and %3. The next date goes in
        // unquoted and may be an expression such as current_date + 7; the user is quoted.
        exec(QStringLiteral("INSERT INTO talmo_fin.comentario_titulo_receber (id_comentario_titulo_receber,"
                            " sequencial_titulo_receber, comentario, data_ocorrencia, data_prox_ocorrencia, usuario)"
                            " VALUES (%1, 600, 'comentário %1', localtimestamp - interval '%1 hour', %2, '%3')")
                 .arg(id)
                 .arg(proxima, usuario));
    }
    void noEditorDoTitulo(const std::function<void(Editor&)>& passos)
    {
        registro = novoRegistro();
        abre(*registro, 1, 600, "S", "S", "S");
        // The steps are copied into the closure, which runs when the click on B_Altera opens the
        // editor. Afterwards an editor that is still open is closed with its changes discarded, so
        // a test that wants them kept must save inside its steps.
        noEditor([this, passos](Editor& e) {
            passos(e);
            if (janelaAberta(e)) {
                if (frame::RegistroAlterado(e.MainTable))
                    session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados"));
                e.close();
            }
        });
        registro->B_Altera->click();
    }
    QString comentarios() const
    {
        // Ordered by id to give a stable text. With no comments string_agg yields NULL, which the
        // delete test compares with an empty QString.
        return value(QStringLiteral("SELECT string_agg(id_comentario_titulo_receber || ':' || comentario, ',' ORDER BY id_comentario_titulo_receber)"
                                    " FROM talmo_fin.comentario_titulo_receber"));
    }
    ui::FormPtr<finance::TF_Titulo_Receber_Novo> registro;
};

TEST_F(RelacionadosTest, ObservationRowsWithoutDayOrValueAreNotKept)
{
    noEditorDoTitulo([&](Editor& e) {
        db::Query& o = *e.Q_Observacao;
        e.b_add_observacaoClick();
        o.fieldByName(QStringLiteral("OBSERVACAO2")).setAsString(QStringLiteral("123"));
        // The text in OBSERVACAO2 alone does not keep the row: posting without OBSERVACAO1 must
        // leave the list empty.
        o.post(); // no day: dropped
        EXPECT_EQ(o.recordCount(), 0);
        e.b_add_observacaoClick();
        o.fieldByName(QStringLiteral("OBSERVACAO1")).setAsString(QStringLiteral("10"));
        o.fieldByName(QStringLiteral("OBSERVACAO2")).setAsString(QStringLiteral("4567"));
        o.fieldByName(QStringLiteral("OBSERVACAO4")).setAsString(QStringLiteral("150,00"));
        // The second row is deliberately not posted by the test, so saving has to post it first.
        // The query below would show a comma if the dropped row had been written as well.
        grava(e); // posted and written with the title
    });
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(concat_ws('|', observacao1, observacao2, observacao4), ',')"
                                   " FROM talmo_fin.titulo_receber_observacao WHERE sequencial_titulo_receber = 600")),
              QStringLiteral("10|4567|150,00"));
    // a save with an empty list writes no row of its own
    exec(QStringLiteral("DELETE FROM talmo_fin.titulo_receber_observacao"));
    noEditorDoTitulo([&](Editor& e) { grava(e); });
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.titulo_receber_observacao")), QStringLiteral("0"));
}

TEST_F(RelacionadosTest, CommentsNewestFirstAndTheFollowUpWindow)
{
    comentario(1, value(QStringLiteral("SELECT session_user")), QStringLiteral("current_date + 7"));
    comentario(2, QStringLiteral("OUTRO"));
    noEditorDoTitulo([&](Editor& e) {
        e.PageControl1->setActivePage(e.tsComentarios);
        e.PageControl1Change();
        // An ASSERT, because the steps below move to records 1 and 2 and mean nothing without both
        // rows.
        ASSERT_EQ(e.dbgComentario->rowCount(), 2);
        EXPECT_EQ(e.dbgComentario->rowValue(0, QStringLiteral("ID_COMENTARIO_TITULO_RECEBER")).toInt(), 1)
            << "newest first";
        // another user's comment: no change
        e.Q_Comentario->setRecNo(2);
        // Record 2 is the older comment, by OUTRO. The answer is queued before the click that
        // raises the message, and no follow-up window is expected on this path.
        session->dialogs.answer(ui::mrOk,
                                QStringLiteral("Não foi possível alterar o comentário. Apenas o usuário de criação poderá altera-lo!"));
        e.b_mod_comentarioClick();
        EXPECT_EQ(session->dialogs.shown().back().caption, QStringLiteral("Mensagem do Sistema"));
        // the own one: next date ticked; unticking keeps the date
        e.Q_Comentario->setRecNo(1);
        // Registered before the click that opens the window. The text is changed through the
        // editor's query and saved by the window's button, so the test also relies on both working
        // on the same record.
        session->modal.once<Acompanhamento>([&e](Acompanhamento& a) {
            EXPECT_EQ(a.caption(), QStringLiteral("Acompanhamento de Cobrança"));
            EXPECT_TRUE(a.cbProxAcompanhamento->checked());
            EXPECT_TRUE(a.DBEDATA_PROX_OCORRENCIA->enabled());
            ui::testing::click(a.cbProxAcompanhamento);
            EXPECT_FALSE(a.DBEDATA_PROX_OCORRENCIA->enabled());
            EXPECT_EQ(a.DBEDATA_PROX_OCORRENCIA->color(), ui::colorFromName(QStringLiteral("clBtnFace")));
            e.Q_Comentario->fieldByName(QStringLiteral("COMENTARIO")).setAsString(QStringLiteral("comentário revisto"));
            ui::testing::processEvents();
            ui::testing::grab(&a, QStringLiteral(CTE_BINARY_DIR "/fin_acompanhamento.png"));
            ui::testing::click(a.B_Grava);
        });
        e.b_mod_comentarioClick();
    });
    // Joined into one text so that both facts are checked at once. Had unticking cleared the date,
    // the comparison and with it the whole text would be NULL.
    EXPECT_EQ(value(QStringLiteral("SELECT comentario || ' ' || (data_prox_ocorrencia::date = current_date + 7)"
                                   " FROM talmo_fin.comentario_titulo_receber WHERE id_comentario_titulo_receber = 1")),
              QStringLiteral("comentário revisto true"));
}

TEST_F(RelacionadosTest, ANewCommentIsStampedWithTheServersClock)
{
    noEditorDoTitulo([&](Editor& e) {
        session->modal.once<Acompanhamento>([](Acompanhamento& a) {
            EXPECT_FALSE(a.cbProxAcompanhamento->checked());
            EXPECT_FALSE(a.DBEDATA_PROX_OCORRENCIA->enabled()) << "no next date: unticked and disabled";
            ui::testing::typeText(a.DBRichEditComentario, QStringLiteral("cliente promete pagar"));
            ui::testing::click(a.B_Grava);
        });
        e.b_add_comentarioClick();
        // the grid shows the new comment's text at once
        EXPECT_EQ(e.dbgComentario->rowValue(0, QStringLiteral("COMENTARIO_MOSTRAR")).toString(),
                  QStringLiteral("cliente promete pagar"));
    });
    // The stamp must lie within 120 seconds of the server's localtimestamp, which leaves room for
    // a slow run. There is no WHERE clause, so the new comment has to be the only one in the
    // table.
    EXPECT_EQ(value(QStringLiteral("SELECT comentario || ' ' || (usuario = session_user::text) || ' '"
                                   " || (abs(extract(epoch FROM data_ocorrencia - localtimestamp)) < 120)"
                                   " FROM talmo_fin.comentario_titulo_receber")),
              QStringLiteral("cliente promete pagar true true"));
}

TEST_F(RelacionadosTest, DeletingACommentFollowsTheSalesParameters)
{
    const QString negado = QStringLiteral("Não foi possível excluir o comentário. Por favor, verifique os parametros de "
                                          "\"Crédito e Cobrança\" nos Parâmetros de Vendas!");
    comentario(1, QStringLiteral("OUTRO"));
    noEditorDoTitulo([&](Editor& e) {
        // The editor stays open while the parameters are changed underneath it, so each click on
        // delete has to go by their current values and not by those from when it was opened.
        e.AbreComentarios();
        session->dialogs.answer(ui::mrOk, negado);
        e.b_del_comentarioClick();
        // others' comments with the switch on but the user not listed: still refused
        exec(QStringLiteral("UPDATE talmo_ven.parametros SET bo_permite_outros_excluir = 1 WHERE codigo_empresa = 1"));
        session->dialogs.answer(ui::mrOk, negado);
        e.b_del_comentarioClick();
        // listed (in another case): allowed, asked first
        exec(QStringLiteral("INSERT INTO talmo_ven.parametros_usuario_cobranca (codigo_empresa, usuario)"
                            " VALUES (1, upper(session_user::text))"));
        // The user is listed in upper case and must be matched regardless of case. The switch for
        // a user's own comments stays 0 throughout, as the comment belongs to OUTRO.
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
        e.b_del_comentarioClick();
    });
    EXPECT_EQ(comentarios(), QString());
    // Nothing left in the queue proves that both refusals and the question were really shown.
    EXPECT_EQ(session->dialogs.pending(), 0);
}

} // namespace
