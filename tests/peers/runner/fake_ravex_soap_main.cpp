// Starts the fake SOAP trip-monitoring service for tries by hand (a company's web_service_url is
// http://127.0.0.1:PORT/sivirafull/Service.asmx):
//   fake_ravex_soap [--port 8099] [--usuario viagem.demo] [--tls FOLDER] [--respostas FILE]
// The password comes from the environment variable FAKE_RAVEX_SOAP_SENHA (never on the command line).
// --tls: TLS with a certificate of a test CA written to FOLDER/ca.pem (the installation's [Integrations]
// CaFile). --respostas: one trip identifier a line and its answer separated by a tab (aceita, recusa,
// falha, parado, queda, html), recusa and falha followed by a tab and their text. Runs until SIGINT or
// SIGTERM, then prints the requests it received.
#include "tests/peers/fake_ravex_soap.h"
#include "tests/peers/runner/opcoes.h"
#include "tests/peers/test_ca.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fake SOAP trip-monitoring service"));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1."), QStringLiteral("port"),
                                  QStringLiteral("8099"));
    const QCommandLineOption usuario(QStringLiteral("usuario"), QStringLiteral("Login."), QStringLiteral("usuario"),
                                     QStringLiteral("viagem.demo"));
    const QCommandLineOption tls(QStringLiteral("tls"), QStringLiteral("TLS; the CA certificate goes to FOLDER/ca.pem."),
                                 QStringLiteral("folder"));
    const QCommandLineOption respostas(QStringLiteral("respostas"), QStringLiteral("Answers by trip identifier, a tab between: aceita, recusa TEXT, falha TEXT, "
                                                      "parado, queda, html (html: the malformed answer)."), QStringLiteral("file"));
    parser.addOptions({port, usuario, tls, respostas});
    parser.process(app);
    if (!runner::segredoDoAmbiente("fake_ravex_soap", "FAKE_RAVEX_SOAP_SENHA"))
        return 2;
    runner::bloquearSinais();

    const std::unique_ptr<peers::TestCa> ca = runner::caDaOpcaoTls(parser, tls.names().first());
    peers::FakeRavexSoap service(parser.value(usuario), qEnvironmentVariable("FAKE_RAVEX_SOAP_SENHA"), ca.get(),
                                 parser.value(port).toInt());
    if (parser.isSet(respostas)) {
        using Answer = peers::FakeRavexSoap::Answer;
        QFile file(parser.value(respostas));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "fake_ravex_soap: cannot read %s\n", qPrintable(file.fileName()));
            return 2;
        }
        while (!file.atEnd()) {
            const QStringList parts = QString::fromUtf8(file.readLine()).trimmed().split(u'\t');
            if (parts.size() < 2)
                continue;
            const QString& kind = parts.at(1);
            const QString text = parts.value(2);
            if (kind == QLatin1String("aceita"))
                service.script(parts.at(0), Answer::accept());
            else if (kind == QLatin1String("recusa"))
                service.script(parts.at(0), Answer::refuse(text));
            else if (kind == QLatin1String("falha"))
                service.script(parts.at(0), Answer::fault(text));
            else if (kind == QLatin1String("parado"))
                service.script(parts.at(0), Answer::stall());
            else if (kind == QLatin1String("queda"))
                service.script(parts.at(0), Answer::drop());
            else if (kind == QLatin1String("html"))
                service.script(parts.at(0), Answer::html());
            else {
                std::fprintf(stderr, "fake_ravex_soap: unknown answer %s\n", qPrintable(kind));
                return 2;
            }
        }
    }
    std::printf("fake_ravex_soap: %s%s\n", qPrintable(service.address()), peers::FakeRavexSoap::kPath);
    std::fflush(stdout);
    runner::esperarSinal();
    for (const peers::RavexSoapRequest& r : service.requests())
        std::printf("%s %s %s\n", qPrintable(r.identificador), qPrintable(r.operacao),
                    r.problem.isEmpty() ? "aceito" : qPrintable(r.problem));
    return 0;
}
