#pragma once
#include "frame/api/grid_listing.h"
#include "frame/print/tf_relatorio_default.h"

namespace frame {

// The listing of the TF_EntryGrid2 registers' plain grids: one column per visible grid column.
class TF_Listagem : public TF_Relatorio_Default, public GridListing {
public:
    TF_Listagem();

    report::Band* ColumnHeaderBand1 = nullptr;
    report::Band* DetailBand1 = nullptr;

    void CriaRelatorio(ui::DBGrid* Grid) override;
    void setTitulo(const QString& caption) override;
    void Preview() override { MolduraRelatorio::Preview(); }
};

} // namespace frame
