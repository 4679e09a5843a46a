/*
 * Formats the printed texts of a Banco Pine slip, replacing all five output strings and taking the
 * own number's digit from CalcularDigitoNossoNumero.
 */
#include "finance/slips/engine/banks/tgb_banco643.h"
#include "finance/slips/engine/banks/bank_rule_kit.h"

using namespace Qt::StringLiterals;

namespace finance::slips {
using namespace kit;

QString TgbBanco643::GetNomeBanco() const { return u"Banco Pine S/A"_s; }

void TgbBanco643::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente = N(conta(t).CodigoAgencia, 4) + u"/"_s + N(t.Cedente().CodigoCedente, 7);
    // The empty QString passes no separator text, and the agency goes in as four positions without
    // its digit.
    ANossoNumero = nossoNumeroAgenciaCarteira(N(conta(t).CodigoAgencia, 4), t, QString(), CalcularDigitoNossoNumero(t));
    ACarteira = N(t.Carteira, 3);
    AEspecieDocumento = u"DM"_s;
    AUsoBanco = conta(t).UsoBanco;
}

} // namespace finance::slips
