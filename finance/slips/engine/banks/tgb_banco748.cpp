/*
 * Builds the SICREDI check digits, free field and printed texts. The own number's digit covers
 * agency, post, beneficiary and number; the free field then closes with a second digit, taken over
 * a text that already holds the first. A change to cedente748 therefore reaches both digits.
 */
#include "finance/slips/engine/banks/tgb_banco748.h"
#include "finance/slips/engine/banks/bank_rule_kit.h"

using namespace Qt::StringLiterals;

namespace finance::slips {
using namespace kit;

namespace {
// The beneficiary code[5], or the account[5] when the code is all zeros.
QString cedente748(const TgbTitulo& t)
{
    const QString codigo = N(t.Cedente().CodigoCedente, 5);
    return codigo == u"00000"_s ? N(conta(t).NumeroConta, 5) : codigo;
}
} // namespace

QString TgbBanco748::GetNomeBanco() const { return u"SICREDI"_s; }

QString TgbBanco748::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return DigitoModulo11(
        N(conta(t).CodigoAgencia, 4) + N(conta(t).PostoAgencia, 2) + cedente748(t) + N(t.NossoNumero, 8), 9, false);
}

QString TgbBanco748::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    // The digit is joined to the number before N fits the pair to nine. The text has 1 + 1 + 9 + 4
    // + 2 + 5 + 2 = 24 positions, and the closing digit makes 25.
    const QString x = (t.CobrancaRegistrada == 1 ? u"1"_s : u"3"_s) + N(t.Carteira, 1)
                      + N(t.NossoNumero + CalcularDigitoNossoNumero(t), 9) + N(conta(t).CodigoAgencia, 4)
                      + N(conta(t).PostoAgencia, 2) + cedente748(t) + u"10"_s;
    return x + DigitoModulo11(x, 9, false);
}

void TgbBanco748::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente =
        N(conta(t).CodigoAgencia, 4) + u"."_s + conta(t).PostoAgencia + u"."_s + N(t.Cedente().CodigoCedente, 5);
    // "24200001" prints as "24/200001-" followed by the digit.
    ANossoNumero =
        N(t.NossoNumero.mid(0, 2), 2) + u"/"_s + N(t.NossoNumero.mid(2, 6), 6) + u"-"_s + CalcularDigitoNossoNumero(t);
    ACarteira = N(t.Carteira, 3);
    AEspecieDocumento = u"DM"_s;
    usoBancoSePreenchido(t, 7, AUsoBanco);
}

} // namespace finance::slips
