#pragma once
// "Banco Extrato Bancário": one statement history of the bank editor's list (its Q_Historico): the text of the
// statement line, how it is matched, and the credit and debit histories it stands for.
#include "frame/bases/tf_detail_grid2.h"

namespace ui {
class DBCheckBox;
class DBEdit;
class DBRadioGroup;
class DBText;
class SpeedButton;
} // namespace ui

namespace finance {

class TF_Banco_Detalhe;

class TF_Banco_Detalhe_Extrato_Bancario : public frame::TF_DetailGrid2 {
public:
    explicit TF_Banco_Detalhe_Extrato_Bancario(TF_Banco_Detalhe* editor);

    TF_Banco_Detalhe* F_Detalhe;
    ui::DBRadioGroup* rgFormaBusca;
    ui::DBEdit* edtDescricao;
    ui::DBEdit* edtHistoricoCredito;
    ui::SpeedButton* btnHistoricoCredito;
    ui::DBText* txtHistoricoCredito;
    ui::DBEdit* edtHistoricoDebito;
    ui::SpeedButton* btnHistoricoDebito;
    ui::DBText* txtHistoricoDebito;
    ui::DBCheckBox* ckbAtualizaExtrato;

    void FormShow() override;
    void B_NovoClick() override;
    // The code must name a history whose movement species has the type ("C" credit, "D" debit).
    void HistoricoExit(bool Credito);
    void HistoricoPesquisa(bool Credito);
};

} // namespace finance
