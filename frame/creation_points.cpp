/*
 * Holds one shared creation point for each filter and listing window, through which callers create
 * the window by interface.
 */
#include "frame/filter_windows.h"
#include "frame/grid_listing.h"

namespace frame {

CreationPoint<CriteriaFilterWindow*, ui::Form*>& filtroGlobal2Creation()
{
    // The static is built on the first call and shared by all later ones, so use does not depend
    // on the initialisation order between source files.
    static CreationPoint<CriteriaFilterWindow*, ui::Form*> point(QStringLiteral("TF_FiltroGlobal2"));
    return point;
}

CreationPoint<ConditionFilterWindow*>& filtroGlobalCreation()
{
    static CreationPoint<ConditionFilterWindow*> point(QStringLiteral("TF_FiltroGlobal"));
    return point;
}

CreationPoint<std::unique_ptr<ViewListing>>& listagem5Creation()
{
    // The unique_ptr result type hands the created listing to the caller.
    static CreationPoint<std::unique_ptr<ViewListing>> point(QStringLiteral("TF_Listagem5"));
    return point;
}

CreationPoint<std::unique_ptr<GridListing>>& listagemCreation()
{
    static CreationPoint<std::unique_ptr<GridListing>> point(QStringLiteral("TF_Listagem"));
    return point;
}

} // namespace frame
