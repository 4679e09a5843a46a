/*
 * Keeps the shared correction-letter state in a function-local static.
 */
#include "cte/correction/cce_module_state.h"

namespace cte {

EstadoCCe& estadoCCe()
{
    static EstadoCCe estado;
    return estado;
}

} // namespace cte
