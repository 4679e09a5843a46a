#include "edoc/api/install_windows.h"

namespace edoc {

void installWindows()
{
    // No window of this subsystem is created through a creation point yet.
}

} // namespace edoc
