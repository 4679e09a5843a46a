#pragma once
#include "frame/bases/tf_detail_grid5.h"

namespace ui {
class DBEdit;
class Label;
class Panel;
} // namespace ui

namespace cte {

class TF_CteDetalhe;

// One NF-e of the CTe by its access key, on the editor's NF-e list; stored by its own save.
class TF_CteDetalheDocumentoNFe : public frame::TF_DetailGrid5 {
public:
    explicit TF_CteDetalheDocumentoNFe(TF_CteDetalhe& editor);

    ui::Panel* pnlDados;
    ui::Label* lblChaveAcesso;
    ui::DBEdit* edtChaveAcesso; // at most 44 characters
    ui::Label* lblPin;
    ui::DBEdit* edtPin;
    ui::Label* lblInscricaoEstadual;
    ui::DBEdit* edtInscricaoEstadual; // upper case

    // Digits, Backspace and Enter only (Key 0: discarded).
    static void edtPinKeyPress(QChar& Key);
};

extern TF_CteDetalheDocumentoNFe* F_CteDetalheDocumentoNFe;

} // namespace cte
