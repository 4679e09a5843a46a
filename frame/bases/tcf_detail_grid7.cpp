/*
 * Builds an editor window with three tool-bar buttons, a window menu that repeats them with
 * shortcuts, and a second menu for detail grids. The menu's new and save items click their
 * buttons, so whatever is bound to a button also serves its shortcut. The base itself stores no
 * data: it reruns the show handler or closes.
 */
#include "frame/bases/tcf_detail_grid7.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"

namespace frame {

TCF_DetailGrid7::TCF_DetailGrid7(ui::Form* owner, const QString& name)
    : TCF_Global_Form7(owner, name)
{
    setBorderIcons(true, true, false);
    B_Novo = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Novo"), QStringLiteral("&Novo"));
    B_Novo->setHint(QStringLiteral("Gravar e inserir um registro"));
    B_Novo->onClick = [this] { B_NovoClick(); };
    // No onClick is bound here; a descendant that sets it also gives Ctrl+S its action, through
    // B_Grava2Click.
    B_Grava = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Grava"), QStringLiteral("&Grava"));
    B_Grava->setHint(QStringLiteral("Gravar e fechar a tela"));
    B_Sair = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"));
    B_Sair->setHint(QStringLiteral("Fechar a janela"));
    B_Sair->onClick = [this] { B_SairClick(); };

    Detail_PopupMenu = new ui::PopupMenu(this, QStringLiteral("Detail_PopupMenu"));
    B_Novo2 = new ui::MenuItem(Detail_PopupMenu, QStringLiteral("B_Novo2"), QStringLiteral("&Novo"));
    B_Novo2->setShortCut("Ins");
    B_Novo2->onClick = [this] { B_Novo2Click(); };
    B_Grava2 = new ui::MenuItem(Detail_PopupMenu, QStringLiteral("B_Grava2"), QStringLiteral("&Grava"));
    B_Grava2->setShortCut("Ctrl+S");
    B_Grava2->onClick = [this] { B_Grava2Click(); };
    B_Sair2 = new ui::MenuItem(Detail_PopupMenu, QStringLiteral("B_Sair2"), QStringLiteral("&Sair"));
    B_Sair2->setShortCut("Ctrl+F4");
    // Goes straight to B_SairClick rather than through the button, so an onClick put on B_Sair
    // later would not be run by Ctrl+F4.
    B_Sair2->onClick = [this] { B_SairClick(); };
    setFormPopupMenu(Detail_PopupMenu);

    // Not attached to the window, unlike Detail_PopupMenu, and its items get no handlers: a
    // descendant has to connect both.
    Child_PopupMenu = new ui::PopupMenu(this, QStringLiteral("Child_PopupMenu"));
    Adiciona1 = new ui::MenuItem(Child_PopupMenu, QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"));
    Adiciona1->setShortCut("Ctrl+Ins");
    Modifica1 = new ui::MenuItem(Child_PopupMenu, QStringLiteral("Modifica1"), QStringLiteral("&Modifica"));
    Modifica1->setShortCut("Ctrl+Enter");
    Exclui1 = new ui::MenuItem(Child_PopupMenu, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"));
    Exclui1->setShortCut("Ctrl+Del");
}

void TCF_DetailGrid7::B_NovoClick()
{
    // The show handler is optional, so it is tested before the call.
    if (onShow)
        onShow();
}

void TCF_DetailGrid7::B_Novo2Click() { B_Novo->click(); }

void TCF_DetailGrid7::B_Grava2Click() { B_Grava->click(); }

void TCF_DetailGrid7::B_SairClick() { close(); }

} // namespace frame
