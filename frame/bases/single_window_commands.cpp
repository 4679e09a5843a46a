/*
 * Builds the common frame of a single window and routes its events to virtual handlers. Esc
 * travels from the menu item through Sair1Click to the button's click and from there to
 * B_SairClick, so closing has one path. buildSingleWindow must run before Sair1Click can be used,
 * because it creates B_Sair.
 */
#include "frame/bases/single_window_commands.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"

namespace frame {

void SingleWindowCommands::buildSingleWindow(ui::Form* form, ui::ToolBar* bar, const QString& sairHint,
                                             const QString& itemCaption)
{
    form->setBorderStyle(ui::BorderStyle::Sizeable);
    form->setBorderIcons(true, true, false);
    form->keyPreview = true;
    B_Sair = new ui::SpeedButton(bar, QStringLiteral("B_Sair"), QStringLiteral("&Sair"));
    B_Sair->setHint(sairHint);
    B_Sair->onClick = [this] { B_SairClick(); };
    PopupMenu3 = new ui::PopupMenu(form, QStringLiteral("PopupMenu3"));
    Sair1 = new ui::MenuItem(PopupMenu3, QStringLiteral("Sair1"), itemCaption);
    Sair1->setShortCut("Esc");
    Sair1->onClick = [this] { Sair1Click(); };
    form->setFormPopupMenu(PopupMenu3);
    // The lambdas call the virtual handlers when the event fires, so a descendant's override is
    // reached without binding it again.
    form->onCreate = [this] { FormCreate(); };
    form->onShow = [this] { FormShow(); };
    form->onDestroy = [this] { FormDestroy(); };
    form->onKeyPress = [this](QChar& key) { FormKeyPress(key); };
}

void SingleWindowCommands::FormCreate() { ui::Application::instance().processMessages(); }

void SingleWindowCommands::Sair1Click() { B_Sair->click(); }

} // namespace frame
