// TF_ImprimeDocumento: the parameter panel, its searches and descriptions.
#include "edoc/printing/tf_imprime_documento.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/edit.h"
#include "platform/ui/group_box.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/memo.h"
#include "platform/ui/placed_panel.h"
#include "platform/ui/screen.h"
#include "platform/ui/speed_button.h"
#include <QColor>
#include <QRegularExpression>
#include <stdexcept>

namespace edoc {

namespace {

// The panel's rows stand inside the group box, under its caption.
constexpr int kTopoGrupo = 20;

// An empty text gives an empty list, where split alone would give a list with one empty line.
QStringList linhasDe(const QString& texto)
{
    // The two-character break comes first in the pattern so that it counts once: "a\r\nb" gives
    // two lines, not three.
    static const QRegularExpression quebra(QStringLiteral("\r\n|\r|\n"));
    return texto.isEmpty() ? QStringList() : texto.split(quebra);
}

} // namespace

// Finds a row by parameter name, ignoring case, and gives the first match or null. The pointer
// leads into linhas_, so it must not be kept across LimpaParametros, which clears that list.
const TF_ImprimeDocumento::LinhaParametro* TF_ImprimeDocumento::linha(const QString& nome) const
{
    for (const LinhaParametro& l : linhas_)
        if (l.nome.compare(nome, Qt::CaseInsensitive) == 0)
            return &l;
    return nullptr;
}

void TF_ImprimeDocumento::LimpaParametros()
{
    // The rows hold plain pointers to controls built on the panel, so list and panel go together.
    // A row left behind would let linha() hand out a control of the previous template.
    linhas_.clear();
    delete pnlParametros;
    pnlParametros = nullptr;
    gbParametros->setHeight(25);
    setHeight(alturaBase_);
}

// Rebuilds the panel from nothing for the template whose code is in edtDocumento. Each parameter
// row gives a label, an input chosen by TIPO and, when PESQUISA_DESCRICAO is 1, a search button. A
// TIPO outside the four handled here leaves controle null: the label still shows, but
// valorParametro has no value to give for it.
void TF_ImprimeDocumento::MontaParametros()
{
    LimpaParametros();
    pnlParametros = new ui::PlacedPanel(gbParametros, QStringLiteral("pnlParametros"));
    pnlParametros->setAlign(ui::Align::Client);
    pnlParametros->setBevelOuter(ui::Bevel::None);
    qryParametros->close();
    // The code passes through a double, so text that is not a number becomes 0 and "12.7" becomes
    // 12.
    qryParametros->paramByName(QStringLiteral("ID_MODELO_DOCUMENTO")).setAsInteger(qint64(edtDocumento->text().trimmed().toDouble()));
    qryParametros->open();
    int y = 25;
    int alturaGrupo = 25;
    int alturaJanela = alturaBase_;
    // The window may grow to 70 pixels less than the screen. When the screen height is not known,
    // 100000 stands in as a limit that is not reached in practice.
    const int limite = ui::screenHeight() > 0 ? ui::screenHeight() - 70 : 100000;
    for (qryParametros->first(); !qryParametros->eof(); qryParametros->next()) {
        LinhaParametro l;
        l.nome = qryParametros->fieldByName(QStringLiteral("NOME")).asString().trimmed();
        l.tipo = qryParametros->fieldByName(QStringLiteral("TIPO")).asString().trimmed().toUpper();
        l.ordem = int(qryParametros->fieldByName(QStringLiteral("ORDEM")).asInteger());
        const int tamanho = int(qryParametros->fieldByName(QStringLiteral("TAMANHO")).asInteger());
        const bool pesquisa = qryParametros->fieldByName(QStringLiteral("PESQUISA_DESCRICAO")).asInteger() == 1;
        const QString padrao = qryParametros->fieldByName(QStringLiteral("VALOR_DEFAULT")).asString();
        const bool lista = l.tipo == QLatin1String("LISTA DE VALORES");
        // y is measured in the group box, but the controls are placed in the panel below its
        // caption. The first row has y 25 and so stands at 5, the second at 30 if the first is not
        // a list.
        const int topo = y - kTopoGrupo;
        if (l.tipo == QLatin1String("CARACTER") || l.tipo == QStringLiteral("NUMÉRICO")) {
            auto* e = new ui::Edit(pnlParametros, l.nome);
            e->setSize(tamanho, 21);
            ui::place(e, 104, topo, tamanho, 21);
            e->setText(padrao);
            l.controle = e;
        } else if (l.tipo == QLatin1String("DATA")) {
            auto* d = new ui::DateEdit(pnlParametros, l.nome);
            d->setSize(tamanho, 21);
            ui::place(d, 104, topo, tamanho, 21);
            d->setDate(QDate::currentDate());
            l.controle = d;
        } else if (lista) {
            auto* m = new ui::Memo(pnlParametros, l.nome);
            m->setSize(tamanho, 50);
            ui::place(m, 104, topo, tamanho, 50);
            m->setVerticalScrollBar(true);
            m->setHint(QStringLiteral("Pressione Ctrl+ENTER para adicionar itens"));
            l.controle = m;
        }
        l.rotulo = new ui::Label(pnlParametros, QStringLiteral("lbl") + l.nome,
                                 qryParametros->fieldByName(QStringLiteral("LABEL")).asString());
        l.rotulo->setTextAlign(ui::TextAlign::Right);
        l.rotulo->setSize(100, 17);
        ui::place(l.rotulo, 2, topo + 3, 100, 17);
        if (l.controle) {
            l.controle->tag = l.ordem;
            l.rotulo->setFocusControl(l.controle);
        }
        if (pesquisa) {
            l.pesquisa = new ui::SpeedButton(pnlParametros, QStringLiteral("psq") + l.nome, QStringLiteral("..."));
            l.pesquisa->setFlat(true);
            l.pesquisa->tag = l.ordem;
            l.pesquisa->setSize(23, 22);
            // The button stands 2 pixels right of the input. Beside a list, which is 50 high, it
            // moves down 25 to sit at the lower half.
            ui::place(l.pesquisa, 104 + tamanho + 2, lista ? topo + 25 : topo, 23, 22);
            // The handlers capture the name and look the row up again when they run. l is a local
            // that is copied into linhas_, so a reference to it would dangle after this pass of
            // the loop.
            const QString nome = l.nome;
            if (lista)
                l.pesquisa->onClick = [this, nome] { PesquisaListaValoresClick(nome); };
            else
                l.pesquisa->onClick = [this, nome] { PesquisaParametroClick(nome); };
            if (!lista) {
                l.descricao = new ui::Label(pnlParametros, QStringLiteral("lblPsq") + l.nome, QString());
                l.descricao->setFontColor(QColor(0, 0, 128));
                l.descricao->setFontBold(true);
                l.descricao->tag = l.ordem;
                l.descricao->setSize(200, 17);
                ui::place(l.descricao, 104 + tamanho + 27, topo + 3, 200, 17);
                // A date gets no exit handler, so leaving a date field does not look up a
                // description.
                if (l.controle && l.tipo != QLatin1String("DATA"))
                    l.controle->onExit = [this, nome] { DescricaoParametroExit(nome); };
            }
        }
        if (l.controle) {
            ui::SpeedButton* botao = l.pesquisa;
            // F3 in the input does what a click on its button does. The pointer is captured by
            // value and is null for a parameter without a search, hence the test.
            l.controle->onKeyDown = [botao](int& key, ui::ShiftState) {
                if (key == ui::VK_F3 && botao && botao->onClick)
                    botao->onClick();
            };
        }
        // made while the window is shown: shown by hand, as a placed panel lays nothing out
        for (ui::Control* c : std::initializer_list<ui::Control*>{l.controle, l.rotulo, l.pesquisa, l.descricao})
            if (c)
                c->setVisible(true);
        linhas_.push_back(l);
        // A list moves the next row down 50 but adds 53 to the group. An edit followed by a list
        // takes y from 25 to 50 to 100 and alturaGrupo from 25 to 50 to 103.
        const int passo = lista ? 50 : 25;
        y += passo;
        alturaGrupo += lista ? 53 : 25;
        // The group keeps its full height, while the window grows only by rows that still fit.
        // With a limit of 700 and a height of 660, a list is passed over (713), yet a plain row
        // after it still counts (685).
        if (alturaJanela + (lista ? 53 : 25) <= limite)
            alturaJanela += lista ? 53 : 25;
    }
    qryParametros->close();
    gbParametros->setHeight(alturaGrupo);
    pnlParametros->setHeight(alturaGrupo - kTopoGrupo);
    pnlParametros->setVisible(true);
    setHeight(alturaJanela);
}

// Reads the current content of one input. The kind follows from the control's class, not from
// TIPO. An unknown name, or a row without an input, gives nullopt, which differs from an input
// left empty.
std::optional<ValorParametro> TF_ImprimeDocumento::valorParametro(const QString& nome) const
{
    const LinhaParametro* l = linha(nome);
    if (!l || !l->controle)
        return std::nullopt;
    ValorParametro v;
    v.ordem = l->ordem;
    if (auto* d = dynamic_cast<ui::CustomDateEdit*>(l->controle)) {
        v.tipo = ValorParametro::Tipo::Data;
        v.data = d->date();
    } else if (auto* m = dynamic_cast<ui::CustomMemo*>(l->controle)) {
        v.tipo = ValorParametro::Tipo::Lista;
        // Blank lines are dropped, but the lines kept are passed on with their spaces.
        for (const QString& linha : m->lines())
            if (!linha.trimmed().isEmpty())
                v.linhas << linha;
    } else {
        v.texto = l->controle->text();
    }
    return v;
}

// Collects the memo rows in panel order. The result is dereferenced unchecked because the row is
// known to have a memo; this relies on names being unique in the panel, as valorParametro searches
// by name again and takes the first match.
std::vector<ValorParametro> TF_ImprimeDocumento::listasValores() const
{
    std::vector<ValorParametro> out;
    for (const LinhaParametro& l : linhas_)
        if (dynamic_cast<ui::CustomMemo*>(l.controle))
            out.push_back(*valorParametro(l.nome));
    return out;
}

// Fetches the SQL text stored for a parameter's search, or an empty string when there is none. The
// two click handlers treat an empty text as an error, while DescricaoParametroExit just returns.
QString TF_ImprimeDocumento::ComandoPesquisaParametro(const QString& nome)
{
    db::Query q(QStringLiteral("Q_ComandoPesquisa"));
    q.setSql(db::sqlLines(uR"sql(
        SELECT Q.COMANDO_SQL
          FROM TALMO.MODELO_DOCUMENTO_QUERY Q,
               TALMO.MODELO_DOCUMENTO_PARAMETRO P
         WHERE Q.ID_MODELO_DOCUMENTO_QUERY = P.ID_MODELO_DOCUMENTO_QUERY
           AND P.ID_MODELO_DOCUMENTO = :ID_MODELO_DOCUMENTO
           AND UPPER(P.NOME) = UPPER(:NOME)
        )sql"));
    q.paramByName(QStringLiteral("ID_MODELO_DOCUMENTO")).setAsInteger(qint64(edtDocumento->text().trimmed().toDouble()));
    q.paramByName(QStringLiteral("NOME")).setAsString(nome);
    q.open();
    return q.isEmpty() ? QString() : q.field(0).asString();
}

void TF_ImprimeDocumento::PesquisaParametroClick(const QString& nome)
{
    const LinhaParametro* l = linha(nome);
    if (!l || !l->controle)
        return;
    const QString sql = ComandoPesquisaParametro(nome);
    if (sql.trimmed().isEmpty())
        throw std::runtime_error(QStringLiteral("O parâmetro %1 do modelo não tem consulta de pesquisa.").arg(nome).toStdString());
    if (!frame::F_PesquisaGlobal5)
        throw std::runtime_error("A janela TF_PesquisaGlobal5 não está disponível.");
    ui::Control* controle = l->controle;
    const QVariant escolhido = frame::F_PesquisaGlobal5->Open(sql, 1, 1, 2, frame::pgWordSearch, QString());
    // A null or invalid result leaves the field as it was.
    if (!escolhido.isNull() && escolhido.isValid()) {
        controle->setText(escolhido.toString());
        // The exit handler is run by hand so that the description follows the chosen value at
        // once, before the user leaves the field.
        if (controle->onExit)
            controle->onExit();
    }
    if (controle->canFocus())
        controle->setFocus();
}

// Unlike PesquisaParametroClick, which replaces the text, this adds the chosen value as a further
// line of the list, so repeated searches build it up.
void TF_ImprimeDocumento::PesquisaListaValoresClick(const QString& nome)
{
    const LinhaParametro* l = linha(nome);
    auto* memo = l ? dynamic_cast<ui::CustomMemo*>(l->controle) : nullptr;
    if (!memo)
        return;
    // the search may read the other lists of the panel
    modelo().AtribuiParametros(nullptr, listasValores());
    const QString sql = ComandoPesquisaParametro(nome);
    if (sql.trimmed().isEmpty())
        throw std::runtime_error(QStringLiteral("O parâmetro %1 do modelo não tem consulta de pesquisa.").arg(nome).toStdString());
    if (!frame::F_PesquisaGlobal5)
        throw std::runtime_error("A janela TF_PesquisaGlobal5 não está disponível.");
    // The panel's current inputs go to the search under their parameter names, so its SQL can
    // filter by them.
    db::Params parametros;
    for (const LinhaParametro& outra : linhas_) {
        if (!outra.controle)
            continue;
        db::Param p(outra.nome);
        if (auto* d = dynamic_cast<ui::CustomDateEdit*>(outra.controle)) {
            // A date is passed as midnight of its day, and an invalid one as a null date-time.
            p.setAsDateTime(d->date().isValid() ? QDateTime(d->date(), QTime(0, 0)) : QDateTime());
        } else if (auto* m = dynamic_cast<ui::CustomMemo*>(outra.controle)) {
            const QStringList linhas = m->lines();
            // Only the first line of a list fits a single parameter: a list of 10 and 20 is passed
            // as 10. The whole lists went to the model above.
            p.setAsString(linhas.isEmpty() ? QString() : linhas.first());
        } else {
            p.setAsString(outra.controle->text());
        }
        parametros.add(p);
    }
    const QVariant escolhido = frame::F_PesquisaGlobal5->Open(sql, 1, 2, 3, frame::pgWordSearch, QString(), &parametros);
    if (!escolhido.isNull() && escolhido.isValid())
        memo->addLine(escolhido.toString());
    if (memo->canFocus())
        memo->setFocus();
}

// Shows beside the input the description that belongs to its text, by wrapping the parameter's
// search SQL in a query of its own. Empty text clears the caption.
void TF_ImprimeDocumento::DescricaoParametroExit(const QString& nome)
{
    const LinhaParametro* l = linha(nome);
    if (!l || !l->controle || !l->descricao)
        return;
    const QString texto = l->controle->text();
    if (texto.isEmpty()) {
        l->descricao->setCaption(QString());
        return;
    }
    const QString sql = ComandoPesquisaParametro(nome);
    if (sql.trimmed().isEmpty())
        return;
    // The search's first column by its name, compared as text with the bound value; its second column.
    db::Query colunas(QStringLiteral("Q_PesquisaColunas"));
    // The condition is false for every row, so this query serves only to learn the column names.
    colunas.setSql(QStringLiteral("SELECT * FROM (\n%1\n) PESQ WHERE 1 = 0").arg(sql));
    colunas.open();
    // The description is taken from the second column, so a search with fewer than two has none to
    // show.
    if (colunas.fieldCount() < 2) {
        l->descricao->setCaption(QString());
        return;
    }
    QString coluna = colunas.field(0).fieldName();
    // Quotes inside the name are doubled because it is placed between quotes below: A"B becomes
    // "A""B".
    coluna.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    db::Query q(QStringLiteral("Q_PesquisaDescricao"));
    // Both markers are filled by one arg call, so a %2 inside the stored SQL is not replaced in
    // turn. The comparison is between texts: a column value of 7 matches "7" but not "007".
    q.setSql(QStringLiteral("SELECT * FROM (\n%1\n) PESQ WHERE CAST(PESQ.\"%2\" AS VARCHAR) = :VALOR_PESQUISA_DESCRICAO")
                 .arg(sql, coluna));
    q.paramByName(QStringLiteral("VALOR_PESQUISA_DESCRICAO")).setAsString(texto);
    q.open();
    l->descricao->setCaption(q.isEmpty() ? QString() : q.field(1).asString());
    // The label is fitted to its new caption, with 20 pixels as the least width.
    l->descricao->setWidth(std::max(20, l->descricao->sizeHint().width()));
}

// Copies values into the inputs whose names match. Parameters without an input are skipped, inputs
// not named in Params keep their content, and a null value empties the input.
void TF_ImprimeDocumento::preenche(const db::Params& Params)
{
    for (const db::Param& p : Params.items()) {
        const LinhaParametro* l = linha(p.name);
        if (!l || !l->controle)
            continue;
        if (auto* data = dynamic_cast<ui::CustomDateEdit*>(l->controle))
            data->setDate(p.isNull() ? QDate() : p.asDateTime().date());
        else if (auto* memo = dynamic_cast<ui::CustomMemo*>(l->controle))
            memo->setLines(p.isNull() ? QStringList() : linhasDe(p.asString()));
        else
            l->controle->setText(p.isNull() ? QString() : p.asString());
    }
}

} // namespace edoc
