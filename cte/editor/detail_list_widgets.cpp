/*
 * Builds the bar, buttons and grid of a detail list, generates the statements that store its rows,
 * and applies or reloads its query. writeStatements prepares what applyUpdates later runs for the
 * cached changes, and applyAtOnce puts these into one transaction.
 */
#include "cte/editor/detail_list_widgets.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"

namespace cte::detail_lists {

ui::Panel* buttonBar(ui::Control* parent, const char* name)
{
    auto* p = new ui::Panel(parent, QLatin1String(name));
    p->setAlign(ui::Align::Top);
    p->setBevelOuter(ui::Bevel::None);
    return p;
}

ui::SpeedButton* listButton(ui::Panel* bar, const char* name, const char* caption, int width)
{
    auto* b = new ui::SpeedButton(bar, QLatin1String(name), QString::fromUtf8(caption));
    b->setWidth(width);
    return b;
}

ui::GridView* listGrid(ui::Control* parent, const char* name, db::DataSource* source,
                       std::initializer_list<std::tuple<const char*, const char*, int>> columns)
{
    auto* g = new ui::GridView(parent, QLatin1String(name));
    g->setAlign(ui::Align::Client);
    g->setDataSource(source);
    // The grid only shows rows; changes go through the list's dialog.
    g->setEditing(false);
    for (const auto& [f, caption, width] : columns)
        g->addColumn(QLatin1String(f), QString::fromUtf8(caption))->setWidth(width);
    return g;
}

void writeStatements(db::UpdateSql& upd, const QString& table, const QStringList& columns)
{
    QStringList params, sets;
    // The first column is the key, so the list must not be empty. For table T with ID and NOME the
    // update becomes "UPDATE T SET NOME = :NOME" with "WHERE ID = :OLD_ID".
    for (const QString& c : columns) {
        params << u':' + c;
        if (c != columns.first())
            sets << c + QStringLiteral(" = :") + c;
    }
    const QString key = QStringLiteral("WHERE %1 = :OLD_%1").arg(columns.first());
    upd.insertSql = {QStringLiteral("INSERT INTO %1 (%2)").arg(table, columns.join(QStringLiteral(", "))),
                     QStringLiteral("VALUES (%1)").arg(params.join(QStringLiteral(", ")))};
    upd.modifySql = {QStringLiteral("UPDATE %1 SET %2").arg(table, sets.join(QStringLiteral(", "))), key};
    upd.deleteSql = {QStringLiteral("DELETE FROM %1").arg(table), key};
}

bool applyAtOnce(db::Query& q)
{
    db::Connection& c = db::Database::byName(q.databaseName).connection();
    // Committing here would end work that belongs to the transaction's owner.
    if (c.inTransaction())
        return false;
    db::Transaction t(c);
    q.applyUpdates();
    t.commit();
    // The cached changes are released only after the database commit, so a failure before it
    // leaves them pending in the query.
    q.commitUpdates();
    return true;
}

void reopen(db::Query* q)
{
    q->close();
    q->open();
}

void reopenOn(db::Query* q, const QVariant& idCte)
{
    q->close();
    // The new id is bound while the query is closed, so that the open below reads that CTe's rows.
    q->paramByName(QStringLiteral("ID_CTE")).setValue(idCte);
    q->open();
}

} // namespace cte::detail_lists
