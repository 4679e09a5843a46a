/*
 * Supplies bank 224's name and printed slip fields, joining agency, Carteira and own number
 * through nossoNumeroAgenciaCarteira.
 */
#include "finance/slips/engine/banks/tgb_banco224.h"
#include "finance/slips/engine/banks/bank_rule_kit.h"

using namespace Qt::StringLiterals;

namespace finance::slips {
using namespace kit;

QString TgbBanco224::GetNomeBanco() const { return u"BANCO FIBRA"_s; }

void TgbBanco224::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente =
        N(conta(t).CodigoAgencia, 4) + u"/"_s + N(t.Cedente().CodigoCedente, 9) + t.Cedente().DigitoCodigoCedente;
    // The agency goes in as four digits without its check digit, unlike bank 212, which passes
    // both.
    ANossoNumero = nossoNumeroAgenciaCarteira(N(conta(t).CodigoAgencia, 4), t, u"-"_s, CalcularDigitoNossoNumero(t));
    ACarteira = N(t.Carteira, 3);
    AEspecieDocumento = u"DM"_s;
    // Copied without trimming, so surrounding spaces stay.
    AUsoBanco = conta(t).UsoBanco;
}

} // namespace finance::slips
