/*
 * Lets the user compose a filter as rows of connector, column, operator and values, and rewrites
 * another query's SELECT with it. The rows live in Q_Criterio, which the window's controls edit;
 * OK posts the pending row, and Filtro then turns the rows into WHERE lines with bound parameters.
 * Those lines are first opened on QryTeste, and only if that works does the register's query get
 * them. ParametersValues and paramTypes_ hold the register's own parameters for the length of one
 * Filtro call, because a new statement needs its values assigned again. A failed reopening puts
 * the former statement and parameters back.
 */
#include "frame/filter/tf_filtro_global2.h"
#include "frame/bases/register_commands.h"
#include "frame/filter/condicao_filtro.h"
#include "frame/search/title_sort.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/update_sql.h"
#include "platform/sys/finally.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_combo_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"
#include <QDate>
#include <QLocale>
#include <QScopeGuard>

namespace frame {

namespace {

// Searches from the end, so that when several lines hold the text the last one wins. Returns -1
// when no line holds it, which Filtro reads as a clause that is absent.
int lastLineHolding(const QStringList& lines, const QString& text)
{
    for (int i = int(lines.size()) - 1; i >= 0; --i) {
        if (lines.at(i).contains(text))
            return i;
    }
    return -1;
}

// Pairs the name shown to the user and stored in OPERADOR with the SQL it writes.
struct Operator {
    const char* name;
    const char* sql;
};

// The order here is the order in the combo box. CONTENDO, INICIADO and FINALIZADO share LIKE and
// differ only in where buildCriteria puts the % signs, so it branches on the name, not on the SQL.
// A name added here appears in the list at once and, without a branch of its own there, is written
// with one bound value.
const Operator kOperators[] = {
    {"CONTENDO", "LIKE"},   {"DENTRO", "IN"}, {"DIFERENTE", "<>"},   {"ENTRE", "BETWEEN"},
    {"FINALIZADO", "LIKE"}, {"IGUAL", "="},   {"INICIADO", "LIKE"},  {"MAIOR", ">"},
    {"MAIOR IGUAL", ">="},  {"MENOR", "<"},   {"MENOR IGUAL", "<="}, {"NULO", "IS NULL"},
};

// Exact, case-sensitive match; callers trim the stored name first. The result points into the
// static table, so it stays valid and needs no release, and nullptr means an unknown name.
const Operator* findOperator(const QString& name)
{
    for (const Operator& o : kOperators) {
        if (name == QLatin1String(o.name))
            return &o;
    }
    return nullptr;
}

} // namespace

// What buildCriteria hands to the test and to the real query. An empty sql means there are no
// criteria, and then there is no WHERE line either. The names in valores carry no colon; only the
// SQL text has it.
struct TF_FiltroGlobal2::CriteriaLines {
    QStringList sql;
    std::vector<std::pair<QString, QVariant>> valores; // parameter name, bound value
};

TF_FiltroGlobal2::TF_FiltroGlobal2(ui::Form* owner)
    : JanelaFiltro(owner, QStringLiteral("F_FiltroGlobal2"))
{

    Q_Criterio = add(new db::Query(QStringLiteral("Q_Criterio"), QStringLiteral("Data_base")));
    // Selects no rows and serves only to give the columns their names and widths. The widths bound
    // what a row can hold: 2 characters for the connector (\"OU\"), 15 for the operator (the
    // longest name, \"MAIOR IGUAL\", has 11) and 40 for a value.
    Q_Criterio->setSql(db::sqlLines(uR"sql(
        SELECT rpad(' ', 2)::varchar(2) CONECTOR,
               rpad(' ', 30)::varchar(30) CAMPO,
               rpad(' ', 15)::varchar(15) OPERADOR,
               rpad(' ', 40)::varchar(40) VALOR1,
               rpad(' ', 40)::varchar(40) VALOR2
          FROM dual
         where 1 = 0
        )sql"));
    Upd_Criterio = memoryOnlyUpdates(*this, QStringLiteral("Upd_Criterio"));
    Q_Criterio->updateObject = Upd_Criterio;
    Q_Criterio->setCachedUpdates(true);
    Q_Criterio->onNewRecord = [this](db::Dataset&) { Q_CriterioNewRecord(); };
    // The hook on OPERADOR is set after opening, when the field can be found, and is set again
    // whenever the query is reopened.
    Q_Criterio->afterOpen = [this](db::Dataset& ds) {
        if (db::Field* f = ds.findField(QStringLiteral("OPERADOR")))
            f->onChange = [this](db::Field&) { OperadorChange(); };
    };
    DS_Criterio = add(new db::DataSource(QStringLiteral("DS_Criterio"), Q_Criterio));
    QryTeste = add(new db::Query(QStringLiteral("QryTeste"), QStringLiteral("Data_Base")));

    Panel1 = new ui::Panel(this, QStringLiteral("Panel1"));
    Panel1->setAlign(ui::Align::Client);
    Label1 = new ui::Label(Panel1, QStringLiteral("Label1"), QStringLiteral("Critério de Seleção"));
    Label1->setFontBold(true);
    Panel1->newRow();
    DBCtrlGrid1 = new ui::DBGrid(Panel1, QStringLiteral("DBCtrlGrid1"));
    DBCtrlGrid1->setDataSource(DS_Criterio);
    // The grid only shows the rows. Editing goes through the controls below it, which share
    // DS_Criterio and so act on the row selected here.
    DBCtrlGrid1->setReadOnly(true);
    DBCtrlGrid1->addColumn(QStringLiteral("CONECTOR"), QStringLiteral(" "), QStringLiteral("DBCtrlGrid1CONECTOR"))
        ->setWidth(50);
    DBCtrlGrid1->addColumn(QStringLiteral("CAMPO"), QStringLiteral("Campo"), QStringLiteral("DBCtrlGrid1CAMPO"))
        ->setWidth(180);
    DBCtrlGrid1
        ->addColumn(QStringLiteral("OPERADOR"), QStringLiteral("Operador"), QStringLiteral("DBCtrlGrid1OPERADOR"))
        ->setWidth(110);
    DBCtrlGrid1->addColumn(QStringLiteral("VALOR1"), QStringLiteral("Valor"), QStringLiteral("DBCtrlGrid1VALOR1"))
        ->setWidth(150);
    DBCtrlGrid1->addColumn(QStringLiteral("VALOR2"), QStringLiteral(" "), QStringLiteral("DBCtrlGrid1VALOR2"))
        ->setWidth(150);
    DBCtrlGrid1->setHeight(8 * 22 + 26);
    DBCtrlGrid1->setTabStop(false);
    Panel1->newRow();
    Panel1->addSpace(59);
    Label2 = new ui::Label(Panel1, QStringLiteral("Label2"), QStringLiteral("Campo"));
    Label2->setWidth(180);
    Label3 = new ui::Label(Panel1, QStringLiteral("Label3"), QStringLiteral("Operador"));
    Label3->setWidth(110);
    Label4 = new ui::Label(Panel1, QStringLiteral("Label4"), QStringLiteral("Valor"));
    Panel1->addSpace(0);
    Panel1->newRow();
    DBComboBox3 = new ui::DBComboBox(Panel1, QStringLiteral("DBComboBox3"));
    DBComboBox3->setStyle(ui::ComboStyle::DropDownList);
    DBComboBox3->setItems({QStringLiteral("E"), QStringLiteral("OU")});
    DBComboBox3->setDataSource(DS_Criterio);
    DBComboBox3->setDataField(QStringLiteral("CONECTOR"));
    DBComboBox3->setWidth(55);
    DBComboBox1 = new ui::DBComboBox(Panel1, QStringLiteral("DBComboBox1"));
    DBComboBox1->setStyle(ui::ComboStyle::DropDownList);
    DBComboBox1->setDataSource(DS_Criterio);
    DBComboBox1->setDataField(QStringLiteral("CAMPO"));
    DBComboBox1->setWidth(180);
    DBComboBox2 = new ui::DBComboBox(Panel1, QStringLiteral("DBComboBox2"));
    DBComboBox2->setStyle(ui::ComboStyle::DropDownList);
    DBComboBox2->setItems(Operadores());
    DBComboBox2->setDataSource(DS_Criterio);
    DBComboBox2->setDataField(QStringLiteral("OPERADOR"));
    DBComboBox2->setWidth(110);
    DBEdit1 = new ui::DBEdit(Panel1, QStringLiteral("DBEdit1"));
    DBEdit1->setDataSource(DS_Criterio);
    DBEdit1->setDataField(QStringLiteral("VALOR1"));
    DBEdit1->setWidth(150);
    DBEdit1->onClick = [this] { DBEdit1Click(); };
    DBEdit2 = new ui::DBEdit(Panel1, QStringLiteral("DBEdit2"));
    DBEdit2->setDataSource(DS_Criterio);
    DBEdit2->setDataField(QStringLiteral("VALOR2"));
    DBEdit2->setWidth(150);
    DBEdit2->onClick = [this] { DBEdit2Click(); };
    DBEdit2->onDblClick = [this] { DBEdit2Click(); };
    DBEdit2->onEnter = [this] { DBEdit2Click(); };
    Panel1->newRow();
    DBNavigator1 = new ui::Panel(Panel1, QStringLiteral("DBNavigator1"));
    DBNavigator1->setFlow(ui::Flow::Horizontal);
    nbInsert = new ui::SpeedButton(DBNavigator1, QStringLiteral("nbInsert"), QStringLiteral("+"));
    nbInsert->setHint(QStringLiteral("Inserir critério"));
    nbDelete = new ui::SpeedButton(DBNavigator1, QStringLiteral("nbDelete"), QStringLiteral("-"));
    nbDelete->setHint(QStringLiteral("Excluir critério"));
    nbInsert->onClick = [this] { nbInsertClick(); };
    nbDelete->onClick = [this] { nbDeleteClick(); };

    onCreate = [this] { FormCreate(); };
}

// Built from kOperators on the first call and kept, so the combo box and findOperator cannot drift
// apart.
const QStringList& TF_FiltroGlobal2::Operadores()
{
    static const QStringList names = [] {
        QStringList out;
        for (const Operator& o : kOperators)
            out << QString::fromLatin1(o.name);
        return out;
    }();
    return names;
}

// Filtro and AtribuiParametros tell criterion parameters from the register's own by this prefix
// alone, ignoring case. A register query must therefore not use it for a parameter of its own.
QString TF_FiltroGlobal2::PrefixoParametro() { return QStringLiteral("pCriterioFiltro"); }

void TF_FiltroGlobal2::FormCreate() { Q_Criterio->open(); }

// A new row starts as a complete equality test on the register's first column, lacking only its
// value. The connector is set on the first row too, though buildCriteria ignores it there.
void TF_FiltroGlobal2::Q_CriterioNewRecord()
{
    Q_Criterio->fieldByName(QStringLiteral("CONECTOR")).setAsString(QStringLiteral("E"));
    Q_Criterio->fieldByName(QStringLiteral("OPERADOR")).setAsString(QStringLiteral("IGUAL"));
    db::Field& campo = Q_Criterio->fieldByName(QStringLiteral("CAMPO"));
    if (campo.asString().trimmed().isEmpty())
        campo.setAsString(CampoDefault);
}

// Drops values the new operator does not use, so that none stays behind in the row. Going from
// ENTRE to MAIOR keeps VALOR1 and clears VALOR2; going to NULO clears both.
void TF_FiltroGlobal2::OperadorChange()
{
    const QString op = Q_Criterio->fieldByName(QStringLiteral("OPERADOR")).asString().trimmed();
    if (op == QLatin1String("NULO")) {
        Q_Criterio->fieldByName(QStringLiteral("VALOR1")).clear();
        Q_Criterio->fieldByName(QStringLiteral("VALOR2")).clear();
    } else if (op != QLatin1String("ENTRE")) {
        Q_Criterio->fieldByName(QStringLiteral("VALOR2")).clear();
    }
}

// Decides from the text shown in the operator combo box whether VALOR1 can be typed: NULO takes no
// value.
void TF_FiltroGlobal2::DBEdit1Click()
{
    const bool locked = DBComboBox2->text().trimmed() == QLatin1String("NULO");
    DBEdit1->setReadOnly(locked);
    DBEdit1->setCursor(locked ? Qt::ForbiddenCursor : Qt::IBeamCursor);
}

// VALOR2 is open only for ENTRE, the one operator with an upper bound. It is wired to entering the
// field as well as to clicks, so reaching it by keyboard also updates the lock.
void TF_FiltroGlobal2::DBEdit2Click()
{
    const bool open = DBComboBox2->text().trimmed() == QLatin1String("ENTRE");
    DBEdit2->setReadOnly(!open);
    DBEdit2->setCursor(open ? Qt::IBeamCursor : Qt::ForbiddenCursor);
}

void TF_FiltroGlobal2::nbInsertClick() { Q_Criterio->insert(); }

// A row still being inserted may be the only one while the set counts as empty, hence the test of
// the state. With no rows and no insertion the button does nothing.
void TF_FiltroGlobal2::nbDeleteClick()
{
    if (!Q_Criterio->isEmpty() || Q_Criterio->state() == db::DatasetState::Insert)
        Q_Criterio->del();
}

// Focus leaves the editor before the state is read, since text still held there must reach the
// record before the post. Without a pending edit nothing is posted.
void TF_FiltroGlobal2::postCriterion()
{
    setActiveControl(nullptr);
    if (Q_Criterio->state() == db::DatasetState::Edit || Q_Criterio->state() == db::DatasetState::Insert)
        Q_Criterio->post();
}

void TF_FiltroGlobal2::B_OKClick()
{
    postCriterion();
    setModalResult(ui::mrOk);
}

// Discards only the row being edited. Rows already posted stay in Q_Criterio and are there again
// the next time Filtro shows this window.
void TF_FiltroGlobal2::B_CancelaClick()
{
    setActiveControl(nullptr);
    if (Q_Criterio->state() == db::DatasetState::Edit || Q_Criterio->state() == db::DatasetState::Insert)
        Q_Criterio->cancel();
    setModalResult(ui::mrCancel);
}

// Converts the typed text to the type of the column, so that the parameter is bound as a date or
// number where possible. The column must exist in MTable; buildCriteria checks that before
// calling.
QVariant TF_FiltroGlobal2::typedValue(const db::Query& MTable, const QString& campo, const QString& texto)
{
    const db::Field& f = MTable.fieldByName(campo);
    const db::FieldType t = f.dataType();
    if (CampoTexto(t))
        return texto;
    if (CampoData(t)) {
        const QDate d = LeData(texto);
        // Stops here, after the message, so that an invalid date is not bound.
        if (!d.isValid()) {
            ui::messageDlg(QStringLiteral("Data Inválida!") + QLatin1Char('\n') + QLatin1Char('\r')
                               + QStringLiteral("Formato válido : DD/MM/AAAA"),
                           ui::mtError, ui::mbOK);
            ui::abort();
        }
        // A column that also holds a time gets midnight of the day typed. With ENTRE, an upper
        // bound of 10/05/2024 therefore means 10/05/2024 00:00.
        if (t == db::FieldType::Date)
            return d;
        return QDateTime(d, QTime(0, 0));
    }
    if (CampoNumero(t)) {
        // Brazilian decimal comma first, then the point.
        bool ok = false;
        // A comma anywhere selects the Brazilian reading: \"1.234,5\" gives 1234.5. Without one
        // the point is the decimal mark, so \"12.5\" gives 12.5 and \"1.234\" gives 1.234, not
        // 1234.
        const QLocale locale =
            texto.contains(QLatin1Char(',')) ? QLocale(QLocale::Portuguese, QLocale::Brazil) : QLocale::c();
        const double v = locale.toDouble(texto, &ok);
        if (ok)
            return v;
    }
    // Left to the database to convert.
    return texto;
}

// Walks the rows in order and writes one SQL line for each, after a marker line and a WHERE line.
// No rows is a success with empty output, which is how a filter gets removed. On false the output
// may be half filled and must be dropped, as Filtro does.
bool TF_FiltroGlobal2::buildCriteria(const db::Query& MTable, CriteriaLines& out)
{
    int numero = 0;
    // Stores the value and returns its placeholder. The number runs on across rows, so names do
    // not repeat: an ENTRE row followed by an IGUAL row uses 1 and 2, then 3.
    auto bind = [&](const QVariant& v) {
        const QString nome = PrefixoParametro() + QString::number(++numero);
        out.valores.emplace_back(nome, v);
        return QLatin1Char(':') + nome;
    };
    bool first = true;
    Q_Criterio->disableControls();
    // Taken before the walk moves the cursor, so that the row the user was on can be found again.
    const db::Bookmark here = Q_Criterio->bookmark();
    // The criteria grid comes back to its row and hears of the rows read, however the walk ends.
    const auto restore = sys::finally([this, here] {
        if (here.valid() && Q_Criterio->bookmarkValid(here))
            Q_Criterio->gotoBookmark(here);
        Q_Criterio->enableControls();
    });
    for (Q_Criterio->first(); !Q_Criterio->eof(); Q_Criterio->next()) {
        const QString conector = Q_Criterio->fieldByName(QStringLiteral("CONECTOR")).asString().trimmed();
        const QString campo = Q_Criterio->fieldByName(QStringLiteral("CAMPO")).asString().trimmed();
        const QString nomeOperador = Q_Criterio->fieldByName(QStringLiteral("OPERADOR")).asString().trimmed();
        const QString valor1 = Q_Criterio->fieldByName(QStringLiteral("VALOR1")).asString().trimmed();
        const QString valor2 = Q_Criterio->fieldByName(QStringLiteral("VALOR2")).asString().trimmed();

        const db::Field* field = MTable.findField(campo);
        const Operator* op = findOperator(nomeOperador);
        if (!field || !op)
            return false;
        QString sqlConector;
        if (first) {
            // The marker goes on a line of its own before WHERE. The next Filtro call looks for it
            // and cuts from there, so a new criterion replaces the old one instead of being added
            // to it.
            out.sql << kClausulaWhere << QStringLiteral("WHERE ");
        } else if (conector == QLatin1String("E")) {
            sqlConector = QStringLiteral("AND");
        } else if (conector == QLatin1String("OU")) {
            sqlConector = QStringLiteral("OR");
        } else {
            return false;
        }
        first = false;

        // From here on the name comes from the query's own field, not from the text in the row.
        const QString nome = field->fieldName();
        QString coluna = quotedField(nome);
        // LIKE compares text, so a numeric column is cast to VARCHAR. Its pattern stays text as
        // well: \"12%\" does not read as a number, and typedValue returns it unchanged.
        const bool like = QLatin1String(op->sql) == QLatin1String("LIKE");
        if (like && !CampoTexto(field->dataType()) && !CampoData(field->dataType()))
            coluna = QStringLiteral("CAST(%1 AS VARCHAR)").arg(coluna);
        QString valor;
        if (nomeOperador == QLatin1String("ENTRE")) {
            // The lower bound is bound in a statement of its own because the operands of + have no
            // fixed order of evaluation. This way it gets the smaller number and stands before
            // AND.
            const QString de = bind(typedValue(MTable, nome, valor1));
            valor = de + QStringLiteral(" AND ") + bind(typedValue(MTable, nome, valor2));
        } else if (nomeOperador == QLatin1String("INICIADO")) {
            // likeText is applied to the user's text alone; the % is added afterwards, so it keeps
            // its meaning as a wildcard.
            valor = bind(typedValue(MTable, nome, likeText(valor1) + QLatin1Char('%')));
        } else if (nomeOperador == QLatin1String("FINALIZADO")) {
            valor = bind(typedValue(MTable, nome, QLatin1Char('%') + likeText(valor1)));
        } else if (nomeOperador == QLatin1String("CONTENDO")) {
            valor = bind(typedValue(MTable, nome, QLatin1Char('%') + likeText(valor1) + QLatin1Char('%')));
        } else if (nomeOperador == QLatin1String("DENTRO")) {
            QStringList itens;
            // The comma separates items, so decimals in a list need a point: \"1.5, 2\" binds 1.5
            // and 2. An empty VALOR1 still yields one empty item, so the parentheses are never
            // left empty. The length test on quotes keeps a lone apostrophe from counting as both
            // the opening and the closing one.
            for (QString item : valor1.split(QLatin1Char(','))) {
                item = item.trimmed();
                // A quoted item reads as a text literal: a doubled apostrophe inside stands for one.
                if (item.size() >= 2 && item.startsWith(QLatin1Char('\'')) && item.endsWith(QLatin1Char('\'')))
                    item = item.mid(1, item.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
                itens << bind(typedValue(MTable, nome, item));
            }
            valor = QLatin1Char('(') + itens.join(QStringLiteral(", ")) + QLatin1Char(')');
        } else if (nomeOperador != QLatin1String("NULO")) {
            valor = bind(typedValue(MTable, nome, valor1));
        }
        // NULO reaches this line with an empty valor, since IS NULL is complete by itself. The
        // first row has an empty connector, as WHERE already stands on the line before.
        out.sql << sqlConector + QStringLiteral("  ") + coluna + QLatin1Char(' ') + QLatin1String(op->sql)
                       + QLatin1Char(' ') + valor;
    }
    return true;
}

// Must run after setSql and before open. Criterion parameters are matched by name, the register's
// own by position among themselves. With parameters A, pCriterioFiltro1 and B, A takes saved value
// 0 and B takes value 1, because the one between them does not advance the count.
void TF_FiltroGlobal2::AtribuiParametros(db::Query& query, const CriteriaLines& linhas)
{
    db::Params& params = query.params();
    int proprio = 0;
    for (int i = 0; i < params.count(); ++i) {
        db::Param& p = params[i];
        if (p.name.startsWith(PrefixoParametro(), Qt::CaseInsensitive)) {
            for (const auto& [nome, valor] : linhas.valores) {
                if (nome.compare(p.name, Qt::CaseInsensitive) == 0) {
                    p.dataType = db::FieldType::Unknown;
                    p.setValue(valor);
                    break;
                }
            }
            continue;
        }
        // Parameters beyond the saved ones are left as they are. Both lists are filled together in
        // Filtro, so one index serves for the two.
        if (proprio < ParametersValues.size()) {
            p.dataType = db::FieldType(paramTypes_.at(std::size_t(proprio)));
            p.setValue(ParametersValues.at(proprio));
        }
        ++proprio;
    }
}

// Has the database judge the statement before the register's query is touched. Only whether it
// opens counts; rows are not read. The ORDER BY part is not included, since the caller has already
// cut it off.
bool TF_FiltroGlobal2::ValidaCriterio(const QStringList& sql, const CriteriaLines& linhas)
{
    QStringList teste = sql;
    teste << linhas.sql;
    // The extra condition needs a WHERE of its own when the criterion wrote none.
    teste << (linhas.sql.isEmpty() ? QStringLiteral("WHERE 1 = 0") : QStringLiteral("AND 1 = 0"));
    bool aberto = false;
    try {
        QryTeste->close();
        QryTeste->setSql(teste);
        AtribuiParametros(*QryTeste, linhas);
        QryTeste->open();
        aberto = QryTeste->active();
        QryTeste->close();
    } catch (...) {
        // Whatever goes wrong becomes false, and Filtro answers with its single error message.
        aberto = false;
    }
    return aberto;
}

void TF_FiltroGlobal2::Filtro(db::Query& MTable)
{
    QStringList campos;
    for (const db::Field* f : MTable.fields())
        campos << f->fieldName();
    DBComboBox1->setItems(campos);
    // Stays empty when the query has no fields.
    CampoDefault = campos.value(0);

    // The register's own parameters; those of a former criterion are written anew.
    ParametersValues.clear();
    paramTypes_.clear();
    const db::Params& params = MTable.params();
    for (int i = 0; i < params.count(); ++i) {
        if (params[i].name.startsWith(PrefixoParametro(), Qt::CaseInsensitive))
            continue;
        // Value and type are added in step, and AtribuiParametros relies on equal positions in
        // both lists.
        ParametersValues << params[i].value();
        paramTypes_.push_back(int(params[i].dataType));
    }
    QStringList sql = MTable.sql();
    if (!Q_Criterio->active())
        Q_Criterio->open();
    Q_Criterio->first();
    // Set back to true only at the very end, so cancelling, a rejected criterion or a failed
    // reopening leaves it false.
    OK = false;

    const auto forget = qScopeGuard([this] {
        ParametersValues.clear();
        paramTypes_.clear();
    });

    if (showModal() != ui::mrOk)
        return;

    const int where = lastLineHolding(sql, kClausulaWhere);
    const int order = lastLineHolding(sql, kClausulaOrderBy);
    QStringList tail;
    if (order >= 0) {
        tail = sql.mid(order);
        sql = sql.mid(0, order);
    }
    if (where >= 0 && where < sql.size())
        sql = sql.mid(0, where);

    CriteriaLines linhas;
    // Both checks run while MTable is still open with its old statement, so a rejected criterion
    // leaves the register as it was.
    if (!buildCriteria(MTable, linhas) || !ValidaCriterio(sql, linhas)) {
        ui::messageDlg(QStringLiteral("Erro no Critério de Seleção!"), ui::mtError, ui::mbOK);
        return;
    }

    // Copies are taken before closing, because the query's own statement and parameters are about
    // to be replaced. They are declared before putBack and so outlive it.
    const QStringList before = MTable.sql();
    std::vector<db::Param> paramsBefore = MTable.params().items();
    // Criteria the table cannot open with: it opens again with its former statement and parameters.
    auto putBack = sys::finally([&] {
        MTable.close();
        MTable.setSql(before);
        MTable.params().items() = paramsBefore;
        MTable.open();
    });
    MTable.close();
    MTable.setSql(sql + linhas.sql + tail);
    AtribuiParametros(MTable, linhas);
    MTable.open();
    // Reached only when the reopening did not throw; from here the former statement is no longer
    // restored.
    putBack.dismiss();
    OK = true;
}

} // namespace frame
