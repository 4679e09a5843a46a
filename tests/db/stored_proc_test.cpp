/*
 * Calls PostgreSQL routines through db::StoredProc and checks what comes back. The fixture creates
 * the routines; a test then names one, lets prepare read its parameters from the catalogue or adds
 * them itself, sets the inputs by name, runs execProc and reads the results from the same
 * parameter list. Errors raised by a routine and failed lookups are both expected as
 * db::DatabaseError. The last test checks that a call takes part in a transaction already open.
 */
#include "db_fixture.h"
#include "platform/db/stored_proc.h"

namespace {

class StoredProcTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // "create or replace" lets this run again over routines an earlier test left behind.
        exec(R"(create schema if not exists dbt_pkg;
create or replace function dbt_pkg.soma(p_a numeric, p_b numeric default 1) returns numeric
  language sql as 'select p_a + p_b';
create or replace function dbt_pkg.divide(p_a integer, p_b integer, out quociente integer, out resto integer)
  language plpgsql as $$ begin quociente := p_a / p_b; resto := p_a % p_b; end $$;
create or replace procedure dbt_pkg.dobra(inout p_valor numeric, in p_fator integer, out p_texto varchar)
  language plpgsql as $$ begin
    if p_fator < 0 then raise exception 'Fator invalido: %', p_fator; end if;
    p_valor := p_valor * p_fator; p_texto := 'ok ' || p_valor; end $$;)");
    }
};

TEST_F(StoredProcTest, FunctionParametersAreReadFromTheCatalogue)
{
    db::StoredProc sp("SP_Soma");
    sp.storedProcName = "DBT_PKG.SOMA";
    sp.prepare();
    // The return value takes index 0, ahead of the two arguments.
    ASSERT_EQ(sp.params().count(), 3);
    EXPECT_EQ(sp.params()[0].name, QStringLiteral("Result"));
    EXPECT_EQ(sp.params()[0].paramType, db::ParamType::Result);
    EXPECT_EQ(sp.params()[1].name, QStringLiteral("p_a"));
    EXPECT_EQ(sp.params()[2].dataType, db::FieldType::Numeric);
    sp.paramByName("P_A").setAsFloat(2.25);
    // The comma is the decimal sign: 2.25 + 1.5 gives the 3.75 below.
    sp.paramByName("P_B").setAsString("1,5"); // text converted to the argument's type
    sp.execProc();
    EXPECT_DOUBLE_EQ(sp.paramByName("Result").asFloat(), 3.75);
    // an argument left without value takes the routine's default
    db::StoredProc d;
    d.storedProcName = "dbt_pkg.soma";
    d.prepare();
    d.paramByName("p_a").setAsInteger(10);
    d.execProc();
    EXPECT_EQ(d.paramByName("Result").asInteger(), 11);
}

TEST_F(StoredProcTest, ProcedureWithInOutAndOutParameters)
{
    db::StoredProc sp;
    sp.storedProcName = "TALMO_FIS.DBT_PKG.DOBRA"; // schema, package and name: the package names it
    sp.prepare();
    ASSERT_EQ(sp.params().count(), 3);
    EXPECT_EQ(sp.paramByName("p_valor").paramType, db::ParamType::InputOutput);
    EXPECT_EQ(sp.paramByName("p_fator").paramType, db::ParamType::Input);
    EXPECT_EQ(sp.paramByName("p_texto").paramType, db::ParamType::Output);
    sp.paramByName("p_valor").setAsFloat(2.5);
    sp.paramByName("p_fator").setAsInteger(4);
    sp.execProc();
    EXPECT_DOUBLE_EQ(sp.paramByName("p_valor").asFloat(), 10.0);
    // A numeric product keeps its factors' decimals, one from 2.5 and none from 4, hence "10.0"
    // and not "10".
    EXPECT_EQ(sp.paramByName("p_texto").asString(), QStringLiteral("ok 10.0"));
    sp.paramByName("p_fator").setAsInteger(-1);
    try {
        sp.execProc();
        // Without this the test would pass when nothing is thrown.
        FAIL();
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Fator invalido: -1"));
    }
}

TEST_F(StoredProcTest, CallerDefinedParametersMatchByName)
{
    db::StoredProc sp;
    sp.storedProcName = "dbt_pkg.divide";
    // The order differs from the declared p_a, p_b, quociente, resto, so binding by position would
    // fail; by name, 17 and 5 give 3, remainder 2.
    sp.params().add(db::Param("RESTO", db::ParamType::Output));
    sp.params().add(db::Param("P_B", db::ParamType::Input));
    sp.params().add(db::Param("P_A", db::ParamType::Input));
    sp.params().add(db::Param("QUOCIENTE", db::ParamType::Output));
    sp.paramByName("P_A").setAsFloat(17);
    sp.paramByName("P_B").setAsInteger(5);
    sp.execProc();
    EXPECT_EQ(sp.paramByName("QUOCIENTE").asInteger(), 3);
    EXPECT_EQ(sp.paramByName("RESTO").asInteger(), 2);

    db::StoredProc wrong;
    wrong.storedProcName = "dbt_pkg.divide";
    wrong.params().add(db::Param("P_X", db::ParamType::Input));
    // P_X matches no argument of the routine, which must already surface in prepare, before any
    // call.
    EXPECT_THROW(wrong.prepare(), db::DatabaseError);
}

TEST_F(StoredProcTest, UnknownRoutineIsNamed)
{
    db::StoredProc sp;
    sp.storedProcName = "dbt_pkg.nao_existe";
    try {
        sp.execProc();
        FAIL();
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Stored procedure 'dbt_pkg.nao_existe' not found"));
    }
}

TEST_F(StoredProcTest, CallJoinsTheOpenTransaction)
{
    // Created before the transaction starts, so the rollback leaves the table in place for the
    // last count.
    exec("drop table if exists sp_log; create table sp_log (v numeric); "
         "create or replace procedure dbt_pkg.registra(p_v numeric) language sql as 'insert into sp_log values (p_v)'");
    database->startTransaction();
    db::StoredProc sp;
    sp.storedProcName = "dbt_pkg.registra";
    sp.prepare();
    sp.paramByName("p_v").setAsInteger(1);
    sp.execProc();
    // The row is inserted but uncommitted, so 0 is right only for a reader outside this
    // transaction.
    EXPECT_EQ(tests::queryValue("select count(*) from sp_log"), QStringLiteral("0"));
    database->rollback();
    // A call that had committed by itself would leave 1 here.
    EXPECT_EQ(value("select count(*) from sp_log"), QStringLiteral("0"));
}

} // namespace
