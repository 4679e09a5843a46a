/*
 * Runs SQL for the tests directly through libpq, apart from the program's own database layer. The
 * public calls send their statement and parameters through run(), and a Result owns the answer
 * until the call returns. A failed connection or statement is recorded as a non-fatal test
 * failure, so the test goes on; error() instead hands the server's message to the caller.
 */
#include "tests/database/raw_connection.h"
#include "tests/support/test_database.h"
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <vector>

namespace tests {
namespace {

// Owns one PGresult and frees it on every way out of a call; PQclear accepts null. Copying it
// would free the same result twice, so run() fills it by reference.
struct Result {
    PGresult* res = nullptr;
    ~Result() { PQclear(res); }
    bool ok() const
    {
        const auto st = PQresultStatus(res);
        return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    }
};

void run(pg_conn* conn, const QString& sql, const QStringList& params, Result& out)
{
    // Keeps the UTF-8 bytes alive until PQexecParams returns, since pointers merely refers to
    // them.
    std::vector<QByteArray> values;
    std::vector<const char*> pointers;
    values.reserve(params.size());
    for (const QString& p : params) {
        values.push_back(p.toUtf8());
        // A null QString becomes SQL null, while an empty one is sent as empty text.
        pointers.push_back(p.isNull() ? nullptr : values.back().constData());
    }
    // With no types given the server infers them, hence the casts in many test statements. The
    // final 0 asks for results as text. This protocol takes a single statement per call.
    out.res = PQexecParams(conn, sql.toUtf8().constData(), int(pointers.size()), nullptr, pointers.data(), nullptr,
                           nullptr, 0);
}

} // namespace

RawConnection::RawConnection(const QString& info)
{
    conn_ = PQconnectdb((info.isEmpty() ? conninfo() : info).toUtf8().constData());
    if (PQstatus(conn_) != CONNECTION_OK)
        ADD_FAILURE() << "connection failed: " << PQerrorMessage(conn_);
}

// Needed after a failed connection too, as libpq still allocates the object.
RawConnection::~RawConnection() { PQfinish(conn_); }

void RawConnection::exec(const QString& sql, const QStringList& params) const
{
    const QString err = error(sql, params);
    if (!err.isEmpty())
        ADD_FAILURE() << "SQL failed: " << err.toStdString() << "\n" << sql.toStdString();
}

QString RawConnection::error(const QString& sql, const QStringList& params) const
{
    Result r;
    run(conn_, sql, params, r);
    return r.ok() ? QString() : QString::fromUtf8(PQresultErrorMessage(r.res));
}

QString RawConnection::value(const QString& sql, const QStringList& params) const
{
    Result r;
    run(conn_, sql, params, r);
    if (!r.ok()) {
        ADD_FAILURE() << "SQL failed: " << PQresultErrorMessage(r.res) << "\n" << sql.toStdString();
        return {};
    }
    // PQgetvalue gives an empty string for null, so a caller who must tell null from empty text
    // has to ask in SQL.
    return PQntuples(r.res) > 0 ? QString::fromUtf8(PQgetvalue(r.res, 0, 0)) : QString();
}

QHash<QString, QString> RawConnection::row(const QString& sql, const QStringList& params) const
{
    QHash<QString, QString> out;
    Result r;
    run(conn_, sql, params, r);
    if (!r.ok()) {
        ADD_FAILURE() << "SQL failed: " << PQresultErrorMessage(r.res) << "\n" << sql.toStdString();
        return out;
    }
    if (PQntuples(r.res) > 0)
        for (int c = 0; c < PQnfields(r.res); ++c)
            out.insert(QString::fromUtf8(PQfname(r.res, c)), QString::fromUtf8(PQgetvalue(r.res, 0, c)));
    return out;
}

} // namespace tests
