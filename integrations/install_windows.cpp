#include "integrations/api/install_windows.h"
#include "integrations/insurance/averbacao_seguro.h"

namespace integrations {

void installWindows()
{
    // No window of this subsystem is created through a creation point; the managers reach the insurance
    // endorsement through their slot.
    instalarAverbacaoSeguro();
}

} // namespace integrations
