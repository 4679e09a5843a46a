/*
 * Asks for a second user's name and password and proves them by opening Database_Login with them,
 * leaving the shared connection as it is. Button, popup and key events all lead to B_OkClick or
 * B_CancelClick; the first relies on connectTyped and records the outcome in MrResult, conectou,
 * current_user and codigo_user for the caller. The rights queries read the name left in the edit
 * field, so they are meant to follow an accepted login.
 */
#include "frame/windows/tf_login.h"
#include "frame/routines/database_routines.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/edit.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/messages.h"
#include "platform/ui/popup_menu.h"
#include <exception>

namespace frame {

TF_Login* F_Login = nullptr;

TF_Login::TF_Login(ui::Form* owner)
    : TCF_Login(owner, QStringLiteral("F_Login"))
{
    setCaption(QStringLiteral("Login"));
    setBorderStyle(ui::BorderStyle::Dialog);
    setPosition(ui::Position::ScreenCenter);

    PopupMenu1 = new ui::PopupMenu(this, QStringLiteral("PopupMenu1"));
    Ok1 = new ui::MenuItem(PopupMenu1, QStringLiteral("Ok1"), QStringLiteral("&Ok"));
    Ok1->setShortCut(ui::shortCut(ui::VK_RETURN));
    Cancel1 = new ui::MenuItem(PopupMenu1, QStringLiteral("Cancel1"), QStringLiteral("&Cancel"));
    Cancel1->setShortCut(ui::shortCut(ui::VK_ESCAPE));
    setFormPopupMenu(PopupMenu1);
    Ok1->onClick = [this] { B_OkClick(); };
    Cancel1->onClick = [this] { B_CancelClick(); };

    Q_ServerName = add(new db::Query(QStringLiteral("Q_ServerName")));
    Q_ServerName->setSql(QStringLiteral("select * from dual"));

    onShow = [this] { FormShow(); };
    onActivate = [this] { FormActivate(); };
    // The popup's shortcuts take Enter and Esc first; a key reaching here is handled and swallowed.
    onKeyDown = [this](int& key, ui::ShiftState shift) { FormKeyDown(key, shift); };
}

// Clears the result of an earlier showing, so that a reused form starts as undecided.
void TF_Login::FormShow() { MrResult = 0; }

void TF_Login::FormActivate()
{
    Edit1->setText(UsuarioBanco());
    setActiveControl(Edit2);
}

void TF_Login::FormKeyDown(int& Key, int)
{
    if (Key == ui::VK_RETURN) {
        // The key is zeroed before the handler runs, which marks it as consumed.
        Key = 0;
        B_OkClick();
    } else if (Key == ui::VK_ESCAPE) {
        Key = 0;
        B_CancelClick();
    }
}

// Steps 1 and 2: failures count as not connected. The password goes to the connection attempt only.
bool TF_Login::connectTyped()
{
    const QString typedUser = Edit1->text();
    const QString password = Edit2->text();
    try {
        // Reopening this small query makes a round trip to the database first; if it fails, the
        // login counts as refused.
        Q_ServerName->close();
        Q_ServerName->open();
        Database_Login->close();
        db::Database& shared = db::Database::byName(QStringLiteral("Data_Base"));
        Database_Login->setParams(shared.params());
        Database_Login->setParam(QStringLiteral("SERVER NAME"), shared.param(QStringLiteral("SERVER NAME")));
        // Role names are matched without regard to case when exactly one login role fits.
        db::Query roles(QStringLiteral("Q_Roles"));
        roles.setSql(QStringLiteral("SELECT rolname, oid::bigint id FROM pg_roles"
                                    " WHERE rolcanlogin AND upper(rolname) = upper(:usuario)"));
        roles.paramByName(QStringLiteral("usuario")).setAsString(typedUser);
        roles.open();
        QString user = typedUser;
        // For example, typing "maria" when the one matching role is "Maria" connects as "Maria".
        // If "MARIA" exists too, two rows match and the typed text is used unchanged; the same
        // happens when none matches.
        if (roles.recordCount() == 1)
            user = roles.fieldByName(QStringLiteral("rolname")).asString();
        roles.close();
        Database_Login->setParam(QStringLiteral("USER NAME"), user);
        // The parameters copied from the shared database may carry its own password. Blanking it
        // here keeps that one out of this attempt; the typed password is handed to openAs alone.
        Database_Login->setParam(QStringLiteral("PASSWORD"), QString());
        // An empty password would let libpq look for one elsewhere.
        if (password.isEmpty())
            return false;
        Database_Login->openAs(user, password);
        // A login the server let in without asking the password proves nothing.
        if (!Database_Login->connection().usedPassword()) {
            Database_Login->close();
            return false;
        }
        return true;
    } catch (const std::exception&) {
        Database_Login->close();
        return false;
    }
}

void TF_Login::B_OkClick()
{
    const bool ok = connectTyped();
    // A refusal sets no modal result, so the form stays open with the focus on the password for
    // another try. The fields of an earlier success are reset as well.
    if (!ok) {
        MrResult = 7;
        conectou = false;
        current_user.clear();
        codigo_user = 0;
        ui::messageDlg(QStringLiteral("Senha e usuário não combinam !"), ui::mtError, ui::mbOK);
        setActiveControl(Edit2);
        return;
    }
    MrResult = 6;
    conectou = true;
    current_user = Edit1->text();
    codigo_user = 0;
    // The new connection itself is asked who it is, since the role's spelling may differ from the
    // typed name. The exact name is needed for the case-sensitive lookup below, while current_user
    // keeps what was typed. If no role row is found, codigo_user stays 0.
    const QString user =
        Database_Login->connection().exec(QStringLiteral("SELECT current_user")).value(0, 0).toString();
    db::Query q(QStringLiteral("Q_User"));
    q.setSql(QStringLiteral("SELECT oid::bigint id FROM pg_roles\nWHERE  rolname = :usuario "));
    q.paramByName(QStringLiteral("usuario")).setAsString(user);
    q.open();
    if (!q.isEmpty())
        codigo_user = int(q.fieldByName(QStringLiteral("id")).asInteger());
    setModalResult(ui::mrOk);
}

void TF_Login::B_CancelClick()
{
    MrResult = 2;
    Database_Login->close();
    setModalResult(ui::mrCancel);
}

// True only when the employee row exists and the column holds 1; an unknown user gives false. The
// column name is placed in the SQL text because an identifier cannot be a bound parameter, so
// callers must pass fixed names, as the two methods below do. The user name is bound.
bool TF_Login::employeeFlag(const QString& column)
{
    db::Query q(QStringLiteral("Q_Funcionario"));
    q.setSql(QStringLiteral("SELECT %1\n  FROM TALMO_RH.FUNCIONARIO\n WHERE USERNAME = :USUARIO").arg(column));
    // The shared form's edit is preferred, so another instance also answers for the user typed in
    // F_Login; without a shared form it uses its own.
    q.paramByName(QStringLiteral("USUARIO")).setAsString(F_Login ? F_Login->Edit1->text() : Edit1->text());
    q.open();
    return !q.isEmpty() && q.fieldByName(column).asInteger() == 1;
}

bool TF_Login::Usuario_Liberado() { return employeeFlag(QStringLiteral("LIBERAR_EXPEDICAO")); }

bool TF_Login::permiteClienteDevRomaneio() { return employeeFlag(QStringLiteral("PERMITE_CLIENTE_DEV_ROMANEIO")); }

} // namespace frame
