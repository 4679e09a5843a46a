#include "finance/api/install_windows.h"

namespace finance {

void installWindows()
{
    // No window of this subsystem is created through a creation point yet.
}

} // namespace finance
