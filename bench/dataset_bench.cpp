// The dataset layer against hand-written libpq code doing the same work:
//   reading a 100 000-row, 20-column query (every value converted once to its C++/Qt type), and
//   inserting 10 000 rows in one transaction (cached inserts applied through UpdateSql against one
//   prepared statement executed per row).
// Run: CTE_TEST_TEMPLATE=<template> build/bin/bench_dataset_bench  (libpq variables point at the server)
#include "bench/bench_run.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "tests/support/test_database.h"
#include <QDateTime>
#include <benchmark/benchmark.h>
#include <charconv>
#include <cstring>
#include <libpq-fe.h>

namespace {

// a smoke run (bench_run.h) reads and inserts a hundredth, each benchmark once
const int kReadRows = bench::smoke() ? 1000 : 100000;
const int kInsertRows = bench::smoke() ? 100 : 10000;

// The position of a column is what the rest relies on: bench_read is filled by position, and both
// insert benchmarks address columns by index. 0-4 are whole numbers, 5-8 numerics, 9-14 texts,
// 15-16 timestamps, 17 the date, 18 the boolean, 19 the float. Moving a column means changing
// those loops too.
const char* const kColumns =
    "id bigint primary key, i1 integer, i2 integer, i3 bigint, i4 integer, n1 numeric(15,2), n2 numeric(15,2), "
    "n3 numeric(15,4), n4 numeric(12,2), t1 varchar(40), t2 varchar(40), t3 varchar(60), t4 varchar(20), "
    "t5 varchar(10), t6 varchar(40), d1 timestamp(0), d2 timestamp(0), dt date, b1 boolean, f1 float8";
// Same order as kColumns; both insert statements name their columns from it, and their value lists
// follow that order.
const char* const kNames = "id, i1, i2, i3, i4, n1, n2, n3, n4, t1, t2, t3, t4, t5, t6, d1, d2, dt, b1, f1";

// One database for the whole run, with the read table filled once.
struct Environment {
    // Declared before database so that it is destroyed after it: database is bound to this
    // connection and must not outlive it.
    std::unique_ptr<db::Connection> conn;
    std::unique_ptr<db::Database> database;
    // A second session on the same conninfo, owned here and closed in the destructor; the libpq
    // benchmarks run on it.
    PGconn* raw = nullptr;

    Environment()
    {
        conn = std::make_unique<db::Connection>(tests::conninfo());
        database = std::make_unique<db::Database>("Data_Base");
        database->bindHandle(conn.get());
        raw = PQconnectdb(tests::conninfo().toUtf8().constData());
        // The single arg replaces both %1 marks, so the two tables get identical columns. Dropping
        // first lets the program run again on the same database.
        conn->execScript(QStringLiteral("drop table if exists bench_read; create table bench_read (%1); "
                                        "drop table if exists bench_insert; create table bench_insert (%1)")
                             .arg(QLatin1String(kColumns)));
        // Values go in by column position. Row 15 gets id 15, i2 = 1, i3 = 150, n1 = 18.75 and n2
        // = 15.5; its t6 is null because 15 divides by 5, and its d2 because it divides by 3. The
        // nulls make both readers meet empty cells.
        conn->execScript(
            QStringLiteral(
                "insert into bench_read select g, g % 1000, g % 7, g * 10, g % 3, g * 1.25, g % 100 + 0.5, g / 7.0, g % 50, "
                "'Transportadora ' || g, 'Rua das Flores, ' || (g % 900), 'Observacao numero ' || g || ' do conhecimento', "
                "'PR', lpad((g % 99999)::text, 5, '0'), case when g % 5 = 0 then null else 'Cliente ' || (g % 1000) end, "
                "timestamp '2024-01-01' + g * interval '1 minute', case when g % 3 = 0 then null else "
                "timestamp '2023-06-01 08:00' + g * interval '1 hour' end, date '2020-01-01' + g % 1500, g % 2 = 0, g / 3.0 "
                "from generate_series(1, %1) g")
                .arg(kReadRows));
        // VACUUM cannot run inside a transaction block, so it is kept out of the filling script.
        conn->execScript(QStringLiteral("vacuum analyze bench_read")); // hint bits set before anything is timed
    }
    ~Environment()
    {
        if (raw)
            PQfinish(raw);
    }
};

Environment& env()
{
    // Built at the first call and kept until the program ends. The benchmarks call env() ahead of
    // their loops, so connecting and filling the table stay out of the measured time, even when
    // the library calls a benchmark function several times.
    static Environment e;
    return e;
}

// ---- reading

void BM_ReadLayer(benchmark::State& state)
{
    Environment& e = env();
    for (auto _ : state) {
        // The query is created, opened, read and closed inside the loop, matching the raw side,
        // which times its PQexec and PQclear as well.
        db::Query q("Q_Bench");
        q.setSql(QStringLiteral("select * from bench_read"));
        q.open();
        const std::vector<db::Field*>& fields = q.fields();
        for (q.first(); !q.eof(); q.next())
            for (db::Field* f : fields)
                benchmark::DoNotOptimize(f->value());
        q.close();
    }
    state.SetItemsProcessed(state.iterations() * kReadRows);
    (void)e;
}

inline int digits(const char* s, int n)
{
    // Expects n ASCII digits and checks nothing. "2024" builds up as 2, 20, 202, 2024.
    int v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + (s[i] - '0');
    return v;
}

void BM_ReadRaw(benchmark::State& state)
{
    Environment& e = env();
    for (auto _ : state) {
        // PQexec holds the whole result in client memory, with the values as text; the loops below
        // then convert cell by cell.
        PGresult* r = PQexec(e.raw, "select * from bench_read");
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            // The message belongs to r, so it has to be handed over before PQclear frees it.
            state.SkipWithError(PQresultErrorMessage(r));
            PQclear(r);
            break;
        }
        const int rows = PQntuples(r), cols = PQnfields(r);
        // Looked up once per column, so that the cell loop needs no PQftype call.
        std::vector<Oid> types(cols);
        for (int c = 0; c < cols; ++c)
            types[c] = PQftype(r, c);
        for (int row = 0; row < rows; ++row) {
            for (int c = 0; c < cols; ++c) {
                // For a null, PQgetvalue gives an empty string, from which the fixed offsets below
                // would read past the end.
                if (PQgetisnull(r, row, c))
                    continue;
                const char* s = PQgetvalue(r, row, c);
                const int len = PQgetlength(r, row, c);
                switch (types[c]) {
                case 20:
                case 21:
                case 23: {
                    qint64 v = 0;
                    std::from_chars(s, s + len, v);
                    benchmark::DoNotOptimize(v);
                    break;
                }
                case 700:
                case 701:
                case 1700: {
                    double v = 0;
                    std::from_chars(s, s + len, v);
                    benchmark::DoNotOptimize(v);
                    break;
                }
                case 16: {
                    bool v = s[0] == 't';
                    benchmark::DoNotOptimize(v);
                    break;
                }
                // Relies on the ISO date style: in "2024-01-15" the year starts at 0, the month at
                // 5 and the day at 8.
                case 1082: {
                    QDate d(digits(s, 4), digits(s + 5, 2), digits(s + 8, 2));
                    benchmark::DoNotOptimize(d);
                    break;
                }
                // As for a date, then the time: in "2023-06-01 08:00:00" hours start at 11,
                // minutes at 14, seconds at 17. The columns are timestamp(0), so no fraction
                // follows.
                case 1114: {
                    QDateTime dt(QDate(digits(s, 4), digits(s + 5, 2), digits(s + 8, 2)),
                                 QTime(digits(s + 11, 2), digits(s + 14, 2), digits(s + 17, 2)));
                    benchmark::DoNotOptimize(dt);
                    break;
                }
                default: {
                    QString t = QString::fromUtf8(s, len);
                    benchmark::DoNotOptimize(t);
                    break;
                }
                }
            }
        }
        PQclear(r);
    }
    state.SetItemsProcessed(state.iterations() * kReadRows);
}

// ---- inserting

// The values of row g, typed as a window holds them.
struct RowValues {
    // The members follow the column order: ints are id and i1 to i4, nums n1 to n4, texts t1 to
    // t6, stamps d1 and d2.
    qint64 ints[5];
    double nums[4];
    QString texts[6];
    QDateTime stamps[2];
    QDate date;
    bool flag;
    double real;
};

RowValues rowValues(int g)
{
    // Close to the rows of bench_read but not equal: n3 divides by 8 instead of 7, and d2 is never
    // null.
    RowValues v;
    v.ints[0] = g;
    v.ints[1] = g % 1000;
    v.ints[2] = g % 7;
    v.ints[3] = qint64(g) * 10;
    v.ints[4] = g % 3;
    v.nums[0] = g * 1.25;
    v.nums[1] = g % 100 + 0.5;
    v.nums[2] = g / 8.0;
    v.nums[3] = g % 50;
    v.texts[0] = QStringLiteral("Transportadora %1").arg(g);
    v.texts[1] = QStringLiteral("Rua das Flores, %1").arg(g % 900);
    v.texts[2] = QStringLiteral("Observacao numero %1 do conhecimento").arg(g);
    v.texts[3] = QStringLiteral("PR");
    // Padded to five places: 42 becomes "00042".
    v.texts[4] = QString::number(g % 99999).rightJustified(5, u'0');
    // A null string for each fifth row, which the raw side sends as SQL NULL.
    v.texts[5] = g % 5 ? QStringLiteral("Cliente %1").arg(g % 1000) : QString();
    v.stamps[0] = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(g * 60);
    v.stamps[1] = QDateTime(QDate(2023, 6, 1), QTime(8, 0)).addSecs(qint64(g) * 3600);
    v.date = QDate(2020, 1, 1).addDays(g % 1500);
    v.flag = g % 2 == 0;
    v.real = g / 3.0;
    return v;
}

const std::vector<RowValues>& insertValues()
{
    // Made once and shared by both insert benchmarks, which fetch it before their loops, so
    // building the values is not timed.
    static const std::vector<RowValues> rows = [] {
        std::vector<RowValues> out;
        out.reserve(kInsertRows);
        for (int g = 1; g <= kInsertRows; ++g)
            out.push_back(rowValues(g));
        return out;
    }();
    return rows;
}

void BM_InsertLayer(benchmark::State& state)
{
    Environment& e = env();
    const std::vector<RowValues>& rows = insertValues();
    db::UpdateSql upd("UPD_Bench");
    upd.insertSql = QStringList{QStringLiteral("insert into bench_insert (%1)").arg(QLatin1String(kNames)),
                                "values (:ID, :I1, :I2, :I3, :I4, :N1, :N2, :N3, :N4, :T1, :T2, :T3, :T4, :T5, :T6, "
                                ":D1, :D2, :DT, :B1, :F1)"};
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration inserts the same ids again, and id is the primary key, so the table must
        // be emptied first. The pause keeps that out of the time.
        e.conn->execScript("truncate bench_insert");
        state.ResumeTiming();
        db::Query q("Q_Bench");
        // The false condition returns no rows but still describes the columns, which gives the
        // query its 20 fields.
        q.setSql(QStringLiteral("select * from bench_insert where 1 = 0"));
        q.setCachedUpdates(true);
        q.updateObject = &upd;
        q.open();
        db::Field* f[20];
        // Fields are looked up once per query; index c is the position in kColumns, hence the
        // offsets 5 and 9 in the loops below.
        for (int c = 0; c < 20; ++c)
            f[c] = &q.field(c);
        for (const RowValues& v : rows) {
            q.append();
            for (int c = 0; c < 5; ++c)
                f[c]->setAsInteger(v.ints[c]);
            for (int c = 0; c < 4; ++c)
                f[5 + c]->setAsFloat(v.nums[c]);
            for (int c = 0; c < 6; ++c)
                f[9 + c]->setAsString(v.texts[c]);
            f[15]->setAsDateTime(v.stamps[0]);
            f[16]->setAsDateTime(v.stamps[1]);
            f[17]->setValue(v.date);
            f[18]->setAsBoolean(v.flag);
            f[19]->setAsFloat(v.real);
            q.post();
        }
        // The posted rows are cached until here; applying them between start and commit puts the
        // inserts into one transaction, as the raw side does.
        e.database->startTransaction();
        q.applyUpdates();
        e.database->commit();
        q.commitUpdates();
    }
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}

QByteArray text(qint64 v)
{
    // The longest 64-bit value takes 20 characters with its sign. to_chars writes no terminator,
    // so the length comes from r.ptr.
    char b[24];
    auto r = std::to_chars(b, b + sizeof b, v);
    return QByteArray(b, int(r.ptr - b));
}

QByteArray text(double v)
{
    // to_chars gives the shortest text that reads back as the same double, such as "2.5"; at most
    // 24 characters, so 32 suffice.
    char b[32];
    auto r = std::to_chars(b, b + sizeof b, v);
    return QByteArray(b, int(r.ptr - b));
}

QByteArray text(const QDateTime& dt) { return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8(); }

void BM_InsertRaw(benchmark::State& state)
{
    Environment& e = env();
    const std::vector<RowValues>& rows = insertValues();
    const QByteArray sql =
        QByteArray("insert into bench_insert (") + kNames
        + ") values ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18, $19, $20)";
    // A zero leaves the parameter's type to the server, which infers it from the target column;
    // here that concerns the six texts.
    const Oid types[20] = {20, 20, 20, 20, 20, 1700, 1700, 1700, 1700, 0, 0, 0, 0, 0, 0, 1114, 1114, 1082, 16, 1700};
    for (auto _ : state) {
        state.PauseTiming();
        PQclear(PQexec(e.raw, "truncate bench_insert"));
        state.ResumeTiming();
        PQclear(PQexec(e.raw, "begin"));
        // Parsed once per iteration, then executed for each row.
        PQclear(PQprepare(e.raw, "bench_ins", sql.constData(), 20, types));
        for (const RowValues& v : rows) {
            // Owns the bytes that values points into, so it must live until PQexecPrepared
            // returns.
            QByteArray data[20];
            for (int c = 0; c < 5; ++c)
                data[c] = text(v.ints[c]);
            for (int c = 0; c < 4; ++c)
                data[5 + c] = text(v.nums[c]);
            for (int c = 0; c < 6; ++c)
                data[9 + c] = v.texts[c].toUtf8();
            data[15] = text(v.stamps[0]);
            data[16] = text(v.stamps[1]);
            data[17] = v.date.toString(Qt::ISODate).toUtf8();
            data[18] = v.flag ? "t" : "f";
            data[19] = text(v.real);
            const char* values[20];
            // An empty array becomes SQL NULL. In these rows only t6 can be empty; a text meant to
            // be stored as an empty string would turn into NULL here too.
            for (int c = 0; c < 20; ++c)
                values[c] = data[c].isEmpty() ? nullptr : data[c].constData();
            // Without lengths and formats, libpq takes the values as zero-terminated text;
            // QByteArray supplies the terminator.
            PGresult* r = PQexecPrepared(e.raw, "bench_ins", 20, values, nullptr, nullptr, 0);
            if (PQresultStatus(r) != PGRES_COMMAND_OK) {
                state.SkipWithError(PQresultErrorMessage(r));
                PQclear(r);
                break;
            }
            PQclear(r);
        }
        PQclear(PQexec(e.raw, "commit"));
        // The next iteration prepares the same name in the same session, which the server would
        // refuse if it still existed.
        PQclear(PQexec(e.raw, "deallocate bench_ins"));
    }
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}

} // namespace

int main(int argc, char** argv)
{
    // Benchmarks run in the order registered, so each raw result comes just before the layer's
    // result for the same work.
    for (auto [name, fn] : {std::pair{"BM_ReadRaw", &BM_ReadRaw}, std::pair{"BM_ReadLayer", &BM_ReadLayer},
                            std::pair{"BM_InsertRaw", &BM_InsertRaw}, std::pair{"BM_InsertLayer", &BM_InsertLayer}}) {
        auto* b = benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond);
        if (bench::smoke())
            b->Iterations(1);
        else
            b->MinTime(3);
    }
    benchmark::Initialize(&argc, argv);
    // Initialize removes the options it knows; anything left over ends the program here, before a
    // benchmark has called env() and touched the database.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
