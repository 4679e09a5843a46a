#pragma once
// What the register bases share: the user's rights, the grids a listing is printed from, the tool-bar
// buttons and the popup menu PopupMenu1 whose items click the button of the same name. The register
// bases inherit it next to ui::Form.
#include <QString>

namespace db {
class UpdateSql;
}

namespace ui {
class DBGrid;
class Form;
class GridView;
class MenuItem;
class PopupMenu;
class SpeedButton;
class ToolBar;
} // namespace ui

namespace frame {

class RegisterCommands {
public:
    virtual ~RegisterCommands() = default;

    bool NO_Insert = false; // true: the action is forbidden
    bool NO_Update = false;
    bool NO_Delete = false;

    // Set by the descendant; the first one set is the source of the printed listing.
    ui::DBGrid* Grid = nullptr;
    ui::GridView* cxGridTV = nullptr;
    ui::GridView* cxGridBandTV = nullptr;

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
    virtual void B_NovoClick() { }
    virtual void B_AlteraClick() { }
    virtual void B_ExcluiClick() { }
    virtual void B_FiltroClick() = 0;
    virtual void B_PrintClick() = 0;
    // Closes the window.
    virtual void B_SairClick();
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
    // Reads the user's rights into NO_Insert, NO_Update and NO_Delete.
    void readRights();

private:
    ui::Form* form_ = nullptr;
};

// An update object whose statements are comments only: rows of its query can be added, changed and
// deleted in the cache, and applying them writes nothing. The window owns it.
db::UpdateSql* memoryOnlyUpdates(ui::Form& owner, const QString& name);

} // namespace frame
