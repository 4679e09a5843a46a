/*
 * Base window that ties its close button, Esc menu item and form events to virtual handlers. The
 * lambdas are set in the constructor but call the handlers later, so a descendant's override is
 * the one that runs. Esc goes through Sair1Click and the button to B_SairClick.
 */
#include "frame/single_form.h"
#include "frame/enter_as_tab.h"
#include "platform/ui/application.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"

namespace frame {

TF_Single_Form::TF_Single_Form(ui::Form* owner, const QString& name)
    : TF_Global_Form(owner, name)
{
    setBorderStyle(ui::BorderStyle::Sizeable);
    setBorderIcons(true, true, false);
    keyPreview = true;
    B_Sair = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"));
    B_Sair->setHint(QStringLiteral("Cerra la pantalla"));
    B_Sair->onClick = [this] { B_SairClick(); };
    PopupMenu3 = new ui::PopupMenu(this, QStringLiteral("PopupMenu3"));
    Sair1 = new ui::MenuItem(PopupMenu3, QStringLiteral("Sair1"), QStringLiteral("&Salir"));
    Sair1->setShortCut("Esc");
    Sair1->onClick = [this] { Sair1Click(); };
    setFormPopupMenu(PopupMenu3);
    onCreate = [this] { FormCreate(); };
    onShow = [this] { FormShow(); };
    onDestroy = [this] { FormDestroy(); };
    onKeyPress = [this](QChar& key) { FormKeyPress(key); };
}

void TF_Single_Form::FormCreate()
{
    // Handles waiting events now, so other handlers may run before a descendant's FormCreate
    // continues after this call.
    ui::Application::instance().processMessages();
}

void TF_Single_Form::FormKeyPress(QChar& Key)
{
    enterAsTab(*this, Key, EnterRules{});
}

void TF_Single_Form::B_SairClick()
{
    // Must come before both closes, while the typed value can still be stored.
    setActiveControl(nullptr);
    TF_Global_Form::B_SairClick();
    close();
}

void TF_Single_Form::Sair1Click()
{
    B_Sair->click();
}

} // namespace frame
