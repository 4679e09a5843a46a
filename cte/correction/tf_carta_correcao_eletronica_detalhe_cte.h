#pragma once
#include "frame/bases/tf_detail_grid5.h"

namespace ui {
class GroupBox;
class Label;
class RichLog;
} // namespace ui

namespace cte {

class TF_CartaCorrecaoEletronicaCTe;

// The letter editor: the items of one correction letter and the progress box of its processing. It edits
// no dataset of the register (the base's show and close find no MainTable).
class TF_CartaCorrecaoEletronicaDetalheCTe : public frame::TF_DetailGrid5 {
public:
    explicit TF_CartaCorrecaoEletronicaDetalheCTe(TF_CartaCorrecaoEletronicaCTe& registro);

    TF_CartaCorrecaoEletronicaCTe& F_CartaCorrecaoEletronicaCTe;
    // The letter shown (ID_CTE_CCE); a new letter's key is drawn before its row exists.
    double idCTeCCe = 0;

    ui::Panel* pnlCodigo;
    ui::Label* lblCodigo;
    ui::Label* lblCodigoEvento;
    ui::GroupBox* grpProcesso;
    ui::RichLog* logProgresso;

    // A new letter: a key from TALMO_FIS.SQ_CTE_CCE, the progress box cleared, the modal show.
    void gerenciarCCE();
    void limparFormulario();

    void FormShow() override;
    // "&OK" (the letter's check and processing) and the base's "new": built with the letter editor; until
    // then they do nothing, so that no save of a dataset the editor does not have is attempted.
    void B_GravaClick() override;
    void B_NovoClick() override;
};

} // namespace cte
