/*
 * Supplies bank 329's name and printed slip fields, with a beneficiary code whose width
 * larguraCedente sets per title.
 */
#include "finance/slips/engine/banks/tgb_banco329.h"
#include "finance/slips/engine/banks/bank_rule_kit.h"

using namespace Qt::StringLiterals;

namespace finance::slips {
using namespace kit;

QString TgbBanco329::GetNomeBanco() const { return u"QI SCD"_s; }

void TgbBanco329::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente = N(conta(t).CodigoAgencia, 4) + u"/"_s + N(t.Cedente().CodigoCedente, larguraCedente(t))
                            + u"-"_s + t.Cedente().DigitoCodigoCedente;
    // left(11) keeps the first eleven characters of a longer number, while the digit is worked out
    // from the whole title.
    ANossoNumero = N(t.NossoNumero.left(11), 11) + u"-"_s + CalcularDigitoNossoNumero(t);
    ACarteira = N(t.Carteira, 3);
    AEspecieDocumento = u"DM"_s;
    usoBancoSePreenchido(t, 7, AUsoBanco);
}

} // namespace finance::slips
