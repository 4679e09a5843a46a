/*
 * Builds one result from the title's amounts and the company's flags without reading or storing
 * anything: each flag that is on adds its share with +=, so fine and interest, or percentage and
 * abatement, can add up in one column.
 */
#include "finance/receivable/recebimento_padrao.h"

namespace finance {

ValoresRecebimento RecebimentoPadrao(const TituloRecebimento& titulo, const RegrasRecebimento& regras,
                                     const QDate& dataBase, bool devolucaoIntegral)
{
    ValoresRecebimento v;
    if (devolucaoIntegral)
        return v;
    v.bruto = titulo.valorAberto;
    v.liquido = titulo.valorAtualizado;
    if (titulo.diasAtraso > 0) {
        if (regras.acrescimo1Multa)
            v.acrescimo1 += titulo.valorMulta;
        if (regras.acrescimo1Mora)
            v.acrescimo1 += titulo.valorMora;
        if (regras.acrescimo2Multa)
            v.acrescimo2 += titulo.valorMulta;
        if (regras.acrescimo2Mora)
            v.acrescimo2 += titulo.valorMora;
    }
    // An invalid date on either side gives no percentage. A gross of 333.33 at 2.5 gives 333.33 x
    // 2.5 x 0.01 = 8.33325, kept as 8.33.
    if (titulo.dataDesconto.isValid() && dataBase.isValid() && dataBase <= titulo.dataDesconto) {
        // the percentage of the gross, in cents as the receipt columns keep it
        const db::Decimal parte =
            (v.bruto * titulo.desconto * db::Decimal::fromUnits(1, 2)).rounded(2, db::Decimal::Rounding::HalfAwayFromZero);
        if (regras.desconto1DescontoAte)
            v.desconto1 += parte;
        if (regras.desconto2DescontoAte)
            v.desconto2 += parte;
    }
    if (regras.desconto1Abatimento)
        v.desconto1 += titulo.abatimento;
    if (regras.desconto2Abatimento)
        v.desconto2 += titulo.abatimento;
    return v;
}

} // namespace finance
