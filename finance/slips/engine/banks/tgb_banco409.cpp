/*
 * Builds bank 409's slip data with two chained modulo-11 digits: the first covers the own number,
 * the second a leading 1, the number and the first digit.
 */
#include "finance/slips/engine/banks/tgb_banco409.h"
#include "finance/slips/engine/banks/bank_rule_kit.h"

using namespace Qt::StringLiterals;

namespace finance::slips {
using namespace kit;

QString TgbBanco409::GetNomeBanco() const { return u"UNIBANCO"_s; }

QString TgbBanco409::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return DigitoModulo11(N(t.NossoNumero, 10), 9, false);
}

QString TgbBanco409::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    const QString nn = N(t.NossoNumero, 10) + CalcularDigitoNossoNumero(t);
    // The field is 2 + 6 + 4 + 1 + 11 + 1 = 25 characters; 2025-03-15 enters as 250315.
    // DataVencimento must be valid, as an invalid QDate formats to an empty string.
    return u"04"_s + t.DataVencimento.toString(u"yyMMdd"_s) + N(conta(t).CodigoAgencia, 4)
           + N(conta(t).DigitoAgencia, 1) + nn + DigitoModulo11(u"1"_s + nn, 9, false);
}

void TgbBanco409::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente = AjustarCampo(conta(t).CodigoAgencia, 4, false, u' ') + u"-"_s + N(conta(t).DigitoAgencia, 1)
                            + u"/"_s + N(t.Cedente().CodigoCedente, 6) + u"-"_s + N(t.Cedente().DigitoCodigoCedente, 1);
    const QString nn = N(t.NossoNumero, 10) + CalcularDigitoNossoNumero(t);
    // Repeats the second digit of the free field, so both expressions must change together.
    ANossoNumero = u"1/"_s + nn + u"/"_s + DigitoModulo11(u"1"_s + nn, 9, false);
    ACarteira = T(t.Carteira, 3);
    AEspecieDocumento = u"DM"_s;
    AUsoBanco = conta(t).UsoBanco.trimmed();
}

} // namespace finance::slips
