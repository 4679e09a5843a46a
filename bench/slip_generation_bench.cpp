// A slip run over 200 titles of the demo (the slip window's GerarBoleto by hand: query, own numbers, engine title,
// PDF, stored row, merged print through a print command that does nothing) against the bare PDF step of the bank-
// slip engine for 200 titles filled in memory with the same bank, account and payer. Three runs of each, with
// the ratio of the medians (goal: at most 1.5).
// Run: CTE_TEST_TEMPLATE=<template> build/bin/bench_slip_generation_bench   (needs create-db --demo to work)
#include "bench/bench_run.h"
#include "finance/slips/engine/bank_rules.h"
#include "finance/slips/engine/boleto_objetos.h"
#include "finance/slips/tf_edoc_impressao_boleto.h"
#include "frame/routines/database_routines.h"
#include "frame/startup/entry_points.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/traffic.h"
#include "platform/sys/desktop.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/testing/scripted_session.h"
#include "tests/finance/slips/engine/boleto_fixture.h"
#include "tests/support/test_database.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Not const because main lowers it to 5 for a smoke run. The INSERT, the id list, the PDF loop and
// the per-title division all read it, so it has to be settled before any of them.
int kTitulos = 200;

// Takes a copy, so sorting leaves the caller's run order alone. Three runs give index 3 / 2 = 1,
// the middle value. The vector must not be empty; main's loop runs at least once.
double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (bench::smoke())
        kTitulos = 5;
    QTemporaryDir tmp;
    // On Unix Qt takes its temporary path from TMPDIR, so temporary files made through it land in
    // this directory, which is removed when main returns.
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    const bench::DemoDatabase demo(QStringLiteral("bench_boletos_%1").arg(QCoreApplication::applicationPid()));
    if (!demo.ok()) {
        std::fprintf(stderr, "slip_generation_bench: the demo database could not be made\n");
        return 1;
    }
    ui::testing::ScriptedSession session(
        [](const QString& problem) { std::fprintf(stderr, "unexpected: %s\n", qPrintable(problem)); });
    sys::Desktop::setPrintCommand({QStringLiteral("true")});
    db::Connection conn(demo.conninfo());
    // SET ROLE lasts for the session, so the INSERT below also runs as talmo_user. Slip e-mail is
    // switched off so that the run sends none.
    conn.execScript(QStringLiteral("SET ROLE talmo_user; CALL talmo.set_nls_parameters(); CALL pkg_talmo.set_empresa(1);"
                                   "UPDATE talmo_fin.parametros SET enviar_email_boleto = 0"));
    frame::DBSync(&conn);
    // With g = 1 this gives id 60001, number B-1 and value 101; with g = 200, id 60200, B-200 and
    // 300. All fall due in 30 days.
    conn.execScript(QStringLiteral(
        "INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, codigo_empresa, "
        "data_emissao, data_vencimento, data_vencimento_original, valor, numero_titulo, multa, mora_diaria, "
        "codigo_banco, id_especie_cobranca, sequencial_conta_corrente, situacao_aprovacao, codigo_indice) "
        "SELECT 60000 + g, 2, 1, current_date, current_date + 30, current_date + 30, 100 + g, 'B-' || g, 2, 0.1, "
        "341, 341, 341, 'A', 1 FROM generate_series(1, %1) g").arg(kTitulos));
    frame::LimpaClausulaIn(10);
    // These ids must match the rows inserted above: i = 1 gives 60001.
    for (int i = 1; i <= kTitulos; ++i)
        frame::InsereClausulaIn(10, double(60000 + i));

    std::vector<double> execucao, pdfs, juncoes;
    for (int rodada = 0; rodada < (bench::smoke() ? 1 : 3); ++rodada) {
        {
            // The window is created before the timer starts, so its construction is not part of
            // the slip run's time. The block frees it before the bare PDFs begin.
            ui::FormPtr<finance::slips::TF_eDocImpressaoBoleto> w(
                ui::createForm<finance::slips::TF_eDocImpressaoBoleto>());
            const db::Traffic antes = db::traffic(conn);
            QElapsedTimer t;
            t.start();
            w->GerarBoleto(QStringLiteral("M"), QStringLiteral("I"), 0, QDate::currentDate(), QString(), true, false,
                           false);
            execucao.push_back(t.elapsed() / 1000.0);
            const db::Traffic depois = db::traffic(conn);
            // The counters are subtracted because the connection has already carried the setup
            // statements. The cast keeps the fraction: 1100 trips over 200 titles print as 5.5.
            std::printf("run %d: %.1f round trips per title\n", rodada + 1,
                        double(depois.roundTrips() - antes.roundTrips()) / kTitulos);
        }
        QStringList arquivos;
        QElapsedTimer t;
        t.start();
        for (int i = 1; i <= kTitulos; ++i) {
            auto titulo = slipstest::tituloItauComPagador();
            // The round is part of the number so that none repeats between rounds: round 0 ends at
            // 20000200 and round 1 starts at 20000201.
            titulo->NossoNumero = QString::number(20000000 + rodada * kTitulos + i);
            titulo->NumeroDocumento = QStringLiteral("B-%1").arg(i);
            titulo->DataVencimento = QDate::currentDate().addDays(30);
            // Same value, number and due date as the database row with this index.
            titulo->ValorDocumento = db::Decimal(100 + i);
            QStringList linhas;
            arquivos << titulo->GerarPDF(QStringLiteral("X"), QStringLiteral("M"), linhas);
        }
        // Read before the merge below, so the bare time covers filling the titles and writing
        // their PDFs only.
        pdfs.push_back(t.elapsed() / 1000.0);
        // The run's merged print of as many slips, alone.
        {
            ui::FormPtr<finance::slips::TF_eDocImpressaoBoleto> w(
                ui::createForm<finance::slips::TF_eDocImpressaoBoleto>());
            QElapsedTimer j;
            j.start();
            w->ImprimeBoletosGerados(arquivos);
            juncoes.push_back(j.elapsed() / 1000.0);
        }
        std::printf("run %d: slip run %.2f s, bare PDFs %.2f s (the merge of 200 alone %.2f s)\n", rodada + 1,
                    execucao.back(), pdfs.back(), juncoes.back());
    }
    std::printf("median: slip run %.2f s, bare PDFs %.2f s, ratio %.2f (goal 1.5)\n", mediana(execucao),
                mediana(pdfs), mediana(execucao) / mediana(pdfs));
    // Forms go first, while the connection still exists. The handle is then cleared because conn
    // is destroyed when main returns, and Data_Base must not keep pointing at it.
    ui::Application::instance().freeForms();
    db::Database::byName(QStringLiteral("Data_Base")).bindHandle(nullptr);
    return 0;
}
