/*
 * Runs one editing session on a query around a modal window. An entry method stores the query,
 * prepares rights and row state and then blocks in the modal show; a row still being edited
 * afterwards is cancelled. Read-only mode works in two steps: enterChange only sets
 * SaveObjectsNow, and applyReadOnly does the locking later. The lock stays until the next
 * restoreReadOnly, which both enterNew and enterChange call before they show the window.
 */
#include "frame/editor_core.h"
#include "frame/control_routines.h"
#include "frame/editor_saving.h"
#include "frame/user_rights.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/messages.h"

namespace frame {

void EditorCore::readRights()
{
    const UserRights r = readUserRights();
    NO_Insert = r.NO_Insert;
    NO_Update = r.NO_Update;
    NO_Delete = r.NO_Delete;
}

db::Query& EditorCore::table() const
{
    if (!MainTable)
        throw db::DatabaseError(QStringLiteral("%1: MainTable não definida").arg(form_.name()));
    // MainTable is a borrowed pointer; going through here turns a null one into a DatabaseError
    // that names the form.
    return *MainTable;
}

void EditorCore::enterNew(db::Query* MTable, const std::function<void()>& novo)
{
    readRights();
    restoreReadOnly();
    MainTable = MTable;
    SaveObjectsNow = false;
    novo();
    showAndCancel();
}

void EditorCore::enterChange(db::Query* MTable)
{
    MainTable = MTable;
    readRights();
    // A former read-only mode is undone whole (the spec's step puts back only the show handler), so that
    // the states saved by the next one are the real ones.
    restoreReadOnly();
    SaveObjectsNow = NO_Update;
    // The row is put in edit state even when the update right is missing; showAndCancel ends that
    // state after the window closes.
    table().edit();
    showAndCancel();
}

void EditorCore::enterView(db::Query* MTable, const std::vector<ui::Component*>& commands,
                           const std::function<void()>& putBack)
{
    MainTable = MTable;
    // Menu items and controls have separate setEnabled methods, hence the two casts. A null entry
    // fails both and is skipped.
    for (ui::Component* c : commands) {
        if (auto* item = dynamic_cast<ui::MenuItem*>(c))
            item->setEnabled(false);
        else if (auto* control = dynamic_cast<ui::Control*>(c))
            control->setEnabled(false);
    }
    try {
        form_.showModal();
    } catch (...) {
        putBack();
        throw;
    }
    putBack();
}

void EditorCore::restoreReadOnly()
{
    // The flag is needed because the handler taken away may itself have been empty, which
    // takenOnShow_ alone could not tell from nothing taken.
    if (showTaken_) {
        form_.onShow = std::move(takenOnShow_);
        takenOnShow_ = nullptr;
        showTaken_ = false;
    }
    restoreSaved(form_, SavedObjects, SavedObjectsCount);
}

void EditorCore::applyReadOnly(const ui::Component* keepButton, const ui::Component* keepItem)
{
    if (!SaveObjectsNow)
        return;
    // States saved by a former read-only mode come back first, so that the list keeps the real ones.
    restoreSaved(form_, SavedObjects, SavedObjectsCount);
    // Without this check a second lock would overwrite the kept handler with the empty one left by
    // the first.
    if (!showTaken_) {
        takenOnShow_ = std::move(form_.onShow);
        form_.onShow = nullptr;
        showTaken_ = true;
    }
    SavedObjectsCount = lockForReading(form_, SavedObjects, keepButton, keepItem);
    SaveObjectsNow = false;
}

void EditorCore::showAndCancel()
{
    form_.showModal();
    if (isEditing(MainTable))
        MainTable->cancel();
}

void EditorCore::askSaveOnClose(const QString& question, ui::CloseAction& Action, const std::function<void()>& grava)
{
    if (!MainTable || NO_Update || !MainTable->cachedUpdates())
        return;
    if (!MainTable->updatesPending() && !RegistroAlterado(MainTable))
        return;
    switch (ui::messageDlg(question, ui::mtConfirmation, ui::mbYesNoCancel)) {
    case ui::mrYes:
        try {
            grava();
        } catch (...) {
            // Action is set before the exception goes on, so the window stays open with the
            // unsaved row. After a successful save Action keeps the value the caller gave it.
            Action = ui::CloseAction::None;
            throw;
        }
        break;
    case ui::mrNo:
        discardCache(*MainTable);
        break;
    default:
        Action = ui::CloseAction::None;
        break;
    }
}

void EditorCore::focusFirstField()
{
    if (FirstTabField && FirstTabField->enabled() && FirstTabField->canFocus())
        FirstTabField->setFocus();
}

} // namespace frame
