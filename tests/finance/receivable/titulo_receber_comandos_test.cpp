// The register's commands: CSV export, printed list, the single-title report, slip inconsistencies, the
// reopening, and the instalments window.
#include "finance/receivable/parcelas_titulo.h"
#include "finance/receivable/tf_gerar_parcelas_contas_receber.h"
#include "finance/receivable/tf_titulo_receber_inconsistencias.h"
#include "frame/print/tf_preview.h"
#include "platform/db/transaction.h"
#include "platform/report/document_output.h"
#include "platform/report/primitive.h"
#include "platform/ui/edit.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/label.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "platform/db/decimal.h"
#include "tests/finance/finance_fixture.h"
#include "platform/sys/machine.h"
#include "tests/support/test_database.h"
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

namespace {

using finance::TF_GerarParcelasContasReceber;

class TituloComandosTest : public TitulosTest {
protected:
    void SetUp() override
    {
        TitulosTest::SetUp();
        // The separator '-' with no format is what the expected numbers in the tests below rest
        // on, such as 123-1 for a reopened title and 100-2 for an instalment. clausula_in is
        // emptied because the projection test compares list 33 with the titles just created, and
        // rows left in it would spoil that comparison.
        exec(QStringLiteral("DELETE FROM talmo.clausula_in;"
                            "UPDATE talmo_fin.parametros SET separador_sufixo_parcela = '-',"
                            " formato_sufixo_parcela = NULL WHERE codigo_empresa = 1;"));
        ASSERT_TRUE(pasta.isValid());
    }
    static QString lerArquivo(const QString& caminho)
    {
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
        return QString::fromLatin1(f.readAll());
    }
    QTemporaryDir pasta;
};

TEST_F(TituloComandosTest, ExportWritesTheListAsAnsiCsv)
{
    // The two due dates differ by a day so that swapped columns would show: the row must have
    // 05/04/2026 first and 04/04/2026 after it. The value 1234.5 must come out with two decimals
    // and a point, as 1234.50.
    addTitulo(31, {{QStringLiteral("valor"), QStringLiteral("1234.5")},
                   {QStringLiteral("data_emissao"), QStringLiteral("'2026-03-05'")},
                   {QStringLiteral("data_vencimento"), QStringLiteral("'2026-04-05'")},
                   {QStringLiteral("data_vencimento_original"), QStringLiteral("'2026-04-04'")}});
    // The name holds both characters that need CSV quoting. The field must be wrapped in quotes
    // and each inner quote doubled, so CARNES, COUROS E "CIA" is expected as "CARNES, COUROS E
    // ""CIA""". Without the wrapping its comma would start a new column.
    exec(QStringLiteral("UPDATE talmo_fin.cliente SET razao_social = 'CARNES, COUROS E \"CIA\"' WHERE codigo_cliente = 7003"));
    // The update touches a client row that the test does not create itself, so the name has to be
    // put back. The guard does it on the normal way out and on the early return of a failed
    // ASSERT.
    auto restaura = qScopeGuard([] {
        exec(QStringLiteral("UPDATE talmo_fin.cliente SET razao_social = 'EMITENTE DE TITULOS LTDA' WHERE codigo_cliente = 7003"));
    });
    addTitulo(32, {{QStringLiteral("codigo_cliente"), QString::number(fin::kEmitente)},
                   {QStringLiteral("data_baixa"), QStringLiteral("'2026-03-10'")},
                   {QStringLiteral("valor_recebido"), QStringLiteral("100")},
                   {QStringLiteral("codigo_tipo_baixa"), QStringLiteral("'B'")},
                   {QStringLiteral("data_emissao"), QStringLiteral("'2026-03-05'")},
                   {QStringLiteral("data_vencimento"), QStringLiteral("'2026-04-05'")},
                   {QStringLiteral("data_vencimento_original"), QStringLiteral("'2026-04-05'")}});
    auto w = novoRegistro();
    abre(*w, 1, 0, "S", "S", "S");
    w->Q_Titulo_Receber->first();

    const QString nome = pasta.filePath(QStringLiteral("lista.csv"));
    // Answers are queued before the click because the dialogs open inside b_exportarClick and must
    // find their reply waiting: first the file name, then the closing message.
    session->dialogs.answerSaveFile(nome).answer(ui::mrOk, QStringLiteral("Arquivo gerado !"));
    w->b_exportarClick();
    ASSERT_TRUE(QFile::exists(nome + QStringLiteral(".csv"))) << "the name always gets .csv";
    EXPECT_TRUE(w->Q_Titulo_Receber->eof() || w->Q_Titulo_Receber->recNo() == w->Q_Titulo_Receber->recordCount());

    QFile f(nome + QStringLiteral(".csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Splitting at the line feed leaves the carriage return on the header, which is why the
    // expected text ends in \r. Its literal is cut right after \xE9 and \xE7 because a hex escape
    // takes in the hex digits that follow, and the c of "cie" or the a of "Cobrança" would be read
    // as part of the code.
    const QList<QByteArray> linhas = bytes.split('\n');
    // header byte for byte, "Espécie" as Windows-1252 (é = 0xE9)
    EXPECT_EQ(linhas.value(0), QByteArray("Empresa ,Chave ,Esp\xE9"
                                          "cie ,Titulo ,Descri\xE7\xE3o ,Cliente ,Empenho ,Emiss\xE3o ,Vencimento ,"
                                          "Vencimento Original ,Valor ,Data Baixa ,Valor Baixa ,Tipo Baixa, Esp\xE9"
                                          "cie Cobran\xE7"
                                          "a \r"));
    const QString todas = QString::fromLatin1(bytes);
    // An unsettled title has an empty settlement date, 0.00 as settled amount and an empty kind of
    // settlement. The last column holds a single blank in both rows, hence the comma, space and
    // line end.
    EXPECT_TRUE(todas.contains(QStringLiteral("1,31,10,T-31,FRIGORIFICO BOA CARNE S/A,7001,3101,05/03/2026,05/04/2026,"
                                              "04/04/2026,1234.50,,0.00,, \r\n")))
        << todas.toStdString();
    EXPECT_TRUE(todas.contains(QStringLiteral("1,32,10,T-32,\"CARNES, COUROS E \"\"CIA\"\"\",7003,3101,05/03/2026,"
                                              "05/04/2026,05/04/2026,100.00,10/03/2026,100.00,B, \r\n")))
        << todas.toStdString();

    // an empty list writes nothing
    abre(*w, 1, 999, "S", "S", "S");
    session->dialogs.answerSaveFile(pasta.filePath(QStringLiteral("vazia")))
        .answer(ui::mrOk, QStringLiteral("Não há dados para serem gerados !"));
    w->b_exportarClick();
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("vazia.csv"))));
    EXPECT_EQ(session->dialogs.pending(), 0);
}

TEST_F(TituloComandosTest, PrintedListPreviewsTheTitlesAndTotals)
{
    // The total looked for in the preview is 1000.00 + 250.50 = 1250.50, printed as 1.250,50 with
    // a point for thousands and a comma for decimals. Neither title alone prints that text, so
    // finding it proves the sum.
    addTitulo(41, {{QStringLiteral("valor"), QStringLiteral("1000.00")}});
    addTitulo(42, {{QStringLiteral("valor"), QStringLiteral("250.50")}});
    auto w = novoRegistro();
    abre(*w, 1, 0, "S", "S", "S");
    QStringList textos;
    // The handler is registered first because the preview runs modally: B_PrintClick does not
    // return until the handler has closed the window. The texts are collected into a local list
    // and checked after that, when the window is gone.
    session->modal.once<frame::TF_Preview>([&](frame::TF_Preview& p) {
        for (const report::Page& page : p.document().pages)
            for (const report::Primitive& prim : page.primitives)
                textos << prim.text;
        EXPECT_FALSE(ui::testing::isBlank(
            report::DocumentOutput::pageImage(p.document().pages.at(0), 60)));
        report::DocumentOutput::pageImage(p.document().pages.at(0), 80)
            .save(QStringLiteral(CTE_BINARY_DIR "/fin_listagem_titulos.png"));
        p.close();
    });
    w->B_PrintClick();
    EXPECT_TRUE(textos.contains(QStringLiteral("Listagem de Títulos a Receber")));
    EXPECT_TRUE(textos.contains(QStringLiteral("T-41")));
    EXPECT_TRUE(textos.contains(QStringLiteral("1.250,50"))) << textos.join(u'|').toStdString();
    EXPECT_TRUE(textos.contains(QStringLiteral("Abertos")));
}

// Alt+N and Alt+I reach "&Novo" and "&Imprime" although the search panel's "Mi&núsculas" and "&Idêntico"
// take the same letters.
TEST_F(TituloComandosTest, AltNAndAltIReachNovoAndImprimeOverTheSearchPanelsRadioButtons)
{
    addTitulo(41);
    auto w = novoRegistro();
    abre(*w, 1, 0, "S", "S", "S");
    ui::testing::activate(*w);
    bool previa = false, editor = false;
    session->modal.once<frame::TF_Preview>([&](frame::TF_Preview& p) {
        previa = true;
        p.close();
    });
    ui::testing::pressAccelerator(u'i');
    ui::testing::activate(*w); // the register active again once the preview closed, as the desktop leaves it
    // Insert state tells that the key reached the new-title command, since the change command
    // opens the same editor on a stored row. Closing a title under insertion asks about the
    // changed data, and mrNo drops it.
    noEditor([&](finance::TF_Titulo_Receber_Novo_Detalhe& e) {
        editor = e.MainTable->state() == db::DatasetState::Insert;
        session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados"));
        e.close();
    });
    ui::testing::pressAccelerator(u'n');
    EXPECT_TRUE(previa);
    EXPECT_TRUE(editor);
    EXPECT_EQ(session->modal.pending(), 0);
}

// The report is generated twice for one title, the second time with changed data, and one
// attachment row must remain, holding a PDF. The third argument decides what happens when there is
// no data: 1 ends silently and 0 shows a message.
TEST_F(TituloComandosTest, ApprovalReportIsStoredOncePerTitle)
{
    addTitulo(51);
    auto w = novoRegistro();
    w->GeraRelatorio(51, QDate::currentDate(), 1);
    const QString primeiro = value(QStringLiteral("SELECT nome_relatorio FROM talmo_fin.titulo_receber_anexo"));
    EXPECT_TRUE(primeiro.startsWith(QStringLiteral("TR51_")) && primeiro.endsWith(QStringLiteral(".PDF")));
    exec(QStringLiteral("UPDATE talmo_fin.titulo_receber SET observacao = 'SEGUNDA VERSAO' WHERE sequencial_titulo_receber = 51"));
    {
        // inside a caller's transaction the row joins it
        db::Transaction t(*conn);
        // The second report takes part in the transaction opened here, so its row needs the commit
        // below; leaving the block without it would undo the write, as the inconsistencies test
        // shows.
        w->GeraRelatorio(51, QDate::currentDate(), 1);
        t.commit();
    }
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) || ' ' || convert_from(substring(relatorio_aprovacao from 1 for 4), 'LATIN1')"
                                   " FROM talmo_fin.titulo_receber_anexo WHERE sequencial_titulo_receber = 51"
                                   " GROUP BY relatorio_aprovacao")),
              QStringLiteral("1 %PDF"));
    EXPECT_EQ(QDir(sys::Machine::userTempFolder()).entryList({QStringLiteral("TR51_*")}).size(), 0)
        << "the file goes away";
    // no row: nothing for 1, the message for 0
    w->GeraRelatorio(999, QDate::currentDate(), 1);
    session->dialogs.answer(ui::mrOk, QStringLiteral("Não Existe dados para ser impresso."));
    w->GeraRelatorio(999, QDate::currentDate(), 0);
}

TEST_F(TituloComandosTest, InconsistenciesJoinACallersTransactionAndAreListed)
{
    addTitulo(61);
    auto w = novoRegistro();
    {
        // The block ends without a commit, so the row is rolled back and the list further down
        // counts 2 messages, not 3. InsereInconsistencia must leave the caller's transaction open,
        // because a commit of its own would have kept the row.
        db::Transaction t(*conn);
        w->InsereInconsistencia(61, QStringLiteral("desfeita"));
        EXPECT_TRUE(conn->inTransaction());
    }
    w->InsereInconsistencia(61, QStringLiteral("Somente é permitido gerar boletos para títulos de Espécie Cobrança do Tipo Cobrança!"));
    w->InsereInconsistencia(61, QStringLiteral("Não é permitido gerar boleto de títulos liquidados!"));
    abre(*w, 1, 61, "S", "S", "S");
    ASSERT_EQ(w->view_TituloReceber->rowValue(0, QStringLiteral("QTDE_INCONSISTENCIAS")).toInt(), 2);
    EXPECT_TRUE(w->GeradoComBotao(0));
    session->modal.once<finance::TF_Titulo_Receber_Inconsistencias>([](finance::TF_Titulo_Receber_Inconsistencias& j) {
        EXPECT_EQ(j.caption(), QStringLiteral("Detalhes Inconsistência"));
        EXPECT_FALSE(j.B_Novo->isVisible());
        ASSERT_EQ(j.cxGridInconsistencias->rowCount(), 2);
        EXPECT_EQ(j.cxGridInconsistencias->rowValue(0, QStringLiteral("MENSAGEM")).toString(),
                  QStringLiteral("Somente é permitido gerar boletos para títulos de Espécie Cobrança do Tipo Cobrança!"));
        j.close();
    });
    w->view_TituloReceber->onCellDblClick(0, *w->view_TituloReceberGerado);
    EXPECT_EQ(session->modal.pending(), 0);
}

TEST_F(TituloComandosTest, ReopeningCopiesTheTitleAsANewOne)
{
    // The source is settled, has a number without suffix and a fine that must be copied. Reopening
    // counts from 1 and gives 123-1, unlike the instalments below, where a bare number counts as
    // the first and the next one ends in -2.
    addTitulo(71, {{QStringLiteral("numero_titulo"), QStringLiteral("'123'")},
                   {QStringLiteral("multa"), QStringLiteral("2.5")},
                   {QStringLiteral("data_baixa"), QStringLiteral("current_date")},
                   {QStringLiteral("valor_recebido"), QStringLiteral("100")}});
    auto w = novoRegistro();
    abre(*w, 1, 71, "S", "S", "S");
    // Of the source, the fine is carried over, the settlement date is not, and the key goes into
    // SEQUENCIAL_TITULO_ANTERIOR, which ties the copy to title 71. The copy exists in the editor
    // alone until grava stores it.
    noEditor([](finance::TF_Titulo_Receber_Novo_Detalhe& e) {
        db::Dataset& t = *e.MainTable;
        EXPECT_EQ(t.state(), db::DatasetState::Insert);
        EXPECT_EQ(t.fieldByName(QStringLiteral("NUMERO_TITULO")).asString(), QStringLiteral("123-1"));
        EXPECT_EQ(t.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_ANTERIOR")).asInteger(), 71);
        EXPECT_EQ(t.fieldByName(QStringLiteral("ORIGEM")).asString(), QStringLiteral("D"));
        EXPECT_EQ(t.fieldByName(QStringLiteral("MULTA")).asFloat(), 2.5);
        EXPECT_TRUE(t.fieldByName(QStringLiteral("DATA_BAIXA")).isNull());
        EXPECT_EQ(t.fieldByName(QStringLiteral("DATA_REABERTURA")).asDateTime().date(), tests::serverToday());
        grava(e);
    });
    w->b_reaberturaClick();
    EXPECT_EQ(value(QStringLiteral("SELECT numero_titulo || ' ' || sequencial_titulo_anterior FROM talmo_fin.titulo_receber"
                                   " WHERE sequencial_titulo_receber <> 71")),
              QStringLiteral("123-1 71"));
}

// ---- instalments

class ParcelasTest : public TituloComandosTest {
protected:
    // The editor on title `chave` as "&Altera" opens it, running `passos` while it shows.
    void noEditorDoTitulo(qint64 chave, std::function<void(finance::TF_Titulo_Receber_Novo_Detalhe&)> passos)
    {
        registro = novoRegistro();
        abre(*registro, 1, chave, "S", "S", "S");
        // The handler must be in place before the click, because the editor runs modally and the
        // click returns after it has closed. The steps passed in may therefore capture locals of
        // the test by reference.
        noEditor(std::move(passos));
        registro->B_Altera->click();
    }
    // The instalments window driven as the user would: count, mode and days typed, "&OK", confirmation.
    void gera(const QString& quantidade, int modo, const QString& dias, const QStringList& mensagens)
    {
        // Registers the handler and returns; the window opens later, when the caller runs
        // b_parcelaClick. The arguments are copied into the lambda because the references could be
        // dangling by then.
        session->modal.once<TF_GerarParcelasContasReceber>([=, this](TF_GerarParcelasContasReceber& p) {
            EXPECT_EQ(p.Edit1->text(), QStringLiteral("1"));
            ui::testing::typeAndLeave(p.Edit1, quantidade);
            p.AdrockRadioGroup1->setItemIndex(modo);
            p.Edit2->setText(dias);
            // Mode 0 puts all instalments on one fixed date and shows Label3; mode 1 spaces them
            // by the days in Edit2 and hides it.
            EXPECT_EQ(p.Label3->isVisible(), modo == 0);
            // The answers are queued in the order they come up: the question first, then the
            // messages the caller expects. With an empty count no question is expected, so none is
            // queued.
            if (!quantidade.isEmpty())
                session->dialogs.answer(ui::mrYes, QStringLiteral("Confirma a criação das parcelas?"));
            for (const QString& m : mensagens)
                session->dialogs.answer(ui::mrOk, m);
            p.B_OK->click();
            ultima = p.v_new_sequencial;
            p.close();
        });
    }
    // Gives number, due date, first due date and value of each title but the source 81, ordered by
    // key. A title with one of these null makes its whole text null, and string_agg leaves nulls
    // out, so such a title would not show up here.
    QString titulos() const
    {
        return value(QStringLiteral("SELECT string_agg(numero_titulo || ' ' || to_char(data_vencimento, 'YYYY-MM-DD') || ' '"
                                    " || to_char(data_vencimento_original, 'YYYY-MM-DD') || ' ' || valor, ', '"
                                    " ORDER BY sequencial_titulo_receber) FROM talmo_fin.titulo_receber"
                                    " WHERE sequencial_titulo_receber <> 81"));
    }
    ui::FormPtr<finance::TF_Titulo_Receber_Novo> registro;
    double ultima = -1;
};

TEST_F(ParcelasTest, ProjectionByDaysNumbersAfterTheSource)
{
    // The number uses a slash while the settings say '-': the last part is still taken as
    // instalment 1, and the new numbers are built with the configured separator, 100-2 and 100-3.
    addTitulo(81, {{QStringLiteral("numero_titulo"), QStringLiteral("'100/1'")},
                   {QStringLiteral("data_vencimento_original"), QStringLiteral("'2026-01-10'")},
                   {QStringLiteral("valor"), QStringLiteral("350.00")}});
    noEditorDoTitulo(81, [this](finance::TF_Titulo_Receber_Novo_Detalhe& e) {
        // Two instalments, 30 days apart, counted from the first due date 2026-01-10: plus 30 days
        // is 2026-02-09 and plus 60 is 2026-03-11. Each carries the full 350.00 of the source,
        // which is not divided.
        gera(QStringLiteral("2"), 1, QStringLiteral("30"), {QStringLiteral("Parcelas geradas com sucesso !")});
        e.b_parcelaClick();
        EXPECT_EQ(e.gerou_parcela, 1);
        // the register shows the last instalment
        EXPECT_EQ(e.MainTable->fieldByName(QStringLiteral("NUMERO_TITULO")).asString(), QStringLiteral("100-3"));
        // The window has written the instalments itself, so cancelling the editor's dataset does
        // not undo them.
        e.MainTable->cancel();
        e.close();
    });
    EXPECT_EQ(titulos(), QStringLiteral("100-2 2026-02-09 2026-02-09 350.00, 100-3 2026-03-11 2026-03-11 350.00"));
    // list 33 is the connection's own
    EXPECT_EQ(conn->exec(QStringLiteral("SELECT string_agg(numero::text, ',' ORDER BY numero) FROM talmo.clausula_in"
                                        " WHERE chave = 33")).value(0, 0).toString(),
              value(QStringLiteral("SELECT string_agg(sequencial_titulo_receber::text, ',' ORDER BY sequencial_titulo_receber)"
                                   " FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber <> 81")));
}

TEST_F(ParcelasTest, FixedDateAndANumberWithoutInstalment)
{
    // without a separator the number stays the prefix: the title is instalment 1, the new ones go on from 2
    const struct {
        const char* numero;
        const char* esperado;
    } casos[] = {
        {"ABC", "ABC-2 2026-05-20 2026-05-20 100.00, ABC-3 2026-05-20 2026-05-20 100.00, "
                "ABC-4 2026-05-20 2026-05-20 100.00"},
        {"2001", "2001-2 2026-05-20 2026-05-20 100.00, 2001-3 2026-05-20 2026-05-20 100.00, "
                 "2001-4 2026-05-20 2026-05-20 100.00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        exec(QStringLiteral("DELETE FROM talmo_fin.titulo_receber"));
        addTitulo(81, {{QStringLiteral("numero_titulo"), QStringLiteral("'%1'").arg(QLatin1String(c.numero))},
                       {QStringLiteral("data_vencimento_original"), QStringLiteral("'2026-05-20'")}});
        noEditorDoTitulo(81, [this](finance::TF_Titulo_Receber_Novo_Detalhe& e) {
            // Mode 0 ignores the 30 days passed: the three instalments all fall on the source's
            // 2026-05-20.
            gera(QStringLiteral("3"), 0, QStringLiteral("30"), {QStringLiteral("Parcelas geradas com sucesso !")});
            e.b_parcelaClick();
            e.MainTable->cancel();
            e.close();
        });
        EXPECT_EQ(titulos(), QLatin1String(c.esperado));
    }
}

// Instalments are dated from the first due date, else from the due date; a title with neither gets none and
// is told so before anything is asked or written.
TEST_F(ParcelasTest, WithoutAFirstDueDateTheDueDateIsTheBaseAndWithoutAnyNothingIsWritten)
{
    const struct {
        const char* vencimento;
        const char* esperado;
    } casos[] = {
        {"'2026-07-01'", "500-2 2026-07-31 2026-07-31 100.00"},
        {"NULL", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.vencimento);
        exec(QStringLiteral("DELETE FROM talmo_fin.titulo_receber"));
        addTitulo(81, {{QStringLiteral("numero_titulo"), QStringLiteral("'500-1'")},
                       {QStringLiteral("data_vencimento"), QLatin1String(c.vencimento)},
                       {QStringLiteral("data_vencimento_original"), QStringLiteral("NULL")}});
        const bool semData = QLatin1String(c.vencimento) == QLatin1String("NULL");
        noEditorDoTitulo(81, [&](finance::TF_Titulo_Receber_Novo_Detalhe& e) {
            // gera cannot serve here, as it queues the confirmation question; a title without
            // dates must be told so on OK, before that question.
            if (semData) {
                session->modal.once<TF_GerarParcelasContasReceber>([this](TF_GerarParcelasContasReceber& p) {
                    ui::testing::typeAndLeave(p.Edit1, QStringLiteral("3"));
                    session->dialogs.answer(ui::mrOk, QStringLiteral("o título não tem vencimento"));
                    p.B_OK->click();
                    p.close();
                });
            } else {
                gera(QStringLiteral("1"), 1, QStringLiteral("30"), {QStringLiteral("Parcelas geradas com sucesso !")});
            }
            e.b_parcelaClick();
            e.MainTable->cancel();
            e.close();
        });
        EXPECT_EQ(titulos(), QLatin1String(c.esperado));
        // titulos() cannot see a title with a null due date, since its text turns null and
        // string_agg drops it. This count is what proves that no such row was written.
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.titulo_receber WHERE data_vencimento IS NULL"
                                       " AND sequencial_titulo_receber <> 81")),
                  QStringLiteral("0"));
    }
}

TEST_F(ParcelasTest, ASecondRunStopsAtTheFirstTakenNumber)
{
    addTitulo(81, {{QStringLiteral("numero_titulo"), QStringLiteral("'100-1'")}});
    // Numbers 100-2, 100-3 and 100-4 are asked for. With 100-3 taken the run writes 100-2, stops
    // there and does not reach 100-4; the instalment already written is kept, and the window's
    // last key is that of 100-2.
    addTitulo(82, {{QStringLiteral("numero_titulo"), QStringLiteral("'100-3'")}});
    noEditorDoTitulo(81, [this](finance::TF_Titulo_Receber_Novo_Detalhe& e) {
        gera(QStringLiteral("3"), 1, QStringLiteral("30"),
             {QStringLiteral("Operação não permitida! Já existe um título a receber com este mesmo número")});
        e.b_parcelaClick();
        e.MainTable->cancel();
        e.close();
    });
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(numero_titulo, ',' ORDER BY numero_titulo)"
                                   " FROM talmo_fin.titulo_receber")),
              QStringLiteral("100-1,100-2,100-3")) << "the one before the taken number stays";
    EXPECT_EQ(ultima, value(QStringLiteral("SELECT sequencial_titulo_receber FROM talmo_fin.titulo_receber"
                                           " WHERE numero_titulo = '100-2'")).toDouble());
}

TEST_F(ParcelasTest, ACountThatIsNoWholeNumberOrZeroCreatesNothing)
{
    addTitulo(81);
    noEditorDoTitulo(81, [this](finance::TF_Titulo_Receber_Novo_Detalhe& e) {
        session->modal.once<TF_GerarParcelasContasReceber>([this](TF_GerarParcelasContasReceber& p) {
            // The same message comes twice for 2,5: once on leaving the field and once on OK, so
            // one answer is queued for each. The later 0 is a whole number and passes that test,
            // gets the confirmation question and ends with no instalment.
            session->dialogs.answer(ui::mrOk, QStringLiteral("Digite a quantidade de parcelas !"));
            ui::testing::typeAndLeave(p.Edit1, QStringLiteral("2,5"));
            session->dialogs.answer(ui::mrOk, QStringLiteral("Digite a quantidade de parcelas !"));
            p.B_OK->click();
            p.Edit1->setText(QStringLiteral("0"));
            session->dialogs.answer(ui::mrYes, QStringLiteral("Confirma")).answer(ui::mrOk,
                                                                                QStringLiteral("Nenhuma parcela foi gerada."));
            p.B_OK->click();
            p.close();
        });
        e.b_parcelaClick();
        e.MainTable->cancel();
        e.close();
    });
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.titulo_receber")), QStringLiteral("1"));
}

// Two stations write the same instalment number: the second waits for the first and finds it taken.
TEST_F(ParcelasTest, TwoStationsCannotWriteTheSameNumber)
{
    addTitulo(81, {{QStringLiteral("numero_titulo"), QStringLiteral("'200-1'")}});
    db::Connection outra(tests::conninfo());
    outra.exec(QStringLiteral("BEGIN"));
    // The lock is taken before the insert and inside the open transaction, so the other station
    // holds it together with an uncommitted row until its COMMIT.
    finance::bloqueiaNumeroTitulo(outra, 1, QStringLiteral("200-2"));
    outra.exec(QStringLiteral("INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, numero_titulo, codigo_empresa,"
                              " codigo_cliente, sequencial_especie_titulo, data_emissao) SELECT 90, '200-2', codigo_empresa,"
                              " codigo_cliente, sequencial_especie_titulo, data_emissao FROM talmo_fin.titulo_receber"
                              " WHERE sequencial_titulo_receber = 81"));
    // The commit comes from a second thread because gravaParcela below has to wait on this one.
    // Meanwhile that thread alone uses outra, and join() comes before the connection goes out of
    // scope.
    std::thread confirma([&outra] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        outra.exec(QStringLiteral("COMMIT"));
    });
    const bool gravou = finance::gravaParcela(*conn, 81, 91, QStringLiteral("200-2"), QDate(2026, 6, 1));
    confirma.join();
    EXPECT_FALSE(gravou);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_fin.titulo_receber WHERE numero_titulo = '200-2'")),
              QStringLiteral("1"));
}

// Shown for a contract: the count times the title's value must give the contract's value to the cent.
TEST_F(ParcelasTest, TheContractCheckComparesExactAmounts)
{
    addTitulo(81, {{QStringLiteral("valor"), QStringLiteral("333.40")}});
    noEditorDoTitulo(81, [this](finance::TF_Titulo_Receber_Novo_Detalhe& e) {
        session->modal.once<TF_GerarParcelasContasReceber>([this](TF_GerarParcelasContasReceber& p) {
            db::Decimal contrato;
            ASSERT_TRUE(db::Decimal::parse(QStringLiteral("1000.20"), contrato));
            // Contract mode is set by hand: the contract's value is given and both labels are
            // shown, and modoContrato() must agree before anything is typed. 3 x 333.40 is exactly
            // 1000.20, while 4 gives 1333.60 and brings the message; binary fractions could miss
            // the equality by a tiny remainder.
            p.valorContrato = contrato;
            p.lblValorContrato->setVisible(true);
            p.lblValorTotalParcelaValor->setVisible(true);
            ASSERT_TRUE(p.modoContrato());
            ui::testing::typeAndLeave(p.Edit1, QStringLiteral("3")); // 3 x 333,40 = 1 000,20: no word
            EXPECT_EQ(p.lblValorTotalParcelaValor->caption(), QStringLiteral("1.000,20"));
            session->dialogs.answer(ui::mrOk, QStringLiteral("Valor total parcelas diferente do valor do contrato !"));
            ui::testing::typeAndLeave(p.Edit1, QStringLiteral("4"));
            EXPECT_EQ(session->dialogs.pending(), 0);
            p.close();
        });
        e.b_parcelaClick();
        e.MainTable->cancel();
        e.close();
    });
}

TEST_F(ParcelasTest, TheWindowInBothModes)
{
    addTitulo(81, {{QStringLiteral("valor"), QStringLiteral("1234.56")}});
    noEditorDoTitulo(81, [this](finance::TF_Titulo_Receber_Novo_Detalhe& e) {
        session->modal.once<TF_GerarParcelasContasReceber>([](TF_GerarParcelasContasReceber& p) {
            EXPECT_EQ(p.Label7->caption(), QStringLiteral("1.234,56"));
            EXPECT_EQ(p.Edit2->text(), QStringLiteral("30"));
            // Pending paint and layout events have to run first, or the picture could be taken of
            // a window not yet drawn.
            ui::testing::processEvents();
            EXPECT_FALSE(ui::testing::isBlank(
                ui::testing::grab(&p, QStringLiteral(CTE_BINARY_DIR "/fin_parcelas_projecao.png"))));
            ui::testing::click(p.AdrockRadioGroup1);
            p.AdrockRadioGroup1->setItemIndex(0);
            ui::testing::processEvents();
            EXPECT_TRUE(p.Label3->isVisible());
            EXPECT_FALSE(p.Edit2->isVisible());
            ui::testing::grab(&p, QStringLiteral(CTE_BINARY_DIR "/fin_parcelas_fixo.png"));
            p.close();
        });
        e.b_parcelaClick();
        e.MainTable->cancel();
        e.close();
    });
}

} // namespace
