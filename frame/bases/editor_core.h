#pragma once
// What the editor bases TF_DetailGrid5 and TF_DetailGrid2 share: the edited query, the rights, the
// commit hook, the read-only mode with its saved list, the commands "&Novo", "&Grava", "&Sair" with the
// window's popup menu PopupMenu1 (its items click them) and PopupMenu2 for detail grids (its items have
// no action of their own), the window's handlers bound to the virtual handlers below, and the entry
// steps around the modal show. The editor bases inherit it next to ui::Form.
#include "frame/bases/saved_objects.h"
#include "platform/ui/form.h"
#include <QString>
#include <functional>
#include <vector>

namespace db {
class Query;
}

namespace ui {
class Control;
class LangTable;
class MenuItem;
class PopupMenu;
class SpeedButton;
class ToolBar;
} // namespace ui

namespace frame {

class EditorCore {
public:
    virtual ~EditorCore() = default;

    // The query being edited (the register's, handed in by the entry operations; cached updates).
    db::Query* MainTable = nullptr;
    bool NO_Insert = false; // true: forbidden; read again at each entry operation but delete and view
    bool NO_Update = false;
    bool NO_Delete = false;
    // Called inside the saving transaction after the cache was applied (true when deleting).
    std::function<void(bool Excluindo)> OnCommit;
    // Called after a save committed (what OnCommit wrote is stored); none by default.
    std::function<void()> AfterCommit;
    // true: a save or delete posts and applies into the transaction the caller holds open and commits
    // nothing (the caller commits or rolls back the whole); false: each one commits.
    bool SaveInOpenTransaction = false;
    // Never called by the bases; descendants may.
    std::function<void()> OnCancel;
    // The control focused when the window is shown.
    ui::Control* FirstTabField = nullptr;
    // Read-only mode pending for the next activation, and the controls it changed.
    bool SaveObjectsNow = false;
    int SavedObjectsCount = 0;
    TSavedObjects SavedObjects;
    int ButtonResult = 0;
    QString LogTalmo;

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

    virtual void FormCreate() = 0;
    virtual void FormShow() = 0;
    // Applies a pending read-only mode: the show handler is taken away (kept for the restore) and every
    // speed button but "&Sair", every menu item but its item and every data grid is locked.
    virtual void FormActivate();
    virtual void FormClose(ui::CloseAction& Action) = 0;
    // Enter as Tab except in memos; a data grid moves to its next column.
    virtual void FormKeyPress(QChar& Key);
    virtual void B_NovoClick() = 0;
    virtual void B_GravaClick() = 0;
    // Closes the window.
    virtual void B_SairClick();
    virtual void Novo1Click();
    virtual void Grava1Click();
    virtual void Sair1Click();

protected:
    explicit EditorCore(ui::Form& form)
        : form_(form)
    {
    }

    struct Texts {
        const char* novoHint;
        const char* gravaHint;
        const char* sairHint;
        const char* modificaShortCut;
    };
    // The frame's commands and menus, the window settings and the handlers' bindings.
    void buildEditor(ui::ToolBar* bar, const Texts& texts);
    // The translated captions and the two questions: 0 "Deseja excluir registro?", 1 "Dados alterados.
    // Deseja gravar o registro?".
    static void addEditorTexts(ui::LangTable& table);

    void readRights();
    db::Query& table() const;
    // NovoRegistro: rights, restore, insert through novo, modal show, cancel of a row left editing.
    void enterNew(db::Query* MTable, const std::function<void()>& novo);
    // AlteraRegistro: rights, restore, read-only mode pending without the update right, edit, show,
    // cancel.
    void enterChange(db::Query* MTable);
    // ConsultaRegistro: the modal show with the given commands disabled; afterwards putBack runs (also
    // when the show fails).
    void enterView(db::Query* MTable, const std::vector<ui::Component*>& commands,
                   const std::function<void()>& putBack);
    // Undoes a former read-only mode: the show handler and every saved state come back.
    void restoreReadOnly();
    // The close question (Yes, No, Cancel) when the cache holds pending updates or the row was changed:
    // Yes saves (a failure keeps the window open), No discards the cache, Cancel keeps the window open.
    // Nothing is asked without a table or without the update right.
    void askSaveOnClose(const QString& question, ui::CloseAction& Action, const std::function<void()>& grava);
    // Focuses FirstTabField when it is set, enabled and can take the focus.
    void focusFirstField();

private:
    void showAndCancel();
    ui::Form& form_;
    std::function<void()> takenOnShow_;
    bool showTaken_ = false;
};

} // namespace frame
