/*
 * Checks how values become Brazilian-style text and how typed text becomes values again. Number
 * patterns run as a parameterised table, one test per row, and date patterns as a loop over pairs.
 * An in-memory table then shows which of a field's texts follow its display format and which do
 * not. The last tests compare the plain conversions with Qt's own formatting over long ranges,
 * after tables of edge cases.
 */
#include "platform/db/display_format.h"
#include "platform/db/field.h"
#include "platform/db/mem_table.h"
#include "platform/db/value_conversion.h"
#include <gtest/gtest.h>

namespace {

// The pointers refer to string literals, so the copies the test framework keeps stay valid for the
// whole run.
struct FloatCase {
    const char* format;
    double value;
    const char* expected;
};

class FormatFloat : public ::testing::TestWithParam<FloatCase> { };

TEST_P(FormatFloat, DelphiRules)
{
    const FloatCase& c = GetParam();
    // The message carries the pattern and value because the generated test names hold only an
    // index.
    EXPECT_EQ(db::formatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected))
        << c.format << " " << c.value;
}

// In "0.00, ;-0.00" the comma groups the first section only and the space after it is printed.
// Digits beyond the pattern's zeros are kept (1234 under "000"), while "#.##" omits a zero whole
// part. 1.005 gives 1,01 although the nearest double lies just below it, so rounding goes by the
// decimal digits. A percent sign is plain text and does not multiply by 100.
INSTANTIATE_TEST_SUITE_P(
    Formats, FormatFloat,
    ::testing::Values(FloatCase{",0.00", 1234.5, "1.234,50"}, FloatCase{",0.00", 0, "0,00"},
                      FloatCase{",0.00", -1234567.891, "-1.234.567,89"}, FloatCase{"#,##0.00", 1234.5, "1.234,50"},
                      FloatCase{"#,##0.00", 0.5, "0,50"}, FloatCase{"0.00, ;-0.00", 1234.5, "1.234,50 "},
                      FloatCase{"0.00, ;-0.00", -5, "-5,00"}, FloatCase{"000", 7, "007"},
                      FloatCase{"000", 1234, "1234"}, FloatCase{"0.##", 2.5, "2,5"}, FloatCase{"0.##", 2, "2"},
                      FloatCase{"#.##", 0.5, ",5"}, FloatCase{"0.00", 1.005, "1,01"}, FloatCase{"0.00", 2.675, "2,68"},
                      FloatCase{"0", -0.4, "0"}, FloatCase{"0.0", 9.96, "10,0"},
                      FloatCase{"#,##0.00;(#,##0.00);zero", -1234.5, "(1.234,50)"},
                      FloatCase{"#,##0.00;(#,##0.00);zero", 0.001, "zero"}, FloatCase{"R$ #,##0.00", 12, "R$ 12,00"},
                      FloatCase{"0.00 %", 12.3456, "12,35 %"}, FloatCase{"'Total:' 0", 3, "Total: 3"},
                      FloatCase{"0.000E+00", 12345, "1,235E+04"}, FloatCase{"#,##0", 999999.5, "1.000.000"},
                      FloatCase{"", 1234.5, "1234,5"}));

TEST(FormatDateTime, DelphiTokens)
{
    // Single-digit day, month, minute and second, and 45 milliseconds, make missing or extra
    // padding visible.
    const QDateTime dt(QDate(2024, 3, 5), QTime(14, 7, 9, 45));
    // "mm" means the month unless it follows the hours, where it means minutes; "dd/mm/yyyy hh:mm"
    // uses both readings. "am/pm" switches the hour to twelve-hour form, so 14 becomes 2, and
    // quoted text is copied as it stands.
    const std::pair<const char*, const char*> cases[] = {{"dd/mm/yyyy", "05/03/2024"},
                                                         {"d/m/yy", "5/3/24"},
                                                         {"dd/mm/yyyy hh:nn:ss", "05/03/2024 14:07:09"},
                                                         {"hh:mm", "14:07"},
                                                         {"dd/mm/yyyy hh:mm", "05/03/2024 14:07"},
                                                         {"mmmm 'de' yyyy", "março de 2024"},
                                                         {"ddd, dd mmm", "ter, 05 mar"},
                                                         {"yyyymmdd", "20240305"},
                                                         {"hh:nn:ss.zzz", "14:07:09.045"},
                                                         {"h:nn am/pm", "2:07 pm"},
                                                         {"mm/yyyy", "03/2024"}};
    for (auto [f, e] : cases)
        EXPECT_EQ(db::formatDateTime(QString::fromUtf8(f), dt), QString::fromUtf8(e)) << f;
    // An invalid date gives an empty text, not a pattern filled with zeros.
    EXPECT_EQ(db::formatDateTime("dd/mm/yyyy", QDateTime()), QString());
}

TEST(FieldText, DisplayAndEditTextFollowTheFormats)
{
    db::MemTable t;
    // These references are used after more fields are added and the table is opened, so the table
    // must keep its fields in place.
    db::Field& valor = t.addField("VALOR", db::FieldType::Numeric);
    db::Field& data = t.addField("DATA", db::FieldType::DateTime);
    db::Field& ativo = t.addField("ATIVO", db::FieldType::Boolean);
    valor.displayFormat = ",0.00";
    data.displayFormat = "dd/mm/yyyy";
    t.open();
    t.append();
    valor.setAsFloat(1234.5);
    data.setAsDateTime(QDateTime(QDate(2024, 12, 15), QTime(8, 30)));
    ativo.setAsBoolean(true);
    t.post();
    EXPECT_EQ(valor.displayText(), QStringLiteral("1.234,50"));
    // The editing text ignores the display format: no grouping and no padded places, so the user
    // edits the plain value.
    EXPECT_EQ(valor.text(), QStringLiteral("1234,5"));
    EXPECT_EQ(valor.asString(), QStringLiteral("1234,5"));
    EXPECT_EQ(data.displayText(), QStringLiteral("15/12/2024"));
    // The display format hides the time from view only; the stored value keeps it, and asString()
    // shows it.
    EXPECT_EQ(data.asString(), QStringLiteral("15/12/2024 08:30:00"));
    EXPECT_EQ(ativo.asString(), QStringLiteral("True"));
    // The handler receives the text already formatted and changes it in place. The flag is true
    // for displayText() and false for text(), so the prefix stays out of what is edited.
    valor.onGetText = [](db::Field& f, QString& text, bool display) {
        if (display)
            text = "R$ " + text;
    };
    EXPECT_EQ(valor.displayText(), QStringLiteral("R$ 1.234,50"));
    EXPECT_EQ(valor.text(), QStringLiteral("1234,5"));
    t.edit();
    valor.clear();
    // The handler runs for a null too: the value formats to an empty text and only the prefix is
    // left.
    EXPECT_EQ(valor.displayText(), QStringLiteral("R$ "));
    EXPECT_EQ(valor.asFloat(), 0.0);
    t.cancel();
}

TEST(ValueConversion, TextsFromUsers)
{
    double d = 0;
    EXPECT_TRUE(db::parseNumber("1.234,56", d));
    EXPECT_DOUBLE_EQ(d, 1234.56);
    EXPECT_TRUE(db::parseNumber("-0,5", d));
    EXPECT_DOUBLE_EQ(d, -0.5);
    EXPECT_TRUE(db::parseNumber("12.5", d));
    EXPECT_DOUBLE_EQ(d, 12.5);
    EXPECT_FALSE(db::parseNumber("12a", d));
    // With slashes the day comes first, with dashes the year; a missing time means midnight.
    EXPECT_EQ(db::parseDateTime("05/03/2024"), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_EQ(db::parseDateTime("2024-03-05 10:20:30"), QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
    // A day the month does not have is refused, not carried over into March.
    EXPECT_FALSE(db::parseDateTime("31/02/2024").isValid());
    EXPECT_EQ(db::floatToString(1e20), QStringLiteral("1E20"));
    EXPECT_EQ(db::floatToString(0.1), QStringLiteral("0,1"));
}

// Whole numbers are written as their digits, as the general form writes them; the rest as before.
TEST(ValueConversion, WholeNumbersAndFractionsAsTexts)
{
    // Fifteen digits are the limit: 999999999999999 is written out, 1e15 needs a sixteenth and
    // turns to exponent form. The last value is the largest double that still has a fraction; cut
    // to fifteen digits, it must not pass for a whole number. Negative zero loses its sign.
    const struct {
        double value;
        const char* text;
    } cases[] = {{57, "57"},
                 {-3, "-3"},
                 {0, "0"},
                 {-0.0, "0"},
                 {999999999999999, "999999999999999"},
                 {-999999999999999, "-999999999999999"},
                 {1e15, "1E15"},
                 {2.5, "2,5"},
                 {-1234.75, "-1234,75"},
                 {4503599627370495.5, "4,5035996273705E15"}};
    for (const auto& c : cases)
        EXPECT_EQ(db::floatToString(c.value), QString::fromLatin1(c.text)) << c.value;
    // Halves are exact in binary, so the steps build up no error and every second value is truly
    // whole.
    for (double v = -5000; v <= 5000; v += 0.5) // every whole number and half of a range, against the general form
        EXPECT_EQ(db::floatToString(v), QString::number(v, 'g', 15).replace(u'.', u',')) << v;
}

// Dates and times as the lists show them: "dd/MM/yyyy", the time after it unless it is midnight.
TEST(ValueConversion, DatesAndTimesAsTexts)
{
    EXPECT_EQ(db::variantToText(QDate(2024, 3, 5)), QStringLiteral("05/03/2024"));
    EXPECT_EQ(db::variantToText(QDateTime(QDate(2024, 3, 5), QTime(0, 0))), QStringLiteral("05/03/2024"));
    // Milliseconds are dropped, not rounded; rounding 58.999 would carry the time into the next
    // minute's doorstep at 59.
    EXPECT_EQ(db::variantToText(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58, 999))),
              QStringLiteral("31/12/2024 23:59:58"));
    // The year is padded to four digits.
    EXPECT_EQ(db::variantToText(QDate(999, 1, 2)), QStringLiteral("02/01/0999"));
    EXPECT_EQ(db::variantToText(QDate()), QString());
    // days of two centuries and times of a day, against Qt's own formatting of the same patterns
    for (QDate d(1950, 1, 1); d.year() < 2150; d = d.addDays(37)) {
        // Ties a different time to each day of the year; the largest offset, 366 * 233 = 85278
        // seconds, is still short of the 86400 in a day, so the time never wraps.
        const QDateTime t(d, QTime(0, 0).addSecs(d.dayOfYear() * 233));
        EXPECT_EQ(db::variantToText(d), d.toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_EQ(db::dateTimeToString(t), t.time() == QTime(0, 0) ? t.toString(QStringLiteral("dd/MM/yyyy"))
                                                                   : t.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    }
}

} // namespace
