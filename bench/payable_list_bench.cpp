// The payable-title register's list on 100 000 titles, "Abertos" ticked (the register's default): the search
// button to the first screen painted, against the bare SELECT of the same rows in the same order (the title's
// own columns only, the same conditions: permitted companies, the user's species, open and not yet due) in
// hand-written libpq code, DECLARE of a cursor and FETCH of its first 100 rows, on the reader's settings.
// Also the list statement itself on the bare connection (DECLARE + FETCH 100, values as literals), so that
// the server's part and the program's part can be told apart. Goal: first screen within 1.5x the bare SELECT.
// Run: CTE_TEST_DEMO_TEMPLATE=<demo template> build/bin/bench_payable_list_bench [repetitions]
//      PAYABLE_BENCH_SQL=<file> writes the list statement with its values as literals there;
//      PAYABLE_BENCH_KEEP=1 keeps the database for looking at the plans.
#include "bench/bench_run.h"
#include "bench/bench_libpq.h"
#include "finance/payable/tf_titulo_pagar.h"
#include "frame/startup/entry_points.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/check_box.h"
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
#include <libpq-fe.h>
#include <vector>

namespace {

int kTitulosBench = 100000;

// The demo's titles, then titles up to kTitulosBench: two suppliers, the user's two species, due dates
// spread over a year around today, a third settled, some in dollars, with approvals, payments, modality
// lines and electronic-payment items on some of them.
void constroiTitulos(PGconn* c)
{
    const int n = kTitulosBench - bench::one(c, QStringLiteral("select count(*) from talmo_fin.titulo_pagar")).toInt();
    bench::run(c, QStringLiteral(R"SQL(
INSERT INTO talmo_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local, codigo_fornecedor,
  numero_titulo, numero_titulo_banco, sequencial_especie_titulo, origem, data_emissao, data_vencimento_original,
  data_vencimento, valor, codigo_indice, multa, mora_diaria, data_baixa, valor_pago, situacao_aprovacao,
  usuario_criacao, modalidade_pagamento)
SELECT 100000 + g, 1, 1, CASE WHEN g % 4 = 0 THEN 3003 ELSE 3001 END, 'B-' || g, '.', CASE WHEN g % 2 = 0 THEN 302 ELSE 303 END,
       'D', current_date - 200 + g % 365 - 20, current_date - 200 + g % 365, current_date - 200 + g % 365,
       100 + g % 997 + (g % 100) / 100.0, CASE WHEN g % 50 = 0 THEN 2 ELSE 1 END, 2, 0.1,
       CASE WHEN g % 3 = 0 THEN current_date - 200 + g % 365 END, CASE WHEN g % 3 = 0 THEN 100 + g % 997 ELSE 0 END,
       CASE WHEN g % 10 = 0 THEN 'A' ELSE 'N' END, upper(session_user::text), '00'
  FROM generate_series(1, %1) g;
INSERT INTO talmo_fin.titulo_pagar_aprovacao (id_titulo_pagar_aprovacao, sequencial_titulo_pagar, tipo, usuario, data)
SELECT 100000 + g, 100000 + g, 'A', 'GERENTE', localtimestamp(0) FROM generate_series(10, %1, 10) g;
INSERT INTO talmo_fin.pagamento_titulo (sequencial_titulo_pagar, linha, valor, data)
SELECT 100000 + g, 1, 50, current_date - 1 FROM generate_series(5, %1, 7) g;
INSERT INTO talmo_fin.item_pagamento_eletronico (sequencial_titulo_pagar, linha, retorno)
SELECT 100000 + g, 1, NULL FROM generate_series(11, %1, 13) g;
)SQL")
                        .arg(n));
    bench::run(c, QStringLiteral("vacuum analyze"));
}


} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int reps = bench::size(argc, argv, 1, 5, 1);
    if (bench::smoke())
        kTitulosBench = 1000;
    bench::DemoDatabase demo(QStringLiteral("bench_pagar_%1").arg(QCoreApplication::applicationPid()));
    if (!demo.ok())
        bench::die(QStringLiteral("the demo database could not be made"));
    const QString conninfo = demo.conninfo();
    PGconn* setup = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(setup) != CONNECTION_OK)
        bench::die(QString::fromUtf8(PQerrorMessage(setup)));
    QElapsedTimer clock;
    clock.start();
    constroiTitulos(setup);
    std::printf("database with %s payable titles built in %.0f s (%s open and not yet due)\n",
                qPrintable(bench::one(setup, QStringLiteral("select count(*) from talmo_fin.titulo_pagar"))),
                clock.elapsed() / 1000.0,
                qPrintable(bench::one(setup, QStringLiteral("select count(*) from talmo_fin.titulo_pagar where "
                                                            "data_baixa is null and data_vencimento >= current_date"))));

    ui::testing::ScriptedSession session(
        [](const QString& p) { std::fprintf(stderr, "unexpected: %s\n", qPrintable(p)); });
    frame::StartUp();
    db::Connection conn(conninfo);
    conn.execScript(QStringLiteral("SET ROLE talmo_user; CALL talmo.set_nls_parameters(); CALL pkg_talmo.set_empresa(1)"));
    frame::DBSync(&conn);
    PGconn* bare = PQconnectdb(conninfo.toUtf8().constData());
    bench::run(bare, QStringLiteral("SET ROLE talmo_user; CALL talmo.set_nls_parameters(); CALL pkg_talmo.set_empresa(1)"));

    bench::SeriesMs tela, abertura, pintura, nuaBare, listaLiterais, proxima;
    int linhasNua = 0, linhasLista = 0;
    {
        ui::FormPtr<finance::TF_Titulo_Pagar> w(ui::createForm<finance::TF_Titulo_Pagar>());
        ui::testing::activate(*w); // the show reads the list with "Abertos" ticked
        if (!w->CheckBox1->checked() || w->CheckBox2->checked() || w->CheckBox3->checked())
            bench::die(QStringLiteral("the show did not leave \"Abertos\" alone ticked"));
        // the bare connection takes the settings of the register's reader session
        if (db::Connection* reader = conn.reader()) {
            w->Q_TituloPagar->close();
            const db::Result r = reader->exec(QStringLiteral(
                "SELECT string_agg(format('SELECT set_config(%L, %L, false)', name, setting), '; ' ORDER BY name) "
                "FROM pg_settings WHERE source = 'session' AND name NOT IN ('role', 'session_authorization')"));
            if (!r.isNull(0, 0))
                bench::run(bare, r.value(0, 0).toString());
            w->Q_TituloPagar->open();
        }
        bench::reportLine("bare connection's settings",
                   bench::one(bare, QStringLiteral("SELECT string_agg(name || '=' || setting, ', ' ORDER BY name) "
                                                   "FROM pg_settings WHERE source = 'session'")));
        QElapsedTimer abre;
        double ultimaAbertura = 0;
        const db::Dataset::Event antes = w->Q_TituloPagar->beforeOpen, depois = w->Q_TituloPagar->afterOpen;
        w->Q_TituloPagar->beforeOpen = [&](db::Dataset& d) {
            abre.start();
            antes(d);
        };
        w->Q_TituloPagar->afterOpen = [&](db::Dataset& d) {
            depois(d);
            ultimaAbertura = abre.nsecsElapsed() / 1e6;
        };
        const QString hoje = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        const QByteArray nua = QStringLiteral(
                                   "SELECT TP.* FROM TALMO_FIN.TITULO_PAGAR TP "
                                   "JOIN TALMO.EMPRESAS_PERMITIDAS EP ON EP.CODIGO_EMPRESA = TP.CODIGO_EMPRESA "
                                   "JOIN TALMO.EMPRESAS_PERMITIDAS EPL ON EPL.CODIGO_EMPRESA = TP.CODIGO_EMPRESA_LOCAL "
                                   "WHERE TP.DATA_BAIXA IS NULL AND TP.DATA_VENCIMENTO >= timestamp '%1' "
                                   "AND EXISTS (SELECT 1 FROM TALMO_FIN.ESPECIE_TITULO_USUARIO ETU "
                                   "WHERE ETU.ID_ESPECIE_TITULO = TP.SEQUENCIAL_ESPECIE_TITULO "
                                   "AND UPPER(ETU.USUARIO) = UPPER(session_user)) "
                                   "ORDER BY TP.DATA_VENCIMENTO, TP.SEQUENCIAL_TITULO_PAGAR")
                                   .arg(hoje)
                                   .toUtf8();
        for (int i = 0; i < reps; ++i) {
            QElapsedTimer t;
            t.start();
            w->B_Pesquisa->click();
            const double clicado = t.nsecsElapsed() / 1e6;
            QCoreApplication::processEvents(); // the grid paints its first screen
            tela.v.push_back(t.nsecsElapsed() / 1e6);
            pintura.v.push_back(tela.v.back() - clicado);
            abertura.v.push_back(ultimaAbertura);
            t.restart();
            conn.exec(QStringLiteral("select 1"));
            proxima.v.push_back(t.nsecsElapsed() / 1e6);

            nuaBare.v.push_back(bench::firstRows(bare, nua, &linhasNua));
            const QByteArray lista = bench::withLiterals(w->Q_TituloPagar->sqlText(), w->Q_TituloPagar->params()).toUtf8();
            if (const QString out = qEnvironmentVariable("PAYABLE_BENCH_SQL"); !out.isEmpty() && i == 0) {
                QFile f(out);
                if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    f.write(lista);
            }
            listaLiterais.v.push_back(bench::firstRows(bare, lista, &linhasLista));
        }
        w->Q_TituloPagar->beforeOpen = antes;
        w->Q_TituloPagar->afterOpen = depois;
        std::printf("\n\"Abertos\" on %d titles, %d repetitions\n", kTitulosBench, reps);
        bench::reportLine("rows the open read before returning", QString::number(w->Q_TituloPagar->fetchedCount()));
        bench::reportLine("bare SELECT: DECLARE + FETCH 100", nuaBare.text() + QStringLiteral(", %1 rows").arg(linhasNua));
        bench::reportLine("register: search to the first screen painted", tela.text());
        bench::reportLine("  ratio to the bare SELECT (goal 1.5)",
                   QString::number(tela.median() / nuaBare.median(), 'f', 2));
        bench::reportLine("  of which the dataset's open", abertura.text());
        bench::reportLine("  of which painting the grid", pintura.text());
        bench::reportLine("list statement by hand: DECLARE + FETCH 100",
                   listaLiterais.text() + QStringLiteral(", %1 rows").arg(linhasLista));
        bench::reportLine("next statement on the connection after the open", proxima.text());
        w->Q_TituloPagar->close();
    }
    ui::Application::instance().freeForms();
    db::Database::byName(QStringLiteral("Data_Base")).closeDatasets();
    db::Database::byName(QStringLiteral("Data_Base")).bindHandle(nullptr);
    PQfinish(bare);
    PQfinish(setup);
    if (!qEnvironmentVariableIsEmpty("PAYABLE_BENCH_KEEP")) {
        demo.keep();
        std::printf("database %s kept\n", qPrintable(demo.name()));
    }
    return 0;
}
