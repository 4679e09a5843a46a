#include "tests/support/test_database.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdlib>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

namespace tests {
namespace {

struct State {
    QString name;
    pg_conn* conn = nullptr;
    ~State()
    {
        if (conn)
            PQfinish(conn);
        if (name.isEmpty())
            return;
        if (pg_conn* admin = PQconnectdb("dbname=postgres")) {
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

[[noreturn]] void fatal(const QString& text)
{
    fprintf(stderr, "test database: %s\n", qPrintable(text));
    std::abort();
}

} // namespace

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
    const QString name = QStringLiteral("t_%1_%2").arg(exe).arg(getpid());
    pg_conn* admin = PQconnectdb("dbname=postgres");
    if (PQstatus(admin) != CONNECTION_OK)
        fatal(QString::fromUtf8(PQerrorMessage(admin)));
    const QByteArray sql = "CREATE DATABASE \"" + name.toUtf8() + "\" TEMPLATE \"" + tmpl + "\"";
    // A clone fails while another session is still connected to the template: retry a little.
    for (int attempt = 0;; ++attempt) {
        PGresult* r = PQexec(admin, sql.constData());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        const QString err = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
        if (ok)
            break;
        if (attempt > 50)
            fatal(err);
        usleep(100000);
    }
    // Per-database settings do not travel with a clone.
    const QByteArray path = "ALTER DATABASE \"" + name.toUtf8() + "\" SET search_path = \"$user\", public, oracle";
    PQclear(PQexec(admin, path.constData()));
    PQfinish(admin);
    s.name = name;
    return s.name;
}

QString conninfo() { return QStringLiteral("dbname=%1").arg(databaseName()); }

pg_conn* rawConnection()
{
    State& s = state();
    if (!s.conn) {
        s.conn = PQconnectdb(conninfo().toUtf8().constData());
        if (PQstatus(s.conn) != CONNECTION_OK)
            fatal(QString::fromUtf8(PQerrorMessage(s.conn)));
    }
    return s.conn;
}

namespace {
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

} // namespace tests
