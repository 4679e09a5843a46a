/*
 * Builds the small table once per test suite and gives the tests a parameterised query over it,
 * plus two readers: the ids a query finds and the table's row count.
 */
#include "tests/frame/filter/filter_fixture.h"
#include "platform/db/query.h"

void FilterFixture::SetUpTestSuite()
{
    BaseWindowTest::SetUpTestSuite();
    tests::execSql(QStringLiteral(
        "drop table if exists frame_filtro_cliente;"
        "create table frame_filtro_cliente (id integer primary key, nome varchar(40), cidade varchar(30),"
        " cadastro timestamp(0), valor numeric(12,2));"
        "insert into frame_filtro_cliente values"
        " (1, 'D''Ávila', 'Curitiba', '2024-01-10 00:00', 10.50),"
        " (2, 'Davila', 'Londrina', '2024-02-20 14:30', 20.00),"
        " (3, 'O''Brien', null, '2024-03-05 08:00', 30.25),"
        " (4, 'Ana Maria', 'Curitiba', '2023-12-31 23:59', 5.00);"));
}

QString FilterFixture::baseSelect()
{
    return QStringLiteral("SELECT id, nome, cidade, cadastro, valor FROM frame_filtro_cliente WHERE id >= :ID_MINIMO");
}

std::unique_ptr<db::Query> FilterFixture::registerQuery(const QStringList& sql)
{
    auto q = std::make_unique<db::Query>(QStringLiteral("MainTable"));
    q->setSql(sql);
    // The parameter needs its value before open runs the SELECT.
    q->paramByName(QStringLiteral("ID_MINIMO")).setAsInteger(1);
    q->open();
    return q;
}

std::vector<int> FilterFixture::ids(db::Query& q)
{
    std::vector<int> out;
    for (q.first(); !q.eof(); q.next())
        out.push_back(int(q.fieldByName(QStringLiteral("id")).asInteger()));
    // Sorted, so results compare as sets whatever order the query has; a test of the order itself
    // must walk the rows. The loop leaves the query at its end.
    std::sort(out.begin(), out.end());
    return out;
}

int FilterFixture::tableRows()
{
    return tests::queryValue(QStringLiteral("select count(*) from frame_filtro_cliente")).toInt();
}
