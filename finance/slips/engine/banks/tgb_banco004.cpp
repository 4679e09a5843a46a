/*
 * Builds bank 004's free field and printed slip fields around a seven-digit own number. The
 * modulo-11 digit from CalcularDigitoNossoNumero goes into both, so barcode and printed number
 * carry the same one.
 */
#include "finance/slips/engine/banks/tgb_banco004.h"
#include "finance/slips/engine/banks/bank_rule_kit.h"

using namespace Qt::StringLiterals;

namespace finance::slips {
using namespace kit;

QString TgbBanco004::GetNomeBanco() const { return u"BANCO DO NORDESTE"_s; }

QString TgbBanco004::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return DigitoModulo11(N(t.NossoNumero, 7), 9, false);
}

QString TgbBanco004::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    // The widths add up to the 25 characters of the free field: 4 + 7 + 1 + 7 + 1 + 2 + 3. The
    // account number stands here, while FormatarBoleto prints CodigoCedente.
    return N(conta(t).CodigoAgencia, 4) + N(conta(t).NumeroConta, 7) + N(conta(t).DigitoConta, 1) + N(t.NossoNumero, 7)
           + N(CalcularDigitoNossoNumero(t), 1) + N(t.Carteira, 2) + u"000"_s;
}

void TgbBanco004::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente = N(conta(t).CodigoAgencia, 4) + u"-"_s + conta(t).DigitoAgencia + u"/"_s
                            + N(t.Cedente().CodigoCedente, 7) + u"-"_s + t.Cedente().DigitoCodigoCedente;
    ANossoNumero = N(t.NossoNumero, 7) + u"-"_s + CalcularDigitoNossoNumero(t);
    ACarteira = N(t.Carteira, 2);
    AEspecieDocumento = u"DM"_s;
    AUsoBanco = conta(t).UsoBanco.trimmed();
}

} // namespace finance::slips
