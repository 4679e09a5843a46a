/*
 * Extends the single window with maximise, a search button and three further buttons, and passes
 * title clicks on to the shared sort. Only the search button is bound here, to a virtual handler
 * that a descendant extends with its own search.
 */
#include "frame/bases/tf_consult_form5.h"
#include "frame/search/title_sort.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"

namespace frame {

TF_Consult_Form5::TF_Consult_Form5(ui::Form* owner, const QString& name)
    : TF_Single_Form5(owner, name)
{
    setBorderIcons(true, true, true);
    // B_Sair already exists here because the base constructor has run; this replaces the hint it
    // was given.
    B_Sair->setHint(QStringLiteral("Fechar a janela"));
    B_Localiza = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"));
    B_Localiza->onClick = [this] { B_LocalizaClick(); };
    b_detalhe = new ui::SpeedButton(ToolBar1, QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"));
    b_imprime = new ui::SpeedButton(ToolBar1, QStringLiteral("b_imprime"), QStringLiteral("&Imprime"));
    b_grafico = new ui::SpeedButton(ToolBar1, QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"));
    b_grafico->setVisible(false);
}

void TF_Consult_Form5::B_LocalizaClick() { setActiveControl(nullptr); }

void TF_Consult_Form5::CliqueTitulo(ui::GridColumn* Column) { sortByTitle(Column); }

} // namespace frame
