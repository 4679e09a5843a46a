// Starts the fake trip-monitoring providers for tries by hand (the demo's company 2 reports to its PathFind
// prefix): fake_trip_monitoring [--port 8096] [--operador OPER-DEMO] [--usuario pathfind.demo]
//                               [--ravex-usuario ravex.demo] [--trafegus-usuario trafegus.demo]
//                               [--trafegus-aplicacao 101] [--tls FOLDER] [--respostas FILE]
// PathFind's uuid comes from FAKE_MONITORAMENTO_UUID, Ravex's password from FAKE_MONITORAMENTO_RAVEX_SENHA and
// Trafegus's from FAKE_TRAFEGUS_SENHA (never on the command line; without it Trafegus refuses every login). --respostas: one answer a line, operation, route, then "STATUS BODY", "parado"
// or "queda", separated by tabs (an empty route: any). Runs until SIGINT or SIGTERM, then prints the requests.
#include "tests/peers/fake_trip_monitoring.h"
#include "tests/peers/runner/opcoes.h"
#include "tests/peers/test_ca.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fake trip-monitoring providers"));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1."), QStringLiteral("port"),
                                  QStringLiteral("8096"));
    const QCommandLineOption operador(QStringLiteral("operador"), QStringLiteral("PathFind's operation code."),
                                      QStringLiteral("code"), QStringLiteral("OPER-DEMO"));
    const QCommandLineOption usuario(QStringLiteral("usuario"), QStringLiteral("PathFind's user."), QStringLiteral("user"),
                                     QStringLiteral("pathfind.demo"));
    const QCommandLineOption ravex(QStringLiteral("ravex-usuario"), QStringLiteral("Ravex's user."), QStringLiteral("user"),
                                   QStringLiteral("ravex.demo"));
    const QCommandLineOption trafegus(QStringLiteral("trafegus-usuario"), QStringLiteral("Trafegus's user."),
                                      QStringLiteral("user"), QStringLiteral("trafegus.demo"));
    const QCommandLineOption aplicacao(QStringLiteral("trafegus-aplicacao"), QStringLiteral("Trafegus's application code."),
                                       QStringLiteral("code"), QStringLiteral("101"));
    const QCommandLineOption tls(QStringLiteral("tls"), QStringLiteral("TLS; the CA certificate goes to FOLDER/ca.pem."),
                                 QStringLiteral("folder"));
    const QCommandLineOption respostas(QStringLiteral("respostas"), QStringLiteral("Scripted answers: operation, route, then \"STATUS BODY\" (a malformed body "
                                                      "is any text), parado or queda, by tabs."), QStringLiteral("file"));
    parser.addOptions({port, operador, usuario, ravex, trafegus, aplicacao, tls, respostas});
    parser.process(app);
    if (!runner::segredoDoAmbiente("fake_trip_monitoring", "FAKE_MONITORAMENTO_UUID"))
        return 2;
    // Comes before the fake is built because a thread inherits the signal mask of the one that
    // creates it; a mask set later would not reach threads already running.
    runner::bloquearSinais();

    // Declared before the fake, which gets only the raw pointer, so the certificate authority is
    // destroyed after it.
    const std::unique_ptr<peers::TestCa> ca = runner::caDaOpcaoTls(parser, tls.names().first());
    peers::FakeTripMonitoring fake({parser.value(operador), parser.value(usuario), qEnvironmentVariable("FAKE_MONITORAMENTO_UUID")},
                                   {parser.value(ravex), qEnvironmentVariable("FAKE_MONITORAMENTO_RAVEX_SENHA")}, ca.get(),
                                   parser.value(port).toInt());
    // Tests whether the variable is set, not whether it has text: an empty value still registers
    // the Trafegus login.
    if (qEnvironmentVariableIsSet("FAKE_TRAFEGUS_SENHA"))
        fake.setTrafegus({parser.value(trafegus), qEnvironmentVariable("FAKE_TRAFEGUS_SENHA"), parser.value(aplicacao)});
    if (parser.isSet(respostas)) {
        using Answer = peers::FakeTripMonitoring::Answer;
        QFile file(parser.value(respostas));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "fake_trip_monitoring: cannot read %s\n", qPrintable(file.fileName()));
            return 2;
        }
        while (!file.atEnd()) {
            // readLine keeps the line break, and text mode has already turned CR LF into a single
            // LF, so one character is taken off. trimmed() would also eat a leading tab, which
            // marks an empty operation, and the spaces that end a body.
            const QStringList parts = QString::fromUtf8(file.readLine()).chopped(1).split(u'\t');
            // Blank lines and lines with fewer than three fields are skipped without a message.
            if (parts.size() < 3)
                continue;
            const QString resposta = parts.at(2);
            // Only the first space splits status from body: "503 fora do ar" becomes reply(503,
            // "fora do ar"), and "204" alone gives an empty body. Since tabs separate the fields,
            // the body ends at the first tab.
            Answer a = resposta == QLatin1String("parado") ? Answer::stall()
                       : resposta == QLatin1String("queda") ? Answer::drop()
                                                           : Answer::reply(resposta.section(u' ', 0, 0).toInt(),
                                                                           resposta.section(u' ', 1));
            // Each line scripts a list of one answer, in file order.
            fake.script(parts.at(0), parts.at(1), {a});
        }
    }
    std::printf("fake_trip_monitoring: %s\n", qPrintable(fake.address()));
    // Stdout is fully buffered when it goes to a pipe or file, so without the flush the address
    // could stay unseen during the wait.
    std::fflush(stdout);
    runner::esperarSinal();
    for (const peers::MonitoringRequest& r : fake.requests())
        std::printf("%s %s %d\n", qPrintable(r.method), qPrintable(r.path), r.status);
    return 0;
}
