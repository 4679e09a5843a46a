#pragma once
// Title-click sorting of a grid's query: the query's SQL is rewritten below the marker lines
// "/* Clausula WHERE */" and "/* Clausula ORDER BY */" and the query is reopened (its parameters kept).
#include <QString>
#include <QStringList>

namespace db {
class Query;
}

namespace ui {
class GridColumn;
}

namespace frame {

inline const QString kClausulaWhere = QStringLiteral("/* Clausula WHERE */");
inline const QString kClausulaOrderBy = QStringLiteral("/* Clausula ORDER BY */");

// A field name in double quotes, a double quote inside it doubled.
QString quotedField(const QString& fieldName);
// A typed text as part of a LIKE pattern: a backslash doubled, since PostgreSQL's LIKE escapes with it
// and Oracle's has no escape character ("%" and "_" stay wildcards).
QString likeText(const QString& text);

// When the WHERE marker is added by the line-wise rewrite.
enum class WhereMarker {
    WhenNoOrderMarker, // only when no ORDER BY marker was cut
    WhenTextLacksIt,   // whenever the text does not hold it yet
};

// Line-wise rewrite: cuts the SQL at the last line holding the ORDER BY marker (the first line is not
// looked at), adds the WHERE marker by the rule, then the ORDER BY marker and orderLine.
QStringList sortedSqlLines(const QStringList& sql, const QString& orderLine, WhereMarker rule);

// Text-wise rewrite: keeps the text before the first ORDER BY marker, or wraps the whole text as
// "SELECT * FROM (" + text + ") X" when it has none; then the ORDER BY marker and orderLine. A window may
// name a marker of its own.
QStringList sortedSqlText(const QString& sql, const QString& orderLine, const QString& marker = kClausulaOrderBy);

// The query the column's field belongs to, when it is one.
db::Query* queryOfColumn(const ui::GridColumn* column);

// Gives the query the new SQL and opens it again, with the hourglass cursor.
void reopenSorted(db::Query& query, const QStringList& sql);

// The title sort of the consult, editor and register bases: the line-wise rewrite with "ORDER BY " and
// the quoted field name, ascending.
void sortByTitle(ui::GridColumn* column, WhereMarker rule = WhereMarker::WhenNoOrderMarker);

} // namespace frame
