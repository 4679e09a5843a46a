// Starts the fake bank-slip web service for tries by hand:
//   fake_plugboleto [--port 8097] [--port-impressao 8098] [--cnpj-sh 11222333000181] [--conta 341:53678]...
//                   [--tls FOLDER]
// The software-house token comes from the environment variable FAKE_PLUGBOLETO_TOKEN (never on the command
// line). --tls: TLS with a certificate of a test CA written to FOLDER/ca.pem (the installation's [PlugBoleto]
// CaFile). Runs until SIGINT or SIGTERM, then prints the requests it answered.
#include "tests/peers/fake_plugboleto.h"
#include "tests/peers/test_ca.h"
#include "tests/peers/runner/opcoes.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fake PlugBoleto service"));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Main host's port on 127.0.0.1."),
                                  QStringLiteral("port"), QStringLiteral("8097"));
    const QCommandLineOption portImpressao(QStringLiteral("port-impressao"),
                                           QStringLiteral("Print-file host's port on 127.0.0.1."),
                                           QStringLiteral("port"), QStringLiteral("8098"));
    const QCommandLineOption cnpj(QStringLiteral("cnpj-sh"), QStringLiteral("Software house's CNPJ."),
                                  QStringLiteral("cnpj"), QStringLiteral("11222333000181"));
    const QCommandLineOption conta(QStringLiteral("conta"), QStringLiteral("A known account, bank:number (repeatable)."),
                                   QStringLiteral("conta"));
    const QCommandLineOption tls(QStringLiteral("tls"), QStringLiteral("TLS; the CA certificate goes to FOLDER/ca.pem."),
                                 QStringLiteral("folder"));
    parser.addOptions({port, portImpressao, cnpj, conta, tls});
    parser.process(app);
    if (!runner::segredoDoAmbiente("fake_plugboleto", "FAKE_PLUGBOLETO_TOKEN"))
        return 2;

    runner::bloquearSinais();

    const std::unique_ptr<peers::TestCa> ca = runner::caDaOpcaoTls(parser, tls.names().first());
    peers::FakePlugBoleto service(parser.value(cnpj), qEnvironmentVariable("FAKE_PLUGBOLETO_TOKEN"), ca.get(),
                                  parser.value(port).toInt(), parser.value(portImpressao).toInt());
    QStringList contas = parser.values(conta);
    if (contas.isEmpty())
        contas << QStringLiteral("341:53678");
    for (const QString& c : contas)
        service.addConta(c.section(u':', 0, 0), c.section(u':', 1));
    std::printf("fake_plugboleto: %s %s\n", qPrintable(service.host()), qPrintable(service.hostImpressao()));
    std::fflush(stdout);
    runner::esperarSinal();
    for (const peers::PlugBoletoRequest& r : service.requests())
        std::printf("%s %s %s %s %d %s\n", qPrintable(r.host), qPrintable(r.method), qPrintable(r.path),
                    qPrintable(r.query), r.status, r.body.constData());
    return 0;
}
