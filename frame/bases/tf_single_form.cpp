/*
 * Adds the exit command and Enter handling to the global form's window.
 */
#include "frame/bases/tf_single_form.h"
#include "frame/bases/enter_as_tab.h"

namespace frame {

TF_Single_Form::TF_Single_Form(ui::Form* owner, const QString& name)
    : TF_Global_Form(owner, name)
{
    // ToolBar1 already exists here, because the base constructor has built the frame.
    buildSingleWindow(this, ToolBar1, QStringLiteral("Cerra la pantalla"), QStringLiteral("&Salir"));
}

void TF_Single_Form::FormKeyPress(QChar& Key) { enterAsTab(*this, Key, EnterRules{}); }

void TF_Single_Form::B_SairClick()
{
    setActiveControl(nullptr);
    TF_Global_Form::B_SairClick();
    close();
}

} // namespace frame
