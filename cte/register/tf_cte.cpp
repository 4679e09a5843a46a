/*
 * Builds the CTe register's window in code and runs its opening, closing and shared helpers. The
 * constructor creates the datasets, filter rows, grid and buttons and ties their events to
 * handlers, but opens no query. FormCreate then opens the companies, picks the current one and
 * loads its default emitter, in that order, because the emitter is looked up by the chosen
 * company. FormShow sets the period and the status captions. The helpers read the filters and the
 * list's current row straight from the edits and datasets, so no second copy of that state has to
 * be kept in step.
 */
#include "cte/register/tf_cte.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/record/cte_record.h"
#include "cte/register/tf_cte_sql.h"
#include "cte/register/tf_cte_support.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "platform/db/data_source.h"
#include "platform/db/query.h"
#include "platform/db/stored_proc.h"
#include "platform/db/update_sql.h"
#include "platform/ui/check_box.h"
#include "platform/ui/color_names.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"
#include "cte/lookups/cte_lookups.h"

namespace cte {

using namespace detail;

namespace {

ui::Label* newLabel(ui::Control* parent, const QString& name, const QString& caption)
{
    return new ui::Label(parent, name, caption);
}

// An edit of whole numbers holding 0 (no filter).
ui::Edit* integerEdit(ui::Edit* edit, int width)
{
    // The edit starts at "0", which number() reads back as 0, the value that stands for no filter.
    edit->setKeyFilter(ui::KeyFilter::Integer);
    edit->setText(QStringLiteral("0"));
    edit->setWidth(width);
    return edit;
}

// A filter row: an integer edit holding 0, its search button and its description label (the plain
// field's ui::Edit and ui::Label).
frame::LookupField* filterRow(ui::Control* parent, const frame::LookupNames& names, frame::LookupEntity entity,
                              const QString& emptyText, int labelWidth, ui::Edit*& edit, ui::SpeedButton*& button,
                              ui::Label*& label)
{
    // The field creates the edit, button and label itself. The casts below rely on it having made
    // a plain ui::Edit and ui::Label; another kind of field would make them invalid.
    auto* field = new frame::LookupField(parent, names, std::move(entity));
    edit = integerEdit(static_cast<ui::Edit*>(field->edit()), 70);
    button = field->button();
    label = static_cast<ui::Label*>(field->label());
    label->setWidth(labelWidth);
    field->emptyText = emptyText;
    field->clearDescription();
    return field;
}

} // namespace

// The data, filter and button pointers have no initialisers in the class, so each must be assigned
// here before a handler or helper uses it. The handlers capture this and look the members up when
// they run, not when they are attached.
TF_Cte::TF_Cte(ui::Form* owner)
    : frame::TF_EntryGrid5(owner, QStringLiteral("F_Cte"))
{
    setCaption(QStringLiteral("Conhecimento de Transporte Eletronico - CTe"));

    // --- list and its statements ---
    MainTable->setSql(sqlMainTable());
    // These three statements write the rows of MainTable. The modify statement can match no row
    // when the CTe was changed meanwhile, and the onUpdateError handler set below then turns that
    // failure into a readable message.
    UPD_MainTable->insertSql = sqlInsertCte();
    UPD_MainTable->modifySql = sqlModifyCte();
    UPD_MainTable->deleteSql = sqlDeleteCte();
    MainTable->beforeOpen = [this](db::Dataset& ds) { MainTableBeforeOpen(ds); };
    // The handler receives only the error and the kind of update. The dataset and the action are
    // not passed on, so the action keeps the value it came with.
    MainTable->onUpdateError = [this](db::Dataset&, const db::DatabaseError& e, db::UpdateKind kind,
                                      db::UpdateAction&) { MainTableUpdateError(e, kind); };
    MainTable->afterInsert = [this](db::Dataset& ds) { MainTableAfterInsert(ds); };
    MainTable->beforeDelete = [this](db::Dataset& ds) { MainTableBeforeDelete(ds); };
    MainTable->beforePost = [this](db::Dataset& ds) { MainTableBeforePost(ds); };

    // --- companies, parameters, captions of the status boxes, observations ---
    Q_Empresa = add(new db::Query(QStringLiteral("Q_Empresa")));
    Q_Empresa->setSql(register_sql::companies());
    DS_Empresa = add(new db::DataSource(QStringLiteral("DS_Empresa"), Q_Empresa));

    Q_Parametros = add(new db::Query(QStringLiteral("Q_Parametros")));
    Q_Parametros->setSql(register_sql::companyParameters());

    SP_DESCRICAO_SITUACAO_TELAS = add(new db::StoredProc(QStringLiteral("SP_DESCRICAO_SITUACAO_TELAS")));
    SP_DESCRICAO_SITUACAO_TELAS->storedProcName = QStringLiteral("TALMO_FIS.PKG_CTE.DESCRICAO_SITUACAO_TELAS");
    SPDadosEntidade = add(new db::StoredProc(QStringLiteral("SPDadosEntidade")));
    SPDadosEntidade->storedProcName = QStringLiteral("TALMO_FIS.PKG_CTE.BUSCADADOSENTIDADE");

    Q_Observacoes = add(new db::Query(QStringLiteral("Q_Observacoes")));
    Q_Observacoes->setSql(sqlObservacoes());
    UPD_Observacoes = add(new db::UpdateSql(QStringLiteral("UPD_Observacoes")));
    UPD_Observacoes->modifySql = sqlUpdateObservacoes();
    // With cached updates a post stays in memory until the updates are applied. UPD_Observacoes
    // needs no insert statement, because the query gives a row of blanks even for a CTe that does
    // not exist yet, so the user always edits an existing row.
    Q_Observacoes->setCachedUpdates(true);
    Q_Observacoes->updateObject = UPD_Observacoes;
    Q_Observacoes->afterPost = [this](db::Dataset& ds) { Q_ObservacoesAfterPost(ds); };
    DS_Observacoes = add(new db::DataSource(QStringLiteral("DS_Observacoes"), Q_Observacoes));
    QryLocalEntrega = add(new db::Query(QStringLiteral("QryLocalEntrega")));
    QryLocalEntrega->setSql(register_sql::deliveryPlace());

    // --- tool bar: the base's buttons, then the register's own ---
    B_eDoc = new ui::SpeedButton(ToolBar1, QStringLiteral("B_eDoc"), QStringLiteral("e&Doc"));
    B_eDoc->setHint(QStringLiteral("Abrir gerenciador eDoc"));
    // The button runs B_PrintClick, the register's override of the base's print handler. The
    // base's own B_Print is hidden further down, so this button takes over its place on the tool
    // bar.
    B_eDoc->onClick = [this] { B_PrintClick(); };
    btnCopiar = new ui::SpeedButton(ToolBar1, QStringLiteral("btnCopiar"), QStringLiteral("&Copiar"));
    btnCopiar->setHint(QStringLiteral("Copiar o CTe selecionado"));
    btnCopiar->onClick = [this] { btnCopiarClick(); };
    btnCartaCorrecaoCTe =
        new ui::SpeedButton(ToolBar1, QStringLiteral("btnCartaCorrecaoCTe"), QStringLiteral("Ca&rta Correção"));
    btnCartaCorrecaoCTe->setHint(QStringLiteral("Gerar Carta de Correção"));
    btnCartaCorrecaoCTe->onClick = [this] { btnCartaCorrecaoCTeClick(); };
    // The base class creates these buttons and menu items. They are hidden rather than removed, so
    // base code that refers to them still finds valid objects.
    B_Filtro->setVisible(false);
    B_Print->setVisible(false);
    Filtro1->setVisible(false);
    Imprime1->setVisible(false);
    N2->setVisible(false);

    // --- filter panel ---
    pnlPesquisa = new ui::Panel(this, QStringLiteral("pnlPesquisa"));
    pnlPesquisa->setAlign(ui::Align::Top);
    pnlPesquisa->setBevelOuter(ui::Bevel::None);

    lblEmpresa = newLabel(pnlPesquisa, QStringLiteral("lblEmpresa"), QStringLiteral("Empresa"));
    dblEmpresa = new ui::DBLookupComboBox(pnlPesquisa, QStringLiteral("dblEmpresa"));
    dblEmpresa->setListSource(DS_Empresa);
    dblEmpresa->setKeyField(QStringLiteral("CODIGO_EMPRESA"));
    dblEmpresa->setListField(QStringLiteral("RAZAO_SOCIAL"));
    dblEmpresa->setWidth(300);
    dblEmpresa->onCloseUp = [this] { dblEmpresaCloseUp(); };
    lblEmitente = newLabel(pnlPesquisa, QStringLiteral("lblEmitente"), QStringLiteral("Emitente"));
    // The lambda changes the search operator on its own copy of the carrier lookup, leaving other
    // users of lookups::carrier alone. The empty text is blank here, whereas the other filter rows
    // get kAll: an emitter of 0 does not mean all of them, and requireEmitter refuses it.
    emitterField_ = filterRow(
        pnlPesquisa, {QStringLiteral("edtEmitente"), QStringLiteral("b_emitente"), QStringLiteral("lblEmitenteNome")},
        [] {
            frame::LookupEntity e = lookups::carrier(true);
            e.searchOperator = 1; // the register's emitter search opens on "="
            return e;
        }(),
        QString(), 280, edtEmitente, b_emitente, lblEmitenteNome);
    emitterField_->found = [this] { refuseInactiveEmitter(); };
    // filterRow fills the edit, button and label members through reference parameters, so events
    // can be attached only after it has returned. The same order holds for the other filter rows.
    edtEmitente->onExit = [this] { edtEmitenteExit(); };
    edtEmitente->onKeyDown = [this](int& key, ui::ShiftState shift) { edtEmitenteKeyDown(key, shift); };
    b_emitente->onClick = [this] { b_emitenteClick(); };
    pnlPesquisa->addSpace();

    pnlPesquisa->newRow();
    lblCarta = newLabel(pnlPesquisa, QStringLiteral("lblCarta"), QStringLiteral("Carta Frete"));
    freightLetterField_ =
        filterRow(pnlPesquisa, {QStringLiteral("edtCarta"), QStringLiteral("btnCarta"), QStringLiteral("lbnCarta")},
                  register_sql::freightLetter(), kAll, 180, edtCarta, btnCarta, lbnCarta);
    edtCarta->onExit = [this] { edtCartaExit(); };
    edtCarta->onKeyDown = [this](int& key, ui::ShiftState shift) { edtCartaKeyDown(key, shift); };
    btnCarta->onClick = [this] { btnCartaClick(); };
    lblCTe = newLabel(pnlPesquisa, QStringLiteral("lblCTe"), QStringLiteral("CTe"));
    // The company is read each time the parameters are asked for, since Q_Empresa is not open yet
    // at this point and the choice may change later. With no company row company() is a null
    // QVariant, and toLongLong() makes it 0.
    cteField_ = filterRow(pnlPesquisa, {QStringLiteral("edtCTe"), QStringLiteral("btnCTe"), QStringLiteral("lbnCTe")},
                          register_sql::cteNumber(), kAll, 320, edtCTe, btnCTe, lbnCTe);
    // the chosen company, bound (0: every company)
    cteField_->parameters = [this] { return QVariantMap{{QStringLiteral("codigo_empresa"), company().toLongLong()}}; };
    edtCTe->onExit = [this] { edtCTeExit(); };
    edtCTe->onKeyDown = [this](int& key, ui::ShiftState shift) { edtCTeKeyDown(key, shift); };
    btnCTe->onClick = [this] { btnCTeClick(); };
    pnlPesquisa->addSpace();

    pnlPesquisa->newRow();
    lblVeiculo = newLabel(pnlPesquisa, QStringLiteral("lblVeiculo"), QStringLiteral("Veículo"));
    vehicleField_ = filterRow(
        pnlPesquisa, {QStringLiteral("edtVeiculo"), QStringLiteral("btnVeiculo"), QStringLiteral("lbnVeiculo")},
        lookups::vehicle(), kAll, 180, edtVeiculo, btnVeiculo, lbnVeiculo);
    edtVeiculo->onExit = [this] { edtVeiculoExit(); };
    edtVeiculo->onKeyDown = [this](int& key, ui::ShiftState shift) { edtVeiculoKeyDown(key, shift); };
    btnVeiculo->onClick = [this] { btnVeiculoClick(); };
    lblNotaEmbarcada = newLabel(pnlPesquisa, QStringLiteral("lblNotaEmbarcada"), QStringLiteral("Nota Embarcada"));
    // The invoice number has no lookup, so this is a bare integer edit without button or
    // description; it still starts at 0 like the other filters.
    edtNotaEmbarcada = integerEdit(new ui::Edit(pnlPesquisa, QStringLiteral("edtNotaEmbarcada")), 90);
    ckbPeriodo = new ui::CheckBox(pnlPesquisa, QStringLiteral("ckbPeriodo"), QStringLiteral("Periodo Emissão"));
    ckbPeriodo->onClick = [this] { ckbPeriodoClick(); };
    edtDataInicial = new ui::DateEdit(pnlPesquisa, QStringLiteral("edtDataInicial"));
    edtDataFinal = new ui::DateEdit(pnlPesquisa, QStringLiteral("edtDataFinal"));
    pnlPesquisa->addSpace();

    pnlPesquisa->newRow();
    lblSituacao = newLabel(pnlPesquisa, QStringLiteral("lblSituacao"), QStringLiteral("Situação"));
    CkbEmEmissao = new ui::CheckBox(pnlPesquisa, QStringLiteral("CkbEmEmissao"), QStringLiteral("Digitação"));
    CkbEmitidas = new ui::CheckBox(pnlPesquisa, QStringLiteral("CkbEmitidas"), QStringLiteral("Processamento"));
    CkbCancelado = new ui::CheckBox(pnlPesquisa, QStringLiteral("CkbCancelado"), QStringLiteral("Cancelado"));
    CkbDenegado = new ui::CheckBox(pnlPesquisa, QStringLiteral("CkbDenegado"), QStringLiteral("Denegado"));
    // All four statuses start ticked. This comes before the click handlers are attached, so
    // ticking the boxes here cannot run them.
    for (ui::CheckBox* box : {CkbEmEmissao, CkbEmitidas, CkbCancelado, CkbDenegado})
        box->setChecked(true);
    CkbEmEmissao->onClick = [this] { CkbEmEmissaoClick(); };
    CkbEmitidas->onClick = [this] { CkbEmitidasClick(); };
    CkbCancelado->onClick = [this] { CkbCanceladoClick(); };
    CkbDenegado->onClick = [this] { CkbDenegadoClick(); };
    pnlPesquisa->addSpace();

    // --- the list ---
    cxgCTe = new ui::Panel(this, QStringLiteral("cxgCTe"));
    cxgCTe->setAlign(ui::Align::Client);
    cxgCTe->setBevelOuter(ui::Bevel::None);
    cxgCTeDBTableView1 = new ui::GridView(cxgCTe, QStringLiteral("cxgCTeDBTableView1"));
    cxgCTeDBTableView1->setAlign(ui::Align::Client);
    cxgCTeDBTableView1->setDataSource(DS_MainTable);
    cxgCTeDBTableView1->setEditing(false);
    // SEL is the tick of a row, 1 for ticked and 0 for unticked, the same values SelecionarCTes
    // takes. It is added apart from the table below because those columns are plain read-only
    // text.
    cxgCTeDBTableView1->addColumn(QStringLiteral("SEL"), QString(), QStringLiteral("cxgCTeDBTableView1SEL"))
        ->setCheckBox(true, 1, 0);
    // Order in this table is the order of the columns on screen. A new column needs only a line
    // here, provided the list's select returns the field.
    const struct {
        const char* field;
        const char* caption;
    } columns[] = {
        {"DESC_ORIGEM", "Origem"},
        {"MODELO_DOCUMENTO_FISCAL", "Mod."},
        {"Especie", "Esp."},
        {"SERIE", "Série"},
        {"NUMERO_DOCUMENTO", "Número CTe"},
        {"situacao_descricao", "Situação"},
        {"FORMA_EMISSAO_DESC", "Modo"},
        {"PLACA_VEICULO", "Placa"},
        {"NOME_MOTORISTA", "Motorista"},
        {"DESTINATARIO_RAZAO_SOCIAL", "Destinatário"},
        {"DATA_EMISSAO", "Emissão"},
        {"valor_prestacao_servico_total", "Valor"},
        {"TOMADOR_GRID", "Tomador"},
        {"EMITENTE_RAZAO_SOCIAL", "Emitente"},
        {"ID_CTE", ""},
        {"ID_CTE_VIAGEM", "N º Viagem"},
    };
    for (const auto& c : columns) {
        const QString field = QString::fromUtf8(c.field);
        // The column's name is the view's name plus the field in capitals: "Especie" gives
        // cxgCTeDBTableView1ESPECIE. The field itself keeps the spelling of the table.
        ui::GridColumn* column = cxgCTeDBTableView1->addColumn(field, QString::fromUtf8(c.caption),
                                                               QStringLiteral("cxgCTeDBTableView1") + field.toUpper());
        column->setReadOnly(true);
        // The key stays in the grid but out of sight. The comparison is case-sensitive, so it
        // depends on the exact spelling "ID_CTE" in the table above.
        if (field == QLatin1String("ID_CTE"))
            column->setVisible(false);
    }
    cxgCTeDBTableView1->onCellDblClick = [this](int, ui::GridColumn&) { cxgCTeDBTableView1CellDblClick(); };
    cxgCTeDBTableView1->onCustomDrawCell = [this](ui::CellDraw& cell) { cxgCTeDBTableView1CustomDrawCell(cell); };
    cxGridTV = nullptr; // the register names no grid for listings

    pnlBotoesSelecao = new ui::Panel(this, QStringLiteral("pnlBotoesSelecao"));
    pnlBotoesSelecao->setAlign(ui::Align::Bottom);
    pnlBotoesSelecao->setBevelOuter(ui::Bevel::None);
    b_InverterSelecao =
        new ui::SpeedButton(pnlBotoesSelecao, QStringLiteral("b_InverterSelecao"), QStringLiteral("Inverter"));
    b_InverterSelecao->setHint(QStringLiteral("Inverter Seleção"));
    b_InverterSelecao->onClick = [this] { b_InverterSelecaoClick(); };
    b_DesmarcarTodos =
        new ui::SpeedButton(pnlBotoesSelecao, QStringLiteral("b_DesmarcarTodos"), QStringLiteral("Desmarcar"));
    b_DesmarcarTodos->setHint(QStringLiteral("Desmarcar Todos"));
    b_DesmarcarTodos->onClick = [this] { b_DesmarcarTodosClick(); };
    b_SelecionarTodos =
        new ui::SpeedButton(pnlBotoesSelecao, QStringLiteral("b_SelecionarTodos"), QStringLiteral("Selecionar"));
    b_SelecionarTodos->setHint(QStringLiteral("Selecionar Todos"));
    b_SelecionarTodos->onClick = [this] { b_SelecionarTodosClick(); };
    btnExportaExcel =
        new ui::SpeedButton(pnlBotoesSelecao, QStringLiteral("btnExportaExcel"), QStringLiteral("Exportar"));
    btnExportaExcel->setHint(QStringLiteral("Exportar"));
    btnExportaExcel->onClick = [this] { btnExportaExcelClick(); };
    pnlBotoesSelecao->addSpace();

    setSize(1100, 640);
}

// ---- life

void TF_Cte::FormCreate()
{
    // The base's own creation step runs first. The assignments after it put the return-CTe and
    // substitution state back to the defaults the class declares, so the register starts as an
    // ordinary one with origin "N".
    TF_EntryGrid5::FormCreate();
    v_origem = QStringLiteral("N");
    v_id_cte_retorno = 0;
    v_id_emitente_cte_retorno = 0;
    v_codigo_empresa_cte_retorno = 0;
    v_codigo_emitente_cte_retorno = 0;
    idCteSubstituido = 0;
    emProcessoSubstituicao = false;
    chaveAcessoReferenciada.clear();

    // Unowned, freed in FormDestroy: it never outlives the register it reads.
    F_CteDetalhe = ui::createForm<TF_CteDetalhe>(*this);

    // The order matters: company() gives null while Q_Empresa is closed, and loadDefaultEmitter
    // binds company() as its parameter. Loading the emitter before the company is chosen would
    // search with no company or the wrong one.
    Q_Empresa->open();
    dblEmpresa->setKeyValue(frame::EmpresaAtual());
    loadDefaultEmitter();

    // The query is local and ends with this method; the masks live on as strings in the members,
    // where the editor reads them.
    db::Query masks;
    masks.setSql(register_sql::maskSettings());
    masks.open();
    MASK_CNPJ = masks.fieldByName(QStringLiteral("mascara_cnpj")).asString();
    MASK_CPF = masks.fieldByName(QStringLiteral("mascara_cpf")).asString();
}

void TF_Cte::FormShow()
{
    // Today comes from the server, so a workstation with a wrong clock does not shift the period.
    const QDate today = frame::DataHoraServidor().date();
    // The period, today to today, is in place before the base's FormShow, so whatever the base
    // does there already sees it.
    ckbPeriodo->setChecked(true);
    edtDataInicial->setDate(today);
    edtDataFinal->setDate(today);
    TF_EntryGrid5::FormShow();
    // Called directly so that the handler's effect matches the box as it was ticked above, without
    // waiting for a click.
    ckbPeriodoClick();
    // The constructor's captions are only initial ones. Each box is now given the name and colour
    // the database holds for its status code: D, A, C and R, in the order the boxes stand on the
    // panel.
    applyStatusCaption(CkbEmEmissao, QStringLiteral("D"));
    applyStatusCaption(CkbEmitidas, QStringLiteral("A"));
    applyStatusCaption(CkbCancelado, QStringLiteral("C"));
    applyStatusCaption(CkbDenegado, QStringLiteral("R"));
}

void TF_Cte::FormClose(ui::CloseAction& Action)
{
    TF_EntryGrid5::FormClose(Action);
    // Shown without waiting: nobody frees the register but its closing.
    if (!isModal())
        Action = ui::CloseAction::Free;
}

// The base finishes first, then the editor goes. Setting the pointer to null keeps a second call
// from freeing it again.
void TF_Cte::FormDestroy()
{
    TF_EntryGrid5::FormDestroy();
    if (F_CteDetalhe) {
        F_CteDetalhe->free();
        F_CteDetalhe = nullptr;
    }
}

void TF_Cte::applyStatusCaption(ui::CheckBox* box, const QString& status)
{
    // SITUACAO works in both directions: the status code goes in and the caption comes back in the
    // same parameter. It must therefore be set again before each call, or the previous box's
    // caption would be sent as a code. COR_LABEL is sent empty and returns the name of a colour.
    db::StoredProc& sp = *SP_DESCRICAO_SITUACAO_TELAS;
    sp.prepare();
    sp.paramByName(QStringLiteral("SITUACAO")).setAsString(status);
    sp.paramByName(QStringLiteral("COR_LABEL")).setAsString(QString());
    sp.execProc();
    box->setCaption(sp.paramByName(QStringLiteral("SITUACAO")).asString());
    box->setFontColor(ui::colorFromName(sp.paramByName(QStringLiteral("COR_LABEL")).asString()));
}

// ---- helpers

QVariant TF_Cte::company() const
{
    // Reading a field needs an open dataset with a row, so both cases are answered with null
    // first. Callers see null as no company chosen.
    if (!Q_Empresa->active() || Q_Empresa->isEmpty())
        return QVariant();
    return Q_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
}

// Text that is no number, or one too large for 64 bits, also gives 0, because toLongLong() returns
// 0 on failure. So " 12 " gives 12, while "" and "abc" both count as no filter.
qint64 TF_Cte::number(const ui::Edit* edit) { return edit->text().trimmed().toLongLong(); }

QVariant TF_Cte::currentIdCte() const
{
    // The same guard as in company(): null tells reopenList that there is no row to return to.
    if (!MainTable->active() || MainTable->isEmpty())
        return QVariant();
    return MainTable->fieldByName(QStringLiteral("ID_CTE")).value();
}

void TF_Cte::reopenList(const QVariant& idCte)
{
    // Closing loses the current row, so the caller has to take the key, for example from
    // currentIdCte(), before calling. The filters are applied anew, and the CTe may no longer be
    // in the list.
    MainTable->close();
    MainTable->open();
    // With a null key the list stays where opening left it. The result of locate is not checked,
    // so a CTe that is no longer listed raises no error here.
    if (!db::isNull(idCte))
        MainTable->locate(QStringLiteral("ID_CTE"), idCte);
}

void TF_Cte::requireEmitter()
{
    // An emptied edit and a typed 0 are refused alike. Nothing is returned to the caller, so
    // refuse() alone has to stop the action.
    if (number(edtEmitente) == 0)
        refuse(kEmitterRequired, ui::mtInformation);
}

void TF_Cte::loadDefaultEmitter()
{
    // A new parameter value takes effect only when the query is opened, hence close, bind, open.
    // Without the close, the row of the previous company would remain.
    Q_Parametros->close();
    Q_Parametros->paramByName(QStringLiteral("codigo_empresa")).setValue(company());
    Q_Parametros->open();
    // A company without a parameter row and one whose row names no entity are treated alike. Both
    // edit and label are reset, so the emitter of the company chosen before cannot stay behind as
    // a filter.
    if (Q_Parametros->isEmpty() || Q_Parametros->fieldByName(QStringLiteral("codigo_entidade")).isNull()) {
        edtEmitente->setText(QStringLiteral("0"));
        lblEmitenteNome->setCaption(QString());
        return;
    }
    // Code and name come from the same row, so they agree without a separate lookup of the
    // emitter.
    edtEmitente->setText(Q_Parametros->fieldByName(QStringLiteral("codigo_entidade")).asString());
    lblEmitenteNome->setCaption(Q_Parametros->fieldByName(QStringLiteral("nome")).asString());
}

} // namespace cte
