/*
 * Exports one table to both spreadsheet formats, reads the files back and compares the cells.
 * shipments() builds a table that mixes value types, frame::exportSheetTable writes it in the
 * format chosen by the file extension, and expectCells holds both results to the same list, so the
 * two writers cannot drift apart. Further tests cover the choice of format, refused extensions and
 * the row limit of the old format.
 */
#include "frame/routines/file_routines.h"
#include "platform/sys/sheet_table.h"
#include "platform/sys/system_error.h"
#include "tests/frame/spreadsheet_reader.h"
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each row follows the order of the columns. The rows bring in markup characters, digits with
// leading zeros, a text that looks like a formula, nulls, an integer beyond 32 bits and a text of
// 5000 characters.
sys::SheetTable shipments()
{
    sys::SheetTable t;
    t.sheetName = "Romaneios";
    // The second member is the display format. It is translated on export: ,0.00 arrives as
    // #,##0.00 and the minutes nn arrive as mm. An empty one leaves the cell without a format.
    t.columns = {
        {"Código", ""}, {"Cliente", ""}, {"Valor", ",0.00"}, {"Emissão", "dd/mm/yyyy"}, {"Saída", "dd/mm/yyyy hh:nn"},
        {"Pago", ""},   {"Obs", ""}};
    t.rows = {
        {1001, "Transportes Ação & <Filhos>", 1234.5, QDate(2024, 1, 31), QDateTime(QDate(2024, 2, 1), QTime(18, 0)),
         true, "=1+1"},
        {1002, "00123", -0.25, QDate(1999, 12, 31), QDateTime(QDate(2024, 2, 1), QTime(6, 30)), false, QVariant()},
        {qlonglong(9007199254740), QString(), 0.0, QVariant(), QVariant(), QVariant(), QString(5000, QChar(0x00E7))},
    };
    return t;
}

// One cell as it must be read back. The type is s for text, n for number or b for boolean; text
// matters for s, and number for the other two.
struct Expected {
    const char* ref;
    char type;
    QString text;
    double number;
    QString format;
};

void expectCells(const tests::ReadSheet& sheet)
{
    // ASSERT leaves only this function, which is enough because the callers do nothing after it.
    ASSERT_TRUE(sheet.error.isEmpty()) << sheet.error.toStdString();
    EXPECT_EQ(sheet.name, "Romaneios");
    // Dates become day serials with the time as a fraction: 2024-02-01 is 45323, so 18:00 on that
    // day is 45323.75. Four rows of seven cells make 28, and the null or empty G3, B4, D4, E4 and
    // F4 are left out, so 23 entries remain for the size check at the end.
    const Expected expected[] = {
        {"A1", 's', "Código", 0, ""},
        {"B1", 's', "Cliente", 0, ""},
        {"C1", 's', "Valor", 0, ""},
        {"D1", 's', "Emissão", 0, ""},
        {"E1", 's', "Saída", 0, ""},
        {"F1", 's', "Pago", 0, ""},
        {"G1", 's', "Obs", 0, ""},
        {"A2", 'n', "", 1001, ""},
        {"B2", 's', "Transportes Ação & <Filhos>", 0, ""},
        {"C2", 'n', "", 1234.5, "#,##0.00"},
        {"D2", 'n', "", 45322, "dd/mm/yyyy"},
        {"E2", 'n', "", 45323.75, "dd/mm/yyyy hh:mm"},
        {"F2", 'b', "", 1, ""},
        {"G2", 's', "=1+1", 0, ""}, // a text, never a formula
        {"A3", 'n', "", 1002, ""},
        {"B3", 's', "00123", 0, ""},
        {"C3", 'n', "", -0.25, "#,##0.00"},
        {"D3", 'n', "", 36525, "dd/mm/yyyy"},
        {"E3", 'n', "", 45323.0 + 6.5 / 24, "dd/mm/yyyy hh:mm"},
        {"F3", 'b', "", 0, ""},
        {"A4", 'n', "", 9007199254740.0, ""},
        {"C4", 'n', "", 0, "#,##0.00"},
        {"G4", 's', QString(5000, QChar(0x00E7)), 0, ""},
    };
    for (const Expected& e : expected) {
        // Checked before the lookup, so that an absent cell is reported by its reference and not
        // as a wrong value.
        ASSERT_TRUE(sheet.cells.contains(e.ref)) << e.ref;
        const tests::ReadCell& c = sheet.cells[e.ref];
        EXPECT_EQ(c.type, e.type) << e.ref;
        EXPECT_EQ(c.text, e.text) << e.ref;
        // The serials are fractions of a day, hence a tolerance: 1e-9 of a day is less than a
        // tenth of a millisecond.
        EXPECT_NEAR(c.number, e.number, 1e-9) << e.ref;
        EXPECT_EQ(c.format, e.format) << e.ref;
    }
    // Nulls and empty texts leave the cell empty.
    EXPECT_EQ(sheet.cells.size(), int(std::size(expected)));
}

TEST(ExportaGridExcel, XlsxCellsMatchTheTable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("export grid.xlsx");
    frame::exportSheetTable(shipments(), path);
    expectCells(tests::readXlsx(path));
}

TEST(ExportaGridExcel, OldFormatCellsMatchTheTable)
{
    QTemporaryDir dir;
    // The upper-case extension must select the old format too.
    const QString path = dir.filePath("export grid.XLS");
    frame::exportSheetTable(shipments(), path);
    expectCells(tests::readXls(path));
}

TEST(ExportaGridExcel, ExtensionChoosesTheFormat)
{
    QTemporaryDir dir;
    frame::exportSheetTable(shipments(), dir.filePath("a.XlSx"));
    frame::exportSheetTable(shipments(), dir.filePath("b.xls"));
    // Returns the first four bytes, enough to tell the two container formats apart whatever the
    // file is called.
    auto head = [&](const char* name) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::ReadOnly);
        return f.read(4);
    };
    // An xlsx file is a zip archive and starts with PK; the old format sits in a compound file
    // with its own signature.
    EXPECT_EQ(head("a.XlSx"), QByteArray("PK\x03\x04"));
    EXPECT_EQ(head("b.xls"), QByteArray("\xD0\xCF\x11\xE0"));

    // Only the last suffix counts, so e.xls.txt is refused, and so is the similar xlsm.
    for (const char* name : {"c.csv", "d", "e.xls.txt", "f.xlsm"}) {
        try {
            frame::exportSheetTable(shipments(), dir.filePath(name));
            ADD_FAILURE() << name << " was exported";
        } catch (const sys::SystemError& e) {
            EXPECT_EQ(e.message(), "Extensão de arquivo não suportada!");
        }
        // A refused export must not leave an empty file behind.
        EXPECT_FALSE(QFile::exists(dir.filePath(name)));
    }
}

TEST(ExportaGridExcel, OldFormatHoldsItsFullRowCount)
{
    // 65535 rows of numbers need more allocation sectors than the file header lists.
    sys::SheetTable t;
    // With the header, the 65535 data rows fill all 65536 rows that the old format can hold.
    for (int c = 0; c < 8; ++c)
        t.columns.push_back({QString("N%1").arg(c), "0"});
    for (int r = 0; r < 65535; ++r)
        t.rows.push_back({r, r * 2, r * 3, r * 4, r * 5, r * 6, r * 7, r * 8});
    QTemporaryDir dir;
    const QString path = dir.filePath("big.xls");
    frame::exportSheetTable(t, path);
    const tests::ReadSheet sheet = tests::readXls(path);
    ASSERT_TRUE(sheet.error.isEmpty()) << sheet.error.toStdString();
    EXPECT_EQ(sheet.cells.size(), 8 + 65535 * 8);
    // Row 1 is the header and r = 0 sits in row 2, so row 65536 holds r = 65534. H is the eighth
    // column, with r * 8.
    EXPECT_EQ(sheet.cells["H65536"].number, 65534.0 * 8);
    EXPECT_EQ(sheet.cells["A2"].format, "0");

    // One row too many for the old format. It has a single value for eight columns, and such a
    // short row is accepted by the xlsx export below.
    t.rows.push_back({1});
    EXPECT_THROW(frame::exportSheetTable(t, dir.filePath("too big.xls")), sys::SystemError);
    frame::exportSheetTable(t, dir.filePath("fits.xlsx"));
    EXPECT_EQ(tests::readXlsx(dir.filePath("fits.xlsx")).cells["A65537"].number, 1.0);
}

} // namespace
