/*
 * Runs a register window around one cached-update query and keeps its buttons in step with the
 * user's rights and the rows that query holds. The constructor creates datasets, buttons and
 * translations and routes the form's events to virtual handlers; showing the window then opens the
 * kept criteria, reads the rights and opens MainTable. Opening, posting and deleting lead back to
 * Ativa_Desativa_Botoes, which also copies the button states to the menu items. Filtering lends
 * the criteria rows to a filter window and takes them back only on confirmation, while the view's
 * title sort rewrites the query's SQL and reopens it.
 */
#include "frame/bases/tf_entry_grid5.h"
#include "frame/api/filter_windows.h"
#include "frame/api/grid_listing.h"
#include "frame/bases/caption_texts.h"
#include "frame/bases/enter_as_tab.h"
#include "frame/search/title_sort.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/update_sql.h"
#include "platform/ui/application.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/lang_table.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"
#include "platform/ui/wait_cursor.h"
#include <QScopeGuard>

namespace frame {

namespace {

// Empties the target (close and open) and appends a copy of every row of the source, column by position.
void copyCriteria(db::Dataset& source, db::Dataset& target)
{
    target.close();
    target.open();
    // The walk moves the source's own cursor and leaves it past the last row.
    source.first();
    while (!source.eof()) {
        target.append();
        // The smaller count keeps the index valid on both sides: with 5 source and 4 target fields
        // only indexes 0 to 3 are copied. Matching is by position, so both datasets must list
        // their columns in the same order.
        const int n = std::min(source.fieldCount(), target.fieldCount());
        for (int i = 0; i < n; ++i)
            target.field(i).setValue(source.field(i).value());
        target.post();
        source.next();
    }
}

} // namespace

TF_EntryGrid5::TF_EntryGrid5(ui::Form* owner, const QString& name)
    : ui::Form(owner, name)
{
    buildToolBarFrame(this, QStringLiteral("<Inserir um Título>"), false);
    keyPreview = true;

    MainTable = add(new db::Query(QStringLiteral("MainTable"), QStringLiteral("Data_Base")));
    UPD_MainTable = add(new db::UpdateSql(QStringLiteral("UPD_MainTable")));
    MainTable->setCachedUpdates(true);
    MainTable->updateObject = UPD_MainTable;
    MainTable->readOnReader = true; // a long list never holds up the window's next statement
    MainTable->afterOpen = [this](db::Dataset& ds) { MainTableAfterOpen(ds); };
    MainTable->afterPost = [this](db::Dataset& ds) { MainTableAfterPost(ds); };
    MainTable->afterDelete = [this](db::Dataset& ds) { MainTableAfterDelete(ds); };
    DS_MainTable = add(new db::DataSource(QStringLiteral("DS_MainTable"), MainTable));

    Q_Criterio_Filtro2 = add(new db::Query(QStringLiteral("Q_Criterio_Filtro2"), QStringLiteral("Data_base")));
    // The condition 1 = 0 never holds, so the statement yields only the five text columns and no
    // row. That is why closing and reopening this query in copyCriteria leaves it empty.
    Q_Criterio_Filtro2->setSql(db::sqlLines(uR"sql(
        select rpad(' ', 2) conector,
               rpad(' ', 30) campo,
               rpad(' ', 15) operador,
               rpad(' ', 40) valor1,
               rpad(' ', 40) valor2
          from dual
         where 1 = 0
        )sql"));
    UPD_Criterio_Filtro2 = memoryOnlyUpdates(*this, QStringLiteral("UPD_Criterio_Filtro2"));
    Q_Criterio_Filtro2->setCachedUpdates(true);
    Q_Criterio_Filtro2->updateObject = UPD_Criterio_Filtro2;

    buildRecordButtons(ToolBar1);
    B_Localiza = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Localiza"), QStringLiteral("&Localiza"));
    B_Localiza->setHint(QStringLiteral("Localiza um registro"));
    B_Localiza->onClick = [this] { B_LocalizaClick(); };
    B_Pesquisa_Principal =
        new ui::SpeedButton(ToolBar1, QStringLiteral("B_Pesquisa_Principal"), QStringLiteral("&Pesquisa"));
    B_Pesquisa_Principal->setVisible(false);
    B_Pesquisa_Principal->onClick = [this] { B_Pesquisa_PrincipalClick(); };
    buildListButtons(this, ToolBar1);

    siLang_F_EntryGrid5 = new ui::LangTable(this, QStringLiteral("siLang_F_EntryGrid5"));
    addCaptions(*siLang_F_EntryGrid5, {
                                          {"&Novo", "&Nuevo", "&New", {"B_Novo", "Novo1"}},
                                          {"&Altera", "&Edita", "&Edit", {"B_Altera", "Altera1"}},
                                          {"&Exclui", "&Borra", "&Delete", {"B_Exclui", "Exclui1"}},
                                          {"&Localiza", "En&contra", "&Find", {"B_Localiza"}},
                                          {"&Filtro", "&Filtro", "&Filter", {"B_Filtro", "Filtro1"}},
                                          {"&Imprime", "&Imprime", "&Print", {"B_Print", "Imprime1"}},
                                          {"&Sair", "&Salir", "E&xit", {"B_Sair", "Sair1"}},
                                      });
    // B_PrintClick reads this entry by its index 0 to build the listing's title, so the two must
    // stay in step.
    siLang_F_EntryGrid5->addString(0, QStringLiteral("Listagem "), QStringLiteral("Listado"), QStringLiteral("Report"));
    // The first argument selects the language: 1 Portuguese, 2 Spanish, 3 English, the same order
    // as the caption columns above.
    ui::setButtonTexts(1, QStringLiteral("&Sim"), QStringLiteral("&Não"), QStringLiteral("Cancela"),
                       QStringLiteral("OK"));
    ui::setButtonTexts(2, QStringLiteral("&Si"), QStringLiteral("&No"), QStringLiteral("Cancela"),
                       QStringLiteral("OK"));
    ui::setButtonTexts(3, QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("Cancel"),
                       QStringLiteral("OK"));
    ui::setMessageCaptions(1, QStringLiteral("Advertência"), QStringLiteral("Erro"), QStringLiteral("Informação"),
                           QStringLiteral("Confirmação"));
    ui::setMessageCaptions(2, QStringLiteral("Advertência"), QStringLiteral("Error"), QStringLiteral("Informacíon"),
                           QStringLiteral("Confirmação"));
    ui::setMessageCaptions(3, QStringLiteral("Warning"), QStringLiteral("Error"), QStringLiteral("Information"),
                           QStringLiteral("Confirm"));

    // Each lambda calls a virtual method when the event fires, after construction, so a
    // descendant's override is reached without binding it again.
    onCreate = [this] { FormCreate(); };
    onShow = [this] { FormShow(); };
    onClose = [this](ui::CloseAction& action) { FormClose(action); };
    onDestroy = [this] { FormDestroy(); };
    onKeyPress = [this](QChar& key) { FormKeyPress(key); };
}

void TF_EntryGrid5::Ativa_Desativa_Botoes()
{
    // Only the insert right counts here, because a new record needs no current row.
    B_Novo->setEnabled(!NO_Insert);
    const bool rows = MainTable->active() && !MainTable->isEmpty();
    if (rows) {
        if (B_Altera->visible())
            B_Altera->setEnabled(true);
        if (B_Print->visible())
            B_Print->setEnabled(true);
        if (B_Exclui->visible() && !NO_Delete)
            B_Exclui->setEnabled(true);
        // Unlike the other changes, this one ignores visibility: with rows present and NO_Delete
        // set, the test above fails and the button is disabled even when hidden.
        if (NO_Delete)
            B_Exclui->setEnabled(false);
    } else {
        if (B_Altera->visible())
            B_Altera->setEnabled(false);
        if (B_Exclui->visible())
            B_Exclui->setEnabled(false);
        if (B_Print->visible())
            B_Print->setEnabled(false);
    }
    // The menu items copy the final button states, so this must follow the branches above. A
    // hidden button that was skipped there passes on the state it already had.
    Novo1->setEnabled(B_Novo->enabled());
    Altera1->setEnabled(B_Altera->enabled());
    Exclui1->setEnabled(B_Exclui->enabled());
    Imprime1->setEnabled(B_Print->enabled());
}

void TF_EntryGrid5::editFromGrid()
{
    if (!B_Altera->visible() || !B_Altera->enabled() || !MainTable->active() || MainTable->isEmpty())
        return;
    B_Altera->click();
}

void TF_EntryGrid5::FormShow()
{
    Q_Criterio_Filtro2->open();
    // Pending events run here, so a handler they trigger can still find MainTable closed and the
    // rights unread.
    ui::Application::instance().processMessages();
    // The rights must be known before MainTable opens, since its afterOpen hook sets the buttons
    // from NO_Insert and NO_Delete.
    readRights();
    MainTable->open();
    // Repeats what the afterOpen hook does, so the buttons are also right when a descendant
    // overrides MainTableAfterOpen without calling the base.
    Ativa_Desativa_Botoes();
}

// The criteria rows exist only in memory, so they last from one show to the close; MainTable stays
// open until FormDestroy.
void TF_EntryGrid5::FormClose(ui::CloseAction&) { Q_Criterio_Filtro2->close(); }

void TF_EntryGrid5::FormDestroy() { MainTable->close(); }

void TF_EntryGrid5::FormKeyPress(QChar& Key) { enterAsTab(*this, Key, EnterRules{}); }

void TF_EntryGrid5::MainTableAfterOpen(db::Dataset&) { Ativa_Desativa_Botoes(); }

void TF_EntryGrid5::MainTableAfterPost(db::Dataset&) { Ativa_Desativa_Botoes(); }

void TF_EntryGrid5::MainTableAfterDelete(db::Dataset&) { Ativa_Desativa_Botoes(); }

// The base only takes the focus off the active control and searches nothing itself.
void TF_EntryGrid5::B_LocalizaClick() { setActiveControl(nullptr); }

void TF_EntryGrid5::B_FiltroClick()
{
    CriteriaFilterWindow* filter = filtroGlobal2Creation().create(this);
    ui::FormPtr<ui::Form> release(&filter->window());
    F_FiltroGlobal2 = filter;
    // Locals are destroyed in reverse order, so F_FiltroGlobal2 is nulled before release lets go
    // of the window, also when Filtro throws.
    const auto forget = qScopeGuard([this] { F_FiltroGlobal2 = nullptr; });
    copyCriteria(*Q_Criterio_Filtro2, *filter->Q_Criterio);
    filter->Filtro(*MainTable);
    // Without confirmation the kept criteria stay as they were; with it they are replaced as a
    // whole, because the copy empties its target first.
    if (filter->OK)
        copyCriteria(*filter->Q_Criterio, *Q_Criterio_Filtro2);
}

void TF_EntryGrid5::B_PrintClick()
{
    printGridListing(Grid, cxGridTV, cxGridBandTV, siLang_F_EntryGrid5->string(0) + caption(), false);
}

void TF_EntryGrid5::CliqueTitulo(ui::GridColumn* Column) { sortByTitle(Column, WhereMarker::WhenTextLacksIt); }

void TF_EntryGrid5::CliqueTituloCxGrid(ui::GridView* View, ui::GridColumn*)
{
    ui::WaitCursor wait;
    // The sort follows the view's focused column; the column passed as argument is ignored. A view
    // whose dataset is not a db::Query gives null in the cast, and the click then does nothing.
    ui::GridColumn* column = View ? View->focusedColumn() : nullptr;
    auto* q = View ? dynamic_cast<db::Query*>(View->dataSet()) : nullptr;
    if (!column || !q || !column->field())
        return;
    // Read before the marks are cleared below. An unsorted or descending column gives ASC, an
    // ascending one gives DESC, so repeated clicks alternate.
    const bool descending = column->sortOrder() == ui::SortOrder::Ascending;
    const QString orderLine = QStringLiteral("ORDER BY ") + quotedField(column->field()->fieldName())
                              + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    // The marks change only after the query has reopened, so an exception here leaves them showing
    // the previous sort.
    reopenSorted(*q, sortedSqlLines(q->sql(), orderLine, WhereMarker::WhenTextLacksIt));
    for (int i = 0; i < View->columnCount(); ++i)
        View->column(i)->setSortOrder(ui::SortOrder::None);
    column->setSortOrder(descending ? ui::SortOrder::Descending : ui::SortOrder::Ascending);
}

} // namespace frame
