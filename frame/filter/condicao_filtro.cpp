/*
 * Turns a typed condition into SQL text by splitting it into tokens, checking them and writing
 * them out again, so the typed text itself is not passed through. tokens() does most of the
 * refusing: a character or name it does not know ends in Invalida. checkStructure then looks at
 * parentheses and TO_DATE, and join puts the pieces together. Text literals are built by Literal,
 * which asks the "Data_Base" connection for its string rules, so a condition with such a literal
 * needs that connection.
 */
#include "frame/filter/condicao_filtro.h"
#include "frame/search/title_sort.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include <QRegularExpression>
#include <libpq-fe.h>
#include <vector>

namespace frame {

namespace {

enum class Kind { Column, Text, Number, Keyword, Operator, Open, Close, Comma };

struct Token {
    Kind kind;
    QString text; // as written again
};

// TO_DATE stands among the keywords so that tokens() does not look it up as a column. A bare word
// found here is taken as a keyword even when a column has the same name; in double quotes it is
// looked up as a column.
const QStringList& keywords()
{
    static const QStringList k{QStringLiteral("AND"),  QStringLiteral("OR"),      QStringLiteral("NOT"),
                               QStringLiteral("LIKE"), QStringLiteral("BETWEEN"), QStringLiteral("IN"),
                               QStringLiteral("IS"),   QStringLiteral("NULL"),    QStringLiteral("TO_DATE")};
    return k;
}

bool identStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool identPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// Returns the spelling from the list, not the typed one: with a column NOME, typed nome becomes
// "NOME". Inside double quotes PostgreSQL tells capitals from small letters, so the typed form
// could miss the column. When two names differ only in case, the first in the list is taken.
QString column(const QString& name, const QStringList& campos)
{
    for (const QString& c : campos) {
        if (c.compare(name, Qt::CaseInsensitive) == 0)
            return quotedField(c);
    }
    throw CondicaoFiltro::Invalida(QStringLiteral("Campo desconhecido: %1").arg(name));
}

// The text between the quote at s[i] and its closing one (a doubled quote stands for one); i ends after it.
QString quoted(const QString& s, int& i, bool& closed)
{
    const QChar quote = s.at(i++);
    QString text;
    closed = false;
    while (i < s.size()) {
        if (s.at(i) == quote) {
            // Example with 'a''b': the quotes at 2 and 3 add one apostrophe and move i to 4, the
            // quote at 5 has no second one after it and closes the text, and i ends at 6 with a'b
            // as the result. The bounds test comes first because the closing quote may be the last
            // character.
            if (i + 1 < s.size() && s.at(i + 1) == quote) {
                text += quote;
                i += 2;
                continue;
            }
            ++i;
            closed = true;
            break;
        }
        text += s.at(i++);
    }
    return text;
}

std::vector<Token> tokens(const QString& s, const QStringList& campos)
{
    std::vector<Token> out;
    const int n = int(s.size());
    int i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            bool closed = false;
            const QString text = quoted(s, i, closed);
            if (c == QLatin1Char('\'')) {
                if (!closed)
                    throw CondicaoFiltro::Invalida(QStringLiteral("Texto sem o apóstrofo final."));
                // The text was read with its doubled apostrophes undone, so Literal has to double
                // them again.
                out.push_back({Kind::Text, CondicaoFiltro::Literal(text)});
            } else {
                if (!closed)
                    throw CondicaoFiltro::Invalida(QStringLiteral("Nome de campo sem as aspas finais."));
                out.push_back({Kind::Column, column(text, campos)});
            }
            continue;
        }
        // A minus is accepted only directly before a digit. On its own, or as the start of a --
        // comment, it falls through to the refusal at the end of the loop.
        const bool minusNumber = c == QLatin1Char('-') && i + 1 < n && s.at(i + 1).isDigit();
        if (c.isDigit() || minusNumber) {
            int j = i + 1;
            while (j < n && s.at(j).isDigit())
                ++j;
            // The point belongs to the number only when a digit follows. For 12. the token is 12,
            // and the point is then refused as a character of its own.
            if (j + 1 < n && s.at(j) == QLatin1Char('.') && s.at(j + 1).isDigit()) {
                j += 2;
                while (j < n && s.at(j).isDigit())
                    ++j;
            }
            // Refuses 12abc instead of splitting it into a number and a name; the message shows
            // the number with the first wrong character, 12a.
            if (j < n && identPart(s.at(j)))
                throw CondicaoFiltro::Invalida(QStringLiteral("Número inválido: %1").arg(s.mid(i, j - i + 1)));
            out.push_back({Kind::Number, s.mid(i, j - i)});
            i = j;
            continue;
        }
        if (identStart(c)) {
            int j = i + 1;
            while (j < n && identPart(s.at(j)))
                ++j;
            const QString word = s.mid(i, j - i);
            const QString upper = word.toUpper();
            if (keywords().contains(upper))
                out.push_back({Kind::Keyword, upper});
            else
                out.push_back({Kind::Column, column(word, campos)});
            i = j;
            continue;
        }
        if (c == QLatin1Char('(')) {
            out.push_back({Kind::Open, QStringLiteral("(")});
            ++i;
            continue;
        }
        if (c == QLatin1Char(')')) {
            out.push_back({Kind::Close, QStringLiteral(")")});
            ++i;
            continue;
        }
        if (c == QLatin1Char(',')) {
            out.push_back({Kind::Comma, QStringLiteral(",")});
            ++i;
            continue;
        }
        static const QStringList two{QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("<="),
                                     QStringLiteral(">=")};
        // Pairs are tried before single characters, otherwise <= would be read as < followed by =.
        // At the end of the text mid() returns one character, which matches no pair.
        const QString pair = s.mid(i, 2);
        if (two.contains(pair)) {
            out.push_back({Kind::Operator, pair == QLatin1String("!=") ? QStringLiteral("<>") : pair});
            i += 2;
            continue;
        }
        if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>')) {
            out.push_back({Kind::Operator, QString(c)});
            ++i;
            continue;
        }
        throw CondicaoFiltro::Invalida(QStringLiteral("Caractere não permitido no critério: %1").arg(c));
    }
    return out;
}

// TO_DATE takes exactly two text literals; parentheses must pair up.
void checkStructure(const std::vector<Token>& t)
{
    // Depth is checked at each closing parenthesis as well as at the end, because )( also adds up
    // to zero. The order of other tokens is not looked at: a condition such as A = = 1 passes here
    // and is left for the database to judge.
    int depth = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind == Kind::Open) {
            ++depth;
        } else if (t[i].kind == Kind::Close) {
            if (--depth < 0)
                throw CondicaoFiltro::Invalida(QStringLiteral("Parêntese fechado sem ter sido aberto."));
        } else if (t[i].kind == Kind::Keyword && t[i].text == QLatin1String("TO_DATE")) {
            // The bounds test guards the five tokens read after TO_DATE. They are not skipped, so
            // its parentheses are counted by the following rounds too.
            const bool ok = i + 5 < t.size() && t[i + 1].kind == Kind::Open && t[i + 2].kind == Kind::Text
                            && t[i + 3].kind == Kind::Comma && t[i + 4].kind == Kind::Text
                            && t[i + 5].kind == Kind::Close;
            if (!ok)
                throw CondicaoFiltro::Invalida(
                    QStringLiteral("TO_DATE aceita somente dois textos: TO_DATE('dd/mm/aaaa', 'DD-MM-YYYY')."));
        }
    }
    if (depth != 0)
        throw CondicaoFiltro::Invalida(QStringLiteral("Parêntese aberto sem ter sido fechado."));
}

QString join(const std::vector<Token>& t)
{
    QString out;
    for (size_t i = 0; i < t.size(); ++i) {
        // The test for i == 0 must stay first, since the later ones read t[i - 1]. The space
        // between other tokens keeps 'a' 'b' from merging into one literal with a doubled
        // apostrophe. IN (1, 2) keeps a space before its parenthesis, while TO_DATE('x', 'y') has
        // none.
        const bool glue =
            i == 0 || t[i].kind == Kind::Close || t[i].kind == Kind::Comma || t[i - 1].kind == Kind::Open
            || (t[i].kind == Kind::Open && t[i - 1].kind == Kind::Keyword && t[i - 1].text == QLatin1String("TO_DATE"));
        if (!glue)
            out += QLatin1Char(' ');
        out += t[i].text;
    }
    return out;
}

} // namespace

// The base class gets the message as UTF-8 for what(); the QString copy spares callers the
// conversion back.
CondicaoFiltro::Invalida::Invalida(const QString& message)
    : std::runtime_error(message.toStdString())
    , message_(message)
{
}

QString CondicaoFiltro::Valida(const QString& condicao, const db::Dataset& campos)
{
    QStringList names;
    for (const db::Field* f : campos.fields())
        names << f->fieldName();
    return Valida(condicao, names);
}

QString CondicaoFiltro::Valida(const QString& condicao, const QStringList& campos)
{
    const std::vector<Token> t = tokens(condicao, campos);
    checkStructure(t);
    return join(t);
}

QString CondicaoFiltro::Literal(const QString& valor)
{
    // The one form the checker reads back: apostrophes doubled, a backslash as it is. That holds only
    // while the connection keeps standard strings.
    db::Connection& c = db::Database::byName(QStringLiteral("Data_Base")).connection();
    // libpq returns null for a setting the server has not reported; that counts as a refusal, just
    // like a value other than on.
    const char* padrao = PQparameterStatus(c.raw(), "standard_conforming_strings");
    if (!padrao || qstrcmp(padrao, "on") != 0)
        throw Invalida(QStringLiteral("A conexão não usa textos SQL padrão (standard_conforming_strings)."));
    // SQL is handed to libpq as a null-terminated string, so a null character would cut the
    // statement short inside the literal.
    if (valor.contains(QChar(0)))
        throw Invalida(QStringLiteral("Texto com caractere nulo."));
    QString texto = valor;
    texto.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + texto + QLatin1Char('\'');
}

bool CondicaoFiltro::NumeroLiteral(const QString& texto)
{
    // Both ends are anchored, and a point needs digits on both sides: -12.50 matches, while .5,
    // 12., +3 and 1e5 do not.
    static const QRegularExpression re(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    return re.match(texto).hasMatch();
}

} // namespace frame
