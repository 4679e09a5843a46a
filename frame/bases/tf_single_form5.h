#pragma once
#include "frame/bases/single_window_commands.h"
#include "frame/bases/tf_global_form5.h"

namespace frame {

// Single window of the "5" family: sizeable, "&Sair" (Esc) closes, Enter as Tab except in memos and
// table views (a data grid moves to its next column).
//
// Handlers are virtual and bound by the base; a descendant overrides the one it needs and calls the
// base's first:
//   void FormShow() override { TF_Single_Form5::FormShow(); /* … */ }
class TF_Single_Form5 : public TF_Global_Form5, public SingleWindowCommands {
public:
    explicit TF_Single_Form5(ui::Form* owner = nullptr, const QString& name = QStringLiteral("F_Single_Form5"));

    void FormKeyPress(QChar& Key) override;
    void B_SairClick() override;
};

} // namespace frame
