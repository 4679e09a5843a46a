#include "frame/bases/editor_saving.h"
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

// Runs change, applies the cache and calls onCommit in the table's transaction (started when none is
// open), then commits; on failure rolls back, runs recover (its own failure is dropped) and rethrows.
void inSavingTransaction(db::Query& table, const std::function<void()>& change, bool excluindo,
                         const std::function<void(bool)>& onCommit, const std::function<void()>& recover)
{
    db::Database& database = table.database();
    try {
        if (!database.inTransaction())
            database.startTransaction();
        change();
        table.applyUpdates();
        if (onCommit)
            onCommit(excluindo);
        if (database.inTransaction())
            database.commit();
    } catch (...) {
        rollbackIfOpen(database);
        try {
            recover();
        } catch (...) {
        }
        throw;
    }
    table.commitUpdates();
}

} // namespace

void saveRow(db::Query& table, const std::function<void(bool)>& onCommit, const std::function<void()>& afterCommit)
{
    inSavingTransaction(table, [&] { table.post(); }, false, onCommit, [&] { table.edit(); });
    if (afterCommit)
        afterCommit();
}

void deleteRow(db::Query& table, const std::function<void(bool)>& onCommit)
{
    inSavingTransaction(table, [&] { table.del(); }, true, onCommit, [&] { discardCache(table); });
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

void runFocusedExit(ui::Form& form, bool otherControls)
{
    ui::Control* focused = form.activeControl();
    if (!focused)
        return;
    if (auto* edit = dynamic_cast<ui::DBEdit*>(focused)) {
        std::function<void()> handler = std::move(edit->onExit);
        edit->onExit = nullptr;
        try {
            form.setActiveControl(nullptr);
            // Focus moves run exits only in the active window: elsewhere the edit writes its text here.
            if (!form.isActiveWindow())
                edit->doExit();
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
