/*
 * Checks how values and their display formats are turned into spreadsheet cells. The first tests
 * cover the pieces separately: number formats, date formats and the day count that spreadsheets
 * use for dates. The cell test then puts them together, from a QVariant and a display format to a
 * kind, a number or text, and a format. The last one covers the names a sheet may have.
 */
#include "platform/sys/sheet_table.h"
#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// A comma anywhere in a section means grouping, so ",0.00" becomes "#,##0.00". Sections are
// handled separately: in "0.00, ;-0.00" only the first is grouped. Quoted text gets double quotes,
// and loose letters are escaped one by one, as in "0 \k\g".
TEST(SheetFormats, NumberFormatsOfDisplayFormats)
{
    const struct {
        const char* display;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"#,##0.00", "#,##0.00"},
        {",0.00", "#,##0.00"},
        {"0.00", "0.00"},
        {"#,##0.00;-#,##0.00", "#,##0.00;-#,##0.00"},
        {"0.00, ;-0.00", "#,##0.00 ;-0.00"},
        {"0.000%", "0.000%"},
        {"'R$ ',0.00", "\"R$ \"#,##0.00"},
        {"00000", "00000"},
        {"0.00E+00", "0.00E+00"},
        {"0 kg", "0 \\k\\g"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sys::spreadsheetNumberFormat(QString::fromUtf8(c.display)), QString::fromUtf8(c.expected))
            << c.display;
}

// Display formats write minutes as "nn", while a spreadsheet uses "mm" and tells them from months
// by the hours or seconds beside them. "ddddd", "c" and "t" are short forms that expand to whole
// formats.
TEST(SheetFormats, DateFormatsOfDisplayFormats)
{
    const struct {
        const char* display;
        const char* expected;
    } cases[] = {
        {"dd/mm/yyyy", "dd/mm/yyyy"},
        {"DD/MM/YYYY", "dd/mm/yyyy"},
        {"dd/mm/yy hh:nn", "dd/mm/yy hh:mm"},
        {"dd/mm/yyyy hh:nn:ss", "dd/mm/yyyy hh:mm:ss"},
        {"hh:nn:ss.zzz", "hh:mm:ss.000"},
        {"mmm/yyyy", "mmm/yyyy"},
        {"ddddd", "dd/mm/yyyy"},
        {"c", "dd/mm/yyyy hh:mm:ss"},
        {"t", "hh:mm"},
        {"h:nn am/pm", "h:mm AM/PM"},
        {"dd 'de' mmmm", "dd \"de\" mmmm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sys::spreadsheetDateFormat(QString::fromUtf8(c.display)), QString::fromUtf8(c.expected)) << c.display;
}

// The spreadsheet calendar counts a 29 February 1900 that never was, as day 60. So 28 February is
// 59 and 1 March is 61, and from there on the serial is the number of days since 30 December 1899.
TEST(SheetFormats, SerialDaysCountTheSpreadsheetsCalendar)
{
    EXPECT_EQ(sys::spreadsheetSerial(QDate(1900, 1, 1).startOfDay()), 1);
    EXPECT_EQ(sys::spreadsheetSerial(QDate(1900, 2, 28).startOfDay()), 59);
    EXPECT_EQ(sys::spreadsheetSerial(QDate(1900, 3, 1).startOfDay()), 61);
    EXPECT_EQ(sys::spreadsheetSerial(QDate(2024, 1, 31).startOfDay()), 45322);
    // The time is the fraction of the day: 18 of 24 hours gives .75.
    EXPECT_DOUBLE_EQ(sys::spreadsheetSerial(QDateTime(QDate(2024, 1, 31), QTime(18, 0))), 45322.75);
    // Dates before the calendar starts have no serial; a negative number says so.
    EXPECT_LT(sys::spreadsheetSerial(QDate(1899, 12, 31).startOfDay()), 0);
}

TEST(SheetFormats, CellsKeepTheValueKind)
{
    sys::SheetCell n = sys::sheetCell(QVariant(1234.5), ",0.00");
    EXPECT_EQ(n.kind, sys::CellKind::Number);
    EXPECT_DOUBLE_EQ(n.number, 1234.5);
    EXPECT_EQ(n.numberFormat, "#,##0.00");

    EXPECT_EQ(sys::sheetCell(QVariant(qlonglong(42)), {}).kind, sys::CellKind::Number);

    sys::SheetCell d = sys::sheetCell(QVariant(QDate(2024, 1, 31)), {});
    EXPECT_EQ(d.kind, sys::CellKind::Date);
    EXPECT_EQ(d.number, 45322);
    EXPECT_EQ(d.numberFormat, "dd/mm/yyyy");

    // Midnight shows the date alone; another time shows both.
    EXPECT_EQ(sys::sheetCell(QVariant(QDateTime(QDate(2024, 1, 31), QTime(0, 0))), {}).numberFormat, "dd/mm/yyyy");
    EXPECT_EQ(sys::sheetCell(QVariant(QDateTime(QDate(2024, 1, 31), QTime(8, 30))), {}).numberFormat,
              "dd/mm/yyyy hh:mm:ss");
    // A display format that is given wins over the default chosen from the time.
    EXPECT_EQ(sys::sheetCell(QVariant(QDateTime(QDate(2024, 1, 31), QTime(8, 30))), "dd/mm/yyyy hh:nn").numberFormat,
              "dd/mm/yyyy hh:mm");

    // A text that looks like a number stays a text.
    sys::SheetCell t = sys::sheetCell(QVariant(QStringLiteral("00123")), {});
    EXPECT_EQ(t.kind, sys::CellKind::Text);
    EXPECT_EQ(t.text, "00123");

    EXPECT_EQ(sys::sheetCell(QVariant(true), {}).kind, sys::CellKind::Boolean);
    EXPECT_EQ(sys::sheetCell(QVariant(), {}).kind, sys::CellKind::Empty);
    // A null string counts as no value, the same as an invalid variant.
    EXPECT_EQ(sys::sheetCell(QVariant(QString()), {}).kind, sys::CellKind::Empty);
    // Too early for a serial, so the date is written out as text, day first.
    EXPECT_EQ(sys::sheetCell(QVariant(QDate(1850, 5, 1)), {}).text, "01/05/1850");
}

TEST(SheetFormats, SheetNamesTheFormatsAccept)
{
    EXPECT_EQ(sys::spreadsheetSheetName("Romaneios 01/2024"), "Romaneios 01_2024");
    // Each refused character becomes one underscore, so "]:" gives two.
    EXPECT_EQ(sys::spreadsheetSheetName("a[b]:c*d?e\\f"), "a_b__c_d_e_f");
    // 31 characters is the longest sheet name Excel takes.
    EXPECT_EQ(sys::spreadsheetSheetName(QString(40, u'x')).size(), 31);
}

} // namespace
