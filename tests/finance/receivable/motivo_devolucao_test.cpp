// The return-reason register through its windows, offscreen: a new reason's defaults and key, the "Sim"/"Não"
// texts of both flags right after a save, the weight loss fixed once saved, the active and inactive lists,
// the sector look-up, the close question and the delete.
#include "finance/receivable/tf_motivo_devolucao.h"
#include "finance/receivable/tf_motivo_devolucao_detalhe.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/finance/finance_fixture.h"
#include <QRadioButton>

namespace {

using finance::TF_MotivoDevolucao;
using finance::TF_MotivoDevolucaoDetalhe;

// Drives the list window, and the editor it opens, over rows seeded for each test. SetUp notes the
// reason codes already present before it inserts its own, and both codigos() and TearDown use that
// note to tell the test's rows from the rest. A test first calls registro(), since altera(),
// codigos(), campo() and escolheLista() go through w. It then queues a handler for the modal
// editor and clicks the button that opens it, and the handler does its work while that click is
// still running. Results are checked both in the list's query and in the table itself.
class MotivoDevolucaoTest : public TitulosTest {
protected:
    void SetUp() override
    {
        TitulosTest::SetUp();
        // reasons other suites keep in the shared database (a return may refer to one)
        preexistentes =
            value(QStringLiteral("SELECT coalesce(string_agg(codigo_motivo_devolucao_venda::text, ','), '') "
                                 "FROM talmo_ven.motivo_devolucao_venda"));
        // The sector descriptions sort opposite to their ids, 'AA' being 9902 and 'ZZ' 9901, so an
        // order by description can be told from an order by id. Reason 9902 is the one with a
        // weight loss already saved, and 9903 is the inactive one, with no sector.
        exec(QStringLiteral(R"SQL(
INSERT INTO talmo_ven.setor_ocorrencia_devolucao (id_setor_ocorrencia_devolucao, descricao) VALUES
  (9901, 'ZZ TRANSPORTE TESTE'), (9902, 'AA COMERCIAL TESTE');
INSERT INTO talmo_ven.motivo_devolucao_venda (codigo_motivo_devolucao_venda, descricao, quebra_peso, confirmar_motivo,
  id_setor_ocorrencia_devolucao, ativo) VALUES
  (9901, 'AVARIA TESTE', 0, 1, 9901, 1),
  (9902, 'QUEBRA TESTE', 1, 0, 9902, 1),
  (9903, 'ANTIGO TESTE', 0, 0, NULL, 0);
)SQL"));
    }
    void TearDown() override
    {
        // The window is destroyed before its rows are deleted and before the base class tears
        // down.
        w.reset();
        // Codes noted as "3,7" give <> ALL ('{3,7}'), which spares those two. When the table was
        // empty, coalesce gave an empty text and the array is '{}'; <> ALL of an empty array is
        // true, so each row goes. Reasons are deleted before the sectors they refer to.
        exec(QStringLiteral(
                 "DELETE FROM talmo_ven.motivo_devolucao_venda WHERE codigo_motivo_devolucao_venda <> ALL ('{%1}'); ")
                 .arg(preexistentes)
             + QStringLiteral(
                 "DELETE FROM talmo_ven.setor_ocorrencia_devolucao WHERE id_setor_ocorrencia_devolucao >= 9900"));
        TitulosTest::TearDown();
    }

    // A second call replaces the window held in w, so a reference from an earlier call must not be
    // kept.
    TF_MotivoDevolucao& registro()
    {
        w = ui::FormPtr<TF_MotivoDevolucao>(ui::createForm<TF_MotivoDevolucao>());
        w->show();
        return *w;
    }
    // Must be called before the click that opens the editor, and it serves one opening only. The
    // handler is copied, but what it captures by reference has to live until that click. The cast
    // to a reference throws if the form shown is of another type.
    void noDetalhe(const std::function<void(TF_MotivoDevolucaoDetalhe&)>& handler)
    {
        session->modal.once(QStringLiteral("TF_MotivoDevolucaoDetalhe"),
                            [handler](ui::Form& f) { handler(dynamic_cast<TF_MotivoDevolucaoDetalhe&>(f)); });
    }
    // The code must be in the list now chosen, because the row is located in the list's own query.
    // A failed ASSERT_TRUE returns from this helper only: the test goes on without the editor
    // having been opened.
    void altera(int codigo, const std::function<void(TF_MotivoDevolucaoDetalhe&)>& handler)
    {
        ASSERT_TRUE(w->Q_MotivoDevolucao->locate(QStringLiteral("CODIGO_MOTIVO_DEVOLUCAO_VENDA"), codigo));
        noDetalhe(handler);
        ui::testing::click(w->B_Altera);
        // Zero pending means the handler was taken. Without this check, a click that opened no
        // editor would pass quietly, with the expectations inside the handler never run.
        EXPECT_EQ(session->modal.pending(), 0);
    }
    // Codes of the list shown, in order, without the reasons found at the start.
    QList<int> codigos() const
    {
        QList<int> c;
        db::Query& q = *w->Q_MotivoDevolucao;
        // The walk leaves the query at its end, so a test has to locate a row before it calls
        // campo(). Splitting an empty list of earlier codes gives one empty text, which equals no
        // number and so hides nothing.
        for (q.first(); !q.eof(); q.next())
            if (const int codigo = int(q.fieldByName(QStringLiteral("CODIGO_MOTIVO_DEVOLUCAO_VENDA")).asInteger());
                !preexistentes.split(u',').contains(QString::number(codigo)))
                c << codigo;
        return c;
    }
    // Reads the current row of the list's query, not the table, so edits not yet saved are visible
    // through it while the editor is open.
    QString campo(const char* nome) const { return w->Q_MotivoDevolucao->fieldByName(QLatin1String(nome)).asString(); }
    // Clicks the button itself instead of setting the index, as a user would. Item 0 is the active
    // list and 1 the inactive; at() needs an item that exists.
    void escolheLista(int item) { w->rdgAtivos->findChildren<QRadioButton*>().at(item)->click(); }

    ui::FormPtr<TF_MotivoDevolucao> w;
    QString preexistentes;
};

TEST_F(MotivoDevolucaoTest, TheActiveListByDefaultAndTheInactiveOnChoice)
{
    registro();
    EXPECT_EQ(w->caption(), QStringLiteral("Motivo Devolução"));
    EXPECT_EQ(w->rdgAtivos->itemIndex(), 0);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments;
    // a list of one code needs none.
    EXPECT_EQ(codigos(), (QList<int>{9901, 9902}));
    escolheLista(1);
    EXPECT_EQ(codigos(), QList<int>{9903});
    escolheLista(0);
    EXPECT_EQ(codigos(), (QList<int>{9901, 9902}));
    // the flags' texts as the list reads them
    ASSERT_TRUE(w->Q_MotivoDevolucao->locate(QStringLiteral("CODIGO_MOTIVO_DEVOLUCAO_VENDA"), 9902));
    // Row 9902 is seeded with quebra_peso 1 and confirmar_motivo 0, hence "Sim" before "Não".
    EXPECT_EQ(campo("DESCRICAO_QUEBRA_PESO") + u'|' + campo("DESCRICAO_CONFIRMAR"), QStringLiteral("Sim|Não"));
    EXPECT_TRUE(w->B_Print->enabled());
}

TEST_F(MotivoDevolucaoTest, ANewReasonStartsActiveConfirmedWithoutWeightLossAndTakesTheSequencesKey)
{
    registro();
    noDetalhe([&](TF_MotivoDevolucaoDetalhe& e) {
        EXPECT_EQ(e.caption(), QStringLiteral("Motivo Devolução Detalhe"));
        // The key is drawn from the sequence before the editor shows, so the code on screen
        // already equals last_value while the row is still unsaved.
        EXPECT_EQ(e.edtCodigo->text(),
                  value(QStringLiteral("SELECT last_value FROM talmo_ven.sq_motivo_devolucao_venda")));
        EXPECT_TRUE(e.edtCodigo->readOnly());
        EXPECT_FALSE(e.ckbQuebraPeso->checked());
        EXPECT_FALSE(e.ckbQuebraPeso->readOnly());
        EXPECT_TRUE(e.ckbConfirmarMotivo->checked());
        EXPECT_TRUE(e.ckbAtivo->checked());
        // The new row is already the list's current row, and its texts follow the defaults before
        // any save.
        EXPECT_EQ(campo("DESCRICAO_QUEBRA_PESO") + u'|' + campo("DESCRICAO_CONFIRMAR"), QStringLiteral("Não|Sim"));
        // the sectors by description
        EXPECT_EQ(e.Q_Setor->fieldByName(QStringLiteral("DESCRICAO")).asString(), QStringLiteral("AA COMERCIAL TESTE"));
        ui::testing::typeAndLeave(e.edtDescricao, QStringLiteral("FALTA DE MERCADORIA"));
        // The entry is picked by its description, but what the row stores is the sector's id,
        // 9901, as the query below confirms.
        ui::testing::pickEntry(e.cbSetor, QStringLiteral("ZZ TRANSPORTE TESTE"));
        ui::testing::click(e.B_Grava);
    });
    ui::testing::click(w->B_Novo);
    EXPECT_EQ(session->modal.pending(), 0);
    // Read again after the save: the row is found below only if it was stored under the sequence's
    // latest value.
    const QString chave = value(QStringLiteral("SELECT last_value FROM talmo_ven.sq_motivo_devolucao_venda"));
    // concat_ws leaves out nulls, so a sector that was not saved would shorten the text to "FALTA
    // DE MERCADORIA|0|1|1" and fail the comparison.
    EXPECT_EQ(value(QStringLiteral("SELECT concat_ws('|', descricao, quebra_peso, confirmar_motivo, "
                                   "id_setor_ocorrencia_devolucao, ativo) FROM talmo_ven.motivo_devolucao_venda "
                                   "WHERE codigo_motivo_devolucao_venda = ")
                    + chave),
              QStringLiteral("FALTA DE MERCADORIA|0|1|9901|1"));
    // The seeded 9901 and 9902 plus the new reason, which is listed because it starts active.
    EXPECT_EQ(codigos().size(), 3);
}

TEST_F(MotivoDevolucaoTest, TheFlagsTextsRightAfterTheSaveWithoutReadingTheRowAgain)
{
    registro();
    const struct {
        bool quebra, confirmar;
        const char* textos;
    } casos[] = {
        {false, false, "Não|Não"}, {true, false, "Sim|Não"}, {false, true, "Não|Sim"}, {true, true, "Sim|Sim"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.textos);
        noDetalhe([&](TF_MotivoDevolucaoDetalhe& e) {
            ui::testing::typeAndLeave(e.edtDescricao, QStringLiteral("CASO ") + QString::fromUtf8(c.textos));
            // A click toggles, so a box is clicked only when it differs from the case. A new row
            // starts with weight loss off and confirmation on: {true, false} needs both clicks,
            // {false, true} none.
            if (e.ckbQuebraPeso->checked() != c.quebra)
                ui::testing::click(e.ckbQuebraPeso);
            if (e.ckbConfirmarMotivo->checked() != c.confirmar)
                ui::testing::click(e.ckbConfirmarMotivo);
            // Saves by the method and keeps the editor open, so the texts can be read before
            // closing gives the list a chance to be read again.
            e.Grava();
            // the register's row as the grid shows it, before any read
            EXPECT_EQ(campo("DESCRICAO_QUEBRA_PESO") + u'|' + campo("DESCRICAO_CONFIRMAR"),
                      QString::fromUtf8(c.textos));
            // The table holds the flags as 0 and 1, so {true, false} must read "1|0". The
            // description carries the case's own text, which makes it match the row of this case
            // alone.
            EXPECT_EQ(value(QStringLiteral("SELECT quebra_peso || '|' || confirmar_motivo FROM "
                                           "talmo_ven.motivo_devolucao_venda WHERE descricao = 'CASO ")
                            + QString::fromUtf8(c.textos) + u'\''),
                      QStringLiteral("%1|%2").arg(int(c.quebra)).arg(int(c.confirmar)));
            e.close();
        });
        ui::testing::click(w->B_Novo);
        EXPECT_EQ(session->modal.pending(), 0);
    }
}

TEST_F(MotivoDevolucaoTest, AWeightLossOnceSavedCannotBeClearedButCanBeGiven)
{
    registro();
    altera(9902, [&](TF_MotivoDevolucaoDetalhe& e) {
        EXPECT_TRUE(e.ckbQuebraPeso->checked());
        EXPECT_TRUE(e.ckbQuebraPeso->readOnly());
        ui::testing::click(e.ckbQuebraPeso);
        EXPECT_TRUE(e.ckbQuebraPeso->checked()) << "a click on the fixed box changes nothing";
        ui::testing::click(e.B_Grava);
    });
    EXPECT_EQ(value(QStringLiteral("SELECT quebra_peso FROM talmo_ven.motivo_devolucao_venda "
                                   "WHERE codigo_motivo_devolucao_venda = 9902")),
              QStringLiteral("1"));
    // 9901 is seeded without a weight loss, so its box is still open and the click sets it.
    altera(9901, [&](TF_MotivoDevolucaoDetalhe& e) {
        EXPECT_FALSE(e.ckbQuebraPeso->readOnly());
        ui::testing::click(e.ckbQuebraPeso);
        ui::testing::click(e.B_Grava);
    });
    EXPECT_EQ(value(QStringLiteral("SELECT quebra_peso FROM talmo_ven.motivo_devolucao_venda "
                                   "WHERE codigo_motivo_devolucao_venda = 9901")),
              QStringLiteral("1"));
    // The same row opened again: the value saved a moment ago is now 1, and that fixes the box.
    altera(9901, [&](TF_MotivoDevolucaoDetalhe& e) {
        EXPECT_TRUE(e.ckbQuebraPeso->readOnly());
        e.close();
    });
    // a new row is never fixed, after editing a fixed one
    noDetalhe([&](TF_MotivoDevolucaoDetalhe& e) {
        EXPECT_FALSE(e.ckbQuebraPeso->readOnly());
        // Drops the new row first, so that close() has no change to ask about; no answer is queued
        // for the question.
        e.Cancela();
        e.close();
    });
    ui::testing::click(w->B_Novo);
}

TEST_F(MotivoDevolucaoTest, AReasonMadeInactiveLeavesTheActiveListWhenTheEditorCloses)
{
    registro();
    altera(9901, [&](TF_MotivoDevolucaoDetalhe& e) {
        EXPECT_EQ(e.cbSetor->text(), QStringLiteral("ZZ TRANSPORTE TESTE"));
        ui::testing::click(e.ckbAtivo);
        ui::testing::click(e.B_Grava);
    });
    // 9901 is gone without any new choice in the radio group, so the list was read again after the
    // editor.
    EXPECT_EQ(codigos(), QList<int>{9902});
    escolheLista(1);
    EXPECT_EQ(codigos(), (QList<int>{9901, 9903}));
    // and back: the inactive list is the one read again after the editor
    altera(9903, [&](TF_MotivoDevolucaoDetalhe& e) {
        ui::testing::click(e.ckbAtivo);
        ui::testing::click(e.B_Grava);
    });
    // The choice stays on the inactive list. 9903, just made active, has left it, and 9901 from
    // the step before remains.
    EXPECT_EQ(w->rdgAtivos->itemIndex(), 1);
    EXPECT_EQ(codigos(), QList<int>{9901});
}

TEST_F(MotivoDevolucaoTest, TheCloseQuestionAndTheDelete)
{
    registro();
    // Cancel keeps the editor and the typed text; No drops the change
    altera(9901, [&](TF_MotivoDevolucaoDetalhe& e) {
        ui::testing::typeAndLeave(e.edtDescricao, QStringLiteral("MUDADO"));
        // An answer is queued before the action that raises its question. With Cancel,
        // closeModal() returns false and the handler can go on using the same editor.
        session->dialogs.answer(ui::mrCancel, QStringLiteral("Dados alterados. Deseja gravar o registro?"));
        EXPECT_FALSE(e.closeModal());
        EXPECT_EQ(session->dialogs.messages().size(), 1);
        EXPECT_EQ(e.edtDescricao->text(), QStringLiteral("MUDADO"));
        EXPECT_EQ(campo("DESCRICAO"), QStringLiteral("MUDADO")) << "the register keeps the row in the editor";
        session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados. Deseja gravar o registro?"));
        e.close();
    });
    // Read from the table, since the list alone could not show whether "MUDADO" had been written.
    EXPECT_EQ(value(QStringLiteral("SELECT descricao FROM talmo_ven.motivo_devolucao_venda "
                                   "WHERE codigo_motivo_devolucao_venda = 9901")),
              QStringLiteral("AVARIA TESTE"));
    ASSERT_TRUE(w->Q_MotivoDevolucao->locate(QStringLiteral("CODIGO_MOTIVO_DEVOLUCAO_VENDA"), 9901));
    EXPECT_EQ(campo("DESCRICAO"), QStringLiteral("AVARIA TESTE"));
    // Yes saves
    altera(9901, [&](TF_MotivoDevolucaoDetalhe& e) {
        ui::testing::typeAndLeave(e.edtDescricao, QStringLiteral("AVARIA NO TRANSPORTE"));
        session->dialogs.answer(ui::mrYes, QStringLiteral("Dados alterados. Deseja gravar o registro?"));
        e.close();
    });
    EXPECT_EQ(value(QStringLiteral("SELECT descricao FROM talmo_ven.motivo_devolucao_venda "
                                   "WHERE codigo_motivo_devolucao_venda = 9901")),
              QStringLiteral("AVARIA NO TRANSPORTE"));
    // delete, asked
    ASSERT_TRUE(w->Q_MotivoDevolucao->locate(QStringLiteral("CODIGO_MOTIVO_DEVOLUCAO_VENDA"), 9902));
    // Queued before the click because the question is raised and answered inside it.
    session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
    ui::testing::click(w->B_Exclui);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_ven.motivo_devolucao_venda "
                                   "WHERE codigo_motivo_devolucao_venda = 9902")),
              QStringLiteral("0"));
    EXPECT_EQ(codigos(), QList<int>{9901});
}

} // namespace
