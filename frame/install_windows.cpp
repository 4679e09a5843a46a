// The frame's windows that other windows create through creation points.
#include "frame/api/install_windows.h"
#include "frame/api/filter_windows.h"
#include "frame/api/grid_listing.h"
#include "frame/filter/tf_filtro_global.h"
#include "frame/filter/tf_filtro_global2.h"
#include "frame/print/tf_listagem.h"
#include "frame/print/tf_listagem5.h"
#include "platform/ui/application.h"

namespace frame {

void installWindows()
{
    // Criteria filter of the TF_EntryGrid5 registers, owned by the register.
    filtroGlobal2Creation().install(
        [](ui::Form* owner) -> CriteriaFilterWindow* { return ui::createForm<TF_FiltroGlobal2>(owner); });
    // Condition composer of the TF_EntryGrid2 registers: owned by the application object, kept in the global
    // F_FiltroGlobal, freed by the register after use.
    filtroGlobalCreation().install([]() -> ConditionFilterWindow* {
        F_FiltroGlobal = ui::Application::instance().createForm<TF_FiltroGlobal>();
        return F_FiltroGlobal;
    });
    // Grid listings of the print button: views and DBGrids, and the old listing of DBGrids.
    listagem5Creation().install([] { return std::unique_ptr<ViewListing>(new TF_Listagem5); });
    listagemCreation().install([] { return std::unique_ptr<GridListing>(new TF_Listagem); });
}

} // namespace frame
