#pragma once
#include "frame/bases/single_window_commands.h"
#include "frame/bases/tf_global_form.h"

namespace frame {

// Single window of the older family: sizeable, "&Sair" (Esc) closes, Enter as Tab everywhere (a data
// grid moves to its next column). Handlers are virtual and bound by the base (see TF_Single_Form5).
class TF_Single_Form : public TF_Global_Form, public SingleWindowCommands {
public:
    explicit TF_Single_Form(ui::Form* owner = nullptr, const QString& name = QStringLiteral("F_Single_Form"));

    void FormKeyPress(QChar& Key) override;
    // Takes the focus away from the active control (a value being typed reaches its field), runs
    // TF_Global_Form's close and closes once more: the close handlers of a window that is not modal run
    // twice (descendants may rely on it).
    void B_SairClick() override;
};

} // namespace frame
