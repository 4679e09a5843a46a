// The detail lists of the editor: the list actions (buttons, popup keys, double click) with the CTe saved
// first where the list says so and a dialog that stores its rows itself; and the cargo row a complement's
// deletion takes from the editor's list.
#include "cte/editor/detail_list.h"
#include "frame/bases/tf_detail_grid5.h"
#include "frame/routines/database_routines.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/keys.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/editor/cte_editor_fixture.h"

using namespace ui::testing;

namespace {

class CteEditorListsTest : public CteEditorTest {
protected:
    static QString stored(qint64 id, const QString& column)
    {
        return value(QStringLiteral("SELECT %1 FROM talmo_fis.cte WHERE id_cte = %2").arg(column).arg(id));
    }
};

// A cargo list as its own work will make it: buttons and grid on the cargo page, the list's statements,
// and a dialog of the editor base that stores each row in its own transaction.
TEST_F(CteEditorListsTest, ListActionsSaveTheCteFirstWhereTheListSaysAndDoNothingWhileTheirButtonIsDisabled)
{
    auto w = openRegister();
    db::UpdateSql cargoStatements(QStringLiteral("UPD_CteCarga"));
    cargoStatements.insertSql = {
        QStringLiteral("INSERT INTO talmo_fis.cte_carga (id_cte_carga, id_cte, codigo_unidade_medida, quantidade) "
                       "VALUES (:ID_CTE_CARGA, :ID_CTE, :CODIGO_UNIDADE_MEDIDA, :QUANTIDADE)")};
    cargoStatements.deleteSql = {
        QStringLiteral("DELETE FROM talmo_fis.cte_carga WHERE id_cte_carga = :OLD_ID_CTE_CARGA")};
    auto dialog = ui::makeForm<frame::TF_DetailGrid5>(nullptr, QStringLiteral("F_CargaTeste"));
    int alteracoes = 0;
    qint64 id = 0;
    const auto typeCargo = [this](const QString& unidade) {
        session->modal.once<frame::TF_DetailGrid5>([unidade](frame::TF_DetailGrid5& d) {
            db::Query& q = *d.MainTable;
            q.fieldByName(QStringLiteral("ID_CTE_CARGA"))
                .setValue(qint64(frame::ProximoValorSequencia(QStringLiteral("talmo_fis.sq_cte_carga"))));
            q.fieldByName(QStringLiteral("ID_CTE")).setValue(q.paramByName(QStringLiteral("ID_CTE")).value());
            q.fieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).setAsString(unidade);
            q.fieldByName(QStringLiteral("QUANTIDADE")).setAsInteger(10);
            d.B_Grava->click();
        });
    };

    novo(*w, [&](cte::TF_CteDetalhe& ed) {
        id = field(ed, "ID_CTE").asInteger();
        ed.Q_CteCarga->updateObject = &cargoStatements;
        auto* inserir = new ui::SpeedButton(ed.tbsCarga, QStringLiteral("btnInserirCarga"), QStringLiteral("Inserir"));
        auto* alterar = new ui::SpeedButton(ed.tbsCarga, QStringLiteral("btnAlterarCarga"), QStringLiteral("Alterar"));
        auto* excluir = new ui::SpeedButton(ed.tbsCarga, QStringLiteral("btnExcluirCarga"), QStringLiteral("Excluir"));
        auto* grade = new ui::GridView(ed.tbsCarga, QStringLiteral("grdCarga"));
        grade->setDataSource(ed.DS_CteCarga);
        grade->setEditing(false);
        auto* lista =
            new cte::DetailList(ed, {inserir, alterar, excluir}, cte::DetailList::Insert | cte::DetailList::Delete);
        lista->attachGrid(grade, QStringLiteral("ppCarga"));
        lista->onInsert = [&] { dialog->NovoRegistro(ed.Q_CteCarga); };
        lista->onAlter = [&] { ++alteracoes; };
        lista->onDelete = [&] {
            session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
            dialog->ExcluiRegistro(ed.Q_CteCarga, true, ui::mrNo);
        };
        selectPage(ed.tbsCteNormal);
        processEvents();

        // a disabled button: neither the CTe nor a dialog
        inserir->setEnabled(false);
        lista->insert();
        EXPECT_EQ(count(QStringLiteral("talmo_fis.cte")), 0);
        inserir->setEnabled(true);

        // insert: the CTe is stored first and left in edit; the dialog stores its row
        typeCargo(QStringLiteral("01"));
        click(inserir);
        EXPECT_EQ(count(QStringLiteral("talmo_fis.cte WHERE id_cte = %1").arg(id)), 1);
        EXPECT_EQ(ed.MainTable->state(), db::DatasetState::Edit);
        EXPECT_EQ(
            count(QStringLiteral("talmo_fis.cte_carga WHERE id_cte = %1 AND codigo_unidade_medida = '01'").arg(id)), 1);
        EXPECT_FALSE(ed.Q_CteCarga->updatesPending());

        // Ins on the grid is the same insert
        typeCargo(QStringLiteral("03"));
        focus(grade);
        pressKey(ui::VK_INSERT);
        EXPECT_EQ(count(QStringLiteral("talmo_fis.cte_carga WHERE id_cte = %1").arg(id)), 2);

        // alter (double click, Enter) does not save the CTe first; delete (Ctrl+Del) does
        field(ed, "PRODUTO_PREDOMINANTE").setAsString(QStringLiteral("MILHO"));
        doubleClickCell(grade, 0, grade->column(0));
        focus(grade);
        pressKey(ui::VK_RETURN);
        EXPECT_EQ(alteracoes, 2);
        EXPECT_EQ(stored(id, QStringLiteral("coalesce(produto_predominante, '-')")), QStringLiteral("-"));
        pressKey(ui::VK_DELETE, ui::ssCtrl);
        EXPECT_EQ(stored(id, QStringLiteral("produto_predominante")), QStringLiteral("MILHO"));
        EXPECT_EQ(count(QStringLiteral("talmo_fis.cte_carga WHERE id_cte = %1").arg(id)), 1);
        EXPECT_EQ(ed.MainTable->state(), db::DatasetState::Edit);
        ed.Q_CteCarga->updateObject = nullptr;
        closeEditor(ed);
    });
    EXPECT_EQ(session->modal.shown(), (QStringList{QStringLiteral("TF_CteDetalhe"), QStringLiteral("TF_DetailGrid5"),
                                                   QStringLiteral("TF_DetailGrid5")}));
}

// The editor's cargo list belongs to the CTe it showed last; deleting a complement CTe drops that list's
// current row from its cache and writes nothing of it, while the database takes the complement's cargo.
TEST_F(CteEditorListsTest, DeletingAComplementDropsTheEditorsCurrentCargoRowAndWritesNothingElse)
{
    addCte(9801);
    addCte(9802, {{QStringLiteral("tipo_cte"), QStringLiteral("1")},
                  {QStringLiteral("numero_documento"), QStringLiteral("2")}});
    addCte(9803, {{QStringLiteral("numero_documento"), QStringLiteral("3")}});
    exec(QStringLiteral("INSERT INTO talmo_fis.cte_carga (id_cte_carga, id_cte, codigo_unidade_medida, quantidade) "
                        "VALUES (1, 9801, '01', 10), (2, 9801, '03', 5), (3, 9802, '01', 7), (4, 9803, '01', 1)"));
    auto w = openRegister();
    altera(*w, 9801, [&](cte::TF_CteDetalhe& ed) {
        EXPECT_EQ(ed.Q_CteCarga->recordCount(), 2);
        closeEditor(ed);
    });
    db::Query& carga = *w->F_CteDetalhe->Q_CteCarga;
    const qint64 atual = carga.fieldByName(QStringLiteral("ID_CTE_CARGA")).asInteger();

    // a normal CTe leaves the list alone
    gotoCte(*w, 9803);
    session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
    click(w->B_Exclui);
    EXPECT_EQ(count(QStringLiteral("talmo_fis.cte WHERE id_cte = 9803")), 0);
    EXPECT_EQ(carga.recordCount(), 2);
    EXPECT_FALSE(carga.updatesPending());

    gotoCte(*w, 9802);
    session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
    click(w->B_Exclui);
    EXPECT_EQ(count(QStringLiteral("talmo_fis.cte WHERE id_cte = 9802")), 0);
    EXPECT_EQ(count(QStringLiteral("talmo_fis.cte_carga WHERE id_cte = 9802")), 0);
    EXPECT_EQ(carga.recordCount(), 1);
    EXPECT_TRUE(carga.updatesPending());
    EXPECT_NE(carga.fieldByName(QStringLiteral("ID_CTE_CARGA")).asInteger(), atual);
    // the shown CTe's cargo is stored as it was
    EXPECT_EQ(count(QStringLiteral("talmo_fis.cte_carga WHERE id_cte = 9801")), 2);
    // the next show reads the list again
    altera(*w, 9801, [&](cte::TF_CteDetalhe& ed) {
        EXPECT_EQ(ed.Q_CteCarga->recordCount(), 2);
        EXPECT_FALSE(ed.Q_CteCarga->updatesPending());
        closeEditor(ed);
    });
}

} // namespace
