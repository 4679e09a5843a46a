// Per-connection tables: selection lists, session parameters and the accounting-inconsistency list.
#include "tests/database/raw_connection.h"
#include <gtest/gtest.h>

using tests::RawConnection;

// Both connections use chave 15 on purpose, so a list shared between them would show up as a wrong
// count or an extra number.
TEST(ClausulaIn, EachConnectionSeesOnlyItsOwnLists)
{
    RawConnection a, b;
    a.exec("insert into talmo.clausula_in (chave, numero) values (15, 101), (15, 102), (15, 103)");
    b.exec("insert into talmo.clausula_in (chave, numero) values (15, 201)");
    b.exec("insert into talmo.clausula_in (chave, caracter) values (33, 'CHAVE-B')");

    // Were the rows shared, this would count 4: 101, 102 and 103 from a, plus 201 from b.
    EXPECT_EQ(a.value("select count(*) from talmo.clausula_in where chave = 15"), "3");
    EXPECT_EQ(b.value("select string_agg(numero::text, ',') from talmo.clausula_in where chave = 15"), "201");
    EXPECT_EQ(a.value("select count(*) from talmo.clausula_in where chave = 33"), "0");

    // Emptying a list touches only the connection's own rows.
    a.exec("delete from talmo.clausula_in where chave = 15");
    // The count has no chave filter, so it also shows that b's remaining rows, under 15 and 33,
    // stay out of a's sight.
    EXPECT_EQ(a.value("select count(*) from talmo.clausula_in"), "0");
    EXPECT_EQ(b.value("select count(*) from talmo.clausula_in where chave = 15"), "1");

    // A reader's query that keeps the keys of its list sees the writer's rows on the same connection.
    b.exec("insert into talmo.clausula_in (chave, data) values (5, timestamp '2024-03-05 10:00:00')");
    // to_char fixes the text form, so the comparison does not depend on the session's date style.
    EXPECT_EQ(b.value("select to_char(data, 'DD/MM/YYYY HH24:MI') from talmo.clausula_in where chave = 5"),
              "05/03/2024 10:00");
}

TEST(ClausulaIn, RowsOfEndedConnectionsAreNeitherSeenNorKept)
{
    RawConnection a;
    // Using a's own pid makes the first planted row differ from a live one only in conexao;
    // matching on pid alone would let it through.
    const QString pid = a.value("select pg_backend_pid()");
    // Rows left by an earlier connection that had the same pid, and by a connection that has ended.
    a.exec(
        "insert into talmo.clausula_in_conexao (pid, conexao, chave, numero) values ($1::integer, 'anterior', 15, 1)",
        {pid});
    // No server process has a negative pid, so this row can never belong to a live connection.
    a.exec("insert into talmo.clausula_in_conexao (pid, conexao, chave, numero) values (-77, 'encerrada', 15, 2)");
    EXPECT_EQ(a.value("select count(*) from talmo.clausula_in where chave = 15"), "0");

    RawConnection c;
    c.exec("insert into talmo.clausula_in (chave, numero) values (15, 3)");
    // No statement in the test deletes the -77 row, so its removal has to come from the database
    // while c connects or inserts.
    EXPECT_EQ(c.value("select count(*) from talmo.clausula_in_conexao where pid = -77"), "0");
    EXPECT_EQ(c.value("select count(*) from talmo.clausula_in where chave = 15"), "1");
}

TEST(ClausulaIn, ApplicationRoleReachesTheListOnlyThroughTheView)
{
    RawConnection a;
    // The role holds for the rest of the session, so every later statement is checked against
    // talmo_user's rights.
    a.exec("set role talmo_user");
    a.exec("insert into talmo.clausula_in (chave, numero) values (1, 10)");
    EXPECT_EQ(a.value("select numero from talmo.clausula_in where chave = 1"), "10");
    // error() gives an empty text when a statement succeeds, so any text here means the direct
    // read was refused.
    EXPECT_NE(a.error("select count(*) from talmo.clausula_in_conexao"), "");
    a.exec("delete from talmo.clausula_in where chave = 1");
    EXPECT_EQ(a.value("select count(*) from talmo.clausula_in"), "0");
}

TEST(TalmoSession, ConnectionParametersStayWithTheirConnection)
{
    RawConnection host, other;
    host.exec("insert into talmo.talmo_session (name, c_value, n_value) values "
              "('*BDE*SERVER NAME', 'central', 1), ('*BDE*PASSWORD', 'segredo', 2)");
    EXPECT_EQ(other.value("select count(*) from talmo.talmo_session where name like '*BDE*%'"), "0");
    // n_value only sets the order: 1 puts the server name before 2, the password, which keeps the
    // joined text stable.
    EXPECT_EQ(host.value("select string_agg(replace(name, '*BDE*', '') || '=' || c_value, ';' order by n_value) "
                         "from talmo.talmo_session where name like '*BDE*%'"),
              "SERVER NAME=central;PASSWORD=segredo");
    host.exec("delete from talmo.talmo_session where name like '*BDE*%'");
    EXPECT_EQ(host.value("select count(*) from talmo.talmo_session"), "0");
}

TEST(InconsistenciaContabil, FailedPostingListIsFilledMovedAndEmptied)
{
    RawConnection a, b;
    a.exec("set role talmo_user");
    a.exec("call pkg_inconsistencia_contabil.registra_inconsistencia(1, timestamp '2024-03-05 00:00:00', '77', "
           "'CTE', '1004', 'Conta contábil do cliente não informada.')");
    a.exec("call pkg_inconsistencia_contabil.registra_inconsistencia(1, timestamp '2024-03-05 00:00:00', '78', "
           "'CTE', '1005', 'Histórico padrão inexistente.')");
    // Registering alone leaves the list empty: the rows stay pending until grava_inconsistencia
    // moves them.
    EXPECT_EQ(a.value("select count(*) from talmo_fis.inconsistencia_contabilizacao"), "0");

    a.exec("call pkg_inconsistencia_contabil.grava_inconsistencia()");
    EXPECT_EQ(a.value("select string_agg(documento, ',' order by documento) "
                      "from talmo_fis.inconsistencia_contabilizacao i"),
              "1004,1005");
    // b keeps its connecting role and reads the same name, so the 0 comes from the separation by
    // connection.
    EXPECT_EQ(b.value("select count(*) from talmo_fis.inconsistencia_contabilizacao"), "0");

    // A later posting's pending row is dropped by the emptying, and the list by its delete.
    a.exec("call pkg_inconsistencia_contabil.registra_inconsistencia(1, null, '79', 'CTE', '1006', 'Sem conta.')");
    a.exec("call pkg_inconsistencia_contabil.zera_inconsistencia()");
    a.exec("delete from talmo_fis.inconsistencia_contabilizacao");
    // This second move is the probe: had zera_inconsistencia left document 1006 pending, it would
    // land in the list just emptied and the count below would be 1.
    a.exec("call pkg_inconsistencia_contabil.grava_inconsistencia()");
    EXPECT_EQ(a.value("select count(*) from talmo_fis.inconsistencia_contabilizacao"), "0");
}
