/*
 * Exercises the grid control against live forms: clicks, scrolling, painting, footers and the
 * dataset behind it. The first fixture shows a customer form whose table holds three known rows.
 * The second rebuilds a small database table before each test, and its tests put their own form,
 * query, data source and grid together on top of it. User actions go in through the helpers for
 * clicks, keys and focus, and results are read back from the dataset, from the grid's accessors,
 * from the inner table view or from painted pixels. Grid rows count from 0 and dataset records
 * from 1, so row 1 is record 2.
 */
#include "customer_form.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/color_names.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/support/test_database.h"
#include "ui_session.h"
#include <QCoreApplication>
#include <QDir>
#include <QTableView>
#include <functional>

using namespace ui::testing;

namespace {

class Grid : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The three rows carry three different situations and the values 1500.25, 20 and 30, and
        // the tests below rely on both. first() makes record 1 current, so row 0 is the focused
        // one when a test starts.
        form.reset(ui::createForm<TF_Cliente>());
        form->addRow(1, QStringLiteral("Transportes Alfa"), {}, QStringLiteral("Autorizado"), 1500.25);
        form->addRow(2, QStringLiteral("Beta Cargas"), {}, QStringLiteral("Cancelado"), 20);
        form->addRow(3, QStringLiteral("Gama Logística"), {}, QStringLiteral("Digitação"), 30);
        form->T_Cliente->first();
        activate(*form);
    }

    // Takes a record number counted from 1, while clickCell counts rows from 0: a click on row 1
    // is checked with sel(2).
    int sel(int recNo)
    {
        return form->T_Cliente->valueAt(recNo, form->T_Cliente->fieldByName(QStringLiteral("SEL")).index()).toInt();
    }

    // Declared before the form because members are destroyed in reverse order: the form goes
    // first, while the session still exists.
    UiSession session;
    ui::FormPtr<TF_Cliente> form;
};

TEST_F(Grid, CheckBoxColumnWritesOneAndZero)
{
    ui::GridView* g = form->cxgCliente;
    clickCell(g, 1, form->colSel);
    EXPECT_EQ(sel(2), 1);
    EXPECT_EQ(form->T_Cliente->recNo(), 2) << "the clicked row becomes the current one";
    EXPECT_EQ(form->T_Cliente->state(), db::DatasetState::Browse) << "the tick is posted at once";
    // Row 2 goes from 0 to 1 and row 1 back from 1 to 0, so of the three records the third alone
    // stays ticked. Record 1 has not been touched yet and must still read 0.
    clickCell(g, 2, form->colSel);
    clickCell(g, 1, form->colSel);
    EXPECT_EQ(sel(1), 0);
    EXPECT_EQ(sel(2), 0);
    EXPECT_EQ(sel(3), 1);

    // A field kept out of the update cache is ticked without edit state.
    form->T_Cliente->fieldByName(QStringLiteral("SEL")).noCache = true;
    clickCell(g, 0, form->colSel);
    EXPECT_EQ(sel(1), 1);
    EXPECT_EQ(form->T_Cliente->state(), db::DatasetState::Browse);

    // Rows in grid order and the footer sum read every record.
    QStringList ticked;
    // Records 1 and 3 are ticked by now. Their names must come out in row order, not in the order
    // of the clicks, which ticked record 3 first.
    for (int r = 0; r < g->rowCount(); ++r) {
        if (g->rowValue(r, QStringLiteral("SEL")).toInt() == 1)
            ticked << g->rowValue(r, QStringLiteral("NOME")).toString();
    }
    EXPECT_EQ(ticked, (QStringList{QStringLiteral("Transportes Alfa"), QStringLiteral("Gama Logística")}));
    // 1500.25 + 20 + 30 = 1550.25, shown with a dot for thousands and a comma for decimals.
    EXPECT_EQ(g->footerText(form->colValor), QStringLiteral("1.550,25"));
    EXPECT_EQ(g->rowText(0, form->colValor), QStringLiteral("1.500,25"));
}

TEST_F(Grid, CustomDrawColourAppliesToTheRow)
{
    ui::GridView* g = form->cxgCliente;
    const QColor cancelled = ui::colorFromName(QStringLiteral("clRed"));
    const QColor typed = ui::colorFromName(QStringLiteral("clBlue"));
    g->onCustomDrawCell = [&](ui::CellDraw& cell) {
        // Returning early leaves the background unset, so a selected row shows the style's own
        // highlight whatever its situation is.
        if (cell.selected)
            return;
        const QString s = g->rowValue(cell.row, QStringLiteral("SITUACAO")).toString();
        // An invalid QColor means the handler asks for no colour. "Autorizado" falls through to
        // it.
        cell.background = s == QStringLiteral("Cancelado")   ? cancelled
                          : s == QStringLiteral("Digitação") ? typed
                                                             : QColor();
    };
    // update() merely schedules a repaint. Processing the events lets it happen with the new
    // handler before anything is read.
    g->table()->viewport()->update();
    processEvents();

    EXPECT_EQ(g->cellStyle(1, form->colNome).background, cancelled);
    EXPECT_FALSE(g->cellStyle(0, form->colNome).background.isValid()) << "the focused row keeps the style's look";

    // The colour is what the grid paints: a pixel near the right edge of each cell of the row.
    const QImage shot = grab(g->table()->viewport());
    // Row 1 is the cancelled record and row 2 the typed one. Checking three columns shows that the
    // colour covers the row, not just the column the situation is in.
    for (ui::GridColumn* c : {form->colNome, form->colSituacao, form->colValor}) {
        const QRect r = g->cellRect(1, c);
        EXPECT_EQ(shot.pixelColor(r.right() - 2, r.center().y()), cancelled) << c->fieldName().toStdString();
        EXPECT_EQ(shot.pixelColor(g->cellRect(2, c).right() - 2, g->cellRect(2, c).center().y()), typed);
    }
    // Row 0 is focused, so its colour comes from the style and may differ between platforms. The
    // test asks no more than that it is not the cancelled colour.
    EXPECT_NE(shot.pixelColor(g->cellRect(0, form->colNome).right() - 2, g->cellRect(0, form->colNome).center().y()),
              cancelled);

    // The whole window as a PNG, for a look.
    const QString path = QStringLiteral(CTE_BINARY_DIR "/ui_customer_form.png");
    const QImage window = grab(form.get(), path);
    EXPECT_FALSE(isBlank(window));
    EXPECT_TRUE(QFile::exists(path));
}

// What the grid gives a handler for each cell: whether its row is selected, after every change of the
// selection and of the rows.
TEST_F(Grid, ACellKnowsWhetherItsRowIsSelectedAfterEachChange)
{
    ui::GridView* g = form->cxgCliente;
    g->setMultiSelect(true);
    // Collects the rows whose cells report themselves selected and checks that two columns of a
    // row agree. The check has to be an EXPECT: an ASSERT does a bare return, which does not
    // compile in a lambda that returns a vector.
    const auto selected = [g, this] {
        std::vector<int> rows;
        for (int r = 0; r < g->loadedRowCount(); ++r) {
            const bool name = g->cellStyle(r, form->colNome).selected;
            EXPECT_EQ(g->cellStyle(r, form->colValor).selected, name) << "row " << r;
            if (name)
                rows.push_back(r);
        }
        return rows;
    };
    // The steps run in order on one grid, and each starts from the selection and focus the one
    // before left behind. Moving or removing a step changes what the later ones must expect.
    const struct {
        const char* what;
        std::function<void()> act;
        std::vector<int> rows; // the focused row is always among them
    } steps[] = {
        {"opened", [] {}, {0}},
        {"a row added to the selection", [g] { g->selectRow(2); }, {0, 2}},
        {"another row instead", [g] { g->selectRow(1, false); }, {0, 1}},
        {"the selection cleared", [g] { g->clearSelection(); }, {0}},
        {"the focus moved", [this] { form->T_Cliente->setRecNo(3); }, {2}},
        {"a row added to the list and selected",
         [g, this] {
             form->addRow(4, QStringLiteral("Delta"), {}, QStringLiteral("Autorizado"), 40);
             // Puts the focus on row 2 again whatever addRow made current, so the expected set is
             // the focused row 2 plus the added row 3.
             form->T_Cliente->setRecNo(3);
             g->selectRow(3);
         },
         {2, 3}},
        {"a row filtered out: the last row leaves the selection",
         [g, this] {
             // Rows 1, 2 and 3 are selected before the filter is turned on. It drops ID 2, so IDs
             // 1, 3 and 4 remain as rows 0 to 2, and row 2 must not be reported as selected.
             g->selectRow(1);
             form->T_Cliente->onFilterRecord = [](db::Dataset& d, bool& accept) {
                 accept = d.fieldByName(QStringLiteral("ID")).asInteger() != 2;
             };
             form->T_Cliente->setFiltered(true);
         },
         {0, 1}},
    };
    for (const auto& step : steps) {
        step.act();
        // Compares the whole set, so a row that stays selected by mistake fails the step just as a
        // missing one does.
        EXPECT_EQ(selected(), step.rows) << step.what;
    }
}

} // namespace

namespace {

// A register's list: a cached-updates query whose tick column is computed ("0 sel") and never stored.
class GridOverQuery : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Dropped and created anew for each test, since one of them changes the rows. Each test
        // starts from D, A, D for keys 1, 2, 3.
        tests::execSql(QStringLiteral("drop table if exists ui_cte; create table ui_cte (id_cte bigint primary key, "
                                      "situacao varchar(1)); insert into ui_cte values (1, 'D'), (2, 'A'), (3, 'D')"));
        conn = std::make_unique<db::Connection>(tests::conninfo());
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->bindHandle(conn.get());
    }

    // The database object is bound to the raw pointer of this connection. Being declared second,
    // it is destroyed first, so the connection outlives it.
    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<db::Database> database;
};

TEST_F(GridOverQuery, TickOfAnUncachedColumnLeavesNoUpdatePending)
{
    UiSession session;
    ui::FormPtr<ui::Form> f(ui::createForm<ui::Form>(nullptr, QStringLiteral("F_Lista")));
    auto* MainTable = f->add(new db::Query(QStringLiteral("MainTable")));
    // Not added to the form as the query and the data source are, so the test deletes it itself at
    // the end.
    auto* UPD_MainTable = new db::UpdateSql(QStringLiteral("UPD_MainTable"));
    UPD_MainTable->modifySql = {QStringLiteral("update ui_cte set situacao = :SITUACAO where id_cte = :OLD_ID_CTE")};
    MainTable->updateObject = UPD_MainTable;
    MainTable->setCachedUpdates(true);
    // The tick column is the constant 0 in the statement. There is no table column behind it, so a
    // tick can live in the dataset alone.
    MainTable->setSql(QStringLiteral("select 0 sel, id_cte, situacao from ui_cte order by id_cte"));
    auto* DS_MainTable = f->add(new db::DataSource(QStringLiteral("DS_MainTable"), MainTable));
    auto* grid = new ui::GridView(f.get(), QStringLiteral("cxgCTe"));
    grid->setDataSource(DS_MainTable);
    ui::GridColumn* sel = grid->addColumn(QStringLiteral("SEL"));
    // 1 is the value written for a ticked box and 0 for an empty one.
    sel->setCheckBox(true, 1, 0);
    grid->addColumn(QStringLiteral("ID_CTE"), QStringLiteral("Chave"));
    MainTable->open();
    MainTable->fieldByName(QStringLiteral("SEL")).noCache = true;
    // The register's save checks run before a post: a tick must not run them.
    int posts = 0;
    // Counts the posts that a click sets off. The count is checked before the real edit below,
    // which posts on purpose.
    MainTable->beforePost = [&](db::Dataset&) { ++posts; };
    activate(*f);

    clickCell(grid, 0, sel);
    clickCell(grid, 2, sel);
    EXPECT_EQ(grid->rowValue(0, QStringLiteral("SEL")).toInt(), 1);
    EXPECT_EQ(grid->rowValue(1, QStringLiteral("SEL")).toInt(), 0);
    EXPECT_EQ(grid->rowValue(2, QStringLiteral("SEL")).toInt(), 1);
    EXPECT_FALSE(MainTable->updatesPending());
    EXPECT_EQ(MainTable->state(), db::DatasetState::Browse);
    EXPECT_EQ(posts, 0);

    // A real change next to the ticks is the only one applied: a ticked row keeps what another
    // session stored meanwhile.
    tests::execSql(QStringLiteral("update ui_cte set situacao = 'A' where id_cte = 1"));
    // Record 2 changes from A to C while record 1, ticked, still holds the D it was read with. Had
    // the tick queued an update for record 1, applying it would write that D over the A stored
    // meanwhile.
    MainTable->setRecNo(2);
    MainTable->edit();
    MainTable->fieldByName(QStringLiteral("SITUACAO")).setAsString(QStringLiteral("C"));
    MainTable->post();
    MainTable->applyUpdates();
    MainTable->commitUpdates();
    // A from the other session, C from the edit, D untouched. A pending update for record 1 would
    // give DCD.
    EXPECT_EQ(tests::queryValue(QStringLiteral("select string_agg(situacao, '' order by id_cte) from ui_cte")),
              QStringLiteral("ACD"));
    delete UPD_MainTable;
}

// A field read by name at every cell, and the columns' own fields, follow the statement: the same names at
// other places, a name the statement no longer has.
TEST_F(GridOverQuery, ValuesByNameAndColumnsFollowTheFieldsOfEachStatement)
{
    UiSession session;
    ui::FormPtr<ui::Form> f(ui::createForm<ui::Form>(nullptr, QStringLiteral("F_Nomes")));
    auto* lista = f->add(new db::Query(QStringLiteral("Q_Nomes")));
    auto* ds = f->add(new db::DataSource(QStringLiteral("DS_Nomes"), lista));
    auto* grid = new ui::GridView(f.get(), QStringLiteral("cxgNomes"));
    grid->setDataSource(ds);
    ui::GridColumn* situacao = grid->addColumn(QStringLiteral("SITUACAO"));
    ui::GridColumn* id = grid->addColumn(QStringLiteral("ID_CTE"));
    // From the first statement to the second, situacao moves from place 1 to 0 and id_cte from 0
    // to 2, so a remembered place would read the wrong field. The third changes the values and the
    // number of rows, and the last has no situacao, for which the grid must give empty text.
    const struct {
        const char* sql;
        const char* situacoes; // row by row
        const char* ids;
    } statements[] = {
        {"select id_cte, situacao from ui_cte order by id_cte", "DAD", "123"},
        {"select situacao, 0 sel, id_cte from ui_cte order by id_cte desc", "DAD", "321"},
        {"select id_cte, 'X' || situacao situacao from ui_cte where id_cte > 1 order by id_cte", "XAXD", "23"},
        {"select id_cte from ui_cte order by id_cte", "", "123"},
    };
    // The form is shown before the first statement opens, so the same live grid and columns go
    // through all four.
    activate(*f);
    for (const auto& s : statements) {
        lista->close();
        lista->setSql(QString::fromLatin1(s.sql));
        lista->open();
        QString byName, shown, ids, idsByName;
        for (int r = 0; r < grid->rowCount(); ++r) {
            // the two names asked by turns, and once in another case
            byName += grid->rowValue(r, QStringLiteral("situacao")).toString();
            idsByName += grid->rowValue(r, QStringLiteral("ID_CTE")).toString();
            // Field names match in any case. This holds for the last statement too, where both
            // reads come back empty.
            EXPECT_EQ(grid->rowValue(r, QStringLiteral("Situacao")).toString(),
                      grid->rowValue(r, QStringLiteral("SITUACAO")).toString());
            // rowText goes through the column object and rowValue through a name. Both are
            // collected because each has to find its field again after the statement changes.
            shown += grid->rowText(r, situacao);
            ids += grid->rowText(r, id);
        }
        EXPECT_EQ(byName, QLatin1String(s.situacoes)) << s.sql;
        EXPECT_EQ(shown, QLatin1String(s.situacoes)) << s.sql;
        EXPECT_EQ(idsByName, QLatin1String(s.ids)) << s.sql;
        EXPECT_EQ(ids, QLatin1String(s.ids)) << s.sql;
        // A name that none of the statements has gives an invalid value instead of an error.
        EXPECT_FALSE(grid->rowValue(0, QStringLiteral("NENHUM")).isValid());
    }
}

TEST_F(GridOverQuery, RowsArriveAsTheViewScrollsWhileRoutinesSeeThemAll)
{
    tests::execSql(
        QStringLiteral("drop table if exists ui_big; create table ui_big (id bigint primary key, nome varchar(20)); "
                       "insert into ui_big select g, 'linha ' || g from generate_series(1, 5000) g"));
    UiSession session;
    ui::FormPtr<ui::Form> f(ui::createForm<ui::Form>(nullptr, QStringLiteral("F_Grande")));
    auto* lista = f->add(new db::Query(QStringLiteral("Q_Lista")));
    lista->setSql(QStringLiteral("select id, nome from ui_big order by id"));
    auto* ds = f->add(new db::DataSource(QStringLiteral("DS_Lista"), lista));
    auto* grid = new ui::GridView(f.get(), QStringLiteral("cxgLista"));
    grid->setDataSource(ds);
    grid->addColumn(QStringLiteral("ID"));
    grid->addColumn(QStringLiteral("NOME"));
    lista->open();
    activate(*f);
    auto* view = grid->findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    // Asks the view's model, not the grid: grid->rowCount() reads the whole list and would spoil
    // the check that opening read just a part.
    const int shown = view->model()->rowCount();
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 5000) << "the open read a screenful, not the list";
    EXPECT_TRUE(view->model()->canFetchMore({}));
    // The limit of 50 rounds turns a view that stops making progress into a failed count below
    // instead of an endless loop. It also asks for about 100 rows a round on average.
    for (int i = 0; i < 50 && view->model()->canFetchMore({}); ++i) {
        view->scrollToBottom();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(view->model()->rowCount(), 5000);
    EXPECT_EQ(grid->rowValue(4999, QStringLiteral("NOME")).toString(), QStringLiteral("linha 5000"));

    // reopened: the grid's own count reads every row, the view learns them
    lista->close();
    lista->open();
    // Must come before grid->rowCount() on the next line, which loads the rest.
    EXPECT_LT(view->model()->rowCount(), 5000);
    EXPECT_EQ(grid->rowCount(), 5000);
    // Row 4000 counted from 0 is record 4001, and the ids run from 1 without gaps.
    grid->setFocusedRow(4000);
    EXPECT_EQ(lista->fieldByName(QStringLiteral("ID")).asInteger(), 4001);
}

} // namespace

TEST_F(GridOverQuery, FooterSumsOfDecimalColumnsAreExact)
{
    // 0.7 + 0.1 + 0.005 in doubles is 0.80499999999999994, shown 0,80
    tests::execSql(QStringLiteral("drop table if exists ui_valor; create table ui_valor (id bigint primary key, "
                                  "valor numeric(15,3)); insert into ui_valor values (1, 0.700), (2, 0.100), "
                                  "(3, 0.005), (4, null)"));
    UiSession session;
    ui::FormPtr<ui::Form> f(ui::createForm<ui::Form>(nullptr, QStringLiteral("F_Valores")));
    auto* lista = f->add(new db::Query(QStringLiteral("Q_Valores")));
    lista->setSql(QStringLiteral("select id, valor from ui_valor order by id"));
    auto* ds = f->add(new db::DataSource(QStringLiteral("DS_Valores"), lista));
    auto* grid = new ui::GridView(f.get(), QStringLiteral("cxgValores"));
    grid->setDataSource(ds);
    ui::GridColumn* valor = grid->addColumn(QStringLiteral("VALOR"));
    lista->open();
    activate(*f);
    // The exact sum 0.805 rounds to 0,81 and the minimum 0.005 to 0,01. The null row counts for
    // nothing: taken as zero it would make the minimum 0,00, and Count would show 4.
    const struct {
        ui::FooterKind kind;
        const char* shown;
    } casos[] = {
        {ui::FooterKind::Sum, "0,81"},
        {ui::FooterKind::Min, "0,01"},
        {ui::FooterKind::Max, "0,70"},
        {ui::FooterKind::Count, "3"},
    };
    for (const auto& c : casos) {
        // Count gets an empty format, as two decimals make no sense for a number of rows.
        valor->setFooter(c.kind, c.kind == ui::FooterKind::Count ? QString() : QStringLiteral(",0.00"));
        EXPECT_EQ(grid->footerText(valor), QLatin1String(c.shown)) << int(c.kind);
    }
}

namespace {

TEST_F(Grid, TabLeavesAListGridThatEditsNoCell)
{
    ui::GridView* g = form->cxgCliente;
    focus(g);
    // Without this check the test could pass for a grid that never had the focus.
    ASSERT_TRUE(g->focused());
    const int linha = form->T_Cliente->recNo();
    pressKey(ui::VK_TAB);
    EXPECT_FALSE(g->focused()) << "Tab walked the cells";
    EXPECT_EQ(form->T_Cliente->recNo(), linha);
}

} // namespace

namespace {

TEST_F(Grid, ColumnExitThenEnterWhenTheUserChangesColumn)
{
    ui::GridView* g = form->cxgCliente;
    QStringList eventos;
    g->onColExit = [&](ui::GridColumn& c) { eventos << QStringLiteral("sai ") + c.fieldName(); };
    g->onColEnter = [&](ui::GridColumn& c) { eventos << QStringLiteral("entra ") + c.fieldName(); };
    // Brings the focus to a known column. Whatever events this first click raises are thrown away
    // before the real checks.
    clickCell(g, 0, form->colNome);
    eventos.clear();
    clickCell(g, 1, form->colNome);
    EXPECT_EQ(eventos, QStringList()) << "another row of the same column";
    clickCell(g, 1, form->colValor);
    // The exit of the old column has to be reported before the entry of the new one, even though
    // the click is on the same row.
    EXPECT_EQ(eventos, (QStringList{QStringLiteral("sai NOME"), QStringLiteral("entra VALOR")}));
    eventos.clear();
    // The index moves back by one from the VALOR column, a real change of column, and still
    // neither handler may run.
    g->setSelectedIndex(g->selectedIndex() - 1);
    EXPECT_EQ(eventos, QStringList()) << "a column chosen by code";
}

} // namespace
