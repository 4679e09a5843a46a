// Starts the fake document server on a given port for tries by hand (a manager window under Xvfb):
//   fake_document_server --port 8089 --cnpj 11222333000181 --grupo GRUPO1 --usuario usuario.edoc
//                        [--delimitador "|"] [--tls FOLDER] [--documentos FILE] [--resultados FILE]
// The password comes from the environment variable FAKE_MANAGER_SENHA (never on the command line).
// --tls: TLS with a certificate of a test CA, whose certificate is written to FOLDER/ca.pem (the
// installation's [DocumentServer] CaFile). --documentos: one document per line, the kind and its fields
// separated by tabs ("cte\tchave=3524…\tcstat=100\tsituacao=AUTORIZADA"). --resultados: the authority's
// outcome of a CTe sent, one key a line, the outcome at the send and optionally at a resolve separated by
// tabs ("3524…\tprocessando\tautorizado"; autorizado, rejeitado, processando, duplicidade, denegado,
// cancelado, paralisado108, paralisado109). Runs until SIGINT or SIGTERM.
#include "tests/peers/fake_document_server.h"
#include "tests/peers/test_ca.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fake document server"));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1."), QStringLiteral("port"));
    const QCommandLineOption delimitador(QStringLiteral("delimitador"), QStringLiteral("Reply delimiter."),
                                         QStringLiteral("text"), QStringLiteral("|"));
    const QCommandLineOption cnpj(QStringLiteral("cnpj"), QStringLiteral("Account CNPJ (digits)."), QStringLiteral("cnpj"));
    const QCommandLineOption grupo(QStringLiteral("grupo"), QStringLiteral("Account group."), QStringLiteral("grupo"));
    const QCommandLineOption usuario(QStringLiteral("usuario"), QStringLiteral("Account user."), QStringLiteral("usuario"));
    const QCommandLineOption tls(QStringLiteral("tls"), QStringLiteral("TLS; the CA certificate goes to FOLDER/ca.pem."),
                                 QStringLiteral("folder"));
    const QCommandLineOption documentos(QStringLiteral("documentos"), QStringLiteral("Documents file."),
                                        QStringLiteral("file"));
    const QCommandLineOption resultados(QStringLiteral("resultados"), QStringLiteral("Outcomes of CTe by key."),
                                        QStringLiteral("file"));
    parser.addOptions({port, delimitador, cnpj, grupo, usuario, tls, documentos, resultados});
    parser.process(app);
    if (!parser.isSet(port) || !parser.isSet(cnpj) || !parser.isSet(grupo) || !parser.isSet(usuario)
        || qEnvironmentVariableIsEmpty("FAKE_MANAGER_SENHA")) {
        std::fprintf(stderr, "fake_document_server: --port, --cnpj, --grupo, --usuario and FAKE_MANAGER_SENHA are "
                             "required\n");
        return 2;
    }

    // Blocked before the server's threads start, so that they inherit the mask and sigwait gets the signal.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    std::unique_ptr<peers::TestCa> ca;
    if (parser.isSet(tls)) {
        ca = std::make_unique<peers::TestCa>();
        QDir().mkpath(parser.value(tls));
        ca->writeCertificate(QDir(parser.value(tls)).filePath(QStringLiteral("ca.pem")));
    }
    const peers::ManagerAccount account{parser.value(cnpj), parser.value(grupo), parser.value(usuario),
                                        qEnvironmentVariable("FAKE_MANAGER_SENHA")};
    peers::FakeDocumentServer server(account, parser.value(delimitador), ca.get(), parser.value(port).toInt());
    // The lines of a file of tab-separated fields, those with at least two; nullopt when it cannot be read.
    const auto linhas = [](const QString& caminho) -> std::optional<std::vector<QStringList>> {
        QFile file(caminho);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "fake_document_server: cannot read %s\n", qPrintable(caminho));
            return std::nullopt;
        }
        std::vector<QStringList> out;
        while (!file.atEnd()) {
            const QStringList parts = QString::fromUtf8(file.readLine()).trimmed().split(u'\t');
            if (parts.size() >= 2)
                out.push_back(parts);
        }
        return out;
    };
    if (parser.isSet(documentos)) {
        const auto lidas = linhas(parser.value(documentos));
        if (!lidas)
            return 2;
        for (const QStringList& parts : *lidas) {
            peers::Pairs fields;
            for (const QString& f : parts.mid(1))
                fields.emplace_back(f.section(u'=', 0, 0), f.section(u'=', 1));
            server.addDocument(parts.first(), fields);
        }
    }
    if (parser.isSet(resultados)) {
        using Outcome = peers::FakeDocumentServer::Outcome;
        const auto outcome = [](const QString& nome) -> std::optional<Outcome> {
            if (nome == QLatin1String("autorizado"))
                return Outcome::authorised();
            if (nome == QLatin1String("rejeitado"))
                return Outcome::rejected();
            if (nome == QLatin1String("processando"))
                return Outcome::processing();
            if (nome == QLatin1String("duplicidade"))
                return Outcome::duplicity();
            if (nome == QLatin1String("denegado"))
                return Outcome::denied();
            if (nome == QLatin1String("cancelado"))
                return Outcome::cancelled();
            if (nome.startsWith(QLatin1String("paralisado")))
                return Outcome::paralysed(nome.mid(10).toInt() == 109 ? 109 : 108);
            return std::nullopt;
        };
        const auto lidas = linhas(parser.value(resultados));
        if (!lidas)
            return 2;
        for (const QStringList& parts : *lidas) {
            const auto envio = outcome(parts.at(1));
            const auto resolve = parts.size() > 2 ? outcome(parts.at(2)) : std::nullopt;
            if (!envio || (parts.size() > 2 && !resolve)) {
                std::fprintf(stderr, "fake_document_server: unknown outcome in %s\n", qPrintable(parts.join(u' ')));
                return 2;
            }
            server.setOutcome(QStringLiteral("cte"), parts.first(), *envio, resolve);
        }
    }
    std::printf("fake_document_server: %s\n", qPrintable(server.address()));
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
    for (const QString& problem : server.problems())
        std::printf("refused: %s\n", qPrintable(problem));
    return 0;
}
