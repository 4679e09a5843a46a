#pragma once
// What the register bases use of the grid listings TF_Listagem5 and TF_Listagem: the listing builds its
// columns from a grid, takes its title and shows its preview. The listings implement these contracts and
// install their creators in the creation points.
#include "frame/api/creation_point.h"
#include <QString>
#include <memory>

namespace ui {
class DBGrid;
class GridView;
} // namespace ui

namespace frame {

// TF_Listagem: lists a plain data grid.
class GridListing {
public:
    virtual ~GridListing() = default;
    virtual void CriaRelatorio(ui::DBGrid* Grid) = 0;
    // The title label (QRLabel1).
    virtual void setTitulo(const QString& caption) = 0;
    virtual void Preview() = 0;
};

// TF_Listagem5: also lists table views (banded: only the visible columns).
class ViewListing : public GridListing {
public:
    using GridListing::CriaRelatorio;
    virtual void CriaRelatorio(ui::GridView* View, bool banded) = 0;
};

CreationPoint<std::unique_ptr<ViewListing>>& listagem5Creation();
CreationPoint<std::unique_ptr<GridListing>>& listagemCreation();

} // namespace frame

namespace frame {

// The print command of the registers: the first given of Grid, cxGridTV and cxGridBandTV is listed,
// titled Titulo, previewed, and the listing freed (also on failure). A data grid goes through
// TF_Listagem5, or through TF_Listagem with oldListingForGrid; the views always through TF_Listagem5.
// With none given nothing happens.
void printGridListing(ui::DBGrid* Grid, ui::GridView* cxGridTV, ui::GridView* cxGridBandTV, const QString& Titulo,
                      bool oldListingForGrid);

} // namespace frame
