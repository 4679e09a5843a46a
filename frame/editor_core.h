#pragma once
// What the editor bases TF_DetailGrid5 and TF_DetailGrid2 share: the edited query, the rights, the
// commit hook, the read-only mode with its saved list and the entry steps around the modal show. The
// editor bases inherit it next to ui::Form.
#include "frame/saved_objects.h"
#include "platform/ui/form.h"
#include <QString>
#include <functional>
#include <vector>

namespace db {
class Query;
}

namespace ui {
class Control;
}

namespace frame {

class EditorCore {
public:
    virtual ~EditorCore() = default;

    // The query being edited (the register's, handed in by the entry operations; cached updates).
    db::Query* MainTable = nullptr;
    bool NO_Insert = false;   // true: forbidden; read again at each entry operation but delete and view
    bool NO_Update = false;
    bool NO_Delete = false;
    // Called inside the saving transaction after the cache was applied (true when deleting).
    std::function<void(bool Excluindo)> OnCommit;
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

protected:
    explicit EditorCore(ui::Form& form) : form_(form) {}

    void readRights();
    db::Query& table() const;
    // The entry steps of NovoRegistro (rights, restore, insert through novo, modal show, cancel) and of
    // AlteraRegistro (rights, restore, read-only mode pending without the update right, edit, show,
    // cancel).
    void enterNew(db::Query* MTable, const std::function<void()>& novo);
    void enterChange(db::Query* MTable);
    // ConsultaRegistro: the modal show with the new and save commands disabled; afterwards putBack runs
    // (also when the show fails).
    void enterView(db::Query* MTable, const std::vector<ui::Component*>& commands, const std::function<void()>& putBack);
    // Undoes a former read-only mode: the show handler and every saved state come back.
    void restoreReadOnly();
    // The activation step: when read-only mode is pending, takes the show handler away and locks the
    // window's buttons, menu items and grids (all but keepButton and keepItem).
    void applyReadOnly(const ui::Component* keepButton, const ui::Component* keepItem);
    // Shows the window modally; afterwards a row still in edit or insert state is cancelled.
    void showAndCancel();
    // The close question (Yes, No, Cancel) when the cache holds pending updates or the row was changed:
    // Yes saves (a failure keeps the window open), No discards the cache, Cancel keeps the window open.
    // Nothing is asked without a table or without the update right.
    void askSaveOnClose(const QString& question, ui::CloseAction& Action, const std::function<void()>& grava);
    // Focuses FirstTabField when it is set, enabled and can take the focus.
    void focusFirstField();

private:
    ui::Form& form_;
    std::function<void()> takenOnShow_;
    bool showTaken_ = false;
};

} // namespace frame
