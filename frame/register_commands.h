#pragma once
// The commands the register bases share: tool-bar buttons and the popup menu PopupMenu1 whose items
// click the button of the same name. The register bases inherit it next to ui::Form.
#include <QString>
#include <memory>

namespace db {
class UpdateSql;
}

namespace ui {
class Form;
class MenuItem;
class PopupMenu;
class SpeedButton;
class ToolBar;
}

namespace frame {

class RegisterCommands {
public:
    virtual ~RegisterCommands() = default;

    ui::SpeedButton* B_Novo = nullptr;
    ui::SpeedButton* B_Altera = nullptr;
    ui::SpeedButton* B_Exclui = nullptr;
    ui::SpeedButton* B_Filtro = nullptr;
    ui::SpeedButton* B_Print = nullptr;
    ui::SpeedButton* B_Sair = nullptr;
    ui::PopupMenu* PopupMenu1 = nullptr;
    ui::MenuItem* Novo1 = nullptr;
    ui::MenuItem* Altera1 = nullptr;
    ui::MenuItem* Exclui1 = nullptr;
    ui::MenuItem* N1 = nullptr;
    ui::MenuItem* Filtro1 = nullptr;
    ui::MenuItem* Imprime1 = nullptr;
    ui::MenuItem* N2 = nullptr;
    ui::MenuItem* Sair1 = nullptr;

    // The base's "Novo", "Altera" and "Exclui" do nothing: the descendant opens its editor.
    virtual void B_NovoClick() {}
    virtual void B_AlteraClick() {}
    virtual void B_ExcluiClick() {}
    virtual void B_FiltroClick() = 0;
    virtual void B_PrintClick() = 0;
    virtual void B_SairClick() = 0;
    // Each item clicks its button.
    virtual void Novo1Click();
    virtual void Altera1Click();
    virtual void Exclui1Click();
    virtual void Filtro1Click();
    virtual void Imprime1Click();
    virtual void Sair1Click();

protected:
    // "&Novo", "&Altera", "&Exclui" into the tool bar.
    void buildRecordButtons(ui::ToolBar* bar);
    // "&Filtro", "&Imprime", "&Sair" into the tool bar and the window's popup menu with its shortcuts.
    void buildListButtons(ui::Form* form, ui::ToolBar* bar);
};

// An update object whose statements are comments only: rows of its query can be added, changed and
// deleted in the cache, and applying them writes nothing.
std::unique_ptr<db::UpdateSql> memoryOnlyUpdates(const QString& name);

} // namespace frame
