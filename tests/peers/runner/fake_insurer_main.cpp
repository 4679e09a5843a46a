// Starts the fake insurer for tries by hand (the demo insurer endorses there; the installation's
// [InsuranceEndorsement] Address is http://127.0.0.1:PORT):
//   fake_insurer [--port 8095] [--usuario averbacao.demo] [--codigo ATM-DEMO-01] [--tls FOLDER]
//                [--respostas FILE]
// The password comes from the environment variable FAKE_INSURER_SENHA (never on the command line).
// --tls: TLS with a certificate of a test CA written to FOLDER/ca.pem (the installation's [Integrations]
// CaFile). --respostas: one CTe key a line and its answer separated by a tab (averbado, sem-protocolo,
// teste, erro, erro001, minusculo, sem-elemento, parado, queda, malformada). Runs until SIGINT or SIGTERM, then prints
// the requests it received.
#include "tests/peers/fake_insurer.h"
#include "tests/peers/test_ca.h"
#include "tests/peers/runner/opcoes.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <map>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fake insurer"));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1."), QStringLiteral("port"),
                                  QStringLiteral("8095"));
    const QCommandLineOption usuario(QStringLiteral("usuario"), QStringLiteral("User."), QStringLiteral("usuario"),
                                     QStringLiteral("averbacao.demo"));
    const QCommandLineOption codigo(QStringLiteral("codigo"), QStringLiteral("Insurer's code."), QStringLiteral("codigo"),
                                    QStringLiteral("ATM-DEMO-01"));
    const QCommandLineOption tls(QStringLiteral("tls"), QStringLiteral("TLS; the CA certificate goes to FOLDER/ca.pem."),
                                 QStringLiteral("folder"));
    const QCommandLineOption respostas(QStringLiteral("respostas"), QStringLiteral("Answers by CTe key, a tab between: averbado, sem-protocolo, teste, erro, "
                                                      "erro001, minusculo, sem-elemento, parado, queda, malformada."), QStringLiteral("file"));
    parser.addOptions({port, usuario, codigo, tls, respostas});
    parser.process(app);
    if (!runner::segredoDoAmbiente("fake_insurer", "FAKE_INSURER_SENHA"))
        return 2;
    runner::bloquearSinais();

    const std::unique_ptr<peers::TestCa> ca = runner::caDaOpcaoTls(parser, tls.names().first());
    peers::FakeInsurer insurer(parser.value(usuario), qEnvironmentVariable("FAKE_INSURER_SENHA"), parser.value(codigo),
                               ca.get(), parser.value(port).toInt());
    if (parser.isSet(respostas)) {
        using Answer = peers::FakeInsurer::Answer;
        const std::map<QString, Answer> nomes{
            {QStringLiteral("averbado"), Answer::Averbado},      {QStringLiteral("sem-protocolo"), Answer::AverbadoSemProtocolo},
            {QStringLiteral("teste"), Answer::Teste},            {QStringLiteral("erro"), Answer::Erro},
            {QStringLiteral("erro001"), Answer::Erro001},        {QStringLiteral("minusculo"), Answer::Minusculo},
            {QStringLiteral("sem-elemento"), Answer::SemElemento}, {QStringLiteral("parado"), Answer::Stall},
            {QStringLiteral("queda"), Answer::Drop},           {QStringLiteral("malformada"), Answer::Malformed},
        };
        QFile file(parser.value(respostas));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "fake_insurer: cannot read %s\n", qPrintable(file.fileName()));
            return 2;
        }
        while (!file.atEnd()) {
            const QStringList parts = QString::fromUtf8(file.readLine()).trimmed().split(u'\t');
            if (parts.size() < 2)
                continue;
            const auto it = nomes.find(parts.at(1));
            if (it == nomes.end()) {
                std::fprintf(stderr, "fake_insurer: unknown answer %s\n", qPrintable(parts.at(1)));
                return 2;
            }
            insurer.setAnswer(parts.at(0), it->second);
        }
    }
    std::printf("fake_insurer: %s\n", qPrintable(insurer.address()));
    std::fflush(stdout);
    runner::esperarSinal();
    for (const peers::InsurerRequest& r : insurer.requests())
        std::printf("%s %s %s\n", qPrintable(r.chave), r.cancelamento ? "cancelamento" : "averbacao",
                    r.problem.isEmpty() ? "aceito" : qPrintable(r.problem));
    return 0;
}
