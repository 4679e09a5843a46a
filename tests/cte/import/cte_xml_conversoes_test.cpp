// How the texts of an imported CTe become values: each mark's accepted and refused texts.
#include "cte/import/cte_xml_conversoes.h"
#include "frame/routines/conversion_error.h"
#include <gtest/gtest.h>

using namespace cte::conversao;

namespace {

// A text that does not parse records a failure and the test goes on with a default Decimal, so the
// text is streamed into the message to tell which one it was.
db::Decimal dec(const char* text)
{
    db::Decimal d;
    EXPECT_TRUE(db::Decimal::parse(QString::fromLatin1(text), d)) << text;
    return d;
}

TEST(CteXmlConversoes, NumbersAndValues)
{
    struct Caso {
        const char* texto;
        const char* esperado; // nullptr: not a number
    };
    const Caso casos[] = {
        {"6352", "6352"}, {"1234.56", "1234.56"}, {"0.10", "0.1"},    {"-3", "-3"},   {"1500.2500", "1500.25"},
        {"", nullptr},    {"12a", nullptr},       {"1.2.3", nullptr}, {" ", nullptr}, {"1e3", nullptr},
    };
    // Each text goes through all four functions. A number gives the same value in each of them;
    // for the refused ones, blank and "1e3" included, N and V throw while N0 and V0 give zero.
    for (const Caso& c : casos) {
        const QString t = QString::fromLatin1(c.texto);
        if (c.esperado) {
            EXPECT_EQ(N(t), dec(c.esperado)) << c.texto;
            EXPECT_EQ(V(t), dec(c.esperado)) << c.texto;
            EXPECT_EQ(N0(t), dec(c.esperado)) << c.texto;
            EXPECT_EQ(V0(t), dec(c.esperado)) << c.texto;
        } else {
            EXPECT_THROW(N(t, QStringLiteral("infCte/ide/CFOP")), frame::ConversionError) << c.texto;
            EXPECT_THROW(V(t), frame::ConversionError) << c.texto;
            EXPECT_TRUE(N0(t).isZero()) << c.texto;
            EXPECT_TRUE(V0(t).isZero()) << c.texto;
        }
    }
    // 1234.56 is exact, not the double next to it.
    EXPECT_EQ(V(QStringLiteral("1234.56")).toString(), QStringLiteral("1234.56"));
    // V has to throw here, and its message has to name the path passed as second argument.
    // ADD_FAILURE is reached when nothing was thrown, which would otherwise pass unnoticed.
    try {
        V(QString(), QStringLiteral("infCte/vPrest/vRec"));
        ADD_FAILURE();
    } catch (const frame::ConversionError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("infCte/vPrest/vRec"))) << e.message().toStdString();
    }
}

TEST(CteXmlConversoes, DatesDropTimeAndZone)
{
    EXPECT_EQ(D(QStringLiteral("2019-03-05T10:20:30-03:00")), QDate(2019, 3, 5));
    EXPECT_EQ(D(QStringLiteral("2024-01-31")), QDate(2024, 1, 31));
    // The offset is dropped, not applied: 23:59:59+02:00 stays 23:59:59 on the 5th. Converting it
    // to another zone would move the hour and could move the day.
    EXPECT_EQ(DT(QStringLiteral("2019-03-05T10:20:30-03:00")), QDateTime(QDate(2019, 3, 5), QTime(10, 20, 30)));
    EXPECT_EQ(DT(QStringLiteral("2019-03-05T23:59:59+02:00")), QDateTime(QDate(2019, 3, 5), QTime(23, 59, 59)));
    for (const char* ruim : {"", "2019-02-30", "05/03/2019", "ontem"}) {
        EXPECT_THROW(D(QString::fromLatin1(ruim)), frame::ConversionError) << ruim;
        EXPECT_THROW(DT(QString::fromLatin1(ruim)), frame::ConversionError) << ruim;
    }
    EXPECT_THROW(DT(QStringLiteral("2019-03-05")), frame::ConversionError); // no time
}

TEST(CteXmlConversoes, PostalCodesAndCuts)
{
    // The hyphen goes after the fifth digit once there are seven or eight: 1330820 becomes
    // 13308-20, while the six digits of 790020 come back unchanged.
    const std::pair<const char*, const char*> casos[] = {
        {"79002000", "79002-000"}, {"1330820", "13308-20"}, {"790020", "790020"}, {"7900", "7900"}, {"", ""},
    };
    for (const auto& [texto, esperado] : casos)
        EXPECT_EQ(CEP(QString::fromLatin1(texto)), QString::fromLatin1(esperado)) << texto;
    // The number is a maximum length, so a shorter text comes back whole and unpadded.
    EXPECT_EQ(T(QStringLiteral("123456789"), 2), QStringLiteral("12"));
    EXPECT_EQ(T(QStringLiteral("12"), 9), QStringLiteral("12"));
}

} // namespace
