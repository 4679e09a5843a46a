/*
 * Gives its windows a fixed-border tool-bar frame with a placeholder caption and a closing
 * handler.
 */
#include "frame/bases/tf_global_form.h"

namespace frame {

TF_Global_Form::TF_Global_Form(ui::Form* owner, const QString& name)
    : ui::Form(owner, name)
{
    buildToolBarFrame(this, QStringLiteral("<Inserir um Título>"), true);
}

void TF_Global_Form::B_SairClick() { close(); }

} // namespace frame
