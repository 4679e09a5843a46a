/*
 * Formats the printed texts of a Banco Industrial do Brasil slip. FormatarBoleto replaces its five
 * output strings from the title, its beneficiary and its account, and has the check digit worked
 * out by CalcularDigitoNossoNumero.
 */
#include "finance/slips/engine/banks/tgb_banco604.h"
#include "finance/slips/engine/banks/bank_rule_kit.h"

using namespace Qt::StringLiterals;

namespace finance::slips {
using namespace kit;

QString TgbBanco604::GetNomeBanco() const { return u"BANCO INDUSTRIAL DO BRASIL"_s; }

void TgbBanco604::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente = N(conta(t).CodigoAgencia, 4) + N(conta(t).DigitoAgencia, 1) + u"/"_s
                            + N(t.Cedente().CodigoCedente, 8) + N(t.Cedente().DigitoCodigoCedente, 1);
    // The agency goes in with its digit, five positions in all, as in the agency text above.
    ANossoNumero = nossoNumeroAgenciaCarteira(N(conta(t).CodigoAgencia, 4) + N(conta(t).DigitoAgencia, 1), t, u"-"_s,
                                              CalcularDigitoNossoNumero(t));
    ACarteira = N(t.Carteira, 3);
    AEspecieDocumento = u"DM"_s;
    AUsoBanco = conta(t).UsoBanco.trimmed();
}

} // namespace finance::slips
