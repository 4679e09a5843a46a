#pragma once
// "Detalhes Pagamento Eletrônico": one slice of a bar-code type (the type editor's Q_ConfigBoleto): the
// column of the modality line it fills and the position and length of its digits in the bar code or the
// typed line.
#include "frame/bases/tf_detail_grid2.h"

namespace db {
class Dataset;
}

namespace ui {
class DBEdit;
class DBRadioGroup;
class SpeedButton;
} // namespace ui

namespace finance {

class TF_TipoCodBar;

class TF_Config_Boleto : public frame::TF_DetailGrid2 {
public:
    explicit TF_Config_Boleto(TF_TipoCodBar* editor);

    TF_TipoCodBar* F_TipoCodBar;
    ui::DBEdit* edtOrdem;
    ui::DBEdit* edtCampo;
    ui::SpeedButton* btnCampo;
    ui::DBEdit* edtDescricao;
    ui::DBEdit* edtPosicao;
    ui::DBEdit* edtTamanho;
    ui::DBRadioGroup* rgTipo;

    void FormShow() override;
    // An unknown column is said ("Nome de Campo Inválido!"), the user stays free to go on; a known one fills
    // the empty description of a new slice.
    void edtCampoExit();
    void btnCampoClick();
    // Refuses a column a slice may not name; the name is stored in upper case.
    void Q_ConfigBoletoBeforePost(db::Dataset& DataSet);
};

} // namespace finance
