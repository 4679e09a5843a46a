// Starts the fake SafeTrace service for tries by hand (the demo company's URL_SAFE_TRACE points at port 8093):
//   fake_safetrace_service [--port 8093] [--usuario safetrace.demo] [--respostas FILE]
// The password comes from the environment variable FAKE_SAFETRACE_SENHA (never on the command line).
// --respostas: one script a line, the order number and its answers separated by tabs ("4702\tfalha\tok"; ok,
// falha, parado, queda, malformada). Runs until SIGINT or SIGTERM, then prints the requests it answered.
#include "tests/peers/fake_safetrace_service.h"
#include "tests/peers/runner/opcoes.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <map>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fake SafeTrace service"));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1."), QStringLiteral("port"),
                                  QStringLiteral("8093"));
    const QCommandLineOption usuario(QStringLiteral("usuario"), QStringLiteral("Basic user."), QStringLiteral("usuario"),
                                     QStringLiteral("safetrace.demo"));
    const QCommandLineOption respostas(QStringLiteral("respostas"), QStringLiteral("Scripted answers: order number and answers by tabs; ok, falha, parado, queda, malformada."),
                                       QStringLiteral("file"));
    parser.addOptions({port, usuario, respostas});
    parser.process(app);
    if (!runner::segredoDoAmbiente("fake_safetrace_service", "FAKE_SAFETRACE_SENHA"))
        return 2;

    runner::bloquearSinais();
    peers::FakeSafeTraceService service(parser.value(usuario), qEnvironmentVariable("FAKE_SAFETRACE_SENHA"),
                                        parser.value(port).toInt());
    if (parser.isSet(respostas)) {
        using Answer = peers::FakeSafeTraceService::Answer;
        const std::map<QString, Answer> nomes{{QStringLiteral("ok"), Answer::Ok},
                                              {QStringLiteral("falha"), Answer::Falha},
                                              {QStringLiteral("parado"), Answer::Stall},
                                              {QStringLiteral("queda"), Answer::Drop},
                                              {QStringLiteral("malformada"), Answer::Malformed}};
        QFile file(parser.value(respostas));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "fake_safetrace_service: cannot read %s\n", qPrintable(file.fileName()));
            return 2;
        }
        while (!file.atEnd()) {
            const QStringList parts = QString::fromUtf8(file.readLine()).trimmed().split(u'\t');
            if (parts.size() < 2)
                continue;
            std::vector<Answer> answers;
            for (const QString& nome : parts.mid(1)) {
                const auto it = nomes.find(nome);
                if (it == nomes.end()) {
                    std::fprintf(stderr, "fake_safetrace_service: unknown answer %s\n", qPrintable(nome));
                    return 2;
                }
                answers.push_back(it->second);
            }
            service.setAnswers(parts.at(0), answers);
        }
    }
    std::printf("fake_safetrace_service: %s\n", qPrintable(service.address()));
    std::fflush(stdout);
    runner::esperarSinal();
    for (const peers::SafeTraceRequest& r : service.requests())
        std::printf("%s %d %s\n", qPrintable(r.method), r.status, qPrintable(r.numeroPedido));
    return 0;
}
