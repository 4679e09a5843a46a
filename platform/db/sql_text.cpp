/*
 * Turns a raw SQL literal into lines, dropping its blank edge lines and the closing line's indent.
 */
#include "platform/db/sql_text.h"

namespace db {

QStringList sqlLines(QStringView raw)
{
    QStringList lines;
    for (QStringView line : raw.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        lines << line.toString();
    }
    if (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
    qsizetype indent = 0;
    if (!lines.isEmpty() && lines.last().trimmed().isEmpty()) {
        indent = lines.last().size();
        lines.removeLast();
    }
    // A line indented less loses only the blanks it has: with an indent of 8, four leading spaces
    // lose four.
    for (QString& line : lines) {
        qsizetype blanks = 0;
        while (blanks < indent && blanks < line.size() && line.at(blanks).isSpace())
            ++blanks;
        line.remove(0, blanks);
    }
    return lines;
}

QString sqlText(QStringView raw) { return sqlLines(raw).join(u'\n'); }

} // namespace db
