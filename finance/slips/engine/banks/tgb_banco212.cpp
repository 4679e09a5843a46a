/*
 * Supplies bank 212's name and printed slip fields; the digit and the free field are inherited
 * from RegraAgenciaCarteiraConvenio. TgbBanco246 reuses this layout, so a change here also alters
 * its slips.
 */
#include "finance/slips/engine/banks/tgb_banco212.h"
#include "finance/slips/engine/banks/bank_rule_kit.h"

using namespace Qt::StringLiterals;

namespace finance::slips {
using namespace kit;

QString TgbBanco212::GetNomeBanco() const { return u" Banco Original S/A"_s; }

void TgbBanco212::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente =
        N(conta(t).CodigoAgencia, 5) + u"/"_s + N(t.Cedente().CodigoCedente, 8) + t.Cedente().DigitoCodigoCedente;
    // The own number gets the agency as four digits plus its check digit, not the five-place
    // agency printed above.
    ANossoNumero = nossoNumeroAgenciaCarteira(N(conta(t).CodigoAgencia, 4) + N(conta(t).DigitoAgencia, 1), t, u"-"_s,
                                              CalcularDigitoNossoNumero(t));
    ACarteira = N(t.Carteira, 3);
    AEspecieDocumento = u"DM"_s;
    AUsoBanco = conta(t).UsoBanco.trimmed();
}

} // namespace finance::slips
