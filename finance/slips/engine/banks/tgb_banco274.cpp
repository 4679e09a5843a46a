/*
 * Supplies bank 274's name and printed slip fields, with the own number shown as Carteira, 11
 * digits and check digit.
 */
#include "finance/slips/engine/banks/tgb_banco274.h"
#include "finance/slips/engine/banks/bank_rule_kit.h"

using namespace Qt::StringLiterals;

namespace finance::slips {
using namespace kit;

QString TgbBanco274::GetNomeBanco() const { return u"Banco BMP"_s; }

void TgbBanco274::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    // larguraCedente sets the width of the beneficiary code per title, so this field has no fixed
    // length.
    AAgenciaCodigoCedente = N(conta(t).CodigoAgencia, 4) + u"-"_s + conta(t).DigitoAgencia + u"/"_s
                            + N(t.Cedente().CodigoCedente, larguraCedente(t)) + u"-"_s
                            + t.Cedente().DigitoCodigoCedente;
    ANossoNumero = N(t.Carteira, 2) + u"/"_s + N(t.NossoNumero, 11) + u"-"_s + CalcularDigitoNossoNumero(t);
    ACarteira = N(t.Carteira, 2);
    AEspecieDocumento = u"DM"_s;
    // Taken over untrimmed, so spaces in the setting reach the slip.
    AUsoBanco = conta(t).UsoBanco;
}

} // namespace finance::slips
