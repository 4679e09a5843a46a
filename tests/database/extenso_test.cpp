// Amounts in words (talmo.extenso), against words written by hand.
#include "tests/database/raw_connection.h"
#include <gtest/gtest.h>

namespace {

TEST(Extenso, AmountsInWords)
{
    tests::RawConnection conn;
    // Points to keep: "de" stands before "reais" after round millions and billions, but not in
    // 1500000; zero reais are left out, so 0.75 names only the centavos; 0 and 1000000000000 give
    // an empty text, with 999999999999.99 as the largest amount spelled here.
    const struct {
        const char* valor;
        const char* esperado;
    } casos[] = {
        {"1.00", "um real"},
        {"2.50", "dois reais e cinquenta centavos"},
        {"0.75", "setenta e cinco centavos"},
        {"0.01", "um centavo"},
        {"1000000.00", "um milhão de reais"},
        {"100", "cem reais"},
        {"101", "cento e um reais"},
        {"1001", "um mil e um reais"},
        {"1234", "um mil, duzentos e trinta e quatro reais"},
        {"1300", "um mil e trezentos reais"},
        {"2000000.50", "dois milhões de reais e cinquenta centavos"},
        {"3000000000", "três bilhões de reais"},
        {"1500000", "um milhão, quinhentos mil reais"},
        {"16.16", "dezesseis reais e dezesseis centavos"},
        {"999999999999.99",
         "novecentos e noventa e nove bilhões, novecentos e noventa e nove milhões, novecentos e noventa e nove mil, "
         "novecentos e noventa e nove reais e noventa e nove centavos"},
        {"0", ""},
        {"1000000000000", ""},
    };
    // The amount is bound as text and cast to numeric, so its decimals arrive exactly, without
    // passing through a binary floating-point number.
    for (const auto& c : casos)
        EXPECT_EQ(conn.value(QStringLiteral("select talmo.extenso($1::numeric)"), {QString::fromLatin1(c.valor)}),
                  QString::fromUtf8(c.esperado))
            << c.valor;
    // A plain number: the four names are single blanks.
    EXPECT_EQ(conn.value(QStringLiteral("select talmo.extenso(5, ' ', ' ', ' ', ' ')")), QStringLiteral("cinco  "));
    // Blank names still take their place: the result ends in two blanks, and the comparison counts
    // them.
    EXPECT_EQ(conn.value(QStringLiteral("select talmo.extenso(2026, ' ', ' ', ' ', ' ')")),
              QStringLiteral("dois mil e vinte e seis  "));
}

} // namespace
