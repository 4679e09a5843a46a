/*
 * Exercises an exact decimal number from text to the database and back: parsing, formatting,
 * arithmetic, rounding, tolerance comparison, then its passage through variants, fields and query
 * parameters. Inputs are built from text by one helper, so no case is blurred by a double before
 * it reaches the code under test. The tests on the plain suite work in memory. The fixture at the
 * end adds a small table to the connection set up by its base class, and its test reads values
 * from that table, then binds the same values as parameters to find their rows again.
 */
#include "db_fixture.h"
#include "platform/db/decimal.h"
#include "platform/db/display_format.h"
#include "platform/db/mem_table.h"
#include "platform/db/query.h"
#include "platform/db/value_conversion.h"

namespace {

// A text that does not parse records a failure without stopping the test, so a mistyped case shows
// up by its text and the remaining cases still run.
db::Decimal dec(const char* text)
{
    db::Decimal d;
    if (!db::Decimal::parse(QString::fromLatin1(text), d))
        ADD_FAILURE() << "not a number: " << text;
    return d;
}

TEST(Decimal, ParsesDecimalCommaOrPoint)
{
    // With a comma present, points are group marks; a single point with no comma is the decimal
    // mark. The places written are kept, so "0,10" gives "0.10", while leading zeros and a plus
    // sign go and an exponent is worked out: "2.5E2" gives "250".
    const std::pair<const char*, const char*> cases[] = {
        {"1.234,56", "1234.56"},
        {"1234,56", "1234.56"},
        {"1234.56", "1234.56"},
        {"-0,125", "-0.125"},
        {" 42 ", "42"},
        {"+7.5", "7.5"},
        {"0,10", "0.10"},
        {"-1.234.567,8", "-1234567.8"},
        {"1e-3", "0.001"},
        {"2.5E2", "250"},
        {"0007", "7"},
        {".5", "0.5"},
        {"12345678901234567890123456789.123456789", "12345678901234567890123456789.123456789"}};
    for (auto [text, expected] : cases)
        EXPECT_EQ(dec(text).toString(), QLatin1String(expected)) << text;
    // Outer spaces were accepted above, yet a space between digits is not. Two points without a
    // comma are refused too, as neither reading fits, and so is an exponent mark with no digits
    // after it.
    for (const char* bad : {"", " ", "abc", "1,2,3", "1.2.3", "--1", "12a", "1e", "-", ",", "1 000", "NaN"}) {
        db::Decimal d;
        EXPECT_FALSE(db::Decimal::parse(QString::fromLatin1(bad), d)) << bad;
    }
    // past 38 digits only decimal places may go, rounded half to even
    EXPECT_EQ(dec("0.123456789012345678901234567890123456785").toString(),
              QLatin1String("0.12345678901234567890123456789012345678"));
    // These are 39 whole digits with no decimal place to give up, so parsing has to fail rather
    // than lose magnitude.
    db::Decimal d;
    EXPECT_FALSE(db::Decimal::parse(QStringLiteral("123456789012345678901234567890123456789"), d));
}

TEST(Decimal, FormatsWithBrazilianSeparators)
{
    // A comma anywhere in the whole part turns grouping on. With three sections the rounded value
    // picks one: 0.001 shows as 0.00 at two places, so it takes the third and prints "zero", and
    // -0.004 likewise loses its sign. The negative section supplies its own marks, so -1234.5
    // gives parentheses and no minus. An empty format drops trailing zeros.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"#,##0.00", "1234.56", "1.234,56"},
        {"#,##0.00", "0", "0,00"},
        {"#,##0.00", "-1234567.891", "-1.234.567,89"},
        {"#,##0.00", "0.005", "0,01"}, // display rounds halves away from zero, as for doubles
        {"#,##0.00", "-0.004", "0,00"},
        {"#,##0.00", "9999999999999.995", "10.000.000.000.000,00"},
        {"#,##0.00", "12345678901234.565", "12.345.678.901.234,57"}, // past a double's digits
        {",0.00", "1234.5", "1.234,50"},
        {"0.##", "2.50", "2,5"},
        {"000", "7", "007"},
        {"#,##0.00;(#,##0.00);zero", "-1234.5", "(1.234,50)"},
        {"#,##0.00;(#,##0.00);zero", "0.001", "zero"},
        {"R$ #,##0.00", "12", "R$ 12,00"},
        {"", "1234.50", "1234,5"}};
    for (auto [format, value, expected] : cases)
        EXPECT_EQ(dec(value).format(QString::fromLatin1(format)), QString::fromUtf8(expected))
            << format << " " << value;
    // within a double's digits both routines agree
    for (const char* v : {"1234.5", "-0.125", "1.005", "2.675", "999999.5", "0.001", "-42"})
        for (const char* f : {",0.00", "#,##0.00", "0.0", "0", "#.##", "0.000E+00"})
            EXPECT_EQ(db::formatDecimal(QString::fromLatin1(f), dec(v)),
                      db::formatFloat(QString::fromLatin1(f), dec(v).toDouble()))
                << f << " " << v;
}

TEST(Decimal, SumsAreExactWhereDoublesAreNot)
{
    // Shows first that doubles do miss this sum, otherwise the exact result below would prove
    // nothing.
    ASSERT_NE(0.1 + 0.2, 0.3);
    EXPECT_EQ(dec("0.1") + dec("0.2"), dec("0.3"));
    db::Decimal sum;
    for (int i = 0; i < 1000; ++i)
        sum += dec("0,01");
    EXPECT_EQ(sum, db::Decimal(10));
    EXPECT_EQ((dec("1.10") - dec("1.1")).sign(), 0);
    EXPECT_EQ((dec("1.5") * dec("1.5")).toString(), QLatin1String("2.25"));
    // A product keeps the places of both factors, zeros included: one place plus two gives three,
    // hence "-1.000" and not "-1".
    EXPECT_EQ((dec("-2.5") * dec("0.40")).toString(), QLatin1String("-1.000"));
    // Four places twice give eight, and the result has 29 digits, more than a 64-bit integer can
    // hold.
    EXPECT_EQ((dec("12345678901.2345") * dec("12345678901.2345")).toString(),
              QLatin1String("152415787532386691205.62399025"));
    EXPECT_EQ(dec("100") - dec("0.01"), dec("99.99"));
    // ordering by value, whatever the places
    EXPECT_EQ(dec("1.50"), dec("1.5"));
    EXPECT_LT(dec("-0.1"), db::Decimal(0));
    EXPECT_LT(dec("-2"), dec("-1.99"));
    // Writing both with the same number of places would take far more than 38 digits, so the
    // comparison must order them without overflowing.
    EXPECT_GT(dec("10000000000000000000000000000000000000"), dec("0.00000000000000000000000000000000000001"));
    // The product needs 40 whole digits; with no decimal places to shed, it must throw instead of
    // wrapping.
    EXPECT_THROW(dec("10000000000000000000000000000000000000") * db::Decimal(100), db::DatabaseError);
    // a double converts through its shortest text
    db::Decimal d;
    ASSERT_TRUE(db::Decimal::fromDouble(0.1, d));
    EXPECT_EQ(d.toString(), QLatin1String("0.1"));
    EXPECT_DOUBLE_EQ(dec("1234.56").toDouble(), 1234.56);
}

TEST(Decimal, RoundsHalfToEven)
{
    // An exact tie goes to the even neighbour: 2.665 to 2.66, 2.675 to 2.68. One digit past the
    // tie decides it, so 2.6651 gives 2.67. Negative places round left of the point (25 at -1
    // gives 20), missing places are padded (5 becomes 5.00), a carry may add a digit (9.995 to
    // 10.00), and a result of zero has no sign.
    const std::tuple<const char*, int, const char*> cases[] = {
        {"2.675", 2, "2.68"},   {"2.665", 2, "2.66"},   {"0.125", 2, "0.12"},   {"0.135", 2, "0.14"},
        {"-2.665", 2, "-2.66"}, {"-0.125", 2, "-0.12"}, {"-0.135", 2, "-0.14"}, {"2.6651", 2, "2.67"},
        {"1.005", 2, "1.00"},   {"1.015", 2, "1.02"},   {"5", 2, "5.00"},       {"0.5", 0, "0"},
        {"1.5", 0, "2"},        {"2.5", 0, "2"},        {"25", -1, "20"},       {"35", -1, "40"},
        {"0.004", 2, "0.00"},   {"-0.005", 2, "0.00"},  {"9.995", 2, "10.00"}};
    for (auto [value, places, expected] : cases)
        EXPECT_EQ(dec(value).rounded(places).toString(), QLatin1String(expected)) << value << " at " << places;
    EXPECT_EQ(dec("2.665").rounded(2, db::Decimal::Rounding::HalfAwayFromZero).toString(), QLatin1String("2.67"));
}

TEST(Decimal, ComparesWithinATolerance)
{
    const db::Decimal cent = dec("0.01");
    // The bound is inclusive: 10.01 and 10 differ by exactly 0.01 and match. The difference is
    // taken across zero as well, so 0.005 and -0.005 match while 0.006 and -0.005, 0.011 apart, do
    // not.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"10.004", "10", true}, {"10.011", "10", false}, {"10.01", "10", true},     {"9.99", "10", true},
        {"-5.005", "-5", true}, {"-5.02", "-5", false},  {"0.005", "-0.005", true}, {"0.006", "-0.005", false}};
    for (auto [a, b, within] : cases) {
        EXPECT_EQ(dec(a).equalsWithin(dec(b), cent), within) << a << " " << b;
        // Swapping the operands must give the same answer.
        EXPECT_EQ(dec(b).equalsWithin(dec(a), cent), within) << b << " " << a;
    }
}

TEST(Decimal, TravelsInVariantsAndNumericFields)
{
    const QVariant v = QVariant::fromValue(dec("1234.50"));
    EXPECT_DOUBLE_EQ(v.toDouble(), 1234.5);
    EXPECT_EQ(db::variantToText(v), QStringLiteral("1234,5"));
    // The fraction is rounded, not cut, and half to even would have given 1234, so this conversion
    // follows a different rule from the default of rounded().
    EXPECT_EQ(db::toFieldType(v, db::FieldType::LargeInt, {}).toLongLong(), 1235);
    EXPECT_EQ(db::toFieldType(v, db::FieldType::Float, {}).typeId(), QMetaType::Double);

    db::MemTable t;
    db::Field& valor = t.addField("VALOR", db::FieldType::Numeric);
    valor.displayFormat = "#,##0.00";
    t.open();
    t.append();
    valor.setAsDecimal(dec("0.1"));
    // Reads the field back and writes the sum; a field that held a double in between would give
    // slightly more than 0.3 and fail the comparison below.
    valor.setAsDecimal(valor.asDecimal() + dec("0.2"));
    t.post();
    EXPECT_EQ(valor.asDecimal(), dec("0.3"));
    EXPECT_EQ(valor.displayText(), QStringLiteral("0,30"));
    EXPECT_EQ(valor.asString(), QStringLiteral("0,3"));
    t.edit();
    valor.setAsString("1.234,565");
    EXPECT_EQ(valor.displayText(), QStringLiteral("1.234,57"));
}

class DecimalDb : public DbTest {
protected:
    void SetUp() override
    {
        // Has to come first, since exec() runs on the connection the base class opens here.
        DbTest::SetUp();
        // The first value fills all 15 digits of the column, the second is a fraction doubles
        // cannot hold, and the third row has only nulls beside its key. Dropping the table first
        // lets each test start from these rows.
        exec("drop table if exists dec_item; create table dec_item (id_item bigint primary key, "
             "valor numeric(15,4), qtd integer); "
             "insert into dec_item values (1, 12345678901.2345, 7), (2, 0.1, 3), (3, null, null)");
    }
};

TEST_F(DecimalDb, ReadsNumericColumnsExactlyAndBindsThemBack)
{
    db::Query q("Q_Dec");
    q.setSql("select id_item, valor, qtd, valor * 3 as triplo from dec_item order by id_item");
    q.open();
    db::Field& valor = q.fieldByName("VALOR");
    EXPECT_EQ(valor.asDecimal().toString(), QLatin1String("12345678901.2345"));
    EXPECT_EQ(q.fieldByName("TRIPLO").asDecimal(), valor.asDecimal() * db::Decimal(3));
    EXPECT_EQ(q.fieldByName("QTD").asDecimal(), db::Decimal(7));
    valor.displayFormat = "#,##0.000";
    EXPECT_EQ(valor.displayText(), QStringLiteral("12.345.678.901,235"));
    // Copied out now because a field reads the current record, and last() below moves to the row
    // of nulls.
    const db::Decimal first = valor.asDecimal();
    const db::Decimal seven = q.fieldByName("QTD").asDecimal() * dec("1.0000"); // integral, 4 places
    q.last();
    // Null reads as zero here, so only isNull() tells it from a stored zero.
    EXPECT_EQ(valor.asDecimal(), db::Decimal()); // null
    EXPECT_TRUE(valor.isNull());

    struct Case {
        const char* where;
        db::Decimal value;
        int expectedId; // 0: no row
    };
    // Binding 3.5 against the integer column must find nothing; cut to 3 it would match row 2. The
    // last case returns row 1 alone because row 2 equals 0.1 exactly and a null never satisfies
    // the comparison.
    const Case cases[] = {{"valor = :V", first, 1},    {"qtd = :V", seven, 1},        {"valor = :V", dec("0.1000"), 2},
                          {"qtd = :V", dec("3.5"), 0}, {"id_item = :V", dec("2"), 2}, {"valor > :V", dec("0.1"), 1}};
    for (const Case& c : cases) {
        db::Query w("Q_Where");
        w.setSql(QStringLiteral("select id_item from dec_item where %1 order by id_item").arg(QLatin1String(c.where)));
        w.paramByName("V").setValue(QVariant::fromValue(c.value));
        w.open();
        if (c.expectedId) {
            ASSERT_EQ(w.recordCount(), 1) << c.where << " " << c.value.toString().toStdString();
            EXPECT_EQ(w.fieldByName("ID_ITEM").asInteger(), c.expectedId) << c.where;
        } else {
            EXPECT_EQ(w.recordCount(), 0) << c.where;
        }
    }
    // the server reads an integral number as an integer whatever holds it, any other as numeric
    const std::pair<QVariant, const char*> types[] = {{QVariant::fromValue(seven), "bigint"},
                                                      {QVariant::fromValue(dec("3.5")), "numeric"},
                                                      {QVariant::fromValue(dec("99999999999999999999")), "numeric"},
                                                      {QVariant(7.0), "bigint"},
                                                      {QVariant(-0.0), "bigint"},
                                                      {QVariant(3.5), "numeric"},
                                                      {QVariant(1e20), "numeric"},
                                                      {QVariant(7), "bigint"}};
    for (const auto& [value, type] : types) {
        const db::Result r = conn->exec("select pg_typeof($1)::text, $1::text", {value});
        EXPECT_EQ(QString::fromUtf8(r.rawValue(0, 0)), QLatin1String(type)) << value.toString().toStdString();
        db::Decimal back;
        ASSERT_TRUE(db::Decimal::parse(QString::fromUtf8(r.rawValue(0, 1)), back));
        db::Decimal sent;
        ASSERT_TRUE(db::toDecimal(value, sent));
        // Compared as decimals and not as texts, because the same value may come back with other
        // places, 7 for 7.0000.
        EXPECT_EQ(back, sent);
    }
}

} // namespace
