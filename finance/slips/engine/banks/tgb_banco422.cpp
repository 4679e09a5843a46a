/*
 * Builds the Banco Safra parts of a slip: the own number's check digit, the free field of the bar
 * code and the printed texts. The free field and the printed number both take their digit from
 * CalcularDigitoNossoNumero, so a change to that rule reaches the two together.
 */
#include "finance/slips/engine/banks/tgb_banco422.h"
#include "finance/slips/engine/banks/bank_rule_kit.h"

using namespace Qt::StringLiterals;

namespace finance::slips {
using namespace kit;

QString TgbBanco422::GetNomeBanco() const { return u"Banco Safra"_s; }

QString TgbBanco422::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return DigitoModulo11Variante(N(t.NossoNumero, 8), 9, false);
}

QString TgbBanco422::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    // The widths have to add up to the 25 positions of the free field: 1 + 5 + 8 + 1 + 8 + 1 + 1.
    return u"7"_s + N(conta(t).CodigoAgencia, 5) + N(conta(t).NumeroConta, 8) + N(t.Cedente().DigitoCodigoCedente, 1)
           + N(t.NossoNumero, 8) + N(CalcularDigitoNossoNumero(t), 1) + u"2"_s;
}

void TgbBanco422::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente = N(conta(t).CodigoAgencia, 5) + u"/"_s + N(t.Cedente().CodigoCedente, 8) + u"-"_s
                            + N(t.Cedente().DigitoCodigoCedente, 1);
    ANossoNumero = N(t.NossoNumero, 8) + u"-"_s + CalcularDigitoNossoNumero(t);
    ACarteira = N(t.Carteira, 2);
    AEspecieDocumento = u"DM"_s;
    AUsoBanco = conta(t).UsoBanco.trimmed();
}

} // namespace finance::slips
