// The receivable-title register's list on 100 000 titles as the show reads it ("Abertos" ticked: open and not
// yet due, every company), and the settlement window's open titles of one month ("Período"): each from its search to the
// first screen painted, against its bare SELECT (the title's own columns, the same conditions and order) in
// hand-written libpq code, DECLARE of a cursor and FETCH of its first 100 rows. Goal: within 1.5x each.
// Also the list's own statement run alone the same way (its values as literals; for the register the cursor's
// statement of keys and own columns, without its parts' values), on the reader's settings for the register,
// so that the server's part and the program's part can be told apart; and the register once more with the
// whole list in its cursor, as it read before each part's values came by key.
// Run: CTE_TEST_DEMO_TEMPLATE=<demo template> build/bin/bench_receivable_list_bench [repetitions]
//      RECEIVABLE_BENCH_SQL=<file> writes the register's list statement with literals there;
//      RECEIVABLE_BENCH_KEEP=1 keeps the database for looking at the plans.
#include "bench/bench_libpq.h"
#include "bench/bench_run.h"
#include "finance/receivable/tf_recebimento_titulo.h"
#include "finance/receivable/tf_titulo_receber_novo.h"
#include "frame/startup/entry_points.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/scripted_session.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/support/test_database.h"
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <vector>

namespace {

constexpr int kTitulosReceber = 100000;
constexpr int kTitulosReceberSmoke = 1000; // the smoke run

// The demo's titles, then titles up to `total` (kTitulosReceber) of company 1 like the demo's title of customer 3: due
// dates spread over a year around today, a third settled, one in fifty with a part received by the bank.
void constroiTitulosReceber(PGconn* c, int total)
{
    const int n = total - bench::one(c, QStringLiteral("select count(*) from talmo_fin.titulo_receber")).toInt();
    bench::run(c, QStringLiteral(R"SQL(
INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_empresa_local, codigo_cliente,
  sequencial_especie_titulo, codigo_empenho, codigo_indice, numero_titulo, numero_titulo_banco, origem, data_emissao,
  data_vencimento_original, data_vencimento, valor, multa, mora_diaria, data_baixa, valor_recebido, usuario_criacao)
SELECT 100000 + g, 1, 1, 3, 1, 3101, 1, 'R-' || g, '.', 'D', current_date - 220 + g % 365,
       current_date - 200 + g % 365, current_date - 200 + g % 365, 100 + g % 997 + (g % 100) / 100.0, 2, 0.1,
       CASE WHEN g % 3 = 0 THEN current_date - 200 + g % 365 END, CASE WHEN g % 3 = 0 THEN 100 + g % 997 ELSE 0 END,
       upper(session_user::text)
  FROM generate_series(1, %1) g;
INSERT INTO talmo_fin.recebimento_titulo (sequencial_titulo_receber, codigo_tipo_baixa, valor_bruto, valor_liquido, data)
SELECT 100000 + g, 'BC', 50, 50, current_date - 1 FROM generate_series(50, %1, 50) g WHERE g % 3 <> 0;
)SQL")
                       .arg(n));
    bench::run(c, QStringLiteral("vacuum analyze"));
}


// One search to the first screen painted: the window's time, split into its parts (the window's own
// statements before the open, the list's statement, the grid's measure and paint after it), then on the
// other connection the bare SELECT and the list's own statement with its values as literals.
struct Medida {
    bench::SeriesMs tela, antesAbertura, abertura, depois, nua, lista;
    int linhasNua = 0, linhasLista = 0;
    void mede(db::Query& q, const std::function<void()>& pesquisa, PGconn* bare, const QByteArray& nuaSql, int reps)
    {
        QElapsedTimer abre;
        double inicio = 0, fim = 0;
        const db::Dataset::Event antes = q.beforeOpen, depoisAbrir = q.afterOpen;
        q.beforeOpen = [&](db::Dataset& d) {
            if (antes)
                antes(d);
            inicio = abre.nsecsElapsed() / 1e6;
        };
        q.afterOpen = [&](db::Dataset& d) {
            if (depoisAbrir)
                depoisAbrir(d);
            fim = abre.nsecsElapsed() / 1e6;
        };
        for (int i = 0; i < reps; ++i) {
            abre.start();
            pesquisa();
            QCoreApplication::processEvents(); // the grid paints its first screen
            const double total = abre.nsecsElapsed() / 1e6;
            tela.v.push_back(total);
            antesAbertura.v.push_back(inicio);
            abertura.v.push_back(fim - inicio);
            depois.v.push_back(total - fim);
            nua.v.push_back(bench::firstRows(bare, nuaSql, &linhasNua));
            const QByteArray literal = bench::withLiterals(q.sqlText(), q.params()).toUtf8();
            lista.v.push_back(bench::firstRows(bare, literal, &linhasLista));
        }
        q.beforeOpen = antes;
        q.afterOpen = depoisAbrir;
    }
    void imprime(const char* janela, const db::Query& q) const
    {
        bench::reportLine("rows the open read before returning", QString::number(q.fetchedCount()));
        bench::reportLine("bare SELECT: DECLARE + FETCH 100", nua.text() + QStringLiteral(", %1 rows").arg(linhasNua));
        bench::reportLine("list statement alone, literals: DECLARE + FETCH 100",
                          lista.text() + QStringLiteral(", %1 rows").arg(linhasLista));
        bench::reportLine(janela, tela.text());
        bench::reportLine("  ratio to the bare SELECT (goal 1.5)", QString::number(tela.median() / nua.median(), 'f', 2));
        bench::reportLine("  ratio to the list statement alone", QString::number(tela.median() / lista.median(), 'f', 2));
        bench::reportLine("  of which the window's statements before the open", antesAbertura.text());
        bench::reportLine("  of which the list's statement (DECLARE, FETCH, rows)", abertura.text());
        bench::reportLine("  of which the grid after the open (measure, paint)", depois.text());
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int reps = bench::size(argc, argv, 1, 5, 1);
    const int titulos = bench::smoke() ? kTitulosReceberSmoke : kTitulosReceber;
    bench::DemoDatabase demo(QStringLiteral("bench_receber_%1").arg(QCoreApplication::applicationPid()));
    if (!demo.ok())
        bench::die(QStringLiteral("the demo database could not be made"));
    const QString conninfo = demo.conninfo();
    PGconn* setup = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(setup) != CONNECTION_OK)
        bench::die(QString::fromUtf8(PQerrorMessage(setup)));
    QElapsedTimer clock;
    clock.start();
    constroiTitulosReceber(setup, titulos);
    const QDate hoje = QDate::currentDate();
    const QDate inicioMes(hoje.year(), hoje.month(), 1);
    const QDate fimMes = inicioMes.addMonths(1).addDays(-1);
    std::printf("database with %s receivable titles built in %.0f s (%s open, %s of them due this month)\n",
                qPrintable(bench::one(setup, QStringLiteral("select count(*) from talmo_fin.titulo_receber"))),
                clock.elapsed() / 1000.0,
                qPrintable(bench::one(setup, QStringLiteral("select count(*) from talmo_fin.titulo_receber where data_baixa is null"))),
                qPrintable(bench::one(setup, QStringLiteral("select count(*) from talmo_fin.titulo_receber where data_baixa is null"
                                                            " and codigo_empresa_local = 1 and data_vencimento between '%1' and '%2'")
                                                 .arg(inicioMes.toString(Qt::ISODate), fimMes.toString(Qt::ISODate)))));

    ui::testing::ScriptedSession session(
        [](const QString& p) { std::fprintf(stderr, "unexpected: %s\n", qPrintable(p)); });
    frame::StartUp();
    db::Connection conn(conninfo);
    conn.execScript(QStringLiteral("SET ROLE talmo_user; CALL talmo.set_nls_parameters(); CALL pkg_talmo.set_empresa(1)"));
    frame::DBSync(&conn);
    PGconn* bare = PQconnectdb(conninfo.toUtf8().constData());
    bench::run(bare, QStringLiteral("SET ROLE talmo_user; CALL talmo.set_nls_parameters(); CALL pkg_talmo.set_empresa(1)"));

    Medida registro, liquidacao;
    // the register's list reads on the reader session: the bare connection plans with its settings
    bench::run(bare, QStringLiteral("SET cursor_tuple_fraction = 0.01; SET jit = off"));
    {
        ui::FormPtr<finance::TF_Titulo_Receber_Novo> w(ui::createForm<finance::TF_Titulo_Receber_Novo>());
        ui::testing::activate(*w); // the show reads the list
        db::Query& q = *w->Q_Titulo_Receber;
        // the bare SELECT: the titles of the list's inner joins and status conditions (open, not yet due), the
        // permitted companies read once as the list reads them; the list has no order of its own
        const QByteArray nua = QByteArrayLiteral(
            "SELECT TR.* FROM TALMO_FIN.TITULO_RECEBER TR "
            "JOIN TALMO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = TR.CODIGO_EMPRESA "
            "JOIN TALMO_FIS.EMPRESA ELOC ON ELOC.CODIGO_EMPRESA = TR.CODIGO_EMPRESA_LOCAL "
            "JOIN TALMO_GER.EMPENHO EMP ON EMP.CODIGO_EMPENHO = TR.CODIGO_EMPENHO "
            "JOIN TALMO_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = TR.SEQUENCIAL_ESPECIE_TITULO "
            "WHERE TR.DATA_BAIXA IS NULL AND TR.DATA_VENCIMENTO >= CURRENT_DATE "
            "AND TR.CODIGO_EMPRESA = ANY (ARRAY(SELECT EP.CODIGO_EMPRESA FROM TALMO.EMPRESAS_PERMITIDAS EP))");
        registro.mede(q, [&] { w->B_Pesquisa->click(); }, bare, nua, reps);
        if (const QString out = qEnvironmentVariable("RECEIVABLE_BENCH_SQL"); !out.isEmpty()) {
            QFile f(out);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                f.write(bench::withLiterals(q.sqlText(), q.params()).toUtf8());
        }
        std::printf("\nregister, \"Abertos\", every company, %d titles, %d repetitions\n", titulos, reps);
        registro.imprime("register: search to the first screen painted", q);
        // the same search with the whole list in the cursor, as the register read it before its parts' values
        Medida inteira;
        w->leListaInteira(true);
        inteira.mede(q, [&] { w->B_Pesquisa->click(); }, bare, nua, reps);
        std::printf("\nregister, the whole list in the cursor (no parts' values), %d repetitions\n", reps);
        inteira.imprime("register, whole list: search to the first screen painted", q);
        w->leListaInteira(false);
        q.close();
    }
    // the settlement window's list reads on the connection itself, with the server's settings
    bench::run(bare, QStringLiteral("RESET cursor_tuple_fraction; RESET jit"));
    {
        ui::FormPtr<finance::TF_Recebimento_Titulo> w(ui::createForm<finance::TF_Recebimento_Titulo>());
        w->show();
        w->DBLookupComboBox1->setKeyValue(qint64(1));
        w->DBLookupComboBox2->setKeyValue(qint64(0));
        ui::testing::pickEntry(w->ComboBox1, QStringLiteral("Período"));
        w->DataInicial->setDate(inicioMes);
        w->DataFinal->setDate(fimMes);
        db::Query& q = *w->Q_Titulo_Aberto;
        const QByteArray nua = QStringLiteral(
                                   "SELECT T.* FROM TALMO_FIN.TITULO_RECEBER T "
                                   "WHERE T.DATA_BAIXA IS NULL AND T.CODIGO_EMPRESA_LOCAL = 1 "
                                   "AND T.CODIGO_EMPRESA = ANY (ARRAY(SELECT EP.CODIGO_EMPRESA FROM TALMO.EMPRESAS_PERMITIDAS EP)) "
                                   "AND T.DATA_VENCIMENTO BETWEEN timestamp '%1' AND timestamp '%2'")
                                   .arg(inicioMes.toString(Qt::ISODate), fimMes.toString(Qt::ISODate))
                                   .toUtf8();
        liquidacao.mede(q, [&] { w->b_executa->click(); }, bare, nua, reps);
        std::printf("\nsettlement window, \"Período\" %s to %s, %d repetitions\n",
                    qPrintable(inicioMes.toString(QStringLiteral("dd/MM/yyyy"))),
                    qPrintable(fimMes.toString(QStringLiteral("dd/MM/yyyy"))), reps);
        liquidacao.imprime("settlement: search to the first screen painted", q);
        q.close();
    }
    ui::Application::instance().freeForms();
    db::Database::byName(QStringLiteral("Data_Base")).closeDatasets();
    db::Database::byName(QStringLiteral("Data_Base")).bindHandle(nullptr);
    PQfinish(bare);
    PQfinish(setup);
    if (!qEnvironmentVariableIsEmpty("RECEIVABLE_BENCH_KEEP")) {
        demo.keep();
        std::printf("database %s kept\n", qPrintable(demo.name()));
    }
    return 0;
}
