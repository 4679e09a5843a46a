// The CTe register on a large database, against the bare list query in hand-written libpq code.
// Builds its own database from the demo with 100 000 CTe of one company and emitter, first spread over a
// year, then all on today, and measures side by side in one run:
//   - the register's re-read of its list (the search button) to the first screen painted, against the bare
//     list query with its values written as literals: DECLARE of a cursor and FETCH of the first 100 rows;
//   - the list statement as the program sends it (parameters bound by the layer) against the same with
//     literals, each as DECLARE (parse, bind, plan) and first FETCH (execution to the first rows), which on
//     a local socket is the server's own clock plus one round trip;
//   - the planning time of the list (EXPLAIN's summary);
//   - the re-read after a save (close, open, locate the saved CTe) and after a status tick;
//   - the program's memory (resident set) at the first screen, and after reading every row.
// Run: CTE_TEST_DEMO_TEMPLATE=<demo template> build/bin/bench_register_bench [repetitions [cases]]
//      (cases: letters of a, b, c as the three cases below; all by default)
//      (libpq variables point at the server; without the template the demo is made by database/create-db);
//      REGISTER_BENCH_SQL=<file> writes the list statement with its values as literals there.
#include "bench/bench_libpq.h"
#include "bench/bench_run.h"
#include "cte/record/cte_record.h"
#include "cte/register/tf_cte.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "frame/startup/entry_points.h"
#include "platform/db/bind_buffer.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/sql_scanner.h"
#include "platform/ui/application.h"
#include "platform/ui/check_box.h"
#include "platform/ui/custom_grid.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/scripted_session.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/support/test_database.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <vector>

namespace {

int kCtes = 100000;
bool bareHasReaderSettings = false;

using bench::die;
using bench::one;
using bench::run;

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Copies of the demo's CTe (with their document, vehicles and driver) up to kCtes.
void build(PGconn* c)
{
    const int n = kCtes - one(c, QStringLiteral("select count(*) from talmo_fis.cte")).toInt();
    // a copy of a table's demo rows per CTe g, with the columns given as expressions in place of the demo's
    run(c, QStringLiteral(R"SQL(
CREATE FUNCTION pg_temp.copia(p_tabela text, p_n integer, p_trocas jsonb) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  v_colunas text;
  v_valores text;
BEGIN
  SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum),
         string_agg(coalesce(p_trocas->>a.attname::text, 'd.' || quote_ident(a.attname)), ', ' ORDER BY a.attnum)
    INTO v_colunas, v_valores
    FROM pg_attribute a
   WHERE a.attrelid = ('talmo_fis.' || p_tabela)::regclass AND a.attnum > 0 AND NOT a.attisdropped;
  EXECUTE format('INSERT INTO talmo_fis.%I (%s) SELECT %s FROM generate_series(1, %s) g '
                 'JOIN talmo_fis.%I d ON d.id_cte = 1 + g %% 7', p_tabela, v_colunas, v_valores, p_n, p_tabela);
END $$)SQL"));
    // spread over a year: about as many on each day, today's included
    run(c, QStringLiteral(
               "select pg_temp.copia('cte', %1, '{\"id_cte\": \"100 + g\", \"numero_documento\": \"10000 + g\", "
               "\"chave_acesso\": \"NULL\", \"data_emissao\": \"current_date - g % 365\"}')")
               .arg(n));
    run(c,
        QStringLiteral(
            "select pg_temp.copia('cte_documento', %1, '{\"id_cte_documento\": \"1000000 + 1000 * g + d.id_cte_documento\", "
            "\"id_cte\": \"100 + g\"}')")
            .arg(n));
    run(c,
        QStringLiteral(
            "select pg_temp.copia('cte_veiculo', %1, '{\"id_cte_veiculo\": \"1000000 + 2 * g + d.id_cte_veiculo % 2\", "
            "\"id_cte\": \"100 + g\"}')")
            .arg(n));
    run(c,
        QStringLiteral(
            "select pg_temp.copia('cte_motorista', %1, '{\"id_cte_motorista\": \"1000000 + 1000 * g + d.id_cte_motorista\", "
            "\"id_cte\": \"100 + g\"}')")
            .arg(n));
    run(c, QStringLiteral("vacuum analyze"));
}

using bench::withLiterals;

struct Timing {
    double declareMs = 0, fetchMs = 0;
    int rows = 0;
};

// DECLARE and the first FETCH of 100 rows on a connection of its own, as a hand-written client does.
Timing cursorFirstRows(PGconn* c, const QByteArray& sql, const db::BindBuffer* params)
{
    Timing t;
    run(c, QStringLiteral("begin"));
    QElapsedTimer clock;
    clock.start();
    const QByteArray declare = "declare bench_cursor no scroll cursor for " + sql;
    PGresult* r = params ? PQexecParams(c, declare.constData(), params->count(), params->types(), params->values(),
                                        params->lengths(), params->formats(), 0)
                         : PQexec(c, declare.constData());
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        die(QString::fromUtf8(PQresultErrorMessage(r)));
    PQclear(r);
    t.declareMs = clock.nsecsElapsed() / 1e6;
    clock.restart();
    r = PQexec(c, "fetch 100 from bench_cursor");
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        die(QString::fromUtf8(PQresultErrorMessage(r)));
    t.rows = PQntuples(r);
    PQclear(r);
    t.fetchMs = clock.nsecsElapsed() / 1e6;
    run(c, QStringLiteral("close bench_cursor; commit"));
    return t;
}

// The planning of the list as a cursor's (cursor_tuple_fraction counts), on EXPLAIN's summary.
double planningMs(PGconn* c, const QByteArray& sql, const db::BindBuffer* params = nullptr)
{
    run(c, QStringLiteral("begin"));
    const auto end = qScopeGuard([c] { run(c, QStringLiteral("commit")); });
    const QByteArray explain = "explain (summary) declare bench_plan no scroll cursor for " + sql;
    PGresult* r = params ? PQexecParams(c, explain.constData(), params->count(), params->types(), params->values(),
                                        params->lengths(), params->formats(), 0)
                         : PQexec(c, explain.constData());
    double ms = 0;
    for (int i = 0; i < PQntuples(r); ++i) {
        const QString line = QString::fromUtf8(PQgetvalue(r, i, 0));
        if (line.startsWith(QLatin1String("Planning Time:")))
            ms = line.section(u' ', 2, 2).toDouble();
    }
    PQclear(r);
    return ms;
}

struct Stats {
    std::vector<double> v;
    void add(double x) { v.push_back(x); }
    // median and range: of times (ms) or of ratios
    QString text() const { return range(QStringLiteral(" ms"), 1); }
    QString ratios() const { return range(QString(), 2); }
    QString range(const QString& unit, int digits) const
    {
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        if (s.empty())
            return QStringLiteral("-");
        return QStringLiteral("%1%4 (%2–%3)")
            .arg(s[s.size() / 2], 0, 'f', digits)
            .arg(s.front(), 0, 'f', digits)
            .arg(s.back(), 0, 'f', digits)
            .arg(unit);
    }
    double median() const
    {
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        return s.empty() ? 0 : s[s.size() / 2];
    }
};

void line(const char* what, const QString& value);

// The bare connection takes every setting the register's reader session was given (its planner settings
// among them), so that the bare query is planned as the register's list is.
void takeReaderSettings(db::Connection& conn, PGconn* bare)
{
    db::Connection* reader = conn.reader();
    if (!reader)
        die(QStringLiteral("the register's list was not read on a reader session"));
    const db::Result r = reader->exec(QStringLiteral(
        "SELECT string_agg(format('SELECT set_config(%L, %L, false)', name, setting), '; ' ORDER BY name) "
        "FROM pg_settings WHERE source = 'session' AND name NOT IN ('role', 'session_authorization')"));
    if (!r.isNull(0, 0))
        run(bare, r.value(0, 0).toString());
    line("bare connection: settings of the reader",
         one(bare, QStringLiteral("SELECT string_agg(name || '=' || setting, ', ' ORDER BY name) FROM pg_settings "
                                  "WHERE source = 'session'")));
}

void line(const char* what, const QString& value) { std::printf("  %-58s %s\n", what, qPrintable(value)); }

// One case: the list as the filters give it, measured `reps` times.
double measure(cte::TF_Cte& w, db::Connection& conn, PGconn* bare, bool periodo, int reps, const char* title)
{
    std::printf("\n%s\n", title);
    w.ckbPeriodo->setChecked(periodo);
    Stats screen, painting, openTimes, next, bareTotal, save, tick, progDeclare, progFetch, litDeclare, litFetch,
        planLit, planBound, paired;
    long rssScreen = 0;
    int rows = 0;
    // the dataset's own part of the search: from its beforeOpen to the end of its afterOpen
    QElapsedTimer openClock;
    double lastOpen = 0;
    const db::Dataset::Event before = w.MainTable->beforeOpen, after = w.MainTable->afterOpen;
    w.MainTable->beforeOpen = [&](db::Dataset& d) {
        openClock.start();
        if (before)
            before(d);
    };
    w.MainTable->afterOpen = [&](db::Dataset& d) {
        if (after)
            after(d);
        lastOpen = openClock.nsecsElapsed() / 1e6;
    };
    for (int i = 0; i < reps; ++i) {
        QElapsedTimer clock;
        clock.start();
        w.B_Localiza->click();
        const double clicked = clock.nsecsElapsed() / 1e6;
        QCoreApplication::processEvents(); // the grid paints its first screen
        screen.add(clock.nsecsElapsed() / 1e6);
        painting.add(screen.v.back() - clicked);
        openTimes.add(lastOpen);
        rssScreen = std::max(rssScreen, residentKb());
        // the next statement of the connection ends the cursor's block: the server keeps the rest
        clock.restart();
        conn.exec(QStringLiteral("select 1"));
        next.add(clock.nsecsElapsed() / 1e6);
        if (!bareHasReaderSettings) { // once the reader exists, before the bare query first runs
            w.MainTable->close(); // the reader's block ends with the list's cursor
            takeReaderSettings(conn, bare);
            w.MainTable->open();
            bareHasReaderSettings = true;
        }

        // the same statement by hand, values as literals and as the layer binds them
        const QString sql = w.MainTable->sqlText();
        const QByteArray literal = withLiterals(sql, w.MainTable->params()).toUtf8();
        if (const QString out = qEnvironmentVariable("REGISTER_BENCH_SQL"); !out.isEmpty()) {
            QFile f(out); // the statement as the server would get it typed, for looking at its plan
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                f.write(literal);
        }
        const QByteArray bound = db::substituteParams(sql).toUtf8();
        db::BindBuffer b;
        for (const db::Param& p : w.MainTable->params().items())
            b.add(p.value(), p.dataType);
        const Timing lit = cursorFirstRows(bare, literal, nullptr);
        const Timing prog = cursorFirstRows(bare, bound, &b);
        bareTotal.add(lit.declareMs + lit.fetchMs);
        paired.add(screen.v.back() / bareTotal.v.back()); // the same moment's load on both sides
        litDeclare.add(lit.declareMs);
        litFetch.add(lit.fetchMs);
        progDeclare.add(prog.declareMs);
        progFetch.add(prog.fetchMs);
        planLit.add(planningMs(bare, literal));
        planBound.add(planningMs(bare, bound, &b));
        rows = lit.rows;

        // after a save: the register reads the list again and goes back to the saved CTe
        w.MainTable->setRecNo(50);
        const QVariant id = w.MainTable->fieldByName(QStringLiteral("ID_CTE")).value();
        clock.restart();
        w.MainTable->close();
        w.MainTable->open();
        w.MainTable->locate(QStringLiteral("ID_CTE"), id);
        QCoreApplication::processEvents();
        save.add(clock.nsecsElapsed() / 1e6);

        // a status tick reads the list again (untick and tick back: the second read is timed)
        w.CkbEmitidas->click();
        clock.restart();
        w.CkbEmitidas->click();
        QCoreApplication::processEvents();
        tick.add(clock.nsecsElapsed() / 1e6);
    }
    w.MainTable->beforeOpen = before;
    w.MainTable->afterOpen = after;
    w.B_Localiza->click();
    line("rows the open read before returning", QString::number(w.MainTable->fetchedCount()));
    line("bare query: DECLARE + FETCH 100 (literals)", bareTotal.text() + QStringLiteral(", %1 rows").arg(rows));
    line("register: search to the first screen painted", screen.text());
    line("  ratio to the bare query", QString::number(screen.median() / bareTotal.median(), 'f', 2));
    line("  ratio of each repetition to its own bare query", paired.ratios());
    line("  of which the dataset's open (beforeOpen to afterOpen)", openTimes.text());
    line("  of which painting the grid", painting.text());
    line("next statement on the connection (server keeps the rest)", next.text());
    line("server: DECLARE as the program binds it", progDeclare.text());
    line("server: DECLARE with literals", litDeclare.text());
    line("server: first FETCH as the program binds it", progFetch.text());
    line("server: first FETCH with literals", litFetch.text());
    line("  ratio (program / literals, DECLARE + FETCH)",
         QString::number((progDeclare.median() + progFetch.median()) / (litDeclare.median() + litFetch.median()), 'f',
                         2));
    line("planning time of the list (literals)", planLit.text());
    line("planning time of the list (as the program binds it)", planBound.text());
    line("re-read after a save (close, open, locate)", save.text());
    line("re-read after a status tick", tick.text());
    line("program's resident memory at the first screen", QStringLiteral("%1 MB").arg(rssScreen / 1024));
    return screen.median();
}

// Every row of the list read, as "select all" or the export do, against the same rows read by hand in one
// PQexec of the statement with literals (after the dataset's read, so that its memory is not counted).
void readAll(cte::TF_Cte& w, PGconn* bare)
{
    const long before = residentKb();
    QElapsedTimer clock;
    clock.start();
    const int all = w.MainTable->recordCount();
    const double ms = clock.nsecsElapsed() / 1e6;
    const long after = residentKb();
    const QByteArray literal = withLiterals(w.MainTable->sqlText(), w.MainTable->params()).toUtf8();
    clock.restart();
    PGresult* r = PQexec(bare, literal.constData());
    const double bareMs = clock.nsecsElapsed() / 1e6;
    const int bareRows = PQntuples(r);
    PQclear(r);
    line("every row read (recordCount)", QStringLiteral("%1 rows in %2 ms").arg(all).arg(ms, 0, 'f', 0));
    line("  resident memory before, after, growth",
         QStringLiteral("%1 MB, %2 MB, %3 MB").arg(before / 1024).arg(after / 1024).arg((after - before) / 1024));
    line("  bare libpq read of the same rows (one PQexec)",
         QStringLiteral("%1 rows in %2 ms").arg(bareRows).arg(bareMs, 0, 'f', 0));
    line("  ratio to the bare read", QString::number(ms / bareMs, 'f', 2));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int reps = bench::size(argc, argv, 1, 3, 1);
    const QString cases = argc > 2 && !bench::smoke() ? QString::fromLatin1(argv[2]) : QStringLiteral("abc"); // which cases run
    if (bench::smoke())
        kCtes = 1000;
    const bench::DemoDatabase demo(QStringLiteral("bench_registro_%1").arg(QCoreApplication::applicationPid()));
    if (!demo.ok())
        die(QStringLiteral("the demo database could not be made"));
    const QString conninfo = demo.conninfo();

    PGconn* setup = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(setup) != CONNECTION_OK)
        die(QString::fromUtf8(PQerrorMessage(setup)));
    QElapsedTimer clock;
    clock.start();
    build(setup);
    std::printf("database with %s CTe built in %.0f s (%s on today)\n",
                qPrintable(one(setup, QStringLiteral("select count(*) from talmo_fis.cte"))), clock.elapsed() / 1000.0,
                qPrintable(one(
                    setup, QStringLiteral("select count(*) from talmo_fis.cte where data_emissao >= current_date"))));

    ui::testing::ScriptedSession session(
        [](const QString& p) { std::fprintf(stderr, "unexpected: %s\n", qPrintable(p)); });
    frame::StartUp();
    if (!frame::F_PesquisaGlobal5)
        frame::F_PesquisaGlobal5 = ui::Application::instance().createForm<frame::TF_PesquisaGlobal5>();
    db::Connection conn(conninfo);
    frame::DBSync(&conn);
    // the hand-written client connects as the program does: same user, same role
    PGconn* bare = PQconnectdb(conninfo.toUtf8().constData());
    run(bare, QStringLiteral("SET ROLE talmo_user"));
    std::printf("program's resident memory before the register opens: %ld MB\n", residentKb() / 1024);
    double screenA = 0, screenB = 0, screenC = 0; // search to the first screen, medians
    {
        ui::FormPtr<cte::TF_Cte> w(ui::createForm<cte::TF_Cte>());
        ui::testing::activate(*w);
        if (cases.contains(u'a'))
            screenA = measure(*w, conn, bare, true, reps, "A year of CTe (today's in the list)");
        if (cases.contains(u'b'))
            screenB = measure(*w, conn, bare, false, reps, "A year of CTe, period unticked (every CTe in the list)");
        w->MainTable->close();
    }
    run(setup, QStringLiteral("update talmo_fis.cte set data_emissao = current_date"));
    run(setup, QStringLiteral("vacuum analyze talmo_fis.cte"));
    if (cases.contains(u'c')) {
        ui::FormPtr<cte::TF_Cte> w(ui::createForm<cte::TF_Cte>());
        ui::testing::activate(*w);
        screenC = measure(*w, conn, bare, true, reps, "Every CTe on one day (today)");
        readAll(*w, bare);
        w->MainTable->close();
    }
    if (screenA > 0)
        std::printf("\nfirst screen of b and c against a's: %.2f and %.2f\n", screenB / screenA, screenC / screenA);
    db::Database::byName(QStringLiteral("Data_Base")).closeDatasets();
    db::Database::byName(QStringLiteral("Data_Base")).bindHandle(nullptr);
    PQfinish(bare);
    PQfinish(setup);
    return 0;
}
