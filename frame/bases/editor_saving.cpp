#include "frame/bases/editor_saving.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/types.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/sys/finally.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/form.h"
#include <QScopeGuard>
#include <stdexcept>

namespace frame {

namespace {

// Runs change, applies the cache and calls onCommit in a transaction of its own, or under a savepoint when the
// caller keeps one open (that transaction is neither committed nor undone here); on failure undoes only its own
// part, runs recover (its own failure is dropped) and rethrows.
void inSavingTransaction(db::Query& table, const std::function<void()>& change, bool excluindo,
                         const std::function<void(bool)>& onCommit, const std::function<void()>& recover)
{
    db::Database& database = table.database();
    // Runs only while the save's failure leaves (after its own part is undone): a failure of recover is dropped.
    auto undo = sys::finally([&] { recover(); });
    {
        db::NestedTransaction gravacao(database.connection(), "editor_save");
        change();
        table.applyUpdates();
        if (onCommit)
            onCommit(excluindo);
        gravacao.commit();
    }
    undo.dismiss();
    table.commitUpdates();
}

// The same, refused when the caller keeps no transaction open.
void inOpenTransaction(db::Query& table, const std::function<void()>& change, bool excluindo,
                       const std::function<void(bool)>& onCommit, const std::function<void()>& recover)
{
    if (!table.database().inTransaction())
        throw std::logic_error("saving inside the caller's transaction, but none is open");
    inSavingTransaction(table, change, excluindo, onCommit, recover);
}

} // namespace

void saveRowInOpenTransaction(db::Query& table, const std::function<void(bool)>& onCommit,
                              const std::function<void()>& afterSave)
{
    inOpenTransaction(
        table, [&] { table.post(); }, false, onCommit, [&] { table.edit(); });
    if (afterSave)
        afterSave();
}

void deleteRowInOpenTransaction(db::Query& table, const std::function<void(bool)>& onCommit)
{
    inOpenTransaction(
        table, [&] { table.del(); }, true, onCommit, [&] { discardCache(table); });
}

void saveRow(db::Query& table, const std::function<void(bool)>& onCommit, const std::function<void()>& afterCommit)
{
    inSavingTransaction(
        table, [&] { table.post(); }, false, onCommit, [&] { table.edit(); });
    if (afterCommit)
        afterCommit();
}

void deleteRow(db::Query& table, const std::function<void(bool)>& onCommit)
{
    inSavingTransaction(
        table, [&] { table.del(); }, true, onCommit, [&] { discardCache(table); });
}

void discardCache(db::Query& table)
{
    if (table.active())
        table.cancelUpdates();
}

void writeInPlace(db::Field& field, const QVariant& value)
{
    const bool keep = field.noCache;
    field.noCache = true;
    const auto restore = sys::finally([&field, keep] { field.noCache = keep; });
    field.setValue(value);
}

void takeRowInPlace(db::Dataset& row, const db::Dataset& source, const QStringList& skip)
{
    if (!row.active() || row.isEmpty() || !source.active() || source.isEmpty())
        return;
    for (db::Field* from : source.fields()) {
        db::Field* to = row.findField(from->fieldName());
        if (!to || to->readOnly || to->fieldKind() != db::FieldKind::Data || skip.contains(to->fieldName(), Qt::CaseInsensitive))
            continue;
        const QVariant value = from->value();
        if (db::isNull(value) ? to->isNull() : !to->isNull() && to->value() == value)
            continue;
        writeInPlace(*to, value);
    }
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
        {
            // The exit handler runs once, here, after the edit's own exit; then it is the edit's again.
            std::function<void()> handler = std::move(edit->onExit);
            edit->onExit = nullptr;
            const auto giveBack = qScopeGuard([&] { edit->onExit = std::move(handler); });
            form.setActiveControl(nullptr);
            // Focus moves run exits only in the active window: elsewhere the edit writes its text here.
            if (!form.isActiveWindow())
                edit->doExit();
            if (handler)
                handler();
        }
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
