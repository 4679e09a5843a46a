#pragma once
// The commands the editor bases share: "&Novo", "&Grava", "&Sair" in the tool bar, the window's popup
// menu PopupMenu1 whose items click them, and PopupMenu2 for detail grids (its items have no action of
// their own). The editor bases inherit it next to ui::Form.

namespace ui {
class Form;
class LangTable;
class MenuItem;
class PopupMenu;
class SpeedButton;
class ToolBar;
}

namespace frame {

class EditorCommands {
public:
    virtual ~EditorCommands() = default;

    ui::SpeedButton* B_Novo = nullptr;
    ui::SpeedButton* B_Grava = nullptr;
    ui::SpeedButton* B_Sair = nullptr;
    ui::PopupMenu* PopupMenu1 = nullptr;
    ui::MenuItem* Novo1 = nullptr;
    ui::MenuItem* Grava1 = nullptr;
    ui::MenuItem* Sair1 = nullptr;
    ui::PopupMenu* PopupMenu2 = nullptr;
    ui::MenuItem* Adiciona1 = nullptr;
    ui::MenuItem* Modifica1 = nullptr;
    ui::MenuItem* Exclui1 = nullptr;

    virtual void B_NovoClick() = 0;
    virtual void B_GravaClick() = 0;
    virtual void B_SairClick() = 0;
    virtual void Novo1Click();
    virtual void Grava1Click();
    virtual void Sair1Click();

protected:
    struct Texts {
        const char* novoHint;
        const char* gravaHint;
        const char* sairHint;
        const char* modificaShortCut;
    };
    void buildEditorCommands(ui::Form* form, ui::ToolBar* bar, const Texts& texts);
    // The translated captions of the commands and the two questions: 0 "Deseja excluir registro?",
    // 1 "Dados alterados. Deseja gravar o registro?".
    static void addEditorTexts(ui::LangTable& table);
};

} // namespace frame
