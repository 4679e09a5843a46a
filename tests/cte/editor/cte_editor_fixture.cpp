/*
 * Opens the CTe editor through the register's buttons. novo and altera queue a handler for the
 * editor's modal window before they click, so the test's action runs while that window is shown.
 * SetUpTestSuite calls the base setup each time but inserts the category rows once per process.
 */
#include "tests/cte/editor/cte_editor_fixture.h"
#include "platform/ui/speed_button.h"

void CteEditorTest::SetUpTestSuite()
{
    CteTest::SetUpTestSuite();
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    tests::execSql(QStringLiteral(R"SQL(
INSERT INTO talmo_fis.categoria_cte (id_categoria_cte, descricao, gerar_contas_receber, gerar_conta_corrente_entidade)
VALUES (901, 'GERA RECEBER', 1, 0), (902, 'SUBCONTRATACAO', 0, 1), (903, 'AMBAS', 1, 1), (904, 'NENHUMA', 0, 0);
)SQL"));
}

void CteEditorTest::novo(cte::TF_Cte& w, Action act)
{
    session->modal.once<cte::TF_CteDetalhe>([act = std::move(act)](cte::TF_CteDetalhe& ed) {
        makeSaveable(*ed.MainTable);
        act(ed);
    });
    w.B_Novo->click();
}

void CteEditorTest::altera(cte::TF_Cte& w, qint64 id, Action act)
{
    // The list must stand on the CTe before the click, because B_Altera is given no id.
    gotoCte(w, id);
    session->modal.once<cte::TF_CteDetalhe>(std::move(act));
    w.B_Altera->click();
}

void CteEditorTest::closeEditor(cte::TF_CteDetalhe& ed)
{
    if (ed.MainTable->state() != db::DatasetState::Browse)
        ed.MainTable->cancel();
    ed.close();
}

db::Field& CteEditorTest::field(cte::TF_CteDetalhe& ed, const char* name)
{
    return ed.MainTable->fieldByName(QLatin1String(name));
}

int CteEditorTest::count(const QString& sqlFromWhere)
{
    return value(QStringLiteral("SELECT count(*) FROM ") + sqlFromWhere).toInt();
}
