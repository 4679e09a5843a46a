/*
 * Checks how parameter names are found in SQL text, how the text is rewritten with numbered
 * placeholders, and how parameters keep their values and types. One parameterised test runs both
 * the name search and the rewriting over each statement, so the two have to agree on what counts
 * as a parameter. The remaining tests cover text that never ends its quote or comment, and the
 * list's rules for names, nulls and types.
 */
#include "platform/db/errors.h"
#include "platform/db/params.h"
#include <gtest/gtest.h>

namespace {

// The names list has one entry per occurrence, in text order and with its spelling kept, so its
// first entry belongs to $1, the second to $2. A repeated :x therefore gives two entries and two
// placeholders.
struct ParseCase {
    const char* sql;
    std::vector<QString> names;
    const char* substituted;
};

class ParseParams : public ::testing::TestWithParam<ParseCase> { };

TEST_P(ParseParams, NamesInOrderAndPositionalText)
{
    const ParseCase& c = GetParam();
    EXPECT_EQ(db::parseParams(QString::fromUtf8(c.sql)), c.names) << c.sql;
    EXPECT_EQ(db::substituteParams(QString::fromUtf8(c.sql)), QString::fromUtf8(c.substituted)) << c.sql;
}

// The cases follow PostgreSQL's lexical rules. Block comments nest, so the text after the inner
// PRG comment is still comment; a doubled quote stays inside the string; and in an E string the
// backslash keeps the next quote from ending it, so :q is text.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseParams,
    ::testing::Values(
        ParseCase{"select * from t where a = :a and b = :B", {"a", "B"}, "select * from t where a = $1 and b = $2"},
        ParseCase{"select :x, :x from dual", {"x", "x"}, "select $1, $2 from dual"},
        ParseCase{"select a::int, :p::numeric from t", {"p"}, "select a::int, $1::numeric from t"},
        ParseCase{"select 'a:b', ':c' || :d from t", {"d"}, "select 'a:b', ':c' || $1 from t"},
        ParseCase{"select 'it''s :no' from t where x = :yes", {"yes"}, "select 'it''s :no' from t where x = $1"},
        ParseCase{
            "select 1 -- where a = :a\nfrom t where b = :b", {"b"}, "select 1 -- where a = :a\nfrom t where b = $1"},
        ParseCase{"select 1 /* ::x and :y */ from t", {}, "select 1 /* ::x and :y */ from t"},
        ParseCase{"select 1 /*A(R) /*PRG*/ and c = ::c A(R)*/ where d = :d",
                  {"d"},
                  "select 1 /*A(R) /*PRG*/ and c = ::c A(R)*/ where d = $1"},
        ParseCase{"select \"Col:x\" from t where k = :k_1", {"k_1"}, "select \"Col:x\" from t where k = $1"},
        ParseCase{"SELECT F FROM T WHERE K = :1", {"1"}, "SELECT F FROM T WHERE K = $1"},
        ParseCase{"select $$ :in $$, :out", {"out"}, "select $$ :in $$, $1"},
        ParseCase{"select E'\\' :q' , :r", {"r"}, "select E'\\' :q' , $1"},
        ParseCase{"begin x := :v; end;", {"v"}, "begin x := $1; end;"},
        ParseCase{"select to_char(d, 'hh24:mi') from t", {}, "select to_char(d, 'hh24:mi') from t"}));

TEST(ParseParamsErrors, UnterminatedQuoteOrCommentIsReported)
{
    // The fourth text closes only its inner comment, which leaves the outer one open.
    for (const char* sql : {"select 'abc from t where a = :a", "select 1 /* where a = :a", "select \"abc from t",
                            "select 1 /* a /* b */ from t", "select $$ abc"}) {
        try {
            db::parseParams(QString::fromUtf8(sql));
            ADD_FAILURE() << "no error for " << sql;
        } catch (const db::DatabaseError& e) {
            EXPECT_TRUE(e.message().startsWith(QLatin1String("Unterminated"))) << e.message().toStdString();
        }
    }
}

TEST(ParamsList, ByNameIgnoresCaseAndUnknownNameIsNamed)
{
    db::Params ps;
    ps.add(db::Param(QStringLiteral("ID_CTE")));
    ps.add(db::Param(QStringLiteral("x")));
    ps.add(db::Param(QStringLiteral("id_cte")));
    ps.paramByName(QStringLiteral("Id_Cte")).setAsInteger(5);
    EXPECT_EQ(ps[0].asInteger(), 5);
    // paramByName gives the first entry of that name, so the later duplicate is still unbound
    // here; setValue below reaches that one as well.
    EXPECT_FALSE(ps[2].bound);
    ps.setValue(QStringLiteral("ID_CTE"), 7);
    EXPECT_EQ(ps[2].value().toInt(), 7);
    try {
        ps.paramByName(QStringLiteral("nope"));
        FAIL();
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Parameter 'nope' not found"));
    }
}

TEST(ParamsList, EmptyTextIsNullAndTypedSettersSetTheType)
{
    db::Param p(QStringLiteral("a"));
    p.setAsString(QString());
    EXPECT_TRUE(p.isNull());
    // A null that was assigned counts as bound, which keeps it apart from a parameter that never
    // got a value.
    EXPECT_TRUE(p.bound);
    EXPECT_EQ(p.dataType, db::FieldType::String);
    p.setAsFloat(2.5);
    EXPECT_EQ(p.dataType, db::FieldType::Float);
    // Text made from a number uses the decimal comma.
    EXPECT_EQ(p.asString(), QStringLiteral("2,5"));
    p.setAsDate(QDate(2024, 12, 15));
    EXPECT_EQ(p.asDateTime(), QDateTime(QDate(2024, 12, 15), QTime(0, 0)));
}

} // namespace
