#include "cte/register/tf_cte.h"
#include "cte/correction/carta_correcao_eletronica_cte_window.h"
#include "cte/copy/cte_copiar_dialog.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/record/cte_record.h"
#include "cte/import/cte_importar_arquivo_xml_window.h"
#include "edoc/api/document_manager_factory.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "frame/routines/file_routines.h"
#include "platform/db/data_source.h"
#include "platform/db/errors.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/stored_proc.h"
#include "platform/db/update_sql.h"
#include "platform/ui/abort.h"
#include "platform/ui/application.h"
#include "platform/ui/check_box.h"
#include "platform/ui/color_names.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_text.h"
#include "platform/ui/edit.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"

namespace cte {

namespace {

const QString kInformeEmitente = QStringLiteral("Atenção! Informe o Emitente!");
const QString kTodos = QStringLiteral("<Todos>");
constexpr int kListaCteEdoc = 15;   // selection list of the CTe handed to the manager
const QString kAlteradoPorOutraEstacao = QStringLiteral(
    "O CTe foi alterado por outra estação depois que a lista foi lida (situação, chave de acesso, protocolo, "
    "forma de emissão ou liberação para emissão). Nada foi gravado: saia sem gravar para ler a lista "
    "novamente.");

void aviso(const QString& texto)
{
    ui::messageDlg(texto, ui::mtWarning, ui::mbOK);
}

void informacao(const QString& texto)
{
    ui::messageDlg(texto, ui::mtInformation, ui::mbOK);
}

// Refusal: the message, then the silent abort.
[[noreturn]] void recusa(const QString& texto, ui::MsgKind kind = ui::mtWarning)
{
    ui::messageDlg(texto, kind, ui::mbOK);
    ui::abort();
}

ui::Label* rotulo(ui::Control* parent, const QString& name, const QString& caption)
{
    return new ui::Label(parent, name, caption);
}

ui::Edit* editInteiro(ui::Control* parent, const QString& name, int width)
{
    auto* e = new ui::Edit(parent, name);
    e->setKeyFilter(ui::KeyFilter::Integer);
    e->setText(QStringLiteral("0"));
    e->setWidth(width);
    return e;
}

ui::SpeedButton* botaoPesquisa(ui::Control* parent, const QString& name)
{
    auto* b = new ui::SpeedButton(parent, name, QStringLiteral("..."));
    b->setHint(QStringLiteral("Pesquisar"));
    return b;
}

// Writes a value into the field of a data-aware control, putting its dataset in edit state.
void gravaCampo(ui::DataAware& control, const QVariant& valor)
{
    db::Field* f = control.field();
    if (!f)
        return;
    if (control.dataSource() && !control.editing())
        control.dataSource()->edit();
    f->setValue(valor);
}

// The service taker's entity name by role, over the five party entities joined as rem, exped, rec, dest, tom.
const QString kTomadorEntidade = QStringLiteral(
    "CASE C.TOMADOR_PAPEL WHEN 0 THEN REM.NOME WHEN 1 THEN EXPED.NOME WHEN 2 THEN REC.NOME"
    " WHEN 3 THEN DEST.NOME ELSE TOM.NOME END");
const QStringList kJuncoesPartes{
    QStringLiteral("  LEFT JOIN TALMO_VEN.ENTIDADE REM ON REM.ID_ENTIDADE = C.REMETENTE_ID_ENTIDADE"),
    QStringLiteral("  LEFT JOIN TALMO_VEN.ENTIDADE EXPED ON EXPED.ID_ENTIDADE = C.EXPEDIDOR_ID_ENTIDADE"),
    QStringLiteral("  LEFT JOIN TALMO_VEN.ENTIDADE REC ON REC.ID_ENTIDADE = C.RECEBEDOR_ID_ENTIDADE"),
    QStringLiteral("  LEFT JOIN TALMO_VEN.ENTIDADE DEST ON DEST.ID_ENTIDADE = C.DESTINATARIO_ID_ENTIDADE"),
    QStringLiteral("  LEFT JOIN TALMO_VEN.ENTIDADE TOM ON TOM.ID_ENTIDADE = C.TOMADOR_ID_ENTIDADE"),
};

QVariant pesquisa(const QString& sql, int campoPadrao, int operadorPadrao, const db::Params* parametros = nullptr)
{
    if (!frame::F_PesquisaGlobal5)
        throw std::runtime_error("A janela TF_PesquisaGlobal5 não está disponível.");
    return frame::F_PesquisaGlobal5->Open(sql, 1, campoPadrao, operadorPadrao, frame::pgWordSearch, QString(),
                                          parametros);
}

} // namespace

TF_Cte::TF_Cte(ui::Form* owner)
    : frame::TF_EntryGrid5(owner, QStringLiteral("F_Cte"))
{
    setCaption(QStringLiteral("Conhecimento de Transporte Eletronico - CTe"));

    // --- list and its statements ---
    MainTable->setSql(sqlMainTable());
    UPD_MainTable->insertSql = sqlInsertCte();
    UPD_MainTable->modifySql = sqlModifyCte();
    UPD_MainTable->deleteSql = sqlDeleteCte();
    MainTable->beforeOpen = [this](db::Dataset& ds) { MainTableBeforeOpen(ds); };
    MainTable->onUpdateError = [this](db::Dataset&, const db::DatabaseError& e, db::UpdateKind kind,
                                      db::UpdateAction&) { MainTableUpdateError(e, kind); };
    MainTable->afterInsert = [this](db::Dataset& ds) { MainTableAfterInsert(ds); };

    // --- companies, parameters, captions of the status boxes, observations ---
    Q_Empresa = add(new db::Query(QStringLiteral("Q_Empresa")));
    Q_Empresa->setSql(QStringList{
        QStringLiteral("SELECT codigo_empresa,"),
        QStringLiteral("       '(' || to_char(codigo_empresa, '09') || ') ' || razao_social razao_social,"),
        QStringLiteral("       razao_social razao_social2,"),
        QStringLiteral("       uf"),
        QStringLiteral("  FROM talmo_fis.empresa"),
        QStringLiteral(" WHERE talmo.permissao_empresa(codigo_empresa) = 1"),
        QStringLiteral(" ORDER BY 2"),
    });
    DS_Empresa = add(new db::DataSource(QStringLiteral("DS_Empresa"), Q_Empresa));

    Q_Parametros = add(new db::Query(QStringLiteral("Q_Parametros")));
    Q_Parametros->setSql(QStringList{
        QStringLiteral("SELECT p.emitente_id_entidade,"),
        QStringLiteral("       p.cte_valida_cnd_remetente_de,"),
        QStringLiteral("       p.cte_valida_cnd_destinatario_de,"),
        QStringLiteral("       e.codigo_entidade,"),
        QStringLiteral("       e.nome"),
        QStringLiteral("  FROM talmo_ven.parametros p"),
        QStringLiteral("  LEFT JOIN talmo_ven.entidade e ON e.id_entidade = p.emitente_id_entidade"),
        QStringLiteral(" WHERE p.codigo_empresa = :codigo_empresa"),
    });

    SP_DESCRICAO_SITUACAO_TELAS = new db::StoredProc(QStringLiteral("SP_DESCRICAO_SITUACAO_TELAS"));
    SP_DESCRICAO_SITUACAO_TELAS->storedProcName = QStringLiteral("TALMO_FIS.PKG_CTE.DESCRICAO_SITUACAO_TELAS");
    SPDadosEntidade = new db::StoredProc(QStringLiteral("SPDadosEntidade"));
    SPDadosEntidade->storedProcName = QStringLiteral("TALMO_FIS.PKG_CTE.BUSCADADOSENTIDADE");

    Q_Observacoes = add(new db::Query(QStringLiteral("Q_Observacoes")));
    Q_Observacoes->setSql(sqlObservacoes());
    updObservacoes_ = std::make_unique<db::UpdateSql>(QStringLiteral("UPD_Observacoes"));
    UPD_Observacoes = updObservacoes_.get();
    UPD_Observacoes->modifySql = sqlUpdateObservacoes();
    Q_Observacoes->setCachedUpdates(true);
    Q_Observacoes->updateObject = UPD_Observacoes;
    Q_Observacoes->afterPost = [this](db::Dataset& ds) { Q_ObservacoesAfterPost(ds); };
    DS_Observacoes = add(new db::DataSource(QStringLiteral("DS_Observacoes"), Q_Observacoes));

    // --- tool bar: the base's buttons, then the register's own ---
    B_eDoc = new ui::SpeedButton(ToolBar1, QStringLiteral("B_eDoc"), QStringLiteral("e&Doc"));
    B_eDoc->setHint(QStringLiteral("Abrir gerenciador eDoc"));
    B_eDoc->onClick = [this] { B_PrintClick(); };
    btnCopiar = new ui::SpeedButton(ToolBar1, QStringLiteral("btnCopiar"), QStringLiteral("&Copiar"));
    btnCopiar->setHint(QStringLiteral("Copiar o CTe selecionado"));
    btnCopiar->onClick = [this] { btnCopiarClick(); };
    btnCartaCorrecaoCTe = new ui::SpeedButton(ToolBar1, QStringLiteral("btnCartaCorrecaoCTe"), QStringLiteral("Ca&rta Correção"));
    btnCartaCorrecaoCTe->setHint(QStringLiteral("Gerar Carta de Correção"));
    btnCartaCorrecaoCTe->onClick = [this] { btnCartaCorrecaoCTeClick(); };
    B_Filtro->setVisible(false);
    B_Print->setVisible(false);
    Filtro1->setVisible(false);
    Imprime1->setVisible(false);
    N2->setVisible(false);

    // --- filter panel ---
    pnlPesquisa = new ui::Panel(this, QStringLiteral("pnlPesquisa"));
    pnlPesquisa->setAlign(ui::Align::Top);
    pnlPesquisa->setBevelOuter(ui::Bevel::None);

    lblEmpresa = rotulo(pnlPesquisa, QStringLiteral("lblEmpresa"), QStringLiteral("Empresa"));
    dblEmpresa = new ui::DBLookupComboBox(pnlPesquisa, QStringLiteral("dblEmpresa"));
    dblEmpresa->setListSource(DS_Empresa);
    dblEmpresa->setKeyField(QStringLiteral("CODIGO_EMPRESA"));
    dblEmpresa->setListField(QStringLiteral("RAZAO_SOCIAL"));
    dblEmpresa->setWidth(300);
    dblEmpresa->onCloseUp = [this] { dblEmpresaCloseUp(); };
    lblEmitente = rotulo(pnlPesquisa, QStringLiteral("lblEmitente"), QStringLiteral("Emitente"));
    edtEmitente = editInteiro(pnlPesquisa, QStringLiteral("edtEmitente"), 70);
    edtEmitente->onExit = [this] { edtEmitenteExit(); };
    edtEmitente->onKeyDown = [this](int& key, ui::ShiftState shift) { edtEmitenteKeyDown(key, shift); };
    b_emitente = botaoPesquisa(pnlPesquisa, QStringLiteral("b_emitente"));
    b_emitente->onClick = [this] { b_emitenteClick(); };
    lblEmitenteNome = rotulo(pnlPesquisa, QStringLiteral("lblEmitenteNome"), QString());
    lblEmitenteNome->setWidth(280);
    pnlPesquisa->addSpace();

    pnlPesquisa->newRow();
    lblCarta = rotulo(pnlPesquisa, QStringLiteral("lblCarta"), QStringLiteral("Carta Frete"));
    edtCarta = editInteiro(pnlPesquisa, QStringLiteral("edtCarta"), 70);
    edtCarta->onExit = [this] { edtCartaExit(); };
    edtCarta->onKeyDown = [this](int& key, ui::ShiftState shift) { edtCartaKeyDown(key, shift); };
    btnCarta = botaoPesquisa(pnlPesquisa, QStringLiteral("btnCarta"));
    btnCarta->onClick = [this] { btnCartaClick(); };
    lbnCarta = rotulo(pnlPesquisa, QStringLiteral("lbnCarta"), kTodos);
    lbnCarta->setWidth(180);
    lblCTe = rotulo(pnlPesquisa, QStringLiteral("lblCTe"), QStringLiteral("CTe"));
    edtCTe = editInteiro(pnlPesquisa, QStringLiteral("edtCTe"), 70);
    edtCTe->onExit = [this] { edtCTeExit(); };
    edtCTe->onKeyDown = [this](int& key, ui::ShiftState shift) { edtCTeKeyDown(key, shift); };
    btnCTe = botaoPesquisa(pnlPesquisa, QStringLiteral("btnCTe"));
    btnCTe->onClick = [this] { btnCTeClick(); };
    lbnCTe = rotulo(pnlPesquisa, QStringLiteral("lbnCTe"), kTodos);
    lbnCTe->setWidth(320);
    pnlPesquisa->addSpace();

    pnlPesquisa->newRow();
    lblVeiculo = rotulo(pnlPesquisa, QStringLiteral("lblVeiculo"), QStringLiteral("Veículo"));
    edtVeiculo = editInteiro(pnlPesquisa, QStringLiteral("edtVeiculo"), 70);
    edtVeiculo->onExit = [this] { edtVeiculoExit(); };
    edtVeiculo->onKeyDown = [this](int& key, ui::ShiftState shift) { edtVeiculoKeyDown(key, shift); };
    btnVeiculo = botaoPesquisa(pnlPesquisa, QStringLiteral("btnVeiculo"));
    btnVeiculo->onClick = [this] { btnVeiculoClick(); };
    lbnVeiculo = rotulo(pnlPesquisa, QStringLiteral("lbnVeiculo"), kTodos);
    lbnVeiculo->setWidth(180);
    lblNotaEmbarcada = rotulo(pnlPesquisa, QStringLiteral("lblNotaEmbarcada"), QStringLiteral("Nota Embarcada"));
    edtNotaEmbarcada = editInteiro(pnlPesquisa, QStringLiteral("edtNotaEmbarcada"), 90);
    ckbPeriodo = new ui::CheckBox(pnlPesquisa, QStringLiteral("ckbPeriodo"), QStringLiteral("Periodo Emissão"));
    ckbPeriodo->onClick = [this] { ckbPeriodoClick(); };
    edtDataInicial = new ui::DateEdit(pnlPesquisa, QStringLiteral("edtDataInicial"));
    edtDataFinal = new ui::DateEdit(pnlPesquisa, QStringLiteral("edtDataFinal"));
    pnlPesquisa->addSpace();

    pnlPesquisa->newRow();
    lblSituacao = rotulo(pnlPesquisa, QStringLiteral("lblSituacao"), QStringLiteral("Situação"));
    CkbEmEmissao = new ui::CheckBox(pnlPesquisa, QStringLiteral("CkbEmEmissao"), QStringLiteral("Digitação"));
    CkbEmitidas = new ui::CheckBox(pnlPesquisa, QStringLiteral("CkbEmitidas"), QStringLiteral("Processamento"));
    CkbCancelado = new ui::CheckBox(pnlPesquisa, QStringLiteral("CkbCancelado"), QStringLiteral("Cancelado"));
    CkbDenegado = new ui::CheckBox(pnlPesquisa, QStringLiteral("CkbDenegado"), QStringLiteral("Denegado"));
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
    cxgCTeDBTableView1->addColumn(QStringLiteral("SEL"), QString(), QStringLiteral("cxgCTeDBTableView1SEL"))
        ->setCheckBox(true, 1, 0);
    const struct {
        const char* campo;
        const char* titulo;
    } colunas[] = {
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
    for (const auto& c : colunas) {
        const QString campo = QString::fromUtf8(c.campo);
        ui::GridColumn* col = cxgCTeDBTableView1->addColumn(campo, QString::fromUtf8(c.titulo),
                                                            QStringLiteral("cxgCTeDBTableView1") + campo.toUpper());
        col->setReadOnly(true);
        if (campo == QLatin1String("ID_CTE"))
            col->setVisible(false);
    }
    cxgCTeDBTableView1->onCellDblClick = [this](int, ui::GridColumn&) { cxgCTeDBTableView1CellDblClick(); };
    cxgCTeDBTableView1->onCustomDrawCell = [this](ui::CellDraw& cell) { cxgCTeDBTableView1CustomDrawCell(cell); };
    cxGridTV = nullptr;   // the register names no grid for listings

    pnlBotoesSelecao = new ui::Panel(this, QStringLiteral("pnlBotoesSelecao"));
    pnlBotoesSelecao->setAlign(ui::Align::Bottom);
    pnlBotoesSelecao->setBevelOuter(ui::Bevel::None);
    b_InverterSelecao = new ui::SpeedButton(pnlBotoesSelecao, QStringLiteral("b_InverterSelecao"), QStringLiteral("Inverter"));
    b_InverterSelecao->setHint(QStringLiteral("Inverter Seleção"));
    b_InverterSelecao->onClick = [this] { b_InverterSelecaoClick(); };
    b_DesmarcarTodos = new ui::SpeedButton(pnlBotoesSelecao, QStringLiteral("b_DesmarcarTodos"), QStringLiteral("Desmarcar"));
    b_DesmarcarTodos->setHint(QStringLiteral("Desmarcar Todos"));
    b_DesmarcarTodos->onClick = [this] { b_DesmarcarTodosClick(); };
    b_SelecionarTodos = new ui::SpeedButton(pnlBotoesSelecao, QStringLiteral("b_SelecionarTodos"), QStringLiteral("Selecionar"));
    b_SelecionarTodos->setHint(QStringLiteral("Selecionar Todos"));
    b_SelecionarTodos->onClick = [this] { b_SelecionarTodosClick(); };
    btnExportaExcel = new ui::SpeedButton(pnlBotoesSelecao, QStringLiteral("btnExportaExcel"), QStringLiteral("Exportar"));
    btnExportaExcel->setHint(QStringLiteral("Exportar"));
    btnExportaExcel->onClick = [this] { btnExportaExcelClick(); };
    pnlBotoesSelecao->addSpace();

    setSize(1100, 640);
}

TF_Cte::~TF_Cte()
{
    delete SP_DESCRICAO_SITUACAO_TELAS;
    delete SPDadosEntidade;
}

// ---- life

void TF_Cte::FormCreate()
{
    TF_EntryGrid5::FormCreate();
    v_origem = QStringLiteral("N");
    v_id_cte_retorno = 0;
    v_id_emitente_cte_retorno = 0;
    v_codigo_empresa_cte_retorno = 0;
    v_codigo_emitente_cte_retorno = 0;
    idCteSubstituido = 0;
    emProcessoSubstituicao = false;
    chaveAcessoReferenciada.clear();

    F_CteDetalhe = ui::createForm<TF_CteDetalhe>(nullptr);

    Q_Empresa->open();
    dblEmpresa->setKeyValue(frame::EmpresaAtual());
    carregaEmitentePadrao();

    db::Query mascaras;
    mascaras.setSql(QStringLiteral("select /*PRG#4370*/ mascara_cnpj, mascara_cpf from talmo.config_talmo"));
    mascaras.open();
    MASK_CNPJ = mascaras.fieldByName(QStringLiteral("mascara_cnpj")).asString();
    MASK_CPF = mascaras.fieldByName(QStringLiteral("mascara_cpf")).asString();
}

void TF_Cte::FormShow()
{
    const QDate hoje = frame::DataHoraServidor().date();
    ckbPeriodo->setChecked(true);
    edtDataInicial->setDate(hoje);
    edtDataFinal->setDate(hoje);
    TF_EntryGrid5::FormShow();
    ckbPeriodoClick();
    ajustaSituacao(CkbEmEmissao, QStringLiteral("D"));
    ajustaSituacao(CkbEmitidas, QStringLiteral("A"));
    ajustaSituacao(CkbCancelado, QStringLiteral("C"));
    ajustaSituacao(CkbDenegado, QStringLiteral("R"));
}

void TF_Cte::FormClose(ui::CloseAction& Action)
{
    TF_EntryGrid5::FormClose(Action);
    // Shown without waiting: nobody frees the register but its closing.
    if (!isModal())
        Action = ui::CloseAction::Free;
}

void TF_Cte::FormDestroy()
{
    TF_EntryGrid5::FormDestroy();
    if (F_CteDetalhe) {
        F_CteDetalhe->free();
        F_CteDetalhe = nullptr;
    }
}

void TF_Cte::ajustaSituacao(ui::CheckBox* box, const QString& situacao)
{
    db::StoredProc& sp = *SP_DESCRICAO_SITUACAO_TELAS;
    sp.prepare();
    sp.paramByName(QStringLiteral("SITUACAO")).setAsString(situacao);
    sp.paramByName(QStringLiteral("COR_LABEL")).setAsString(QString());
    sp.execProc();
    box->setCaption(sp.paramByName(QStringLiteral("SITUACAO")).asString());
    box->setFontColor(ui::colorFromName(sp.paramByName(QStringLiteral("COR_LABEL")).asString()));
}

// ---- helpers

QVariant TF_Cte::empresa() const
{
    if (!Q_Empresa->active() || Q_Empresa->isEmpty())
        return QVariant();
    return Q_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
}

qint64 TF_Cte::numero(const ui::Edit* edit)
{
    return edit->text().trimmed().toLongLong();
}

QVariant TF_Cte::idCteAtual() const
{
    if (!MainTable->active() || MainTable->isEmpty())
        return QVariant();
    return MainTable->fieldByName(QStringLiteral("ID_CTE")).value();
}

void TF_Cte::reabreLista(const QVariant& idCte)
{
    MainTable->close();
    MainTable->open();
    if (!db::isNull(idCte))
        MainTable->locate(QStringLiteral("ID_CTE"), idCte);
}

void TF_Cte::exigeEmitente()
{
    if (numero(edtEmitente) == 0)
        recusa(kInformeEmitente, ui::mtInformation);
}

void TF_Cte::carregaEmitentePadrao()
{
    Q_Parametros->close();
    Q_Parametros->paramByName(QStringLiteral("codigo_empresa")).setValue(empresa());
    Q_Parametros->open();
    if (Q_Parametros->isEmpty() || Q_Parametros->fieldByName(QStringLiteral("codigo_entidade")).isNull()) {
        edtEmitente->setText(QStringLiteral("0"));
        lblEmitenteNome->setCaption(QString());
        return;
    }
    edtEmitente->setText(Q_Parametros->fieldByName(QStringLiteral("codigo_entidade")).asString());
    lblEmitenteNome->setCaption(Q_Parametros->fieldByName(QStringLiteral("nome")).asString());
}

// ---- list

void TF_Cte::MainTableBeforeOpen(db::Dataset&)
{
    db::Params& p = MainTable->params();
    const auto dataFiltro = [](const ui::DateEdit* edit) {
        const QDate d = edit->date();
        return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
    };
    const auto marcado = [](const ui::CheckBox* box) { return QVariant(qint64(box->checked() ? 1 : 0)); };
    p.setValue(QStringLiteral("codigo_empresa"), empresa());
    p.setValue(QStringLiteral("codigo_entidade"), numero(edtEmitente));
    p.setValue(QStringLiteral("data_inicial"), dataFiltro(edtDataInicial));
    p.setValue(QStringLiteral("data_final"), dataFiltro(edtDataFinal));
    p.setValue(QStringLiteral("periodo"), marcado(ckbPeriodo));
    // one box for typing and processing
    p.setValue(QStringLiteral("digitacao"), marcado(CkbEmEmissao));
    p.setValue(QStringLiteral("processamento"), marcado(CkbEmEmissao));
    p.setValue(QStringLiteral("denegada"), marcado(CkbDenegado));
    p.setValue(QStringLiteral("cancelada"), marcado(CkbCancelado));
    p.setValue(QStringLiteral("transmitida"), marcado(CkbEmitidas));
    p.setValue(QStringLiteral("id_cte"), v_id_cte_retorno);
    p.setValue(QStringLiteral("numero_carta_frete"), numero(edtCarta));
    p.setValue(QStringLiteral("numero_documento"), numero(edtCTe));
    p.setValue(QStringLiteral("nota_embarcada"), numero(edtNotaEmbarcada));
    p.setValue(QStringLiteral("veiculo"), numero(edtVeiculo));
}

void TF_Cte::MainTableAfterOpen(db::Dataset& DataSet)
{
    TF_EntryGrid5::MainTableAfterOpen(DataSet);
    // A tick lives in the list only: it never makes a row pending, so the next save of any CTe cannot
    // write a ticked row back from the values read with the list.
    MainTable->fieldByName(QStringLiteral("SEL")).noCache = true;

    const auto formato = [this](const QString& mascara, std::initializer_list<const char*> campos) {
        for (const char* c : campos)
            MainTable->fieldByName(QLatin1String(c)).displayFormat = mascara;
    };
    formato(QStringLiteral(",0.00"),
            {"VALOR_TOTAL_CARGA", "VALOR_PRESTACAO_SERV_RECEBER", "VALOR_PRESTACAO_SERVICO_TOTAL", "ICMS_ALIQUOTA",
             "ICMS_BASE_CALCULO", "ICMS_ALIQUOTA_REDUCAO", "ICMS_VALOR", "ALIQUOTA_PIS", "ALIQUOTA_COFINS",
             "BASE_CALCULO_PIS", "CTESUB_VALOR_DOCUMENTO", "VALOR_PIS", "VALOR_COFINS"});
    formato(QStringLiteral("0.00, ;-0.00"),
            {"DIFA_ALIQUOTA_REDUCAO_UF_DEST", "DIFA_ALIQUOTA_UF_DESTINO", "DIFA_ALIQUOTA_INTERESTADUAL",
             "DIFA_PERCENTUAL_PARTILHA", "DIFA_PERCENTUAL_COMBATE_POBRE"});
    formato(QStringLiteral("0.00"),
            {"DIFA_BASE_CALC_UF_DESTINO", "DIFA_VALOR_ICMS_UF_INICIO", "DIFA_VALOR_ICMS_UF_DESTINO",
             "DIFA_VALOR_COMBATE_POBREZA"});
    for (const char* c : {"RETIRADA_CNPJ", "CTESUB_CNPJ", "CNPJ_RESPONSAVEL_CIOT"})
        MainTable->fieldByName(QLatin1String(c)).editMask = MASK_CNPJ;
    for (const char* c : {"RETIRADA_CEP", "REMETENTE_CEP", "DESTINATARIO_CEP", "TOMADOR_CEP", "RECEBEDOR_CEP",
                          "EXPEDIDOR_CEP"})
        MainTable->fieldByName(QLatin1String(c)).editMask = QStringLiteral("99999\\-999;1;_");
}

void TF_Cte::MainTableAfterInsert(db::Dataset& DataSet)
{
    const QVariant codigoEmpresa = empresa();
    const auto set = [&DataSet](const char* campo, const QVariant& valor) {
        DataSet.fieldByName(QLatin1String(campo)).setValue(valor);
    };

    // 1
    const QVariant versaoModal = frame::BuscaValorCampo(QStringLiteral("TALMO_NFE.PARAMETROS"),
                                                        QStringLiteral("VERSAO_CTE_MODAL"),
                                                        QStringLiteral("CODIGO_EMPRESA"), QString(), codigoEmpresa);
    // 2
    set("ID_CTE", v_id_cte_retorno != 0 ? v_id_cte_retorno
                                         : frame::ProximoValorSequencia(QStringLiteral("talmo_fis.sq_cte")));
    // 3
    set("CODIGO_EMPRESA", codigoEmpresa);
    set("FORMA_PAGAMENTO", 0);
    set("TIPO_SERVICO", 0);
    set("FORMA_EMISSAO", 1);
    set("TIPO_CTE", 0);
    set("TIPO_IMPRESSAO", 1);
    set("PROCESSO_EMISSAO_CTE", 0);
    set("MODELO_DOCUMENTO_FISCAL", 57);
    // 4: the server's day, at midnight
    const QDateTime emissao(frame::DataHoraServidor().date(), QTime(0, 0));
    set("DATA_EMISSAO", emissao);
    // 5
    set("SITUACAO", QStringLiteral("D"));
    for (const char* c : {"ICMS_VALOR", "ICMS_BASE_CALCULO", "ICMS_ALIQUOTA", "VALOR_TOTAL_CARGA", "TOMADOR_PAPEL",
                          "REMETENTE_TIPO_ENDERECO", "DESTINATARIO_TIPO_ENDERECO", "RECEBEDOR_TIPO_ENDERECO",
                          "TOMADOR_TIPO_ENDERECO", "EXPEDIDOR_TIPO_ENDERECO", "RETIRADA_DIFERENTE",
                          "ICMS_SIMPLES_NACIONAL"})
        set(c, 0);
    // 6
    set("USUARIO_CRIACAO", frame::UsuarioBanco());
    // 7
    set("CTESUB_CONTRIBUINTE", 1);
    set("CTESUB_CHV_CTE_EMITIDO_TOMADOR", 1);
    set("CTESUB_NAO_CONTRIBUINTE", 0);
    // 8
    set("MODAL", QStringLiteral("01"));
    set("MRODO_LOTACAO", 0);
    set("REMETENTE_MODELO_DOCUMENTO", 55);
    set("processo_emissao_cte_versao", QStringLiteral("1.0"));
    set("versao_modal", versaoModal);
    set("FORMA_EMISSAO_DESC", QStringLiteral("Normal"));
    set("situacao_descricao", QStringLiteral("Digitação"));
    // 9
    set("DATA_SAIDA", emissao);
    set("DATA_PRESTACAO_SERVICO", emissao);
    // 10
    set("DESATIVAR_VALIDACAO_CND_REMET", 0);
    set("DESATIVAR_VALIDACAO_CND_DEST", 0);
    set("ORIGEM", QStringLiteral("M"));
    set("FORMA_CALCULO_DIFAL", QStringLiteral("U"));
    // 11
    const QVariant ambiente = frame::BuscaValorCampo(QStringLiteral("TALMO_NFE.PARAMETROS"),
                                                     QStringLiteral("IDENTIFICACAO_AMBIENTE_CTE"),
                                                     QStringLiteral("CODIGO_EMPRESA"), QString(), codigoEmpresa);
    if (db::isNull(ambiente)) {
        aviso(QStringLiteral("Atenção! Não foi possível obter a Identificação Ambiente de Transmissão do CTe! "
                             "Verifique nos parâmetros de NFe/CTe."));
        DataSet.cancel();
        ui::abort();
    }
    set("TIPO_AMBIENTE", ambiente);
    // 12
    if (emProcessoSubstituicao) {
        set("TIPO_CTE", 3);
        set("CHAVE_ACESSO_REFERENCIADO", chaveAcessoReferenciada);
        set("ID_CTE_SUBSTITUIDO", idCteSubstituido);
        set("CTESUB_CH_ACESSO_CTE_ORIGINAL", DataSet.fieldByName(QStringLiteral("CHAVE_ACESSO_REFERENCIADO")).value());
        set("ORIGEM", QStringLiteral("M"));
        set("CTESUB_CH_ACESSO_CTE", DataSet.fieldByName(QStringLiteral("CHAVE_ACESSO_REFERENCIADO")).value());
    }
}

void TF_Cte::MainTableUpdateError(const db::DatabaseError& e, db::UpdateKind kind)
{
    // The modify statement touched no row: the managers or another user stored the CTe since it was read.
    if (kind == db::UpdateKind::Modify && UPD_MainTable->rowsAffected() == 0 && e.sqlState().isEmpty())
        throw db::DatabaseError(kAlteradoPorOutraEstacao);
}

void TF_Cte::Q_ObservacoesAfterPost(db::Dataset&)
{
    // Applied in the caller's transaction (the editor's save), which commits or rolls it back.
    Q_Observacoes->applyUpdates();
}

// ---- commands

void TF_Cte::B_NovoClick()
{
    TF_EntryGrid5::B_NovoClick();
    exigeEmitente();
    F_CteDetalhe->NovoRegistro(MainTable);
}

void TF_Cte::B_AlteraClick()
{
    TF_EntryGrid5::B_AlteraClick();
    exigeEmitente();
    const QVariant id = idCteAtual();
    try {
        F_CteDetalhe->AlteraRegistro(MainTable);
    } catch (...) {
        reabreLista(id);
        throw;
    }
    reabreLista(id);
}

void TF_Cte::B_ExcluiClick()
{
    TF_EntryGrid5::B_ExcluiClick();
    F_CteDetalhe->ExcluiRegistro(MainTable, true, ui::mrYes);
}

void TF_Cte::B_LocalizaClick()
{
    TF_EntryGrid5::B_LocalizaClick();
    MainTable->close();
    MainTable->open();
}

void TF_Cte::CkbEmEmissaoClick() { B_Localiza->click(); }
void TF_Cte::CkbEmitidasClick() { B_Localiza->click(); }
void TF_Cte::CkbDenegadoClick() { B_Localiza->click(); }
void TF_Cte::CkbCanceladoClick() { B_Localiza->click(); }
void TF_Cte::CkbTransmitidoClick() { B_Localiza->click(); }

void TF_Cte::ckbPeriodoClick()
{
    const bool on = ckbPeriodo->checked();
    for (ui::DateEdit* e : {edtDataInicial, edtDataFinal}) {
        e->setEnabled(on);
        e->setReadOnly(!on);
        e->setColor(ui::colorFromName(on ? QStringLiteral("clWindow") : QStringLiteral("clMenu")));
    }
}

void TF_Cte::dblEmpresaCloseUp()
{
    carregaEmitentePadrao();
}

void TF_Cte::cxgCTeDBTableView1CellDblClick()
{
    editFromGrid();
}

void TF_Cte::cxgCTeDBTableView1CustomDrawCell(ui::CellDraw& Cell)
{
    if (Cell.selected)
        return;
    const QString situacao = cxgCTeDBTableView1->rowValue(Cell.row, QStringLiteral("situacao_descricao")).toString();
    if (situacao == QLatin1String("Autorizado"))
        Cell.textColor = CkbEmitidas->fontColor();
    else if (situacao == QLatin1String("Cancelado"))
        Cell.textColor = CkbCancelado->fontColor();
    else if (situacao == QLatin1String("Denegado"))
        Cell.textColor = CkbDenegado->fontColor();
    else
        Cell.textColor = CkbEmEmissao->fontColor();
}

// ---- ticks

void TF_Cte::marcaLinhas(const std::function<QVariant(const QVariant&)>& marca)
{
    const QVariant atual = idCteAtual();
    db::Field& sel = MainTable->fieldByName(QStringLiteral("SEL"));
    MainTable->disableControls();
    try {
        const int linhas = cxgCTeDBTableView1->rowCount();
        for (int r = 0; r < linhas; ++r) {
            if (MainTable->locate(QStringLiteral("ID_CTE"), cxgCTeDBTableView1->rowValue(r, QStringLiteral("ID_CTE"))))
                sel.setValue(marca(sel.value()));
        }
        if (!db::isNull(atual))
            MainTable->locate(QStringLiteral("ID_CTE"), atual);
    } catch (...) {
        MainTable->enableControls();
        throw;
    }
    MainTable->enableControls();
}

void TF_Cte::SelecionarCTes(int selecao)
{
    const QVariant atual = idCteAtual();
    MainTable->close();
    MainTable->open();
    MainTable->first();
    if (!db::isNull(atual))
        MainTable->locate(QStringLiteral("ID_CTE"), atual);
    marcaLinhas([selecao](const QVariant&) { return QVariant(qint64(selecao)); });
}

void TF_Cte::InverterSelecaoRomaneios()
{
    marcaLinhas([](const QVariant& v) { return QVariant(qint64(v.toInt() == 1 ? 0 : 1)); });
}

void TF_Cte::b_SelecionarTodosClick() { SelecionarCTes(1); }
void TF_Cte::b_DesmarcarTodosClick() { SelecionarCTes(0); }
void TF_Cte::b_InverterSelecaoClick() { InverterSelecaoRomaneios(); }

void TF_Cte::btnExportaExcelClick()
{
    if (MainTable->active() && !MainTable->isEmpty())
        frame::ExportaGridExcel(cxgCTeDBTableView1);
}

// ---- hand-off to the electronic-document manager

void TF_Cte::fecharReabrirCTe(const QString& Operacao, int id_cte)
{
    const int fechado = frame::BuscaValorCampo(QStringLiteral("TALMO_FIS.CTE"), QStringLiteral("FECHADO"),
                                               QStringLiteral("ID_CTE"), QString(), id_cte)
                            .toInt();
    const bool fechar = fechado == 0 && Operacao == QLatin1String("F");
    const bool reabrir = fechado == 1 && Operacao == QLatin1String("R");
    if (!fechar && !reabrir)
        return;
    try {
        db::Query bloco;
        bloco.setSql(QStringLiteral("CALL PKG_CTE.FECHAR_REABRIR_CTE(p_id_cte => :p_id_cte)"));
        bloco.paramByName(QStringLiteral("p_id_cte")).setAsInteger(id_cte);
        bloco.execSql();
    } catch (const db::DatabaseError& e) {
        throw db::DatabaseError(QStringLiteral("Problemas ao Fechar CTe!") + QLatin1Char('\r') + e.message(),
                                e.sqlState(), e.detail());
    }
}

void TF_Cte::B_PrintClick()
{
    TF_EntryGrid5::B_PrintClick();
    const QString emitente = edtEmitente->text().trimmed();
    if (emitente.isEmpty() || emitente == QLatin1String("0")) {
        aviso(QStringLiteral("É obrigatório escolher o emitente antes de gerenciar a transmissão do cte!"));
        edtEmitente->setFocus();
        ui::abort();
    }

    const QVariant atual = idCteAtual();
    edoc::IImplementsEdocRef gerenciador;
    try {
        frame::LimpaClausulaIn(kListaCteEdoc);
        if (MainTable->state() == db::DatasetState::Edit || MainTable->state() == db::DatasetState::Insert)
            MainTable->post();
        const int linhas = cxgCTeDBTableView1->rowCount();
        for (int r = 0; r < linhas; ++r) {
            if (cxgCTeDBTableView1->rowValue(r, QStringLiteral("SEL")).toInt() != 1)
                continue;
            const QVariant id = cxgCTeDBTableView1->rowValue(r, QStringLiteral("ID_CTE"));
            frame::InsereClausulaIn(kListaCteEdoc, id);
            // the ticked row's own state decides, not the current row's
            const QVariant situacao = cxgCTeDBTableView1->rowValue(r, QStringLiteral("SITUACAO"));
            const bool digitacao = db::isNull(situacao) || situacao.toString() == QLatin1String("D");
            if (digitacao && cxgCTeDBTableView1->rowValue(r, QStringLiteral("FECHADO")).toInt() == 0)
                fecharReabrirCTe(QStringLiteral("F"), int(id.toLongLong()));
        }
        if (linhas == 0) {
            informacao(QStringLiteral("Por favor selecione um CTe para continuar!"));
            ui::abort();
        }
        gerenciador = edoc::criarGerenciadorEdoc(empresa().toDouble());
        gerenciador->fncSetEmitenteCTe(double(numero(edtEmitente)));
        gerenciador->gerenciarCTe();
    } catch (...) {
        gerenciador.reset();
        reabreLista(atual);
        throw;
    }
    gerenciador.reset();
    reabreLista(atual);
}

// ---- copy, correction letters, XML import

void TF_Cte::btnCopiarClick()
{
    exigeEmitente();
    const QVariant atual = idCteAtual();
    CteCopiarDialog* dialogo = cteCopiarCreation().create(this);
    try {
        // the copy's queries take the emitter entity's id, not the code typed in the filter
        const QVariant idEmitente = frame::BuscaValorCampo(QStringLiteral("TALMO_VEN.ENTIDADE"),
                                                           QStringLiteral("ID_ENTIDADE"),
                                                           QStringLiteral("CODIGO_ENTIDADE"), QString(),
                                                           numero(edtEmitente));
        db::Query& dados = *dialogo->Q_DadosCte;
        dados.close();
        dados.params().setValue(QStringLiteral("ID_CTE"), atual);
        dados.params().setValue(QStringLiteral("EMPRESA"), empresa());
        dados.params().setValue(QStringLiteral("EMITENTE"), idEmitente);
        dados.open();
        dialogo->edtCTe->setText(MainTable->active() && !MainTable->isEmpty()
                                     ? MainTable->fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString()
                                     : QString());
        dialogo->window().showModal();
    } catch (...) {
        dialogo->window().free();
        reabreLista(atual);
        throw;
    }
    dialogo->window().free();
    reabreLista(atual);
}

void TF_Cte::btnCartaCorrecaoCTeClick()
{
    exigeEmitente();
    const QVariant atual = idCteAtual();
    {
        db::Query viagem;
        viagem.setSql(QStringList{
            QStringLiteral("SELECT count(*) qtde"),
            QStringLiteral("  FROM talmo_fis.cte_viagem_pedido vp"),
            QStringLiteral("  JOIN talmo_fis.cte_viagem v ON v.id_cte_viagem = vp.id_cte_viagem"),
            QStringLiteral(" WHERE vp.id_cte = :id_cte"),
            QStringLiteral("   AND EXISTS (SELECT 1 FROM talmo_fis.cte_viagem_pedido outro"),
            QStringLiteral("                WHERE outro.id_cte_viagem = v.id_cte_viagem"),
            QStringLiteral("                  AND outro.id_cte <> vp.id_cte)"),
        });
        viagem.paramByName(QStringLiteral("id_cte")).setValue(atual);
        viagem.open();
        if (viagem.fieldByName(QStringLiteral("qtde")).asInteger() > 0)
            recusa(QStringLiteral("Atenção! Operação não permitida! O CTe está vinculado a uma Viagem que possui "
                                  "outros CTe´s vinculados."));
    }
    CartaCorrecaoEletronicaCTeWindow* carta = cartaCorrecaoEletronicaCTeCreation().create();
    try {
        carta->SetParametroMensageiro(edoc::lerMensageiro(int(empresa().toLongLong())));
        short qtdeCCe = 0;
        carta->gerenciarCCE(int(atual.toLongLong()), qtdeCCe);
    } catch (...) {
        carta->window().free();
        reabreLista(atual);
        throw;
    }
    carta->window().free();
    reabreLista(atual);
}

void TF_Cte::btnImportarXMLClick()
{
    F_CteImportarArquivoXML = cteImportarArquivoXMLCreation().create();
    CteImportarArquivoXMLWindow* janela = F_CteImportarArquivoXML;
    const auto libera = [janela] {
        F_CteImportarArquivoXML = nullptr;
        janela->window().free();
    };
    try {
        janela->v_codigo_empresa = empresa().toDouble();
        janela->window().showModal();
        B_LocalizaClick();
    } catch (...) {
        libera();
        throw;
    }
    libera();
}

// ---- filter look-ups

void TF_Cte::ApertaF3(int Key, ui::SpeedButton* btnPesquisa)
{
    if (Key == ui::VK_F3 && btnPesquisa && btnPesquisa->onClick)
        btnPesquisa->onClick();
}

void TF_Cte::edtEmitenteKeyDown(int& Key, ui::ShiftState) { ApertaF3(Key, b_emitente); }
void TF_Cte::edtCartaKeyDown(int& Key, ui::ShiftState) { ApertaF3(Key, btnCarta); }
void TF_Cte::edtCTeKeyDown(int& Key, ui::ShiftState) { ApertaF3(Key, btnCTe); }
void TF_Cte::edtVeiculoKeyDown(int& Key, ui::ShiftState) { ApertaF3(Key, btnVeiculo); }

void TF_Cte::b_emitenteClick()
{
    const QVariant codigo = pesquisa(QStringList{
        QStringLiteral("SELECT E.CODIGO_ENTIDADE \"Código\","),
        QStringLiteral("       E.NOME \"Razão Social\","),
        QStringLiteral("       E.CPF_CNPJ \"CNPJ\","),
        QStringLiteral("       E.FANTASIA \"Fantasia\""),
        QStringLiteral("  FROM TALMO_VEN.V_ENTIDADE E"),
        QStringLiteral("  JOIN TALMO_VEN.TRANSPORTADORA T ON T.ID_ENTIDADE = E.ID_ENTIDADE"),
        QStringLiteral(" WHERE T.GERAR_CONHECIMENTO_TRANSPORTE = 1"),
    }.join(QLatin1Char('\n')), 2, 1);
    if (db::isNull(codigo))
        return;
    edtEmitente->setText(codigo.toString());
    edtEmitente->setFocus();
    edtEmitenteExit();
}

void TF_Cte::edtEmitenteExit()
{
    const qint64 codigo = numero(edtEmitente);
    if (codigo == 0)
        return;
    const QVariant nome = frame::BuscaValorCampo(
        QStringLiteral("TALMO_VEN.ENTIDADE ETD, TALMO_VEN.TRANSPORTADORA TR"), QStringLiteral("ETD.NOME"),
        QStringLiteral("ETD.CODIGO_ENTIDADE"),
        QStringLiteral("ETD.ID_ENTIDADE = TR.ID_ENTIDADE AND TR.GERAR_CONHECIMENTO_TRANSPORTE = 1"), codigo);
    if (db::isNull(nome)) {
        lblEmitenteNome->setCaption(QString());
        return;
    }
    lblEmitenteNome->setCaption(nome.toString());
    const double id = frame::BuscaValorCampo(QStringLiteral("TALMO_VEN.ENTIDADE"), QStringLiteral("ID_ENTIDADE"),
                                             QStringLiteral("CODIGO_ENTIDADE"), QString(), codigo)
                          .toDouble();
    if (id != 0 && frame::EntidadeAtiva(id) == 0) {
        ui::messageDlg(QStringLiteral("Atenção! Esse Emitente encontra-se inativado no Sistema. Verificar o "
                                      "Cadastro de Entidades! "),
                       ui::mtError, ui::mbOK);
        edtEmitente->setFocus();
        ui::abort();
    }
}

void TF_Cte::exitLookup(ui::Edit* edit, ui::Label* label, const QStringList& sql,
                        const std::function<void(db::Query&)>& bind, const QString& avisoNaoEncontrado,
                        const std::function<QString(db::Query&)>& texto)
{
    const qint64 valor = numero(edit);
    if (valor == 0) {
        label->setCaption(kTodos);
        return;
    }
    db::Query q;
    q.setSql(sql);
    bind(q);
    q.open();
    if (q.isEmpty()) {
        aviso(avisoNaoEncontrado);
        label->setCaption(kTodos);
        edit->setFocus();
        ui::abort();
    }
    label->setCaption(texto(q));
}

void TF_Cte::pesquisaFiltro(ui::SpeedButton* botao, ui::Edit* edit, const QStringList& sql, int campoPadrao,
                            void (TF_Cte::*saida)())
{
    if (!botao->enabled())
        return;
    edit->setFocus();
    const QVariant valor = pesquisa(sql.join(QLatin1Char('\n')), campoPadrao, 3);
    if (!db::isNull(valor))
        edit->setText(valor.toString());
    else if (edit->text().trimmed().isEmpty())
        edit->clear();
    (this->*saida)();
}

void TF_Cte::btnCartaClick()
{
    pesquisaFiltro(btnCarta, edtCarta,
                   {
                       QStringLiteral("SELECT CF.NUMERO_CARTA_FRETE \"Carta Frete\","),
                       QStringLiteral("       C.NUMERO_DOCUMENTO \"Número Documento\","),
                       QStringLiteral("       E.NOME \"Sub-Contratado\""),
                       QStringLiteral("  FROM TALMO_FIS.CTE_CARTA_FRETE CF"),
                       QStringLiteral("  JOIN TALMO_FIS.CTE C ON C.ID_CTE = CF.ID_CTE"),
                       QStringLiteral("  LEFT JOIN TALMO_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.SUBCONTRATADO_ID_ENTIDADE"),
                   },
                   1, &TF_Cte::edtCartaExit);
}

void TF_Cte::edtCartaExit()
{
    exitLookup(edtCarta, lbnCarta,
               {
                   QStringLiteral("SELECT E.NOME"),
                   QStringLiteral("  FROM TALMO_FIS.CTE_CARTA_FRETE CF"),
                   QStringLiteral("  JOIN TALMO_FIS.CTE C ON C.ID_CTE = CF.ID_CTE"),
                   QStringLiteral("  LEFT JOIN TALMO_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.SUBCONTRATADO_ID_ENTIDADE"),
                   QStringLiteral(" WHERE CF.NUMERO_CARTA_FRETE = :numero_carta_frete"),
               },
               [this](db::Query& q) { q.paramByName(QStringLiteral("numero_carta_frete")).setAsInteger(numero(edtCarta)); },
               QStringLiteral("Carta Frete invalida ou não embarcada."),
               [](db::Query& q) { return q.field(0).asString(); });
}

void TF_Cte::btnCTeClick()
{
    edtCTe->setFocus();
    QStringList sql{
        QStringLiteral("SELECT C.NUMERO_DOCUMENTO \"Número\","),
        QStringLiteral("       C.SERIE \"Série\","),
        QStringLiteral("       C.ID_CTE \"Chave\","),
        QStringLiteral("       C.CHAVE_ACESSO \"Chave Acesso\","),
        QStringLiteral("       ") + kTomadorEntidade + QStringLiteral(" \"Tomador\""),
        QStringLiteral("  FROM TALMO_FIS.CTE C"),
    };
    sql << kJuncoesPartes;
    db::Params parametros;
    const qint64 codigoEmpresa = empresa().toLongLong();
    if (codigoEmpresa > 0) {
        sql << QStringLiteral(" WHERE C.CODIGO_EMPRESA = :CODIGO_EMPRESA");
        db::Param p(QStringLiteral("CODIGO_EMPRESA"));
        p.setAsInteger(codigoEmpresa);
        parametros.add(p);
    }
    sql << QStringLiteral(" ORDER BY C.ID_CTE DESC");
    const QVariant valor = pesquisa(sql.join(QLatin1Char('\n')), 1, 3, &parametros);
    if (!db::isNull(valor))
        edtCTe->setText(valor.toString());
    edtCTeExit();
}

void TF_Cte::edtCTeExit()
{
    const qint64 codigoEmpresa = empresa().toLongLong();
    QStringList sql{
        QStringLiteral("SELECT C.SERIE, C.ID_CTE, ") + kTomadorEntidade + QStringLiteral(" TOMADOR"),
        QStringLiteral("  FROM TALMO_FIS.CTE C"),
    };
    sql << kJuncoesPartes;
    sql << QStringLiteral(" WHERE C.NUMERO_DOCUMENTO = :numero_documento");
    if (codigoEmpresa > 0)
        sql << QStringLiteral("   AND C.CODIGO_EMPRESA = :codigo_empresa");
    sql << QStringLiteral(" ORDER BY C.ID_CTE");
    exitLookup(edtCTe, lbnCTe, sql,
               [this, codigoEmpresa](db::Query& q) {
                   q.paramByName(QStringLiteral("numero_documento")).setAsInteger(numero(edtCTe));
                   if (codigoEmpresa > 0)
                       q.paramByName(QStringLiteral("codigo_empresa")).setAsInteger(codigoEmpresa);
               },
               QStringLiteral("CTe inválido ou não cadastrado."),
               [](db::Query& q) {
                   return QStringLiteral("Série: ") + q.fieldByName(QStringLiteral("SERIE")).asString() +
                          QStringLiteral(" -  Chave: ") + q.fieldByName(QStringLiteral("ID_CTE")).asString() +
                          QStringLiteral(" -  Tomador: ") + q.fieldByName(QStringLiteral("TOMADOR")).asString();
               });
}

void TF_Cte::btnVeiculoClick()
{
    pesquisaFiltro(btnVeiculo, edtVeiculo,
                   {
                       QStringLiteral("SELECT DISTINCT EQ.CODIGO_EQUIPAMENTO \"Código\","),
                       QStringLiteral("       SUBSTR(TALMO_FRO.DESCRICAO_EQUIPAMENTO(EQ.CODIGO_EQUIPAMENTO), 1, 30) \"Descrição\","),
                       QStringLiteral("       REPLACE(EQ.NUMERO_PLACA, '-', ' ') \"Placa\""),
                       QStringLiteral("  FROM TALMO_FRO.EQUIPAMENTO EQ"),
                       QStringLiteral("  LEFT JOIN TALMO_VEN.PARAMETRO_EQUIPAMENTO PE ON PE.CODIGO_EQUIPAMENTO = EQ.CODIGO_EQUIPAMENTO"),
                       QStringLiteral("  LEFT JOIN TALMO_RH.V_FUNCIONARIO_ATIVO MOT ON MOT.CODIGO_FUNCIONARIO = PE.CODIGO_MOTORISTA"),
                       QStringLiteral(" ORDER BY 1"),
                   },
                   3, &TF_Cte::edtVeiculoExit);
}

void TF_Cte::edtVeiculoExit()
{
    exitLookup(edtVeiculo, lbnVeiculo,
               {
                   QStringLiteral("SELECT REPLACE(EQ.NUMERO_PLACA, '-', ' ') PLACA"),
                   QStringLiteral("  FROM TALMO_FRO.EQUIPAMENTO EQ"),
                   QStringLiteral(" WHERE EQ.CODIGO_EQUIPAMENTO = :codigo_equipamento"),
               },
               [this](db::Query& q) { q.paramByName(QStringLiteral("codigo_equipamento")).setAsInteger(numero(edtVeiculo)); },
               QStringLiteral("Veículo inválido ou não cadastrado."),
               [](db::Query& q) { return q.field(0).asString(); });
}

// ---- routines the editor and its dialogs use

void TF_Cte::btnPesquisa(const QString& SQL, ui::DBEdit* DBEdit, bool ExecOnExit)
{
    const QVariant valor = pesquisa(SQL, 2, 3);
    if (DBEdit->canFocus())
        DBEdit->setFocus();
    if (db::isNull(valor))
        return;
    gravaCampo(*DBEdit, valor);
    if (ExecOnExit && DBEdit->onExit)
        DBEdit->onExit();
}

void TF_Cte::DBEditOnExit(const QString& tabela, const QString& campo, const QString& vSQL, ui::DBText* DBText,
                          const QVariant& valor, const QString& criterio, const QString& chave)
{
    if (db::isNull(valor) || valor.toString().isEmpty()) {
        gravaCampo(*DBText, QVariant());
        return;
    }
    QVariant resultado;
    if (!vSQL.isEmpty()) {
        db::Query q;
        q.setSql(vSQL);
        q.params().setValue(chave, valor);
        q.open();
        if (!q.isEmpty())
            resultado = q.fieldByName(campo).value();
    } else {
        resultado = frame::BuscaValorCampo(tabela, campo, chave, criterio, valor);
    }
    gravaCampo(*DBText, db::isNull(resultado) ? QVariant() : resultado);
}

// ---- return-CTe operations

double TF_Cte::gerarIdCTeRetorno()
{
    return frame::ProximoValorSequencia(QStringLiteral("talmo_fis.sq_cte"));
}

void TF_Cte::setCodigoEmpresa(double p_codigo_empresa)
{
    v_codigo_empresa_cte_retorno = p_codigo_empresa;
    Q_Empresa->close();
    Q_Empresa->open();
    dblEmpresa->setKeyValue(qint64(p_codigo_empresa));
    carregaEmitentePadrao();
}

void TF_Cte::abrirCTeRetorno(double p_codigo_empresa, double p_id_emitente, double p_id_cte)
{
    v_id_cte_retorno = p_id_cte;
    v_id_emitente_cte_retorno = p_id_emitente;
    setCodigoEmpresa(p_codigo_empresa);
    const QDate hoje = frame::DataHoraServidor().date();
    edtDataInicial->setDate(hoje);
    edtDataFinal->setDate(hoje);
    if (v_codigo_emitente_cte_retorno != 0)
        edtEmitente->setText(QString::number(qint64(v_codigo_emitente_cte_retorno)));
    reabreLista(idCteAtual());
    if (!MainTable->isEmpty())
        B_Altera->click();
    else
        B_Novo->click();
}

void TF_Cte::setarSubstituto(const QString& chaveAcesso, double p_idCteSubstituido, double p_codigo_empresa,
                             double p_id_emitente, double p_id_cte)
{
    v_id_cte_retorno = p_id_cte;
    v_id_emitente_cte_retorno = p_id_emitente;
    setCodigoEmpresa(p_codigo_empresa);
    if (v_codigo_emitente_cte_retorno != 0)
        edtEmitente->setText(QString::number(qint64(v_codigo_emitente_cte_retorno)));
    reabreLista(idCteAtual());
    v_origem = QStringLiteral("S");
    emProcessoSubstituicao = true;
    chaveAcessoReferenciada = chaveAcesso;
    idCteSubstituido = p_idCteSubstituido;
    B_Novo->click();
}

void TF_Cte::setarDadosRecebedor(int p_codigo_entidade)
{
    setarDadosParte(p_codigo_entidade, QStringLiteral("RECEBEDOR_"), QStringLiteral("Recebedor"));
}

void TF_Cte::setarDadosExpedidor(int p_codigo_entidade)
{
    setarDadosParte(p_codigo_entidade, QStringLiteral("EXPEDIDOR_"), QStringLiteral("Expedidor"));
}

void TF_Cte::setarDadosParte(int p_codigo_entidade, const QString& prefixo, const QString& papel)
{
    // column suffix → output parameter of the party-data procedure
    static const struct {
        const char* coluna;
        const char* parametro;
    } mapa[] = {
        {"ID_ENTIDADE", "P_IDENTIDADE"}, {"CNPJ", "p_cnpj"}, {"CPF", "p_cpf"},
        {"INSCRICAO_ESTADUAL", "P_INSCRICAO"}, {"RAZAO_SOCIAL", "P_RAZAOSOCIAL"}, {"FONE", "P_FONE"},
        {"ENDERECO", "P_endereco"}, {"NUMERO", "P_numero"}, {"COMPLEMENTO", "P_complemento"},
        {"CIDADE", "P_NOMECIDADE"}, {"CIDADE_CODIGO_IBGE", "P_CIDADE_IBGE"}, {"CEP", "P_CEP"},
        {"PAIS", "P_NOME_PAIS"}, {"PAIS_CODIGO_IBGE", "P_PAIS_IBGE"}, {"BAIRRO", "P_BAIRRO"}, {"UF", "P_UF"},
    };
    const auto coluna = [this, &prefixo](const char* sufixo) -> db::Field& {
        return MainTable->fieldByName(prefixo + QLatin1String(sufixo));
    };
    if (MainTable->state() == db::DatasetState::Browse)
        MainTable->edit();
    if (p_codigo_entidade == 0) {
        for (const auto& m : mapa)
            coluna(m.coluna).clear();
        return;
    }
    const QVariant id = frame::BuscaValorCampo(QStringLiteral("TALMO_VEN.ENTIDADE"), QStringLiteral("ID_ENTIDADE"),
                                               QStringLiteral("CODIGO_ENTIDADE"), QString(), p_codigo_entidade);
    if (db::isNull(id))
        recusa(QStringLiteral("Atenção! %1 não localizado com o código informado! Verifique").arg(papel));

    db::StoredProc& sp = *SPDadosEntidade;
    sp.prepare();
    for (db::Param& p : sp.params().items())
        p.clear();
    sp.paramByName(QStringLiteral("p_identidade")).setAsFloat(id.toDouble());
    sp.paramByName(QStringLiteral("p_tipo_endereco")).setAsFloat(0);
    sp.execProc();
    for (const auto& m : mapa) {
        const db::Param& p = sp.paramByName(QLatin1String(m.parametro));
        if (QLatin1String(m.coluna) == QLatin1String("FONE")) {
            const qint64 fone = p.asString().trimmed().toLongLong();
            if (fone != 0)
                coluna(m.coluna).setValue(QString::number(fone));
            else
                coluna(m.coluna).clear();
            continue;
        }
        coluna(m.coluna).setValue(p.value());
    }
}

} // namespace cte
