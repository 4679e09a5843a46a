// Starts the fake risk-management SMP service for tries by hand (the installation's [Apisul] Address is
// http://127.0.0.1:PORT):
//   fake_apisul_smp [--port 8104] [--tls FOLDER] [--respostas FILE]
// The token comes from the environment variable FAKE_APISUL_TOKEN (never on the command line). It holds the
// demo's SMP 1234/2024. --tls: TLS with a certificate of a test CA written to FOLDER/ca.pem (the installation's
// [Integrations] CaFile). --respostas: one truck plate a line and its answer, a tab between (aceita, aviso,
// semsucesso, recusa, falha TEXT, parado, parado1 (the first send only), queda, malformada). Runs until SIGINT or SIGTERM, then prints the
// requests it received.
#include "tests/peers/fake_apisul_smp.h"
#include "tests/peers/runner/opcoes.h"
#include "tests/peers/test_ca.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fake risk-management SMP service"));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1."), QStringLiteral("port"),
                                  QStringLiteral("8104"));
    const QCommandLineOption tls(QStringLiteral("tls"), QStringLiteral("TLS; the CA certificate goes to FOLDER/ca.pem."),
                                 QStringLiteral("folder"));
    const QCommandLineOption respostas(QStringLiteral("respostas"),
                                       QStringLiteral("Answers by truck plate, a tab between: aceita, aviso, semsucesso, "
                                                      "recusa, falha TEXT, parado, parado1 (the first send only), queda, malformada."),
                                       QStringLiteral("file"));
    parser.addOptions({port, tls, respostas});
    parser.process(app);
    if (!runner::segredoDoAmbiente("fake_apisul_smp", "FAKE_APISUL_TOKEN"))
        return 2;
    bool numero = false;
    const int token = qEnvironmentVariable("FAKE_APISUL_TOKEN").toInt(&numero);
    if (!numero) {
        std::fprintf(stderr, "fake_apisul_smp: FAKE_APISUL_TOKEN is not a 32-bit integer\n");
        return 2;
    }
    runner::bloquearSinais();

    const std::unique_ptr<peers::TestCa> ca = runner::caDaOpcaoTls(parser, tls.names().first());
    peers::FakeApisulSmp service(token, ca.get(), parser.value(port).toInt());
    runner::prepararApisulDemo(service);
    if (parser.isSet(respostas))
        if (const QString erro = runner::aplicarRespostasApisul(parser.value(respostas), service); !erro.isEmpty()) {
            std::fprintf(stderr, "fake_apisul_smp: %s\n", qPrintable(erro));
            return 2;
        }
    std::printf("fake_apisul_smp: %s%s\n", qPrintable(service.address()), peers::FakeApisulSmp::kPath);
    std::fflush(stdout);
    runner::esperarSinal();
    for (const peers::SmpRequest& r : service.requests())
        std::printf("%s %s %s\n", qPrintable(r.operacao), qPrintable(r.operacao == QLatin1String("InsereSMP") ? r.placa : r.smp),
                    r.problem.isEmpty() ? "aceito" : qPrintable(r.problem));
    return 0;
}
