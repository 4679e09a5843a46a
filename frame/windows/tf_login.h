#pragma once
#include "frame/windows/tcf_login.h"

namespace db {
class Query;
}
namespace ui {
class MenuItem;
class PopupMenu;
} // namespace ui

namespace frame {

// Confirmation by a second user: the typed name and password are proved by a connection of their own.
class TF_Login : public TCF_Login {
public:
    explicit TF_Login(ui::Form* owner = nullptr);

    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Ok1;     // "&Ok" (Enter)
    ui::MenuItem* Cancel1; // "&Cancel" (Esc)
    db::Query* Q_ServerName;

    bool conectou = false;
    QString current_user;
    int codigo_user = 0;
    int MrResult = 0; // 0 open, 6 accepted, 7 refused, 2 cancelled

    void FormShow();
    void FormActivate();
    void FormKeyDown(int& Key, int Shift);
    void B_OkClick();
    void B_CancelClick();

    void SpeedButton2Click() override { B_OkClick(); }
    void SpeedButton1Click() override { B_CancelClick(); }

    // Rights of the user typed in F_Login (TALMO_RH.FUNCIONARIO).
    bool Usuario_Liberado();
    bool permiteClienteDevRomaneio();

private:
    bool connectTyped();
    bool employeeFlag(const QString& column);
};

extern TF_Login* F_Login;

} // namespace frame
