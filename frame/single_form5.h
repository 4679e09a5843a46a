#pragma once
#include "frame/global_form5.h"

namespace ui {
class MenuItem;
class PopupMenu;
class SpeedButton;
}

namespace frame {

// Single window of the "5" family: sizeable, "&Sair" (Esc) closes, Enter as Tab except in memos and
// table views (a data grid moves to its next column).
//
// Handlers are virtual and bound by the base; a descendant overrides the one it needs and calls the
// base's first:
//   void FormShow() override { TF_Single_Form5::FormShow(); /* … */ }
class TF_Single_Form5 : public TF_Global_Form5 {
public:
    explicit TF_Single_Form5(ui::Form* owner = nullptr, const QString& name = QStringLiteral("F_Single_Form5"));

    ui::SpeedButton* B_Sair;
    ui::PopupMenu* PopupMenu3;
    ui::MenuItem* Sair1;

    virtual void FormCreate();
    virtual void FormShow() {}
    virtual void FormDestroy() {}
    virtual void FormKeyPress(QChar& Key);
    virtual void B_SairClick();
    virtual void Sair1Click();
};

} // namespace frame
