/*
 * Exports a grid to spreadsheet files and reads them back cell by cell, with the dialogs answered
 * by a script. The fixture builds a form with an in-memory table, a data source and a grid; the
 * tests queue the dialog answers first, because the export opens its dialogs during the call, and
 * then check the file and the boxes shown. The path chosen in the save dialog decides the format,
 * and an existing file needs a confirmation. Two tests go straight to gridSheetTable, the table of
 * columns and rows taken from the grid, and one of them uses a database query larger than its
 * first fetch. A separate test covers the messages of library registration.
 */
#include "frame/routines/file_routines.h"
#include "platform/db/connection.h"
#include "platform/db/data_source.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/mem_table.h"
#include "platform/db/query.h"
#include "platform/sys/sheet_table.h"
#include "platform/sys/system_error.h"
#include "platform/ui/form.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/testing/scripted_session.h"
#include "tests/frame/spreadsheet_reader.h"
#include "tests/support/test_database.h"
#include "tests/sys/test_files.h"
#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A register-like window: a grid over shipments with a hidden key, a tick column and a status shown
// through a text handler.
class GridExportTest : public ::testing::Test {
protected:
    // Leaves three posted rows in the order 7, 3, 9, with the last one current. With the key
    // hidden, the visible columns land in the sheet as A tick, B client, C status, D value and E
    // date; table row i is at sheet row i + 2, below the captions.
    void SetUp() override
    {
        form = new ui::Form(nullptr, "F_Romaneio");
        table = form->add(new db::MemTable("Q_Romaneio"));
        table->addField("ID", db::FieldType::Integer);
        table->addField("SEL", db::FieldType::Integer);
        table->addField("CLIENTE", db::FieldType::String, 60);
        table->addField("SITUACAO", db::FieldType::String, 1).displayLabel = "Situação";
        table->addField("VALOR", db::FieldType::Float).displayFormat = ",0.00";
        table->addField("EMISSAO", db::FieldType::DateTime).displayFormat = "dd/mm/yyyy";
        source = form->add(new db::DataSource("DS_Romaneio", table));
        grid = new ui::GridView(form, "cxGrid2");
        grid->setDataSource(source);
        grid->addColumn("ID", "Chave")->setVisible(false);
        grid->addColumn("SEL")->setCheckBox(true, 1, 0);
        grid->addColumn("CLIENTE", "Cliente");
        // No caption is given, so this column depends on the field's displayLabel, "Situação".
        grid->addColumn("SITUACAO");
        grid->addColumn("VALOR", "Valor");
        grid->addColumn("EMISSAO", "Emissão");
        table->open();
        // Only "A" and "F" are translated; another code is shown as it is stored.
        table->fieldByName("SITUACAO").onGetText = [](db::Field& f, QString& text, bool) {
            text = f.asString() == "A" ? "Aberto" : f.asString() == "F" ? "Fechado" : f.asString();
        };
        add(7, 1, "Frigorífico Sul", "A", 1500.75, QDateTime(QDate(2024, 3, 5), QTime(14, 20)));
        // A valid date with an empty QTime counts as midnight in Qt, so this value is valid and is
        // stored. The next row's QDateTime() is invalid and leaves the field null.
        add(3, 0, "Transportes Norte", "F", 20.0, QDateTime(QDate(2024, 1, 31), QTime()));
        add(9, 1, "", "F", 0.0, QDateTime());
        // A dialog without a scripted answer fails the test with its text.
        session.dialogs.onUnexpected = [](const QString& p) { ADD_FAILURE() << p.toStdString(); };
    }
    // Table, source and grid belong to the form and have no delete of their own; whatever a test
    // adds to the form also lives until here, past the end of the test body.
    void TearDown() override { form->free(); }

    // Appends and posts one row, which then stays the current one. An invalid date is not
    // assigned, so the field keeps its null.
    void add(int id, int sel, const QString& cliente, const QString& situacao, double valor, const QDateTime& emissao)
    {
        table->append();
        table->fieldByName("ID").setAsInteger(id);
        table->fieldByName("SEL").setAsInteger(sel);
        table->fieldByName("CLIENTE").setAsString(cliente);
        table->fieldByName("SITUACAO").setAsString(situacao);
        table->fieldByName("VALOR").setAsFloat(valor);
        if (emissao.isValid())
            table->fieldByName("EMISSAO").setAsDateTime(emissao);
        table->post();
    }

    ui::testing::ScriptedSession session{[](const QString& p) { ADD_FAILURE() << p.toStdString(); }};
    ui::Form* form = nullptr;
    db::MemTable* table = nullptr;
    db::DataSource* source = nullptr;
    ui::GridView* grid = nullptr;
    QTemporaryDir dir;
};

TEST_F(GridExportTest, ExportWritesTheGridAsShown)
{
    const QString path = dir.filePath("romaneios.xlsx");
    // Answers are used in the order they are queued: first the path for the save dialog, then OK
    // for the closing message, whose text must match.
    session.dialogs.answerSaveFile(path).answer(ui::mrOk, "Exportação do grid concluída.");
    frame::ExportaGridExcel(grid);
    EXPECT_EQ(session.dialogs.pending(), 0);
    // Stops the test on a mismatch, because the next lines index both entries.
    ASSERT_EQ(session.dialogs.shown().size(), 2u);
    EXPECT_EQ(session.dialogs.shown()[0].caption, "Exportar dados do grid");
    EXPECT_EQ(session.dialogs.shown()[1].kind, ui::mtInformation);

    const tests::ReadSheet sheet = tests::readXlsx(path);
    ASSERT_TRUE(sheet.error.isEmpty()) << sheet.error.toStdString();
    // Captions: the tick column has none, an empty caption shows the field's label; the key is hidden.
    EXPECT_FALSE(sheet.cells.contains("A1"));
    EXPECT_EQ(sheet.cells["B1"].text, "Cliente");
    EXPECT_EQ(sheet.cells["C1"].text, "Situação");
    EXPECT_EQ(sheet.cells["D1"].text, "Valor");
    EXPECT_EQ(sheet.cells["E1"].text, "Emissão");
    EXPECT_FALSE(sheet.cells.contains("F1"));

    // The tick column is written as a boolean cell, not as a number or text; its stored 1 and 0
    // become true and false.
    EXPECT_EQ(sheet.cells["A2"].type, 'b');
    EXPECT_EQ(sheet.cells["A2"].number, 1);
    EXPECT_EQ(sheet.cells["A3"].number, 0);
    EXPECT_EQ(sheet.cells["B2"].text, "Frigorífico Sul");
    // The status is the text the grid shows for each row; the current row runs the text handler.
    ui::GridColumn* situacao = grid->columnByField("SITUACAO");
    // Compared with the grid's own text instead of a fixed word, because these rows are not
    // current. Only the last row, which is current, can be expected to read "Fechado".
    EXPECT_EQ(sheet.cells["C2"].text, grid->rowText(0, situacao));
    EXPECT_EQ(sheet.cells["C3"].text, grid->rowText(1, situacao));
    EXPECT_EQ(sheet.cells["C4"].text, "Fechado");
    EXPECT_EQ(sheet.cells["D2"].type, 'n');
    EXPECT_DOUBLE_EQ(sheet.cells["D2"].number, 1500.75);
    // The field's format ",0.00" has to be translated to the spreadsheet's notation, while the
    // number itself stays unrounded; the date format passes unchanged.
    EXPECT_EQ(sheet.cells["D2"].format, "#,##0.00");
    // Spreadsheet dates are day counts with the time as a fraction: 5 March 2024 is 45356, and
    // 14:20 is 860 of 1440 minutes, giving about 45356.5972. The midnight date in the next row is
    // the whole number 45322.
    EXPECT_NEAR(sheet.cells["E2"].number, 45356 + (14 * 60 + 20) / 1440.0, 1e-9);
    EXPECT_EQ(sheet.cells["E2"].format, "dd/mm/yyyy");
    EXPECT_EQ(sheet.cells["E3"].number, 45322);
    EXPECT_FALSE(sheet.cells.contains("B4")); // empty text
    EXPECT_FALSE(sheet.cells.contains("E4")); // null date
    EXPECT_FALSE(sheet.cells.contains("A5"));

    // A column hidden and another moved: the export follows what the grid shows.
    grid->columnByField("CLIENTE")->setVisible(false);
    // One column goes and one comes, so the count is still five; the key stands before the tick
    // column and becomes column 0. Its value in the third row is 9.
    grid->columnByField("ID")->setVisible(true);
    const sys::SheetTable t = frame::gridSheetTable(*grid);
    ASSERT_EQ(t.columns.size(), 5u);
    EXPECT_EQ(t.columns[0].caption, "Chave");
    EXPECT_EQ(t.rows[2][0].toInt(), 9);
}

TEST_F(GridExportTest, OldFormatByTheExtension)
{
    // The upper-case extension shows that the format is chosen without regard to case.
    const QString path = dir.filePath("romaneios.XLS");
    session.dialogs.answerSaveFile(path).answer(ui::mrOk, "Exportação do grid concluída.");
    frame::ExportaGridExcel(grid);
    const tests::ReadSheet sheet = tests::readXls(path);
    ASSERT_TRUE(sheet.error.isEmpty()) << sheet.error.toStdString();
    EXPECT_EQ(sheet.cells["B3"].text, "Transportes Norte");
    EXPECT_DOUBLE_EQ(sheet.cells["D3"].number, 20.0);
}

TEST_F(GridExportTest, ExistingFileIsReplacedOnlyOnYes)
{
    // The content is not a workbook, so it shows both outcomes: unchanged text after No, and a
    // readable sheet after Yes.
    const QString path = tests::writeFile(dir.filePath("romaneios.xlsx"), "earlier");
    session.dialogs.answerSaveFile(path).answer(ui::mrNo, "Arquivo já existe. Deseja substituí-lo?");
    frame::ExportaGridExcel(grid);
    EXPECT_EQ(tests::readFile(path), "earlier");
    EXPECT_EQ(session.dialogs.shown().size(), 2u); // no closing message
    EXPECT_EQ(session.dialogs.shown()[1].kind, ui::mtConfirmation);
    EXPECT_EQ(session.dialogs.shown()[1].buttons, ui::mbYesNo);

    // A replacement takes three dialogs: the path, the confirmation and the closing message.
    session.dialogs.answerSaveFile(path).answer(ui::mrYes, "Deseja substituí-lo?").answer(ui::mrOk, "concluída");
    frame::ExportaGridExcel(grid);
    EXPECT_EQ(tests::readXlsx(path).cells["B2"].text, "Frigorífico Sul");
}

TEST_F(GridExportTest, CancelExportsNothingAndAnOtherExtensionRaises)
{
    // An empty path stands for a cancelled save dialog; the single box shown afterwards is that
    // dialog.
    session.dialogs.answerSaveFile({});
    frame::ExportaGridExcel(grid);
    EXPECT_EQ(session.dialogs.shown().size(), 1u);

    session.dialogs.answerSaveFile(dir.filePath("romaneios.csv"));
    // Caught by hand because the message matters as well as the type.
    try {
        frame::ExportaGridExcel(grid);
        ADD_FAILURE() << "exported to .csv";
    } catch (const sys::SystemError& e) {
        EXPECT_EQ(e.message(), "Extensão de arquivo não suportada!");
    }
    // The list covers both exports, one save dialog each, so the rejected extension raised without
    // showing a box or leaving a file.
    EXPECT_EQ(session.dialogs.shown().size(), 2u);
    EXPECT_FALSE(QFile::exists(dir.filePath("romaneios.csv")));
}

TEST(RegistraDll, ReportsWhetherTheLibraryCanBeUsed)
{
    ui::testing::ScriptedSession session{[](const QString& p) { ADD_FAILURE() << p.toStdString(); }};
    session.dialogs.answer(ui::mrOk, "DLL libc.so.6 registrada com sucesso!");
    EXPECT_TRUE(frame::RegistraDll(frame::CaminhoRegsvr32(), "libc.so.6", true, true));
    // The empty first argument does not prevent success, so the result depends on whether the
    // library loads and not on that path.
    EXPECT_TRUE(frame::RegistraDll({}, "libc.so.6", false, false)); // no message without Avisar

    // A failure is shown whatever Avisar says, with the loader's own reason, and reported.
    session.dialogs.answer(ui::mrOk, "Atenção não foi possível registrar a DLL /nonexistent/PDFSplitMerge.DLL\r");
    EXPECT_FALSE(frame::RegistraDll({}, "/nonexistent/PDFSplitMerge.DLL", true, false));
    // Three calls but two boxes: the success without a message adds nothing, which puts the error
    // at index 1.
    ASSERT_EQ(session.dialogs.shown().size(), 2u);
    EXPECT_EQ(session.dialogs.shown()[1].kind, ui::mtError);
    EXPECT_TRUE(session.dialogs.shown()[1].text.contains("No such file"));
    EXPECT_EQ(session.dialogs.pending(), 0);
}

TEST_F(GridExportTest, AListReadInPartsIsExportedWhole)
{
    db::Connection conn(tests::conninfo());
    db::Database database(QStringLiteral("Data_Base"));
    database.bindHandle(&conn);
    auto* lista = form->add(new db::Query("Q_Lista"));
    // The order by clause ties the row position to the id, which the checks below rely on.
    lista->setSql("select g as id, 'cliente ' || g as cliente from generate_series(1, 5000) g order by g");
    auto* ds = form->add(new db::DataSource("DS_Lista", lista));
    auto* g = new ui::GridView(form, "cxGridLista");
    g->setDataSource(ds);
    g->addColumn("ID", "Chave");
    g->addColumn("CLIENTE", "Cliente");
    lista->open();
    // If the query had already read everything, the test would prove nothing about the export
    // fetching the rest.
    ASSERT_FALSE(lista->allFetched());
    const sys::SheetTable t = frame::gridSheetTable(*g);
    ASSERT_EQ(t.rows.size(), 5000u);
    // Row i must hold id i + 1, so index 4999 gives 5000 and "cliente 5000". A row lost or
    // repeated between two parts would shift the samples after it.
    for (int i : {0, 99, 100, 2500, 4999}) {
        EXPECT_EQ(t.rows[size_t(i)][0].toLongLong(), i + 1);
        EXPECT_EQ(t.rows[size_t(i)][1].toString(), QStringLiteral("cliente %1").arg(i + 1));
    }
    // The query belongs to the form and is freed only in TearDown, after the local connection and
    // database are gone, so it has to be closed while they still exist.
    lista->close();
}

} // namespace
