// janela-financeiro: opens one finance window of the module on a database, as the return wizard or a
// register of the suite would, for trying it by hand (a display, a window manager, mouse and keys).
//   janela-financeiro --connection "host=… dbname=…" [--company N] titulo-pagar | liquidacao-titulos | instrucoes-titulos
//     | motivos-devolucao
//   janela-financeiro --connection "…" [--company N] modalidade TITULO LINHA
//   janela-financeiro --connection "…" [--company N] devolucao-mercadoria PEDIDO TIPO EXTENSAO [PEDIDO_NOVO]
// (the return wizard on a returned order through the tests' host: kind 0-8, extent 0 partial or 1 integral;
// PEDIDO_NOVO stands for the replacement order "&Gerar Pedido" makes, the box page's destination)
// (the modality window of one line of a title, changed as the title editor would open it)
//   janela-financeiro --connection "…" [--company N] devolucao-detalhe TITULO [PEDIDO]
// (the return details of a title: with the order as the return order entry opens it, without as for approval)
// The session is prepared as cte-host prepares it; the window is shown modally and the program ends with it.
#include "finance/banks/tf_banco.h"
#include "finance/payable/modality/linhas_modalidade.h"
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"
#include "finance/payable/tf_titulo_pagar.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "finance/receivable/tf_instrucao_titulo.h"
#include "finance/receivable/tf_aprovacao_titulo_pagar_detalhe.h"
#include "finance/receivable/tf_motivo_devolucao.h"
#include "finance/receivable/tf_devolucao_mercadoria_assistente.h"
#include "finance/receivable/tf_recebimento_titulo.h"
#include "tests/finance/support/devolucao_host_teste.h"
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

// Errors go to stderr with the program's name in front, apart from the wizard's result line on
// stdout.
void fail(const QString& text) { std::fprintf(stderr, "janela-financeiro: %s\n", qPrintable(text)); }

// Fills the session table, takes on the role and sets the company. The inserts run as the user who
// logged in, the two procedure calls as talmo_user, so the order of the steps decides whose rights
// apply to each.
void prepareSession(db::Connection& c, qint64 company)
{
    // Asked of libpq, so it is the user really connected, even if the connection string named
    // none.
    const QString user = QString::fromUtf8(PQuser(c.raw()));
    const QList<QPair<QString, QString>> rows{{QStringLiteral("SERVER NAME"), QStringLiteral("janela-financeiro")},
                                              {QStringLiteral("USER NAME"), user},
                                              {QStringLiteral("LANGUAGE"), QStringLiteral("1")},
                                              {QStringLiteral("DEFAULT COMPANY"), QString::number(company)}};
    // Numbers the rows from 1 to 4 in n_value, in the order of the list. Each name gets the
    // prefix, as in "*BDE*LANGUAGE".
    qint64 order = 0;
    for (const auto& [name, value] : rows)
        c.exec(QStringLiteral("insert into talmo.talmo_session (name, c_value, n_value) values ($1, $2, $3)"),
               {QStringLiteral("*BDE*") + name, value, ++order});
    c.execScript(QStringLiteral("SET ROLE talmo_user"));
    c.execScript(QStringLiteral("CALL talmo.set_nls_parameters()"));
    // The company is given twice: as text in the session rows and here as a number to the package.
    c.exec(QStringLiteral("CALL pkg_talmo.set_empresa($1)"), {company});
}

} // namespace

// Chooses one window from the arguments, shows it and shuts the frame down again. The exit status
// is 2 for arguments that fit no window, 1 for a record that is not found or an exception, and 0
// once the window has closed.
int main(int argc, char** argv)
{
    // Only fills in a missing or empty TZ; a zone set by the caller stays. It has to happen before
    // anything in the process reads the time zone.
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
    // Ends the program itself on --help or an unknown option, so the code below sees only options
    // that were understood.
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    // Each flag needs both the word and the number of arguments. "modalidade 12 3" sets this one,
    // while "modalidade 12" sets none and ends in the usage message.
    const bool modalidade = args.size() == 3 && args.at(0) == QLatin1String("modalidade");
    const bool liquidacao = args == QStringList{QStringLiteral("liquidacao-titulos")};
    const bool bancos = args == QStringList{QStringLiteral("bancos")};
    const bool instrucoes = args == QStringList{QStringLiteral("instrucoes-titulos")};
    const bool motivos = args == QStringList{QStringLiteral("motivos-devolucao")};
    const bool devolucao = (args.size() == 4 || args.size() == 5) && args.at(0) == QLatin1String("devolucao-mercadoria");
    const bool detalhe = (args.size() == 2 || args.size() == 3) && args.at(0) == QLatin1String("devolucao-detalhe");
    // Checked before anything is installed or connected, so a wrong call never reaches the
    // database.
    if (args != QStringList{QStringLiteral("titulo-pagar")} && !modalidade && !liquidacao && !bancos && !instrucoes
        && !motivos && !devolucao && !detalhe) {
        fail(QStringLiteral("one window: titulo-pagar, liquidacao-titulos, instrucoes-titulos, motivos-devolucao, bancos, "
                            "or modalidade TITULO LINHA"));
        return 2;
    }
    try {
        // The order matters: windows and frame are set up first, then the connection is opened and
        // its session prepared, and only then is it handed to the frame by address. The connection
        // lives until the end of the try block, longer than the forms held in the branches.
        module::installWindows();
        frame::StartUp();
        db::Connection c(parser.value(connection));
        prepareSession(c, parser.value(company).toLongLong());
        frame::DBSync(&c);
        // This window is opened by its own entry function, so there is no form to hold here.
        if (bancos) {
            finance::AbreCadastroBancos(nullptr);
        } else if (instrucoes) {
            ui::FormPtr<finance::TF_Instrucao_Titulo> w(ui::createForm<finance::TF_Instrucao_Titulo>());
            w->showModal();
        } else if (devolucao) {
            // the merchandise-return window's state as it would hand it over: every item of the order, one unit (one box) each
            tests::DevolucaoHostTeste host;
            // The order number is used as an integer in the queries and as a double in the host; a
            // double holds whole numbers exactly up to 2^53.
            const qint64 pedido = args.at(1).toLongLong();
            host.tipo_ = args.at(2).toInt();
            host.extensao_ = args.at(3).toInt();
            host.empresa_ = parser.value(company).toLongLong();
            host.pedidoDevolvido = double(pedido);
            // The invoice and the customer are subqueries, so an order lacking either still
            // returns a row, with NULL in that place. No row at all means that the order itself
            // does not exist. MIN picks one where there are several.
            const db::Result p = c.exec(QStringLiteral(
                "SELECT (SELECT MIN(SEQUENCIAL_NOTA_SAIDA) FROM TALMO_MAT.NOTA_SAIDA N WHERE N.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO),"
                "       (SELECT MIN(CODIGO_CLIENTE) FROM TALMO_FIN.CLIENTE C WHERE C.ID_ENTIDADE = P.ID_ENTIDADE)"
                "  FROM TALMO_VEN.PEDIDO P WHERE P.SEQUENCIAL_PEDIDO = $1"), {pedido});
            if (p.rowCount() == 0) {
                fail(QStringLiteral("order not found"));
                return 1;
            }
            host.notaDevolvida = p.value(0, 0).toDouble();
            host.cliente = p.value(0, 1).toDouble();
            // the refund payable title: the customer's entity as supplier (else the first supplier), the value of one
            // unit of every item
            const db::Result f = c.exec(QStringLiteral(
                "SELECT COALESCE((SELECT MIN(F.CODIGO_FORNECEDOR) FROM TALMO_MAT.FORNECEDOR F WHERE F.ID_ENTIDADE = P.ID_ENTIDADE),"
                "                (SELECT MIN(CODIGO_FORNECEDOR) FROM TALMO_MAT.FORNECEDOR), 0),"
                "       (SELECT COALESCE(SUM(VALOR_UNITARIO), 0) FROM TALMO_VEN.ITEM_PEDIDO I WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)"
                "  FROM TALMO_VEN.PEDIDO P WHERE P.SEQUENCIAL_PEDIDO = $1"), {pedido});
            host.fornecedor = f.value(0, 0).toDouble();
            // Quantities play no part: two items at 10 and 25 give 35, however many of each were
            // ordered.
            host.valorPagar = f.value(0, 1).toDouble();
            const db::Result itens = c.exec(QStringLiteral(
                "SELECT SEQUENCIAL_PRODUTO, COALESCE(TIPO_UNIDADE_MEDIDA, 'P'), COALESCE(UNIDADE_MEDIDA_FATURAMENTO, ''),"
                "       COALESCE(VALOR_UNITARIO, 0), COALESCE(VALOR_UNITARIO_TABELA, 0)"
                "  FROM TALMO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = $1 ORDER BY 1"), {pedido});
            // Items are handed over in order of product number, the first column of the query.
            for (int i = 0; i < itens.rowCount(); ++i)
                host.adicionaItemVendido(itens.value(i, 0).toLongLong(), itens.value(i, 1).toString(), 1, 1,
                                         itens.value(i, 2).toString(), itens.value(i, 3).toDouble(),
                                         itens.value(i, 4).toDouble());
            // the company's instruction codes as they are: an empty one stays empty
            const db::Result par = c.exec(QStringLiteral(
                "SELECT CODIGO_INSTRUCAO_PARCIAL, CODIGO_INSTRUCAO_INTEGRAL, NULL, CLASSIFICACAO_SEM_ENVIO,"
                "       DEVOLUCAO_OUTRA_VENDA_S_ENVIO"
                "  FROM TALMO_FIN.PARAMETROS WHERE CODIGO_EMPRESA = $1"), {host.empresa_});
            // Without a parameter row for the company, no record is added to the host's
            // parameters.
            if (par.rowCount()) {
                host.params.append();
                // Copied by position, so the five columns of the query must stay in the order of
                // the host's fields. The literal NULL in the query fills the third place.
                for (int i = 0; i < 5; ++i)
                    host.params.field(i).setValue(par.value(0, i));
                host.params.post();
            }
            // Lists the titles tied to the order that have no DATA_BAIXA yet. This text is only
            // stored here: it keeps the named :SEQUENCIAL_PEDIDO, unlike the $1 of the queries run
            // above, for whoever opens it. The quoted aliases keep their capitals and spaces,
            // which PostgreSQL would otherwise fold or reject.
            host.sqlTitulos = QStringLiteral(
                "SELECT T.SEQUENCIAL_TITULO_RECEBER \"Chave\", T.NUMERO_TITULO \"Numero\", T.CODIGO_EMPRESA \"Codigo Empresa\",\n"
                "       '10' \"Especie\", C.RAZAO_SOCIAL \"Favorecido\", T.DATA_VENCIMENTO \"Vencimento\", T.VALOR \"Valor\",\n"
                "       T.ABATIMENTO, T.NUMERO_TITULO_BANCO, PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER) VALOR_ABERTO\n"
                "  FROM TALMO_FIN.TITULO_RECEBER T\n"
                "  JOIN TALMO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE\n"
                "  JOIN TALMO_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"
                " WHERE R.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND T.DATA_BAIXA IS NULL");
            // The window works on the host by reference, and the host is declared first, so it
            // outlives the window.
            ui::FormPtr<ui::Form> w(finance::devolucaoAssistenteCreation().create(nullptr, host));
            // The factory returns a plain form, so the cast is needed to reach the order field. It
            // is filled in only when a fifth argument was given, and before the window is shown.
            if (args.size() == 5)
                if (auto* assistente = dynamic_cast<finance::TF_DevolucaoMercadoriaAssistente*>(w.get()))
                    assistente->pedido = args.at(4).toDouble();
            w->showModal();
            // One line of name=value pairs that a script can read, such as "assistente_concluido=1
            // id_devolucao_pedido=57 itens=3". The identifier is a double, and %.0f prints it
            // without decimals.
            std::fprintf(stdout, "assistente_concluido=%d id_devolucao_pedido=%.0f itens=%d\n", host.concluido ? 1 : 0,
                         host.idDevolucao, host.itens.recordCount());
        } else if (detalhe) {
            // with the order: history mode, as the return order entry opens it; without: approval mode
            ui::FormPtr<finance::TF_AprovacaoTituloPagarDetalhe> w(ui::createForm<finance::TF_AprovacaoTituloPagarDetalhe>());
            w->titulo = args.at(1).toDouble();
            // The number of arguments decides the mode: "devolucao-detalhe 10 55" shows title 10
            // with order 55 as history, and "devolucao-detalhe 10" leaves the order at 0 for
            // approval.
            w->titulo_historico = args.size() == 3;
            w->pedido = args.size() == 3 ? args.at(2).toDouble() : 0;
            w->empresa = parser.value(company).toLongLong();
            w->showModal();
        } else if (motivos) {
            ui::FormPtr<finance::TF_MotivoDevolucao> w(ui::createForm<finance::TF_MotivoDevolucao>());
            w->showModal();
        } else if (liquidacao) {
            ui::FormPtr<finance::TF_Recebimento_Titulo> w(ui::createForm<finance::TF_Recebimento_Titulo>());
            // The global pointer refers to the window but does not own it; w does, and destroys it
            // at the end of this branch.
            finance::F_Recebimento_Titulo = w.get();
            w->showModal();
        } else {
            // Serves two commands. For "titulo-pagar" this window is shown; for "modalidade" it is
            // created but stays hidden, and only its title query is used to reach the line.
            ui::FormPtr<finance::TF_Titulo_Pagar> w(ui::createForm<finance::TF_Titulo_Pagar>());
            if (modalidade) {
                db::Query& t = *w->Q_TituloPagar;
                // The title is searched for among the rows this query returns, so the parameters
                // decide whether it can be found. All of them must be set before the query is
                // opened.
                t.paramByName(QStringLiteral("EMPRESA")).setValue(qint64(0));
                t.paramByName(QStringLiteral("CHAVE")).setValue(qint64(0));
                for (const char* p : {"ABERTO", "LIQUIDADO", "VENCIDO"})
                    t.paramByName(QLatin1String(p)).setValue(QStringLiteral("S"));
                t.open();
                // Also moves the query to the title, so the row is current when the detail forms
                // are used.
                if (!t.locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), args.at(1).toLongLong())) {
                    fail(QStringLiteral("title not listed"));
                    return 1;
                }
                // Reached through a global that is not assigned here, so the steps before this one
                // must have set it up.
                auto& linhas = *finance::F_Titulo_Pagar_Detalhe->linhasModalidade;
                linhas.abre(args.at(1).toLongLong());
                // The lines are loaded for the title first, then the cursor is put on the wanted
                // one. The editing call below gets the dataset in that position.
                if (!linhas.Q_Titulo_Modalidade->locate(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"), args.at(2).toLongLong())) {
                    fail(QStringLiteral("line not listed"));
                    return 1;
                }
                finance::F_Titulo_Pagar_Detalhe_Modalidade->AlteraRegistro(linhas.Q_Titulo_Modalidade);
            } else {
                w->showModal();
            }
        }
        // Takes things down in reverse: forms first because they use datasets, then the datasets,
        // then the handle, and the frame last. The connection itself closes only after this, when
        // the try block ends, so nothing is left bound to it.
        ui::Application::instance().freeForms();
        db::Database::byName(QStringLiteral("Data_Base")).closeDatasets();
        db::Database::byName(QStringLiteral("Data_Base")).bindHandle(nullptr);
        frame::LibExit();
        return 0;
    } catch (const db::DatabaseError& e) {
        // Caught separately because a database error brings its text through message(), while
        // other exceptions give what(), read as UTF-8.
        fail(e.message());
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
    // Reached after either handler, so an error that was reported also shows in the exit status.
    return 1;
}
