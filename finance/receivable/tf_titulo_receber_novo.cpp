/*
 * Shows the titles receivable in a grid, searches and sorts them, and passes creation, change and
 * deletion to one editor form that lives as long as the list. A search resets the statement text
 * and sets parameters, then opens Q_Titulo_Receber; its beforeOpen handler reads those parameters
 * and the search controls, switches the optional SQL blocks and puts in the order. Sorting and
 * choosing a company reopen the same query, so they pass through that handler too. The tick column
 * marks rows for slips, with vSelecao telling the dataset events that a change is a tick. On
 * destruction, titles listed for an exit note are related to it.
 */
#include "finance/receivable/tf_titulo_receber_novo.h"
#include "finance/receivable/tf_titulo_receber_novo_detalhe.h"
#include "finance/common/pesquisa_titulos.h"
#include "finance/common/registro_titulos.h"
#include "frame/routines/control_routines.h"
#include "frame/routines/conversion_error.h"
#include "frame/routines/database_routines.h"
#include "frame/routines/text_routines.h"
#include "platform/db/connection.h"
#include "platform/db/data_source.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/application.h"
#include "platform/ui/check_box.h"
#include "platform/ui/color_names.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/radio_button.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"
#include "platform/ui/wait_cursor.h"

namespace finance {

TF_Titulo_Receber_Novo* F_Titulo_Receber_Novo = nullptr;

namespace {

// A placeholder for the ORDER BY clause, written as an SQL comment so that a statement still
// holding it runs as it stands when no order has been chosen. MarcaOrdenacao puts it in and the
// beforeOpen handler replaces it.
const QString kOrdenacao = QStringLiteral("/*ORDENACAO*/");
const QString kTodas = QStringLiteral("<Todas>");
// These three are positions in kCampos, and the same numbers serve as ComboBox1 indexes and as
// arguments to BlocoCriterio. Inserting a row in the middle of the table shifts them, the case
// labels in OperadoresCampo and the match with the SQL blocks.
constexpr int kCampoChave = 1;
constexpr int kCampoBoletoGerado = 20;
constexpr int kCampoPeriodo = 21;
// The key under which the titles wait in TALMO.CLAUSULA_IN. FormCreate empties this list and
// FormDestroy uses it, so what is related at the end was put there during the form's life.
constexpr int kListaTitulosNota = 33; // new titles to relate to an exit note

// Every optional block of the list.
QStringList todosBlocos()
{
    // Opening the list starts by switching off what is named here, so a block that can be switched
    // on must be in this list, or it would stay on from one search to the next. The numbered
    // blocks run from 0 to 21, followed by the seven lettered ones.
    QStringList b;
    for (int i = 0; i <= kCampoPeriodo; ++i)
        b << BlocoCriterio(i);
    for (const char* s : {"A", "B", "C", "D", "U", "E", "F"})
        b << QStringLiteral("CRITERIO-") + QLatin1String(s);
    return b;
}

// Gives midnight of the day, or a null value for an invalid date, so that an empty date edit is
// bound as null and not as some default day.
QVariant dataDe(const QDate& d) { return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant(); }

// The field choices, their parameters and how the search text is converted.
enum class Conversao { Texto, Numero, NumeroOuZero, Data, Periodo };
// Ties one entry of the search field combo to the SQL parameter it fills and to the way the typed
// text becomes a value.
struct CampoPesquisa {
    const char* rotulo;
    // For the Periodo conversion this name is not read: vinculaPesquisa binds DATA_INICIAL and
    // DATA_FINAL by itself.
    const char* parametro;
    Conversao conversao;
};
const CampoPesquisa kCampos[] = {
    {"Numero Titulo", "NUMERO_TITULO", Conversao::Texto},
    {"Chave", "CHAVE", Conversao::Numero},
    {"Codigo Especie", "CODIGO_ESPECIE", Conversao::Texto},
    {"Numero Titulo Banco", "NUMERO_TITULO_BANCO", Conversao::Texto},
    {"Favorecido", "FAVORECIDO", Conversao::Texto},
    {"Nome Fantasia Cliente", "NOME_FANTAZIA", Conversao::Texto},
    {"Nota Saida", "nota_saida", Conversao::Numero},
    {"Data Emissao", "DATA_EMISSAO", Conversao::Data},
    {"Data Vencimento", "DATA_VENCIMENTO", Conversao::Data},
    {"Vencimento Original", "DATA_VENCIMENTO_ORIGINAL", Conversao::Data},
    {"Data Baixa", "DATA_BAIXA", Conversao::Data},
    {"Valor", "VALOR", Conversao::Numero},
    {"Agente", "AGENTE", Conversao::Texto},
    {"Conta Contabil - Empenho", "EMPENHO", Conversao::Texto},
    {"Borderô", "BORDERO", Conversao::NumeroOuZero},
    {"Código Cliente", "CODIGO_CLIENTE", Conversao::Texto},
    {"Invoice", "NUMERO_INVOICE", Conversao::Texto},
    {"No. Ordem Venda", "NUMERO_ORDEM_VENDA", Conversao::NumeroOuZero},
    {"No. Referência Frigorífico", "NUMERO_REFERENCIA_FRIGORIFICO", Conversao::Texto},
    {"No. Referência Cliente", "NUMERO_REFERENCIA_CLIENTE", Conversao::Texto},
    {"Boleto Gerado", "GERADO", Conversao::Texto},
    {"Data Vencimento (Período)", "DATA_INICIAL", Conversao::Periodo},
};

QVariant numero(const QString& texto, bool zeroSemNumero)
{
    // With zeroSemNumero, text that does not parse as a decimal gives 0 without reaching
    // NumeroPesquisa: "abc" in the Borderô field searches for 0. Without it, the text goes to
    // NumeroPesquisa whatever it holds.
    db::Decimal d;
    if (zeroSemNumero && !db::Decimal::parse(texto, d))
        return QVariant(qint64(0));
    return NumeroPesquisa(texto);
}

} // namespace

// ---- search texts

QStringList CamposPesquisa()
{
    QStringList l;
    // The labels are UTF-8 literals with accents, hence fromUtf8; a Latin-1 conversion would
    // garble "Borderô" in the combo.
    for (const CampoPesquisa& c : kCampos)
        l << QString::fromUtf8(c.rotulo);
    return l;
}

QStringList OperadoresCampo(int campo)
{
    // The listed cases are the kCampos rows converted to numbers or dates, for which text matching
    // operators make no sense; the period has its single fixed operator. A change of conversion in
    // the table needs the same change here. An index of -1, with nothing chosen, falls to the
    // default and gets both sets of operators.
    switch (campo) {
    case 1:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 14:
    case 17: return OperadoresComparacao();
    case kCampoPeriodo: return {QStringLiteral("Entre")};
    default: return OperadoresTexto() + OperadoresComparacao();
    }
}

QString ValorPesquisa(const QString& texto, int campo, int caixa, const QString& operador)
{
    // For the slip state the upper or lower case choice is ignored and 2 is passed instead,
    // because the text has already been brought to the spelling "Sim" or "Não" and must not be
    // tied to the radio buttons.
    return PadraoPesquisa(texto, campo == kCampoBoletoGerado ? 2 : caixa, operador);
}

QString NormalizaBoletoGerado(const QString& texto)
{
    // Lowering the case first makes "SIM", "NÃO" and "nao" all match; they become "Sim", "Não" and
    // "Não". Other text, such as part of a word, comes back as it was typed.
    const QString t = texto.toLower();
    if (t == QLatin1String("sim"))
        return QStringLiteral("Sim");
    if (t == QStringLiteral("não") || t == QLatin1String("nao"))
        return QStringLiteral("Não");
    return texto;
}

QString MarcaOrdenacao(const QString& sql)
{
    // Makes sure the statement has one place for the order. A statement that still has the
    // placeholder is left untouched.
    if (sql.contains(kOrdenacao))
        return sql;
    // After a sort the placeholder is gone and a real ORDER BY stands in its place, so the next
    // opening finds that clause, cuts it away and puts the placeholder back, ready for a new
    // order. Without this a second sort would have nowhere to write.
    const qsizetype ordem = sql.indexOf(QStringLiteral("ORDER BY"), 0, Qt::CaseInsensitive);
    if (ordem < 0)
        return sql + QLatin1Char('\n') + kOrdenacao;
    // The cut must not lose the end of an enclosing select. "SELECT * FROM (SELECT A FROM T ORDER
    // BY A) X" keeps ") X" as the tail and becomes "SELECT * FROM (SELECT A FROM T", the
    // placeholder, then ") X", each part separated by a blank line.
    const qsizetype x = sql.indexOf(QStringLiteral(") X"));
    const QString cauda = x >= 0 ? sql.mid(x) : QString();
    QString texto = sql.left(ordem) + QStringLiteral("\n\n") + kOrdenacao;
    if (!cauda.isEmpty())
        texto += QStringLiteral("\n\n") + cauda;
    return texto;
}

// ---- construction

TF_Titulo_Receber_Novo::TF_Titulo_Receber_Novo(ui::Form* owner)
    : frame::TF_EntryGrid2(owner, QStringLiteral("F_Titulo_Receber_Novo"))
{
    setCaption(QStringLiteral("Títulos a Receber"));

    // --- list and its statements ---
    Q_Titulo_Receber = add(new db::Query(QStringLiteral("Q_Titulo_Receber")));
    // the cursor reads the keys and own columns; each part read takes its look-ups and values by key
    Q_Titulo_Receber->setSql(sqlTituloReceberChaves());
    // CHAVE is the key by which the values of a part are matched to its rows. leListaInteira takes
    // this arrangement away when the sort needs a column that the key statement does not have.
    Q_Titulo_Receber->setPageValues(QStringLiteral("CHAVE"), sqlTituloReceberValores());
    updTituloReceber_ = std::make_unique<db::UpdateSql>(QStringLiteral("UPD_Titulo_Receber"));
    UPD_Titulo_Receber = updTituloReceber_.get();
    UPD_Titulo_Receber->insertSql = sqlInsertTituloReceber();
    UPD_Titulo_Receber->modifySql = sqlModifyTituloReceber();
    UPD_Titulo_Receber->deleteSql = sqlDeleteTituloReceber();
    // With cached updates the changes go through onUpdateRecord, where aplicaRegistro handles the
    // record. The action becomes Applied after that call returns, so an exception thrown inside it
    // leaves the record not marked as applied.
    Q_Titulo_Receber->setCachedUpdates(true);
    Q_Titulo_Receber->updateObject = UPD_Titulo_Receber;
    Q_Titulo_Receber->onUpdateRecord = [this](db::Dataset& ds, db::UpdateKind kind, db::UpdateAction& action) {
        aplicaRegistro(ds, int(kind));
        action = db::UpdateAction::Applied;
    };
    // The filters are built in this event and not in the search button, so a reopening from the
    // company combo or from a sort gets the current criteria as well.
    Q_Titulo_Receber->beforeOpen = [this](db::Dataset& ds) { Q_Titulo_ReceberBeforeOpen(ds); };
    Q_Titulo_Receber->afterOpen = [this](db::Dataset& ds) { Q_Titulo_ReceberAfterOpen(ds); };
    Q_Titulo_Receber->afterInsert = [this](db::Dataset& ds) { Q_Titulo_ReceberAfterInsert(ds); };
    Q_Titulo_Receber->afterEdit = [this](db::Dataset& ds) { Q_Titulo_ReceberAfterEdit(ds); };
    Q_Titulo_Receber->beforePost = [this](db::Dataset& ds) { Q_Titulo_ReceberBeforePost(ds); };
    Q_Titulo_Receber->afterPost = [this](db::Dataset& ds) { Q_Titulo_ReceberAfterPost(ds); };
    // The grid reads the list through this source, so closing or reopening the query is enough to
    // refresh the rows.
    DS_Titulo_Receber = add(new db::DataSource(QStringLiteral("DS_Titulo_Receber"), Q_Titulo_Receber));

    Q_Empresa = add(new db::Query(QStringLiteral("Q_Empresa")));
    Q_Empresa->setSql(SqlEmpresasPermitidas(QStringLiteral("FM09")));
    DS_Empresa = add(new db::DataSource(QStringLiteral("DS_Empresa"), Q_Empresa));

    // --- search panel ---
    pnlPesquisa = new ui::Panel(this, QStringLiteral("pnlPesquisa"));
    pnlPesquisa->setAlign(ui::Align::Top);
    pnlPesquisa->setBevelOuter(ui::Bevel::None);
    DBLookupComboBox1 = CriaComboEmpresa(pnlPesquisa, QStringLiteral("DBLookupComboBox1"), DS_Empresa, &lblEmpresa);
    DBLookupComboBox1->onCloseUp = [this] { DBLookupComboBox1CloseUp(); };
    pnlPesquisa->addSpace(12);
    CriaCaixasSituacao(pnlPesquisa, CheckBox1, CheckBox2, CheckBox3);
    CheckBox1->onClick = [this] { CheckBox1Click(); };
    CheckBox2->onClick = [this] { CheckBox2Click(); };
    CheckBox3->onClick = [this] { CheckBox3Click(); };
    pnlPesquisa->addSpace();
    ToggleSwitchFiltros =
        new ui::CheckBox(pnlPesquisa, QStringLiteral("ToggleSwitchFiltros"), QStringLiteral("Opções de filtragem"));

    pnlPesquisa->newRow();
    // The combo takes its items straight from kCampos, which is what allows itemIndex to be used
    // as a table index later on.
    CriaCampoPesquisa(pnlPesquisa, CamposPesquisa(), 190, ComboBox1, ComboBox2, Word_Search, &lblCampo);
    ComboBox1->onChange = [this] { ComboBox1Change(); };
    Word_Search->onExit = [this] { Word_SearchExit(); };
    pnlPeriodo = new ui::Panel(pnlPesquisa, QStringLiteral("pnlPeriodo"));
    pnlPeriodo->setBevelOuter(ui::Bevel::None);
    pnlPeriodo->setFlow(ui::Flow::Horizontal);
    pnlPeriodo->setMargins(0);
    edtDataInicial = new ui::DateEdit(pnlPeriodo, QStringLiteral("edtDataInicial"));
    new ui::Label(pnlPeriodo, QStringLiteral("lblAte"), QStringLiteral("até"));
    edtDataFinal = new ui::DateEdit(pnlPeriodo, QStringLiteral("edtDataFinal"));
    edtDataInicial->onExit = [this] { edtDataExit(); };
    edtDataFinal->onExit = [this] { edtDataExit(); };
    // The two dates and Word_Search take turns: ajustaOperadores shows the dates for the period
    // field and the text box for the others. At the start the text box is the visible one.
    pnlPeriodo->setVisible(false);
    B_Pesquisa = CriaBotaoPesquisa(pnlPesquisa);
    B_Pesquisa->onClick = [this] { B_PesquisaClick(); };
    pnlPesquisa->addSpace();

    pnlPesquisa->newRow();
    CriaCaixaTexto(pnlPesquisa, RadioMaiuscula, RadioMinuscula, RadioIdentico);
    pnlPesquisa->addSpace();
    Pesquisar1 = CriaMenuPesquisar(PopupMenu1, B_Pesquisa);

    // --- list ---
    view_TituloReceber = new ui::GridView(this, QStringLiteral("view_TituloReceber"));
    view_TituloReceber->setAlign(ui::Align::Client);
    view_TituloReceber->setDataSource(DS_Titulo_Receber);
    view_TituloReceber->setEditing(false);
    // Ticks and grid selection are separate things: the counts further down read the "check"
    // column and not the selected rows.
    view_TituloReceber->setMultiSelect(true);
    const int banda1 = view_TituloReceber->addBand(QString());
    const int bandaBoleto = view_TituloReceber->addBand(QStringLiteral("Boleto"));
    const int banda3 = view_TituloReceber->addBand(QString());
    const int bandaOrdem = view_TituloReceber->addBand(QStringLiteral("Ordem Venda"));
    // Adds a column that cannot be edited and names it after the grid and the field, so CHAVE
    // becomes "view_TituloReceberCHAVE". The returned pointer lets the caller go on to set
    // alignment or visibility.
    const auto coluna = [this](const char* campo, const char* titulo, int banda) {
        const QString f = QString::fromUtf8(campo);
        ui::GridColumn* c =
            view_TituloReceber->addColumn(f, QString::fromUtf8(titulo), QStringLiteral("view_TituloReceber") + f);
        c->setReadOnly(true);
        c->setBand(banda);
        return c;
    };
    coluna("CODIGO_EMPRESA", "Empresa", banda1);
    coluna("CHAVE", "Chave", banda1);
    coluna("CODIGO_ESPECIE", "Esp.", banda1);
    coluna("NUMERO_TITULO", "Número", banda1);
    coluna("CODIGO_CLIENTE", "Cliente", banda1);
    coluna("FAVORECIDO", "Favorecido", banda1);
    coluna("CIDADE_CLIENTE", "Cidade", banda1);
    coluna("DATA_VENCIMENTO", "Vencimento", banda1);
    coluna("CIFRA", "Moeda", banda1);
    coluna("VALOR", "Valor", banda1)->setAlign(ui::TextAlign::Right);
    // This column is added without the helper because the helper would make it read-only. Its
    // ticked and unticked values, 1 and 0, are the same ones that marcaLinhas writes and that the
    // counting methods compare with.
    view_TituloReceberCheck = view_TituloReceber->addColumn(QStringLiteral("check"), QStringLiteral("Gerar"),
                                                            QStringLiteral("view_TituloReceberCheck"));
    view_TituloReceberCheck->setCheckBox(true, 1, 0);
    view_TituloReceberCheck->setBand(bandaBoleto);
    view_TituloReceberCheck->setWidth(48);
    view_TituloReceberGerado = coluna("GERADO", "Gerado", bandaBoleto);
    coluna("DESCRICAO_ESPECIE_COBRANCA", "Espécie Cobrança", banda3);
    coluna("VALOR_CANCELADO", "Valor Cancelado", banda3)->setAlign(ui::TextAlign::Right);
    coluna("VALOR_RECEBIDO_GRID", "Valor Recebido", banda3)->setAlign(ui::TextAlign::Right);
    coluna("VALOR_ATUALIZADO", "Valor Atualizado", banda3)->setAlign(ui::TextAlign::Right);
    coluna("DATA_EMISSAO", "Emissão", banda3);
    coluna("CODIGO_TIPO_BAIXA", "Tipo Baixa", banda3);
    view_TituloReceberEmpenho = coluna("DESCRICAO_EMPENHO", "Empenho", banda3);
    coluna("VALOR_LIQUIDO", "Liquidacao", banda3)->setAlign(ui::TextAlign::Right);
    coluna("SEQUENCIAL_BORDERO", "Borderô", banda3);
    coluna("NUMERO_ORDEM_VENDA", "No. Ordem Venda", bandaOrdem);
    coluna("NUMERO_REFERENCIA_FRIGORIFICO", "No. Referência Frigorífico", bandaOrdem);
    coluna("NUMERO_REFERENCIA_CLIENTE", "No. Referência Cliente", bandaOrdem);
    // These columns are kept out of sight, but the rows are asked for their values: DATA_BAIXA
    // decides the colour, QTDE_INCONSISTENCIAS the button in the slip state, and QTDE_BOLETOS the
    // count of new slips.
    for (const char* oculto : {"DATA_BAIXA", "TIPO_COBRANCA", "QTDE_INCONSISTENCIAS", "QTDE_BOLETOS"})
        coluna(oculto, "", banda3)->setVisible(false);
    // a double click on a "Não" slip state with inconsistencies opens them (the cell's button), elsewhere the editor
    view_TituloReceber->onCellDblClick = [this](int row, ui::GridColumn& column) {
        if (&column == view_TituloReceberGerado && GeradoComBotao(row))
            view_TituloReceberGeradoButtonClick();
        else
            DBGrid1DblClick();
    };
    view_TituloReceber->onCustomDrawCell = [this](ui::CellDraw& cell) { view_TituloReceberCustomDrawCell(cell); };
    view_TituloReceber->onTitleClick = [this](ui::GridColumn& c) { view_TituloReceberTitleClick(c); };

    pnlSelecao = new ui::Panel(this, QStringLiteral("pnlSelecao"));
    pnlSelecao->setAlign(ui::Align::Bottom);
    pnlSelecao->setBevelOuter(ui::Bevel::None);
    btnSelecionarTodos =
        new ui::SpeedButton(pnlSelecao, QStringLiteral("btnSelecionarTodos"), QStringLiteral("Selecionar Todos"));
    btnSelecionarTodos->onClick = [this] { MarcaTodosTitulos(1); };
    btnDesmarcarTodos =
        new ui::SpeedButton(pnlSelecao, QStringLiteral("btnDesmarcarTodos"), QStringLiteral("Desmarcar Todos"));
    btnDesmarcarTodos->onClick = [this] { MarcaTodosTitulos(0); };
    btnInverterSelecao =
        new ui::SpeedButton(pnlSelecao, QStringLiteral("btnInverterSelecao"), QStringLiteral("Inverter Seleção"));
    btnInverterSelecao->onClick = [this] { InverteSelecaoTitulos(); };
    pnlSelecao->addSpace();

    criaComandos();
    setSize(1180, 680);
}

TF_Titulo_Receber_Novo::~TF_Titulo_Receber_Novo()
{
    // The global is cleared only when it points to this form, so destroying one instance does not
    // take away the pointer to another.
    if (F_Titulo_Receber_Novo == this)
        F_Titulo_Receber_Novo = nullptr;
}

// ---- life

void TF_Titulo_Receber_Novo::FormCreate()
{
    TF_EntryGrid2::FormCreate();
    cte = false;
    id_cte = 0;
    ConsultaParametrosCobranca = false;
    consulta = false;
    vSelecao = false;
    // The one editor is made here and reused by the new, change, delete and view commands, which
    // use F_Detalhe without testing it. It must therefore exist before a command can run.
    F_Detalhe = ui::createForm<TF_Titulo_Receber_Novo_Detalhe>(this);
    F_Titulo_Receber_Novo_Detalhe = F_Detalhe;
    MainTable = Q_Titulo_Receber;
    // Keeps the statement as it is before any block, operator or order is written into it.
    // B_PesquisaClick goes back to this text, and leListaInteira renews it when the list changes
    // statement.
    sql_anterior = Q_Titulo_Receber->sqlText();
    cxcampoGrid.clear();
    telaAdiantamentoFornecedor = 0;
    Q_Empresa->open();
    // Company 0 means no company filter: the beforeOpen handler switches on CRITERIO-E only for a
    // value other than 0.
    DBLookupComboBox1->setKeyValue(qint64(0));
    id_adiantamento_fornecedor = 0;
    vSeqPedido = 0;
    vSeqNotaSaida = 0;
    frame::LimpaClausulaIn(kListaTitulosNota);
    plano_contas_unificado = int(frame::ValorConfiguracao(QStringLiteral("PLANO_CONTAS_UNIFICADO")).toDouble());
    ComboBox1->setItemIndex(0);
    ajustaOperadores();
    // the base leaves "&Imprime" off; this register prints its list
    B_Print->setEnabled(true);
}

void TF_Titulo_Receber_Novo::FormShow()
{
    // The order and the search controls go back to their starting state before the search below,
    // since the beforeOpen handler reads them. A reused form would otherwise open with the last
    // sort or search text.
    vSelecao = false;
    OrdenacaoCxGrid.clear();
    fg_OrdenacaoGrid = true;
    ComboBox1->setItemIndex(0);
    ajustaOperadores();
    const QDate hoje = frame::DataHoraServidor().date();
    edtDataInicial->setDate(hoje);
    edtDataFinal->setDate(hoje);
    ToggleSwitchFiltros->setChecked(false);
    B_PesquisaClick();
    TF_EntryGrid2::FormShow();
    ComboBox2->setItemIndex(0);
    consulta = false;
    CALCULO_FATURAMENTO = frame::ValorConfiguracao(QStringLiteral("CALCULO_FATURAMENTO")).toString();
    // Here plano_contas_unificado, read from the configuration in FormCreate, merely chooses the
    // column's title; the field behind it stays DESCRICAO_EMPENHO.
    view_TituloReceberEmpenho->setCaption(plano_contas_unificado != 0 ? QStringLiteral("Conta Contábil")
                                                                      : QStringLiteral("Empenho"));
    maximize();
}

void TF_Titulo_Receber_Novo::FormDestroy()
{
    if (F_Titulo_Receber_Novo == this)
        F_Titulo_Receber_Novo = nullptr;
    TF_EntryGrid2::FormDestroy();
    // The relation is written at the end of the form's life and only when vSeqNotaSaida was set
    // after FormCreate put it at 0, that is, when the form was working for an exit note.
    if (vSeqNotaSaida > 0)
        AtualizaRelacionamentoTitulos(vSeqNotaSaida, vSeqPedido, kListaTitulosNota);
    if (F_Detalhe) {
        // The member and the global are cleared before the editor is freed, so code that runs
        // during its destruction finds null and not a half-destroyed form. The afterOpen handler
        // tests F_Detalhe for this kind of case.
        TF_Titulo_Receber_Novo_Detalhe* editor = F_Detalhe;
        F_Detalhe = nullptr;
        if (F_Titulo_Receber_Novo_Detalhe == editor)
            F_Titulo_Receber_Novo_Detalhe = nullptr;
        editor->free();
    }
}

// ---- commands

void TF_Titulo_Receber_Novo::B_NovoClick()
{
    // The instalment button belongs to new titles; B_AlteraClick turns it off. As both commands
    // share one editor, each must set the state itself and not rely on what the other left.
    F_Detalhe->b_parcela->setEnabled(true);
    F_Detalhe->NovoRegistro(Q_Titulo_Receber);
}

void TF_Titulo_Receber_Novo::B_AlteraClick()
{
    // The order matters: the base class acts first, then releTitulo runs, and only then does the
    // editor receive the list's current record.
    TF_EntryGrid2::B_AlteraClick();
    releTitulo();
    F_Detalhe->b_parcela->setEnabled(false);
    F_Detalhe->AlteraRegistro(Q_Titulo_Receber);
}

void TF_Titulo_Receber_Novo::visualiza()
{
    // Opens the editor for viewing by going through the ordinary change command with the editor's
    // handlers wrapped. The wrappers last until this method returns, so they act on the showing
    // and page changes that happen inside B_Altera->click().
    TF_Titulo_Receber_Novo_Detalhe* editor = F_Detalhe;
    consulta = true;
    // Everything is disabled first and the exit button enabled afterwards; the other way round the
    // user could not leave by that button.
    const auto somenteLeitura = [editor] {
        frame::HabilitaControles(editor, false);
        editor->B_Sair->setEnabled(true);
        for (ui::MenuItem* item : {editor->Novo1, editor->Grava1}) {
            item->setVisible(false);
            item->setEnabled(false);
        }
        // the tool bar's commands of the same name are what the user sees as that menu
        for (ui::SpeedButton* comando : {editor->B_Novo, editor->B_Grava})
            comando->setVisible(false);
        editor->b_parcela->setVisible(false);
        editor->rgOrigem->setReadOnly(true);
    };
    // The present handlers are copied before being replaced. The wrappers call these copies;
    // calling editor->onShow from inside its own replacement would recurse without end.
    const std::function<void()> mostra = editor->onShow;
    const std::function<void()> muda = editor->PageControl1->onChange;
    // after the editor's own show, which sets its controls by the title; without the update right closing
    // asks nothing and saves nothing
    editor->onShow = [editor, mostra, somenteLeitura] {
        if (mostra)
            mostra();
        somenteLeitura();
        editor->NO_Update = true;
    };
    // a page change sets the controls by the title again
    editor->PageControl1->onChange = [muda, somenteLeitura] {
        if (muda)
            muda();
        somenteLeitura();
    };
    // Puts both handlers back in a destructor, so the shared editor returns to normal even when an
    // exception leaves B_Altera->click(). Otherwise the next change of a title would open with its
    // controls disabled.
    struct Restaura {
        TF_Titulo_Receber_Novo_Detalhe* editor;
        std::function<void()> mostra, muda;
        ~Restaura()
        {
            editor->onShow = mostra;
            editor->PageControl1->onChange = muda;
        }
    } restaura{editor, mostra, muda};
    B_Altera->click();
    editor->b_del_instrucao->setEnabled(false);
}

void TF_Titulo_Receber_Novo::B_ExcluiClick()
{
    TF_EntryGrid2::B_ExcluiClick();
    F_Detalhe->ExcluiRegistro(Q_Titulo_Receber);
}

void TF_Titulo_Receber_Novo::DBGrid1DblClick() { B_Altera->click(); }

// ---- search

qint64 TF_Titulo_Receber_Novo::empresaEscolhida() const { return DBLookupComboBox1->keyValue().toLongLong(); }

QVariant TF_Titulo_Receber_Novo::parametro(const QString& nome) const
{
    // A name that the statement does not have gives an empty QVariant, which reads as 0 or as an
    // empty string. The beforeOpen handler can thus treat a missing parameter as a filter that is
    // off.
    db::Param* p = Q_Titulo_Receber->params().findParam(nome);
    return p ? p->value() : QVariant();
}

void TF_Titulo_Receber_Novo::ajustaOperadores()
{
    // Brings the operators, the text box and the dates into line with the chosen field. The old
    // text is cleared because it was typed for another field; for the period this also keeps the
    // text criterion out of the search, which then depends on the dates.
    const int campo = ComboBox1->itemIndex();
    ComboBox2->setItems(OperadoresCampo(campo));
    ComboBox2->setItemIndex(0);
    Word_Search->clear();
    const bool periodo = campo == kCampoPeriodo;
    if (periodo) {
        const QDate hoje = frame::DataHoraServidor().date();
        edtDataInicial->setDate(hoje);
        edtDataFinal->setDate(hoje);
    }
    Word_Search->setVisible(!periodo);
    pnlPeriodo->setVisible(periodo);
}

void TF_Titulo_Receber_Novo::ComboBox1Change() { ajustaOperadores(); }

void TF_Titulo_Receber_Novo::normalizaTextoPesquisa()
{
    // Applies to the slip state alone and leaves blank text blank. It runs on leaving the box and
    // again at the search, because a search can start without the box losing focus.
    if (ComboBox1->itemIndex() == kCampoBoletoGerado && !Word_Search->text().trimmed().isEmpty())
        Word_Search->setText(NormalizaBoletoGerado(Word_Search->text().trimmed()));
}

void TF_Titulo_Receber_Novo::Word_SearchExit() { normalizaTextoPesquisa(); }

void TF_Titulo_Receber_Novo::edtDataExit() { normalizaTextoPesquisa(); }

void TF_Titulo_Receber_Novo::CheckBox1Click()
{
    // At least one status stays ticked: removing the last tick here ticks CheckBox2 instead, while
    // the handlers of the other two boxes fall back to CheckBox1.
    if (!CheckBox1->checked() && !CheckBox2->checked() && !CheckBox3->checked())
        CheckBox2->setChecked(true);
}

void TF_Titulo_Receber_Novo::CheckBox2Click()
{
    if (!CheckBox1->checked() && !CheckBox2->checked() && !CheckBox3->checked())
        CheckBox1->setChecked(true);
}

void TF_Titulo_Receber_Novo::CheckBox3Click()
{
    if (!CheckBox1->checked() && !CheckBox2->checked() && !CheckBox3->checked())
        CheckBox1->setChecked(true);
}

void TF_Titulo_Receber_Novo::DBLookupComboBox1CloseUp()
{
    // Choosing a company reopens the list at once. Only EMPRESA is set, so the key and status
    // parameters keep the values of the last search.
    Q_Titulo_Receber->close();
    Q_Titulo_Receber->params().setValue(QStringLiteral("EMPRESA"), empresaEscolhida());
    Q_Titulo_Receber->open();
}

void TF_Titulo_Receber_Novo::B_PesquisaClick()
{
    normalizaTextoPesquisa();
    vSelecao = false;
    ui::WaitCursor espera;
    const auto sn = [](const ui::CheckBox* box) { return box->checked() ? QStringLiteral("S") : QStringLiteral("N"); };
    db::Query& q = *Q_Titulo_Receber;
    q.close();
    // Earlier openings have replaced "==" by an operator and the placeholder by an order. Starting
    // from the kept text brings the "==" marks back, without which a newly chosen operator would
    // find nothing to replace.
    q.setSql(sql_anterior);
    db::Params& p = q.params();
    p.setValue(QStringLiteral("EMPRESA"), empresaEscolhida());
    // A key of 0 makes the beforeOpen handler use the status blocks; any other key would limit the
    // list to one title.
    p.setValue(QStringLiteral("CHAVE"), qint64(0));
    p.setValue(QStringLiteral("ABERTO"), sn(CheckBox1));
    p.setValue(QStringLiteral("LIQUIDADO"), sn(CheckBox2));
    p.setValue(QStringLiteral("VENCIDO"), sn(CheckBox3));
    ModoGrade = !ToggleSwitchFiltros->checked();
    q.open();
}

void TF_Titulo_Receber_Novo::AplicaOperadorCriterio(const QString& Marcador)
{
    const QString operador = OperadorSql(ComboBox2->text());
    QStringList sql = Q_Titulo_Receber->sql();
    bool mudou = false;
    for (QString& linha : sql) {
        // The marker and its "==" must stand on the same line of the SQL, as the text is examined
        // line by line. Lines of other blocks keep their "==", and the statement is set again only
        // when something changed.
        if (linha.contains(Marcador) && linha.contains(QStringLiteral("=="))) {
            linha = frame::SubstituiTexto(linha, QStringLiteral("=="), operador);
            mudou = true;
        }
    }
    if (mudou)
        Q_Titulo_Receber->setSql(sql);
}

void TF_Titulo_Receber_Novo::vinculaPesquisa(int campo)
{
    // The index is used unchecked, so the caller must pass a valid row of kCampos; the beforeOpen
    // handler tests for a field of 0 or more before calling with the combo's index.
    const CampoPesquisa& c = kCampos[campo];
    const int caixa = CaixaEscolhida(RadioMaiuscula, RadioMinuscula);
    const QString valor = ValorPesquisa(Word_Search->text(), campo, caixa, ComboBox2->text());
    db::Params& p = Q_Titulo_Receber->params();
    const QString nome = QString::fromUtf8(c.parametro);
    switch (c.conversao) {
    case Conversao::Texto: p.setValue(nome, valor); break;
    case Conversao::Numero: p.setValue(nome, numero(valor, false)); break;
    case Conversao::NumeroOuZero: p.setValue(nome, numero(valor, true)); break;
    case Conversao::Data: p.setValue(nome, DataPesquisa(valor)); break;
    case Conversao::Periodo:
        // The period ignores the typed text and binds both ends from the date edits, each at
        // midnight; an invalid date is bound as null.
        p.setValue(QStringLiteral("DATA_INICIAL"), dataDe(edtDataInicial->date()));
        p.setValue(QStringLiteral("DATA_FINAL"), dataDe(edtDataFinal->date()));
        break;
    }
}

void TF_Titulo_Receber_Novo::Q_Titulo_ReceberBeforeOpen(db::Dataset&)
{
    db::Query& q = *Q_Titulo_Receber;
    // 1. every block off
    frame::AlternaBlocosSQL(q, todosBlocos(), false);
    // 2. today and the user
    q.params().setValue(QStringLiteral("HOJE"), dataDe(frame::DataHoraServidor().date()));
    q.params().setValue(QStringLiteral("USUARIO"), frame::UsuarioBanco().trimmed());
    // 3. a user who sees only his own titles
    if (RestringeTitulosUsuario())
        frame::AlternaBlocosSQL(q, {QStringLiteral("CRITERIO-U")}, true);
    // 4. the company
    if (parametro(QStringLiteral("EMPRESA")).toDouble() != 0)
        frame::AlternaBlocosSQL(q, {QStringLiteral("CRITERIO-E")}, true);
    // 5. one title, or the status blocks
    if (parametro(QStringLiteral("CHAVE")).toDouble() != 0) {
        frame::AlternaBlocosSQL(q, {BlocoCriterio(kCampoChave)}, true);
        // The operator is taken from ComboBox2, so the combo is set to "=" before the key's block
        // is rewritten; a key opened this way must not inherit the operator of an earlier search.
        ComboBox2->setItemIndex(ComboBox2->items().indexOf(QStringLiteral("=")));
        AplicaOperadorCriterio(BlocoCriterio(kCampoChave));
    } else {
        // The three flags are joined in a fixed order: open, settled, overdue. With only the first
        // box ticked BlocosSituacao receives "SNN". Parameters not yet set contribute nothing to
        // the text.
        const QStringList blocos = BlocosSituacao(parametro(QStringLiteral("ABERTO")).toString()
                                                  + parametro(QStringLiteral("LIQUIDADO")).toString()
                                                  + parametro(QStringLiteral("VENCIDO")).toString());
        if (!blocos.isEmpty())
            frame::AlternaBlocosSQL(q, blocos, true);
    }
    // 6. the search text
    const int campo = ComboBox1->itemIndex();
    if (campo >= 0 && !Word_Search->text().trimmed().isEmpty()) {
        frame::AlternaBlocosSQL(q, {BlocoCriterio(campo)}, true);
        AplicaOperadorCriterio(BlocoCriterio(campo));
        vinculaPesquisa(campo);
    }
    // 7. the period
    if (campo == kCampoPeriodo) {
        // The period needs no search text, so it has its own step; the previous one is skipped
        // when the text box is blank.
        frame::AlternaBlocosSQL(q, {BlocoCriterio(kCampoPeriodo)}, true);
        vinculaPesquisa(kCampoPeriodo);
    }
    // 8. and 9. the order
    const QString marcado = MarcaOrdenacao(q.sqlText());
    if (marcado != q.sqlText())
        q.setSql(marcado);
    // Sorting by FAVORECIDO upwards writes " ORDER BY FAVORECIDO ASC  " where the placeholder was.
    // With no order chosen the placeholder remains.
    if (!OrdenacaoCxGrid.isEmpty())
        frame::SubstituiTextoSQL(q, kOrdenacao, QStringLiteral(" ORDER BY ") + OrdenacaoCxGrid + QStringLiteral("  "));
}

void TF_Titulo_Receber_Novo::abreLinhaDoRegistro(db::Query& q, qint64 chave)
{
    // the list's own statement with the list's values, the key block alone
    q.databaseName = Q_Titulo_Receber->databaseName;
    // The complete statement is used, not the one for keys, so this single row arrives with its
    // look-ups and values already in it.
    q.setSql(sqlTituloReceber());
    frame::AlternaBlocosSQL(q, todosBlocos(), false);
    frame::AlternaBlocosSQL(q, {BlocoCriterio(kCampoChave)}, true);
    QStringList sql = q.sql();
    // The operator is written directly as "=", because the search combo may hold any other
    // operator at this moment.
    for (QString& linha : sql)
        if (linha.contains(BlocoCriterio(kCampoChave)))
            linha = frame::SubstituiTexto(linha, QStringLiteral("=="), QStringLiteral("="));
    q.setSql(sql);
    // Copies the parameters that the list has bound and that this statement also has. The day, the
    // user and the key are set afterwards so that they win over the copies; after a normal search
    // the list's own CHAVE is 0.
    for (const db::Param& p : Q_Titulo_Receber->params().items())
        if (p.bound && q.params().findParam(p.name))
            q.params().setValue(p.name, p.value());
    q.params().setValue(QStringLiteral("HOJE"), dataDe(frame::DataHoraServidor().date()));
    q.params().setValue(QStringLiteral("USUARIO"), frame::UsuarioBanco().trimmed());
    q.params().setValue(QStringLiteral("CHAVE"), chave);
    q.open();
}

void TF_Titulo_Receber_Novo::Q_Titulo_ReceberAfterOpen(db::Dataset& DataSet)
{
    // the day the list's conditions took (the server's), once for every cell the grid draws
    const QVariant hoje = parametro(QStringLiteral("HOJE"));
    // Keeping the same day for filter and colours means that a list left open past midnight does
    // not start to draw as overdue a title that its conditions took as not yet due.
    hojeLista_ = db::isNull(hoje) ? frame::DataHoraServidor().date() : hoje.toDate();
    // A tick lives in the list only: it never makes a row pending, and its change is its own post.
    db::Field& tick = DataSet.fieldByName(QStringLiteral("check"));
    tick.noCache = true;
    // vSelecao goes up to mark the change as a tick, and comes down at once when the dataset is
    // already back in browse state. Otherwise it stays up while the row is still being edited.
    tick.onChange = [this](db::Field& f) {
        vSelecao = true;
        if (f.dataSet()->state() == db::DatasetState::Browse)
            vSelecao = false;
    };
    // Money fields show two decimals, while the rates in the next group show four. The formats
    // change the display and not the stored values.
    for (const char* c : {"VALOR", "VALOR_CONVERTIDO", "VALOR_CANCELADO", "VALOR_RECEBIDO", "VALOR_LUCRO_PERDA",
                          "ABATIMENTO", "DESCONTO", "MULTA", "VALOR_ATUALIZADO", "VALOR_ABERTO", "VALOR_RECEBIDO_GRID",
                          "VALOR_TOTAL_CONVERTIDO", "VALOR_ATUALIZADO_DOLAR", "VALOR_ABERTO_DOLAR"})
        DataSet.fieldByName(QLatin1String(c)).displayFormat = QStringLiteral(",0.00");
    for (const char* c : {"MORA_DIARIA", "VALOR_FECHAMENTO_CAMBIO", "VALOR_CAMBIO", "COTACAO_HOJE"})
        DataSet.fieldByName(QLatin1String(c)).displayFormat = QStringLiteral(",0.0000");
    // The editor may not exist, as FormDestroy clears the pointer. When it does, its two queries
    // are reopened so that they do not keep rows read before the list was refreshed.
    if (F_Detalhe) {
        for (db::Query* q : {F_Detalhe->Q_Comissao, F_Detalhe->Q_HistCancelamentoBaixa}) {
            q->close();
            q->open();
        }
    }
}

bool TF_Titulo_Receber_Novo::RestringeTitulosUsuario()
{
    // asked at every search, in one round trip
    const db::Result r = db::Database::byName(QStringLiteral("Data_Base"))
                             .connection()
                             .exec(QStringLiteral("SELECT /*PRG #4049*/ COALESCE(VISUALIZAR_TITULO_RECEBER, 0) VISUALIZAR\n"
                                                  "  FROM TALMO_RH.FUNCIONARIO\n"
                                                  " WHERE UPPER(USERNAME) = UPPER(TRIM(SESSION_USER))"));
    // The restriction is the default: a user without an employee row, or with a null or zero
    // VISUALIZAR_TITULO_RECEBER, gets CRITERIO-U. Any other value lifts it.
    return r.rowCount() == 0 || r.value(0, 0).toLongLong() == 0;
}

// ---- grid

void TF_Titulo_Receber_Novo::view_TituloReceberCustomDrawCell(ui::CellDraw& Cell)
{
    Cell.bold = false;
    Cell.textColor = Qt::black;
    // the colours do not change a column's width
    if (!Cell.measuring && db::isNull(view_TituloReceber->rowValue(Cell.row, QStringLiteral("DATA_BAIXA")))) {
        // Unsettled titles are red when due before the list's day and blue otherwise, also without
        // a due date. With 10 May as that day, 9 May is red and 10 May is blue. Settled titles
        // stay black.
        const QDate vencimento = view_TituloReceber->rowValue(Cell.row, QStringLiteral("DATA_VENCIMENTO")).toDate();
        Cell.textColor = vencimento.isValid() && vencimento < hojeLista_ ? QColor(Qt::red) : QColor(Qt::blue);
    }
    // Selection comes after the due date colours and overrides them, since red or blue text would
    // be hard to read on navy.
    if (Cell.selected) {
        Cell.textColor = Qt::white;
        Cell.background = ui::colorFromName(QStringLiteral("clNavy"));
    }
    // the state's button: a double click opens the inconsistencies
    if (Cell.column == view_TituloReceberGerado && GeradoComBotao(Cell.row))
        Cell.text += QStringLiteral(" [...]");
}

void TF_Titulo_Receber_Novo::view_TituloReceberTitleClick(ui::GridColumn& Column)
{
    if (&Column == view_TituloReceberCheck)
        return;
    // The first click on a column sorts upwards and further clicks alternate between the two
    // directions; there is no way back to unsorted from here.
    Column.setSortOrder(Column.sortOrder() == ui::SortOrder::Ascending ? ui::SortOrder::Descending
                                                                       : ui::SortOrder::Ascending);
    view_TituloReceberSortingChanged();
}

void TF_Titulo_Receber_Novo::view_TituloReceberSortingChanged()
{
    // The grid sorts by one column at a time.
    QStringList partes;
    for (int i = 0; i < view_TituloReceber->columnCount(); ++i) {
        const ui::GridColumn* c = view_TituloReceber->column(i);
        if (c->sortOrder() != ui::SortOrder::None)
            partes << c->fieldName()
                          + (c->sortOrder() == ui::SortOrder::Ascending ? QStringLiteral(" ASC")
                                                                        : QStringLiteral(" DESC "));
    }
    // When no column is sorted the previous order is kept, not cleared; FormShow is the place that
    // empties it.
    if (!partes.isEmpty())
        OrdenacaoCxGrid = partes.join(QLatin1Char(','));
    bool calculada = false;
    for (int i = 0; i < view_TituloReceber->columnCount(); ++i) {
        const ui::GridColumn* c = view_TituloReceber->column(i);
        // A page column has its values read by key, part by part, so the key statement cannot
        // order by it. Finding one among the sorted columns asks for the complete statement.
        calculada = calculada || (c->sortOrder() != ui::SortOrder::None && Q_Titulo_Receber->isPageColumn(c->fieldName()));
    }
    leListaInteira(calculada);
    Q_Titulo_Receber->close();
    Q_Titulo_Receber->open();
}

void TF_Titulo_Receber_Novo::leListaInteira(bool inteira)
{
    db::Query& q = *Q_Titulo_Receber;
    // Having page values means the key statement is in use. If that already fits the request,
    // nothing is done: asking for false with page values present compares false with false and
    // returns.
    if (inteira == !q.hasPageValues())
        return;
    // The statement and its page values must change together: the complete statement carries the
    // values itself and gets an empty list, while the key statement needs them.
    q.setSql(inteira ? sqlTituloReceber() : sqlTituloReceberChaves());
    q.setPageValues(QStringLiteral("CHAVE"), inteira ? QStringList() : sqlTituloReceberValores());
    // Without this the next search would bring back the statement of the other mode while the page
    // values stayed in the new one.
    sql_anterior = q.sqlText();
}

bool TF_Titulo_Receber_Novo::GeradoComBotao(int row) const
{
    // Drawing and double click share this test, so the mark "[...]" and the action behind it
    // agree. The comparison is exact, accent and capital included; an empty count reads as 0 and
    // gives no button.
    return view_TituloReceber->rowValue(row, QStringLiteral("GERADO")).toString() == QStringLiteral("Não")
           && view_TituloReceber->rowValue(row, QStringLiteral("QTDE_INCONSISTENCIAS")).toInt() > 0;
}

// ---- ticks

void TF_Titulo_Receber_Novo::marcaLinhas(const std::function<int(const QVariant&)>& valor)
{
    // Gives each row a new tick computed by the function from the present one. The field belongs
    // to the dataset's current record, so the focus is moved row by row before reading and
    // writing; it ends on the last row.
    vSelecao = true;
    db::Field& tick = Q_Titulo_Receber->fieldByName(QStringLiteral("check"));
    const int linhas = view_TituloReceber->rowCount();
    for (int r = 0; r < linhas; ++r) {
        view_TituloReceber->setFocusedRow(r);
        tick.setValue(qint64(valor(tick.value())));
        // Raised again because the tick's own onChange may have lowered it, and the post that
        // follows must still be seen as a tick.
        vSelecao = true;
        Q_Titulo_Receber->post();
    }
    vSelecao = false;
}

void TF_Titulo_Receber_Novo::MarcaTodosTitulos(int Valor)
{
    // Valor is written as given, 1 or 0 from the two buttons. A closed list has no rows to walk,
    // so nothing happens.
    if (Q_Titulo_Receber->active())
        marcaLinhas([Valor](const QVariant&) { return Valor; });
}

void TF_Titulo_Receber_Novo::InverteSelecaoTitulos()
{
    if (Q_Titulo_Receber->active())
        marcaLinhas([](const QVariant& v) { return v.toInt() != 0 ? 0 : 1; });
}

int TF_Titulo_Receber_Novo::QuantidadeTitulosMarcados() const
{
    int n = 0;
    // Reads the rows through the grid and not by moving the dataset, so counting leaves the
    // focused title where it is.
    for (int r = 0; r < view_TituloReceber->rowCount(); ++r)
        if (view_TituloReceber->rowValue(r, QStringLiteral("check")).toString() == QLatin1String("1"))
            ++n;
    return n;
}

int TF_Titulo_Receber_Novo::QuantidadeBoletosNovos() const
{
    int n = 0;
    // Counts ticked titles that have no slip yet. Three ticked rows with 0, 2 and 0 slips give 2;
    // a null quantity is not the text "0" and is not counted.
    for (int r = 0; r < view_TituloReceber->rowCount(); ++r)
        if (view_TituloReceber->rowValue(r, QStringLiteral("check")).toString() == QLatin1String("1")
            && view_TituloReceber->rowValue(r, QStringLiteral("QTDE_BOLETOS")).toString() == QLatin1String("0"))
            ++n;
    return n;
}

// ---- relations

void TF_Titulo_Receber_Novo::AtualizaRelacionamentoTitulos(double SeqNotaSaida, double SeqPedido, int Chave)
{
    // Without an exit note there is nothing to relate the titles to, so the call ends before
    // touching the database.
    if (SeqNotaSaida <= 0)
        return;
    db::Query q(QStringLiteral("Q_AtualizaRelacionamento"));
    // Updates and inserts in one statement. With titles 7 and 8 in the list and only 7 related to
    // the note, 7 gets the new order number and 8 a new row. The insert relies on what RETURNING
    // gives, because in PostgreSQL it would not see the update's effects by reading the table.
    q.setSql(QStringList{
        QStringLiteral("WITH /*PRG #4049*/ TITULOS AS ("),
        QStringLiteral("  SELECT T.SEQUENCIAL_TITULO_RECEBER"),
        QStringLiteral("    FROM TALMO.CLAUSULA_IN C"),
        QStringLiteral("    JOIN TALMO_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = C.NUMERO"),
        QStringLiteral("   WHERE C.CHAVE = :CHAVE),"),
        QStringLiteral("ATUALIZADOS AS ("),
        QStringLiteral("  UPDATE TALMO_FIN.RELACIONAMENTO_TITULO_RECEBER R"),
        QStringLiteral("     SET SEQUENCIAL_PEDIDO = NULLIF(:SEQUENCIAL_PEDIDO, 0)"),
        QStringLiteral("   WHERE R.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA"),
        QStringLiteral("     AND R.SEQUENCIAL_TITULO_RECEBER IN (SELECT SEQUENCIAL_TITULO_RECEBER FROM TITULOS)"),
        QStringLiteral("  RETURNING R.SEQUENCIAL_TITULO_RECEBER)"),
        QStringLiteral("INSERT INTO TALMO_FIN.RELACIONAMENTO_TITULO_RECEBER"),
        QStringLiteral(
            "  (ID_RELACIONAMENTO_TITULO_RECEB, SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO, SEQUENCIAL_NOTA_SAIDA)"),
        QStringLiteral("SELECT NEXTVAL('talmo_fin.sq_relacionamento_titulo_receb'), T.SEQUENCIAL_TITULO_RECEBER,"),
        QStringLiteral("       NULLIF(:SEQUENCIAL_PEDIDO, 0), :SEQUENCIAL_NOTA_SAIDA"),
        QStringLiteral("  FROM TITULOS T"),
        QStringLiteral(" WHERE T.SEQUENCIAL_TITULO_RECEBER NOT IN (SELECT SEQUENCIAL_TITULO_RECEBER FROM ATUALIZADOS)"),
    });
    q.params().setValue(QStringLiteral("CHAVE"), qint64(Chave));
    // An order number of 0 means none: NULLIF turns it into null in both the update and the
    // insert.
    q.params().setValue(QStringLiteral("SEQUENCIAL_PEDIDO"), SeqPedido);
    q.params().setValue(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), SeqNotaSaida);
    q.execSql();
}

} // namespace finance
