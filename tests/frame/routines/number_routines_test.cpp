/*
 * Fixes the results of the numeric and variant helpers at their edges: rounding, padding to
 * fifteen digits, reading numbers from text, splitting a date, replacing nulls and choosing by a
 * condition. Most cases are a direct call compared with a literal. Reading numbers depends on a
 * locale, which is either passed in or taken from the process default, and the test of the default
 * changes that shared state and has to put it back. Text that is not a number yields the fallback
 * of the caller, whereas a condition that cannot be converted raises ConversionError.
 */
#include "frame/routines/conversion_error.h"
#include "frame/routines/number_routines.h"
#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace frame;

TEST(Arredonda, HalvesGoToTheEvenNeighbourOfTheDecimalValue)
{
    // casas is the number of decimal places to keep, and esperado has to be hit exactly.
    struct Case {
        double valor;
        int casas;
        double esperado;
    };
    // On a tie the last kept digit decides: 0.125 lies between 0.12 and 0.13 and goes to the even
    // 2, while 0.375 goes to 0.38. With 9.995 the kept digit 9 is odd, so it goes up and carries
    // to 10.00. In the same way 0.005 falls to 0, but 0.0051 is past the half and gives 0.01.
    const Case cases[] = {
        {2.5, 0, 2.0},
        {3.5, 0, 4.0},
        {0.5, 0, 0.0},
        {1.5, 0, 2.0},
        {0.125, 2, 0.12},
        {0.375, 2, 0.38},
        {-2.5, 0, -2.0},
        {-3.5, 0, -4.0},
        {-0.125, 2, -0.12},
        {-0.375, 2, -0.38},
        // Binary doubles just below the half: the decimal the user typed is a half all the same.
        {1.005, 2, 1.0},  // 1.00499999999999989...: half, 0 is even
        {1.015, 2, 1.02}, // 1.01499999999999990...: half, 1 is odd
        {2.675, 2, 2.68}, // 2.67499999999999982...: half, 7 is odd
        {-2.675, 2, -2.68},
        {1.025, 2, 1.02},
        {0.285, 2, 0.28},
        {0.15, 1, 0.2},
        {0.25, 1, 0.2},
        {0.35, 1, 0.4},
        {8.345, 2, 8.34},
        // Not halves.
        {123.456, 2, 123.46},
        {123.454, 2, 123.45},
        {-123.456, 2, -123.46},
        {2.6750000001, 2, 2.68},
        {2.6749999, 2, 2.67},
        {0.1 + 0.2, 2, 0.3},
        {1.23456789e-5, 8, 1.235e-5},
        // Carry into a new digit.
        {9.995, 2, 10.0},
        {999.5, 0, 1000.0},
        {0.0049, 2, 0.0},
        {0.005, 2, 0.0},
        {0.0051, 2, 0.01},
        {0.00009, 2, 0.0},
        // Nothing to round.
        {12.5, 2, 12.5},
        {0.1, 255, 0.1},
        {1e20, 2, 1e20},
        {123456789012.345, 2, 123456789012.34},
        {7.0, 0, 7.0},
    };
    // The comparison has no tolerance: the result must be the very double that the literal
    // denotes, so a rounding that leaves an error in the last bit fails.
    for (const Case& c : cases)
        EXPECT_EQ(Arredonda(c.valor, c.casas), c.esperado) << c.valor << " to " << c.casas;
}

TEST(Arredonda, ZeroResultIsPositiveAndNonFiniteValuesPassThrough)
{
    // -0.0 == 0.0 holds, so an equality check would miss a negative zero and the sign bit is
    // tested instead.
    EXPECT_FALSE(std::signbit(Arredonda(-0.001, 2)));
    EXPECT_FALSE(std::signbit(Arredonda(-0.4, 0)));
    // NaN is unequal to itself, so EXPECT_EQ cannot be used for it.
    EXPECT_TRUE(std::isnan(Arredonda(std::numeric_limits<double>::quiet_NaN(), 2)));
    EXPECT_EQ(Arredonda(std::numeric_limits<double>::infinity(), 2), std::numeric_limits<double>::infinity());
}

TEST(NumberRoutines, NumeroQuinzeDigitos)
{
    // The digits are kept and zeros are put in front: six digits get nine zeros.
    EXPECT_EQ(NumeroQuinzeDigitos(QStringLiteral("12.345-6")), QStringLiteral("000000000123456"));
    EXPECT_EQ(NumeroQuinzeDigitos(QStringLiteral("00042")), QStringLiteral("000000000000042"));
    EXPECT_EQ(NumeroQuinzeDigitos(QStringLiteral("sem número")), QStringLiteral("000000000000000"));
    // Sixteen digits come back whole. Fifteen is a minimum width, and nothing is cut off.
    EXPECT_EQ(NumeroQuinzeDigitos(QStringLiteral("1234567890123456")), QStringLiteral("1234567890123456"));
}

TEST(NumberRoutines, TextoParaValorReadsBrazilianNumbersOnlyUnderCommaDecimals)
{
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    // The points are dropped as thousands separators and the comma marks the decimals: 1.234,56
    // becomes 1234.56. The second argument is returned when the text cannot be read.
    EXPECT_EQ(TextoParaValor(QStringLiteral("1.234,56"), -1, brasil), 1234.56);
    EXPECT_EQ(TextoParaValor(QStringLiteral("-0,5"), -1, brasil), -0.5);
    EXPECT_EQ(TextoParaValor(QStringLiteral(" 12 "), -1, brasil), 12.0);
    EXPECT_EQ(TextoParaValor(QStringLiteral("1.2.3"), -1, brasil), 123.0); // every point goes
    EXPECT_EQ(TextoParaValor(QStringLiteral("abc"), -1, brasil), -1.0);
    EXPECT_EQ(TextoParaValor(QString(), 7.5, brasil), 7.5);
    // A second comma makes the text unreadable, so the fallback 9 comes back and not a partial
    // number.
    EXPECT_EQ(TextoParaValor(QStringLiteral("1,2,3"), 9, brasil), 9.0);

    const QLocale usa(QLocale::English, QLocale::UnitedStates);
    // Under a locale with a decimal point even a plain 1.5 gives the fallback. The value -1 cannot
    // be confused with 1.5, nor with the 15 that dropping the point would give.
    EXPECT_EQ(TextoParaValor(QStringLiteral("1.5"), -1, usa), -1.0);
    EXPECT_EQ(TextoParaValor(QStringLiteral("1,5"), -1, usa), -1.0);
}

TEST(NumberRoutines, TextoParaValorUsesTheProcessSettings)
{
    // A default-constructed QLocale is a copy of the current default, kept here for restoring.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const double brasil = TextoParaValor(QStringLiteral("2.500,25"), 0);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const double usa = TextoParaValor(QStringLiteral("2.500,25"), 0);
    // Restored as soon as both values are read, because later tests in the process would otherwise
    // run under the US locale.
    QLocale::setDefault(previous);
    EXPECT_EQ(brasil, 2500.25);
    EXPECT_EQ(usa, 0.0);
}

TEST(NumberRoutines, DecompoeDataHora)
{
    // The seven parts are all different, so two swapped fields cannot go unnoticed. The date is a
    // leap day.
    const DataHoraDecomposta p = DecompoeDataHora(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7, 123)));
    EXPECT_EQ(p.Ano, 2024);
    EXPECT_EQ(p.Mes, 2);
    EXPECT_EQ(p.Dia, 29);
    EXPECT_EQ(p.Hora, 13);
    EXPECT_EQ(p.Minuto, 45);
    EXPECT_EQ(p.Segundo, 7);
    EXPECT_EQ(p.Milissegundo, 123);
    // An invalid date and time is accepted and yields zeros, with no exception.
    const DataHoraDecomposta none = DecompoeDataHora(QDateTime());
    EXPECT_EQ(none.Ano, 0);
    EXPECT_EQ(none.Dia, 0);
}

TEST(NumberRoutines, NvlVariantTreatsAnEmptyTextAsNull)
{
    const QVariant zero(0);
    // An invalid variant, a null text, an empty text and a null pointer all count as null here.
    EXPECT_EQ(NvlVariant(QVariant(), zero), zero);
    EXPECT_EQ(NvlVariant(QVariant(QString()), zero), zero);
    EXPECT_EQ(NvlVariant(QVariant(QStringLiteral("")), zero), zero);
    EXPECT_EQ(NvlVariant(QVariant::fromValue(nullptr), zero), zero);
    // Zero is a value, not a null, so the replacement 5 is not taken.
    EXPECT_EQ(NvlVariant(QVariant(0.0), QVariant(5)), QVariant(0.0));
    // A single blank is kept: the text is not trimmed before the test for emptiness.
    EXPECT_EQ(NvlVariant(QVariant(QStringLiteral(" ")), zero), QVariant(QStringLiteral(" ")));
    EXPECT_EQ(NvlVariant(QVariant(12.5), zero), QVariant(12.5));
}

TEST(NumberRoutines, IifVariantConvertsTheConditionOrRaises)
{
    const QVariant a(QStringLiteral("a"));
    const QVariant b(QStringLiteral("b"));
    EXPECT_EQ(IifVariant(true, a, b), a);
    EXPECT_EQ(IifVariant(false, a, b), b);
    EXPECT_EQ(IifVariant(1, a, b), a);
    EXPECT_EQ(IifVariant(0, a, b), b);
    // Any sign will do for a number, as only zero counts as false.
    EXPECT_EQ(IifVariant(-2.5, a, b), a);
    // The words are read in any case, and the text 0 below is read as a number.
    EXPECT_EQ(IifVariant(QStringLiteral("True"), a, b), a);
    EXPECT_EQ(IifVariant(QStringLiteral("false"), a, b), b);
    EXPECT_EQ(IifVariant(QStringLiteral("0"), a, b), b);
    // A null, an unknown word and a date have no truth value. They raise an error and do not
    // quietly select b.
    EXPECT_THROW(IifVariant(QVariant(), a, b), ConversionError);
    EXPECT_THROW(IifVariant(QStringLiteral("talvez"), a, b), ConversionError);
    EXPECT_THROW(IifVariant(QDate(2024, 1, 1), a, b), ConversionError);
}
