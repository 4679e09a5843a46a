#pragma once
#include <QString>
#include <vector>

namespace db {

// Where a ":name" parameter stands in a SQL text: start (at the colon) and length (colon included).
struct SqlParamPosition {
    qsizetype start = 0;
    qsizetype length = 0;
};

// Finds the parameters of a SQL text as PostgreSQL's lexer sees the text: quoted strings ('...',
// E'...', $tag$...$tag$), quoted identifiers, "--" comments, nested "/* */" comments and "::" casts
// hold none. Throws DatabaseError on an unterminated quote or comment.
std::vector<SqlParamPosition> scanSqlParams(const QString& sql);

// The text without comments and with runs of blanks made one blank, upper case outside quotes
// (used to recognise statements by their words).
QString normalizedSql(const QString& sql);

} // namespace db
