/*
 * Checks how a click on a grid title rewrites the ORDER BY of a query, first on bare SQL lines and
 * text, then on a form with a grid and an open query. The table cases fix which lines stay, which
 * are dropped and which markers are added under the two rules. The last test goes from the click
 * through the rewritten SQL to the rows read back, so it also covers the parameter value and the
 * reopening.
 */
#include "frame/bases/tf_consult_form5.h"
#include "frame/search/title_sort.h"
#include "platform/db/data_source.h"
#include "platform/ui/db_grid.h"
#include "tests/frame/base_window_fixture.h"

namespace {

struct SortCase {
    const char* name;
    QStringList sql;
    frame::WhereMarker rule;
    QStringList expected;
};

const QString kOrder = QStringLiteral("ORDER BY \"nome\"");

} // namespace

TEST(TitleSort, MarkerLinesAreRewrittenByEachRule)
{
    const QString select = QStringLiteral("select id, nome from bt_pessoa");
    const QString where = frame::kClausulaWhere;
    const QString order = frame::kClausulaOrderBy;
    // Lines after the last order marker are dropped and lines before it stay. In the third case x
    // stands between two order markers and survives, while y, after the second, gives way to the
    // new ORDER BY.
    const SortCase cases[] = {
        {"existing order is replaced",
         {select, where, order, QStringLiteral("ORDER BY \"id\"")},
         frame::WhereMarker::WhenNoOrderMarker,
         {select, where, order, kOrder}},
        {"no marker: where and order markers appended",
         {select},
         frame::WhereMarker::WhenNoOrderMarker,
         {select, where, order, kOrder}},
        {"the last order marker counts",
         {select, order, QStringLiteral("x"), order, QStringLiteral("y")},
         frame::WhereMarker::WhenNoOrderMarker,
         {select, order, QStringLiteral("x"), order, kOrder}},
        {"a marker on the first line is not looked at",
         {order + QStringLiteral(" ") + select},
         frame::WhereMarker::WhenNoOrderMarker,
         {order + QStringLiteral(" ") + select, where, order, kOrder}},
        {"register rule: order marker without where marker",
         {select, order, QStringLiteral("ORDER BY 1")},
         frame::WhereMarker::WhenTextLacksIt,
         {select, where, order, kOrder}},
        {"register rule: where marker kept once",
         {select, where, QStringLiteral("and id > 0")},
         frame::WhereMarker::WhenTextLacksIt,
         {select, where, QStringLiteral("and id > 0"), order, kOrder}},
    };
    for (const SortCase& c : cases)
        EXPECT_EQ(frame::sortedSqlLines(c.sql, kOrder, c.rule), c.expected) << c.name;
}

TEST(TitleSort, TextRuleKeepsTheHeadOrWrapsTheQuery)
{
    // The marker is spelled out in the input but taken from the constant in the result, so a
    // changed constant would show up here.
    EXPECT_EQ(frame::sortedSqlText(QStringLiteral("select a from t\n/* Clausula ORDER BY */\nORDER BY \"b\""), kOrder),
              (QStringList{QStringLiteral("select a from t"), frame::kClausulaOrderBy, kOrder}));
    // With no marker to cut at, the whole text becomes a derived table and the new order applies
    // to its result.
    EXPECT_EQ(frame::sortedSqlText(QStringLiteral("select a from t"), kOrder),
              (QStringList{QStringLiteral("SELECT * FROM (select a from t) X"), frame::kClausulaOrderBy, kOrder}));
    EXPECT_EQ(frame::quotedField(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

class TitleSortDbTest : public BaseWindowTest { };

TEST_F(TitleSortDbTest, ClickedTitleReordersTheGridsQueryKeepingItsParameters)
{
    // Aaron would sort first by name, but his valor of 5 is below the minimum of 10, so he turns
    // up only if the rewrite loses the parameter.
    addPessoa(1, QStringLiteral("Carla"), 10);
    addPessoa(2, QStringLiteral("Ana"), 20);
    addPessoa(3, QStringLiteral("Bia"), 30);
    addPessoa(4, QStringLiteral("Aaron"), 5);
    ui::FormPtr<frame::TF_Consult_Form5> w(ui::createForm<frame::TF_Consult_Form5>());
    auto* q = w->add(new db::Query(QStringLiteral("Q_Pessoa")));
    q->setSql(QStringList{QStringLiteral("select id, nome from bt_pessoa where valor >= :minimo"),
                          frame::kClausulaWhere, frame::kClausulaOrderBy, QStringLiteral("ORDER BY \"id\"")});
    q->paramByName(QStringLiteral("minimo")).setAsFloat(10);
    db::DataSource ds(QStringLiteral("DS_Pessoa"), q);
    auto* grid = new ui::DBGrid(w.get(), QStringLiteral("DBGrid1"));
    grid->setDataSource(&ds);
    grid->addColumn(QStringLiteral("ID"));
    ui::GridColumn* nome = grid->addColumn(QStringLiteral("NOME"));
    q->open();

    w->CliqueTitulo(nome);
    EXPECT_TRUE(q->active());
    EXPECT_EQ(q->sql().size(), 4);
    EXPECT_EQ(q->sql().last(), QStringLiteral("ORDER BY \"nome\""));
    QStringList names;
    for (q->first(); !q->eof(); q->next())
        names << q->fieldByName(QStringLiteral("nome")).asString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Ana"), QStringLiteral("Bia"), QStringLiteral("Carla")}));
    // ds is destroyed before w, which holds the grid, so the grid has to let go of it first.
    grid->setDataSource(nullptr);
}
