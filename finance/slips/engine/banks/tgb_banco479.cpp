/*
 * Builds the Bank Boston check digit, free field and printed texts from the title, its beneficiary
 * and its account. The free field and the printed number share the digit from
 * CalcularDigitoNossoNumero.
 */
#include "finance/slips/engine/banks/tgb_banco479.h"
#include "finance/slips/engine/banks/bank_rule_kit.h"

using namespace Qt::StringLiterals;

namespace finance::slips {
using namespace kit;

QString TgbBanco479::GetNomeBanco() const { return u"Bank Boston"_s; }

QString TgbBanco479::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return DigitoModulo11(N(t.NossoNumero, 8), 9, false);
}

QString TgbBanco479::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    // 9 + 14 + 1 + 1 makes the 25 positions; the digit is joined without N, so it has to be one
    // character.
    return N(t.Cedente().CodigoCedente, 9) + N(t.NossoNumero, 14) + CalcularDigitoNossoNumero(t) + u"8"_s;
}

void TgbBanco479::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente = conta(t).CodigoAgencia + u"/"_s + t.Cedente().CodigoCedente;
    ANossoNumero = AjustarCampo(t.NossoNumero, 14, false, u' ') + u"-"_s + CalcularDigitoNossoNumero(t);
    ACarteira = T(t.Carteira, 3);
    AEspecieDocumento = u"DM"_s;
    AUsoBanco = conta(t).UsoBanco.trimmed();
}

} // namespace finance::slips
