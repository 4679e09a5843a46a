/*
 * Builds bank 275's slip data around agency and account number. The own-number digit comes from
 * digitoNossoNumeroAgenciaConta, which bank 356 uses too.
 */
#include "finance/slips/engine/banks/tgb_banco275.h"
#include "finance/slips/engine/banks/bank_rule_kit.h"

using namespace Qt::StringLiterals;

namespace finance::slips {
using namespace kit;

QString TgbBanco275::GetNomeBanco() const { return u"Banco Real S.A."_s; }

QString TgbBanco275::CalcularDigitoNossoNumero(const TgbTitulo& t) const { return digitoNossoNumeroAgenciaConta(t); }

QString TgbBanco275::GetCampoLivreCodigoBarra(const TgbTitulo& t) const
{
    // The widths give 4 + 7 + 1 + 13 = 25 characters. The own number has 13 places here but 15 in
    // print.
    return N(conta(t).CodigoAgencia, 4) + N(conta(t).NumeroConta, 7) + N(conta(t).DigitoConta, 1)
           + N(t.NossoNumero, 13);
}

void TgbBanco275::FormatarBoleto(const TgbTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                                 QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) const
{
    AAgenciaCodigoCedente =
        N(conta(t).CodigoAgencia, 4) + u"/"_s + N(conta(t).NumeroConta, 7) + u"-"_s + conta(t).DigitoConta;
    ANossoNumero = N(t.NossoNumero, 15) + u"-"_s + CalcularDigitoNossoNumero(t);
    ACarteira = N(t.Carteira, 1);
    // Cleared so that no earlier value of the caller's string remains.
    AEspecieDocumento.clear();
    AUsoBanco = conta(t).UsoBanco.trimmed();
}

} // namespace finance::slips
