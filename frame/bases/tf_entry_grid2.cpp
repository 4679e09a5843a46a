/*
 * Runs a register window: it opens the main query, sets the buttons by the user's rights, and
 * filters, sorts, prints and refreshes the listing. FormShow keeps the starting statement in
 * SQL_INICIAL_Filtro, which runFilter and AtualizaValueFields build on, so it has to run before
 * them. The last criteria, order and hidden condition are remembered to fill the next filter
 * window. Sorting rewrites the query's text and notes the column in the windows that filter the
 * same query.
 */
#include "frame/bases/tf_entry_grid2.h"
#include "frame/api/filter_windows.h"
#include "frame/api/grid_listing.h"
#include "frame/bases/enter_as_tab.h"
#include "frame/search/title_sort.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/application.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"
#include "platform/ui/wait_cursor.h"
#include <QScopeGuard>

namespace frame {

namespace {

// The sort of the older register base; toggle alternates ascending and descending on one column.
void sortByClause(ui::GridColumn* Column, bool toggle)
{
    ui::WaitCursor wait;
    db::Query* q = queryOfColumn(Column);
    if (!q)
        return;
    const QString quoted = quotedField(Column->field()->fieldName());
    QString direction;
    if (toggle) {
        const QString ascending = QStringLiteral(" ASC /* ORDER ASC */");
        // The direction is read back from the statement itself. A first click on a column adds the
        // ascending clause, a second finds it and turns to descending, and a third no longer finds
        // it and starts at ascending again.
        direction = q->sqlText().contains(QStringLiteral("ORDER BY ") + quoted + ascending)
                        ? QStringLiteral(" DESC /* ORDER DESC */")
                        : ascending;
    }
    reopenSorted(*q, sortedSqlText(q->sqlText(), QStringLiteral("ORDER BY ") + quoted + direction));
    for (ui::Form* f : ui::Application::instance().forms()) {
        // Windows are matched by their query, as a column does not tell which register shows it.
        // Only the quoted field is noted, without the direction, and runFilter later passes it to
        // the filter window as its order.
        if (auto* w = dynamic_cast<TF_EntryGrid2*>(f); w && w->MainTableFiltro == q)
            w->ULTIMO_ORDER_BY_Filtro = quoted;
    }
}

} // namespace

TF_EntryGrid2::TF_EntryGrid2(ui::Form* owner, const QString& name)
    : ui::Form(owner, name)
{
    buildToolBarFrame(this, QStringLiteral("<Inserir um Título>"), false);
    keyPreview = true;
    buildRecordButtons(ToolBar1);
    buildListButtons(this, ToolBar1);
    // Has to follow buildListButtons, which creates this button and B_Print as well as the
    // PopupMenu1 used below.
    B_Sair->setHint(QStringLiteral("Fechar a tela"));
    B_Print->setEnabled(false);
    Permissoes1 = new ui::MenuItem(PopupMenu1, QStringLiteral("Permissoes1"), QStringLiteral("Permissões"));

    onCreate = [this] { FormCreate(); };
    onShow = [this] { FormShow(); };
    onDestroy = [this] { FormDestroy(); };
    onKeyPress = [this](QChar& key) { FormKeyPress(key); };
}

void TF_EntryGrid2::FormShow()
{
    // A descendant may filter another query than the main one; otherwise both pointers name the
    // same query. MainTable must be set by now, since it is used below without a test.
    if (!MainTableFiltro)
        MainTableFiltro = MainTable;
    // Taken before the user can filter or sort, so later filters start from this text. Showing the
    // window again takes the text as it then stands.
    SQL_INICIAL_Filtro = MainTableFiltro->sqlText();
    ui::Application::instance().processMessages();
    readRights();
    B_Novo->setEnabled(!NO_Insert);
    // Without the update right the button stays enabled and changes its caption, because the row
    // can still be viewed.
    B_Altera->setCaption(NO_Update ? QStringLiteral("&Visualiza") : QStringLiteral("&Altera"));
    B_Exclui->setEnabled(!NO_Delete);
    // The menu items copy the buttons' states, so a shortcut cannot reach an action whose button
    // is disabled.
    Novo1->setEnabled(B_Novo->enabled());
    Altera1->setEnabled(B_Altera->enabled());
    Exclui1->setEnabled(B_Exclui->enabled());
    MainTable->readOnReader = true; // a long list never holds up the window's next statement
    MainTable->open();
}

void TF_EntryGrid2::FormDestroy()
{
    if (MainTable)
        MainTable->close();
}

void TF_EntryGrid2::FormKeyPress(QChar& Key)
{
    EnterRules rules;
    // Turns off the moving between grid columns that TCF_Global_Form7 keeps with its default
    // rules.
    rules.gridColumns = false;
    enterAsTab(*this, Key, rules);
}

void TF_EntryGrid2::B_FiltroClick() { runFilter(false, ULTIMA_CONDICAO_EXTRA); }

// Runs the filter hidden with the given condition, whereas B_FiltroClick shows the window and
// passes the condition remembered from the last hidden run.
void TF_EntryGrid2::AplicaFiltro(const QString& Condicao) { runFilter(true, Condicao); }

void TF_EntryGrid2::runFilter(bool oculto, const QString& condicao)
{
    const QString anterior = MainTableFiltro->sqlText();
    ConditionFilterWindow* filter = filtroGlobalCreation().create();
    QString novo, criterio, ordem, extra;
    std::vector<ConditionFilterWindow::ParameterValue> parametros;
    {
        // Releases the filter window at the end of this block, on an exception too. What is needed
        // afterwards is therefore copied into the locals declared above.
        ui::FormPtr<ui::Form> release(&filter->window());
        // The starting statement is handed over, not the current one, which may already hold an
        // earlier filter.
        filter->SQL_MAINTABLE = SQL_INICIAL_Filtro;
        filter->setCriterio(ULTIMO_CRITERIO_Filtro);
        filter->CONDICAO_EXTRA = condicao;
        filter->setOrdem(ULTIMO_ORDER_BY_Filtro);
        novo = filter->Filtro(*MainTableFiltro, oculto);
        // Capped at the size of the value list, so a larger ParametersCount cannot read past its
        // end.
        const int count = std::min<int>(filter->ParametersCount, int(filter->ParametersValues.size()));
        parametros.assign(filter->ParametersValues.begin(), filter->ParametersValues.begin() + count);
        criterio = filter->criterio();
        ordem = filter->ordem();
        extra = filter->CONDICAO_EXTRA;
    }
    if (novo.compare(anterior, Qt::CaseInsensitive) == 0)
        return;
    ULTIMO_CRITERIO_Filtro = criterio;
    ULTIMO_ORDER_BY_Filtro = ordem;
    // Only a hidden run replaces the remembered condition; a run from the button uses it and
    // leaves it alone.
    if (oculto)
        ULTIMA_CONDICAO_EXTRA = extra;
    ui::WaitCursor wait;
    // The query is closed before its text changes, and the values are filled in between setSql and
    // open, because they belong to the new statement's parameters.
    MainTableFiltro->close();
    MainTableFiltro->setSql(novo);
    for (const ConditionFilterWindow::ParameterValue& p : parametros) {
        for (db::Param& param : MainTableFiltro->params().items()) {
            // Names are compared without regard to case, and the loop goes on after a match, so a
            // parameter listed twice gets its value in both places.
            if (param.name.compare(p.name, Qt::CaseInsensitive) == 0) {
                param.dataType = p.dataType;
                param.setValue(p.value);
            }
        }
    }
    MainTableFiltro->open();
}

void TF_EntryGrid2::B_PrintClick()
{
    printGridListing(Grid, cxGridTV, cxGridBandTV, QStringLiteral("Listagem ") + caption(), true);
}

void TF_EntryGrid2::OnCliqueTitulo(ui::GridColumn* Column) { sortByClause(Column, true); }

void OrdenaDBGridClausula(ui::DBGrid*, ui::GridColumn* Column) { sortByClause(Column, false); }

// Reads the current row again from the database and copies the values into the listing without
// reopening it. pChaveUnica names the field that identifies the row; it must exist in MainTable
// and be a column of the starting statement.
void TF_EntryGrid2::AtualizaValueFields(const QString& pChaveUnica)
{
    db::UpdateSql* upd = MainTable->updateObject;
    const QStringList modify = upd ? upd->modifySql : QStringList();
    db::Query refresh(QStringLiteral("Q_AtualizaValueFields"), MainTable->databaseName);
    // The update object gets its own modify statement back, however the refresh ends.
    const auto restore = qScopeGuard([&] {
        if (upd)
            upd->modifySql = modify;
    });
    // The starting statement becomes a subquery, so the key condition works whatever where clause
    // it has. With pChaveUnica "ID" the text ends in ") X WHERE ID = :pChaveUnica".
    refresh.setSql(QStringList{QStringLiteral("SELECT * FROM ( ") + SQL_INICIAL_Filtro + QStringLiteral(" ) X"),
                               QStringLiteral(" WHERE ") + pChaveUnica + QStringLiteral(" = :pChaveUnica")});
    db::Params& mine = MainTable->params();
    db::Params& theirs = refresh.params();
    for (int i = 0; i < theirs.count(); ++i) {
        db::Param& p = theirs[i];
        if (p.name.compare(QStringLiteral("pChaveUnica"), Qt::CaseInsensitive) == 0) {
            const db::Field& key = MainTable->fieldByName(pChaveUnica);
            p.dataType = key.dataType();
            // The key value comes from the row MainTable stands on, so the caller must be on the
            // row to be refreshed.
            p.setValue(key.value());
        } else if (i < mine.count()) {
            // The other parameters come from the inner statement, which stands first in the text,
            // so they are taken from MainTable by position.
            p.dataType = mine[i].dataType;
            p.setValue(mine[i].value());
        }
    }
    refresh.open();
    // When the row is no longer found, the listing keeps its old values.
    if (!refresh.isEmpty()) {
        // For this one apply, the modify statement is replaced by one that sets a column to
        // itself, so the values just read are not written back to the row's own table.
        if (upd)
            upd->modifySql = QStringList{QStringLiteral("UPDATE DUAL SET DUMMY = DUMMY")};
        MainTable->edit();
        std::vector<db::Field*> data;
        // Calculated and lookup fields are left out because they have no column of their own in
        // the result.
        for (db::Field* f : MainTable->fields())
            if (f->fieldKind() == db::FieldKind::Data)
                data.push_back(f);
        // Fields and columns are paired by position, up to the shorter list: with 12 data fields
        // and 10 columns, the first 10 are copied and the last two stay unchanged.
        const int n = std::min<int>(int(data.size()), refresh.fieldCount());
        for (int i = 0; i < n; ++i)
            data[std::size_t(i)]->setValue(refresh.field(i).value());
        MainTable->applyUpdates();
        MainTable->commitUpdates();
    }
}

} // namespace frame
