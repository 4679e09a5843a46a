#pragma once
#include "frame/search/pesquisa_por_coluna_form.h"

namespace frame {

// The second global search window: a pick list over a caller's SELECT with the search panel in
// word-search style (no sort column, no parameters, no single-hit acceptance). One shared instance,
// F_PesquisaGlobal2.
class TF_PesquisaGlobal2 : public PesquisaPorColunaForm {
public:
    explicit TF_PesquisaGlobal2(ui::Form* owner = nullptr);

    ui::SpeedButton* B_Pesquisa;
    ui::MenuItem* Localizar1;

    // Shows the list and returns column ResultField (1-based) of the chosen row, null when cancelled.
    // Parametros gives values to the parameters of SQL by name.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const db::Params* Parametros = nullptr);

    void B_PesquisaClick();
    void Localizar1Click();
    void FormShow();
    void DBGrid1KeyDown(int& Key, ui::ShiftState Shift);
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;

} // namespace frame
