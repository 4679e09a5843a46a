/*
 * Gives derived windows a centred, fixed-border tool-bar frame and a placeholder caption.
 */
#include "frame/bases/tf_global_form5.h"

namespace frame {

TF_Global_Form5::TF_Global_Form5(ui::Form* owner, const QString& name)
    : ui::Form(owner, name)
{
    buildToolBarFrame(this, QStringLiteral("<Inserir um Título>"), true);
}

} // namespace frame
