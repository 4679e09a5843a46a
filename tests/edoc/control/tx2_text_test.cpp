/*
 * Runs small SELECTs over a real connection and checks the text that edoc::gerarLinhasTX2 makes of
 * a query's current row, one name=value line per column that has a value. The last column is a key
 * and is left out. Table-driven cases go through linesOf, which opens a query and returns its
 * lines. Two more tests keep the query and the list themselves, to watch the cursor, the appending
 * and the line ends of textoTX2. The fixture binds a new connection to "Data_Base" before each
 * test, because the queries need it when they open.
 */
#include "edoc/control/tx2_text.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "tests/support/test_database.h"
#include <gtest/gtest.h>
#include <memory>

namespace {

class Tx2TextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = std::make_unique<db::Connection>(tests::conninfo());
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->bindHandle(conn.get());
    }
    void TearDown() override
    {
        // The database holds the connection's handle, so it goes first.
        database.reset();
        conn.reset();
    }
    // The query is opened and not moved, so the lines are those of its first row.
    QStringList linesOf(const QString& sql)
    {
        db::Query q;
        q.setSql(sql);
        q.open();
        QStringList lines;
        edoc::gerarLinhasTX2(lines, q);
        return lines;
    }

    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<db::Database> database;
};

// The name is also the suffix of the generated test, so it must be unique and made of letters,
// digits or underscores.
struct LinesCase {
    const char* name;
    const char* sql;
    QStringList expected;
};

// GoogleTest finds this overload by itself and shows the case's name instead of its raw bytes.
void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class Tx2Lines : public Tx2TextTest, public ::testing::WithParamInterface<LinesCase> { };

TEST_P(Tx2Lines, WritesTheFieldsOfTheRowButTheKey)
{
    EXPECT_EQ(linesOf(QString::fromUtf8(GetParam().sql)), GetParam().expected);
}

// The key is known by its place, not its name: "versao_2" alone is last and gives no line, while
// ID_CTE_VEICULO is skipped though it looks like a field. NULL drops the line, but blanks keep
// "xObs_87=". Numbers lose trailing zeros: 5.50 gives 5.5 and 5.00 gives 5.
INSTANTIATE_TEST_SUITE_P(
    Rows, Tx2Lines,
    ::testing::Values(
        LinesCase{"OneColumnIsTheKey", R"(SELECT 'x' AS "versao_2")", {}},
        LinesCase{"TwoColumns", R"(SELECT '4.00' AS "versao_2", 7 AS id_cte)", {"versao_2=4.00"}},
        LinesCase{"NullWritesNothing", R"(SELECT NULL::text AS "a_1", 'b' AS "b_2", 0 AS chave)", {"b_2=b"}},
        LinesCase{"BlankWritesTheName", R"(SELECT '   ' AS "xObs_87", 0 AS chave)", {"xObs_87="}},
        LinesCase{"LinesJoinedAndTrimmed",
                  "SELECT E'  primeira \\r\\n\\n  segunda\\t\\n' AS \"xObs_87\", 0 AS chave",
                  {"xObs_87=primeira  segunda"}},
        LinesCase{"KeyLikeAFieldIsNotWritten",
                  R"(SELECT 'PLACA' AS "xCampo_89", 12 AS "ID_CTE_VEICULO")",
                  {"xCampo_89=PLACA"}},
        LinesCase{"SameNameTwice",
                  R"(SELECT 'A' AS "xNome_97", 'B' AS "xNome_97", 0 AS chave)",
                  {"xNome_97=A", "xNome_97=B"}},
        LinesCase{
            "Numbers",
            R"(SELECT 5 AS "n_1", 5.5 AS "n_2", CAST(5.50 AS numeric(15,2)) AS "n_3", CAST(5.00 AS numeric(15,2)) AS "n_4",
                            CAST(1234567.25 AS numeric(15,2)) AS "n_5", CAST(-0.5 AS double precision) AS "n_6",
                            CAST(123456789012 AS bigint) AS "n_7", 0 AS chave)",
            {"n_1=5", "n_2=5.5", "n_3=5.5", "n_4=5", "n_5=1234567.25", "n_6=-0.5", "n_7=123456789012"}}),
    [](const ::testing::TestParamInfo<LinesCase>& info) { return std::string(info.param.name); });

// One next() moves from row 1 to row 2; both calls then write n_1=2, and the following next()
// reaches 3, so writing lines does not move the query.
TEST_F(Tx2TextTest, TheCursorStaysOnItsRow)
{
    db::Query q;
    q.setSql(QStringLiteral(R"(SELECT g AS "n_1", 0 AS chave FROM generate_series(1, 3) g ORDER BY g)"));
    q.open();
    q.next();
    QStringList lines;
    edoc::gerarLinhasTX2(lines, q);
    edoc::gerarLinhasTX2(lines, q);
    EXPECT_EQ(lines, (QStringList{"n_1=2", "n_1=2"}));
    EXPECT_EQ(q.fieldByName(QStringLiteral("n_1")).asInteger(), 2);
    q.next();
    EXPECT_EQ(q.fieldByName(QStringLiteral("n_1")).asInteger(), 3);
}

// The line already in the list stays first. Every line ends in CR LF, the last one too, and an
// empty list gives an empty text.
TEST_F(Tx2TextTest, LinesAreAppendedAndHandedOnWithCrLf)
{
    QStringList lines{QStringLiteral("incluirCTe")};
    db::Query q;
    q.setSql(QStringLiteral(R"(SELECT 'x' AS "a_1", 0 AS chave)"));
    q.open();
    edoc::gerarLinhasTX2(lines, q);
    lines << QStringLiteral("salvarCTe");
    EXPECT_EQ(edoc::textoTX2(lines), QStringLiteral("incluirCTe\r\na_1=x\r\nsalvarCTe\r\n"));
    EXPECT_EQ(edoc::textoTX2({}), QString());
}

} // namespace
