/*
 * Pins the text and check-digit routines that the slip fields are built from, each against a
 * result worked out beforehand. One table holds a label, a call and the expected text per case,
 * and a single loop runs them. Two further tests cover what a table of results cannot: input that
 * must be refused, and the single-character length of the modulo 11 digit over many numbers.
 */
#include "finance/slips/engine/boleto_texto.h"
#include "frame/routines/conversion_error.h"
#include <functional>
#include <gtest/gtest.h>

using namespace finance::slips;
using namespace Qt::StringLiterals;

namespace {

// The call is stored as a function so that routines with different parameters fit in one table; it
// runs only when the loop reaches its case.
struct CasoRotina {
    const char* nome;
    std::function<QString()> chamada;
    QString esperado;
};

} // namespace

TEST(BoletoTexto, RoutinesGiveThePublishedResults)
{
    // In AjustarCampo, true pads on the right and keeps the first characters, false pads on the
    // left and keeps the last ones. DigitoModulo10 weighs 2, 1, 2... from the right and adds the
    // digits of each product: "01230" gives 0+3+4+1+0 = 8, so 10-8 = 2. The last argument of the
    // modulo 11 routines chooses the bare remainder (true) or the digit (false).
    // DigitoModulo11Variante differs at remainder 0, where it gives 1 and not 0. In a mask, ";0;"
    // takes text without literals and ";1;" text that already has them, and the last part fills
    // empty places.
    const CasoRotina casos[] = {
        {"AjustarCampo accents right", [] { return AjustarCampo(u"ação"_s, 6, true, u' '); }, u"ACAO  "_s},
        {"AjustarCampo keeps the right end", [] { return AjustarCampo(u"12345"_s, 3, false, u'0'); }, u"345"_s},
        {"AjustarCampo non-alphanumeric fill", [] { return AjustarCampo(u"7"_s, 3, false, u'*'); }, u"  7"_s},
        {"AjustarCampo trims and upper-cases", [] { return AjustarCampo(u"  ab "_s, 4, true, u'x'); }, u"ABXX"_s},
        {"AjustarCampo question mark and symbols", [] { return AjustarCampo(u"a?b§"_s, 4, true, u' '); }, u"A B "_s},
        {"AjustarCampo right keeps the first", [] { return AjustarCampo(u"ABCDEF"_s, 3, true, u' '); }, u"ABC"_s},
        {"SemZerosEsquerda 000", [] { return SemZerosEsquerda(u"000"_s); }, QString()},
        {"SemZerosEsquerda 00120", [] { return SemZerosEsquerda(u"00120"_s); }, u"120"_s},
        {"SemZerosEsquerda sign", [] { return SemZerosEsquerda(u"00-5"_s); }, u"-5"_s},
        {"DigitoModulo10 0", [] { return DigitoModulo10(u"0"_s); }, u"0"_s},
        {"DigitoModulo10 01230", [] { return DigitoModulo10(u"01230"_s); }, u"2"_s},
        {"DigitoModulo10 0019", [] { return DigitoModulo10(u"0019"_s); }, u"0"_s},
        {"DigitoModulo10 5", [] { return DigitoModulo10(u"5"_s); }, u"9"_s},
        // 2*2 + 7*3 ... remainders by hand: "261533" weights 7,6,5,4,3,2 -> 14+36+5+20+9+6 = 90, 90 mod 11 = 2
        {"DigitoModulo11 remainder", [] { return DigitoModulo11(u"261533"_s, 9, true); }, u"2"_s},
        {"DigitoModulo11 digit", [] { return DigitoModulo11(u"261533"_s, 9, false); }, u"9"_s},
        // "5": 5*2 = 10, remainder 10 -> digit 1; "6": 12 mod 11 = 1 -> 0; "0" -> 0
        {"DigitoModulo11 remainder 10", [] { return DigitoModulo11(u"5"_s, 9, false); }, u"1"_s},
        {"DigitoModulo11 remainder 1", [] { return DigitoModulo11(u"6"_s, 9, false); }, u"0"_s},
        {"DigitoModulo11 remainder 0", [] { return DigitoModulo11(u"0"_s, 9, false); }, u"0"_s},
        // weights wrap after the highest: "11111111" with 7 -> 2+3+4+5+6+7+2+3 = 32, mod 11 = 10
        {"DigitoModulo11 weight wraps", [] { return DigitoModulo11(u"11111111"_s, 7, true); }, u"10"_s},
        {"DigitoModulo11Variante remainder 0", [] { return DigitoModulo11Variante(u"0"_s, 9, false); }, u"1"_s},
        {"DigitoModulo11Variante remainder 1", [] { return DigitoModulo11Variante(u"6"_s, 9, false); }, u"0"_s},
        {"DigitoModulo11Variante remainder 2", [] { return DigitoModulo11Variante(u"261533"_s, 9, false); }, u"9"_s},
        // 0*9 + 1*1 + 2*9 + 3*7 + 4*3 = 52 -> 2
        {"DigitoPesos1973", [] { return DigitoPesos1973(u"91234"_s); }, u"2"_s},
        {"AplicarMascara CPF right-aligned",
         [] { return AplicarMascara(u"!###\\.###\\.###\\.###\\-##;0; "_s, u"12345678901"_s); }, u"123.456.789-01"_s},
        {"AplicarMascara CNPJ",
         [] { return AplicarMascara(u"!##\\.###\\.###\\/####\\-##;0; "_s, u"12345678000190"_s); },
         u"12.345.678/0001-90"_s},
        {"AplicarMascara CEP", [] { return AplicarMascara(u"#####\\-###;0; "_s, u"01310100"_s); }, u"01310-100"_s},
        {"AplicarMascara short CEP blanks", [] { return AplicarMascara(u"#####\\-###;0; "_s, u"0131"_s); },
         u"0131 -   "_s},
        {"AplicarMascara longer text cut", [] { return AplicarMascara(u"#####\\-##;0; "_s, u"01310100"_s); },
         u"01310-10"_s},
        {"AplicarMascara literal in front", [] { return AplicarMascara(u"(##) ####;0; "_s, u"119999"_s); },
         u"(11) 9999"_s},
        {"AplicarMascara with literals", [] { return AplicarMascara(u"#####-##;1;_"_s, u"01310-1"_s); }, u"01310-1_"_s},
    };
    // The label goes into the failure text, as the two compared strings alone would not tell which
    // case broke.
    for (const CasoRotina& c : casos)
        EXPECT_EQ(c.chamada(), c.esperado) << c.nome;
}

// A letter, a blank inside the number and a sign are all refused with an exception instead of
// being skipped or counted as zero.
TEST(BoletoTexto, DigitRoutinesRefuseNonDigits)
{
    EXPECT_THROW(DigitoModulo10(u"12A"_s), frame::ConversionError);
    EXPECT_THROW(DigitoModulo11(u"1 2"_s, 9, false), frame::ConversionError);
    EXPECT_THROW(DigitoModulo11Variante(u"-1"_s, 9, false), frame::ConversionError);
    EXPECT_THROW(DigitoPesos1973(u"X123"_s), frame::ConversionError);
}

TEST(BoletoTexto, Modulo11NeverGivesTenOrEleven)
{
    // The factor spreads the numbers from "0" to "15830081", so that short and long inputs meet
    // many remainders. Subtracting remainders 0 and 1 from 11 would give 11 and 10, and two
    // characters would push a fixed-width field out of place.
    for (int i = 0; i < 2000; ++i) {
        const QString d = DigitoModulo11(QString::number(i * 7919), 9, false);
        // ASSERT leaves the test at the first bad number instead of reporting up to 2000 failures.
        ASSERT_EQ(d.size(), 1) << i;
    }
}
