/*
 * Keeps the creation points of five windows and prints a grid through the two listing ones. Each
 * accessor returns the same static object on every call, so a creator installed through it is the
 * one a later create() finds.
 */
#include "frame/api/filter_windows.h"
#include "frame/api/grid_listing.h"
#include "frame/api/register_creation.h"

namespace frame {

CreationPoint<CriteriaFilterWindow*, ui::Form*>& filtroGlobal2Creation()
{
    // Built on the first call, so it exists however early an installer asks for it.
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
    static CreationPoint<std::unique_ptr<ViewListing>> point(QStringLiteral("TF_Listagem5"));
    return point;
}

CreationPoint<ui::Form*>& cteRegisterCreation()
{
    static CreationPoint<ui::Form*> point(QStringLiteral("TF_Cte"));
    return point;
}

CreationPoint<std::unique_ptr<GridListing>>& listagemCreation()
{
    static CreationPoint<std::unique_ptr<GridListing>> point(QStringLiteral("TF_Listagem"));
    return point;
}

} // namespace frame

namespace frame {

void printGridListing(ui::DBGrid* Grid, ui::GridView* cxGridTV, ui::GridView* cxGridBandTV, const QString& Titulo,
                      bool oldListingForGrid)
{
    std::unique_ptr<GridListing> listing;
    // The flag counts only together with Grid; with just a view given, the branch below runs even
    // when it is true.
    if (Grid && oldListingForGrid) {
        listing = listagemCreation().create();
        listing->CriaRelatorio(Grid);
    } else if (Grid || cxGridTV || cxGridBandTV) {
        // Held as ViewListing because the overload for table views is not part of GridListing.
        std::unique_ptr<ViewListing> view = listagem5Creation().create();
        if (Grid)
            view->CriaRelatorio(Grid);
        else if (cxGridTV)
            view->CriaRelatorio(cxGridTV, false);
        else
            view->CriaRelatorio(cxGridBandTV, true);
        listing = std::move(view);
    } else {
        return;
    }
    listing->setTitulo(Titulo);
    listing->Preview();
}

} // namespace frame
