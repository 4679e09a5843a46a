// Starts the fake tax authority for tries by hand (the native manager under Xvfb through cte-host):
//   fake_tax_authority --pasta FOLDER [--tempo SECONDS]
// Writes into FOLDER (the program's folder of cte-host, where it reads its components' settings)
// cteConfig.ini, nfeConfig.ini, mdfeConfig.ini, the server list of the fake, the test CA and the test A1
// (a1.pfx), and prints the statement that gives company 1 that certificate. The A1's password comes from
// the environment variable FAKE_A1_SENHA (the tests' one when unset). Runs until SIGINT or SIGTERM, then prints
// what the fake found wrong and its request counts.
#include "tests/edoc/native/envio_cte_ambiente.h"
#include "tests/peers/fake_tax_authority.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fake tax authority"));
    parser.addHelpOption();
    const QCommandLineOption pasta(QStringLiteral("pasta"), QStringLiteral("Folder of the settings written."),
                                   QStringLiteral("folder"));
    const QCommandLineOption tempo(QStringLiteral("tempo"), QStringLiteral("Connection and reply time-outs (s)."),
                                   QStringLiteral("seconds"), QStringLiteral("10"));
    parser.addOptions({pasta, tempo});
    parser.process(app);
    if (!parser.isSet(pasta)) {
        std::fprintf(stderr, "fake_tax_authority: --pasta is required\n");
        return 2;
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    peers::FakeTaxAuthority fake;
    const QString senha = qEnvironmentVariableIsEmpty("FAKE_A1_SENHA") ? QString::fromLatin1(edoctest::senhaA1Envio)
                                                                        : qEnvironmentVariable("FAKE_A1_SENHA");
    edoctest::AmbienteEnvio ambiente(fake.baseUrl(), parser.value(tempo).toInt(), parser.value(pasta), senha);
    std::printf("fake_tax_authority: %s\n%s;\n", qPrintable(fake.baseUrl()), qPrintable(ambiente.sqlEmpresa()));
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
    for (const QString& problem : fake.faults())
        std::printf("fault: %s\n", qPrintable(problem));
    std::printf("requests: reception %d, query %d, status %d\n", fake.requests(QStringLiteral("CTeRecepcaoSincV4")),
                fake.requests(QStringLiteral("CTeConsultaV4")), fake.requests(QStringLiteral("CTeStatusServicoV4")));
    return 0;
}
