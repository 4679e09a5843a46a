// Starts the fake webhook service for tries by hand (the demo's "BrevantoWebhooks" API points at port 8094):
//   fake_webhook_service [--port 8094] [--usuario brevanto.demo] [--caminho /reclassificacao]...
//                        [--tls FOLDER] [--respostas FILE]
// The password comes from the environment variable FAKE_WEBHOOK_SENHA (never on the command line).
// --tls: TLS with a certificate of a test CA written to FOLDER/ca.pem (the installation's [Integrations]
// CaFile). --respostas: one script a line, path, key and answers separated by tabs
// ("/reclassificacao\t12\terro\tok"; ok, erro, proibido, proibido-texto, erro-servidor, sem-status, eco,
// parado, queda, malformada). Runs until SIGINT or SIGTERM, then prints the requests it answered.
#include "tests/peers/fake_webhook_service.h"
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
    parser.setApplicationDescription(QStringLiteral("Fake webhook service"));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1."), QStringLiteral("port"),
                                  QStringLiteral("8094"));
    const QCommandLineOption usuario(QStringLiteral("usuario"), QStringLiteral("Basic user."), QStringLiteral("usuario"),
                                     QStringLiteral("brevanto.demo"));
    const QCommandLineOption caminho(QStringLiteral("caminho"), QStringLiteral("A path served (repeatable)."),
                                     QStringLiteral("path"));
    const QCommandLineOption tls(QStringLiteral("tls"), QStringLiteral("TLS; the CA certificate goes to FOLDER/ca.pem."),
                                 QStringLiteral("folder"));
    const QCommandLineOption respostas(QStringLiteral("respostas"), QStringLiteral("Scripted answers: path, key and answers by tabs; answers ok, erro, proibido, "
                                                      "proibido-texto, erro-servidor, sem-status, eco, parado, queda, "
                                                      "malformada."),
                                       QStringLiteral("file"));
    parser.addOptions({port, usuario, caminho, tls, respostas});
    parser.process(app);
    if (!runner::segredoDoAmbiente("fake_webhook_service", "FAKE_WEBHOOK_SENHA"))
        return 2;

    runner::bloquearSinais();

    const std::unique_ptr<peers::TestCa> ca = runner::caDaOpcaoTls(parser, tls.names().first());
    peers::FakeWebhookService service(parser.value(usuario), qEnvironmentVariable("FAKE_WEBHOOK_SENHA"), ca.get(),
                                      parser.value(port).toInt());
    QStringList caminhos = parser.values(caminho);
    if (caminhos.isEmpty())
        caminhos << QStringLiteral("/reclassificacao");
    for (const QString& c : caminhos)
        service.addPath(c);
    if (parser.isSet(respostas)) {
        using Answer = peers::FakeWebhookService::Answer;
        const std::map<QString, Answer> nomes{
            {QStringLiteral("ok"), Answer::Ok},
            {QStringLiteral("erro"), Answer::Erro},
            {QStringLiteral("proibido"), Answer::Forbidden},
            {QStringLiteral("proibido-texto"), Answer::ForbiddenText},
            {QStringLiteral("erro-servidor"), Answer::ServerError},
            {QStringLiteral("sem-status"), Answer::NoStatus},
            {QStringLiteral("eco"), Answer::EchoCredentials},
            {QStringLiteral("parado"), Answer::Stall},
            {QStringLiteral("queda"), Answer::Drop},
            {QStringLiteral("malformada"), Answer::Malformed},
        };
        QFile file(parser.value(respostas));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "fake_webhook_service: cannot read %s\n", qPrintable(file.fileName()));
            return 2;
        }
        while (!file.atEnd()) {
            const QStringList parts = QString::fromUtf8(file.readLine()).trimmed().split(u'\t');
            if (parts.size() < 3)
                continue;
            std::vector<Answer> answers;
            for (const QString& nome : parts.mid(2)) {
                const auto it = nomes.find(nome);
                if (it == nomes.end()) {
                    std::fprintf(stderr, "fake_webhook_service: unknown answer %s\n", qPrintable(nome));
                    return 2;
                }
                answers.push_back(it->second);
            }
            service.setAnswers(parts.at(0), parts.at(1), answers);
        }
    }
    std::printf("fake_webhook_service: %s\n", qPrintable(service.address()));
    std::fflush(stdout);
    runner::esperarSinal();
    for (const peers::WebhookRequest& r : service.requests())
        std::printf("%s %s %d %s\n", qPrintable(r.method), qPrintable(r.path), r.status, r.body.constData());
    return 0;
}
