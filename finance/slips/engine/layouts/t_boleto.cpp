/*
 * Selects the general variant, from which the base builds the bands.
 */
#include "finance/slips/engine/layouts/t_boleto.h"

namespace finance::slips {

TBoleto::TBoleto()
    : TBoletoLayout(Variante::Geral)
{
    name = QStringLiteral("TBoleto");
}

} // namespace finance::slips
