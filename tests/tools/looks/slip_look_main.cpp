// Shows a sample slip for tries by hand, as GerarPDF makes it from a slip window:
//   slip-look [--banco 341|104|021|399] [--operacao V|I|N] [--valor 1234,56]
// V (default) writes the PDF and previews it, I prints it, N only writes it; the PDF's path is printed.
// On a demo database (--conexao "dbname=..."): --duplicatas previews the duplicates of invoices 5001 and 5002,
// --faixa shows the own-number range warning of the demo's Bradesco account, --gerar makes new slips of titles
// 20001 and 20002 by hand and opens the merged file (the desktop's opener, $CTE_OPEN_COMMAND), --divergencia
// runs title 20022 (an approved pair) after renaming the account's beneficiary, inside a transaction rolled back
// at the end: the refusal and the divergence report. --dialogo TITULO shows "Impressão Boleto" for the title.
// --laser previews the slips of invoice 5001 as the window's hidden "&Impressão" prints them.
#include "finance/slips/engine/bank_rules.h"
#include "finance/slips/engine/boleto_objetos.h"
#include "finance/slips/faixa_nosso_numero.h"
#include "finance/slips/tf_edoc_impressao_boleto.h"
#include "finance/slips/tf_titulo_receber_novo_detalhe_boleto.h"
#include "frame/routines/database_routines.h"
#include "frame/startup/entry_points.h"
#include "platform/db/connection.h"
#include "platform/ui/form.h"
#include "platform/ui/application.h"
#include "tests/finance/slips/engine/boleto_fixture.h"
#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <exception>

// Two separate paths. Any of the six demo options opens the database, runs one branch and returns
// without reading --banco, --operacao or --valor. Otherwise a title from the test fixture is
// turned into a PDF with no database. The exit code is 0 when the run ends normally, 1 when an
// exception reaches an outer catch and 2 when the amount can't be parsed.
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
    // It has no default and is read only on the database path, so giving --conexao alone still
    // makes the sample slip.
    const QCommandLineOption conexao(QStringLiteral("conexao"), QStringLiteral("libpq connection string."),
                                     QStringLiteral("conninfo"));
    const QCommandLineOption duplicatas(QStringLiteral("duplicatas"), QStringLiteral("The demo's duplicates."));
    const QCommandLineOption faixa(QStringLiteral("faixa"), QStringLiteral("The range warning."));
    const QCommandLineOption gerar(QStringLiteral("gerar"), QStringLiteral("A run over two demo titles."));
    const QCommandLineOption divergencia(QStringLiteral("divergencia"), QStringLiteral("The homologation refusal."));
    const QCommandLineOption dialogo(QStringLiteral("dialogo"), QStringLiteral("The slip dialog of a title."),
                                     QStringLiteral("title"));
    const QCommandLineOption laser(QStringLiteral("laser"), QStringLiteral("The laser print of invoice 5001, previewed."));
    parser.addOptions({banco, operacao, valor, conexao, duplicatas, faixa, gerar, divergencia, dialogo, laser});
    // On --help or an unknown option, process() prints its message and ends the program itself, so
    // nothing below runs.
    parser.process(app);
    // Done ahead of the split because both paths go on to slip code.
    finance::slips::registrarRegrasBanco();
    // Several of these options may be given together, but only one branch runs, in the order
    // duplicatas, laser, dialogo, divergencia, gerar, faixa: --faixa --gerar runs only gerar.
    if (parser.isSet(duplicatas) || parser.isSet(faixa) || parser.isSet(gerar) || parser.isSet(divergencia)
        || parser.isSet(dialogo) || parser.isSet(laser)) {
        try {
            // Lives until the end of the try block. Each form below is held in an inner block, so
            // its pointer lets go before the connection closes.
            db::Connection c(parser.value(conexao));
            // Role, number and date settings and company belong to the session, so they are set
            // before any form uses the connection.
            c.execScript(QStringLiteral("SET ROLE talmo_user; CALL talmo.set_nls_parameters(); CALL pkg_talmo.set_empresa(1)"));
            // The clause lists and forms below take no connection argument, so this has to come
            // before them.
            frame::DBSync(&c);
            if (parser.isSet(duplicatas)) {
                // Emptied first so that the list holds just the two invoices. The list number goes
                // with the branch: 8 for duplicates, 9 for the laser print, 10 for titles.
                frame::LimpaClausulaIn(8);
                frame::InsereClausulaIn(8, 5001.0);
                frame::InsereClausulaIn(8, 5002.0);
                ui::FormPtr<finance::slips::TF_eDocImpressaoBoleto> w(
                    ui::createForm<finance::slips::TF_eDocImpressaoBoleto>());
                w->imprimirDuplicatas();
            } else if (parser.isSet(laser)) {
                frame::LimpaClausulaIn(9);
                frame::InsereClausulaIn(9, 5001.0);
                ui::FormPtr<finance::slips::TF_eDocImpressaoBoleto> w(
                    ui::createForm<finance::slips::TF_eDocImpressaoBoleto>());
                w->Imprimir = 0;
                w->B_ImpressaoLaserClick();
            } else if (parser.isSet(dialogo)) {
                ui::FormPtr<finance::slips::TF_Titulo_Receber_Novo_Detalhe_Boleto> w(
                    ui::createForm<finance::slips::TF_Titulo_Receber_Novo_Detalhe_Boleto>());
                // Text that is not a number becomes 0 without an error. The title is set before
                // showModal(), which returns only when the dialog closes.
                w->setSequencialTitulo(parser.value(dialogo).toDouble());
                w->showModal();
            } else if (parser.isSet(divergencia)) {
                // BEGIN goes in the same script as the update, so the new name is never committed
                // on its own and later statements on this connection see it.
                c.execScript(QStringLiteral("BEGIN; UPDATE talmo_fin.conta_corrente SET nome = 'OUTRO NOME LTDA' "
                                            "WHERE sequencial_conta_corrente = 341"));
                frame::LimpaClausulaIn(10);
                frame::InsereClausulaIn(10, 20022.0);
                ui::FormPtr<finance::slips::TF_eDocImpressaoBoleto> w(
                    ui::createForm<finance::slips::TF_eDocImpressaoBoleto>());
                // This inner catch keeps a refusal from reaching the outer one: the message goes
                // to standard output, the ROLLBACK below still runs and the exit code stays 0. If
                // GerarBoleto returns normally, its result is dropped and nothing is printed.
                try {
                    w->GerarBoleto(QStringLiteral("M"), QStringLiteral("N"), 0, QDate::currentDate(), {}, true, false,
                                   false);
                } catch (const std::exception& e) {
                    std::printf("%s\n", e.what());
                }
                // Reached both after a normal return and after a caught exception, so the account
                // gets its name back either way.
                c.execScript(QStringLiteral("ROLLBACK"));
            } else if (parser.isSet(gerar)) {
                frame::LimpaClausulaIn(10);
                frame::InsereClausulaIn(10, 20001.0);
                frame::InsereClausulaIn(10, 20002.0);
                ui::FormPtr<finance::slips::TF_eDocImpressaoBoleto> w(
                    ui::createForm<finance::slips::TF_eDocImpressaoBoleto>());
                w->Imprimir = 0;
                // A false result prints 0 but does not change the exit code, so a calling script
                // has to read the output.
                const bool ok = w->GerarBoleto(QStringLiteral("M"), QStringLiteral("V"), 0, QDate::currentDate(),
                                               QStringLiteral("Nova via"), true, false, false);
                std::printf("%d\n", ok ? 1 : 0);
            } else {
                // Only --faixa can get here, since the other five options were tested above.
                std::printf("%d\n", finance::slips::VerificarFaixaNossoNumero(237, 237) ? 1 : 0);
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "slip-look: %s\n", e.what());
            // Called while app still exists, because widgets must not outlive the QApplication.
            ui::Application::instance().freeForms();
            return 1;
        }
        ui::Application::instance().freeForms();
        return 0;
    }
    // From here on no database is used. Only the bank code, amount and dates are replaced; the
    // rest of the title stays as the fixture made it, whatever bank was chosen.
    auto titulo = slipstest::tituloItauComPagador();
    titulo->Cedente().ContaBancaria().Banco().setCodigo(parser.value(banco));
    db::Decimal quantia;
    // The default 1234,56 shows the expected form, with a decimal comma. This return skips
    // freeForms() because no form has been made yet.
    if (!db::Decimal::parse(parser.value(valor), quantia)) {
        std::fprintf(stderr, "slip-look: invalid amount %s\n", qPrintable(parser.value(valor)));
        return 2;
    }
    titulo->ValorDocumento = quantia;
    // Dates count from today so that the slip is never overdue: run on 5 March, it falls due on 15
    // March.
    titulo->DataVencimento = QDate::currentDate().addDays(10);
    titulo->DataDocumento = QDate::currentDate();
    try {
        QStringList linhas;
        // The operation letter is passed on as typed, with no check here. linhas starts empty and
        // is not read afterwards.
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
