#include "integrations/api/install_windows.h"

namespace integrations {

void installWindows()
{
    // No window of this subsystem is created through a creation point yet.
}

} // namespace integrations
