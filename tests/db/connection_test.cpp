/*
 * Runs db::Connection against a live PostgreSQL server and checks session setup, the conversion of
 * bound parameters and result columns, number text under a foreign locale, the one accepted update
 * of dual, and the parts of a db::DatabaseError. The tests work on the fixture's conn, directly or
 * through its exec and value helpers. Tables are dropped if present and then created by the test
 * that needs them, so an earlier run leaves nothing that matters.
 */
#include "db_fixture.h"
#include <QLocale>
#include <clocale>

namespace {

using ConnectionTest = DbTest;

TEST_F(ConnectionTest, EverySessionGetsTheSearchPathWithOrafce)
{
    EXPECT_EQ(value("show search_path"), QStringLiteral("\"$user\", public, oracle"));
    EXPECT_EQ(value("select dummy from dual"), QStringLiteral("X"));
}

TEST_F(ConnectionTest, TypedValuesRoundTrip)
{
    exec("drop table if exists ct_typed; create table ct_typed (n numeric(15,4), ts timestamp(0), d date, "
         "b bytea, t varchar(20), i integer, big bigint, f float8, bo boolean, tz timestamptz)");
    // Whole seconds on purpose: timestamp(0) rounds fractions away, and a millisecond part would
    // break the equality check below.
    const QDateTime ts(QDate(2024, 12, 15), QTime(23, 59, 58));
    // The explicit length of 8 (four raw bytes plus " zip") is needed because the data starts with
    // a zero byte, where a plain C string would end.
    const QByteArray bytes("\x00\x01\xfe\xff zip", 8);
    // 9007199254740993 is 2^53 + 1, the first integer a double cannot hold; a detour through
    // double would return ...992.
    conn->exec("insert into ct_typed values ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)",
               {12345.6789, ts, QDate(2024, 2, 29), bytes, QString::fromUtf8("ação"), 42, qint64(9007199254740993LL),
                0.1, true, QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC)});
    const db::Result r = conn->exec("select * from ct_typed");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, 0).typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(r.value(0, 0).toDouble(), 12345.6789);
    EXPECT_EQ(r.value(0, 1).toDateTime(), ts);
    EXPECT_EQ(r.value(0, 2).toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(r.value(0, 3).toByteArray(), bytes);
    EXPECT_EQ(r.value(0, 4).toString(), QString::fromUtf8("ação"));
    // An int4 column also arrives as LongLong, so callers see one integer type for both widths.
    EXPECT_EQ(r.value(0, 5).typeId(), QMetaType::LongLong);
    EXPECT_EQ(r.value(0, 5).toLongLong(), 42);
    EXPECT_EQ(r.value(0, 6).toLongLong(), 9007199254740993LL);
    EXPECT_DOUBLE_EQ(r.value(0, 7).toDouble(), 0.1);
    EXPECT_EQ(r.value(0, 8).typeId(), QMetaType::Bool);
    EXPECT_TRUE(r.value(0, 8).toBool());
    EXPECT_EQ(r.value(0, 9).toDateTime().toUTC(), QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::UTC));
    EXPECT_EQ(r.fieldType(0), db::FieldType::Numeric);
    EXPECT_EQ(r.fieldType(1), db::FieldType::DateTime);
    EXPECT_EQ(r.fieldType(3), db::FieldType::Blob);
    EXPECT_EQ(r.fieldType(5), db::FieldType::Integer);
    // Reads the stored number as text, so the check does not depend on the conversion to double.
    EXPECT_EQ(value("select n::text from ct_typed"), QStringLiteral("12345.6789"));
}

TEST_F(ConnectionTest, EmptyTextBindsNullAndTextsReadLikeLiterals)
{
    // A null QString and an empty one both reach the server as NULL.
    EXPECT_EQ(conn->exec("select $1::text is null", {QString()}).value(0, 0).toBool(), true);
    EXPECT_EQ(conn->exec("select $1::text is null", {QStringLiteral("")}).value(0, 0).toBool(), true);
    // an untyped text compares with a number column as a literal would
    EXPECT_EQ(conn->exec("select 5::bigint = $1", {QStringLiteral("5")}).value(0, 0).toBool(), true);
    // dates written day first are read day first
    EXPECT_EQ(conn->exec("select $1::date", {QStringLiteral("15/12/2024")}).value(0, 0).toDate(), QDate(2024, 12, 15));
}

TEST_F(ConnectionTest, NumbersGoAsCLocaleTextWhateverTheProcessLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Copied into a std::string because a later setlocale call may overwrite the returned buffer.
    const std::string cSaved = std::setlocale(LC_NUMERIC, nullptr);
    // If the locale is not installed, setlocale changes nothing and only the QLocale default
    // differs.
    std::setlocale(LC_NUMERIC, "pt_BR.UTF-8"); // when the machine has it
    // With a decimal comma, 1234.5 would go out as "1234,5", which PostgreSQL does not accept as a
    // number.
    const db::Result r = conn->exec("select $1 = 1234.5, $2 = 0.000001, $3::text", {1234.5, 1e-6, 2.5});
    std::setlocale(LC_NUMERIC, cSaved.c_str());
    QLocale::setDefault(saved);
    EXPECT_TRUE(r.value(0, 0).toBool());
    EXPECT_TRUE(r.value(0, 1).toBool());
    EXPECT_EQ(r.value(0, 2).toString(), QStringLiteral("2.5"));
}

TEST_F(ConnectionTest, HarmlessDualUpdateIsANoOp)
{
    EXPECT_EQ(conn->exec("UPDATE DUAL SET DUMMY = DUMMY").rowsAffected(), 1);
    // Letter case, extra blanks, a line break and a trailing semicolon make no difference to the
    // match.
    EXPECT_EQ(conn->exec("update  dual\n set dummy=dummy ;").rowsAffected(), 1);
    EXPECT_THROW(conn->exec("update dual set dummy = 'Y'"), db::DatabaseError);
    EXPECT_EQ(value("select dummy from dual"), QStringLiteral("X"));
}

TEST_F(ConnectionTest, ErrorsKeepMessageStateAndDetail)
{
    exec("drop table if exists ct_key; create table ct_key (id int primary key); insert into ct_key values (1)");
    try {
        // The key 1 is already there, so this raises unique_violation, 23505. The expected texts
        // are PostgreSQL's English ones.
        conn->exec("insert into ct_key values ($1)", {1});
        FAIL();
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.sqlState(), QStringLiteral("23505"));
        EXPECT_EQ(e.message(), QStringLiteral("duplicate key value violates unique constraint \"ct_key_pkey\""));
        EXPECT_EQ(e.detail(), QStringLiteral("Key (id)=(1) already exists."));
        EXPECT_STREQ(e.what(), e.message().toStdString().c_str());
    }
    try {
        // RAISE EXCEPTION without an error code gives P0001, and message() holds just the raised
        // text, with no severity prefix.
        conn->exec("do $$ begin raise exception 'Problemas ao Fechar CTe!'; end $$");
        FAIL();
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Problemas ao Fechar CTe!"));
        EXPECT_EQ(e.sqlState(), QStringLiteral("P0001"));
    }
    // The constructor itself connects, so a bad database name throws here and not at the first
    // statement.
    EXPECT_THROW(db::Connection("dbname=no_such_database_here"), db::DatabaseError);
}

} // namespace
