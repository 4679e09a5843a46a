/*
 * Selects variant 104: no CIP box, service numbers on the receipt.
 */
#include "finance/slips/engine/layouts/t_boleto104.h"

namespace finance::slips {

TBoleto104::TBoleto104()
    : TBoletoLayout(Variante::Caixa104)
{
    name = QStringLiteral("TBoleto104");
}

} // namespace finance::slips
