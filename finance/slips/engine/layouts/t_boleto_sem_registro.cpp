/*
 * Fixes the base layout to its SemRegistro variant and names the report.
 */
#include "finance/slips/engine/layouts/t_boleto_sem_registro.h"

namespace finance::slips {

TBoletoSemRegistro::TBoletoSemRegistro()
    : TBoletoLayout(Variante::SemRegistro)
{
    name = QStringLiteral("TBoletoSemRegistro");
}

} // namespace finance::slips
