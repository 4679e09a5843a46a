#pragma once
// The saving pattern of the editor bases, on the table's database transaction.
#include <QStringList>
#include <QVariant>
#include <functional>

namespace db {
class Dataset;
class Field;
class Query;
} // namespace db

namespace ui {
class Form;
}

namespace frame {

// Posts the row, applies the cached updates and calls onCommit(false) in a transaction of its own, committed;
// when the caller keeps a transaction open, under a savepoint of it instead, which is neither committed nor
// ended. On any failure: undoes only its own part, puts the row back into edit state (the typed values stay) and
// rethrows. After success the cache is marked committed and afterCommit runs (datasets that onCommit
// applied commit their caches there).
void saveRow(db::Query& table, const std::function<void(bool)>& onCommit,
             const std::function<void()>& afterCommit = {});

// The same for deleting the current row (onCommit(true)); on failure the whole cache is discarded.
void deleteRow(db::Query& table, const std::function<void(bool)>& onCommit);

// The same two inside the transaction the caller keeps open (refused when none is): the row is posted and
// applied under a savepoint, onCommit runs, nothing is committed. On failure only the savepoint is rolled
// back and the caller's transaction goes on.
void saveRowInOpenTransaction(db::Query& table, const std::function<void(bool)>& onCommit,
                              const std::function<void()>& afterSave = {});
void deleteRowInOpenTransaction(db::Query& table, const std::function<void(bool)>& onCommit);

// Discards the cache of the table (an unposted row included).
void discardCache(db::Query& table);

// Writes a value the server holds into the current row in place (browse or edit state): the row does not
// become changed by it, so nothing is written back and closing asks nothing.
void writeInPlace(db::Field& field, const QVariant& value);

// Writes in place every column of source's current row that row holds with another value (data columns
// that are not read-only, but those named in skip): the row then shows what a re-read would.
void takeRowInPlace(db::Dataset& row, const db::Dataset& source, const QStringList& skip = {});

// Whether the table is in edit or insert state.
bool isEditing(const db::Query* table);

// Runs the exit handler of the window's focused data-bound edit exactly once: the handler is taken away,
// the focus removed (the edit writes its text into the field), the handler called, then given back and
// the focus returned to the edit when it can take it. With otherControls, any other focused control
// loses and gets back the focus too.
void runFocusedExit(ui::Form& form, bool otherControls);

} // namespace frame
