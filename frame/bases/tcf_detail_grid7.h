#pragma once
#include "frame/bases/tcf_global_form7.h"

namespace ui {
class MenuItem;
class PopupMenu;
class SpeedButton;
} // namespace ui

namespace frame {

// Editor base of the "7" family: "&Novo" runs the window's show handler again (descendants reset their
// fields there), "&Grava" is the descendant's, "&Sair" closes; menus for the window and for detail grids.
class TCF_DetailGrid7 : public TCF_Global_Form7 {
public:
    explicit TCF_DetailGrid7(ui::Form* owner = nullptr, const QString& name = QStringLiteral("CF_DetailGrid7"));

    ui::SpeedButton* B_Novo;
    ui::SpeedButton* B_Grava;
    ui::SpeedButton* B_Sair;
    ui::PopupMenu* Detail_PopupMenu;
    ui::MenuItem* B_Novo2;
    ui::MenuItem* B_Grava2;
    ui::MenuItem* B_Sair2;
    ui::PopupMenu* Child_PopupMenu;
    ui::MenuItem* Adiciona1;
    ui::MenuItem* Modifica1;
    ui::MenuItem* Exclui1;

    virtual void B_NovoClick();
    virtual void B_Novo2Click();
    virtual void B_Grava2Click();
    virtual void B_SairClick();
};

} // namespace frame
