/*
 * Base window that ties its close button, Esc menu item and form events to virtual handlers which
 * descendants override. Both ways of closing end in B_SairClick, so an override there covers the
 * button and Esc alike.
 */
#include "frame/single_form5.h"
#include "frame/enter_as_tab.h"
#include "platform/ui/application.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"

namespace frame {

TF_Single_Form5::TF_Single_Form5(ui::Form* owner, const QString& name)
    : TF_Global_Form5(owner, name)
{
    setBorderStyle(ui::BorderStyle::Sizeable);
    setBorderIcons(true, true, false);
    keyPreview = true;
    B_Sair = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"));
    B_Sair->setHint(QStringLiteral("Fechar a tela"));
    B_Sair->onClick = [this] { B_SairClick(); };
    PopupMenu3 = new ui::PopupMenu(this, QStringLiteral("PopupMenu3"));
    Sair1 = new ui::MenuItem(PopupMenu3, QStringLiteral("Sair1"), QStringLiteral("&Sair"));
    Sair1->setShortCut("Esc");
    Sair1->onClick = [this] { Sair1Click(); };
    setFormPopupMenu(PopupMenu3);
    onCreate = [this] { FormCreate(); };
    onShow = [this] { FormShow(); };
    onDestroy = [this] { FormDestroy(); };
    onKeyPress = [this](QChar& key) { FormKeyPress(key); };
}

void TF_Single_Form5::FormCreate()
{
    ui::Application::instance().processMessages();
}

void TF_Single_Form5::FormKeyPress(QChar& Key)
{
    // The two flags set here exempt memos and table views; whatever else EnterRules holds keeps
    // its default.
    EnterRules rules;
    rules.memos = true;
    rules.tableViews = true;
    enterAsTab(*this, Key, rules);
}

void TF_Single_Form5::B_SairClick()
{
    // Closes once and leaves the active control as it is, unlike TF_Single_Form.
    close();
}

void TF_Single_Form5::Sair1Click()
{
    // Clicks the button instead of calling B_SairClick, so Esc follows whatever onClick the button
    // holds.
    B_Sair->click();
}

} // namespace frame
