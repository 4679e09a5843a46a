/*
 * Lets the user compose a condition and a sort order for a query and turns them into one SELECT
 * around SQL_MAINTABLE. Filtro is the entry: it stores the query, copies its parameters, fills the
 * field lists and then shows the window or, when Oculto, goes straight to B_OKClick. The buttons
 * of the first page add pieces of text to MemoWhere, and the second page moves columns between two
 * lists. B_OKClick checks both, tries the statement on Query1 and only then stores it in
 * ResultCommand. MTable is a borrowed pointer that most value and order checks rely on, so Filtro
 * comes before them and the query must outlive their use.
 */
#include "frame/filter/tf_filtro_global.h"
#include "frame/filter/condicao_filtro.h"
#include "frame/search/title_sort.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/application.h"
#include "platform/ui/check_box.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/memo.h"
#include "platform/ui/messages.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/tool_bar.h"
#include <QDate>
#include <QRegularExpression>
#include <stdexcept>

namespace frame {

TF_FiltroGlobal* F_FiltroGlobal = nullptr;

namespace {

const QString kDesc = QStringLiteral(" desc");

// Entries of the order list carry their direction as a suffix. NOME desc has 9 characters and the
// suffix 5, so the first 4, NOME, are left; an entry without the suffix comes back unchanged.
QString withoutDesc(const QString& entry)
{
    return entry.endsWith(kDesc, Qt::CaseInsensitive) ? entry.left(entry.size() - kDesc.size()) : entry;
}

} // namespace

TF_FiltroGlobal::TF_FiltroGlobal(ui::Form* owner)
    : JanelaFiltro(owner, QStringLiteral("F_FiltroGlobal"))
{

    Query1 = add(new db::Query(QStringLiteral("Query1"), QStringLiteral("Data_Base")));

    PageControl1 = new ui::PageControl(this, QStringLiteral("PageControl1"));
    PageControl1->setAlign(ui::Align::Client);

    TabSheet1 = new ui::TabSheet(PageControl1, QStringLiteral("TabSheet1"), QStringLiteral("Critério de Seleção"));
    new ui::Label(TabSheet1, QStringLiteral("Label1"), QStringLiteral("Campos disponíveis"));
    TabSheet1->addSpace(150);
    new ui::Label(TabSheet1, QStringLiteral("Label2"), QStringLiteral("Critério"));
    TabSheet1->newRow();
    ListFieldWhere = new ui::ListBox(TabSheet1, QStringLiteral("ListFieldWhere"));
    ListFieldWhere->setSorted(true);
    ListFieldWhere->setSize(200, 220);
    MemoWhere = new ui::Memo(TabSheet1, QStringLiteral("MemoWhere"));
    MemoWhere->setSize(380, 220);
    TabSheet1->newRow();
    SpeedButton1 = new ui::SpeedButton(TabSheet1, QStringLiteral("SpeedButton1"), QStringLiteral("&Limpar"));
    SpeedButton2 = new ui::SpeedButton(TabSheet1, QStringLiteral("SpeedButton2"), QStringLiteral("&Restaurar"));
    SpeedButton1->onClick = [this] { SpeedButton1Click(); };
    SpeedButton2->onClick = [this] { SpeedButton2Click(); };
    TabSheet1->newRow();
    GroupBox1 = new ui::GroupBox(TabSheet1, QStringLiteral("GroupBox1"), QStringLiteral("Operadores"));
    // Puts the button into GroupBox1, which must therefore exist already. The hint may be empty,
    // in which case none is set, but it must not be null because its first character is read.
    auto button = [this](const char* name, const char* caption, const char* hint) {
        auto* b = new ui::SpeedButton(GroupBox1, QString::fromLatin1(name), QString::fromUtf8(caption));
        if (*hint)
            b->setHint(QString::fromUtf8(hint));
        return b;
    };
    SpeedButton3 = button("SpeedButton3", "=", "Igual");
    SpeedButton6 = button("SpeedButton6", "<>", "Diferente");
    SpeedButton14 = button("SpeedButton14", "<", "Menor");
    SpeedButton16 = button("SpeedButton16", ">", "Maior");
    SpeedButton13 = button("SpeedButton13", "<=", "Menor ou Igual");
    SpeedButton15 = button("SpeedButton15", ">=", "Maior ou Igual");
    SpeedButton9 = button("SpeedButton9", "E", "");
    SpeedButton8 = button("SpeedButton8", "OU", "");
    SpeedButton4 = button("SpeedButton4", "(", "Abre Parênteses");
    SpeedButton5 = button("SpeedButton5", ")", "Fecha Parênteses");
    GroupBox1->newRow();
    SpeedButton7 = button("SpeedButton7", "Iniciado por", "");
    SpeedButton11 = button("SpeedButton11", "Contendo", "");
    SpeedButton10 = button("SpeedButton10", "Finalizado por", "");
    SpeedButton12 = button("SpeedButton12", "Período", "");

    SpeedButton3->onClick = [this] {
        appendComparison(SpeedButton3, QStringLiteral("Valor igual a"), QStringLiteral("="));
    };
    SpeedButton6->onClick = [this] {
        appendComparison(SpeedButton6, QStringLiteral("Diferente de"), QStringLiteral("<>"));
    };
    SpeedButton14->onClick = [this] {
        appendComparison(SpeedButton14, QStringLiteral("Menor que"), QStringLiteral("<"));
    };
    SpeedButton16->onClick = [this] {
        appendComparison(SpeedButton16, QStringLiteral("Maior que"), QStringLiteral(">"));
    };
    SpeedButton13->onClick = [this] {
        appendComparison(SpeedButton13, QStringLiteral("Menor ou igual a"), QStringLiteral("<="));
    };
    SpeedButton15->onClick = [this] {
        appendComparison(SpeedButton15, QStringLiteral("Maior ou igual a"), QStringLiteral(">="));
    };
    SpeedButton9->onClick = [this] { append(QStringLiteral(" AND ")); };
    SpeedButton8->onClick = [this] { append(QStringLiteral(" OR ")); };
    SpeedButton4->onClick = [this] { append(QStringLiteral(" ( ")); };
    SpeedButton5->onClick = [this] { append(QStringLiteral(" ) ")); };
    // The number picks the pattern in ExpressaoLike: 1 puts the % after the text, 2 on both sides
    // and 3 before it.
    SpeedButton7->onClick = [this] { append(ExpressaoLike(1)); };
    SpeedButton11->onClick = [this] { append(ExpressaoLike(2)); };
    SpeedButton10->onClick = [this] { append(ExpressaoLike(3)); };
    SpeedButton12->onClick = [this] { append(Periodo()); };

    TabSheet2 = new ui::TabSheet(PageControl1, QStringLiteral("TabSheet2"), QStringLiteral("Classificação"));
    new ui::Label(TabSheet2, QStringLiteral("Label3"), QStringLiteral("Campos disponíveis"));
    TabSheet2->addSpace(280);
    new ui::Label(TabSheet2, QStringLiteral("Label4"), QStringLiteral("Classificar por"));
    TabSheet2->newRow();
    ListFieldOrder = new ui::ListBox(TabSheet2, QStringLiteral("ListFieldOrder"));
    ListFieldOrder->setSorted(true);
    ListFieldOrder->setSize(220, 260);
    auto* middle = new ui::Panel(TabSheet2, QStringLiteral("Panel1"));
    middle->setFlow(ui::Flow::Vertical);
    middle->setBevelOuter(ui::Bevel::None);
    B_adiciona = new ui::SpeedButton(middle, QStringLiteral("B_adiciona"), QStringLiteral("&Adiciona >>"));
    B_Remove = new ui::SpeedButton(middle, QStringLiteral("B_Remove"), QStringLiteral("<< &Remove"));
    ckDesc = new ui::CheckBox(middle, QStringLiteral("ckDesc"), QStringLiteral("Decrescente"));
    // This list is left unsorted, unlike ListFieldOrder, because the sequence of its entries is
    // the sequence of columns in the order by.
    ListFieldOrderSelect = new ui::ListBox(TabSheet2, QStringLiteral("ListFieldOrderSelect"));
    ListFieldOrderSelect->setSize(220, 260);
    B_adiciona->onClick = [this] { B_adicionaClick(); };
    B_Remove->onClick = [this] { B_RemoveClick(); };
    ListFieldOrder->onDblClick = [this] { B_adicionaClick(); };
    ListFieldOrderSelect->onDblClick = [this] { B_RemoveClick(); };
}

TF_FiltroGlobal::~TF_FiltroGlobal()
{
    // The global is cleared only when it points to this window, so destroying another instance
    // leaves it alone.
    if (F_FiltroGlobal == this)
        F_FiltroGlobal = nullptr;
}

QString TF_FiltroGlobal::criterio() const { return MemoWhere->text(); }

void TF_FiltroGlobal::setCriterio(const QString& text) { MemoWhere->setText(text); }

QString TF_FiltroGlobal::ordem() const { return ListFieldOrderSelect->commaText(); }

// Takes the form that ordem() returns. It belongs before Filtro, which leaves the columns chosen
// here out of the list of available ones.
void TF_FiltroGlobal::setOrdem(const QString& commaText) { ListFieldOrderSelect->setCommaText(commaText); }

// The text goes to the end of the memo, wherever the cursor is. An empty piece means that the user
// gave up or that no column was selected, and it changes nothing.
void TF_FiltroGlobal::append(const QString& texto)
{
    if (!texto.isEmpty())
        MemoWhere->setText(MemoWhere->text() + texto);
}

QString TF_FiltroGlobal::selectedColumn() const { return ListFieldWhere->selectedText(); }

void TF_FiltroGlobal::appendComparison(ui::SpeedButton*, const QString& titulo, const QString& operador)
{
    append(Expressao(titulo, operador));
}

// Writes a typed value as SQL according to the type of the column selected in ListFieldWhere. With
// no query or no such field it is treated as text. The result is meant to be read back by
// CondicaoFiltro::Valida when OK is clicked, so it keeps to the forms accepted there.
QString TF_FiltroGlobal::FormataValor(const QString& Valor)
{
    const db::Field* f = MTable ? MTable->findField(selectedColumn()) : nullptr;
    const db::FieldType t = f ? f->dataType() : db::FieldType::String;
    if (CampoTexto(t))
        return CondicaoFiltro::Literal(Valor);
    if (CampoData(t)) {
        const QDate d = LeData(Valor);
        if (!d.isValid()) {
            ui::messageDlg(QStringLiteral("Data Inválida!") + QLatin1Char('\n') + QLatin1Char('\r')
                               + QStringLiteral("Estilo válido : DD/MM/AAAA"),
                           ui::mtError, ui::mbOK);
            ui::abort();
        }
        // The date is written again with two-digit day and month, so 5/3/2024 gives
        // TO_DATE('05/03/2024', 'DD-MM-YYYY'). PostgreSQL lets a separator in the mask stand for a
        // different one in the text, so slashes and hyphens go together.
        return QStringLiteral("TO_DATE(") + CondicaoFiltro::Literal(d.toString(QStringLiteral("dd/MM/yyyy")))
               + QStringLiteral(", 'DD-MM-YYYY')");
    }
    // A number as typed; a decimal comma reads as the point; anything else goes as a text literal.
    if (CondicaoFiltro::NumeroLiteral(Valor))
        return Valor;
    // Only one comma and no thousands point are converted: 1,5 becomes 1.5, while 1.234,5 matches
    // neither pattern and ends as the text literal '1.234,5'.
    static const QRegularExpression comma(QStringLiteral("^-?\\d+,\\d+$"));
    if (comma.match(Valor).hasMatch())
        return QString(Valor).replace(QLatin1Char(','), QLatin1Char('.'));
    return CondicaoFiltro::Literal(Valor);
}

// The value is asked for before the column is checked, so without a selection the user sees the
// error after typing. With column NOME, operator = and value Ana the result is "NOME" = 'Ana' with
// a leading space, which separates it from what the memo already holds.
QString TF_FiltroGlobal::Expressao(const QString& titulo, const QString& operador)
{
    const QString valor = ui::inputBox(titulo, QString(), QString());
    const QString campo = selectedColumn();
    if (campo.isEmpty()) {
        ui::messageDlg(QStringLiteral("Selecione um campo disponível!"), ui::mtError, ui::mbOK);
        return {};
    }
    if (valor.isEmpty())
        return {};
    return QLatin1Char(' ') + quotedField(campo) + QLatin1Char(' ') + operador + QLatin1Char(' ') + FormataValor(valor);
}

QString TF_FiltroGlobal::ExpressaoLike(int opcao)
{
    const QString campo = selectedColumn();
    // Here a missing column is reported by an exception, where Expressao and Periodo show a
    // message and return an empty text.
    if (campo.isEmpty())
        throw std::runtime_error("Nenhum campo foi selecionado !");
    const QString titulo = opcao == 1   ? QStringLiteral("Iniciado por")
                           : opcao == 2 ? QStringLiteral("Contendo")
                                        : QStringLiteral("Finalizado por");
    const QString digitado = ui::inputBox(titulo, QString(), QString()).trimmed();
    if (digitado.isEmpty())
        return {};
    // The typed text passes through likeText before the % signs are added, so that step does not
    // touch the wildcards put in here. Literal comes last and quotes the whole pattern: Ana with
    // option 2 gives '%Ana%' if likeText leaves it as it is.
    const QString valor = likeText(digitado);
    const QString padrao = opcao == 1   ? valor + QLatin1Char('%')
                           : opcao == 2 ? QLatin1Char('%') + valor + QLatin1Char('%')
                                        : QLatin1Char('%') + valor;
    return QLatin1Char(' ') + quotedField(campo) + QStringLiteral(" like ") + CondicaoFiltro::Literal(padrao);
}

QString TF_FiltroGlobal::Periodo()
{
    const QString campo = selectedColumn();
    if (campo.isEmpty()) {
        ui::messageDlg(QStringLiteral("Selecione um campo disponível!"), ui::mtError, ui::mbOK);
        return {};
    }
    // Both ends are formatted by the type of the selected column, and for a date column an invalid
    // first date reaches ui::abort() before the second value is asked for.
    const QString inicial = FormataValor(ui::inputBox(QStringLiteral("Valor Inicial"), QString(), QString()));
    const QString final = FormataValor(ui::inputBox(QStringLiteral("Valor Final"), QString(), QString()));
    return QLatin1Char(' ') + quotedField(campo) + QStringLiteral(" BETWEEN ") + inicial + QStringLiteral(" AND ")
           + final;
}

// Moves a descending suffix from inside the quotes to outside: "NOME desc","ID" becomes "NOME"
// desc,"ID". The closing quote is put before the suffix and the old one is skipped. Each round
// removes one match, so the loop ends when no suffix stands directly before a quote.
QString TF_FiltroGlobal::AjustaOrdenacao(const QString& Texto)
{
    QString s = Texto;
    const QString search = kDesc + QLatin1Char('"');
    for (int i = s.indexOf(search, 0, Qt::CaseInsensitive); i >= 0; i = s.indexOf(search, 0, Qt::CaseInsensitive))
        s = s.left(i) + QLatin1Char('"') + s.mid(i, kDesc.size()) + s.mid(i + search.size());
    return s;
}

QString TF_FiltroGlobal::orderClause() const
{
    // Only the register's columns, each optionally descending, the column's name in double quotes in both
    // directions.
    QStringList entradas;
    for (const QString& entry : ListFieldOrderSelect->items()) {
        // The entry may have come in through setOrdem, so its name is looked up in the query
        // again, and the field's own name is written instead of the text from the list.
        const db::Field* f = MTable ? MTable->findField(withoutDesc(entry)) : nullptr;
        if (!f)
            throw CondicaoFiltro::Invalida(QStringLiteral("Campo desconhecido na classificação: %1").arg(entry));
        const bool desc = entry.endsWith(kDesc, Qt::CaseInsensitive);
        // The suffix is cut from the entry itself and stays outside the quotes, so NOME desc gives
        // "NOME" desc.
        entradas << quotedField(f->fieldName()) + (desc ? entry.right(kDesc.size()) : QString());
    }
    if (entradas.isEmpty())
        return {};
    return QLatin1Char('\n') + kClausulaOrderBy + QStringLiteral("\n order by ") + entradas.join(QLatin1Char(','));
}

// Builds the statement twice: resultado is the one to hand out, teste has the same condition and
// order but can return no row. Opening teste makes the database check names, types and syntax
// without fetching the data. ResultCommand is assigned after the trial, so a failed one leaves the
// former command in place.
void TF_FiltroGlobal::B_OKClick()
{
    // The original statement becomes the subquery X, so the condition and the order can be added
    // outside it, whatever clauses it has itself. Column names in them refer to the columns it
    // returns.
    const QString base = QStringLiteral("SELECT * FROM ( ") + SQL_MAINTABLE + QStringLiteral(") X");
    QString resultado;
    try {
        QString memo = MemoWhere->text().trimmed();
        if (!memo.isEmpty() && MTable)
            memo = CondicaoFiltro::Valida(memo, *MTable);
        const QString extra = CONDICAO_EXTRA.trimmed();
        QString condicao;
        // The parentheses keep an OR inside one part: A = 1 OR B = 2 with the extra condition C =
        // 3 gives ("A" = 1 OR "B" = 2) AND (C = 3). Without them AND would bind first and tie the
        // extra condition to B alone. They also make the 1 = 0 of the trial apply to the whole
        // condition.
        if (!memo.isEmpty() && !extra.isEmpty())
            condicao = QStringLiteral("(") + memo + QStringLiteral(") AND (") + extra + QStringLiteral(")");
        else if (!memo.isEmpty())
            condicao = QStringLiteral("(") + memo + QStringLiteral(")");
        else if (!extra.isEmpty())
            condicao = QStringLiteral("(") + extra + QStringLiteral(")");
        const QString ordem = orderClause();

        resultado = base;
        QString teste = base;
        if (!condicao.isEmpty()) {
            resultado += QStringLiteral(" where ") + condicao;
            teste += QStringLiteral(" where ") + condicao + QStringLiteral(" and 1 = 0");
        } else {
            teste += QStringLiteral(" where 1 = 0");
        }
        resultado += ordem;
        teste += ordem;

        Query1->close();
        Query1->setSql(teste);
        // The parameters are matched by name without regard to case, not by position, and the
        // inner loop goes on after a match so that a name used several times gets its value
        // everywhere. The type is set before the value.
        for (const ParameterValue& p : ParametersValues) {
            for (db::Param& q : Query1->params().items()) {
                if (q.name.compare(p.name, Qt::CaseInsensitive) == 0) {
                    q.dataType = p.dataType;
                    q.setValue(p.value);
                }
            }
        }
        Query1->open();
        Query1->close();
    } catch (const ui::Abort&) {
        throw;
    } catch (...) {
        Query1->close();
        ui::messageDlg(QStringLiteral("Erro no filtro!") + QLatin1Char('\r')
                           + QStringLiteral("Verifique se o CRITÉRIO DE SELEÇÃO não possui erros.") + QLatin1Char('\r')
                           + ui::exceptionMessage(std::current_exception()),
                       ui::mtError, ui::mbOK);
        ui::abort();
    }
    ResultCommand = resultado;
    // In the hidden run the window is not modal, so there is no show to end and the caller reads
    // ResultCommand directly.
    if (isModal())
        setModalResult(ui::mrOk);
}

void TF_FiltroGlobal::B_CancelaClick() { setModalResult(ui::mrCancel); }

void TF_FiltroGlobal::SpeedButton1Click() { MemoWhere->setText(QString()); }

// StrWhere is the memo text as it stood when Filtro was last called, so this undoes the edits
// since then; the sort order is not touched.
void TF_FiltroGlobal::SpeedButton2Click() { MemoWhere->setText(StrWhere); }

void TF_FiltroGlobal::B_adicionaClick()
{
    const int i = ListFieldOrder->itemIndex();
    if (i < 0)
        return;
    // The name is read before deleteItem, which takes the selected entry out of the list. A column
    // moves from one list to the other, so the user cannot pick it twice.
    const QString campo = ListFieldOrder->selectedText();
    ListFieldOrderSelect->addItem(ckDesc->checked() ? campo + kDesc : campo);
    ListFieldOrder->deleteItem(i);
}

void TF_FiltroGlobal::B_RemoveClick()
{
    const int i = ListFieldOrderSelect->itemIndex();
    if (i < 0)
        return;
    // The suffix is taken off so that the available list holds plain column names again; the
    // direction is chosen anew with ckDesc when the column is added later.
    const QString campo = withoutDesc(ListFieldOrderSelect->selectedText());
    ListFieldOrderSelect->deleteItem(i);
    ListFieldOrder->addItem(campo);
}

// Returns the SQL text to use: the new command after OK or in the hidden run, the present text of
// the query after the window is cancelled. MainTable itself is only read here. In the hidden run a
// failed check reaches ui::abort() inside B_OKClick, before a new command is stored.
QString TF_FiltroGlobal::Filtro(db::Query& MainTable, bool Oculto)
{
    MTable = &MainTable;
    // The values are copied at each call because the trial in B_OKClick runs on Query1, which has
    // parameters of its own; clearing first keeps those of a former query out.
    ParametersValues.clear();
    const db::Params& params = MainTable.params();
    for (int i = 0; i < params.count(); ++i)
        ParametersValues.push_back({params[i].value(), params[i].name, params[i].dataType});
    ParametersCount = int(ParametersValues.size());

    QStringList campos;
    for (const db::Field* f : MainTable.fields())
        campos << f->fieldName();
    ListFieldWhere->setItems(campos);
    // The chosen order survives from one call to the next, so its columns are left out of the
    // available list. The comparison is case-sensitive, so an entry set through setOrdem in other
    // capitals does not remove its column here.
    QStringList escolhidos;
    for (const QString& entry : ListFieldOrderSelect->items())
        escolhidos << withoutDesc(entry);
    QStringList livres;
    for (const QString& c : campos) {
        if (!escolhidos.contains(c))
            livres << c;
    }
    ListFieldOrder->setItems(livres);
    // Taken before the window opens, so Restaurar brings back a criterion set through setCriterio
    // or left from the previous call.
    StrWhere = MemoWhere->text();

    if (Oculto) {
        B_OKClick();
        return ResultCommand;
    }
    if (showModal() == ui::mrOk)
        return ResultCommand;
    return MTable->sqlText();
}

} // namespace frame
