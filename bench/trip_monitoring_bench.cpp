// The trip-monitoring window's Ravex "Envia" (offscreen) of one large shipment against the fake route planner,
// whose answers each wait a latency, as a service across a network does: the whole send against the sum of the
// fake's own request times (arrival to answer, as it recorded them). The window's own share (queries, log rows,
// progress lines) must stay within 0.3 of that sum: the goal is Envia ≤ 1.3 × the fake's times. A timer set
// before the run must fire during it (the progress lines let window messages run).
// Builds a demo database ("create-db --demo") of its own with a shipment of company 4 of D deliveries, 2·D
// invoices and 20·D items (defaults: 30, 60, 600); the fake answers after 30 ms by default.
// Run: build/bin/bench_trip_monitoring_bench [deliveries [latency-ms]]   (libpq variables point at the server)
#include "bench/bench_run.h"
#include "integrations/monitoring/tf_integracao_monitoramento_viagens.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/traffic.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/testing/scripted_session.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/peers/fake_trip_monitoring.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

namespace {

void dieTrip(const QString& what)
{
    std::fprintf(stderr, "trip_monitoring_bench: %s\n", qPrintable(what));
    std::exit(1);
}

// Shipment 4290 of company 4: D orders, two invoices each, ten items per invoice.
QString viagemGrande(int entregas)
{
    QStringList sql;
    sql << QStringLiteral("INSERT INTO talmo_ven.romaneio (sequencial_romaneio, codigo_empresa, codigo_veiculo, km_final)"
                          " VALUES (4290, 4, 4201, 900)");
    for (int e = 1; e <= entregas; ++e) {
        const int pedido = 429000 + e;
        sql << QStringLiteral("INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade,"
                              " sequencial_romaneio, ordem_carregamento) VALUES (%1, 4, %1, %2, 4290, %3)")
                   .arg(pedido)
                   .arg(3 + e % 3)
                   .arg(e);
        for (int n = 1; n <= 2; ++n) {
            const int nota = pedido * 10 + n;
            sql << QStringLiteral("INSERT INTO talmo_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, serie, numero_documento,"
                                  " situacao) VALUES (%1, 4, '1', %1, 'A')")
                       .arg(nota);
            sql << QStringLiteral("INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida,"
                                  " sequencial_romaneio, sequencial_pedido, id_nota_fiscal, valor_total, peso_bruto,"
                                  " peso_liquido, quantidade_volumes) VALUES (%1, 4, %1, 4290, %2, %1, 123.45, 50.5, 50, 3)")
                       .arg(nota)
                       .arg(pedido);
            for (int i = 1; i <= 10; ++i)
                sql << QStringLiteral("INSERT INTO talmo_nfe.item_nota (id_item_nota, id_nota_fiscal, codigo_produto, descricao,"
                                      " unidade, quantidade, valor_unitario) VALUES (%1, %2, '4202', 'CAIXA', 'CX', 2, 10.5)")
                           .arg(nota * 100 + i)
                           .arg(nota);
        }
    }
    return sql.join(QStringLiteral(";\n"));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int entregas = bench::size(argc, argv, 1, 30, 1);
    const int latencia = bench::size(argc, argv, 2, 30, 0);

    const QString banco = QStringLiteral("bench_viagem_%1").arg(getpid());
    const bench::DemoDatabase demo(banco);
    if (!demo.ok())
        dieTrip(QStringLiteral("the demo database could not be made"));

    peers::FakeTripMonitoring fake({QStringLiteral("OPER"), QStringLiteral("pf"), QStringLiteral("uuid")},
                                   {QStringLiteral("ravex.demo"), QStringLiteral("demo-ravex-2026")});
    fake.setLatency(std::chrono::milliseconds(latencia));
    db::Connection c(QStringLiteral("dbname=") + banco);
    db::Database database(QStringLiteral("Data_Base"));
    database.bindHandle(&c);
    c.execScript(QStringLiteral("UPDATE talmo_mat.integracao_api SET url = '%1/ravex' WHERE id_integracao_api = 48;\n")
                     .arg(fake.address())
                 + viagemGrande(entregas));
    ui::testing::ScriptedSession session([](const QString& p) { std::fprintf(stderr, "unexpected: %s\n", qPrintable(p)); });

    auto w = ui::makeForm<integrations::TF_IntegracaoMonitoramentoViagens>();
    w->vCodigoEmpresa = 4;
    w->vSequencialRomaneio = 4290;
    w->FormShow();
    int disparos = 0;
    QTimer relogio;
    relogio.setInterval(100);
    QObject::connect(&relogio, &QTimer::timeout, [&disparos] { ++disparos; });
    relogio.start();
    const db::Traffic antes = db::traffic(c);
    QElapsedTimer t;
    t.start();
    ui::testing::click(w->btn_Envia);
    const quint64 idas = db::traffic(c).roundTrips() - antes.roundTrips();
    const double envia = t.nsecsElapsed() / 1e6;
    relogio.stop();

    double servico = 0;
    int pedidos = 0;
    for (const peers::MonitoringRequest& r : fake.requests()) {
        servico += std::chrono::duration<double, std::milli>(r.served).count();
        ++pedidos;
    }
    const int itens = c.exec(QStringLiteral("SELECT count(*) FROM talmo_nfe.item_nota i JOIN talmo_mat.nota_saida n"
                                            " ON n.id_nota_fiscal = i.id_nota_fiscal WHERE n.sequencial_romaneio = 4290"
                                            " AND i.id_integracao_monitoramento IS NOT NULL"))
                          .value(0, 0)
                          .toInt();
    std::printf("deliveries %d, invoices %d, items %d (sent %d), requests %d, latency %d ms\n", entregas, 2 * entregas,
                20 * entregas, itens, pedidos, latencia);
    std::printf("SQL round trips %llu (%.1f a request)\n", (unsigned long long)idas, pedidos ? double(idas) / pedidos : 0.0);
    std::printf("Envia %.0f ms, the fake's own times %.0f ms, ratio %.3f (goal <= 1.3), timer fired %d times\n", envia, servico,
                servico > 0 ? envia / servico : 0.0, disparos);
    if (itens != 20 * entregas)
        dieTrip(QStringLiteral("not every item was sent:\n") + w->memoRetorno().right(2000));
    return 0;
}
