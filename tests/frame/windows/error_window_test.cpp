#include "frame/windows/tf_erro.h"
#include "frame/windows/tf_processar_contabilizacao_inconsistencia.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/ui/abort.h"
#include "platform/ui/application.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/memo.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/frame/error_search_fixture.h"
#include <QDate>
#include <QFileInfo>
#include <QTemporaryDir>

using frame::TF_Erro;
using frame::TF_ProcessarContabilizacaoInconsistencia;

namespace {

// The exception a failing statement raises, as a handler would leave it.
std::exception_ptr failureOf(const QString& sql)
{
    try {
        db::Query q;
        q.setSql(sql);
        q.execSql();
    } catch (...) {
        return std::current_exception();
    }
    ADD_FAILURE() << "the statement did not fail: " << sql.toStdString();
    return {};
}

QString raising(const QString& message)
{
    QString m = message;
    m.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("DO $$ BEGIN RAISE EXCEPTION '%1'; END $$").arg(m);
}

class ErrorWindowTest : public FrameWindowTest {
protected:
    void SetUp() override
    {
        FrameWindowTest::SetUp();
        tests::execSql(
            QStringLiteral("INSERT INTO talmo.mensagem_erro (padrao, ordem, mensagem) "
                           "SELECT 'saldo insuficiente', 1, E'Saldo insuficiente para a baixa.\\nVerifique o título.' "
                           "WHERE NOT EXISTS (SELECT 1 FROM talmo.mensagem_erro WHERE padrao = 'saldo insuficiente')"));
        erro.reset(ui::createForm<TF_Erro>());
    }
    void TearDown() override
    {
        erro.reset();
        FrameWindowTest::TearDown();
    }

    // Records what the error window shows and copies, then closes it as the user does.
    struct Shown {
        QString memo;
        QString clipboard;
        QString title;
        bool framed = false;
    };
    void expectErrorWindow(Shown& shown, bool closeWithEnter = false)
    {
        session->modal.once(QStringLiteral("TF_Erro"), [&shown, closeWithEnter](ui::Form& f) {
            auto& w = dynamic_cast<TF_Erro&>(f);
            shown.memo = w.Memo1->text();
            shown.title = w.windowTitle();
            shown.framed = !(w.windowFlags() & Qt::FramelessWindowHint) && (w.windowFlags() & Qt::WindowTitleHint);
            ui::Clipboard::setText(QStringLiteral("old"));
            w.Copiarinformaestcnicas1->click();
            shown.clipboard = ui::Clipboard::text();
            if (closeWithEnter)
                ui::testing::pressKey(ui::VK_RETURN, 0, w.Memo1);
            else
                ui::testing::click(w.SpeedButton1);
        });
    }

    ui::FormPtr<TF_Erro> erro;
};

TEST_F(ErrorWindowTest, ShowsTheDatabaseTextAndCopiesBothTextsByteForByte)
{
    const std::exception_ptr e = failureOf(raising(QStringLiteral("Saldo insuficiente no título 12")));
    Shown shown;
    expectErrorWindow(shown);
    erro->Translate(e);

    EXPECT_EQ(shown.memo, QStringLiteral("Saldo insuficiente para a baixa.\nVerifique o título."));
    // a box with a frame and a title, as every other message box
    EXPECT_EQ(shown.title, QStringLiteral("Mensagem"));
    EXPECT_TRUE(shown.framed);
    EXPECT_EQ(shown.clipboard.toUtf8(), QStringLiteral("****** Mensagem Exibida ******\r\n"
                                                       "Saldo insuficiente para a baixa.\r\nVerifique o título.\r\n"
                                                       "\r\n"
                                                       "****** Mensagem Técnica ******\r\n"
                                                       "Saldo insuficiente no título 12\r\n")
                                            .toUtf8());
    EXPECT_EQ(erro->sMensagemTecnica, QStringLiteral("Saldo insuficiente no título 12"));
    EXPECT_EQ(erro->modalResult(), ui::mrOk);
    EXPECT_EQ(session->modal.shown(), QStringList{QStringLiteral("TF_Erro")});
}

TEST_F(ErrorWindowTest, AnEmptyTranslationStillCopiesTheHeadersAndTheEmptyLine)
{
    // A message the database translates to nothing (null): the memo is empty, Enter closes the window.
    Shown shown;
    expectErrorWindow(shown, true);
    erro->Translate(std::make_exception_ptr(std::runtime_error("")));

    EXPECT_EQ(shown.memo, QString());
    EXPECT_EQ(shown.clipboard, QStringLiteral("****** Mensagem Exibida ******\r\n\r\n\r\n"
                                              "****** Mensagem Técnica ******\r\n\r\n"));
    EXPECT_EQ(erro->modalResult(), ui::mrOk);
}

TEST_F(ErrorWindowTest, SilentAbortsShowNothing)
{
    erro->Translate(std::make_exception_ptr(ui::Abort()));
    erro->Translate(std::make_exception_ptr(db::ApplyAborted()));
    EXPECT_TRUE(session->modal.shown().isEmpty());
    EXPECT_TRUE(erro->sMensagemTecnica.isEmpty());
}

TEST_F(ErrorWindowTest, AFailingTranslationShowsTheTechnicalTextAndNothingEscapesTheHandler)
{
    struct Case {
        const char* name;
        std::function<void(db::Connection&, db::Database&)> breakIt;
    };
    const std::vector<Case> cases = {
        {"connection lost",
         [](db::Connection& c, db::Database&) {
             tests::execSql(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(c.backendPid()));
         }},
        {"transaction failed",
         [](db::Connection& c, db::Database& d) {
             d.startTransaction();
             EXPECT_THROW(c.exec(QStringLiteral("SELECT 1/0")), db::DatabaseError);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.breakIt(*conn, *database);
        ui::Application& app = ui::Application::instance();
        app.onException = [this](std::exception_ptr e) { erro->Translate(e); };
        Shown shown;
        expectErrorWindow(shown);
        // A handler of a real user event fails; the dispatcher hands the failure to the error window.
        const bool ended = app.dispatch([] {
            throw db::DatabaseError(QStringLiteral("Saldo insuficiente no título 12"), QStringLiteral("P0001"));
        });
        EXPECT_FALSE(ended);
        EXPECT_EQ(shown.memo, QStringLiteral("Saldo insuficiente no título 12"));
        EXPECT_TRUE(shown.clipboard.endsWith(QStringLiteral("****** Mensagem Técnica ******\r\n"
                                                            "Saldo insuficiente no título 12\r\n")));
        // Nothing reached the platform's own error box (the scripted dialogs expect none).
        EXPECT_TRUE(session->dialogs.shown().empty());
        EXPECT_EQ(session->modal.pending(), 0);
    }
}

class AccountingFailureTest : public ErrorWindowTest {
protected:
    void SetUp() override
    {
        ErrorWindowTest::SetUp();
        tests::execSql(QStringLiteral(
            "INSERT INTO talmo_fis.empresa (codigo_empresa, razao_social) VALUES (77, 'Transportes Serra Azul Ltda') "
            "ON CONFLICT DO NOTHING"));
        conn->exec(QStringLiteral("CALL pkg_talmo.set_empresa(77)"));
    }
    // What a posting records while it runs (committed before it fails).
    void record(int empresa, const QString& data, const QString& chave, const QString& especie,
                const QString& documento, const QString& descricao)
    {
        conn->exec(QStringLiteral(
                       "CALL pkg_inconsistencia_contabil.registra_inconsistencia($1, $2::timestamp, $3, $4, $5, $6)"),
                   {empresa, data, chave, especie, documento, descricao});
    }
    int listed()
    {
        return value(QStringLiteral("SELECT count(*) FROM talmo_fis.inconsistencia_contabilizacao")).toInt();
    }
    int recorded()
    {
        return value(QStringLiteral("SELECT count(*) FROM talmo_fis.inconsistencia_contabilizacao_conexao "
                                    "WHERE pid = pg_backend_pid()"))
            .toInt();
    }
    void recordTwo()
    {
        record(77, QStringLiteral("2024-03-06 09:00:00"), QStringLiteral("CTE-2"), QStringLiteral("CTe"),
               QStringLiteral("2001"), QStringLiteral("Centro de custo inexistente"));
        record(77, QStringLiteral("2024-03-05 14:30:00"), QStringLiteral("CTE-1"), QStringLiteral("CTe"),
               QStringLiteral("1001"),
               QStringLiteral("Conta contábil não parametrizada para o CFOP 5353: ") + QString(300, QLatin1Char('x')));
    }
};

TEST_F(AccountingFailureTest, ListsTheRecordedInconsistenciesAndEmptiesThemAfterwards)
{
    recordTwo();
    ASSERT_EQ(recorded(), 2);
    ASSERT_EQ(listed(), 0); // still pending until the failure is handled

    int rows = 0;
    QString footer, caption;
    QStringList order, descriptions;
    session->modal.once(QStringLiteral("TF_ProcessarContabilizacaoInconsistencia"), [&](ui::Form& f) {
        auto& w = dynamic_cast<TF_ProcessarContabilizacaoInconsistencia&>(f);
        caption = w.caption();
        rows = w.cxGrid1->rowCount();
        footer = w.cxGrid1->footerText(w.cxGrid1->columnByField(QStringLiteral("CODIGO_EMPRESA")));
        for (int r = 0; r < rows; ++r) {
            order << w.cxGrid1->rowValue(r, QStringLiteral("CHAVE")).toString();
            descriptions << w.cxGrid1->rowValue(r, QStringLiteral("DESCRICAO")).toString();
        }
        ui::testing::pressKey(ui::VK_ESCAPE);
    });
    erro->Translate(failureOf(raising(QStringLiteral("ORA-20001: CTB_ONLINE - lançamento sem conta"))));

    EXPECT_EQ(session->modal.shown(), QStringList{QStringLiteral("TF_ProcessarContabilizacaoInconsistencia")});
    EXPECT_EQ(caption, QStringLiteral("Inconsistências Contábeis"));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(footer, QStringLiteral("Total: 2"));
    EXPECT_EQ(order, (QStringList{QStringLiteral("CTE-1"), QStringLiteral("CTE-2")})); // by date
    EXPECT_EQ(descriptions.value(0).size(), 250);
    EXPECT_EQ(descriptions.value(1), QStringLiteral("Centro de custo inexistente"));
    // The error window itself was not shown, its texts are untouched.
    EXPECT_TRUE(erro->sMensagemTecnica.isEmpty());
    EXPECT_EQ(listed(), 0);
    EXPECT_EQ(recorded(), 0);
}

TEST_F(AccountingFailureTest, NoInconsistencyShowsNothingAndTheMarkerMustBeUpperCase)
{
    // Nothing recorded: no window at all, and the server blocks still run (a pending row left over from an
    // earlier posting is dropped by the emptying block).
    erro->Translate(std::make_exception_ptr(db::DatabaseError(QStringLiteral("CTB_ONLINE: sem lançamentos"))));
    EXPECT_TRUE(session->modal.shown().isEmpty());

    // The marker in lower case is an ordinary error.
    Shown shown;
    expectErrorWindow(shown);
    erro->Translate(std::make_exception_ptr(db::DatabaseError(QStringLiteral("falha ctb_online no lote 4"))));
    EXPECT_EQ(session->modal.shown(), QStringList{QStringLiteral("TF_Erro")});
    EXPECT_EQ(shown.memo, QStringLiteral("falha ctb_online no lote 4"));
}

TEST_F(AccountingFailureTest, AFailureWhileListingStillEmptiesTheList)
{
    recordTwo();
    session->modal.once(QStringLiteral("TF_ProcessarContabilizacaoInconsistencia"),
                        [](ui::Form&) { throw std::runtime_error("janela falhou"); });
    EXPECT_THROW(erro->Translate(std::make_exception_ptr(db::DatabaseError(QStringLiteral("CTB_ONLINE")))),
                 std::runtime_error);
    EXPECT_EQ(listed(), 0);
    EXPECT_EQ(recorded(), 0);
}

TEST_F(AccountingFailureTest, TheReportPrintsCompanyPeriodAndEveryRow)
{
    recordTwo();
    conn->exec(QStringLiteral("CALL pkg_inconsistencia_contabil.grava_inconsistencia()"));
    auto w = ui::makeForm<TF_ProcessarContabilizacaoInconsistencia>();
    const QString hoje = value(QStringLiteral("SELECT to_char(localtimestamp, 'DD/MM/YYYY')"));
    EXPECT_EQ(w->sEmpresaContabil, QStringLiteral("TRANSPORTES SERRA AZUL LTDA"));
    EXPECT_EQ(w->sPeriodoContabil, hoje + QStringLiteral(" a ") + hoje);
    w->Q_Inconsistencia->open();

    w->Relatorio->printDateTime = QDateTime(QDate(2024, 3, 7), QTime(8, 0));
    const report::Document doc = w->Relatorio->render();
    ASSERT_EQ(doc.pageCount(), 1);
    const report::Page& page = doc.pages[0];
    auto textsOf = [&](const QString& item) {
        QStringList out;
        for (const report::Primitive& p : page.primitives)
            if (p.kind == report::Primitive::Kind::Text && p.item == item)
                out << p.text;
        return out;
    };
    EXPECT_EQ(textsOf(QStringLiteral("lblTitulo")),
              QStringList{QStringLiteral("Relação Inconsistências Contabilização")});
    EXPECT_EQ(textsOf(QStringLiteral("lblEmpresa")), QStringList{QStringLiteral("TRANSPORTES SERRA AZUL LTDA")});
    EXPECT_EQ(textsOf(QStringLiteral("lblPeriodo")), QStringList{w->sPeriodoContabil});
    EXPECT_EQ(textsOf(QStringLiteral("txtCHAVE")), (QStringList{QStringLiteral("CTE-1"), QStringLiteral("CTE-2")}));
    EXPECT_EQ(textsOf(QStringLiteral("txtDATA")),
              (QStringList{QStringLiteral("05/03/2024"), QStringLiteral("06/03/2024")}));
    EXPECT_EQ(textsOf(QStringLiteral("txtDOCUMENTO")), (QStringList{QStringLiteral("1001"), QStringLiteral("2001")}));
    EXPECT_EQ(textsOf(QStringLiteral("txtCODIGO_EMPRESA")), (QStringList{QStringLiteral("77"), QStringLiteral("77")}));
    // The full description, over several lines.
    const QStringList memo = textsOf(QStringLiteral("memoDESCRICAO_ERRO"));
    EXPECT_GT(memo.size(), 2);
    EXPECT_TRUE(memo.value(0).startsWith(QStringLiteral("Conta contábil")));
    EXPECT_EQ(memo.mid(0, memo.size() - 1).join(QString()).count(QLatin1Char('x')), 300);
    EXPECT_EQ(memo.last(), QStringLiteral("Centro de custo inexistente"));
    EXPECT_EQ(textsOf(QStringLiteral("varEmissao")), QStringList{QStringLiteral("Emissão: 07/03/2024")});
    EXPECT_EQ(textsOf(QStringLiteral("varPagina")), QStringList{QStringLiteral("Pag.: 1")});

    // "&Imprime" prints without preview (here into a PDF file instead of a device).
    QTemporaryDir dir;
    w->Impressao.outputFileName = dir.filePath(QStringLiteral("inconsistencias.pdf"));
    w->B_Imprime->click();
    EXPECT_GT(QFileInfo(w->Impressao.outputFileName).size(), 1000);
}

} // namespace
