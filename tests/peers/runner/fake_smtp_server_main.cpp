// Starts the fake mail server for tries by hand:
//   fake_smtp_server --pasta FOLDER --usuario LOGIN [--porta N] [--sem-starttls] [--travado] [--recusa ADDRESS]
// STARTTLS with a certificate of a test CA, whose certificate goes to FOLDER/smtp-ca.pem (the components'
// ArquivoCertificadosACEmail); the login's password comes from FAKE_SMTP_SENHA (never on the command line).
// Prints its address and the company settings to use; writes each message to FOLDER/mail-N.eml as it arrives;
// runs until SIGINT or SIGTERM, then lists the messages it received.
#include "tests/peers/fake_smtp_server.h"
#include "tests/peers/runner/opcoes.h"
#include "tests/peers/test_ca.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fake SMTP server"));
    parser.addHelpOption();
    const QCommandLineOption pasta(QStringLiteral("pasta"), QStringLiteral("Folder of the CA and the messages."),
                                   QStringLiteral("folder"));
    const QCommandLineOption usuario(QStringLiteral("usuario"), QStringLiteral("Login."), QStringLiteral("login"));
    const QCommandLineOption porta(QStringLiteral("porta"), QStringLiteral("Port on 127.0.0.1 (0: any)."),
                                   QStringLiteral("port"), QStringLiteral("0"));
    parser.addOptions({pasta, usuario, porta});
    runner::adicionarSmtp(parser);
    parser.process(app);
    if (!parser.isSet(pasta) || !parser.isSet(usuario) || qEnvironmentVariableIsEmpty("FAKE_SMTP_SENHA")) {
        std::fprintf(stderr, "fake_smtp_server: --pasta, --usuario and FAKE_SMTP_SENHA are required\n");
        return 2;
    }
    runner::bloquearSinais();
    const QDir dir(parser.value(pasta));
    QDir().mkpath(dir.path());
    peers::TestCa ca;
    ca.writeCertificate(dir.filePath(QStringLiteral("smtp-ca.pem")));
    peers::FakeSmtpServer smtp(ca, parser.value(usuario), qEnvironmentVariable("FAKE_SMTP_SENHA"),
                               parser.value(porta).toInt());
    smtp.keepMessagesIn(dir.path());
    if (const QString erro = runner::aplicarSmtp(parser, smtp); !erro.isEmpty()) {
        std::fprintf(stderr, "fake_smtp_server: %s\n", qPrintable(erro));
        return 2;
    }
    std::printf("fake_smtp_server: smtp://127.0.0.1:%d\nArquivoCertificadosACEmail=%s\n"
                "UPDATE talmo_nfe.parametros SET servidor_smtp = '127.0.0.1', porta_smtp = %d, usuario_aut_smtp = '%s'"
                " WHERE codigo_empresa = 1;\n",
                smtp.port(), qPrintable(dir.filePath(QStringLiteral("smtp-ca.pem"))), smtp.port(),
                qPrintable(parser.value(usuario)));
    std::fflush(stdout);
    runner::esperarSinal();
    for (const QString& linha : runner::resumoSmtp(smtp))
        std::printf("%s\n", qPrintable(linha));
    return 0;
}
