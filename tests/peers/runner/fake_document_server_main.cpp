// Starts the fake document server on a given port for tries by hand (a manager window under Xvfb):
//   fake_document_server --port 8089 --cnpj 11222333000181 --grupo GRUPO1 --usuario usuario.edoc
//                        [--delimitador "|"] [--tls FOLDER] [--documentos FILE] [--resultados FILE]
//                        [--resposta KIND/OPERATION=SCRIPT …]
// The password comes from the environment variable FAKE_MANAGER_SENHA (never on the command line).
// --tls: TLS with a certificate of a test CA, whose certificate is written to FOLDER/ca.pem (the
// installation's [DocumentServer] CaFile). --documentos: one document per line, the kind and its fields
// separated by tabs ("cte\tchave=3524…\tcstat=100\tsituacao=AUTORIZADA"). --resultados: the authority's
// outcome of a CTe sent, one key a line, the outcome at the send and optionally at a resolve separated by
// tabs ("3524…\tprocessando\tautorizado"; autorizado, rejeitado, processando, duplicidade, denegado,
// cancelado, paralisado108, paralisado109). --resposta: the next reply of an operation (runner/opcoes.h), such
// as "cte/envia=lost:drop" for a send carried out whose reply is lost. Prints its address and the company
// settings to use; runs until SIGINT or SIGTERM.
#include "tests/peers/fake_document_server.h"
#include "tests/peers/fake_document_server_print.h"
#include "tests/peers/runner/opcoes.h"
#include "tests/peers/test_ca.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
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
    const QCommandLineOption impressoras(QStringLiteral("impressoras"),
                                         QStringLiteral("Answers the prints (\"imprime\" of nfse, nfe, cte, mdfe) knowing the "
                                                        "company's printers NAMES, separated by \";\"."),
                                         QStringLiteral("names"));
    parser.addOptions({port, delimitador, cnpj, grupo, usuario, tls, impressoras});
    runner::adicionarServidor(parser);
    parser.process(app);
    if (!parser.isSet(port) || !parser.isSet(cnpj) || !parser.isSet(grupo) || !parser.isSet(usuario)
        || qEnvironmentVariableIsEmpty("FAKE_MANAGER_SENHA")) {
        std::fprintf(stderr, "fake_document_server: --port, --cnpj, --grupo, --usuario and FAKE_MANAGER_SENHA are "
                             "required\n");
        return 2;
    }

    // Blocked before the server's threads start, so that they inherit the mask and the wait gets the signal.
    runner::bloquearSinais();

    std::unique_ptr<peers::TestCa> ca;
    if (parser.isSet(tls)) {
        ca = std::make_unique<peers::TestCa>();
        QDir().mkpath(parser.value(tls));
        ca->writeCertificate(QDir(parser.value(tls)).filePath(QStringLiteral("ca.pem")));
    }
    const peers::ManagerAccount account{parser.value(cnpj), parser.value(grupo), parser.value(usuario),
                                        qEnvironmentVariable("FAKE_MANAGER_SENHA")};
    peers::FakeDocumentServer server(account, parser.value(delimitador), ca.get(), parser.value(port).toInt());
    std::unique_ptr<peers::FakeImpressao> impressao;
    if (parser.isSet(impressoras)) {
        impressao = std::make_unique<peers::FakeImpressao>(server);
        impressao->setImpressoras(parser.value(impressoras).split(u';', Qt::SkipEmptyParts));
    }
    if (const QString erro = runner::aplicarServidor(parser, server); !erro.isEmpty()) {
        std::fprintf(stderr, "fake_document_server: %s\n", qPrintable(erro));
        return 2;
    }
    std::printf("fake_document_server: %s\n"
                "UPDATE talmo_nfe.parametros SET mensageiro = 'M', edoc_host = '127.0.0.1', edoc_porta = %d,"
                " edoc_grupo = '%s', edoc_usuario = '%s', edoc_delimitador = '%s' WHERE codigo_empresa = N;\n",
                qPrintable(server.address()), server.port(), qPrintable(account.grupo), qPrintable(account.usuario),
                qPrintable(server.delimitador()));
    std::fflush(stdout);
    runner::esperarSinal();
    if (impressao)
        for (const peers::FakeImpressao::Trabalho& t : impressao->trabalhos())
            std::printf("printed: %s %s on \"%s\"\n", qPrintable(t.tipo), qPrintable(t.chave), qPrintable(t.impressora));
    for (const QString& problem : server.problems())
        std::printf("refused: %s\n", qPrintable(problem));
    return 0;
}
