/*
 * Builds bank 033's digit, free field and printed fields for own numbers in two widths, 7 or 12.
 * The raw length of NossoNumero selects the width, and CalcularDigitoNossoNumero serves both
 * barcode and print.
 */
#include "finance/slips/engine/banks/tgb_banco033.h"
#include "finance/slips/engine/banks/bank_rule_kit.h"

using namespace Qt::StringLiterals;

namespace finance::slips {
using namespace kit;

namespace {
// An own number of more than 7 characters in its 12-digit form, else in 7.
QString nossoNumero033(const TgbTitulo& t) { return N(t.NossoNumero, t.NossoNumero.size() > 7 ? 12 : 7); }
} // namespace

QString TgbBanco033::GetNomeBanco() const { return u"Santander"_s; }

QString TgbBanco033::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return DigitoModulo11(nossoNumero033(t), 9, false);
}

QString TgbBanco033::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    // Five zeros bring the short form to 12 places, so 1234567 becomes 000001234567 and the field
    // keeps 1 + 7 + 12 + 1 + 1 + 3 = 25 characters. The threshold must match nossoNumero033, which
    // feeds the digit.
    const QString nn = t.NossoNumero.size() > 7 ? N(t.NossoNumero, 12) : u"00000"_s + N(t.NossoNumero, 7);
    return u"9"_s + N(t.Cedente().CodigoCedente, 7) + nn + CalcularDigitoNossoNumero(t) + u"0"_s + N(t.Carteira, 3);
}

void TgbBanco033::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const QString& cedente = t.Cedente().CodigoCedente;
    AAgenciaCodigoCedente = N(conta(t).CodigoAgencia, 4) + u"/"_s + N(cedente, cedente.size() > 7 ? 9 : 7);
    ANossoNumero = nossoNumero033(t) + u"-"_s + CalcularDigitoNossoNumero(t);
    ACarteira = N(t.Carteira, 3);
    AEspecieDocumento = u"DM"_s;
    AUsoBanco = conta(t).UsoBanco.trimmed();
}

} // namespace finance::slips
