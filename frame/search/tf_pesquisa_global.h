#pragma once
#include "frame/search/pesquisa_global_form.h"
#include <QVariantList>

namespace ui {
class RadioButton;
class GridColumn;
class Label;
} // namespace ui

namespace frame {

// The word-search window. The caller fills Query's SQL itself (column aliases are the captions; with
// word search its condition compares an upper-cased column by LIKE with the parameter :WordSearch), sets
// ResultField and WordSearch and calls Open. The typed text, upper-cased and trimmed, is bound to
// :WordSearch as a pattern of the mode chosen. One shared instance, F_PesquisaGlobal.
class TF_PesquisaGlobal : public PesquisaGlobalForm {
public:
    explicit TF_PesquisaGlobal(ui::Form* owner = nullptr);

    ui::Label* Label1;
    ui::RadioButton* RadioButton1; // "Conteúdo"
    ui::RadioButton* RadioButton2; // "Iniciado por"
    ui::RadioButton* RadioButton3; // "Finalizado por"
    ui::SpeedButton* B_Pesquisa;
    ui::MenuItem* Pesquisar2;

    // The chosen row, every column in order (after a confirmed choice).
    QVariantList Results;

    // Shows the list and returns column ResultField (1-based) of the chosen row, null when cancelled.
    QVariant Open();
    // Column Index (1-based) of the chosen row.
    QVariant GetResults(int Index) const;

    // The value bound to :WordSearch for the typed text and the mode chosen.
    QString padraoPesquisa() const;

    void FormShow();
    void B_PesquisaClick();
    void Pesquisar2Click();
    void DBGrid1TitleClick(ui::GridColumn& Column);

private:
    void bindSearchPattern();
};

extern TF_PesquisaGlobal* F_PesquisaGlobal;

} // namespace frame
