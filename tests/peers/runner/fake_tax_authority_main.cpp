// Starts the fake tax authority for tries by hand (the native manager under Xvfb through cte-host):
//   fake_tax_authority --pasta FOLDER [--tempo SECONDS] [the scripts of runner/opcoes.h]
// Writes into FOLDER the components' settings (cteConfig.ini, nfeConfig.ini, mdfeConfig.ini), the server list of
// the fake, the test CA and the test A1 (a1.pfx), and prints its address, the settings to use
// (CTE_INSTALLATION_SETTINGS pointing at FOLDER) and the statement that gives company 1 that certificate. The A1's
// password comes from the environment variable FAKE_A1_SENHA (the tests' one when unset). Runs until SIGINT or
// SIGTERM, then prints what the fake found wrong and its request counts.
#include "tests/edoc/native/envio_cte_ambiente.h"
#include "tests/peers/fake_tax_authority.h"
#include "tests/peers/runner/opcoes.h"
#include <QCommandLineParser>
#include <QCoreApplication>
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
    runner::adicionarAutoridade(parser);
    parser.process(app);
    if (!parser.isSet(pasta)) {
        std::fprintf(stderr, "fake_tax_authority: --pasta is required\n");
        return 2;
    }
    runner::bloquearSinais();

    peers::FakeTaxAuthority fake;
    if (const QString erro = runner::aplicarAutoridade(parser, fake); !erro.isEmpty()) {
        std::fprintf(stderr, "fake_tax_authority: %s\n", qPrintable(erro));
        return 2;
    }
    const QString senha = qEnvironmentVariableIsEmpty("FAKE_A1_SENHA") ? QString::fromLatin1(edoctest::senhaA1Envio)
                                                                        : qEnvironmentVariable("FAKE_A1_SENHA");
    edoctest::AmbienteEnvio ambiente(fake.baseUrl(), parser.value(tempo).toInt(), parser.value(pasta), senha);
    ambiente.configurarMDFe(fake.baseUrl(), parser.value(tempo).toInt());
    std::printf("fake_tax_authority: %s\nexport CTE_INSTALLATION_SETTINGS='%s'\n%s;\n", qPrintable(fake.baseUrl()),
                qPrintable(ambiente.caminho("installation.ini")), qPrintable(ambiente.sqlEmpresa()));
    std::fflush(stdout);
    runner::esperarSinal();
    for (const QString& linha : runner::resumoAutoridade(fake))
        std::printf("%s\n", qPrintable(linha));
    return 0;
}
