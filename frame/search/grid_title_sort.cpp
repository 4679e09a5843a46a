/*
 * Rewrites the SQL of a grid's query so that it is ordered by the clicked column. The text is cut
 * at its first "where" and "order by" into head, condition and old order, then put together again
 * with a new order clause. The sort direction is not held in a variable: it is read back from the
 * marker comment written into the SQL by the previous click. The old text and parameter values are
 * kept until the new query has opened, so a failure can restore them.
 */
#include "frame/search/grid_title_sort.h"
#include "frame/search/title_sort.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/custom_grid.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/messages.h"
#include "platform/ui/wait_cursor.h"

namespace frame {

namespace {

// Underscore and dollar belong to the word, so a name such as "order_date" is read whole and not
// taken for "order".
bool identifierChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// A position of -1 means not found. For "order by" the length covers both words and the blanks
// between them, so "order  by" with two blanks has length 9.
struct Keyword {
    qsizetype pos = -1;
    qsizetype length = 0;
};

// The first "where" (or "order by") of a SQL text as a word of its own, outside quoted text and comments
// (so that the marker lines "/* Clausula WHERE */" and names such as "somewhere" do not count).
Keyword findKeyword(const QString& text, bool orderBy)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n) {
                if (text.at(j) == c) {
                    // A doubled quote is a quote character inside the text, as in 'it''s', and
                    // does not end it.
                    if (j + 1 < n && text.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j + 1;
            continue;
        }
        if (c == u'-' && i + 1 < n && text.at(i + 1) == u'-') {
            const qsizetype j = text.indexOf(u'\n', i);
            i = j < 0 ? n : j + 1;
            continue;
        }
        if (c == u'/' && i + 1 < n && text.at(i + 1) == u'*') {
            const qsizetype j = text.indexOf(QLatin1String("*/"), i + 2);
            i = j < 0 ? n : j + 2;
            continue;
        }
        if (identifierChar(c)) {
            qsizetype j = i;
            while (j < n && identifierChar(text.at(j)))
                ++j;
            const QString word = text.mid(i, j - i).toLower();
            if (!orderBy && word == QLatin1String("where"))
                return {i, j - i};
            if (orderBy && word == QLatin1String("order")) {
                qsizetype k = j;
                while (k < n && text.at(k).isSpace())
                    ++k;
                // At least one blank or line break must separate the words, and "by" must end
                // there, so "order bytes" does not match.
                if (k > j && k + 2 <= n && text.mid(k, 2).toLower() == QLatin1String("by")
                    && (k + 2 == n || !identifierChar(text.at(k + 2))))
                    return {i, k + 2 - i};
            }
            i = j;
            continue;
        }
        ++i;
    }
    return {};
}

} // namespace

void OrdenaDBGridPorTitulo(ui::CustomGrid& Grid, const ui::GridColumn& Column)
{
    // The cast also gives null for a dataset of another kind, which leaves the grid as it is.
    auto* query = dynamic_cast<db::Query*>(Grid.dataSet());
    if (!query)
        return;
    ui::WaitCursor wait;
    const QString campo = Column.fieldName(); // the column goes away when the query reopens
    const QStringList sqlAntigo = query->sql();
    // Kept as a copy because the values are assigned again after each change of the SQL, both for
    // the new text and when the old one returns.
    const db::Params parametros = query->params();

    // The text as a list of lines gives it, each line ended by a line break.
    const QString texto = sqlAntigo.join(QLatin1Char('\n')) + QLatin1Char('\n');
    // Position of the line break added above, which stays out of the condition and the old order.
    const qsizetype fim = texto.size() - 1;
    const Keyword onde = findKeyword(texto, false);
    const Keyword ordem = findKeyword(texto, true);

    QString cabeca = texto;
    if (onde.pos >= 0)
        cabeca = texto.left(onde.pos);
    else if (ordem.pos >= 0)
        cabeca = texto.left(ordem.pos);
    QString condicao;
    if (onde.pos >= 0) {
        // Skips the keyword and the one character after it. In "select * from t where a=1 order by
        // b", "where" is at 16 and "order" at 26, so the condition is the four characters from 22,
        // "a=1 ".
        const qsizetype de = onde.pos + onde.length + 1;
        const qsizetype ate = ordem.pos > onde.pos ? ordem.pos : fim;
        condicao = texto.mid(de, ate - de);
    }
    QString ordemAntiga;
    if (ordem.pos >= 0) {
        const qsizetype de = ordem.pos + ordem.length + 1;
        ordemAntiga = texto.mid(de, fim - de);
    }

    QString novo = cabeca;
    if (!condicao.trimmed().isEmpty())
        novo += QStringLiteral(" where ") + condicao.trimmed();
    const QString coluna = quotedField(campo);
    // Repeated clicks on one column alternate: the first writes ASC, the second finds that marker
    // and writes DESC, the third finds no ASC marker and writes ASC again.
    const QString direcao =
        texto.contains(QStringLiteral(" order by ") + coluna + QStringLiteral(" ASC /* ORDER ASC */"))
            ? QStringLiteral(" DESC /* ORDER DESC */")
            : QStringLiteral(" ASC /* ORDER ASC */");
    if (ordemAntiga.trimmed() != coluna)
        novo += QStringLiteral(" order by ") + coluna + direcao;

    query->setSql(novo);
    query->params().assignValues(parametros);
    try {
        query->close();
        query->open();
    } catch (const std::exception&) {
        ui::messageDlg(QStringLiteral("Erro no filtro!"), ui::mtError, ui::mbOK);
        query->setSql(sqlAntigo);
        query->params().assignValues(parametros);
        // The old list is open again before the abort, so the grid is not left without rows; if
        // this open fails too, its own exception leaves instead.
        query->open();
        ui::abort();
    }
}

} // namespace frame
