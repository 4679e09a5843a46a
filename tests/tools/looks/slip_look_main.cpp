// Shows a sample slip for tries by hand, as GerarPDF makes it from a slip window:
//   slip-look [--banco 341|104|021|399] [--operacao V|I|N] [--valor 1234,56]
// V (default) writes the PDF and previews it, I prints it, N only writes it; the PDF's path is printed.
#include "finance/slips/engine/bank_rules.h"
#include "finance/slips/engine/boleto_objetos.h"
#include "platform/ui/application.h"
#include "tests/finance/slips/engine/boleto_fixture.h"
#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Sample bank slip"));
    parser.addHelpOption();
    const QCommandLineOption banco(QStringLiteral("banco"), QStringLiteral("Bank code."), QStringLiteral("code"),
                                   QStringLiteral("341"));
    const QCommandLineOption operacao(QStringLiteral("operacao"), QStringLiteral("V preview, I print, N none."),
                                      QStringLiteral("op"), QStringLiteral("V"));
    const QCommandLineOption valor(QStringLiteral("valor"), QStringLiteral("Slip amount."), QStringLiteral("amount"),
                                   QStringLiteral("1234,56"));
    parser.addOptions({banco, operacao, valor});
    parser.process(app);
    finance::slips::registrarRegrasBanco();
    auto titulo = slipstest::tituloItauComPagador();
    titulo->Cedente().ContaBancaria().Banco().setCodigo(parser.value(banco));
    db::Decimal quantia;
    if (!db::Decimal::parse(parser.value(valor), quantia)) {
        std::fprintf(stderr, "slip-look: invalid amount %s\n", qPrintable(parser.value(valor)));
        return 2;
    }
    titulo->ValorDocumento = quantia;
    titulo->DataVencimento = QDate::currentDate().addDays(10);
    titulo->DataDocumento = QDate::currentDate();
    try {
        QStringList linhas;
        const QString pdf = titulo->GerarPDF(parser.value(operacao), QStringLiteral("M"), linhas);
        std::printf("%s\n", qPrintable(pdf));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "slip-look: %s\n", e.what());
        ui::Application::instance().freeForms();
        return 1;
    }
    ui::Application::instance().freeForms();
    return 0;
}
