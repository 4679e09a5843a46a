// Starts the fake document server on a given port for tries by hand (a manager window under Xvfb):
//   fake_document_server --port 8089 --cnpj 11222333000181 --grupo GRUPO1 --usuario usuario.edoc
//                        [--delimitador "|"] [--tls FOLDER] [--documentos FILE]
// The password comes from the environment variable FAKE_MANAGER_SENHA (never on the command line).
// --tls: TLS with a certificate of a test CA, whose certificate is written to FOLDER/ca.pem (the
// installation's [DocumentServer] CaFile). --documentos: one document per line, the kind and its fields
// separated by tabs ("cte\tchave=3524…\tcstat=100\tsituacao=AUTORIZADA"). Runs until SIGINT or SIGTERM.
#include "tests/peers/fake_document_server.h"
#include "tests/peers/test_ca.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <csignal>
#include <cstdio>
#include <memory>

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
    parser.addOptions({port, delimitador, cnpj, grupo, usuario, tls, documentos});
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
    if (parser.isSet(documentos)) {
        QFile file(parser.value(documentos));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "fake_document_server: cannot read %s\n", qPrintable(file.fileName()));
            return 2;
        }
        while (!file.atEnd()) {
            const QStringList parts = QString::fromUtf8(file.readLine()).trimmed().split(u'\t');
            if (parts.size() < 2)
                continue;
            peers::Pairs fields;
            for (const QString& f : parts.mid(1))
                fields.emplace_back(f.section(u'=', 0, 0), f.section(u'=', 1));
            server.addDocument(parts.first(), fields);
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
