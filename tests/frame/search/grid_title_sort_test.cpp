/*
 * Checks that a click on a grid title sorts the list by rewriting the SQL of the query behind the
 * grid. A test opens a statement through openWith, calls the sort through clickTitle, then
 * compares the rows shown with the text the query now holds. The order is added, replaced,
 * reversed or dropped, while the condition and its parameters must stay, and a statement that
 * fails must leave the old list in place.
 */
#include "frame/search/grid_title_sort.h"
#include "platform/db/data_source.h"
#include "platform/db/mem_table.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/form.h"
#include "platform/ui/grid_column.h"
#include "tests/frame/error_search_fixture.h"

using frame::OrdenaDBGridPorTitulo;

namespace {

// Builds the chain the sort works through: grid, data source, query. The query, source and grid
// pointers are handed to the form and stop being valid once it is reset.
class TitleSortTest : public FrameWindowTest {
protected:
    void SetUp() override
    {
        FrameWindowTest::SetUp();
        // Runs before each test, so the table is kept and just emptied and refilled. ZECA has code
        // 9, beyond the limit of 5 that openWith binds, and would show up if a rewrite lost the
        // condition or its value.
        tests::execSql(QStringLiteral(
            "SET client_min_messages = warning;"
            "CREATE TABLE IF NOT EXISTS ordena_teste (codigo integer, nome varchar(40));"
            "DELETE FROM ordena_teste;"
            "INSERT INTO ordena_teste VALUES (1, 'CARLOS'), (2, 'ANA'), (3, 'DANIEL'), (4, 'BEATRIZ'), (9, 'ZECA')"));
        form = ui::makeForm<ui::Form>();
        query = form->add(new db::Query(QStringLiteral("Q_Lista")));
        source = form->add(new db::DataSource(QStringLiteral("DS_Lista"), query));
        grid = new ui::DBGrid(form.get(), QStringLiteral("DBGrid1"));
        grid->setDataSource(source);
    }
    void TearDown() override
    {
        // The form goes before the base class tears down the session that its query and controls
        // were created under.
        form.reset();
        FrameWindowTest::TearDown();
    }
    void openWith(const QString& sql)
    {
        query->close();
        query->setSql(sql);
        // The parameters follow from the SQL text, so the value can be set only after setSql, and
        // just when the text has :limite.
        if (query->params().findParam(QStringLiteral("limite")))
            query->paramByName(QStringLiteral("limite")).setAsInteger(5);
        query->open();
    }
    QStringList names()
    {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << grid->rowValue(r, QStringLiteral("nome")).toString();
        return out;
    }
    void clickTitle(const QString& field) { OrdenaDBGridPorTitulo(*grid, *grid->columnByField(field)); }

    ui::FormPtr<ui::Form> form;
    db::Query* query = nullptr;
    db::DataSource* source = nullptr;
    ui::DBGrid* grid = nullptr;
};

TEST_F(TitleSortTest, ClicksAlternateAscendingAndDescendingAndKeepConditionAndParameters)
{
    struct Case {
        const char* sql;
        QStringList firstClick; // names after clicking "nome" once
        const char* sqlAfter;
    };
    // The expected texts are exact down to the blanks: the space or line break before "where"
    // stays and the rewrite adds a space of its own, hence two spaces in the first case. A null
    // sqlAfter marks the case that is checked separately, on the column "somewhere".
    const std::vector<Case> cases = {
        {"select codigo, nome from ordena_teste where codigo < :limite",
         {"ANA", "BEATRIZ", "CARLOS", "DANIEL"},
         "select codigo, nome from ordena_teste  where codigo < :limite order by \"nome\" ASC /* ORDER ASC */"},
        // An order of the caller's is replaced.
        {"select codigo, nome from ordena_teste\nwhere codigo < :limite\norder by codigo desc",
         {"ANA", "BEATRIZ", "CARLOS", "DANIEL"},
         "select codigo, nome from ordena_teste\n where codigo < :limite order by \"nome\" ASC /* ORDER ASC */"},
        // Marker lines and a column named like a keyword are not the condition's "where".
        {"select codigo, nome as somewhere from ordena_teste\n/* Clausula WHERE */\nwhere codigo > 1\n"
         "/* Clausula ORDER BY */",
         {},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        openWith(QString::fromUtf8(c.sql));
        if (c.sqlAfter == nullptr) {
            grid->clearColumns();
            grid->addColumn(QStringLiteral("somewhere"));
            clickTitle(QStringLiteral("somewhere"));
            QStringList shown;
            for (int r = 0; r < grid->rowCount(); ++r)
                shown << grid->rowValue(r, QStringLiteral("somewhere")).toString();
            // Codes above 1 sorted by name: CARLOS, code 1, is missing, so the real condition was
            // kept despite the "where" in the column name and in the marker.
            EXPECT_EQ(shown, (QStringList{"ANA", "BEATRIZ", "DANIEL", "ZECA"}));
            EXPECT_TRUE(query->sqlText().endsWith(QStringLiteral(" where codigo > 1\n/* Clausula ORDER BY */ "
                                                                 "order by \"somewhere\" ASC /* ORDER ASC */")))
                << query->sqlText().toStdString();
            grid->clearColumns();
            continue;
        }
        clickTitle(QStringLiteral("nome"));
        EXPECT_EQ(names(), c.firstClick);
        EXPECT_EQ(query->sqlText(), QString::fromUtf8(c.sqlAfter));
        // A second click on the same title reverses the order and a third turns it back.
        clickTitle(QStringLiteral("nome"));
        EXPECT_EQ(names(), (QStringList{"DANIEL", "CARLOS", "BEATRIZ", "ANA"}));
        EXPECT_TRUE(query->sqlText().endsWith(QStringLiteral(" order by \"nome\" DESC /* ORDER DESC */")));
        clickTitle(QStringLiteral("nome"));
        EXPECT_EQ(names(), c.firstClick);
        // Another column starts ascending and takes the place of the old order, so one "order by"
        // remains.
        clickTitle(QStringLiteral("codigo"));
        EXPECT_EQ(names(), (QStringList{"CARLOS", "ANA", "DANIEL", "BEATRIZ"}));
        EXPECT_EQ(query->sqlText().count(QStringLiteral("order by")), 1);
        EXPECT_EQ(query->paramByName(QStringLiteral("limite")).value(), QVariant(qlonglong(5)));
    }
}

// The caller's order names the column alone, without the direction and marker that the sort
// writes. A click on it removes the order instead of reversing it, and the query is open again
// afterwards.
TEST_F(TitleSortTest, AnOrderOfExactlyTheClickedColumnIsDropped)
{
    openWith(QStringLiteral("select codigo, nome from ordena_teste order by \"nome\""));
    clickTitle(QStringLiteral("nome"));
    EXPECT_EQ(query->sqlText(), QStringLiteral("select codigo, nome from ordena_teste "));
    EXPECT_TRUE(query->active());
}

TEST_F(TitleSortTest, AFailingOrderPutsTheOldTextBackAfterTheMessage)
{
    // The order is put at the end, after "limit 3", which PostgreSQL rejects as a syntax error.
    // That makes the reopening fail.
    const QString sql = QStringLiteral("select codigo, nome from ordena_teste where codigo < :limite limit 3");
    openWith(sql);
    // The answer has to be registered before the click, because the message box appears during it.
    session->dialogs.answer(ui::mrOk, QStringLiteral("Erro no filtro!"));
    EXPECT_THROW(clickTitle(QStringLiteral("nome")), ui::Abort);
    ASSERT_EQ(session->dialogs.shown().size(), 1u);
    EXPECT_EQ(session->dialogs.shown()[0].kind, ui::MsgKind::Error);
    EXPECT_EQ(query->sqlText(), sql);
    EXPECT_TRUE(query->active());
    EXPECT_EQ(names(), (QStringList{"CARLOS", "ANA", "DANIEL"}));
}

TEST_F(TitleSortTest, AGridOnAnotherKindOfDatasetIsLeftAlone)
{
    db::MemTable table(QStringLiteral("T"));
    table.addField(QStringLiteral("nome"), db::FieldType::String, 20);
    table.open();
    table.append();
    table.fieldByName(QStringLiteral("nome")).setAsString(QStringLiteral("B"));
    table.post();
    db::DataSource ds(QStringLiteral("DS"), &table);
    grid->setDataSource(&ds);
    EXPECT_NO_THROW(clickTitle(QStringLiteral("nome")));
    EXPECT_TRUE(table.active());
    EXPECT_EQ(table.recordCount(), 1);
    // The grid outlives the local table and data source, so it is pointed back at the fixture's
    // source before they are destroyed.
    grid->setDataSource(source);
}

} // namespace
