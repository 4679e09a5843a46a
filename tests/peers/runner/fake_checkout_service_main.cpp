// Starts the fake checkout service for tries by hand (the demo's "Cielo Checkout" API points at port 8102):
//   fake_checkout_service [--port 8102] [--cliente cielo.demo] [--tls FOLDER] [--validade SECONDS]
//                         [--respostas FILE]
// --respostas: one order number a line and its answer separated by a tab (vazio-404, erro-servidor, parado,
// eco, queda, malformada; queda and malformada after the operation was done).
// The client secret comes from the environment variable FAKE_CHECKOUT_SENHA (never on the command line).
// The demo's orders are known to it: ORD-2001 paid at 15,250.00, ORD-4503 and ORD-4506 authorised at 100.00
// (through the links lnk-4503 and lnk-4506), ORD-4504 paid, ORD-4505 cancelled; the links lnk-4502 … lnk-4506.
// Runs until SIGINT or SIGTERM, then prints the requests it answered.
#include "tests/peers/fake_checkout_service.h"
#include "tests/peers/runner/opcoes.h"
#include "tests/peers/test_ca.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <map>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fake checkout service"));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1."), QStringLiteral("port"),
                                  QStringLiteral("8102"));
    const QCommandLineOption cliente(QStringLiteral("cliente"), QStringLiteral("Client id."), QStringLiteral("id"),
                                     QStringLiteral("cielo.demo"));
    const QCommandLineOption tls(QStringLiteral("tls"),
                                 QStringLiteral("TLS; the CA certificate goes to FOLDER/ca.pem."),
                                 QStringLiteral("folder"));
    const QCommandLineOption validade(QStringLiteral("validade"), QStringLiteral("Token lifetime in seconds."),
                                      QStringLiteral("seconds"), QStringLiteral("1200"));
    const QCommandLineOption respostas(QStringLiteral("respostas"),
                                       QStringLiteral("Answers by order number, a tab between: vazio-404, erro-servidor, "
                                                      "parado, eco, queda, malformada."),
                                       QStringLiteral("file"));
    parser.addOptions({port, cliente, tls, validade, respostas});
    parser.process(app);
    if (!runner::segredoDoAmbiente("fake_checkout_service", "FAKE_CHECKOUT_SENHA"))
        return 2;

    runner::bloquearSinais();

    const std::unique_ptr<peers::TestCa> ca = runner::caDaOpcaoTls(parser, tls.names().first());
    peers::FakeCheckoutService service(parser.value(cliente), qEnvironmentVariable("FAKE_CHECKOUT_SENHA"), ca.get(),
                                       parser.value(port).toInt());
    service.setExpiresIn(parser.value(validade).toInt());
    runner::prepararCheckoutDemo(service);
    if (parser.isSet(respostas)) {
        using Special = peers::FakeCheckoutService::Special;
        const std::map<QString, Special> nomes{{QStringLiteral("vazio-404"), Special::NotFoundEmpty},
                                               {QStringLiteral("erro-servidor"), Special::ServerError},
                                               {QStringLiteral("parado"), Special::Stall},
                                               {QStringLiteral("eco"), Special::EchoAuthorization},
                                               {QStringLiteral("queda"), Special::DropAnswer},
                                               {QStringLiteral("malformada"), Special::Malformed}};
        QFile file(parser.value(respostas));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "fake_checkout_service: cannot read %s\n", qPrintable(file.fileName()));
            return 2;
        }
        while (!file.atEnd()) {
            const QStringList parts = QString::fromUtf8(file.readLine()).trimmed().split(u'\t');
            if (parts.size() != 2)
                continue;
            const auto it = nomes.find(parts.at(1));
            if (it == nomes.end()) {
                std::fprintf(stderr, "fake_checkout_service: unknown answer %s\n", qPrintable(parts.at(1)));
                return 2;
            }
            peers::FakeCheckoutService::Order o = service.order(parts.at(0));
            if (o.orderNumber.isEmpty()) {
                o.orderNumber = parts.at(0);
                service.addOrder(o);
            }
            service.setOrderSpecial(parts.at(0), it->second);
        }
    }
    std::printf("fake_checkout_service: %s\n", qPrintable(service.address()));
    std::fflush(stdout);
    runner::esperarSinal();
    for (const peers::CheckoutRequest& r : service.requests())
        std::printf("%s %s%s%s %d\n", qPrintable(r.method), qPrintable(r.path), r.query.isEmpty() ? "" : "?",
                    qPrintable(r.query), r.status);
    return 0;
}
