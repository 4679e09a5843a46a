#pragma once
#include "frame/api/grid_listing.h"
#include "frame/print/tf_relatorio_default5.h"

namespace ui {
class GridColumn;
}

namespace frame {

// The listing the TF_EntryGrid5 registers print: one column per grid column, built at run time.
class TF_Listagem5 : public TF_Relatorio_Default5, public ViewListing {
public:
    TF_Listagem5();

    report::Band* ColumnHeaderBand1 = nullptr;
    report::Band* DetailBand1 = nullptr;

    // A plain grid: every column, hidden ones included.
    void CriaRelatorio(ui::DBGrid* Grid) override;
    // A table view: every column, hidden ones included; a banded view: its visible columns only.
    void CriaRelatorio(ui::GridView* cxGridTV, bool banded) override;
    void setTitulo(const QString& caption) override;
    void Preview() override { MolduraRelatorio::Preview(); }

private:
    void addViewColumn(ui::GridColumn* coluna, bool visao);
};

} // namespace frame
