/*
 * Extends the single window with maximise and four buttons whose click handlers are left for
 * descendants to bind.
 */
#include "frame/bases/tf_consult_form.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"

namespace frame {

TF_Consult_Form::TF_Consult_Form(ui::Form* owner, const QString& name)
    : TF_Single_Form(owner, name)
{
    setBorderIcons(true, true, true);
    b_legenda = new ui::SpeedButton(ToolBar1, QStringLiteral("b_legenda"), QStringLiteral("&Legenda"));
    // Hidden, not left out: a descendant can show the button with setVisible(true) and need not
    // test the pointer for null.
    b_legenda->setVisible(false);
    b_grafico = new ui::SpeedButton(ToolBar1, QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"));
    b_grafico->setVisible(false);
    b_detalhe = new ui::SpeedButton(ToolBar1, QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"));
    b_imprime = new ui::SpeedButton(ToolBar1, QStringLiteral("b_imprime"), QStringLiteral("&Imprime"));
}

} // namespace frame
