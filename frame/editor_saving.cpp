/*
 * Writes a cached row to the database as one transaction and provides small helpers around that
 * step. saveRow and deleteRow share one order: change the row, apply the cache, run the caller's
 * hook, commit, and only then call commitUpdates. A failure before that last call rolls back and
 * reaches the caller as the first exception. They differ in what happens to the row after a
 * failure.
 */
#include "frame/editor_saving.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/form.h"

namespace frame {

namespace {

void rollbackIfOpen(db::Database& database)
{
    try {
        if (database.inTransaction())
            database.rollback();
    } catch (...) {
        // the failure that brought us here is the one to report
    }
}

} // namespace

void saveRow(db::Query& table, const std::function<void(bool)>& onCommit)
{
    db::Database& database = table.database();
    try {
        // A transaction that is already open is joined, and it is then committed or rolled back
        // here as well.
        if (!database.inTransaction())
            database.startTransaction();
        table.post();
        table.applyUpdates();
        if (onCommit)
            onCommit(false);
        if (database.inTransaction())
            database.commit();
    } catch (...) {
        rollbackIfOpen(database);
        // The row goes back to edit state so that the user can correct it and save again. An error
        // from this attempt is swallowed, so the throw below still passes on the original failure.
        try {
            table.edit();
        } catch (...) {
        }
        throw;
    }
    table.commitUpdates();
}

void deleteRow(db::Query& table, const std::function<void(bool)>& onCommit)
{
    db::Database& database = table.database();
    try {
        if (!database.inTransaction())
            database.startTransaction();
        table.del();
        table.applyUpdates();
        if (onCommit)
            onCommit(true);
        if (database.inTransaction())
            database.commit();
    } catch (...) {
        rollbackIfOpen(database);
        try {
            // Unlike saveRow, a failed deletion is dropped from the cache instead of reopening the
            // row for editing.
            discardCache(table);
        } catch (...) {
        }
        throw;
    }
    table.commitUpdates();
}

void discardCache(db::Query& table)
{
    if (table.active())
        table.cancelUpdates();
}

bool isEditing(const db::Query* table)
{
    return table && (table->state() == db::DatasetState::Edit || table->state() == db::DatasetState::Insert);
}

// Runs the exit handler of the focused DBEdit as if the user had left it, then gives the focus
// back. The handler must not destroy the edit, which is still used afterwards.
void runFocusedExit(ui::Form& form, bool otherControls)
{
    ui::Control* focused = form.activeControl();
    if (!focused)
        return;
    if (auto* edit = dynamic_cast<ui::DBEdit*>(focused)) {
        // The handler is taken off while the focus is cleared, so leaving the control cannot run
        // it a second time. Both the normal and the failing path put it back.
        std::function<void()> handler = std::move(edit->onExit);
        edit->onExit = nullptr;
        try {
            form.setActiveControl(nullptr);
            if (handler)
                handler();
        } catch (...) {
            edit->onExit = std::move(handler);
            throw;
        }
        edit->onExit = std::move(handler);
        if (edit->canFocus())
            edit->setFocus();
        return;
    }
    if (otherControls) {
        form.setActiveControl(nullptr);
        if (focused->canFocus())
            focused->setFocus();
    }
}

} // namespace frame
