/*
 * Checks the print dialogs from the click on a button to the exported file. The first tests click
 * again inside a running handler and press Enter in a memo. The others export one small query and
 * its report to PDF and spreadsheet, first by calling the export methods, then through the export
 * dialog, and read the results back. Answers have to be queued in session->dialogs before the call
 * that shows the message, and the modal handler has to be registered before exportar_relatorio
 * opens its dialog.
 */
#include "frame/print/tf_print_form.h"
#include "frame/print/tf_print_form5.h"
#include "frame/print/tf_relatorio_exportar.h"
#include "platform/db/query.h"
#include "platform/report/data_text_item.h"
#include "platform/report/label_item.h"
#include "platform/report/report.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/memo.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/frame/base_window_fixture.h"
#include "tests/frame/spreadsheet_reader.h"
#include <QDir>
#include <QFile>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QTemporaryDir>
#include <stdexcept>

namespace {

// A print dialog whose handlers click again while they run, as a user clicking twice during a long print.
template <class Base>
class ImpressaoDupla : public Base {
public:
    using Base::Base;
    // Both counts go up on entry, before a nested click or a throw, so a run that fails is counted
    // too.
    int visualizacoes = 0, impressoes = 0;
    bool falha = false;
    void B_VisualizaClick(ui::Component*) override
    {
        ++visualizacoes;
        // These clicks land while the handler is still running. If the guard let the first
        // through, the handler would enter itself again and again; if it let the second through,
        // impressoes would rise during a preview.
        ui::testing::click(this->B_Visualiza);
        ui::testing::click(this->B_Imprime);
    }
    void B_ImprimeClick(ui::Component*) override
    {
        ++impressoes;
        // Comes before the throw, so the guard is also tried in a run that is about to fail.
        ui::testing::click(this->B_Imprime);
        if (falha)
            throw std::runtime_error("impressora desligada");
    }
};

// The suite is run once for each type in Bases, which holds both dialogs to the same behaviour.
template <class T>
class SegundoClique : public BaseWindowTest {
};
using Bases = ::testing::Types<frame::TF_Print_Form, frame::TF_Print_Form5>;
TYPED_TEST_SUITE(SegundoClique, Bases);

TYPED_TEST(SegundoClique, ASecondClickDuringAPrintIsIgnored)
{
    ui::FormPtr<ImpressaoDupla<TypeParam>> w(ui::createForm<ImpressaoDupla<TypeParam>>());
    ui::testing::activate(*w);
    ui::testing::click(w->B_Imprime);
    EXPECT_EQ(w->impressoes, 1);
    ui::testing::click(w->B_Visualiza);
    EXPECT_EQ(w->visualizacoes, 1);
    EXPECT_EQ(w->impressoes, 1);
    EXPECT_FALSE(w->BotaoClicado);

    // A failed print frees the guard: the next click runs.
    w->falha = true;
    // The exception doesn't come out of click into the test. Its text ends up in session->errors,
    // where it is compared.
    this->session->errorsExpected = true;
    ui::testing::click(w->B_Imprime);
    EXPECT_EQ(this->session->errors, QStringList{"impressora desligada"});
    w->falha = false;
    ui::testing::click(w->B_Imprime);
    // One for the first click, one for the failed run and one for this last click make 3. A guard
    // left set by the exception would hold the count at 2.
    EXPECT_EQ(w->impressoes, 3);
}

TEST(PrintForm, EnterMovesOnExceptInTheMemosOfThe5Family)
{
    ui::FormPtr<frame::TF_Print_Form5> w5(ui::createForm<frame::TF_Print_Form5>());
    ui::FormPtr<frame::TF_Print_Form> w(ui::createForm<frame::TF_Print_Form>());
    for (frame::FormImpressao* f : std::initializer_list<frame::FormImpressao*>{w5.get(), w.get()}) {
        auto* memo = new ui::Memo(f, QStringLiteral("Memo1"));
        // The second memo gives the focus another control to move to.
        auto* memo2 = new ui::Memo(f, QStringLiteral("Memo2"));
        (void)memo2;
        ui::testing::activate(*f);
        ui::testing::focus(memo);
        QChar key(u'\r');
        f->FormKeyPress(key);
        // TF_Print_Form uses up the key, leaving it null, and moves the focus off the memo.
        // TF_Print_Form5 leaves both the key and the focus as they were.
        EXPECT_EQ(key.isNull(), f == w.get());
        EXPECT_EQ(f->activeControl() == memo, f == w5.get());
    }
}

class Exportacao : public BaseWindowTest {
protected:
    static void SetUpTestSuite()
    {
        BaseWindowTest::SetUpTestSuite();
        // The rows hold the cases the exports differ on: a code with leading zeros, a timestamp, a
        // decimal value and, in the second row, a null name.
        tests::execSql(QStringLiteral(
            "drop table if exists frame_exportacao;"
            "create table frame_exportacao (quantidade integer, codigo varchar(10), emissao timestamp(0),"
            " valor numeric(12,2), nome varchar(40));"
            "insert into frame_exportacao values (7, '00123', '2024-06-01 00:00', 10.75, 'Ana'),"
            " (8, '00456', '2024-06-02 00:00', 2.50, null);"));
    }
    void TearDown() override
    {
        // The report is a member and outlives this call, so its plain pointer is cleared before
        // the query behind it is destroyed.
        report.dataset = nullptr;
        q.reset();
        BaseWindowTest::TearDown();
    }
    void SetUp() override
    {
        BaseWindowTest::SetUp();
        q = std::make_unique<db::Query>();
        // The quoted aliases are the field names the data items below ask for, and the header
        // texts of the sheets. They fill columns A to E in this order. Row 1 is the header, so
        // Quantidade 7 is in row 2 and 8 in row 3.
        q->setSql(QStringLiteral(
            "select quantidade \"Quantidade\", codigo \"Código\", emissao \"Emissão\", valor \"Valor\", nome"
            " \"Nome\" from frame_exportacao order by quantidade"));
        q->open();
        report.title = QStringLiteral("Conferência");
        report.dataset = q.get();
        report.titleBand()
            .add<report::LabelItem>(QStringLiteral("Titulo"), QString::fromUtf8("Relatório de Conferência"))
            .setGeometry(0, 0, 120, 8);
        report.detail()
            .add<report::DataTextItem>(QStringLiteral("Nome"), QStringLiteral("Nome"))
            .setGeometry(0, 0, 60, 5);
        report.detail()
            .add<report::DataTextItem>(QStringLiteral("Codigo"), QString::fromUtf8("Código"))
            .setGeometry(70, 0, 30, 5);
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    std::unique_ptr<db::Query> q;
    report::Report report;
    ui::FormPtr<frame::TF_Print_Form5> w{ui::createForm<frame::TF_Print_Form5>()};
};

TEST_F(Exportacao, APdfExportHasTheReportsText)
{
    const QString file = path("conferencia.pdf");
    session->dialogs.answer(ui::mrOk, QString::fromUtf8("Relatório exportado com sucesso"));
    w->exportar_pdf(report, file);

    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(file), QPdfDocument::Error::None);
    // Pages are counted from 0 here. "Ana" comes from the first row and "00456" from the second,
    // so both rows must have been printed.
    const QString text = pdf.getAllText(0).text();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Relatório de Conferência"))) << text.toStdString();
    EXPECT_TRUE(text.contains("Ana"));
    EXPECT_TRUE(text.contains("00456"));
    EXPECT_EQ(session->dialogs.shown().back().kind, ui::mtInformation);
}

TEST_F(Exportacao, AnExistingFileIsReplacedOnlyAfterYes)
{
    const QString file = path("conferencia.pdf");
    {
        // The inner block closes the file, so the six bytes of "antigo" are on disk before the
        // export looks at it. A size of 6 afterwards means that the old content was left alone.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("antigo");
    }
    session->dialogs.answer(
        ui::mrNo, QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?"));
    w->exportar_pdf(report, file);
    EXPECT_EQ(QFileInfo(file).size(), 6);
    // exportar_excel asks before replacing a file too, and here as well the no leaves it
    // untouched. The text given with an answer can be just a part of the message.
    session->dialogs.answer(ui::mrNo, QStringLiteral("já existe"));
    w->exportar_excel(*q, file, 0);
    EXPECT_EQ(QFileInfo(file).size(), 6);

    // A yes is followed by a second dialog, the success message, so two answers are queued.
    session->dialogs.answer(ui::mrYes, QStringLiteral("já existe")).answer(ui::mrOk, QStringLiteral("sucesso"));
    w->exportar_pdf(report, file);
    EXPECT_GT(QFileInfo(file).size(), 6);
    EXPECT_EQ(session->dialogs.shown().front().kind, ui::mtWarning);
}

TEST_F(Exportacao, TheTwoSpreadsheetExportsTypeTheirCells)
{
    const QString typed = path("tipada.xlsx");
    session->dialogs.answer(ui::mrNo, QString::fromUtf8("Exportação concluída! \r\nDeseja visualizar a planilha?"));
    w->exportar_excel2(*q, typed);
    EXPECT_EQ(session->dialogs.shown().back().caption, QString::fromUtf8(".:: Processo Concluído ::."));
    const tests::ReadSheet s2 = tests::readXlsx(typed);
    ASSERT_TRUE(s2.error.isEmpty()) << s2.error.toStdString();
    EXPECT_EQ(s2.name, QString::fromUtf8("Relatório"));
    EXPECT_EQ(s2.cells["B1"].text, QString::fromUtf8("Código"));
    EXPECT_EQ(s2.cells["A2"].type, 'n');
    EXPECT_EQ(s2.cells["A2"].number, 7);
    EXPECT_EQ(s2.cells["B2"].type, 's'); // digits of a text column stay text
    EXPECT_EQ(s2.cells["B2"].text, "00123");
    EXPECT_EQ(s2.cells["C2"].type, 'n'); // a date-time
    // A spreadsheet stores a date-time as a number, so the cell's format is what sets it apart
    // from a plain one.
    EXPECT_FALSE(s2.cells["C2"].format.isEmpty());
    EXPECT_EQ(s2.cells["D2"].number, 10.75);
    // Row 3 has the null name. No cell is written for it, not even an empty one.
    EXPECT_FALSE(s2.cells.contains("E3"));

    const QString byText = path("texto.xlsx");
    session->dialogs.answer(ui::mrOk, QStringLiteral("sucesso"));
    // The 2 limits the export to the first two columns. This export turns the text 00123 into the
    // number 123 and so loses its zeros, where exportar_excel2 kept the text.
    w->exportar_excel(*q, byText, 2);
    const tests::ReadSheet s1 = tests::readXlsx(byText);
    ASSERT_TRUE(s1.error.isEmpty()) << s1.error.toStdString();
    EXPECT_EQ(s1.cells["A1"].text, "Quantidade");
    EXPECT_EQ(s1.cells["B2"].type, 'n'); // a text that reads as a number becomes one
    EXPECT_EQ(s1.cells["B2"].number, 123);
    EXPECT_EQ(s1.cells["A3"].number, 8);
    EXPECT_FALSE(s1.cells.contains("C1")); // only the first two columns
}

TEST_F(Exportacao, AFailedSpreadsheetNamesTheFileAndWhyItCouldNotBeWritten)
{
    // A folder bearing the file's own name makes the second case fail. In the first case it is the
    // parent folder that is missing.
    ASSERT_TRUE(QDir(dir.path()).mkdir("pasta.xlsx"));
    const struct {
        QString file;
        QString why;
    } cases[] = {
        {path("no/such/folder/planilha.xlsx"), QString::fromUtf8("a pasta %1 não existe").arg(path("no/such/folder"))},
        {path("pasta.xlsx"), QString::fromUtf8("já existe uma pasta com esse nome")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // Dialogs of the round before are cleared, so the count of one below belongs to this case
        // alone.
        session->dialogs.clear();
        session->dialogs.answer(ui::mrOk, QStringLiteral("Erro ao Gerar Arquivo!"));
        w->exportar_excel2(*q, c.file);
        ASSERT_EQ(session->dialogs.shown().size(), 1u);
        // The arg call with two values fills both places in one pass, so a "%1" or "%2" inside the
        // path would not be taken for a place to fill.
        EXPECT_EQ(session->dialogs.shown().at(0).text,
                  QString::fromUtf8("Erro ao Gerar Arquivo! Não foi possível gravar o arquivo \"%1\": %2.")
                      .arg(c.file, c.why));
        EXPECT_FALSE(session->dialogs.shown().at(0).text.contains("Office"));
    }
    // Only plain files are listed, so the folder pasta.xlsx doesn't count. Neither failed export
    // may leave a partial file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{});
}

// What the dialog writes for a typed name: the chosen format, its extension added when missing.
TEST_F(Exportacao, TheExportDialogWritesTheChosenFormatUnderTheNameWithItsExtension)
{
    // An extension counts as present in either case of letters, so RELATORIO.XLSX stays as typed.
    // It must be the format's own, though: relatorio.xls chosen as Excel becomes
    // relatorio.xls.xlsx.
    const struct {
        const char* typed;
        int format; // 0 Excel, 1 PDF
        const char* written;
    } cases[] = {
        {"relatorio", 0, "relatorio.xlsx"},         {"relatorio.xlsx", 0, "relatorio.xlsx"},
        {"RELATORIO.XLSX", 0, "RELATORIO.XLSX"},    {"relatorio.xls", 0, "relatorio.xls.xlsx"},
        {"relatorio.csv", 0, "relatorio.csv.xlsx"}, {"relatorio", 1, "relatorio.pdf"},
        {"relatorio.pdf", 1, "relatorio.pdf"},      {"RELATORIO.PDF", 1, "RELATORIO.PDF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new folder for each case. Two of them write relatorio.xlsx, and in a shared folder the
        // second would bring up the question about replacing a file; the listing below would also
        // hold more than one name.
        QTemporaryDir out;
        ASSERT_TRUE(out.isValid());
        session->modal.once<frame::TF_RelatorioExportar>([&](frame::TF_RelatorioExportar& d) {
            d.caminho->setText(out.filePath(QString::fromLatin1(c.typed)));
            d.cxComboFormaExportar->setItemIndex(c.format);
            // The two formats end in different dialogs: Excel asks whether to view the sheet,
            // which is answered with no, and PDF gives a plain message.
            session->dialogs.answer(c.format == 0 ? ui::mrNo : ui::mrOk,
                                    c.format == 0 ? QStringLiteral("Deseja visualizar a planilha?")
                                                  : QStringLiteral("sucesso"));
            d.B_Localiza->click();
            d.B_Sair->click();
        });
        w->exportar_relatorio(*q, report, 3);
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{QString::fromLatin1(c.written)});
        const QString file = out.filePath(QString::fromLatin1(c.written));
        if (c.format == 0) {
            const tests::ReadSheet sheet = tests::readXlsx(file);
            EXPECT_TRUE(sheet.error.isEmpty()) << sheet.error.toStdString();
            EXPECT_EQ(sheet.cells["A2"].number, 7);
        } else {
            QPdfDocument pdf;
            EXPECT_EQ(pdf.load(file), QPdfDocument::Error::None);
        }
        // No answer left over means that the expected closing dialog did appear.
        EXPECT_EQ(session->dialogs.pending(), 0);
    }
}

TEST_F(Exportacao, TheExportDialogWritesTheChosenFormat)
{
    const QString base = path("saida.pdf");
    // All the steps run in one open dialog. Neither the refusal nor a finished export closes it,
    // so B_Sair has to be clicked at the end.
    session->modal.once<frame::TF_RelatorioExportar>([&](frame::TF_RelatorioExportar& d) {
        EXPECT_EQ(d.caption(), "Exportar");
        EXPECT_EQ(d.cxComboFormaExportar->text(), "Excel");
        // No path: its message, nothing written.
        session->dialogs.answer(
            ui::mrOk, QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"));
        d.B_Localiza->click();
        // PDF: the name already ends with ".pdf".
        d.caminho->setText(base);
        d.cxComboFormaExportar->setItemIndex(1);
        session->dialogs.answer(ui::mrOk, QStringLiteral("sucesso"));
        d.B_Localiza->click();
        // Excel: the file chosen in the save dialog, with the format's extension.
        session->dialogs.answerSaveFile(path("planilha"));
        d.b_arquivo->click();
        EXPECT_EQ(d.caminho->text(), path("planilha.xlsx"));
        d.cxComboFormaExportar->setItemIndex(0);
        session->dialogs.answer(ui::mrNo, QStringLiteral("Deseja visualizar a planilha?"));
        d.B_Localiza->click();
        d.B_Sair->click();
    });
    w->exportar_relatorio(*q, report, 3);
    EXPECT_TRUE(QFileInfo::exists(base));
    // A name that already had its extension must not get it twice, as in saida.pdf.pdf.
    EXPECT_FALSE(QFileInfo::exists(base + ".pdf"));
    EXPECT_EQ(tests::readXlsx(path("planilha.xlsx")).cells["A2"].number, 7);
    // The global pointer to the dialog is null again once exportar_relatorio has returned, so it
    // doesn't point to a closed dialog.
    EXPECT_EQ(frame::F_RelatorioExportar, nullptr);
    EXPECT_EQ(session->dialogs.pending(), 0);
}

} // namespace
