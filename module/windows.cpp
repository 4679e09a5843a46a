/*
 * Installs the subsystems' windows on the first successful call; later calls return at once.
 */
#include "module/windows.h"
#include "cte/api/install_windows.h"
#include "edoc/api/install_windows.h"
#include "finance/api/install_windows.h"
#include "frame/api/install_windows.h"
#include "integrations/api/install_windows.h"

namespace module {

void installWindows()
{
    static bool installed = false;
    if (installed)
        return;
    frame::installWindows();
    edoc::installWindows();
    cte::installWindows();
    finance::installWindows();
    integrations::installWindows();
    // Set last, so that after an exception the next call starts over.
    installed = true;
}

} // namespace module
