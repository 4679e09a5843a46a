// The CTe windows that the frame and other subsystems create through creation points.
#include "cte/api/install_windows.h"
#include "cte/register/tf_cte.h"
#include "frame/api/register_creation.h"
#include "platform/ui/application.h"

namespace cte {

void installWindows()
{
    // The register Ex_F_Cte opens, owned by the application object.
    frame::cteRegisterCreation().install([] { return ui::Application::instance().createForm<TF_Cte>(); });
}

} // namespace cte
