/*
 * Searches and sorts a pick list by a column, an operator and a text chosen in the panel. The
 * caller's SQL is wrapped as a subquery followed by two marker lines, and later searches replace
 * only the lines between those markers. The typed value does not go into the SQL: Predicado
 * returns the condition with a parameter name and leaves the value in searchValue_, which reopen
 * binds before opening. The panel state of the last search is remembered, to tell whether the rows
 * shown still belong to what the panel says.
 */
#include "frame/search/pesquisa_por_coluna_form.h"
#include "frame/search/title_sort.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/edit.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/panel.h"
#include "platform/ui/radio_button.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/wait_cursor.h"
#include <QRegularExpression>

namespace frame {

namespace {

// Searched from the end because the caller's SQL comes before the outer markers and may contain
// the same marker text itself.
int lastLineWith(const QStringList& lines, const QString& marker)
{
    for (int i = int(lines.size()) - 1; i >= 0; --i) {
        if (lines.at(i).contains(marker))
            return i;
    }
    return -1;
}

bool isLikeOperator(const QString& operador)
{
    return operador == QLatin1String("Contendo") || operador == QLatin1String("Iniciado")
           || operador == QLatin1String("Finalizado");
}

bool isNumberType(db::FieldType t)
{
    return t == db::FieldType::Integer || t == db::FieldType::LargeInt || t == db::FieldType::Float
           || t == db::FieldType::Numeric;
}

// A number as typed by the user, with decimal comma ("10,5", "1.234,56") or point ("10.5"), written
// with a point; empty when the text is no number.
QString numeroDigitado(const QString& texto)
{
    static const QRegularExpression inteiro(QStringLiteral("^[+-]?\\d+$"));
    // Points are accepted before the comma only as separators of three digits: "1.234,56" matches,
    // "12.34,5" does not. Without a comma, "1.234" is read by the next pattern as a decimal
    // number.
    static const QRegularExpression virgula(QStringLiteral("^[+-]?(\\d+|\\d{1,3}(\\.\\d{3})+),\\d+$"));
    static const QRegularExpression ponto(QStringLiteral("^[+-]?\\d+\\.\\d+$"));
    const QString t = texto.trimmed();
    if (inteiro.match(t).hasMatch() || ponto.match(t).hasMatch())
        return t;
    // The thousands points must go before the comma becomes a point, or the decimal point would be
    // removed with them: "1.234,56" gives "1234.56".
    if (virgula.match(t).hasMatch())
        return QString(t).remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    return {};
}

} // namespace

// The order of operadores matters: applyStyle picks the default operator by its 1-based place in
// this list.
PesquisaPorColunaForm::PesquisaPorColunaForm(ui::Form* owner, const QString& name, const QStringList& operadores)
    : PesquisaGlobalForm(owner, name)
    , operators_(operadores)
{
    ComboBox1 = new ui::ComboBox(Panel1, QStringLiteral("ComboBox1"));
    ComboBox1->setStyle(ui::ComboStyle::DropDownList);
    ComboBox1->setWidth(160);
    ComboBox2 = new ui::ComboBox(Panel1, QStringLiteral("ComboBox2"));
    ComboBox2->setStyle(ui::ComboStyle::DropDownList);
    ComboBox2->setWidth(100);
    Word_Search = new ui::Edit(Panel1, QStringLiteral("Word_Search"));
    Word_Search->setWidth(200);
    Panel1->newRow();
    RadioMaiuscula = new ui::RadioButton(Panel1, QStringLiteral("RadioMaiuscula"), QStringLiteral("&Maiúsculas"));
    RadioMinuscula = new ui::RadioButton(Panel1, QStringLiteral("RadioMinuscula"), QStringLiteral("Mi&núsculas"));
    RadioIdentico = new ui::RadioButton(Panel1, QStringLiteral("RadioIdentico"), QStringLiteral("&Idêntico"));
    RadioMaiuscula->setChecked(true);
    Panel1->addSpace();

    DBGrid1->onTitleClick = [this](ui::GridColumn& column) { DBGrid1TitleClick(column); };
}

// Must follow the same radio buttons as columnExpression; an upper-case column compared with a
// text left in lower case would find nothing.
QString PesquisaPorColunaForm::applyCase(const QString& texto) const
{
    if (RadioMaiuscula->checked())
        return texto.toUpper();
    if (RadioMinuscula->checked())
        return texto.toLower();
    return texto;
}

QString PesquisaPorColunaForm::columnExpression(const QString& coluna, bool comparacaoDeTexto) const
{
    // Upper and Lower compare the column's text; so does LIKE. Columns that are not text are compared
    // through their text form (as the database converted them implicitly); a bare comparison with an
    // operator leaves the column as it is and lets the database read the bound text in its type (numbers
    // are compared as numbers before they get here).
    const QString nome = quotedField(coluna);
    const db::Field* f = Query->active() ? Query->findField(coluna) : nullptr;
    QString texto = nome;
    // A column that is not found, or a query that is closed, counts as text, so the name is used
    // without a conversion.
    switch (f ? f->dataType() : db::FieldType::String) {
    case db::FieldType::String:
    case db::FieldType::FixedChar:
    case db::FieldType::Memo:
    case db::FieldType::Unknown: break;
    case db::FieldType::Date:
    // Dates are compared in the form day, month, year, so "Contendo" with "/05/2024" finds that
    // whole month. The time of day is not part of the text.
    case db::FieldType::DateTime: texto = QStringLiteral("to_char(%1, 'DD/MM/YYYY')").arg(nome); break;
    default: texto = QStringLiteral("CAST(%1 AS varchar)").arg(nome); break;
    }
    if (RadioMaiuscula->checked())
        return QStringLiteral("Upper(%1)").arg(texto);
    if (RadioMinuscula->checked())
        return QStringLiteral("Lower(%1)").arg(texto);
    // With "Idêntico", LIKE still needs the text form, while a plain operator takes the bare
    // column.
    return comparacaoDeTexto ? texto : nome;
}

// Returns the operator and the parameter name, and stores the matching value in searchValue_ as a
// side effect. The two belong together, so the returned text must go into the SQL that the next
// reopen opens. For the value " ana ", "Contendo" binds "%ana%", "Iniciado" binds "ana%" and
// "Finalizado" binds "%ana".
QString PesquisaPorColunaForm::Predicado(const QString& operador, const QString& valor)
{
    // likeText runs before the percent signs are added, so it sees only the user's text and not
    // the wildcards put around it.
    const QString v = isLikeOperator(operador) ? likeText(valor.trimmed()) : valor.trimmed();
    const QString parametro = QLatin1Char(':') + QLatin1String(kParametroPesquisa);
    if (operador == QLatin1String("Contendo")) {
        searchValue_ = QStringLiteral("%") + v + QStringLiteral("%");
        return QStringLiteral("LIKE ") + parametro;
    }
    if (operador == QLatin1String("Iniciado")) {
        searchValue_ = v + QStringLiteral("%");
        return QStringLiteral("LIKE ") + parametro;
    }
    if (operador == QLatin1String("Finalizado")) {
        searchValue_ = QStringLiteral("%") + v;
        return QStringLiteral("LIKE ") + parametro;
    }
    // "=", "<", "<=", ">", ">=", "<>"; an empty text is null and finds nothing.
    searchValue_ = v.isEmpty() ? QVariant() : QVariant(v);
    return operador + QLatin1Char(' ') + parametro;
}

// Starts a new list and forgets the previous search. The lines of extra come after the order
// marker, outside the range that runSearch replaces, so they survive a search.
void PesquisaPorColunaForm::openSubquery(const QString& SQL, const QStringList& extra)
{
    Query->close();
    searchValue_ = QVariant();
    // A text of an earlier search would seem to filter a list it does not filter.
    Word_Search->setText({});
    // Null, as opposed to a stored panel key, means that no search has filtered the list yet.
    searchedFor_ = QString();
    // PostgreSQL wants a name for the subquery.
    QStringList lines = {QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(") PESQUISA"), kClausulaWhere,
                         kClausulaOrderBy};
    lines << extra;
    Query->setSql(lines);
    reopen();
}

// Reads the column names from the query, so the list has to be set up before this call. The plain
// style hides the panel and leaves both boxes unfilled.
void PesquisaPorColunaForm::applyStyle(pgStyle Style, int DefaultField, int DefaultOperator,
                                       const QString& hiddenColumn)
{
    const bool busca = Style == pgWordSearch;
    if (searchButton())
        searchButton()->setVisible(busca);
    Panel1->setVisible(busca);
    Pesquisar1->setEnabled(busca);
    if (!busca)
        return;
    QStringList campos;
    for (const db::Field* f : Query->fields())
        campos << f->fieldName();
    // DefaultField counts the columns before the hidden one is removed, so the choice is kept by
    // name. With CODIGO, EMPRESA, NOME, EMPRESA hidden and default 3, NOME is chosen and ends at
    // index 1. A number out of range gives an empty name and no selection.
    const QString escolhido = campos.value(DefaultField - 1);
    if (!hiddenColumn.isEmpty()) {
        for (int i = int(campos.size()) - 1; i >= 0; --i) {
            // Only the field name is converted, so hiddenColumn must be given in upper case.
            if (campos.at(i).toUpper() == hiddenColumn) {
                campos.removeAt(i);
                break;
            }
        }
    }
    ComboBox1->setItems(campos);
    ComboBox1->setItemIndex(escolhido.isEmpty() ? -1 : int(campos.indexOf(escolhido)));
    ComboBox2->setItems(operators_);
    // Operator 1 is index 0; 0 or a number past the end leaves the box without a selection.
    ComboBox2->setItemIndex(DefaultOperator >= 1 && DefaultOperator <= operators_.size() ? DefaultOperator - 1 : -1);
}

// Replaces the condition of the previous search instead of adding to it, then opens the list
// again. The SQL is edited as lines, with the markers as the only guide.
void PesquisaPorColunaForm::runSearch()
{
    ui::WaitCursor wait;
    QStringList lines = Query->sql();
    const int ordem = lastLineWith(lines, kClausulaOrderBy);
    int onde = lastLineWith(lines, kClausulaWhere);
    if (onde < 0) {
        // Without a condition marker the new lines go just before the order marker, or at the end
        // when that is absent too.
        onde = ordem >= 0 ? ordem : int(lines.size());
    } else {
        const int ate = ordem > onde ? ordem : onde + 1;
        lines.erase(lines.begin() + onde, lines.begin() + ate);
    }
    const QString operador = ComboBox2->text();
    const QString coluna = ComboBox1->text();
    // The type is looked up while the query is still open, because reopen closes it.
    const db::Field* f = Query->active() ? Query->findField(coluna) : nullptr;
    const bool numero = f && isNumberType(f->dataType());
    QString condicao;
    if (numero && !isLikeOperator(operador)) {
        // Compared as numbers, whatever the case rule; a text that is no number finds nothing.
        condicao = QStringLiteral("WHERE CAST(%1 AS numeric) ").arg(quotedField(coluna))
                   + Predicado(operador, numeroDigitado(Word_Search->text()));
    } else {
        // The text form of a number has a decimal point.
        QString texto = Word_Search->text();
        // Only the LIKE operators get here with a number column, so "10,5" becomes "10.5" to match
        // the text form of the value.
        if (numero)
            texto.replace(QLatin1Char(','), QLatin1Char('.'));
        condicao = QStringLiteral("WHERE ") + columnExpression(coluna, isLikeOperator(operador)) + QLatin1Char(' ')
                   + Predicado(operador, applyCase(texto));
    }
    // The marker is written back with the condition; the next search needs it to find what to
    // replace.
    lines.insert(onde, kClausulaWhere);
    lines.insert(onde + 1, condicao);
    Query->setSql(lines);
    reopen();
    // Recorded only after the list has opened, so a search that fails is not taken for the one on
    // screen.
    searchedFor_ = panelKey();
}

QString PesquisaPorColunaForm::panelKey() const
{
    // A control character between the parts keeps different panels from giving the same key, as
    // "A" with "BC" and "AB" with "C" would when simply joined.
    const QChar sep(0x1F);
    const int regra = RadioMaiuscula->checked() ? 1 : RadioMinuscula->checked() ? 2 : 3;
    return ComboBox1->text() + sep + ComboBox2->text() + sep + QString::number(regra) + sep + Word_Search->text();
}

// Tells whether the rows belong to the present panel. Before the first search this holds only
// while the text is empty; afterwards a change of column, operator, case rule or text makes it
// false until the next search.
bool PesquisaPorColunaForm::panelShowsItsRows() const
{
    if (!Query->active() || Query->isEmpty())
        return false;
    return searchedFor_.isNull() ? Word_Search->text().isEmpty() : searchedFor_ == panelKey();
}

// Opens the query with its parameters filled in. The caller's values are bound first and the
// search value second, so the search value wins if the caller has a parameter of the same name.
void PesquisaPorColunaForm::reopen()
{
    Query->close();
    bindCallerParams();
    // The parameter is absent until a search has put its condition into the SQL, so a list just
    // opened by openSubquery may skip this.
    if (Query->params().findParam(QLatin1String(kParametroPesquisa))) {
        for (db::Param& p : Query->params().items()) {
            if (p.name.compare(QLatin1String(kParametroPesquisa), Qt::CaseInsensitive) == 0)
                p.setAsString(searchValue_.toString());
        }
    }
    Query->open();
}

void PesquisaPorColunaForm::DBGrid1TitleClick(const ui::GridColumn& Column)
{
    ui::WaitCursor wait;
    const QString campo = Column.fieldName(); // the column goes away when the query reopens
    const QStringList lines =
        sortedSqlLines(Query->sql(), QStringLiteral("ORDER BY ") + quotedField(campo), WhereMarker::WhenNoOrderMarker);
    Query->setSql(lines);
    // searchValue_ and searchedFor_ are left as they were, so a search still in the SQL gets the
    // same value again after sorting.
    reopen();
}

void PesquisaPorColunaForm::setCallerParams(const db::Params* Parametros)
{
    // A copy is kept because later searches and sorts bind the values again, when the caller's own
    // object may be gone. A null pointer drops the values of an earlier call.
    callerParams_ = Parametros ? std::make_shared<db::Params>(*Parametros) : nullptr;
}

void PesquisaPorColunaForm::bindCallerParams()
{
    if (!callerParams_)
        return;
    for (db::Param& p : Query->params().items()) {
        // Matched by name; a parameter the caller did not supply, such as the search value, is
        // left untouched.
        if (const db::Param* valor = callerParams_->findParam(p.name)) {
            p.dataType = valor->dataType;
            p.setValue(valor->value());
        }
    }
}

} // namespace frame
