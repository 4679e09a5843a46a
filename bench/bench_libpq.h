#pragma once
// What the benchmarks' hand-written libpq side shares: running a statement (a failure ends the program with the
// server's message), one value of a query, and a statement of the dataset layer with its values as literals.
#include "platform/db/params.h"
#include "platform/db/sql_scanner.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <vector>

namespace bench {

[[noreturn]] inline void die(const QString& what)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(what));
    std::exit(1);
}

inline void run(PGconn* c, const QString& sql)
{
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    const auto st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        die(QString::fromUtf8(PQresultErrorMessage(r)));
    PQclear(r);
}

inline QString one(PGconn* c, const QString& sql)
{
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        die(QString::fromUtf8(PQresultErrorMessage(r)));
    const QString v = PQntuples(r) ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
    PQclear(r);
    return v;
}

// The statement with every parameter written as a literal (texts quoted, dates as timestamps).
inline QString withLiterals(const QString& sql, const db::Params& params)
{
    QString out;
    qsizetype at = 0;
    for (const db::SqlParamPosition& p : db::scanSqlParams(sql)) {
        out += sql.mid(at, p.start - at);
        const QString name = sql.mid(p.start + 1, p.length - 1);
        QVariant v;
        for (const db::Param& q : params.items())
            if (q.name.compare(name, Qt::CaseInsensitive) == 0)
                v = q.value();
        if (db::isNull(v))
            out += QStringLiteral("NULL");
        else if (v.typeId() == QMetaType::QDateTime)
            out += QStringLiteral("timestamp '%1'").arg(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        else if (v.typeId() == QMetaType::QDate)
            out += QStringLiteral("timestamp '%1'").arg(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
        else if (v.typeId() == QMetaType::QString)
            out += QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        else if (v.typeId() == QMetaType::Double)
            out += QString::number(v.toDouble(), 'g', 17);
        else
            out += v.toString();
        at = p.start + p.length;
    }
    return out + sql.mid(at);
}

// DECLARE of a cursor for the statement and the first FETCH of 100 rows, in a transaction of their own; answers
// the milliseconds of both and the rows fetched.
inline double firstRows(PGconn* c, const QByteArray& sql, int* rows)
{
    run(c, QStringLiteral("begin"));
    QElapsedTimer clock;
    clock.start();
    run(c, QString::fromUtf8("declare bench_first_rows no scroll cursor for " + sql));
    PGresult* r = PQexec(c, "fetch 100 from bench_first_rows");
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        die(QString::fromUtf8(PQresultErrorMessage(r)));
    const double ms = clock.nsecsElapsed() / 1e6;
    if (rows)
        *rows = PQntuples(r);
    PQclear(r);
    run(c, QStringLiteral("close bench_first_rows; commit"));
    return ms;
}

// Times in milliseconds: the median, and as text with the smallest and largest.
struct SeriesMs {
    std::vector<double> v;
    double median() const
    {
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        return s.empty() ? 0 : s[s.size() / 2];
    }
    QString text() const
    {
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        return s.empty() ? QStringLiteral("-")
                         : QStringLiteral("%1 ms (%2–%3)").arg(median(), 0, 'f', 1).arg(s.front(), 0, 'f', 1).arg(s.back(), 0, 'f', 1);
    }
};

// One line of a bench's report: what, then its value.
inline void reportLine(const char* what, const QString& value) { std::printf("  %-56s %s\n", what, qPrintable(value)); }

} // namespace bench
