#pragma once
// TF_LayoutNotaFiscal "Layout Nota Fiscal": the pre-printed invoice layouts (talmo_fis.layout_nota_fiscal) with
// their editor TF_LayoutNotaFiscalDetalhe (owned here), and the paper forms the managers set before they print
// a pre-printed invoice.
#include "frame/bases/tf_entry_grid5.h"

namespace ui {
class GridView;
class Panel;
} // namespace ui

namespace edoc {

class TF_LayoutNotaFiscalDetalhe;

class TF_LayoutNotaFiscal : public frame::TF_EntryGrid5 {
public:
    explicit TF_LayoutNotaFiscal(ui::Form* owner = nullptr);

    TF_LayoutNotaFiscalDetalhe* F_LayoutNotaFiscalDetalhe = nullptr;
    ui::Panel* cxGridPrincipal;
    ui::GridView* cxGridPrincipalDBTableView1;

    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void B_NovoClick() override;
    void B_AlteraClick() override;
    void B_ExcluiClick() override;
    void MainTableAfterInsert(db::Dataset& DataSet);
    // Refuses a description another layout has.
    void MainTableBeforePost(db::Dataset& DataSet);

    // Defines the paper form FormName of ax by ay centimetres and makes it the form of the next prints; with no
    // printer installed nothing happens.
    void SetCustomForm(const QString& FormName, int ax, int ay);
    // Makes FormName the default form of the current printer.
    void SetFormToPrinter(const QString& FormName);
};

} // namespace edoc
