#include "frame/routines/check_digits.h"
#include "frame/routines/conversion_error.h"
#include <gtest/gtest.h>

using namespace frame;

namespace {

// Bank-slip pairs: the 44-digit bar code and its 47-digit typed line. The first two are published
// examples (Banco do Brasil and Bradesco); the others were built by the FEBRABAN rules from the first
// with another value, chosen so that the modulo-11 remainder is 0, 1 and 10 (general digit 1 in all three).
struct Slip {
    const char* barCode;
    const char* typedLine;
};
const Slip slips[] = {
    {"00193373700000001000500940144816060680935031", "00190500954014481606906809350314337370000000100"},
    {"23799755200003700003381260007827139500006330", "23793381286000782713695000063305975520000370000"},
    {"00191373700000001010500940144816060680935031", "00190500954014481606906809350314137370000000101"},
    {"00191373700000001050500940144816060680935031", "00190500954014481606906809350314137370000000105"},
    {"00191373700000001080500940144816060680935031", "00190500954014481606906809350314137370000000108"},
};

QString withDigit(const char* text, int position, int digit)
{
    QString s = QString::fromLatin1(text);
    s[position - 1] = QChar(u'0' + digit);
    return s;
}

QString digitAt(const QString& s, int position) { return s.mid(position - 1, 1); }

} // namespace

TEST(CheckDigits, PublishedBarCodesAndTypedLinesAreValid)
{
    for (const Slip& slip : slips) {
        EXPECT_TRUE(ValidaCodigoBarras(QString::fromLatin1(slip.barCode))) << slip.barCode;
        EXPECT_TRUE(ValidaLinhaDigitavel(QString::fromLatin1(slip.typedLine))) << slip.typedLine;
    }
}

TEST(CheckDigits, EveryOtherGeneralDigitIsRefused)
{
    for (const Slip& slip : slips) {
        const int right = slip.barCode[4] - '0';
        for (int digit = 0; digit <= 9; ++digit) {
            if (digit != right) {
                EXPECT_FALSE(ValidaCodigoBarras(withDigit(slip.barCode, 5, digit))) << slip.barCode << " " << digit;
            }
        }
    }
    // A changed digit elsewhere breaks the sum.
    EXPECT_FALSE(ValidaCodigoBarras(withDigit(slips[0].barCode, 44, 2)));
}

TEST(CheckDigits, RemainderZeroExpectsOne)
{
    // slips[2] has remainder 0: 11 - 0 would be 11; the digit must be 1, not 0.
    EXPECT_TRUE(ValidaCodigoBarras(QString::fromLatin1(slips[2].barCode)));
    EXPECT_FALSE(ValidaCodigoBarras(withDigit(slips[2].barCode, 5, 0)));
}

TEST(CheckDigits, EachTypedLineFieldDigitIsChecked)
{
    for (const Slip& slip : slips) {
        for (int position : {10, 21, 32}) {
            const int right = slip.typedLine[position - 1] - '0';
            EXPECT_FALSE(ValidaLinhaDigitavel(withDigit(slip.typedLine, position, (right + 1) % 10)))
                << slip.typedLine << " at " << position;
        }
    }
}

TEST(CheckDigits, TheTypedLinesGeneralDigitCoversFactorAndAmount)
{
    // Mistypes that keep the three field digits right: only the general digit (position 33) can see them.
    const struct {
        const char* caso;
        int slip, position, digit;
    } casos[] = {
        {"amount 3 700,00 typed 3 800,00", 1, 43, 8}, {"amount 3 700,00 typed 3 701,00", 1, 45, 1},
        {"last cent of 1,00 typed 9", 0, 47, 9},      {"due-date factor off by one", 1, 37, 3},
        {"general digit itself", 1, 33, 6},           {"general digit 1 typed 0", 2, 33, 0},
    };
    for (const auto& caso : casos) {
        const Slip& slip = slips[caso.slip];
        ASSERT_TRUE(ValidaLinhaDigitavel(QString::fromLatin1(slip.typedLine))) << caso.caso;
        const QString mistyped = withDigit(slip.typedLine, caso.position, caso.digit);
        ASSERT_NE(mistyped, QString::fromLatin1(slip.typedLine)) << caso.caso;
        EXPECT_FALSE(ValidaLinhaDigitavel(mistyped)) << caso.caso;
    }
}

TEST(CheckDigits, TypedLineAndBarCodeCarryTheSameDigits)
{
    for (const Slip& slip : slips) {
        const QString bar = QString::fromLatin1(slip.barCode);
        const QString line = QString::fromLatin1(slip.typedLine);
        const QString field1 = line.left(9);
        const QString field2 = line.mid(10, 10);
        const QString field3 = line.mid(21, 10);
        EXPECT_EQ(bar, line.left(4) + digitAt(line, 33) + line.mid(33) + field1.mid(4) + field2 + field3);
        // The field digits are plain modulo-10 digits, the general one a modulo-11 digit.
        EXPECT_EQ(CalculaDV(field1, 10), digitAt(line, 10).toInt());
        EXPECT_EQ(CalculaDV(field2, 10), digitAt(line, 21).toInt());
        EXPECT_EQ(CalculaDV(field3, 10), digitAt(line, 32).toInt());
    }
    // Where the remainder is not 0, 1 or 10 the general digit is CalculaDV's modulo 11 too.
    for (int i : {0, 1}) {
        const QString bar = QString::fromLatin1(slips[i].barCode);
        EXPECT_EQ(CalculaDV(bar.left(4) + bar.mid(5), 11), digitAt(bar, 5).toInt());
    }
}

TEST(CheckDigits, ShortAndLongTexts)
{
    const QString bar = QString::fromLatin1(slips[0].barCode);
    EXPECT_FALSE(ValidaCodigoBarras(bar + QStringLiteral("0")));
    EXPECT_FALSE(ValidaCodigoBarras(QStringLiteral("0019")));
    // Missing positions count as 0: the Bradesco code ends in 0, so its first 43 digits check as well.
    EXPECT_TRUE(ValidaCodigoBarras(QString::fromLatin1(slips[1].barCode).left(43)));
    EXPECT_FALSE(ValidaCodigoBarras(bar.left(43)));
    EXPECT_TRUE(ValidaCodigoBarras(QStringLiteral("00001")));
    const QString line = QString::fromLatin1(slips[0].typedLine);
    EXPECT_FALSE(ValidaLinhaDigitavel(line + QStringLiteral("0")));
    // A cut line: its missing general digit counts as 0, which no bar code has.
    EXPECT_FALSE(ValidaLinhaDigitavel(line.left(32)));
    EXPECT_FALSE(ValidaLinhaDigitavel(line.left(31) + QStringLiteral("9")));
}

TEST(CheckDigits, NonDigitsRaiseAConversionError)
{
    EXPECT_THROW(ValidaCodigoBarras(QStringLiteral("0019337370000000100050094014481606068093503X")), ConversionError);
    EXPECT_THROW(ValidaLinhaDigitavel(QStringLiteral("00190.50095 40144.816069 06809.350314 3 37370000000100")),
                 ConversionError);
    EXPECT_THROW(DVAgenciaContaBradesco(QStringLiteral("12-3")), ConversionError);
}

TEST(CheckDigits, CalculaDVTable)
{
    struct Case {
        const char* numero;
        int modulo;
        int dv;
    };
    const Case cases[] = {
        {"0", 11, 0},       {"6", 11, 0},         // 6 x 2 = 12, remainder 1
        {"5", 11, 1},                             // remainder 10
        {"1", 11, 9},       {"987654321", 11, 6}, // 2+6+12+20+30+42+56+72+18 = 258, remainder 5; weight 9 wraps to 2
        {"1234", 10, 4},                          // 8 + 3 + 4 + 1 = 16
        {"123-4", 10, 4},                         // the hyphen is skipped and does not move the weight
        {"1.2/3 4", 10, 4}, {"9", 10, 1},         // 18 counts 1 + 8
        {"0", 10, 0},       {"", 10, 0},          {"abc", 11, 0}, {"1234", 7, 0}, {"001905009", 10, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculaDV(QString::fromLatin1(c.numero), c.modulo), c.dv) << c.numero << " mod " << c.modulo;
}

TEST(CheckDigits, AccessKeyDigitsOfASignedCTe)
{
    // The Id of a signed CTe 3.00 (its cDV is 8) and the NF-e key it transports.
    const QString cte = QStringLiteral("41171099999999999999570020000024631000000108");
    const QString nfe = QStringLiteral("43160472202112000136550000000010571048440722");
    EXPECT_EQ(CalculaDV(cte.left(43), 11), 8);
    EXPECT_EQ(CalculaDV(nfe.left(43), 11), 2);
    // One more in the last digit adds its weight 2: remainder 3 becomes 5.
    EXPECT_EQ(CalculaDV(cte.left(42) + QStringLiteral("1"), 11), 6);
}

TEST(CheckDigits, DVAgenciaContaBradesco)
{
    struct Case {
        const char* numero;
        const char* dv;
    };
    const Case cases[] = {
        {"1234567", "4"},             // 2+14+18+20+20+18+14 = 106, remainder 7
        {"6", "0"},                   // 12, remainder 1
        {"0", "0"},                   // remainder 0
        {"11", "6"},                  // 3 + 2 = 5
        {"0000011", "6"}, {"3", "5"}, // 6
    };
    for (const Case& c : cases)
        EXPECT_EQ(DVAgenciaContaBradesco(QString::fromLatin1(c.numero)), QString::fromLatin1(c.dv)) << c.numero;
}

TEST(CheckDigits, CPFValido)
{
    struct Case {
        const char* cpf;
        bool valido;
    };
    const Case cases[] = {
        {"12345678909", true},     // remainders 10 and 9: digits 0 and 9
        {"98765432100", true},     // remainders 0 and 1: both digits 0
        {"12345678908", false},    // a wrong second digit
        {"12345678919", false},    // a wrong first digit
        {"11111111111", false},    // one digit repeated, though its digits add up
        {"00000000000", false},    //
        {"1234567890", false},     // ten digits
        {"123456789090", false},   // twelve
        {"1234567890A", false},    // a letter
        {"123.456.789-09", false}, // punctuation
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPFValido(QString::fromLatin1(c.cpf)), c.valido) << c.cpf;
}
