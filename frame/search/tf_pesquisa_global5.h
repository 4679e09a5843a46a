#pragma once
#include "frame/search/pesquisa_por_coluna_form.h"
#include <memory>

namespace db {
class Params;
}

namespace frame {

// The global search window: a pick list over a caller's SELECT (its column aliases are the captions),
// optionally sorted by a column, with the search panel in word-search style; a search that finds one
// row accepts it. One shared instance, F_PesquisaGlobal5.
class TF_PesquisaGlobal5 : public PesquisaPorColunaForm {
public:
    explicit TF_PesquisaGlobal5(ui::Form* owner = nullptr);
    ~TF_PesquisaGlobal5() override;

    ui::SpeedButton* B_Localiza;
    ui::MenuItem* Localizar1;

    // Shows the list and returns column ResultField (1-based, hidden columns counted) of the chosen row,
    // null when the user cancels. DefaultField and DefaultOperator (1-based) preselect the lists;
    // OrderField (may be empty) is the column the list is first sorted by; Parametros gives values to
    // the parameters of SQL by name.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField, const db::Params* Parametros = nullptr);

    void B_LocalizaClick();
    void Localizar1Click();
    void FormShow();
    void Word_SearchChange();
    void QueryAfterOpen();
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;

} // namespace frame
