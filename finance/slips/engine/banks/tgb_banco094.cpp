/*
 * Builds bank 094's slip data from a ten-digit own number. Its digit also covers the two-digit
 * Carteira, so changing the Carteira changes the digit; the free field leaves the digit out and
 * the printed number shows it.
 */
#include "finance/slips/engine/banks/tgb_banco094.h"
#include "finance/slips/engine/banks/bank_rule_kit.h"

using namespace Qt::StringLiterals;

namespace finance::slips {
using namespace kit;

QString TgbBanco094::GetNomeBanco() const { return u"Banco FINAXIS"_s; }

QString TgbBanco094::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return digitoBradesco(N(t.Carteira, 2) + N(t.NossoNumero, 10));
}

QString TgbBanco094::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    // The free field is 12 + 10 + 2 + 1 = 25 characters, closed by a fixed 3.
    return N(t.Cedente().CodigoCedente, 12) + N(t.NossoNumero, 10) + N(t.Carteira, 2) + u"3"_s;
}

void TgbBanco094::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente = N(conta(t).CodigoAgencia, 4) + u"-"_s + conta(t).DigitoAgencia + u"/"_s
                            + N(t.Cedente().CodigoCedente, larguraCedente(t)) + u"-"_s
                            + t.Cedente().DigitoCodigoCedente;
    // left(10) keeps the first ten characters of a longer number.
    ANossoNumero = N(t.NossoNumero.left(10), 10) + u"-"_s + CalcularDigitoNossoNumero(t);
    ACarteira = N(t.Carteira, 2);
    AEspecieDocumento = u"DM"_s;
    usoBancoSePreenchido(t, 7, AUsoBanco);
}

} // namespace finance::slips
