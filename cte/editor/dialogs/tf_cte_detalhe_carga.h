#pragma once
#include "frame/bases/tf_detail_grid5.h"

namespace db {
class DataSource;
}

namespace frame {
class LookupField;
}

namespace ui {
class DBEdit;
class DBText;
class Label;
class Panel;
} // namespace ui

namespace cte {

class TF_CteDetalhe;

// One cargo quantity of the CTe editor's cargo list: the unit code of the published layout with its name,
// and the quantity; stored by its own save.
class TF_CteDetalheCarga : public frame::TF_DetailGrid5 {
public:
    explicit TF_CteDetalheCarga(TF_CteDetalhe& editor);

    QString SQL; // the search last opened

    ui::Panel* pnlDados;
    ui::Label* lblUnidadeMedida;
    ui::DBEdit* edtUnidadeMedida; // upper case
    ui::SpeedButton* btnPesquisaUnidadeMedida;
    ui::DBText* txtUnidadeMedida;
    ui::Label* lblQuantidade;
    ui::DBEdit* edtQuantidade;

    void FormShow() override;
    // A numeric code is written with two digits ("5" gives "05") and its name shown (empty for a code
    // of no unit); any other code stays as typed, with no name.
    void edtUnidadeMedidaExit();
    void edtUnidadeMedidaKeyDown(int& Key);
    // The word search over the six units; a chosen code runs the exit.
    void btnPesquisaUnidadeMedidaClick();

private:
    db::DataSource* carga_;
    frame::LookupField* unidade_;
};

extern TF_CteDetalheCarga* F_CteDetalheCarga;

} // namespace cte
