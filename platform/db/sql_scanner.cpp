/*
 * Splits a SQL text into code, quoted spans and comments in one left-to-right pass, and builds two
 * results on that pass. The shared walk hands code characters to one callback, whose return value
 * is the index to go on from, and whole quoted or comment spans to another. The parameter scan
 * looks only at code and ignores the spans; the normaliser upper-cases code, copies quoted spans
 * as they are and turns comments into blanks. An unterminated span throws, so neither caller gets
 * a partial result.
 */
#include "platform/db/sql_scanner.h"
#include "platform/db/errors.h"

namespace db {

namespace {

bool identStart(QChar c) { return c.isLetter() || c == u'_'; }
bool identChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }
bool paramChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

// Index of the quote that closes the one at `open` (a doubled quote stands for itself; with `escapes`,
// as in E'...' texts, a backslash escapes the next character).
qsizetype closingQuote(const QString& s, qsizetype open, bool escapes, const QString& unterminated)
{
    const QChar quote = s[open];
    const qsizetype n = s.size();
    qsizetype j = open + 1;
    for (;;) {
        if (j >= n)
            throw DatabaseError(unterminated);
        if (escapes && s[j] == u'\\') {
            // May step past the end when the backslash is the last character; the length check at
            // the top of the loop then throws.
            j += 2;
            continue;
        }
        if (s[j] == quote) {
            // In 'it''s' the quotes at 3 and 4 are taken as a pair, so the result is 6, the last
            // quote.
            if (j + 1 < n && s[j + 1] == quote) {
                j += 2;
                continue;
            }
            return j;
        }
        ++j;
    }
}

// Visits the text, calling onCode(i) for each character outside quotes and comments (with the index
// of the next character to look at returned by it) and onSkipped for blanks standing for a comment.
template <typename Code, typename Quoted>
void walk(const QString& s, Code onCode, Quoted onQuoted)
{
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c == u'\'') {
            // The E counts as a prefix only when it is a word of its own: in NAME'x' it ends a
            // longer identifier, so backslashes there stay ordinary.
            const bool escapes = i > 0 && (s[i - 1] == u'E' || s[i - 1] == u'e') && (i < 2 || !identChar(s[i - 2]));
            const qsizetype j = closingQuote(s, i, escapes, QStringLiteral("Unterminated quoted string in SQL text"));
            onQuoted(i, j + 1, false);
            i = j + 1;
        } else if (c == u'"') {
            const qsizetype j = closingQuote(s, i, false, QStringLiteral("Unterminated quoted identifier in SQL text"));
            onQuoted(i, j + 1, false);
            i = j + 1;
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            qsizetype j = s.indexOf(u'\n', i);
            if (j < 0)
                j = n;
            onQuoted(i, j, true);
            // The line feed itself is left to be visited as code.
            i = j;
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            int depth = 1;
            qsizetype j = i + 2;
            while (depth > 0) {
                if (j + 1 >= n)
                    throw DatabaseError(QStringLiteral("Unterminated comment in SQL text"));
                if (s[j] == u'/' && s[j + 1] == u'*') {
                    ++depth;
                    j += 2;
                } else if (s[j] == u'*' && s[j + 1] == u'/') {
                    --depth;
                    j += 2;
                } else {
                    ++j;
                }
            }
            onQuoted(i, j, true);
            i = j;
        } else if (c == u'$' && (i == 0 || !identChar(s[i - 1]))) {
            // $tag$ ... $tag$ (a "$1" positional parameter is not a quote)
            qsizetype j = i + 1;
            // A tag cannot start with a digit, so $1 fails the test for a second dollar sign below
            // and is passed on as code, while $$ passes it with an empty tag.
            if (j < n && identStart(s[j])) {
                while (j < n && (s[j].isLetterOrNumber() || s[j] == u'_'))
                    ++j;
            }
            if (j < n && s[j] == u'$') {
                const QString tag = s.mid(i, j - i + 1);
                const qsizetype end = s.indexOf(tag, j + 1);
                if (end < 0)
                    throw DatabaseError(QStringLiteral("Unterminated dollar-quoted string in SQL text"));
                onQuoted(i, end + tag.size(), false);
                i = end + tag.size();
            } else {
                i = onCode(i);
            }
        } else {
            i = onCode(i);
        }
    }
}

} // namespace

std::vector<SqlParamPosition> scanSqlParams(const QString& sql)
{
    std::vector<SqlParamPosition> out;
    const qsizetype n = sql.size();
    walk(
        sql,
        [&](qsizetype i) -> qsizetype {
            if (sql[i] != u':')
                return i + 1;
            // Both colons are passed together; otherwise the second one in x::text would start a
            // parameter named text.
            if (i + 1 < n && sql[i + 1] == u':')
                return i + 2; // a cast
            qsizetype j = i + 1;
            while (j < n && paramChar(sql[j]))
                ++j;
            if (j == i + 1)
                return i + 1; // ":=" and a lone colon
            // In "SELECT :id" this records start 7 and length 3, and the walk goes on at 10, after
            // the name.
            out.push_back({i, j - i});
            return j;
        },
        [](qsizetype, qsizetype, bool) {});
    return out;
}

QString normalizedSql(const QString& sql)
{
    QString out;
    out.reserve(sql.size());
    auto addBlank = [&] {
        // A blank is added only after a non-blank, so a comment between two spaces still gives one
        // blank and the text never starts with one.
        if (!out.isEmpty() && !out.endsWith(u' '))
            out += u' ';
    };
    walk(
        sql,
        [&](qsizetype i) -> qsizetype {
            const QChar c = sql[i];
            if (c.isSpace())
                addBlank();
            else
                out += c.toUpper();
            return i + 1;
        },
        [&](qsizetype from, qsizetype to, bool comment) {
            if (comment)
                addBlank();
            else
                out += QStringView(sql).mid(from, to - from);
        });
    return out.trimmed();
}

} // namespace db
