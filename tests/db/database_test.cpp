/*
 * Checks db::Database as a named entry that queries look up, as the holder of either a bound
 * handle or a connection it opens from its params, as the owner of transactions, and as the list
 * of open datasets. Most reads go through one(), which opens a query by database name and so also
 * triggers the connection when there is none yet. DatabaseTest cases use the fixture's database
 * bound to conn, while DatabaseOwnConnection cases build a database that connects by itself.
 */
#include "db_fixture.h"
#include "platform/db/query.h"
#include <QCoreApplication>
#include <QScopeGuard>

namespace {

// Returns the first field of the first row as text. A NULL compares equal to an empty QString,
// which the test on a missing setting relies on.
QString one(const QString& sql, const QString& databaseName = QStringLiteral("Data_Base"))
{
    db::Query q(QString(), databaseName);
    q.setSql(sql);
    q.open();
    return q.field(0).asString();
}

TEST(DatabaseRegistry, NamesIgnoreCaseAndParamsAreReadByName)
{
    EXPECT_EQ(db::Database::find("Data_Base"), nullptr);
    {
        // The inner scope matters: the destructor must take the name out of the registry, as the
        // find() after it checks.
        db::Database d("Data_Base");
        EXPECT_EQ(db::Database::find("DATA_BASE"), &d);
        EXPECT_EQ(&db::Database::byName("data_base"), &d);
        // The trailing carriage return is cut, so "2\r" reads as "2".
        d.setParams({"SERVER NAME=srv", "LANGUAGE=2\r", "USER NAME="});
        EXPECT_EQ(d.param("language"), QStringLiteral("2"));
        EXPECT_EQ(d.param("Server Name"), QStringLiteral("srv"));
        EXPECT_EQ(d.param("DEFAULT COMPANY"), QString());
        d.setParam("language", "3");
        // Still three: LANGUAGE is replaced whatever its case, the empty USER NAME entry counts,
        // and reading the absent DEFAULT COMPANY added nothing.
        EXPECT_EQ(d.params().size(), 3);
        EXPECT_EQ(d.param("LANGUAGE"), QStringLiteral("3"));
    }
    EXPECT_EQ(db::Database::find("Data_Base"), nullptr);
    // Where find() returns null for an unknown name, byName() throws, with the name in the
    // message.
    try {
        db::Database::byName("Outra");
        FAIL();
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("Outra"));
    }
}

using DatabaseTest = DbTest;

TEST_F(DatabaseTest, BoundHandleIsUsedAsItIsAndParamsWaitForUnbinding)
{
    int connects = 0;
    // Counts connections the database opens itself; a bound handle is already open, so the count
    // must stay at 0.
    database->afterConnect = [&](db::Database&) { ++connects; };
    EXPECT_EQ(one("select pg_backend_pid()").toInt(), conn->backendPid());
    EXPECT_EQ(connects, 0);
    EXPECT_THROW(database->setParams({"LANGUAGE=2"}), db::DatabaseError);
    // Params can change only with no handle bound, so the order is unbind, set, bind again.
    // Unbinding leaves conn open, as the same backend pid afterwards shows.
    database->bindHandle(nullptr);
    database->setParams({"LANGUAGE=2"});
    database->bindHandle(conn.get());
    EXPECT_EQ(database->param("LANGUAGE"), QStringLiteral("2"));
    EXPECT_EQ(one("select pg_backend_pid()").toInt(), conn->backendPid());
}

TEST_F(DatabaseTest, HandleOfAnotherSessionIsRefused)
{
    // Only the address of this variable is used, as a session identity that differs from the
    // database's own.
    const int otherSession = 0;
    db::Connection other(tests::conninfo());
    other.setSession(&otherSession);
    try {
        database->bindHandle(&other);
        FAIL();
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Database handle owned by a different session"));
    }
    // A refused bind must leave the earlier handle in place.
    EXPECT_EQ(database->handle(), conn.get());
    other.setSession(database->session());
    // Once the sessions match, a new handle replaces the bound one without unbinding first.
    database->bindHandle(&other);
    EXPECT_EQ(database->handle(), &other);
}

TEST(DatabaseOwnConnection, ConnectsFromParamsAndRunsAfterConnect)
{
    db::Database d("Data_Base");
    d.setParams({"SERVER NAME=" + tests::conninfo(), "DEFAULT COMPANY=7"});
    int connects = 0;
    // The callback already runs inside the connecting step, so connection() must hand back the new
    // connection and not start another. The false passed to set_config keeps the setting for the
    // whole session, not just the transaction.
    d.afterConnect = [&](db::Database& self) {
        ++connects;
        self.connection().exec("select set_config('talmo.empresa', $1, false)", {self.param("DEFAULT COMPANY")});
    };
    // Creating the database and setting its params opens nothing; the first query does.
    EXPECT_FALSE(d.connected());
    EXPECT_EQ(one("select current_setting('talmo.empresa')"), QStringLiteral("7"));
    EXPECT_EQ(one("select current_setting('talmo.empresa')"), QStringLiteral("7"));
    EXPECT_EQ(connects, 1);
    d.bindHandle(nullptr); // unbinding closes a connection of its own
    EXPECT_FALSE(d.connected());
    d.setParams({"SERVER NAME=" + tests::conninfo()});
    // A new session runs afterConnect again, now without DEFAULT COMPANY, so the setting is empty.
    // The true argument stops current_setting from raising an error when the setting does not
    // exist.
    EXPECT_EQ(one("select current_setting('talmo.empresa', true)"), QString());
    EXPECT_EQ(connects, 2);
}

TEST(DatabaseOwnConnection, FailingAfterConnectFailsTheQueryAndKeepsNoConnection)
{
    db::Database d("Data_Base");
    d.setParams({"SERVER NAME=" + tests::conninfo()});
    // The role does not exist, so the callback throws after the server has accepted the
    // connection. That connection must be dropped, or later queries would use a session whose
    // setup never finished.
    d.afterConnect = [](db::Database& self) { self.connection().exec("set role no_such_role_here"); };
    EXPECT_THROW(one("select 1"), db::DatabaseError);
    EXPECT_FALSE(d.connected());
}

// A role that must prove its password: the typed password reaches the server whatever it holds, and the
// connection's text never carries it.
TEST(DatabaseOwnConnection, SendsThePasswordApartFromTheConnectionText)
{
    // Roles belong to the whole server, not to one database, so the process id keeps parallel runs
    // apart.
    const QString role = QStringLiteral("senha_%1").arg(QCoreApplication::applicationPid());
    // Blank, quote, backslash and equals sign all have a meaning in a connection string.
    const QString password = QStringLiteral("a b'c\\ d=");
    db::Connection admin(tests::conninfo());
    admin.execScript(QStringLiteral("SET client_min_messages = warning; DROP ROLE IF EXISTS %1").arg(role));
    // CREATE ROLE takes no bound parameters, so the password travels as a session setting that the
    // DO block reads back.
    admin.exec(QStringLiteral("select set_config('talmo.senha', $1, false)"), {password});
    // QString::arg fills in %1 but leaves %L alone, as no digit follows it; the server's format()
    // then uses %L to quote the password as a literal.
    admin.execScript(QStringLiteral("DO $$ BEGIN EXECUTE format('CREATE ROLE %1 LOGIN PASSWORD %L', "
                                    "current_setting('talmo.senha')); END $$")
                         .arg(role));
    // Declared after admin, so it runs while that connection is still open, and after the loop's
    // databases are gone.
    auto dropRole = qScopeGuard([&] { admin.execScript(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role)); });

    struct Case {
        QString password;
        bool connects;
    };
    // The wrong password is the right one cut before the backslash, so a password truncated there
    // would not pass unnoticed.
    for (const Case& c : {Case{password, true}, Case{QStringLiteral("a b'c"), false}}) {
        db::Database d("Data_Base");
        d.setParams({"SERVER NAME=" + tests::conninfo(), "USER NAME=" + role, "PASSWORD=" + c.password});
        if (!c.connects) {
            EXPECT_THROW(d.connection(), db::DatabaseError);
            EXPECT_FALSE(d.connected());
            continue;
        }
        EXPECT_EQ(one("select session_user"), role);
        EXPECT_TRUE(d.connection().usedPassword());
        const QString text = d.connection().conninfo();
        EXPECT_FALSE(text.contains(QStringLiteral("password"), Qt::CaseInsensitive)) << text.toStdString();
        // Looks only for the first characters, since quoting could change how the rest is written.
        EXPECT_FALSE(text.contains(QStringLiteral("a b"))) << text.toStdString();
        EXPECT_TRUE(d.connection().conninfo().contains(role));
    }
}

TEST_F(DatabaseTest, AutocommitUnlessATransactionIsStarted)
{
    exec("drop table if exists dt_tx; create table dt_tx (id int primary key)");
    db::Query ins;
    ins.setSql("insert into dt_tx values (:id)");
    ins.paramByName("id").setAsInteger(1);
    ins.execSql();
    // queryValue must read from outside the database's transaction: further down it still counts 1
    // while the insert of id 2 is uncommitted.
    EXPECT_EQ(tests::queryValue("select count(*) from dt_tx"), QStringLiteral("1"));

    database->startTransaction();
    EXPECT_TRUE(database->inTransaction());
    // Transactions do not nest; a second start throws and leaves the first one usable.
    EXPECT_THROW(database->startTransaction(), db::DatabaseError);
    ins.paramByName("id").setAsInteger(2);
    ins.execSql();
    EXPECT_EQ(tests::queryValue("select count(*) from dt_tx"), QStringLiteral("1"));
    database->commit();
    EXPECT_FALSE(database->inTransaction());
    EXPECT_EQ(tests::queryValue("select count(*) from dt_tx"), QStringLiteral("2"));

    database->startTransaction();
    ins.paramByName("id").setAsInteger(3);
    ins.execSql();
    database->rollback();
    EXPECT_EQ(tests::queryValue("select count(*) from dt_tx"), QStringLiteral("2"));

    // a failed statement dooms the transaction: committing it reports the failure
    database->startTransaction();
    ins.paramByName("id").setAsInteger(4);
    ins.execSql();
    // Id 1 was committed earlier, so this insert breaks the primary key and aborts the
    // transaction.
    ins.paramByName("id").setAsInteger(1);
    EXPECT_THROW(ins.execSql(), db::DatabaseError);
    // PostgreSQL answers COMMIT in an aborted transaction with a rollback and no error, so
    // commit() has to notice that itself. Id 4 is lost too, and the count stays at 2.
    EXPECT_THROW(database->commit(), db::DatabaseError);
    EXPECT_FALSE(database->inTransaction());
    EXPECT_EQ(tests::queryValue("select count(*) from dt_tx"), QStringLiteral("2"));
}

TEST_F(DatabaseTest, CloseDatasetsClosesEveryOpenQuery)
{
    // The query named other is never opened, so it needs no database called "Outra" and does not
    // count among the datasets.
    db::Query a, b, other(QString(), "Outra");
    a.setSql("select 1");
    b.setSql("select 2");
    a.open();
    b.open();
    EXPECT_EQ(database->datasets().size(), 2u);
    database->closeDatasets();
    EXPECT_FALSE(a.active());
    EXPECT_FALSE(b.active());
    EXPECT_TRUE(database->datasets().empty());
    a.open();
    // The query a outlives its database here, so it must be left closed and still usable for the
    // active() call.
    database.reset(); // a database going away closes its datasets
    EXPECT_FALSE(a.active());
}

TEST_F(DatabaseTest, SelectionListRowsBelongToTheirConnection)
{
    // the per-connection list the schema defines: a table keyed by the backend pid, a view over it
    exec("do $$ begin if to_regclass('talmo.clausula_in') is null then "
         "create table talmo.clausula_in_sessao (pid integer not null default pg_backend_pid(), chave numeric, "
         "numero numeric, caracter varchar(4000), data timestamp(0)); "
         "create view talmo.clausula_in as select chave, numero, caracter, data from talmo.clausula_in_sessao "
         "where pid = pg_backend_pid(); end if; end $$");
    // Declared before the database that binds it, so the handle is still alive when that database
    // is destroyed.
    db::Connection second(tests::conninfo());
    db::Database other("Segunda");
    other.bindHandle(&second);
    // Replaces the rows of one key: deletes them, then inserts the numbers one by one. An empty
    // list therefore just clears the key.
    auto fill = [](const QString& dbName, int chave, const QVariantList& numbers) {
        db::Query del(QString(), dbName);
        del.setSql("DELETE FROM TALMO.CLAUSULA_IN WHERE CHAVE = :Chave");
        del.paramByName("Chave").setAsInteger(chave);
        del.execSql();
        db::Query ins(QString(), dbName);
        // The list items are lines of one statement, which is prepared once and run again with new
        // parameter values.
        ins.setSql(QStringList{"INSERT INTO TALMO.CLAUSULA_IN ( CHAVE , ", "NUMERO ) ", "VALUES ( :CHAVE , :DADOS )"});
        for (const QVariant& n : numbers) {
            ins.paramByName("CHAVE").setAsInteger(chave);
            // The view does not expose pid, so the table's default fills in the backend pid of the
            // inserting connection.
            ins.paramByName("DADOS").setValue(n);
            ins.execSql();
        }
    };
    fill("Data_Base", 15, {1, 2, 3});
    fill("Segunda", 15, {9});
    EXPECT_EQ(one("select string_agg(numero::text, ',' order by numero) from talmo.clausula_in where chave = 15"),
              QStringLiteral("1,2,3"));
    EXPECT_EQ(
        one("select string_agg(numero::text, ',' order by numero) from talmo.clausula_in where chave = 15", "Segunda"),
        QStringLiteral("9"));
    // Clears key 15 for the second connection only; the three rows of the first must remain.
    fill("Segunda", 15, {});
    EXPECT_EQ(one("select count(*) from talmo.clausula_in where chave = 15"), QStringLiteral("3"));
}

} // namespace
