/*
 * Runs the register of payable titles: a search panel, a grid over one cached-update query, and
 * commands that hand the current row to an editor. A search sets parameters and opens
 * Q_TituloPagar; its before-open handler then switches commented SQL blocks on or off, so the
 * query text itself is state carried from one search to the next. The editor may be absent, so
 * commands test editor_ first. FormCreate must run before a search, because it keeps the pristine
 * SQL that later searches restore. EntradaDevolucao drives the same form hidden, without its show
 * step, to enter a refund title.
 */
#include "finance/payable/tf_titulo_pagar.h"
#include "finance/common/pesquisa_titulos.h"
#include "finance/common/registro_titulos.h"
#include "finance/payable/tf_titulo_pagar_data_pagamento.h"
#include "finance/payable/titulo_pagar_editor.h"
#include "frame/bases/editor_saving.h"
#include "frame/routines/database_routines.h"
#include "platform/db/data_source.h"
#include "platform/db/decimal.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/abort.h"
#include "platform/ui/application.h"
#include "platform/ui/check_box.h"
#include "platform/ui/color_names.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/grid_cell_picture.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/radio_button.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"
#include "platform/ui/wait_cursor.h"
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QScopeGuard>

namespace finance {

// Set here by EntradaDevolucao. The destructor and FormDestroy clear it only when it still points
// to the form going away, so closing one register doesn't drop a pointer to another.
TF_Titulo_Pagar* F_Titulo_Pagar = nullptr;

namespace {

// Position of the key entry in kCampos, used to switch on its block when CHAVE holds a title. It
// must follow that entry if the table is reordered.
constexpr int kCampoChave = 1;

// An invalid date becomes a null value and a valid one midnight of that day, so a parameter
// receives a date without a time of day.
QVariant dataDe(const QDate& d) { return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant(); }

// The search fields: their entries, parameters and how the text is converted.
enum class Conversao { Texto, Numero, Data };
// Ties a caption in the field list to the query parameter it fills and to the conversion its typed
// text needs.
struct CampoPesquisa {
    const char* rotulo;
    const char* parametro;
    Conversao conversao;
};
// The order is a contract: the position is the combo box's item index, the argument of
// BlocoCriterio and the case number in OperadoresCampoPagar. "Valor", for instance, is entry 9, so
// it uses block BlocoCriterio(9) and case 9. Inserting an entry in the middle shifts all three.
const CampoPesquisa kCampos[] = {
    {"Numero_Titulo", "NUMERO_TITULO", Conversao::Texto},
    {"Sequencial_Titulo_Pagar", "CHAVE", Conversao::Numero},
    {"Codigo_Especie", "CODIGO_ESPECIE", Conversao::Texto},
    {"Numero_Titulo_Banco", "NUMERO_TITULO_BANCO", Conversao::Texto},
    {"Favorecido", "FAVORECIDO", Conversao::Texto},
    {"Nome_Fantasia_Fornecedor", "NOME_FANTASIA", Conversao::Texto},
    {"Data_Emissao", "DATA_EMISSAO", Conversao::Data},
    {"Data_Vencimento", "DATA_VENCIMENTO", Conversao::Data},
    {"Data_Baixa", "DATA_BAIXA", Conversao::Data},
    {"Valor", "VALOR", Conversao::Numero},
    {"Código Fornecedor", "CODIGO_FORNECEDOR", Conversao::Texto},
    {"No. Ordem Venda", "NUMERO_ORDEM_VENDA", Conversao::Texto},
    {"No. Referência Frigorifico", "NUMERO_REFERENCIA_FRIGORIFICO", Conversao::Texto},
    {"No. Referência Cliente", "NUMERO_REFERENCIA_CLIENTE", Conversao::Texto},
};
// Computed from the table, so the block list and the range check on the chosen field follow when
// entries are added.
constexpr int kNumeroCampos = int(sizeof(kCampos) / sizeof(kCampos[0]));

// A 16×16 mark: a hollow circle, or a filled one with a tick for a payment awaiting the bank's return.
QImage desenhaMarca(bool pendente)
{
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; without this fill the area around the circle would show
    // garbage instead of the cell's background.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    if (pendente) {
        p.setPen(QPen(QColor(0, 100, 0), 1));
        p.setBrush(QColor(40, 160, 60));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(QPen(Qt::white, 2));
        // The tick is drawn after the filled circle, and in white, so that it lies on top of it.
        p.drawPolyline(QPolygonF{QPointF(4.5, 8.5), QPointF(7, 11), QPointF(11.5, 5)});
    } else {
        p.setPen(QPen(QColor(128, 128, 128), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    }
    return img;
}

} // namespace

// ---- search texts

QStringList CamposPesquisaPagar()
{
    QStringList l;
    // Captions are taken in table order so that a chosen item's index can be used directly on
    // kCampos. They are decoded as UTF-8 because some carry accents.
    for (const CampoPesquisa& c : kCampos)
        l << QString::fromUtf8(c.rotulo);
    return l;
}

// Gives the operators for a field by its position in kCampos. Numbers and dates (1 and 6 to 9) get
// comparisons alone; texts get the text operators followed by the comparisons. An index with no
// case, such as -1 for no selection, is treated as text.
QStringList OperadoresCampoPagar(int campo)
{
    switch (campo) {
    case 1:
    case 6:
    case 7:
    case 8:
    case 9: return OperadoresComparacao();
    default: return OperadoresTexto() + OperadoresComparacao();
    }
}

// Names the blocks that a new open must switch off: one for each search field plus the lettered
// ones. A block added to the SQL but left out here would keep the state of the previous search.
QStringList BlocosTituloPagar()
{
    QStringList b;
    for (int i = 0; i < kNumeroCampos; ++i)
        b << BlocoCriterio(i);
    for (const char* s : {"A", "B", "C", "D", "F", "U", "U2", "E", "R"})
        b << QStringLiteral("CRITERIO-") + QLatin1String(s);
    return b;
}

// Both marks are painted once, on first use, and live until the program ends. The grid's picture
// callback keeps their addresses, so they must not become temporaries.
const QImage& TF_Titulo_Pagar::MarcaPagFor(bool pendente)
{
    static const QImage semRetorno = desenhaMarca(false);
    static const QImage aguardando = desenhaMarca(true);
    return pendente ? aguardando : semRetorno;
}

// ---- construction

TF_Titulo_Pagar::TF_Titulo_Pagar(ui::Form* owner)
    : frame::TF_EntryGrid2(owner, QStringLiteral("F_Titulo_Pagar"))
{
    setCaption(QStringLiteral("Título a Pagar"));

    // --- list and its statements ---
    Q_TituloPagar = add(new db::Query(QStringLiteral("Q_TituloPagar")));
    Q_TituloPagar->setSql(sqlTituloPagar());
    // updTituloPagar_ owns the object; UpdateSQL1 and the query's updateObject are plain pointers
    // to it and must not outlive it.
    updTituloPagar_ = std::make_unique<db::UpdateSql>(QStringLiteral("UpdateSQL1"));
    UpdateSQL1 = updTituloPagar_.get();
    UpdateSQL1->insertSql = sqlInsertTituloPagar();
    UpdateSQL1->modifySql = sqlModifyTituloPagar();
    UpdateSQL1->deleteSql = sqlDeleteTituloPagar();
    // Edits stay in the dataset until they are applied. The record handler below then hands each
    // row to aplicaTitulo and reports it as applied; if aplicaTitulo throws, that report is never
    // made.
    Q_TituloPagar->setCachedUpdates(true);
    Q_TituloPagar->updateObject = UpdateSQL1;
    Q_TituloPagar->beforeOpen = [this](db::Dataset& ds) { Q_TituloPagarBeforeOpen(ds); };
    Q_TituloPagar->afterOpen = [this](db::Dataset& ds) { Q_TituloPagarAfterOpen(ds); };
    Q_TituloPagar->afterScroll = [this](db::Dataset& ds) { Q_TituloPagarAfterScroll(ds); };
    Q_TituloPagar->afterInsert = [this](db::Dataset& ds) { Q_TituloPagarAfterInsert(ds); };
    Q_TituloPagar->beforePost = [this](db::Dataset& ds) { Q_TituloPagarBeforePost(ds); };
    Q_TituloPagar->afterPost = [this](db::Dataset& ds) { Q_TituloPagarAfterPost(ds); };
    Q_TituloPagar->afterEdit = [this](db::Dataset& ds) { Q_TituloPagarAfterEdit(ds); };
    Q_TituloPagar->beforeDelete = [this](db::Dataset& ds) { Q_TituloPagarBeforeDelete(ds); };
    Q_TituloPagar->onUpdateRecord = [this](db::Dataset& ds, db::UpdateKind kind, db::UpdateAction& action) {
        aplicaTitulo(ds, kind);
        action = db::UpdateAction::Applied;
    };
    DS_TituloPagar = add(new db::DataSource(QStringLiteral("DS_TituloPagar"), Q_TituloPagar));

    Q_Empresa = add(new db::Query(QStringLiteral("Q_Empresa")));
    Q_Empresa->setSql(SqlEmpresasPermitidas(QStringLiteral("09"), QStringLiteral("/*PRG #4043*/")));
    DS_Empresa = add(new db::DataSource(QStringLiteral("DS_Empresa"), Q_Empresa));

    Q_BloqueiaAlteracaoTitulo = add(new db::Query(QStringLiteral("Q_BloqueiaAlteracaoTitulo")));
    Q_BloqueiaAlteracaoTitulo->setSql(QStringList{
        QStringLiteral("SELECT /*PRG #4043*/ COALESCE(ALTERA_TITULO_PAGAR, 0) ALTERA_TITULO_PAGAR"),
        QStringLiteral("  FROM TALMO_FIN.PARAMETROS"),
        QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"),
    });

    // --- tool bar ---
    B_Recibo = new ui::SpeedButton(ToolBar1, QStringLiteral("B_Recibo"), QStringLiteral("&Recibo"));
    B_Recibo->setHint(QStringLiteral("Imprime o recibo de pagamento"));
    B_Recibo->onClick = [this] { B_ReciboClick(); };
    B_Print->setEnabled(true);

    // --- search panel ---
    pnlPesquisa = new ui::Panel(this, QStringLiteral("pnlPesquisa"));
    pnlPesquisa->setAlign(ui::Align::Top);
    pnlPesquisa->setBevelOuter(ui::Bevel::None);
    Combo_Empresa = CriaComboEmpresa(pnlPesquisa, QStringLiteral("Combo_Empresa"), DS_Empresa);
    Combo_Empresa->onCloseUp = [this] { Combo_EmpresaCloseUp(); };
    pnlPesquisa->addSpace(12);
    CriaCaixasSituacao(pnlPesquisa, CheckBox1, CheckBox2, CheckBox3);
    CheckBox4 = new ui::CheckBox(pnlPesquisa, QStringLiteral("CheckBox4"), QStringLiteral("PagFor"));
    // These two handlers keep "PagFor" and CheckBox2 from being ticked together; see
    // CheckBox4Click and CheckBox2Click.
    CheckBox2->onClick = [this] { CheckBox2Click(); };
    CheckBox4->onClick = [this] { CheckBox4Click(); };
    pnlPesquisa->addSpace();

    pnlPesquisa->newRow();
    CriaCampoPesquisa(pnlPesquisa, CamposPesquisaPagar(), 200, ComboBox1, ComboBox2, Word_Search);
    ComboBox1->onChange = [this] { ComboBox1Change(); };
    B_Pesquisa = CriaBotaoPesquisa(pnlPesquisa);
    B_Pesquisa->onClick = [this] { B_PesquisaClick(); };
    pnlPesquisa->addSpace(12);
    CriaCaixaTexto(pnlPesquisa, RadioMaiuscula, RadioMinuscula, RadioIdentico);
    pnlPesquisa->addSpace();
    Pesquisar1 = CriaMenuPesquisar(PopupMenu1, B_Pesquisa);

    // --- list ---
    DBGrid1 = new ui::DBGrid(this, QStringLiteral("DBGrid1"));
    DBGrid1->setAlign(ui::Align::Client);
    DBGrid1->setDataSource(DS_TituloPagar);
    DBGrid1->setEditing(false);
    DBGrid1->setReadOnly(true);
    DBGrid1->setMultiSelect(true);
    Grid = DBGrid1;
    // Adds one read-only column and returns it, so the caller can chain an alignment or keep the
    // pointer.
    const auto coluna = [this](const char* campo, const char* titulo) {
        ui::GridColumn* c = DBGrid1->addColumn(QString::fromUtf8(campo), QString::fromUtf8(titulo));
        c->setReadOnly(true);
        return c;
    };
    coluna("CODIGO_EMPRESA", "Empresa");
    coluna("SEQUENCIAL_TITULO_PAGAR", "Chave");
    coluna("CODIGO_ESPECIE", "Espécie");
    coluna("NUMERO_TITULO", "Número");
    coluna("CODIGO_FORNECEDOR", "Fornecedor");
    coluna("RAZAO_SOCIAL_FORNECEDOR", "Favorecido");
    coluna("DATA_VENCIMENTO", "Vencimento");
    coluna("CIFRA", "Moeda");
    coluna("VALOR", "Valor")->setAlign(ui::TextAlign::Right);
    coluna("SITUACAO", "Situação");
    // Kept because the drawing code and the picture callback recognise this column by its address,
    // not by its field name.
    ColunaPagFor = coluna("RETORNO", "PagFor");
    ColunaPagFor->setAlign(ui::TextAlign::Center);
    ColunaPagFor->setWidth(40);
    coluna("VALOR_ATUALIZADO", "Valor Atualizado")->setAlign(ui::TextAlign::Right);
    coluna("VALOR_PAGO", "Valor Pago")->setAlign(ui::TextAlign::Right);
    coluna("NUMERO_TITULO_BANCO", "Nº Título Banco");
    coluna("DATA_VENCIMENTO_ORIGINAL", "Vencto Original");
    coluna("DATA_BAIXA", "Liquidação");
    coluna("CODIGO_TIPO_BAIXA", "Tipo Baixa");
    coluna("DESCRICAO_MODALIDADE_PAGAMENTO", "Modalidade Pagamento");
    coluna("CODIGO_BANCO_PAGAMENTO", "Banco Pagamento");
    coluna("CODIGO_AGENCIA_PAGAMENTO", "Agência Pagamento");
    coluna("NUMERO_CONTA_PAGAMENTO", "Conta Corrente Pagamento");
    coluna("DOCUMENTO_PAGAMENTO", "Documento Pagamento");
    coluna("NUMERO_ORDEM_VENDA", "No. Ordem Venda");
    coluna("NUMERO_REFERENCIA_FRIGORIFICO", "No. Referência Frigorífico");
    coluna("NUMERO_REFERENCIA_CLIENTE", "No. Frigorífico Cliente");
    DBGrid1->onCustomDrawCell = [this](ui::CellDraw& cell) { DBGrid1DrawColumnCell(cell); };
    // A double click goes through the button, so it takes the same path as pressing it.
    DBGrid1->onCellDblClick = [this](int, ui::GridColumn&) { B_Altera->click(); };
    DBGrid1->onTitleClick = [this](ui::GridColumn& c) { OnCliqueTitulo(&c); };
    // each "PagFor" cell a mark: a payment awaiting the bank's return or not
    ui::setCellPicture(*DBGrid1, [this](int row, ui::GridColumn* column) {
        // Stays without an image for the other columns, which leaves them to draw their text as
        // usual.
        ui::CellPicture marca;
        if (column == ColunaPagFor) {
            marca.image = &MarcaPagFor(DBGrid1->rowValue(row, QStringLiteral("RETORNO")).toInt() != 0);
            marca.at = QPoint(14, 2);
        }
        return marca;
    });
    ui::setMouseUp(*DBGrid1, [this] { DBGrid1MouseUp(); });

    setSize(1180, 680);
}

// Repeats the check made in FormDestroy, so the global pointer is cleared even when the form is
// destroyed without that step.
TF_Titulo_Pagar::~TF_Titulo_Pagar()
{
    if (F_Titulo_Pagar == this)
        F_Titulo_Pagar = nullptr;
}

// ---- life

void TF_Titulo_Pagar::FormCreate()
{
    TF_EntryGrid2::FormCreate();
    // The editor, once its home installs it; the receipt window comes with the receipts.
    if (editorTituloPagarCreation().installed())
        editor_ = editorTituloPagarCreation().create(this);
    // Created even when no editor is installed, unlike editor_, which stays null in that case.
    F_DataPagamento = ui::createForm<TF_Titulo_Pagar_DataPagamento>(this);
    MainTable = Q_TituloPagar;
    // This origin holds until FormShow changes it to "T"; a hidden register, which is never shown,
    // keeps "O".
    v_origem = QStringLiteral("O");
    // Must be taken before the first open: opening toggles blocks and may rewrite operators in the
    // query's text, and B_PesquisaClick needs the untouched text to start again from.
    sql_titulo_pagar = Q_TituloPagar->sqlText();
    Q_BloqueiaAlteracaoTitulo->close();
    Q_BloqueiaAlteracaoTitulo->paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(frame::EmpresaAtual());
    // Opened here for the current company; podeAlterar opens it again for the company of the title
    // at hand.
    Q_BloqueiaAlteracaoTitulo->open();
}

// Puts the panel in its starting state and runs the first search. It also sets utiliza_devolucao
// to 0, so a refund entry depends on this step not running.
void TF_Titulo_Pagar::FormShow()
{
    Q_Empresa->close();
    Q_Empresa->open();
    // Key 0 stands for no particular company: the before-open handler leaves the company block off
    // when EMPRESA is 0.
    Combo_Empresa->setKeyValue(qint64(0));
    ComboBox1->setItemIndex(0);
    // Called directly so that the operator list matches field 0 before the search reads it,
    // whether or not setting the index raises the change event.
    ComboBox1Change();
    B_PesquisaClick();
    B_Recibo->setVisible(frame::ValorConfiguracao(QStringLiteral("RECIBO_TITULO_PAGAR")).toString()
                         == QLatin1String("1"));
    utiliza_devolucao = 0;
    v_origem = QStringLiteral("T");
    TF_EntryGrid2::FormShow();
}

void TF_Titulo_Pagar::FormDestroy()
{
    if (F_Titulo_Pagar == this)
        F_Titulo_Pagar = nullptr;
    TF_EntryGrid2::FormDestroy();
    // The pointer is dropped last, so code that still runs after this point finds no editor
    // instead of a stale one.
    editor_ = nullptr;
}

// ---- search

qint64 TF_Titulo_Pagar::empresaEscolhida() const { return Combo_Empresa->keyValue().toLongLong(); }

// A parameter absent from the query gives an empty value, which reads as 0 or as empty text, so
// the filter that depends on it stays off.
QVariant TF_Titulo_Pagar::parametro(const QString& nome) const
{
    db::Param* p = Q_TituloPagar->params().findParam(nome);
    return p ? p->value() : QVariant();
}

// Each field has its own operator list, so the old operator can't be kept; the first one of the
// new list is selected.
void TF_Titulo_Pagar::ComboBox1Change()
{
    ComboBox2->setItems(OperadoresCampoPagar(ComboBox1->itemIndex()));
    ComboBox2->setItemIndex(0);
}

// Ticking "PagFor" selects open and overdue titles and drops the settled ones. Unticking it leaves
// the other boxes as they are.
void TF_Titulo_Pagar::CheckBox4Click()
{
    if (CheckBox4->checked()) {
        CheckBox1->setChecked(true);
        CheckBox3->setChecked(true);
        CheckBox2->setChecked(false);
    }
}

// Ticking the settled box ends a "PagFor" search. There is no loop with CheckBox4Click, since each
// handler acts only when its own box is ticked and unticks the other.
void TF_Titulo_Pagar::CheckBox2Click()
{
    if (CheckBox2->checked())
        CheckBox4->setChecked(false);
}

// Common path of the searches. With restauraSql the original text replaces whatever the last
// search left. With pagFor the bank-return parameter follows the check box; otherwise it is left
// alone. The status boxes travel as "S" or "N".
void TF_Titulo_Pagar::pesquisa(bool restauraSql, bool pagFor)
{
    ui::WaitCursor espera;
    const auto sn = [](const ui::CheckBox* box) { return box->checked() ? QStringLiteral("S") : QStringLiteral("N"); };
    db::Query& q = *Q_TituloPagar;
    q.close();
    if (restauraSql)
        q.setSql(sql_titulo_pagar);
    db::Params& p = q.params();
    p.setValue(QStringLiteral("EMPRESA"), empresaEscolhida());
    p.setValue(QStringLiteral("USUARIO"), frame::UsuarioBanco());
    // Zero means no single title. A key search by text writes its number to this same parameter,
    // so without this reset the next search would still be limited to that title.
    p.setValue(QStringLiteral("CHAVE"), qint64(0));
    p.setValue(QStringLiteral("ABERTO"), sn(CheckBox1));
    p.setValue(QStringLiteral("LIQUIDADO"), sn(CheckBox2));
    p.setValue(QStringLiteral("VENCIDO"), sn(CheckBox3));
    if (pagFor)
        p.setValue(QStringLiteral("RETORNO_PAGFOR"), qint64(CheckBox4->checked() ? 1 : 0));
    // Opening runs Q_TituloPagarBeforeOpen, which turns these parameters into active SQL blocks;
    // they must therefore be set by now.
    q.open();
}

void TF_Titulo_Pagar::B_PesquisaClick() { pesquisa(true, true); }

// Returns to open titles of no particular company with no search text. The text must be emptied
// before the click, because the before-open handler adds a text criterion whenever the box isn't
// blank.
void TF_Titulo_Pagar::ReiniciaPesquisa()
{
    Q_TituloPagar->close();
    Q_TituloPagar->params().setValue(QStringLiteral("CHAVE"), qint64(0));
    Combo_Empresa->setKeyValue(qint64(0));
    CheckBox1->setChecked(true);
    CheckBox2->setChecked(false);
    CheckBox3->setChecked(false);
    ComboBox1->setItemIndex(0);
    ComboBox1Change();
    Word_Search->setText(QString());
    B_Pesquisa->click();
}

// Reopens with the new company on the SQL as it stands, leaving the "PagFor" parameter unchanged;
// a box ticked since the last search takes effect with the search button.
void TF_Titulo_Pagar::Combo_EmpresaCloseUp() { pesquisa(false, false); }

// Rewrites the comparison in the lines that carry the block's tag. With the operator LIKE, "CAMPO
// = :VALOR" becomes "CAMPO LIKE :VALOR": the first group is replaced and the second, the space and
// colon, is put back. At least one space before the colon is required, or the line is left as it
// is.
void TF_Titulo_Pagar::AplicaOperadorCriterio(const QString& Tag)
{
    const QString operador = OperadorSql(ComboBox2->text());
    // The comparison before the block's parameter: "=" as the list holds it, or the operator an earlier
    // search of the same text put there (choosing a company reopens the list without restoring it).
    static const QRegularExpression comparacao(QStringLiteral(R"((<=|>=|<>|=|<|>|\bLIKE\b)(\s+:))"));
    QStringList sql = Q_TituloPagar->sql();
    bool mudou = false;
    for (QString& linha : sql) {
        if (linha.contains(Tag)) {
            linha.replace(comparacao, operador + QStringLiteral("\\2"));
            mudou = true;
        }
    }
    // The text is set again only when a tagged line was found, which spares the query a needless
    // reset.
    if (mudou)
        Q_TituloPagar->setSql(sql);
}

// Puts the typed text into the parameter of the chosen field, converted to the type its column
// needs. The index is used unchecked, so the caller must have confirmed that it lies within
// kCampos.
void TF_Titulo_Pagar::vinculaPesquisa(int campo)
{
    const CampoPesquisa& c = kCampos[campo];
    // The pattern is built from the text, the letter case chosen and the operator, so the operator
    // list must already belong to this field.
    const QString valor =
        PadraoPesquisa(Word_Search->text(), CaixaEscolhida(RadioMaiuscula, RadioMinuscula), ComboBox2->text());
    db::Params& p = Q_TituloPagar->params();
    const QString nome = QString::fromUtf8(c.parametro);
    switch (c.conversao) {
    case Conversao::Texto: p.setValue(nome, valor); break;
    case Conversao::Numero: p.setValue(nome, NumeroPesquisa(valor)); break;
    case Conversao::Data: p.setValue(nome, DataPesquisa(valor)); break;
    }
}

// Tells whether the user is limited to their own titles. The answer is yes unless an employee row
// with their user name carries a non-zero flag: a missing row, a null and a 0 all restrict the
// list.
bool TF_Titulo_Pagar::SomenteTitulosProprios()
{
    db::Query q(QStringLiteral("Q_SomenteTitulosProprios"));
    q.setSql(QStringList{
        QStringLiteral("SELECT /*PRG #4043*/ COALESCE(VISUALIZAR_TITULO_PAGAR, 0) VISUALIZAR"),
        QStringLiteral("  FROM TALMO_RH.FUNCIONARIO"),
        QStringLiteral(" WHERE UPPER(USERNAME) = UPPER(:USUARIO)"),
    });
    q.paramByName(QStringLiteral("USUARIO")).setValue(frame::UsuarioBanco().trimmed());
    q.open();
    return q.isEmpty() || q.field(0).asInteger() == 0;
}

void TF_Titulo_Pagar::Q_TituloPagarBeforeOpen(db::Dataset&)
{
    // The blocks are switched off before any is switched on, because the text may still hold those
    // of the previous open, as when just the company changes.
    db::Query& q = *Q_TituloPagar;
    // 1. every block off
    frame::AlternaBlocosSQL(q, BlocosTituloPagar(), false);
    // 2. today and the user
    q.params().setValue(QStringLiteral("HOJE"), dataDe(frame::DataHoraServidor().date()));
    // Replaces the value pesquisa set with a trimmed one, and also supplies it to callers that
    // open the query without going through pesquisa.
    q.params().setValue(QStringLiteral("USUARIO"), frame::UsuarioBanco().trimmed());
    // 3. own titles, allowed species, the company, the payments awaiting the bank
    QStringList ligados;
    if (SomenteTitulosProprios())
        ligados << QStringLiteral("CRITERIO-U");
    // Switched on for each open, whatever the user's flag says.
    ligados << QStringLiteral("CRITERIO-U2");
    if (parametro(QStringLiteral("EMPRESA")).toDouble() != 0)
        ligados << QStringLiteral("CRITERIO-E");
    if (parametro(QStringLiteral("RETORNO_PAGFOR")).toDouble() == 1)
        ligados << QStringLiteral("CRITERIO-R");
    frame::AlternaBlocosSQL(q, ligados, true);
    // 4. one title, or the status blocks
    if (parametro(QStringLiteral("CHAVE")).toDouble() != 0) {
        // A given key replaces the status filter, so the title is found whether open or settled.
        // The company and user blocks chosen above still apply.
        frame::AlternaBlocosSQL(q, {BlocoCriterio(kCampoChave)}, true);
    } else {
        // The three flags are joined in a fixed order: open, settled, overdue. With just the open
        // box ticked the text is "SNN".
        const QStringList blocos = BlocosSituacao(parametro(QStringLiteral("ABERTO")).toString()
                                                  + parametro(QStringLiteral("LIQUIDADO")).toString()
                                                  + parametro(QStringLiteral("VENCIDO")).toString());
        if (!blocos.isEmpty())
            frame::AlternaBlocosSQL(q, blocos, true);
    }
    // 5. the search text
    const int campo = ComboBox1->itemIndex();
    // Blank text adds no criterion. The range check also covers an index of -1, when no field is
    // selected, and protects the table access in vinculaPesquisa.
    if (campo >= 0 && campo < kNumeroCampos && !Word_Search->text().trimmed().isEmpty()) {
        frame::AlternaBlocosSQL(q, {BlocoCriterio(campo)}, true);
        AplicaOperadorCriterio(BlocoCriterio(campo));
        vinculaPesquisa(campo);
    }
}

// Sets how amounts, rates and exchange values are displayed; the stored values keep their own
// precision. The fields are set up at each open, as is the check on the title's value.
void TF_Titulo_Pagar::Q_TituloPagarAfterOpen(db::Dataset& DataSet)
{
    for (const char* c : {"VALOR", "VALOR_TITULO", "VALOR_PAGO", "VALOR_LIQUIDO", "DESPESAS", "ABATIMENTO",
                          "DESCONTO", "MULTA", "DESCONTO_DIARIO", "VALOR_JUROS", "VALOR_CARTEIRA", "TAXA_BOLETO",
                          "VALOR_ATUALIZADO", "VALOR_ATUALIZADO_DOLAR", "VALOR_TOTAL", "VALOR_LIQUIDO_DOLAR"})
        DataSet.fieldByName(QLatin1String(c)).displayFormat = QStringLiteral(",0.00");
    // the rates and the daily charge keep four decimals: shown as kept (0,033 %, 0,495), not rounded to two
    for (const char* c : {"JUROS_MULTA", "JUROS_MORA", "MORA_DIARIA"})
        DataSet.fieldByName(QLatin1String(c)).displayFormat = QStringLiteral(",0.00##");
    for (const char* c : {"VALOR_FECHAMENTO_CAMBIO", "VALOR_CAMBIO", "COTACAO_HOJE"})
        DataSet.fieldByName(QLatin1String(c)).displayFormat = QStringLiteral(",0.0000");
    // a value beyond the column is refused where it is typed
    DataSet.fieldByName(QStringLiteral("VALOR")).onValidate = [](db::Field& f) {
        if (!ValorCabeNoTitulo(f)) {
            // The message comes first because ui::abort leaves the handler at once.
            ui::messageDlg(kValorTituloGrande, ui::mtWarning, ui::mbOK);
            ui::abort();
        }
    };
}

// Shows the description of the row's sales order in the editor. It may query the database on each
// move of the cursor, so it returns at once when there is no editor to show it.
void TF_Titulo_Pagar::Q_TituloPagarAfterScroll(db::Dataset& DataSet)
{
    if (!editor_)
        return;
    const QVariant ordem = DataSet.fieldByName(QStringLiteral("ID_ORDEM_VENDA")).value();
    // A title without an order skips the lookup; the empty text passed on then clears what the
    // previous row showed.
    const QVariant descricao = db::isNull(ordem) ? QVariant()
                                                 : frame::BuscaValorCampo(QStringLiteral("TALMO_VEN.ORDEM_VENDA"),
                                                                          QStringLiteral("DESCRICAO"),
                                                                          QStringLiteral("ID_ORDEM_VENDA"), QString(),
                                                                          ordem);
    editor_->mostraOrdemVenda(db::isNull(descricao) ? QString() : descricao.toString());
}

// ---- grid

void TF_Titulo_Pagar::DBGrid1DrawColumnCell(ui::CellDraw& Cell)
{
    // The selected row's colours take precedence over the due-date colours below.
    if (Cell.selected && DBGrid1->focused()) {
        // white on the focused highlight, whatever the style paints for a window not yet active again
        Cell.textColor = Qt::white;
        Cell.background = ui::colorFromName(QStringLiteral("clNavy"));
    } else if (db::isNull(DBGrid1->rowValue(Cell.row, QStringLiteral("DATA_BAIXA")))) {
        const QDate vencimento = DBGrid1->rowValue(Cell.row, QStringLiteral("DATA_VENCIMENTO")).toDate();
        // Only unsettled titles get here. One due yesterday is red; one due today, later or with
        // no valid due date is blue. Settled titles keep the grid's own colour.
        Cell.textColor = vencimento.isValid() && vencimento < QDate::currentDate() ? QColor(Qt::red) : QColor(Qt::blue);
    }
    // The value of RETORNO would otherwise be written under the mark.
    if (Cell.column == ColunaPagFor)
        Cell.text.clear();
}

// Undoes a resize by dragging: the mark is placed at a fixed offset that suits a width of 40.
void TF_Titulo_Pagar::DBGrid1MouseUp() { ColunaPagFor->setWidth(40); }

// ---- commands

namespace {

const QString kEditorIndisponivel = QStringLiteral("Operação ainda não disponível: Título a Pagar (editor).");

QString valorTexto(const db::Field& f) { return db::formatDecimal(QStringLiteral("###,###,##0.00"), f.asDecimal()); }

// A null date gives empty text, so in the log an unsettled title simply has nothing after "Baixa:
// ".
QString dataTexto(const db::Field& f)
{
    return f.isNull() ? QString() : f.asDate().toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// Describes the current row for the log. It must be called before the editor opens, while the
// fields still hold the values from before the change.
QString TF_Titulo_Pagar::textoLogAlteracao() const
{
    const db::Dataset& t = *Q_TituloPagar;
    const auto campo = [&t](const char* nome) -> const db::Field& { return t.fieldByName(QLatin1String(nome)); };
    return QStringLiteral("Chave: ") + campo("SEQUENCIAL_TITULO_PAGAR").asString() + QStringLiteral("; Emissao: ")
           + dataTexto(campo("DATA_EMISSAO")) + QStringLiteral("; Vencimento: ") + dataTexto(campo("DATA_VENCIMENTO"))
           + QStringLiteral("; Valor: ") + valorTexto(campo("VALOR")) + QStringLiteral("; Baixa: ")
           + dataTexto(campo("DATA_BAIXA")) + QStringLiteral("; Valor Pago: ") + valorTexto(campo("VALOR_PAGO"))
           + QStringLiteral("; Local de cobrança: ") + campo("CODIGO_EMPRESA_LOCAL").asString();
}

// Opens the editor on a new title with changes and instalments enabled; B_AlteraClick disables
// instalments for an existing one.
void TF_Titulo_Pagar::B_NovoClick()
{
    if (!editor_) {
        ui::showMessage(kEditorIndisponivel);
        return;
    }
    editor_->setAtivaOuDesativa(true);
    editor_->habilitaParcela(true);
    editor_->NovoRegistro(*Q_TituloPagar);
    releSalvo();
}

void TF_Titulo_Pagar::releSalvo()
{
    // The computed columns of a row the editor saved come from the list's query: the list shown on screen
    // is read again (the current title kept); a hidden register's caller reads the saved key as it is.
    db::Query& t = *Q_TituloPagar;
    // The list is reread only when nothing is being typed and no cached change waits to be
    // applied, since rereading could discard them.
    if (visible() && t.active() && t.state() == db::DatasetState::Browse && !t.updatesPending())
        t.refresh();
}

// A title with neither approval nor "visto" can be changed freely. Otherwise the parameter of the
// title's own company decides: with EXISTE_APROVACAO at 1 and ALTERA_TITULO_PAGAR at 0 the answer
// is no, and a company without a parameter row also gives no.
bool TF_Titulo_Pagar::podeAlterar()
{
    db::Dataset& t = *Q_TituloPagar;
    if (t.fieldByName(QStringLiteral("EXISTE_APROVACAO")).asFloat() <= 0
        && t.fieldByName(QStringLiteral("EXISTE_VISTO")).asFloat() <= 0)
        return true;
    Q_BloqueiaAlteracaoTitulo->close();
    Q_BloqueiaAlteracaoTitulo->paramByName(QStringLiteral("CODIGO_EMPRESA"))
        .setValue(t.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
    Q_BloqueiaAlteracaoTitulo->open();
    return !Q_BloqueiaAlteracaoTitulo->isEmpty() && Q_BloqueiaAlteracaoTitulo->field(0).asInteger() != 0;
}

// Opens the title for change or, when podeAlterar refuses, in the same editor for viewing only. An
// absent editor or an empty list ends the command before any row is read.
void TF_Titulo_Pagar::B_AlteraClick()
{
    TF_EntryGrid2::B_AlteraClick();
    if (!editor_) {
        ui::showMessage(kEditorIndisponivel);
        return;
    }
    if (Q_TituloPagar->isEmpty())
        return;
    // the title's values that matter as stored now, with their version: the save compares with it
    linhasLidas().le(*Q_TituloPagar,
                     Q_TituloPagar->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).value().toLongLong());
    db::Dataset& t = *Q_TituloPagar;
    const auto campo = [&t](const char* nome) -> const db::Field& { return t.fieldByName(QLatin1String(nome)); };
    if (podeAlterar()) {
        editor_->setAtivaOuDesativa(true);
        // Taken before AlteraRegistro, so the log text describes the title as it was.
        Log_Talmo = textoLogAlteracao();
        editor_->habilitaParcela(false);
        editor_->AlteraRegistro(*Q_TituloPagar);
    } else {
        editor_->setAtivaOuDesativa(false);
        editor_->MostraRegistro(*Q_TituloPagar);
    }
    releSalvo();
    // Tested again because the editor and the reread may have left the list closed or empty. The
    // key is read at this point, so it belongs to the row that is current now.
    if (editor_ && Q_TituloPagar->active() && !Q_TituloPagar->isEmpty())
        editor_->reabreTotal(campo("SEQUENCIAL_TITULO_PAGAR").value());
}

// Deletes through the editor when there is one; without it, the register asks for confirmation and
// deletes the row itself.
void TF_Titulo_Pagar::B_ExcluiClick()
{
    TF_EntryGrid2::B_ExcluiClick();
    if (Q_TituloPagar->isEmpty())
        return;
    db::Dataset& t = *Q_TituloPagar;
    const auto campo = [&t](const char* nome) -> const db::Field& { return t.fieldByName(QLatin1String(nome)); };
    if (editor_)
        editor_->setAtivaOuDesativa(true);
    // Built before the deletion, since afterwards the fields belong to another row or to none.
    Log_Talmo = QStringLiteral("Número: ") + campo("NUMERO_TITULO").asString() + QStringLiteral("; Emissao: ")
                + dataTexto(campo("DATA_EMISSAO")) + QStringLiteral("; Vencimento: ")
                + dataTexto(campo("DATA_VENCIMENTO")) + QStringLiteral("; Valor: ") + valorTexto(campo("VALOR"))
                + QStringLiteral("; Baixa: ") + dataTexto(campo("DATA_BAIXA")) + QStringLiteral("; Valor Pago: ")
                + valorTexto(campo("VALOR_PAGO"));
    if (editor_) {
        editor_->ExcluiRegistro(*Q_TituloPagar);
        return;
    }
    if (ui::messageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // The log entry is written from the callback given to deleteRow, with the text prepared above.
    frame::deleteRow(*Q_TituloPagar, [this](bool) {
        Registra_Log_Talmo(Log_Talmo, QStringLiteral("Exclusão"), name());
    });
}

// Lets the user enter a refund title in a modal editor and returns its key, or 0 when it wasn't
// saved. It throws WindowNotAvailable when no editor is installed. Because FormShow doesn't run,
// the refund flag set below stays at 1.
double TF_Titulo_Pagar::EntradaDevolucao(ui::Form* owner, double empresa, double cliente, double valor)
{
    // 1. created hidden: the create step runs, the show step never does
    TF_Titulo_Pagar* w = ui::createForm<TF_Titulo_Pagar>(owner);
    F_Titulo_Pagar = w;
    // Placed before the editor check so that the hidden form is released on each way out,
    // including the exception just below.
    const auto libera = qScopeGuard([w] { w->free(); });
    if (!w->editor_)
        throw frame::WindowNotAvailable(QStringLiteral("Título a Pagar (editor)"));
    // 2. the list on the first company, no title
    w->Q_Empresa->close();
    w->Q_Empresa->open();
    db::Query& q = *w->Q_TituloPagar;
    q.close();
    // The query is opened with a real company, not 0, so the list behind the editor is limited to
    // the first one the user may choose.
    q.paramByName(QStringLiteral("EMPRESA")).setValue(w->Q_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
    q.paramByName(QStringLiteral("CHAVE")).setValue(qint64(0));
    q.open();
    // 3. the refund
    w->utiliza_devolucao = 1;
    w->v_EmpresaDevolucao = empresa;
    w->v_ClienteDevolucao = cliente;
    w->v_ValorDevolucao = valor;
    // 4. the editor may change the title; no instalments
    w->editor_->setAtivaOuDesativa(true);
    w->editor_->habilitaParcela(false);
    // 5. a new title in the editor
    q.insert();
    // Read before the modal editor runs, because afterwards the current row may no longer be this
    // one.
    const qint64 nova = q.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).value().toLongLong();
    w->editor_->mostraModal();
    // 6. the new title's key when it was saved; an abandoned entry leaves another row current
    db::Query gravado(QStringLiteral("Q_TituloDevolucao"));
    gravado.setSql(QStringList{QStringLiteral("SELECT /*PRG #4043*/ 1 FROM TALMO_FIN.TITULO_PAGAR"),
                               QStringLiteral(" WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE")});
    gravado.paramByName(QStringLiteral("CHAVE")).setValue(nova);
    gravado.open();
    // The stored table, not the dataset, decides. If the new key were 512 and its row is found,
    // 512 is returned; if the entry was abandoned, the query is empty and the result is 0.
    return gravado.isEmpty() ? 0 : double(nova);
}


} // namespace finance
