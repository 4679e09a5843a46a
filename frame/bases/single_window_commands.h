#pragma once
// What the single-window bases TF_Single_Form5 and TF_Single_Form share: "&Sair" in the tool bar, the
// popup menu PopupMenu3 whose Esc item clicks it, and the window's handlers, bound to the virtual
// handlers below. The bases inherit it next to their global-window base.
#include <QChar>
#include <QString>

namespace ui {
class Form;
class MenuItem;
class PopupMenu;
class SpeedButton;
class ToolBar;
} // namespace ui

namespace frame {

class SingleWindowCommands {
public:
    virtual ~SingleWindowCommands() = default;

    ui::SpeedButton* B_Sair = nullptr;
    ui::PopupMenu* PopupMenu3 = nullptr;
    ui::MenuItem* Sair1 = nullptr;

    // Lets pending window messages run.
    virtual void FormCreate();
    virtual void FormShow() { }
    virtual void FormDestroy() { }
    virtual void FormKeyPress(QChar& Key) = 0;
    virtual void B_SairClick() = 0;
    // Clicks "&Sair".
    virtual void Sair1Click();

protected:
    // Sizeable with system menu and minimise, key preview, "&Sair" with its hint, the Esc item.
    void buildSingleWindow(ui::Form* form, ui::ToolBar* bar, const QString& sairHint, const QString& itemCaption);
};

} // namespace frame
