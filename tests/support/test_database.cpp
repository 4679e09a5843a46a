/*
 * Gives a test program its own PostgreSQL database, cloned from a template on first use, and runs
 * SQL on it over one shared libpq connection. The name and the connection live in a function-local
 * static: databaseName() fills the name, rawConnection() opens the connection through conninfo(),
 * and the query helpers go through run(). Databases are dropped by the destructors of statics at
 * normal exit. Failure to set up the main database aborts the program, while failed SQL or a
 * failed demo database is recorded as a test failure.
 */
#include "tests/support/test_database.h"
#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <cstdlib>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

namespace tests {
namespace {

// The name is set once the clone exists, so an empty name means there is nothing to drop.
struct State {
    QString name;
    pg_conn* conn = nullptr;
    ~State()
    {
        if (conn)
            PQfinish(conn);
        if (name.isEmpty())
            return;
        // A session cannot drop the database it is connected to, so the drop goes through the
        // postgres database.
        if (pg_conn* admin = PQconnectdb("dbname=postgres")) {
            // FORCE ends sessions that tests may have left open; without it they would make the
            // drop fail.
            const QByteArray drop = "DROP DATABASE IF EXISTS \"" + name.toUtf8() + "\" WITH (FORCE)";
            PQclear(PQexec(admin, drop.constData()));
            PQfinish(admin);
        }
    }
};

State& state()
{
    static State s;
    return s;
}

// Ends the program instead of failing one test, since its callers have no usable name or
// connection to return.
[[noreturn]] void fatal(const QString& text)
{
    fprintf(stderr, "test database: %s\n", qPrintable(text));
    std::abort();
}

// A clone of the template under a name, with the template's own settings (which do not travel with a clone);
// the server's message when it fails.
QString cloneDatabase(pg_conn* admin, const QByteArray& tmpl, const QString& name)
{
    const QByteArray sql = "CREATE DATABASE \"" + name.toUtf8() + "\" TEMPLATE \"" + tmpl + "\"";
    // A clone fails while another session is still connected to the template: retry a little.
    for (int attempt = 0;; ++attempt) {
        // Any error is retried, not just a busy template: 52 tries with 51 pauses of 0.1 s, so a
        // lasting error is returned after about 5 seconds.
        PGresult* r = PQexec(admin, sql.constData());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        // Copied before PQclear, which frees the text that libpq's pointer refers to.
        const QString err = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
        if (ok)
            break;
        if (attempt > 50)
            return err;
        usleep(100000);
    }
    // Rows with setrole 0 are the database's settings for all roles; unnest turns their array into
    // one "name=value" row per setting.
    const QByteArray settings = "SELECT unnest(s.setconfig) FROM pg_db_role_setting s JOIN pg_database d "
                                "ON d.oid = s.setdatabase WHERE s.setrole = 0 AND d.datname = '"
                                + tmpl + "'";
    PGresult* r = PQexec(admin, settings.constData());
    for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i) {
        const QString setting = QString::fromUtf8(PQgetvalue(r, i, 0));
        // Takes everything after the first "=", so a value may itself contain one. For example,
        // "TimeZone=UTC" becomes SET TimeZone = 'UTC', while "search_path=a, public" stays
        // unquoted, as quotes would make it a single schema name.
        const QString value = setting.section(u'=', 1);
        // search_path's value is a list as written; any other one a single value
        const QString quoted = setting.startsWith(QLatin1String("search_path="))
                                   ? value
                                   : QStringLiteral("'") + QString(value).replace(u'\'', QLatin1String("''")) + u'\'';
        const QByteArray alter = "ALTER DATABASE \"" + name.toUtf8() + "\" SET " + setting.section(u'=', 0, 0).toUtf8()
                                 + " = " + quoted.toUtf8();
        PQclear(PQexec(admin, alter.constData()));
    }
    PQclear(r);
    // An empty message tells the caller that the clone was made.
    return {};
}

} // namespace

namespace {

// A demo made on an earlier day (a template made before midnight): its dates, written relative to the day it was
// made, are a day old for the tests of today.
bool madeBeforeToday(const QString& name)
{
    pg_conn* c = PQconnectdb(("dbname='" + name.toUtf8() + "'").constData());
    PGresult* r = PQexec(c, "SELECT feita::date < current_date FROM demonstracao.momento");
    // libpq returns a boolean as the text "t" or "f". A failed query or a missing row counts as
    // not old, so the clone is kept.
    const bool old = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 && PQgetvalue(r, 0, 0)[0] == 't';
    PQclear(r);
    PQfinish(c);
    return old;
}

bool createDemo(const QString& name)
{
    // Standard output is discarded, but the script's error output still reaches the test log.
    const int status =
        std::system(("'" CTE_SOURCE_DIR "/database/create-db' '" + name.toStdString() + "' --demo >/dev/null").c_str());
    if (status != 0)
        ADD_FAILURE() << "create-db " << name.toStdString() << " --demo failed";
    return status == 0;
}

// This program's own demo template of today, made once and dropped at exit.
struct TodaysDemo {
    QString name;
    ~TodaysDemo()
    {
        if (name.isEmpty())
            return;
        if (pg_conn* admin = PQconnectdb("dbname=postgres")) {
            PQclear(PQexec(admin, ("DROP DATABASE IF EXISTS \"" + name.toUtf8() + "\" WITH (FORCE)").constData()));
            PQfinish(admin);
        }
    }
};

} // namespace

bool makeDemoDatabase(const QString& name)
{
    QByteArray tmpl = qgetenv("CTE_TEST_DEMO_TEMPLATE");
    if (tmpl.isEmpty())
        return createDemo(name);
    pg_conn* admin = PQconnectdb("dbname=postgres");
    if (PQstatus(admin) != CONNECTION_OK) {
        ADD_FAILURE() << PQerrorMessage(admin);
        PQfinish(admin);
        return false;
    }
    // Silences notices, such as the one DROP DATABASE IF EXISTS sends when there is no such
    // database.
    PQsetNoticeProcessor(admin, [](void*, const char*) {}, nullptr);
    const auto drop = [&] {
        PQclear(PQexec(admin, ("DROP DATABASE IF EXISTS \"" + name.toUtf8() + "\" WITH (FORCE)").constData()));
    };
    // CREATE DATABASE refuses a name already in use, so a database left by an earlier call goes
    // first.
    drop();
    QString err = cloneDatabase(admin, tmpl, name);
    if (err.isEmpty() && madeBeforeToday(name)) {
        // the demo's "today" is yesterday: clone a template made now instead
        static TodaysDemo today;
        // Frees the name again, as the stale clone now holds it.
        drop();
        if (today.name.isEmpty()) {
            // The process id keeps test programs running side by side apart: template "demo" in
            // process 4321 gives "demo_4321". Later calls in this program find the name in the
            // static and clone it without running the script again.
            const QString fresh = QStringLiteral("%1_%2").arg(QString::fromUtf8(tmpl)).arg(getpid());
            if (!createDemo(fresh)) {
                PQfinish(admin);
                return false;
            }
            // Set after createDemo() succeeded, so the destructor drops a database that was really
            // made.
            today.name = fresh;
        }
        err = cloneDatabase(admin, today.name.toUtf8(), name);
    }
    PQfinish(admin);
    if (!err.isEmpty())
        ADD_FAILURE() << "demo database " << name.toStdString() << ": " << err.toStdString();
    return err.isEmpty();
}

QString databaseName()
{
    State& s = state();
    if (!s.name.isEmpty())
        return s.name;
    const QByteArray tmpl = qgetenv("CTE_TEST_TEMPLATE");
    if (tmpl.isEmpty())
        fatal("CTE_TEST_TEMPLATE is not set: run the tests through ./test (or start a cluster with database/cluster "
              "and build a template with database/create-db)");
    QString exe = QFileInfo(QString::fromLocal8Bit(program_invocation_short_name)).baseName();
    // An executable sys_test running as process 4321 gets the database t_sys_test_4321, so
    // parallel runs do not share one.
    const QString name = QStringLiteral("t_%1_%2").arg(exe).arg(getpid());
    pg_conn* admin = PQconnectdb("dbname=postgres");
    if (PQstatus(admin) != CONNECTION_OK)
        fatal(QString::fromUtf8(PQerrorMessage(admin)));
    if (const QString err = cloneDatabase(admin, tmpl, name); !err.isEmpty())
        fatal(err);
    PQfinish(admin);
    s.name = name;
    return s.name;
}

// Calling this creates the database if needed. Host, port and user are left to libpq's environment
// variables.
QString conninfo() { return QStringLiteral("dbname=%1").arg(databaseName()); }

pg_conn* rawConnection()
{
    State& s = state();
    if (!s.conn) {
        // One session serves all helpers, so a SET, a temporary table or an open transaction
        // carries over to later calls.
        s.conn = PQconnectdb(conninfo().toUtf8().constData());
        if (PQstatus(s.conn) != CONNECTION_OK)
            fatal(QString::fromUtf8(PQerrorMessage(s.conn)));
    }
    return s.conn;
}

namespace {
// Returns a result the caller must PQclear, or null after recording the failure.
PGresult* run(const QString& sql)
{
    PGresult* r = PQexec(rawConnection(), sql.toUtf8().constData());
    const auto st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        ADD_FAILURE() << "SQL failed: " << PQresultErrorMessage(r) << "\n" << sql.toStdString();
        PQclear(r);
        return nullptr;
    }
    return r;
}
} // namespace

void execSql(const QString& sql)
{
    if (PGresult* r = run(sql))
        PQclear(r);
}

QStringList queryColumn(const QString& sql)
{
    // Stays empty after a failed query too; the recorded test failure tells that apart from a
    // query without rows.
    QStringList out;
    if (PGresult* r = run(sql)) {
        for (int i = 0; i < PQntuples(r); ++i)
            out << QString::fromUtf8(PQgetvalue(r, i, 0));
        PQclear(r);
    }
    return out;
}

QString queryValue(const QString& sql)
{
    const QStringList col = queryColumn(sql);
    return col.isEmpty() ? QString() : col.first();
}

// Relies on the session writing dates as yyyy-MM-dd; in another DateStyle the QDate would be
// invalid.
QDate serverToday() { return QDate::fromString(queryValue(QStringLiteral("SELECT current_date")), Qt::ISODate); }

} // namespace tests
