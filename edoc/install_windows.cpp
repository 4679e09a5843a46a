#include "edoc/api/install_windows.h"
#include "edoc/api/document_manager_factory.h"
#include "edoc/native/tf_edoc_nativo.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

namespace edoc {

void installWindows()
{
    // The native manager belongs to the application: the callers' references never free it, its close does.
    eDocNativoCreation().install([] {
        auto* w = ui::Application::instance().createForm<TF_eDoc_Nativo>();
        return IImplementsEdocRef(static_cast<IImplementsEdoc*>(w), [](IImplementsEdoc*) { });
    });
}

} // namespace edoc
