#pragma once
#include "frame/bases/tf_single_form5.h"

namespace ui {
class GridColumn;
}

namespace frame {

// Consult window of the "5" family: adds maximise and the buttons "&Localizar", "&Detalhes", "&Imprime"
// and (hidden) "&Gráfico", and the title sort of a data grid.
class TF_Consult_Form5 : public TF_Single_Form5 {
public:
    explicit TF_Consult_Form5(ui::Form* owner = nullptr, const QString& name = QStringLiteral("F_Consult_Form5"));

    ui::SpeedButton* B_Localiza;
    ui::SpeedButton* b_detalhe;
    ui::SpeedButton* b_imprime;
    ui::SpeedButton* b_grafico;

    // Takes the focus away from the active control (a pending edit is written); descendants then search.
    virtual void B_LocalizaClick();
    // Sorts the grid's query by the clicked column (ascending), below the marker lines.
    void CliqueTitulo(ui::GridColumn* Column);
};

} // namespace frame
