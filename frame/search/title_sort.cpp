/*
 * Sorts a query by rewriting the end of its SQL: the old order below the marker is cut off and a
 * new one written, so repeated sorts replace each other instead of piling up. sortByTitle finds
 * the query behind a grid column, builds the order line, rewrites the SQL line by line and reopens
 * it. sortedSqlText only returns the new lines and leaves the reopening to its caller.
 */
#include "frame/search/title_sort.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/wait_cursor.h"

namespace frame {

QString quotedField(const QString& fieldName)
{
    QString name = fieldName;
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString likeText(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return out;
}

QStringList sortedSqlLines(const QStringList& sql, const QString& orderLine, WhereMarker rule)
{
    QStringList lines = sql;
    int found = -1;
    // Goes backwards so that the last marker wins, and stops at 1, so a cut always keeps the first
    // line.
    for (int i = int(lines.size()) - 1; i >= 1; --i) {
        if (lines.at(i).contains(kClausulaOrderBy)) {
            found = i;
            break;
        }
    }
    if (found >= 0)
        lines = lines.mid(0, found);
    // The text is tested after the cut, so a WHERE marker that stood below the ORDER BY marker
    // does not count.
    const bool addWhere =
        rule == WhereMarker::WhenNoOrderMarker ? found < 0 : !lines.join(QLatin1Char('\n')).contains(kClausulaWhere);
    if (addWhere)
        lines << kClausulaWhere;
    lines << kClausulaOrderBy << orderLine;
    return lines;
}

QStringList sortedSqlText(const QString& sql, const QString& orderLine, const QString& marker)
{
    const int at = sql.indexOf(marker);
    QString head = at >= 0 ? sql.left(at) : QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") X");
    // Without this, the line break before the marker would leave an empty line above it at each
    // rewrite.
    if (head.endsWith(QLatin1Char('\n')))
        head.chop(1);
    QStringList lines = head.split(QLatin1Char('\n'));
    lines << marker << orderLine;
    return lines;
}

db::Query* queryOfColumn(const ui::GridColumn* column)
{
    db::Field* f = column ? column->field() : nullptr;
    return f ? dynamic_cast<db::Query*>(f->dataSet()) : nullptr;
}

void reopenSorted(db::Query& query, const QStringList& sql)
{
    ui::WaitCursor wait;
    query.close();
    query.setSql(sql);
    query.open();
}

void sortByTitle(ui::GridColumn* column, WhereMarker rule)
{
    ui::WaitCursor wait;
    db::Query* q = queryOfColumn(column);
    if (!q)
        return;
    const QString orderLine = QStringLiteral("ORDER BY ") + quotedField(column->field()->fieldName());
    reopenSorted(*q, sortedSqlLines(q->sql(), orderLine, rule));
}

} // namespace frame
