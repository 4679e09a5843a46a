/*
 * Selects variant 021, whose sections gain a bold key line.
 */
#include "finance/slips/engine/layouts/t_boleto021.h"

namespace finance::slips {

TBoleto021::TBoleto021()
    : TBoletoLayout(Variante::Banestes021)
{
    name = QStringLiteral("TBoleto021");
}

} // namespace finance::slips
