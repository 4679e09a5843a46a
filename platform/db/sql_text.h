#pragma once
#include <QStringList>
#include <QStringView>

namespace db {

// SQL written in the code as a raw literal, indented with the code around it:
//     q.setSql(db::sqlLines(uR"sql(
//         SELECT codigo, nome
//           FROM tabela
//         /* Clausula WHERE */
//         /* Clausula ORDER BY */
//         )sql"));
// The line break after the opening delimiter and the line of the closing one are not part of the text;
// the blanks that indent the closing delimiter are taken off the start of every line, so the lines keep
// their own indentation relative to it.
QStringList sqlLines(QStringView raw);
// The same lines joined by line feeds.
QString sqlText(QStringView raw);

} // namespace db
