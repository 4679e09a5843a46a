/*
 * Builds the CITIBANK check digit, free field and printed texts. The trimmed agreement code stands
 * for the beneficiary in both the free field and the printed text.
 */
#include "finance/slips/engine/banks/tgb_banco745.h"
#include "finance/slips/engine/banks/bank_rule_kit.h"

using namespace Qt::StringLiterals;

namespace finance::slips {
using namespace kit;

QString TgbBanco745::GetNomeBanco() const { return u"CITIBANK"_s; }

QString TgbBanco745::CalcularDigitoNossoNumero(const TgbTitulo& t) const
{
    return DigitoModulo11(N(t.NossoNumero, 11), 9, false);
}

QString TgbBanco745::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    // 1 + 3 + 9 + 11 + 1 makes the 25 positions, with the digit last and joined as it comes.
    return u"3"_s + N(t.Carteira, 3) + N(t.Cedente().CodigoConvenio.trimmed(), 9) + N(t.NossoNumero, 11)
           + CalcularDigitoNossoNumero(t);
}

void TgbBanco745::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente = N(conta(t).CodigoAgencia, 4) + u"/"_s + N(t.Cedente().CodigoConvenio.trimmed(), 9);
    ANossoNumero = N(t.NossoNumero, 10) + u"-"_s + CalcularDigitoNossoNumero(t);
    // A kind other than these two leaves AEspecieDocumento as the caller passed it.
    if (t.EspecieDocumento == edDuplicataMercantil)
        AEspecieDocumento = u"DM"_s;
    else if (t.EspecieDocumento == edDuplicataMercantialIndicacao)
        AEspecieDocumento = u"DMI"_s;
    AUsoBanco = conta(t).UsoBanco.trimmed();
}

} // namespace finance::slips
