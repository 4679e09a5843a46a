#pragma once
#include "frame/global_form.h"

namespace ui {
class MenuItem;
class PopupMenu;
class SpeedButton;
}

namespace frame {

// Single window of the older family: sizeable, "&Sair" (Esc) closes, Enter as Tab everywhere (a data
// grid moves to its next column). Handlers are virtual and bound by the base (see TF_Single_Form5).
class TF_Single_Form : public TF_Global_Form {
public:
    explicit TF_Single_Form(ui::Form* owner = nullptr, const QString& name = QStringLiteral("F_Single_Form"));

    ui::SpeedButton* B_Sair;
    ui::PopupMenu* PopupMenu3;
    ui::MenuItem* Sair1;

    virtual void FormCreate();
    virtual void FormShow() {}
    virtual void FormDestroy() {}
    virtual void FormKeyPress(QChar& Key);
    // Takes the focus away from the active control (a value being typed reaches its field), runs
    // TF_Global_Form's close and closes once more: the close handlers of a window that is not modal run
    // twice (descendants may rely on it).
    void B_SairClick() override;
    virtual void Sair1Click();
};

} // namespace frame
