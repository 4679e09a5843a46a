// janela-financeiro: opens one finance window of the module on a database, as the return wizard or a
// register of the suite would, for trying it by hand (a display, a window manager, mouse and keys).
//   janela-financeiro --connection "host=… dbname=…" [--company N] titulo-pagar | liquidacao-titulos | instrucoes-titulos
//     | motivos-devolucao
//   janela-financeiro --connection "…" [--company N] modalidade TITULO LINHA
// (the modality window of one line of a title, changed as the title editor would open it)
// The session is prepared as cte-host prepares it; the window is shown modally and the program ends with it.
#include "finance/banks/tf_banco.h"
#include "finance/payable/modality/linhas_modalidade.h"
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "finance/payable/tf_titulo_pagar.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "finance/receivable/tf_instrucao_titulo.h"
#include "finance/receivable/tf_motivo_devolucao.h"
#include "finance/receivable/tf_recebimento_titulo.h"
#include "platform/db/query.h"
#include "frame/startup/entry_points.h"
#include "module/windows.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/translations.h"
#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <libpq-fe.h>

namespace {

void fail(const QString& text) { std::fprintf(stderr, "janela-financeiro: %s\n", qPrintable(text)); }

void prepareSession(db::Connection& c, qint64 company)
{
    const QString user = QString::fromUtf8(PQuser(c.raw()));
    const QList<QPair<QString, QString>> rows{{QStringLiteral("SERVER NAME"), QStringLiteral("janela-financeiro")},
                                              {QStringLiteral("USER NAME"), user},
                                              {QStringLiteral("LANGUAGE"), QStringLiteral("1")},
                                              {QStringLiteral("DEFAULT COMPANY"), QString::number(company)}};
    qint64 order = 0;
    for (const auto& [name, value] : rows)
        c.exec(QStringLiteral("insert into talmo.talmo_session (name, c_value, n_value) values ($1, $2, $3)"),
               {QStringLiteral("*BDE*") + name, value, ++order});
    c.execScript(QStringLiteral("SET ROLE talmo_user"));
    c.execScript(QStringLiteral("CALL talmo.set_nls_parameters()"));
    c.exec(QStringLiteral("CALL pkg_talmo.set_empresa($1)"), {company});
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    ui::carregarTraducoesQt();
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption connection(QStringLiteral("connection"), QStringLiteral("libpq connection string."),
                                        QStringLiteral("STRING"));
    const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("Company code (default 1)."),
                                     QStringLiteral("N"), QStringLiteral("1"));
    parser.addOptions({connection, company});
    parser.addPositionalArgument(QStringLiteral("window"), QStringLiteral("titulo-pagar | liquidacao-titulos | instrucoes-titulos | motivos-devolucao | bancos | modalidade TITULO LINHA"));
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    const bool modalidade = args.size() == 3 && args.at(0) == QLatin1String("modalidade");
    const bool liquidacao = args == QStringList{QStringLiteral("liquidacao-titulos")};
    const bool bancos = args == QStringList{QStringLiteral("bancos")};
    const bool instrucoes = args == QStringList{QStringLiteral("instrucoes-titulos")};
    const bool motivos = args == QStringList{QStringLiteral("motivos-devolucao")};
    if (args != QStringList{QStringLiteral("titulo-pagar")} && !modalidade && !liquidacao && !bancos && !instrucoes
        && !motivos) {
        fail(QStringLiteral("one window: titulo-pagar, liquidacao-titulos, instrucoes-titulos, motivos-devolucao, bancos, "
                            "or modalidade TITULO LINHA"));
        return 2;
    }
    try {
        module::installWindows();
        frame::StartUp();
        db::Connection c(parser.value(connection));
        prepareSession(c, parser.value(company).toLongLong());
        frame::DBSync(&c);
        if (bancos) {
            finance::AbreCadastroBancos(nullptr);
        } else if (instrucoes) {
            ui::FormPtr<finance::TF_Instrucao_Titulo> w(ui::createForm<finance::TF_Instrucao_Titulo>());
            w->showModal();
        } else if (motivos) {
            ui::FormPtr<finance::TF_MotivoDevolucao> w(ui::createForm<finance::TF_MotivoDevolucao>());
            w->showModal();
        } else if (liquidacao) {
            ui::FormPtr<finance::TF_Recebimento_Titulo> w(ui::createForm<finance::TF_Recebimento_Titulo>());
            finance::F_Recebimento_Titulo = w.get();
            w->showModal();
        } else {
            ui::FormPtr<finance::TF_Titulo_Pagar> w(ui::createForm<finance::TF_Titulo_Pagar>());
            if (modalidade) {
                db::Query& t = *w->Q_TituloPagar;
                t.paramByName(QStringLiteral("EMPRESA")).setValue(qint64(0));
                t.paramByName(QStringLiteral("CHAVE")).setValue(qint64(0));
                for (const char* p : {"ABERTO", "LIQUIDADO", "VENCIDO"})
                    t.paramByName(QLatin1String(p)).setValue(QStringLiteral("S"));
                t.open();
                if (!t.locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), args.at(1).toLongLong())) {
                    fail(QStringLiteral("title not listed"));
                    return 1;
                }
                auto& linhas = *finance::F_Titulo_Pagar_Detalhe->linhasModalidade;
                linhas.abre(args.at(1).toLongLong());
                if (!linhas.Q_Titulo_Modalidade->locate(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"), args.at(2).toLongLong())) {
                    fail(QStringLiteral("line not listed"));
                    return 1;
                }
                finance::F_Titulo_Pagar_Detalhe_Modalidade->AlteraRegistro(linhas.Q_Titulo_Modalidade);
            } else {
                w->showModal();
            }
        }
        ui::Application::instance().freeForms();
        db::Database::byName(QStringLiteral("Data_Base")).closeDatasets();
        db::Database::byName(QStringLiteral("Data_Base")).bindHandle(nullptr);
        frame::LibExit();
        return 0;
    } catch (const db::DatabaseError& e) {
        fail(e.message());
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
    return 1;
}
