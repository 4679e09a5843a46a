// Session context: current company, the user's rights and companies.
#include "tests/database/raw_connection.h"
#include <gtest/gtest.h>

using tests::RawConnection;

namespace {

// nvl turns a null right into 0, so a user without an employee row reads 0,0,0. Joining the three
// flags lets one comparison check insert, update and delete together.
const char* kRights = "select nvl(pkg_talmo.get_no_insert(), 0) || ',' || nvl(pkg_talmo.get_no_update(), 0) || ','"
                      " || nvl(pkg_talmo.get_no_delete(), 0) from dual";

// Callers run this before their begin, so the two companies are committed and outlive the
// rollback. The conflict clause lets the next test call it again without a duplicate key error.
void addCompanies(const RawConnection& conn)
{
    conn.exec("insert into talmo_fis.empresa (codigo_empresa, razao_social) values (901, 'EMPRESA A'), "
              "(902, 'EMPRESA B') on conflict do nothing");
}

// The connected user as an employee, inside the connection's open transaction.
void addUser(const RawConnection& conn, const QString& columns, const QString& values)
{
    // The row is tied to the login through session_user, stored here in lower case. Columns and
    // values are spliced into the SQL as text, so both lists must match in number and order.
    conn.exec("insert into talmo_rh.funcionario (codigo_funcionario, nome, username, " + columns
              + ") values (9001, 'USUARIO DE TESTE', lower(session_user::text), " + values + ")");
}

} // namespace

TEST(PkgTalmo, CompanyIsKeptPerConnection)
{
    RawConnection a, b;
    a.exec("call pkg_talmo.set_empresa(7)");
    EXPECT_EQ(a.value("select pkg_talmo.get_empresa() empresa from dual"), "7");
    // The second connection has no company set and no employee row; value() gives the resulting
    // null as empty text.
    EXPECT_EQ(b.value("select pkg_talmo.get_empresa()"), "");
    a.exec("call pkg_talmo.set_empresa($1)", {"3"});
    EXPECT_EQ(a.value("select pkg_talmo.get_empresa()"), "3");
}

TEST(PkgTalmo, WithoutACompanySetTheUsersOwnCompanyIsCurrent)
{
    RawConnection conn;
    addCompanies(conn);
    conn.exec("begin");
    addUser(conn, "codigo_empresa", "902");
    EXPECT_EQ(conn.value("select pkg_talmo.get_empresa()"), "902");
    // An explicit choice takes precedence over the 902 of the employee row.
    conn.exec("call pkg_talmo.set_empresa(901)");
    EXPECT_EQ(conn.value("select pkg_talmo.get_empresa()"), "901");
    conn.exec("rollback");
}

TEST(PkgTalmo, RightsComeFromTheUsersEmployeeRow)
{
    RawConnection conn;
    conn.exec("begin");
    // No employee row: the package answers nothing and the windows allow everything.
    EXPECT_EQ(conn.value("select coalesce(pkg_talmo.get_no_insert()::text, 'null')"), "null");
    EXPECT_EQ(conn.value(kRights), "0,0,0");

    addUser(conn, "no_insert, no_update, no_delete", "1, 0, null");
    EXPECT_EQ(conn.value(kRights), "1,0,0");
    conn.exec("update talmo_rh.funcionario set no_insert = 0, no_delete = 1 where codigo_funcionario = 9001");
    EXPECT_EQ(conn.value(kRights), "0,0,1");

    // The application role does not change whose rights they are.
    conn.exec("set role talmo_user");
    // In PostgreSQL set role changes current_user and leaves session_user alone, so the employee
    // row written for the login still applies.
    EXPECT_EQ(conn.value(kRights), "0,0,1");
    conn.exec("reset role");
    conn.exec("rollback");
}

TEST(PkgTalmo, CompanyPermissionFollowsTheUsersCompanies)
{
    RawConnection conn;
    addCompanies(conn);
    conn.exec("begin");
    // 999 has no company row; it stays 0 even when the employee may see all companies.
    const char* both = "select talmo.permissao_empresa(901) || ',' || talmo.permissao_empresa(902) || ',' "
                       "|| talmo.permissao_empresa(999)";
    EXPECT_EQ(conn.value(both), "0,0,0"); // not an employee

    addUser(conn, "acesso_todas_empresas", "0");
    conn.exec("insert into talmo_rh.funcionario_empresa (codigo_funcionario, codigo_empresa) values (9001, 901)");
    EXPECT_EQ(conn.value(both), "1,0,0");

    conn.exec("update talmo_rh.funcionario set acesso_todas_empresas = 1 where codigo_funcionario = 9001");
    EXPECT_EQ(conn.value(both), "1,1,0"); // every company that exists
    conn.exec("rollback");
}

TEST(PkgTalmo, NlsParametersReadDayMonthYearDates)
{
    RawConnection conn;
    conn.exec("call talmo.set_nls_parameters()");
    // The day comes first: 05/03 is read as 5 March. A month-first setting would give 2024-05-03.
    EXPECT_EQ(conn.value("select to_char('05/03/2024'::timestamp, 'YYYY-MM-DD')"), "2024-03-05");
    // orafce's sysdate() answers in the server's time zone, as localtimestamp does.
    EXPECT_EQ(conn.value("select abs(extract(epoch from (sysdate()::timestamp - localtimestamp))) < 5"), "t");
}
