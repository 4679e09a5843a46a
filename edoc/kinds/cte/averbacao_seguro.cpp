/*
 * Keeps one process-wide slot for the CTe insurance routine and calls through it, raising an error
 * while the slot is empty.
 */
#include "edoc/api/averbacao_seguro.h"
#include <stdexcept>

namespace edoc {

AverbacaoCTe& averbacaoCTe()
{
    static AverbacaoCTe slot;
    return slot;
}

void AverbarCTe(bool cancelamento, TXMLAverbacao& retorno, double id_cte)
{
    const AverbacaoCTe& averbar = averbacaoCTe();
    if (!averbar)
        throw std::runtime_error("O serviço de averbação do seguro do CTe não está disponível.");
    averbar(cancelamento, retorno, id_cte);
}

} // namespace edoc
