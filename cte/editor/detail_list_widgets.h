#pragma once
// Pieces of the editor's detail lists and their dialogs: the button bar above a list, its buttons, a
// read-only grid over the list, and the update statements of a table keyed by its first column.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <tuple>

namespace db {
class DataSource;
class Query;
class UpdateSql;
} // namespace db

namespace ui {
class Control;
class GridView;
class Panel;
class SpeedButton;
} // namespace ui

namespace cte::detail_lists {

ui::Panel* buttonBar(ui::Control* parent, const char* name);
ui::SpeedButton* listButton(ui::Panel* bar, const char* name, const char* caption, int width = 110);
// Columns: field, caption, width.
ui::GridView* listGrid(ui::Control* parent, const char* name, db::DataSource* source,
                       std::initializer_list<std::tuple<const char*, const char*, int>> columns);
// Insert of every column, modify of every column but the key, delete; the row found by :OLD_<key>.
void writeStatements(db::UpdateSql& upd, const QString& table, const QStringList& columns);
// Applies and commits the list's cache at once in a transaction of its own; false, doing nothing, inside
// a transaction that is already open (its owner applies and commits).
bool applyAtOnce(db::Query& q);
// Closes and opens a list again; with an id, on that CTe (its ID_CTE parameter).
void reopen(db::Query* q);
void reopenOn(db::Query* q, const QVariant& idCte);

} // namespace cte::detail_lists
