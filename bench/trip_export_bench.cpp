// The SOAP trip export of one large trip against the service's fake: EnviarViagemRavex (the message read from
// the database, written, sent, the answer read, the copies made) against the message built alone plus a bare
// post of the same body through a SOAP client. Goal: the export <= 1.3 x (build + bare post).
// Builds a demo database ("create-db --demo") of its own with trip 4390 of company 1: D deliveries (each at a
// place of its own), 3 invoices a delivery and 10 items an invoice (defaults: 100, 300, 3000).
// Run: build/bin/bench_trip_export_bench [deliveries [repetitions]]   (libpq variables point at the server)
#include "bench/bench_run.h"
#include "integrations/registry/integration_settings.h"
#include "integrations/trips/integracao_monitoramento.h"
#include "integrations/trips/viagem_ravex.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/net/soap_client.h"
#include "platform/xml/element.h"
#include "tests/peers/fake_ravex_soap.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

void dieExport(const QString& what)
{
    std::fprintf(stderr, "trip_export_bench: %s\n", qPrintable(what));
    std::exit(1);
}

// Trip 4390 of company 1 (the demo's sales region 4311): D orders of customer 2, each at a place of its own,
// three issued invoices an order, ten items an invoice.
QString viagemGrande(int entregas)
{
    // Statements run in the order they are added, parents before children: trip, delivery places,
    // orders, invoices, items. Each later one refers to ids that an earlier one made, so the order
    // and the id formulas must change together.
    QStringList sql;
    sql << QStringLiteral("INSERT INTO talmo_ven.romaneio (sequencial_romaneio, codigo_empresa, codigo_veiculo, codigo_motorista,"
                          " id_transportadora, sequencial_regiao_venda, status_monitoramento, transbordo_carga)"
                          " VALUES (4390, 1, 4311, 4311, 4311, 4311, 'P', 0)");
    sql << QStringLiteral("INSERT INTO talmo_fin.local_entrega (sequencial_local_entrega, codigo_cliente, codigo_local, endereco,"
                          " numero, bairro, cidade) SELECT 439000 + g, 2, 100 + g, 'RUA ' || g, g::text, 'CENTRO',"
                          " 'CAMPO GRANDE' FROM generate_series(1, %1) g")
               .arg(entregas);
    // Order g goes to place 439000 + g and loads in position g. Delivery times are five minutes
    // apart from 08:05, so g = 12 is due at 09:00.
    sql << QStringLiteral("INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade,"
                          " sequencial_romaneio, ordem_carregamento, sequencial_local_entrega, data_entrega)"
                          " SELECT 439000 + g, 1, 439000 + g, 2, 4390, g, 439000 + g, TIMESTAMP '2026-12-18 08:00:00'"
                          " + g * INTERVAL '5 minutes' FROM generate_series(1, %1) g")
               .arg(entregas);
    // The two series are crossed, giving three rows for each order. The factor 10 leaves room for
    // n: order g = 2 with n = 3 becomes invoice 4390023, and no two pairs share an id.
    sql << QStringLiteral("INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, serie,"
                          " sequencial_romaneio, sequencial_pedido, situacao, peso_bruto, peso_liquido, valor_total, data_saida)"
                          " SELECT 4390000 + g * 10 + n, 1, 4390000 + g * 10 + n, '1', 4390, 439000 + g, 'I', 50.5, 50,"
                          " 123.45, TIMESTAMP '2026-12-17 07:00:00' FROM generate_series(1, %1) g, generate_series(1, 3) n")
               .arg(entregas);
    // Repeats the invoice formula and adds two digits for the item: invoice 4390023 with i = 10
    // becomes item 439002310. More than 9 invoices an order or 99 items an invoice would make ids
    // collide.
    sql << QStringLiteral("INSERT INTO talmo_ven.item_saida_produto (id_item_saida_produto, sequencial_nota_saida,"
                          " sequencial_produto, quantidade, valor_unitario, peso)"
                          " SELECT (4390000 + g * 10 + n) * 100 + i, 4390000 + g * 10 + n, 1031, 2, 10.5, 4.2"
                          " FROM generate_series(1, %1) g, generate_series(1, 3) n, generate_series(1, 10) i")
               .arg(entregas);
    // The separator goes between statements only, so the text neither starts nor ends with one.
    return sql.join(QStringLiteral(";\n"));
}

// Sorts its own copy. Five values give index 2, the true middle; an even count gives the upper of
// the two middle values, so four give the third smallest. An empty list gives 0.
double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int entregas = bench::size(argc, argv, 1, 100, 1);
    const int repeticoes = bench::size(argc, argv, 2, 5, 1);

    // The process id keeps the database names of simultaneous runs apart.
    const QString banco = QStringLiteral("bench_exportacao_%1").arg(getpid());
    const bench::DemoDatabase demo(banco);
    if (!demo.ok())
        dieExport(QStringLiteral("the demo database could not be made"));

    peers::FakeRavexSoap fake(QStringLiteral("viagem.demo"), QStringLiteral("demo-viagem-2026"));
    db::Connection c(QStringLiteral("dbname=") + banco);
    // Declared after the connection it is bound to, so it is destroyed before it. The export call
    // below is given no connection; this binding makes c available under the name Data_Base.
    db::Database database(QStringLiteral("Data_Base"));
    database.bindHandle(&c);
    const QString url = fake.address() + QLatin1String(peers::FakeRavexSoap::kPath);
    // Points company 1 at the fake before the first export. The UPDATE carries its own semicolon
    // because the trip's statements follow it directly in the same script.
    c.execScript(QStringLiteral("UPDATE talmo_ven.parametros SET web_service_url = '%1' WHERE codigo_empresa = 1;\n").arg(url)
                 + viagemGrande(entregas));

    std::vector<double> exportacao, montagem, postagem;
    // Lives outside the loop because the report after it prints the size of the last request.
    QByteArray corpoBytes;
    // Each repetition times the export, the build and the bare post in turn, so a slow spell on
    // the machine tends to touch all three rather than one.
    for (int r = 0; r < repeticoes; ++r) {
        QElapsedTimer t;
        t.start();
        const edoc::EnvioViagemRavex envio = integrations::EnviarViagemRavex(1, 4390, false);
        // Nanoseconds divided by 1e6 keep fractions of a millisecond. The result is checked after
        // this reading, and the restart below keeps the check out of the build time.
        exportacao.push_back(t.nsecsElapsed() / 1e6);
        if (envio.codigo <= 0)
            dieExport(QStringLiteral("the export failed: ") + envio.mensagem);

        t.restart();
        // Rebuilds the same trip's message from the database, with no sending and no answer to
        // read. Login and password are written ahead of the trip's data and match those the fake
        // was created with.
        integrations::viagem::Mensagem v = integrations::viagem::novaViagem();
        integrations::viagem::CarregarViagem(v, 4390);
        xml::Element corpo(QStringLiteral("ImportarViagem"));
        corpo.setAttribute(QStringLiteral("xmlns"), integrations::namespaceServico(url));
        corpo.append(QStringLiteral("Login"), QStringLiteral("viagem.demo"));
        corpo.append(QStringLiteral("Senha"), QStringLiteral("demo-viagem-2026"));
        integrations::viagem::escreverRequisicao(corpo, v);
        corpoBytes = corpo.toBytes();
        montagem.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        // Setting up the endpoint and the client falls inside the post's time. The timeouts come
        // from the installation's settings.
        net::soap::Endpoint endpoint;
        endpoint.service = QStringLiteral("bench");
        endpoint.url = url;
        endpoint.timeouts = integrations::IntegrationSettings::installation().timeouts;
        net::soap::Client cliente(endpoint);
        // Sends the bytes already built, so serialising is not counted twice. The action is the
        // service's namespace followed by the operation name.
        cliente.post(net::soap::Version::Soap11, integrations::namespaceServico(url) + QStringLiteral("/ImportarViagem"),
                     corpoBytes, {QStringLiteral("demo-viagem-2026")});
        postagem.push_back(t.nsecsElapsed() / 1e6);
    }
    // Each part gets its own median, so the three may come from different repetitions. An export
    // of 130 ms against 60 ms of build and 40 ms of post gives a ratio of 1.3, just within the
    // goal.
    const double e = mediana(exportacao), m = mediana(montagem), p = mediana(postagem);
    // The counts follow from the inserts: 3 invoices a delivery with 10 items each, so 100
    // deliveries make 300 and 3000. The cast makes the size match %lld whatever integer type Qt
    // returns.
    std::printf("deliveries %d, invoices %d, items %d, request %lld bytes, medians of %d runs\n", entregas, 3 * entregas,
                30 * entregas, (long long)corpoBytes.size(), repeticoes);
    std::printf("export %.1f ms; build %.1f ms + bare post %.1f ms = %.1f ms; ratio %.3f (goal <= 1.3)\n", e, m, p, m + p,
                m + p > 0 ? e / (m + p) : 0.0);
    return 0;
}
