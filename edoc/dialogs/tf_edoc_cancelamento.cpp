/*
 * Asks for the justification and motive of a cancellation and, for orders shipped with the reader,
 * for a closed receipt or a destination order that takes over the expedition. FormShow reads the
 * selected notes through lista() and decides between single edits and the grid; layoutMotivo and
 * controlesTransferencia then follow the motive. Transfers run while the window is open, so
 * leaving without OK undoes them through onCloseQuery. B_OKClick checks, collects the values,
 * delivers them through devolverConfirmacao and sets vConfirma before closing. The two derived
 * classes supply the queries and the way of delivery: a callback or the server manager.
 */
#include "edoc/dialogs/tf_edoc_cancelamento.h"
#include "edoc/api/server_manager.h"
#include "edoc/dialogs/dialogos_texto.h"
#include "edoc/dialogs/pedido_expedicao.h"
#include "edoc/api/transferencia_expedicao.h"
#include "frame/bases/lookup_field.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/types.h"
#include "platform/ui/abort.h"
#include "platform/ui/check_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/custom_grid.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/group_box.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/memo.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/radio_button.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/tool_bar.h"
#include <QScopeGuard>
#include <stdexcept>

namespace edoc {

namespace {

// Used both as the radio buttons' captions and, in quotes, in the refusals of B_OKClick, so the
// message names the motive as the user sees it.
const QString kDesistencia = QStringLiteral("Desistência da Venda");
const QString kNovoFaturamento = QStringLiteral("Novo Faturamento");

// Does not return: ui::abort ends the running handler, so the code behind a call can take the
// check as passed.
[[noreturn]] void avisarEParar(const QString& texto)
{
    ui::messageDlg(texto, ui::mtWarning, ui::mbOK);
    ui::abort();
}

// An empty edit counts as 0 and text that is no whole number throws, so a caller meets a wrong
// entry as an exception, not as a value.
int inteiro(const ui::Edit* edit) { return int(numeroPedidoEdit(edit)); }

int inteiro(const db::Query& q, const char* coluna) { return int(q.fieldByName(QLatin1String(coluna)).asInteger()); }

ui::Panel* painel(ui::Control* pai, const char* nome)
{
    auto* p = new ui::Panel(pai, QLatin1String(nome));
    p->setAlign(ui::Align::Top);
    p->setBevelOuter(ui::Bevel::None);
    p->setMargins(4);
    return p;
}

// Closed receipts of the note that came back from an order shipped with the reader.
const char* const kRecepcoesEncerradas = R"sql(
          FROM TALMO_VEN.RECEPCAO_PRODUTO RP
         WHERE RP.TIPO_RECEPCAO = 'N'
           AND RP.DATA_ENCERRAMENTO IS NOT NULL
           AND RP.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND EXISTS (SELECT 1 FROM TALMO_VEN.ITEM_RECEPCAO_PRODUTO IRP
                        WHERE IRP.ID_RECEPCAO_PRODUTO = RP.ID_RECEPCAO_PRODUTO)
           AND EXISTS (SELECT 1
                         FROM TALMO_MAT.NOTA_SAIDA N
                        WHERE N.SEQUENCIAL_NOTA_SAIDA = RP.SEQUENCIAL_NOTA_SAIDA
                          AND N.SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA
                          AND EXISTS (SELECT 1 FROM TALMO_VEN.ITEM_PEDIDO IP
                                       WHERE IP.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO
                                         AND IP.MODO_EXPEDICAO = 'L'))
)sql";

} // namespace

// What verificarPedido finds about a destination: total counts matching orders, expedido is the
// romaneio's flag, expedidoPedido counts item lines with lots in the other orders of that
// romaneio, and expedidoPedidoAtual those of the order itself. The field order is that of the
// braces verificarPedido returns.
struct TF_eDocCancelamentoBase::Verificacao {
    int total = 0, expedido = 0, expedidoPedido = 0, expedidoPedidoAtual = 0;
};

// Builds the controls and connects their handlers without reading data. lista() belongs to the
// derived class, which does not exist yet while this constructor runs, so what depends on the
// selected notes waits for FormShow.
TF_eDocCancelamentoBase::TF_eDocCancelamentoBase(ui::Form* owner, const QString& name)
    : frame::TF_Single_Form5(owner, name)
{
    setCaption(QStringLiteral("Cancelamento"));
    B_OK = new ui::SpeedButton(ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_OK->setHint(QStringLiteral("Confirma os dados"));
    B_OK->onClick = [this] { B_OKClick(); };
    B_Sair->setHint(QStringLiteral("Fecha a tela"));
    // "&OK" stands before "&Sair".
    B_Sair->setParent(nullptr);
    // The inherited button is older than B_OK; taking it out of the bar and putting it back places
    // it behind.
    B_Sair->setParent(ToolBar1);
    ToolBar1->childAdded(B_Sair);
    B_Sair->show();
    DS_NFeSelecionada = add(new db::DataSource(QStringLiteral("DS_NFeSelecionada")));

    auto* pnlJustificativa = painel(this, "pnlJustificativa");
    lblJustificativa = new ui::Label(pnlJustificativa, QStringLiteral("lblJustificativa"), QStringLiteral("Justificativa"));
    pnlJustificativa->newRow();
    MemoJustificativaCancelamento = new ui::Memo(pnlJustificativa, QStringLiteral("MemoJustificativaCancelamento"));
    // This limit counts the text as typed, while the minimum is counted on the folded text of
    // justificativaDobrada.
    MemoJustificativaCancelamento->setMaxLength(kMaximoJustificativa);
    MemoJustificativaCancelamento->setSize(520, 80);
    lblJustificativa->setFocusControl(MemoJustificativaCancelamento);

    pnlMotivoCancelamento = painel(this, "pnlMotivoCancelamento");
    new ui::Label(pnlMotivoCancelamento, QStringLiteral("lblMotivo"), QStringLiteral("Motivo"));
    rdbDesistenciaVenda = new ui::RadioButton(pnlMotivoCancelamento, QStringLiteral("rdbDesistenciaVenda"), kDesistencia);
    rdbNovoFaturamento = new ui::RadioButton(pnlMotivoCancelamento, QStringLiteral("rdbNovoFaturamento"), kNovoFaturamento);
    // Chosen before the click handlers are connected, so the first choice cannot start
    // rdbDesistenciaVendaClick, which needs lista().
    rdbDesistenciaVenda->setChecked(true);
    pnlMotivoCancelamento->addSpace();
    rdbDesistenciaVenda->onClick = [this] { rdbDesistenciaVendaClick(); };
    rdbNovoFaturamento->onClick = [this] { rdbNovoFaturamentoClick(); };

    pnlRecepcaoFisica = painel(this, "pnlRecepcaoFisica");
    new ui::Label(pnlRecepcaoFisica, QStringLiteral("lblRecepcaoFisica"), QStringLiteral("Recepção Física"));
    edtRecepcaoFisica = new ui::Edit(pnlRecepcaoFisica, QStringLiteral("edtRecepcaoFisica"));
    edtRecepcaoFisica->setWidth(100);
    spBtnPesquisaRecepFisica = new ui::SpeedButton(pnlRecepcaoFisica, QStringLiteral("spBtnPesquisaRecepFisica"),
                                                   QStringLiteral("..."));
    pnlRecepcaoFisica->addSpace();
    edtRecepcaoFisica->onExit = [this] { edtRecepcaoFisicaExit(); };
    // F3 follows the button's state; otherwise the key would open a search that the current motive
    // has switched off.
    edtRecepcaoFisica->onKeyDown = [this](int& key, ui::ShiftState) {
        if (spBtnPesquisaRecepFisica->enabled())
            frame::runSearchOnF3(key, spBtnPesquisaRecepFisica);
    };
    spBtnPesquisaRecepFisica->onClick = [this] { spBtnPesquisaRecepFisicaClick(); };

    pnlPedidoDestino = painel(this, "pnlPedidoDestino");
    new ui::Label(pnlPedidoDestino, QStringLiteral("lblPedidoDestino"), QStringLiteral("Pedido Destino"));
    edtPedidoDestino = new ui::Edit(pnlPedidoDestino, QStringLiteral("edtPedidoDestino"));
    edtPedidoDestino->setWidth(100);
    spBtnPesquisaPedidoDestino = new ui::SpeedButton(pnlPedidoDestino, QStringLiteral("spBtnPesquisaPedidoDestino"),
                                                     QStringLiteral("..."));
    btnTranferenciaExpedicao = new ui::SpeedButton(pnlPedidoDestino, QStringLiteral("btnTranferenciaExpedicao"),
                                                   QStringLiteral("Transferir Expedição"));
    btnTranferenciaExpedicao->setHint(QStringLiteral("Transferir Expedição do Pedido Origem para o Pedido Destino"));
    pnlPedidoDestino->addSpace();
    edtPedidoDestino->onExit = [this] { edtPedidoDestinoExit(); };
    edtPedidoDestino->onKeyDown = [this](int& key, ui::ShiftState) {
        if (spBtnPesquisaPedidoDestino->enabled())
            frame::runSearchOnF3(key, spBtnPesquisaPedidoDestino);
    };
    spBtnPesquisaPedidoDestino->onClick = [this] { spBtnPesquisaPedidoDestinoClick(); };
    btnTranferenciaExpedicao->onClick = [this] { btnTranferenciaExpedicaoClick(); };

    pnlRealizouTransferencia = painel(this, "pnlRealizouTransferencia");
    ckbRealizaTransferencia = new ui::CheckBox(pnlRealizouTransferencia, QStringLiteral("ckbRealizaTransferencia"),
                                               QStringLiteral("Realizou Transferência dos Produtos Expedidos"));
    // The user cannot tick it: btnTranferenciaExpedicaoClick sets it from the transfer's result,
    // and B_OKClick relies on that to tell whether items are left.
    ckbRealizaTransferencia->setEnabled(false);

    pnlDocumentosItensLeitor = painel(this, "pnlDocumentosItensLeitor");
    pnlDocumentosItensLeitor->setAlign(ui::Align::Client);
    grpDocumentosItensLeitor = new ui::GroupBox(pnlDocumentosItensLeitor, QStringLiteral("grpDocumentosItensLeitor"),
                                                QStringLiteral(" Documentos com Leitor "));
    grpDocumentosItensLeitor->setAlign(ui::Align::Client);
    cxGridDocumentos = new ui::GridView(grpDocumentosItensLeitor, QStringLiteral("cxGridDocumentos"));
    cxGridDocumentos->setAlign(ui::Align::Client);
    cxGridDocumentos->setDataSource(DS_NFeSelecionada);
    cxGridDocumentos->setMultiSelect(true);
    colDocumento = cxGridDocumentos->addColumn(QStringLiteral("numero_documento"), QStringLiteral("Documento"),
                                               QStringLiteral("colDocumento"));
    colDocumento->setReadOnly(true);
    colRecepcaoFisica = cxGridDocumentos->addColumn(QStringLiteral("id_recepcao_produto"), QStringLiteral("Recepção Física"),
                                                    QStringLiteral("colRecepcaoFisica"));
    colPedidoDestino = cxGridDocumentos->addColumn(QStringLiteral("sequencial_pedido_destino"),
                                                   QStringLiteral("Pedido Destino"), QStringLiteral("colPedidoDestino"));
    colTransferencia = cxGridDocumentos->addColumn(QStringLiteral("finalizada_tranferencia_pedido"),
                                                   QStringLiteral("Transferência Expedição"),
                                                   QStringLiteral("colTransferencia"));
    // The two values match what botaoTransferenciaGrid writes: 1 for a finished transfer, 0 for
    // one with items left.
    colTransferencia->setCheckBox(true, 1, 0);
    colTransferencia->setReadOnly(true);
    colTransferencia->setWidth(150);
    // The button cell of a row: a double click transfers that row's expedition.
    colBotaoTransferencia = cxGridDocumentos->addColumn(QString(), QStringLiteral(" "),
                                                        QStringLiteral("colBotaoTransferencia"));
    colBotaoTransferencia->setWidth(30);
    // This column is bound to no field, so its text has to be supplied while drawing.
    cxGridDocumentos->onCustomDrawCell = [this](ui::CellDraw& cell) {
        if (cell.column == colBotaoTransferencia)
            cell.text = QStringLiteral("...");
    };
    // Double clicks stand in for cell buttons: each of the three columns leads to its own search
    // or transfer, and the others do nothing.
    cxGridDocumentos->onCellDblClick = [this](int, ui::GridColumn& c) {
        if (&c == colRecepcaoFisica)
            botaoRecepcaoGrid();
        else if (&c == colPedidoDestino)
            botaoPedidoDestinoGrid();
        else if (&c == colBotaoTransferencia)
            botaoTransferenciaGrid();
    };
    cxGridDocumentos->onKeyDown = [this](int& key, ui::ShiftState) { gridKeyDown(key); };
    cxGridDocumentos->onFocusedRowChanged = [this] { gridFocusedRowChanged(); };

    // After a confirmed OK vConfirma is set, and desfazerTransferencias then answers true without
    // undoing, so the window may close.
    onCloseQuery = [this](bool& canClose) {
        // Leaving without OK undoes the transfers; when that fails the window stays.
        if (!desfazerTransferencias())
            canClose = false;
    };
    setActiveControl(MemoJustificativaCancelamento);
    setSize(600, 460);
}

TF_eDocCancelamentoBase::~TF_eDocCancelamentoBase() = default;

QString TF_eDocCancelamentoBase::justificativaInformada() const
{
    return justificativaDobrada(MemoJustificativaCancelamento->text());
}

void TF_eDocCancelamentoBase::validaJustificativa(const QString& justificativa)
{
    // Counts the folded text: fourteen letters and a trailing line break make 14 and are refused.
    // The abort also ends the calling B_OKClick.
    if (justificativaDobrada(justificativa).size() < kMinimoJustificativa) {
        ui::messageDlg(QStringLiteral("A justificativa deve conter no mínimo 15 caracteres!"), ui::mtError, ui::mbOK);
        ui::abort();
    }
}

// ---- show

void TF_eDocCancelamentoBase::FormShow()
{
    TF_Single_Form5::FormShow();
    // Both members carry the destination from one visit of the edit to the next, so a new showing
    // starts without a previous order to undo.
    oldPedido = newPedido = 0;
    edtRecepcaoFisica->setText(QString());
    edtPedidoDestino->setText(QString());
    ckbRealizaTransferencia->setChecked(false);
    db::Query* l = lista();
    DS_NFeSelecionada->setDataSet(l);
    // The list may be missing or closed; the window then shows just the justification, and the
    // steps that read rows are skipped.
    const bool aberta = l && l->active();
    // 1. reader items
    vExistePedidoItensLeitor = false;
    if (aberta)
        for (l->first(); !l->eof(); l->next())
            if (inteiro(*l, "qtd_itens_leitor") > 0) {
                // One note with reader items is enough for this flag, so the walk stops there; how
                // many there are is counted below.
                vExistePedidoItensLeitor = true;
                break;
            }
    // 2. the rows start without receipt and destination (cached only); the reader notes are counted
    vQtdNfeSelecComLeitor = 0;
    if (aberta) {
        // This walk comes before aplicarFiltro, which would narrow the list to the reader notes
        // this loop is meant to pick out.
        for (l->first(); !l->eof(); l->next()) {
            l->edit();
            l->fieldByName(QStringLiteral("id_recepcao_produto")).setValue(QVariant());
            l->fieldByName(QStringLiteral("sequencial_pedido_destino")).setValue(QVariant());
            l->post();
            if (inteiro(*l, "qtd_itens_leitor") > 0)
                ++vQtdNfeSelecComLeitor;
        }
        // Back to the first row, because the parameters below are read for the company of the
        // current one.
        l->first();
    }
    // 3. panels
    if (aberta) {
        // The romaneio tab's visibility decides whether this is a billing note; without it
        // B_OKClick skips the checks on motive, receipt and transfer.
        vNotaFaturamento = abaRomaneioVisivel();
        db::Query p(QStringLiteral("Q_ParametrosCancelamento"));
        p.setSql(QStringLiteral("SELECT EXIGE_RECEPCAO_CANCELAMENTO, REALIZA_RECEPCAO_AUTO FROM TALMO_VEN.PARAMETROS"
                                " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
        p.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(l->fieldByName(QStringLiteral("codigo_empresa")).value());
        p.open();
        vExigeRecepcaoFisicaDesistencia = inteiro(p, "EXIGE_RECEPCAO_CANCELAMENTO") == 1;
        vRecepcaoAutomatica = inteiro(p, "REALIZA_RECEPCAO_AUTO") == 1;
        // A single reader note is handled with the edits, several with the grid. With a required
        // receipt and two reader notes, umaNota is false, the edits' panels hide and the document
        // grid shows.
        const bool umaNota = vExistePedidoItensLeitor && vQtdNfeSelecComLeitor == 1;
        const bool s = vExigeRecepcaoFisicaDesistencia && umaNota;
        pnlRecepcaoFisica->setVisible(s);
        pnlRecepcaoFisica->setEnabled(s);
        edtRecepcaoFisica->setEnabled(s);
        spBtnPesquisaRecepFisica->setEnabled(edtRecepcaoFisica->enabled());
        pnlPedidoDestino->setVisible(umaNota);
        pnlMotivoCancelamento->setVisible(vExistePedidoItensLeitor);
        pnlDocumentosItensLeitor->setVisible(vExigeRecepcaoFisicaDesistencia && vQtdNfeSelecComLeitor > 1);
        vVariosDocumentosComLeitor = pnlDocumentosItensLeitor->visible();
    }
    // A list that is not open or not of billing notes hides the four reader panels, whatever the
    // step above decided.
    if (!aberta || !vNotaFaturamento) {
        for (ui::Panel* p : {pnlMotivoCancelamento, pnlRecepcaoFisica, pnlPedidoDestino, pnlDocumentosItensLeitor})
            p->setVisible(false);
        if (!aberta)
            vVariosDocumentosComLeitor = false;
    }
    // 4.–6.
    layoutMotivo();
    // Order matters from here: layoutMotivo settles the grid panel's visibility, and
    // controlesTransferencia reads it to choose between the button and the grid columns.
    aplicarFiltro();
    controlesTransferencia();
}

void TF_eDocCancelamentoBase::layoutMotivo()
{
    // Starts with the four controls off, so the branches below need to enable just the pair that
    // fits the motive, and the early return leaves them off.
    for (ui::Control* c : std::initializer_list<ui::Control*>{edtRecepcaoFisica, edtPedidoDestino,
                                                              spBtnPesquisaRecepFisica, spBtnPesquisaPedidoDestino})
        c->setEnabled(false);
    if (!vNotaFaturamento || !vExistePedidoItensLeitor)
        return;
    const bool desistencia = rdbDesistenciaVenda->checked();
    const bool novo = rdbNovoFaturamento->checked();
    if (vQtdNfeSelecComLeitor == 1) {
        if (desistencia) {
            // A destination and its finished mark belong to the other motive; left behind, they
            // would be read as if still wanted.
            if (!edtPedidoDestino->text().isEmpty()) {
                edtPedidoDestino->setText(QString());
                ckbRealizaTransferencia->setChecked(false);
            }
            // The panel shows even when no receipt is required; the edit in it is then disabled.
            pnlRecepcaoFisica->setVisible(true);
            edtRecepcaoFisica->setEnabled(vExigeRecepcaoFisicaDesistencia);
            spBtnPesquisaRecepFisica->setEnabled(vExigeRecepcaoFisicaDesistencia);
        } else if (novo) {
            // The reverse case: a receipt has no meaning under Novo Faturamento and is cleared.
            if (!edtRecepcaoFisica->text().isEmpty())
                edtRecepcaoFisica->setText(QString());
            edtPedidoDestino->setEnabled(true);
            spBtnPesquisaPedidoDestino->setEnabled(true);
        }
        // With one reader note the grid columns below play no part.
        return;
    }
    const bool varias = vQtdNfeSelecComLeitor > 1;
    // For Desistência da Venda with several notes the grid shows when a receipt is required, or
    // else when reception is automatic. For example, required off and automatic on still shows it,
    // while both off hides it.
    if (desistencia)
        pnlDocumentosItensLeitor->setVisible(vExigeRecepcaoFisicaDesistencia ? varias : vRecepcaoAutomatica && varias);
    else if (novo)
        pnlDocumentosItensLeitor->setVisible(varias);
    else
        pnlDocumentosItensLeitor->setVisible(false);
    // One entry column per motive: receipts for Desistência da Venda, destination orders for Novo
    // Faturamento.
    colRecepcaoFisica->setVisible(desistencia);
    // With automatic reception the user enters no receipt; botaoRecepcaoGrid tests this same flag
    // before searching.
    colRecepcaoFisica->setReadOnly(vRecepcaoAutomatica);
    colPedidoDestino->setVisible(novo);
    // Overrides the choice above: automatic reception makes the panel follow its group box, and
    // without it an optional receipt leaves the grid to Novo Faturamento.
    if (vRecepcaoAutomatica)
        pnlDocumentosItensLeitor->setVisible(grpDocumentosItensLeitor->visible());
    else if (!vExigeRecepcaoFisicaDesistencia)
        pnlDocumentosItensLeitor->setVisible(novo && grpDocumentosItensLeitor->visible());
    // Taken last, since the lines above may have changed the panel more than once.
    vVariosDocumentosComLeitor = pnlDocumentosItensLeitor->visible();
}

void TF_eDocCancelamentoBase::controlesTransferencia()
{
    // Under Novo Faturamento the transfer is offered in one place: the button and its check box
    // without the grid, the two columns with it. Under Desistência da Venda neither shows. Needs
    // layoutMotivo to have run first.
    const bool novo = rdbNovoFaturamento->checked();
    const bool grade = pnlDocumentosItensLeitor->visible();
    btnTranferenciaExpedicao->setVisible(!grade && novo);
    pnlRealizouTransferencia->setVisible(!grade && novo);
    colTransferencia->setVisible(grade && novo);
    colBotaoTransferencia->setVisible(grade && novo);
}

void TF_eDocCancelamentoBase::aplicarFiltro()
{
    db::Query* l = lista();
    if (!l)
        return;
    // The handler captures nothing, so the query holds no reference to this window through it.
    l->onFilterRecord = [](db::Dataset& d, bool& accept) {
        accept = d.fieldByName(QStringLiteral("qtd_itens_leitor")).asFloat() >= 1;
    };
    // Remembered so that removerFiltro touches the query just when this window has set the filter.
    filtroAplicado_ = true;
    if (l->active())
        l->setFiltered(true);
    else
        l->filtered = true;
}

void TF_eDocCancelamentoBase::removerFiltro()
{
    // Called on OK, on Sair and from the destructor; the flag makes a second call do nothing and
    // spares it asking for the list.
    db::Query* l = filtroAplicado_ ? lista() : nullptr;
    if (!l)
        return;
    filtroAplicado_ = false;
    if (l->active())
        l->setFiltered(false);
    else
        l->filtered = false;
    // Cleared after the filter is off, so no record is tested against an empty handler.
    l->onFilterRecord = nullptr;
}

// ---- motive

void TF_eDocCancelamentoBase::rdbDesistenciaVendaClick()
{
    // Destinations have no place under Desistência da Venda, so transfers are undone first. When
    // that fails the motive goes back and the layout stays as it was.
    if (!desfazerTransferencias()) {
        rdbNovoFaturamento->setChecked(true);
        return;
    }
    layoutMotivo();
    controlesTransferencia();
}

void TF_eDocCancelamentoBase::rdbNovoFaturamentoClick()
{
    // No undo in this direction: a destination is entered under this motive, not under the one
    // being left.
    layoutMotivo();
    controlesTransferencia();
}

int TF_eDocCancelamentoBase::valorRecepcao() const
{
    // Outside the grid a filled edit wins; otherwise the current row answers. A closed list gives
    // 0, which callers take as "none entered".
    if (!gridEmUso() && !edtRecepcaoFisica->text().trimmed().isEmpty())
        return inteiro(edtRecepcaoFisica);
    db::Query* l = lista();
    return l && l->active() ? inteiro(*l, "id_recepcao_produto") : 0;
}

int TF_eDocCancelamentoBase::valorDestino() const
{
    // Same precedence as valorRecepcao: the filled edit first, then the current row, then 0.
    if (!gridEmUso() && !edtPedidoDestino->text().trimmed().isEmpty())
        return inteiro(edtPedidoDestino);
    db::Query* l = lista();
    return l && l->active() ? inteiro(*l, "sequencial_pedido_destino") : 0;
}

// ---- checks

void TF_eDocCancelamentoBase::ValidarRecepcaoFisica()
{
    const int r = valorRecepcao();
    // An empty receipt is no error here; whether one is required is decided in B_OKClick.
    if (r == 0)
        return;
    db::Query* l = lista();
    db::Query q(QStringLiteral("Q_ValidaRecepcaoFisica"));
    // The shared text ends inside its WHERE, so a further AND can follow. The search list is built
    // from the same conditions, which means a receipt picked there also meets them here.
    q.setSql(db::sqlLines(QStringLiteral("        SELECT COUNT(*) TOTAL") + QString::fromUtf8(kRecepcoesEncerradas)
                          + QStringLiteral("           AND RP.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO\n")));
    q.paramByName(QStringLiteral("ID_RECEPCAO_PRODUTO")).setValue(r);
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA")).setValue(l->fieldByName(QStringLiteral("sequencial_nota")).value());
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(l->fieldByName(QStringLiteral("codigo_empresa")).value());
    q.open();
    // A hit means the receipt is closed, has items and belongs to this note and company; one that
    // fails any of these is refused with the same message.
    if (inteiro(q, "TOTAL") > 0)
        return;
    const QString texto = QStringLiteral("não será possível cancelar a Nota porque a Recepção Física informada não foi "
                                         "Encerrado! Por favor, verifique!");
    // In the grid the message names the document, because the check may concern any of several
    // rows.
    if (gridEmUso())
        avisarEParar(QStringLiteral("Documento Nº ") + l->fieldByName(QStringLiteral("numero_documento")).asString()
                     + QStringLiteral(", ") + texto);
    avisarEParar(QStringLiteral("Não é possível cancelar a Nota porque a Recepção Física informada não foi Encerrado! "
                                "Por favor, verifique!"));
}

TF_eDocCancelamentoBase::Verificacao TF_eDocCancelamentoBase::verificarPedido(double destino) const
{
    // COUNT and MAX without GROUP BY give one row even when no order matches, so TOTAL = 0 is the
    // sign of an unknown or unsuitable order. The two inner counts look for item lines that
    // already have lots.
    db::Query q(QStringLiteral("Q_VerificaPedidoDestino"));
    q.setSql(db::sqlLines(uR"sql(
        SELECT COUNT(*) TOTAL,
               MAX(R.EXPEDIDO) EXPEDIDO,
               (SELECT COUNT(*)
                  FROM TALMO_VEN.PEDIDO PO
                  JOIN TALMO_VEN.ITEM_PEDIDO IPO ON IPO.SEQUENCIAL_PEDIDO = PO.SEQUENCIAL_PEDIDO
                 WHERE PO.SEQUENCIAL_ROMANEIO = MAX(P.SEQUENCIAL_ROMANEIO)
                   AND PO.SEQUENCIAL_PEDIDO <> :SEQUENCIAL_PEDIDO
                   AND EXISTS (SELECT 1 FROM TALMO_VEN.ITEM_PEDIDO_LOTE L
                                WHERE L.SEQUENCIAL_ITEM_PEDIDO = IPO.SEQUENCIAL_ITEM_PEDIDO)) EXPEDIDO_PEDIDO,
               (SELECT COUNT(*)
                  FROM TALMO_VEN.ITEM_PEDIDO IPA
                 WHERE IPA.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
                   AND EXISTS (SELECT 1 FROM TALMO_VEN.ITEM_PEDIDO_LOTE L
                                WHERE L.SEQUENCIAL_ITEM_PEDIDO = IPA.SEQUENCIAL_ITEM_PEDIDO)) EXPEDIDO_PEDIDO_ATUAL
          FROM TALMO_VEN.PEDIDO P
          JOIN TALMO_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO
         WHERE P.SITUACAO = 'A'
           AND P.SEQUENCIAL_ROMANEIO IS NOT NULL
           AND P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
           AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA
        )sql"));
    q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setValue(qint64(destino));
    // Needs a list standing on a row: the destination is searched within the company of the
    // current note.
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(lista()->fieldByName(QStringLiteral("codigo_empresa")).value());
    q.open();
    // The braces fill the struct by position, so the order here has to stay that of its
    // declaration.
    return {inteiro(q, "TOTAL"), inteiro(q, "EXPEDIDO"), inteiro(q, "EXPEDIDO_PEDIDO"), inteiro(q, "EXPEDIDO_PEDIDO_ATUAL")};
}

void TF_eDocCancelamentoBase::ValidaPedidoDestino()
{
    const int d = valorDestino();
    if (d == 0)
        return;
    db::Query* l = lista();
    const bool novo = rdbNovoFaturamento->checked();
    // A destination whose transfer is marked finished is not examined again; the checks below are
    // for orders still waiting for theirs.
    if (!gridEmUso() && novo && ckbRealizaTransferencia->checked() && pnlRealizouTransferencia->visible())
        return;
    // In the grid the mark is kept per row instead of in the check box.
    if (gridEmUso() && novo && inteiro(*l, "finalizada_tranferencia_pedido") > 0)
        return;
    // 1. the order
    const Verificacao v = verificarPedido(d);
    // Zero covers several causes at once: no such order in this company, not approved, or without
    // a romaneio.
    if (v.total == 0)
        avisarEParar(QStringLiteral("Não é possível cancelar a Nota porque o Pedido informado não é valido, não possui "
                                    "Romaneio ou não está na situação de Aprovado! Por favor, verifique!"));
    QString recusa;
    // Both refusals need the romaneio's flag. With expedido 1, expedidoPedido 0 and
    // expedidoPedidoAtual 3 the second message appears; with expedido 0 neither does. Lots in
    // other orders of the romaneio are reported first.
    if (v.expedido == 1 && v.expedidoPedido > 0)
        recusa = QStringLiteral("Não é possível cancelar a Nota porque o Pedido informado possui Romaneio Expedido! Por "
                                "favor, verifique!");
    else if (v.expedido == 1 && v.expedidoPedidoAtual > 0)
        recusa = QStringLiteral("Não é possível cancelar a Nota porque o Pedido informado possui expedição! Por favor, "
                                "verifique!");
    if (!recusa.isEmpty()) {
        ui::messageDlg(recusa, ui::mtWarning, ui::mbOK);
        // The refused number is removed from where it was entered: the edit when it is on screen
        // and filled, otherwise the current row.
        if (edtPedidoDestino->visible() && edtPedidoDestino->canFocus() && !edtPedidoDestino->text().isEmpty()) {
            edtPedidoDestino->setText(QString());
            ckbRealizaTransferencia->setChecked(false);
        } else if (!l->fieldByName(QStringLiteral("sequencial_pedido_destino")).isNull()) {
            l->edit();
            l->fieldByName(QStringLiteral("sequencial_pedido_destino")).setValue(QVariant());
            l->post();
        }
        // Aborting after the clearing keeps callers from going on with the refused order;
        // edtPedidoDestinoExit, for one, leaves its old and new numbers untouched.
        ui::abort();
    }
    // 2. similar products
    if (pedidoPossuiSimilar(d))
        avisarEParar(QStringLiteral("O Pedido de Destino informado possui itens de Composição ou Similares e será obrigado "
                                    "a fazer a transferência de produtos Expedidos manualmente! "));
    // 3. compositions (the first item)
    if (pedidoPossuiComposto(d))
        avisarEParar(QStringLiteral("O Pedido de Destino informado possui itens de Composição ou Similares e será obrigado "
                                    "a fazer a transferência de produtos Expedidos manualmente!"));
}

bool TF_eDocCancelamentoBase::ValidaPedido(double vOrigem, double vDestino, double vOldDestino)
{
    // Unlike ValidaPedidoDestino this check answers false instead of aborting, so that the caller
    // can fall back to the previous destination.
    if (vDestino == vOrigem) {
        ui::messageDlg(QStringLiteral("O Pedido de Destino informado não pode ser o mesmo que o Pedido Origem! "),
                       ui::mtWarning, ui::mbOK);
        return false;
    }
    // The comparison comes first and spares the query when the destination has not changed: with
    // 120 before and 120 now it passes, with 120 before and 135 now it is looked up. Here item
    // lines with lots are enough to refuse, whatever the romaneio's flag says.
    if (vDestino != vOldDestino && verificarPedido(vDestino).expedidoPedidoAtual > 0) {
        ui::messageDlg(QStringLiteral("Não é possível cancelar a Nota porque o Pedido informado já esta expedido! Por "
                                      "favor, verifique!"),
                       ui::mtWarning, ui::mbOK);
        return false;
    }
    return true;
}

// Runs when the edit is left, and is also called directly after a search has filled it.
void TF_eDocCancelamentoBase::edtRecepcaoFisicaExit() { ValidarRecepcaoFisica(); }

void TF_eDocCancelamentoBase::edtPedidoDestinoExit()
{
    // Has to come first: a refusal aborts here, before oldPedido is changed.
    ValidaPedidoDestino();
    newPedido = inteiro(edtPedidoDestino);
    const double origem = lista()->fieldByName(QStringLiteral("sequencial_pedido")).asFloat();
    // Origin, new and previous destination, in the order of the check's parameters.
    if (newPedido > 0 && !ValidaPedido(origem, newPedido, oldPedido))
        newPedido = oldPedido;
    // Leaving one destination for another, or for none, undoes the transfer made to the first.
    // From 120 to 135 it undoes 120; if that fails, the edit shows 120 again and 120 stays the
    // current destination.
    if (oldPedido > 0 && oldPedido != newPedido && !desfazer(origem, oldPedido)) {
        edtPedidoDestino->setText(QString::number(oldPedido));
        newPedido = oldPedido;
    }
    // Becomes the previous destination of the next visit and must be set after the undo, which
    // still needs the old number.
    oldPedido = newPedido;
}

// ---- undo and transfers

bool TF_eDocCancelamentoBase::desfazer(double origem, double destino)
{
    TransferenciaExpedicao* t = exportacaoProdutosExpedidosCreation().create(this);
    // Releases the transfer form on each way out, including an exception from the undo.
    const auto libera = qScopeGuard([t] { t->form()->release(); });
    return t->DesfazerTransferenciaPedidoOrigemDestino(origem, destino);
}

// Runs one transfer and hands its outcome to depois. The callback is called before this method
// returns and before the form is released, so callers may capture their locals by reference.
void TF_eDocCancelamentoBase::transferir(double origem, double destino, const std::function<void(bool)>& depois)
{
    TransferenciaExpedicao* t = exportacaoProdutosExpedidosCreation().create(this);
    const auto libera = qScopeGuard([t] { t->form()->release(); });
    t->SetarPedidoOrigemDestino(origem, destino);
    depois(t->vFinalizadaTransferencia());
}

// True means the window may go on: there was nothing to undo, or the undo succeeded. False tells
// the close query and the motive click to stay.
bool TF_eDocCancelamentoBase::desfazerTransferencias()
{
    db::Query* l = lista();
    // With vConfirma set the transfers are part of the confirmed cancellation and must be kept.
    if (!vNotaFaturamento || !l || !l->active() || vConfirma)
        return true;
    // For a single note vPedidoDestino holds the order; the transfer button stores it there, so
    // the undo does not depend on what the edit shows now.
    if (edtPedidoDestino->canFocus() && vPedidoDestino > 0)
        return desfazer(l->fieldByName(QStringLiteral("sequencial_pedido")).asFloat(), vPedidoDestino);
    if (!gridEmUso())
        return true;
    bool ok = true;
    // Stops at the first failure. With three rows and a failure on the second, the first is undone
    // and marked 0, and the third is left alone.
    for (l->first(); ok && !l->eof(); l->next()) {
        const int destino = rdbNovoFaturamento->checked() ? inteiro(*l, "sequencial_pedido_destino") : 0;
        if (destino <= 0)
            continue;
        ok = desfazer(l->fieldByName(QStringLiteral("sequencial_pedido")).asFloat(), destino);
        if (ok) {
            l->edit();
            // The mark goes back to 0 so that a later OK asks for the transfer again.
            l->fieldByName(QStringLiteral("finalizada_tranferencia_pedido")).setValue(0);
            l->post();
        }
    }
    return ok;
}

void TF_eDocCancelamentoBase::btnTranferenciaExpedicaoClick()
{
    coletarValores();
    db::Query* l = lista();
    const int destino = inteiro(edtPedidoDestino);
    // An empty edit reads as 0, so without a destination the click has no effect.
    if (destino <= 0 || !l || !l->active())
        return;
    transferir(l->fieldByName(QStringLiteral("sequencial_pedido")).asFloat(), destino, [&](bool finalizada) {
        ckbRealizaTransferencia->setChecked(finalizada);
        // Both are stored even when items are left: a partial transfer also has to be undone if
        // the destination changes (oldPedido) or the window closes (vPedidoDestino).
        oldPedido = destino;
        vPedidoDestino = destino;
        if (finalizada)
            ui::messageDlg(QStringLiteral("Transferência Concluída"), ui::mtInformation, ui::mbOK);
        else
            ui::messageDlg(QStringLiteral("Não é possível prosseguir com o Cancelamento porque restaram itens da expedição "
                                          "pra serem transferidos para o Pedido de Destino! Por favor, clique novamente em "
                                          "\"Transferência Expedição\""),
                           ui::mtWarning, ui::mbOK);
    });
}

void TF_eDocCancelamentoBase::botaoTransferenciaGrid()
{
    db::Query* l = lista();
    if (!l || !l->active())
        return;
    // Under the other motive a destination left in the row is ignored.
    const int destino = rdbNovoFaturamento->checked() ? inteiro(*l, "sequencial_pedido_destino") : 0;
    if (destino <= 0)
        return;
    transferir(l->fieldByName(QStringLiteral("sequencial_pedido")).asFloat(), destino, [&](bool finalizada) {
        if (finalizada)
            ui::messageDlg(QStringLiteral("Transferência Concluída"), ui::mtInformation, ui::mbOK);
        l->edit();
        // Written for either outcome, since a repeated transfer may leave items where an earlier
        // one had none; B_OKClick wants 1 in each row it walks.
        l->fieldByName(QStringLiteral("finalizada_tranferencia_pedido")).setValue(finalizada ? 1 : 0);
        l->post();
    });
}

// ---- searches

QVariant TF_eDocCancelamentoBase::pesquisar(const QString& sql, int defaultField)
{
    // The search window is a shared global that has to be created before this dialog searches.
    if (!frame::F_PesquisaGlobal5)
        throw std::runtime_error("A janela TF_PesquisaGlobal5 não está disponível.");
    db::Query* l = lista();
    db::Params params;
    params.add(db::Param(QStringLiteral("CODIGO_EMPRESA")));
    params.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(l->fieldByName(QStringLiteral("codigo_empresa")).value());
    // Added just when the text names it: the receipt search is bound to the note, the order search
    // is not.
    if (sql.contains(QLatin1String(":SEQUENCIAL_NOTA"))) {
        params.add(db::Param(QStringLiteral("SEQUENCIAL_NOTA")));
        params.paramByName(QStringLiteral("SEQUENCIAL_NOTA"))
            .setValue(l->fieldByName(QStringLiteral("sequencial_nota")).value());
    }
    return frame::F_PesquisaGlobal5->Open(sql, 1, defaultField, 3, frame::pgWordSearch, QString(), &params);
}

namespace {

QString sqlRecepcoes()
{
    // simplified() turns the shared text into one line and strips its ends. No blank is needed
    // before FROM because the closing quote ends the column name; ORDER BY brings its own.
    return QStringLiteral("SELECT RP.ID_RECEPCAO_PRODUTO \"Nº Recepção Física\", RP.DATA_RECEPCAO \"Data Recepção\"")
           + QString::fromUtf8(kRecepcoesEncerradas).simplified() + QStringLiteral(" ORDER BY RP.ID_RECEPCAO_PRODUTO DESC");
}

QString sqlPedidosDestino()
{
    // Lists approved orders of the company that have a romaneio and no item line with lots, so a
    // picked order meets those tests of verificarPedido. The origin order, similar products and
    // compositions are still checked after the choice.
    return QStringLiteral(
        "SELECT P.SEQUENCIAL_PEDIDO \"Nº Pedido Destino\", E.CODIGO_ENTIDADE \"Cliente\", E.FANTASIA \"Nome Fantasia\","
        " P.DATA_EMISSAO \"Data Emissao\""
        " FROM TALMO_VEN.PEDIDO P JOIN TALMO_VEN.ENTIDADE E ON E.ID_ENTIDADE = P.ID_ENTIDADE"
        " WHERE P.SITUACAO = 'A' AND P.SEQUENCIAL_ROMANEIO IS NOT NULL AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA"
        " AND NOT EXISTS (SELECT 1 FROM TALMO_VEN.ITEM_PEDIDO IP JOIN TALMO_VEN.ITEM_PEDIDO_LOTE L"
        " ON L.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO WHERE IP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)"
        " ORDER BY P.SEQUENCIAL_PEDIDO DESC");
}

} // namespace

void TF_eDocCancelamentoBase::spBtnPesquisaRecepFisicaClick()
{
    edtRecepcaoFisica->setFocus();
    const QVariant v = pesquisar(sqlRecepcoes(), 1);
    // Null means nothing was picked; the edit keeps its number.
    if (db::isNull(v))
        return;
    edtRecepcaoFisica->setText(v.toString());
    // Setting the text does not leave the edit, so the check of its exit is called here.
    edtRecepcaoFisicaExit();
}

void TF_eDocCancelamentoBase::spBtnPesquisaPedidoDestinoClick()
{
    edtPedidoDestino->setFocus();
    const QVariant v = pesquisar(sqlPedidosDestino(), 2);
    if (db::isNull(v))
        return;
    edtPedidoDestino->setText(v.toString());
    // Besides the checks, this undoes a transfer to the previous destination when the picked order
    // differs.
    edtPedidoDestinoExit();
}

void TF_eDocCancelamentoBase::botaoRecepcaoGrid()
{
    // A double click does not go through the cell's editor, so the read-only state has to be
    // tested here.
    if (colRecepcaoFisica->readOnly())
        return;
    const QVariant v = pesquisar(sqlRecepcoes(), 1);
    if (db::isNull(v))
        return;
    db::Query* l = lista();
    l->edit();
    l->fieldByName(QStringLiteral("id_recepcao_produto")).setValue(v);
}

void TF_eDocCancelamentoBase::botaoPedidoDestinoGrid()
{
    const QVariant v = pesquisar(sqlPedidosDestino(), 1);
    if (db::isNull(v))
        return;
    db::Query* l = lista();
    // The row is left in edit state; Enter in gridKeyDown posts it and runs the checks on the
    // destination.
    l->edit();
    l->fieldByName(QStringLiteral("sequencial_pedido_destino")).setValue(v);
}

void TF_eDocCancelamentoBase::gridKeyDown(int& key)
{
    db::Query* l = lista();
    if (key != ui::VK_RETURN || !l || !l->active())
        return;
    // Enter is handled just in the entry column of the chosen motive; in another column the key
    // goes on unchanged.
    ui::GridColumn* coluna = cxGridDocumentos->focusedColumn();
    const bool desistencia = rdbDesistenciaVenda->checked();
    if (coluna != (desistencia ? colRecepcaoFisica : colPedidoDestino))
        return;
    if (!desistencia) {
        db::Field& f = l->fieldByName(QStringLiteral("sequencial_pedido_destino"));
        // The earlier destination is read before the post below, while the field can still tell
        // old from new.
        const int anterior = int(f.oldValue().toLongLong());
        const int novo = int(f.asInteger());
        // From 120 to 135 the transfer to 120 is undone first; if that fails, 120 goes back into
        // the row and is what gets posted.
        if (anterior > 0 && anterior != novo
            && !desfazer(l->fieldByName(QStringLiteral("sequencial_pedido")).asFloat(), anterior)) {
            l->edit();
            f.setValue(anterior);
        }
        // Posted before the check, which reads the destination from the row and may itself edit
        // and post it.
        if (l->state() == db::DatasetState::Edit)
            l->post();
        ValidaPedidoDestino();
    }
    const int selecionada = cxGridDocumentos->selectedIndex();
    l->next();
    cxGridDocumentos->setSelectedIndex(selecionada);
    // The key came by reference; zero marks Enter as used, after the move to the next row was done
    // here.
    key = 0;
}

void TF_eDocCancelamentoBase::gridFocusedRowChanged()
{
    // naSaida_ keeps this quiet while B_OKClick walks the rows: each move changes the focused row,
    // and a refusal here would abort the walk with the wrong message.
    if (isVisible() && rdbDesistenciaVenda->checked() && gridEmUso() && !naSaida_)
        ValidarRecepcaoFisica();
}

// ---- OK

void TF_eDocCancelamentoBase::coletarValores()
{
    // The motive travels as "D" or "N". The value of the other motive is set to 0, so a number
    // left in its edit is not delivered.
    vMotivoCancelamento = rdbDesistenciaVenda->checked() ? QStringLiteral("D") : QStringLiteral("N");
    vRecepcaoFisica = rdbDesistenciaVenda->checked() ? inteiro(edtRecepcaoFisica) : 0;
    vPedidoDestino = rdbNovoFaturamento->checked() ? inteiro(edtPedidoDestino) : 0;
}

// The order is fixed: justification, entries the motive requires, completeness of the transfers,
// and then the handing over. A refusal leaves the window open with its filter and entries as they
// are.
void TF_eDocCancelamentoBase::B_OKClick()
{
    validaJustificativa(MemoJustificativaCancelamento->text());
    db::Query* l = lista();
    if (vNotaFaturamento) {
        const bool desistencia = rdbDesistenciaVenda->checked();
        const bool novo = rdbNovoFaturamento->checked();
        if (!desistencia && !novo)
            avisarEParar(QStringLiteral("ATENÇÃO! Informe o Motivo do Cancelamento. Por favor verifique!"));
        const QString motivo = u'"' + (desistencia ? kDesistencia : kNovoFaturamento) + u'"';
        // The filter is still on, so the walk meets the notes with reader items, the ones that
        // need an entry.
        if (gridEmUso() && l && l->active()) {
            naSaida_ = true;
            // Resets the flag on the early returns below as well as on an exception; otherwise the
            // receipt check on row changes would stay off.
            const auto fim = qScopeGuard([this] { naSaida_ = false; });
            for (l->first(); !l->eof(); l->next()) {
                const QString doc = l->fieldByName(QStringLiteral("numero_documento")).asString();
                if (desistencia && vExigeRecepcaoFisicaDesistencia
                    && l->fieldByName(QStringLiteral("id_recepcao_produto")).isNull()) {
                    // Returning from inside the walk leaves the list on the incomplete row, which
                    // is the one the user has to fill.
                    ui::messageDlg(QStringLiteral("ATENÇÃO!\rPara o motivo") + motivo
                                       + QStringLiteral(" é obrigatório informar uma Recepção Física encerrada para "
                                                        "Documento Nº ")
                                       + doc + QStringLiteral(",\r e a mesma se encontra sem preenchimento! Por favor, "
                                                              "verifique!"),
                                   ui::mtWarning, ui::mbOK);
                    return;
                }
                if (novo && l->fieldByName(QStringLiteral("sequencial_pedido_destino")).isNull()) {
                    ui::messageDlg(QStringLiteral("ATENÇÃO!\rPara o motivo") + motivo
                                       + QStringLiteral(" é obrigatório informar um Pedido de Destino para Documento Nº ")
                                       + doc + QStringLiteral(",\r e o mesmo se encontra sem preenchimento! Por favor, "
                                                              "verifique!"),
                                   ui::mtWarning, ui::mbOK);
                    return;
                }
            }
        } else if (desistencia && vExistePedidoItensLeitor && vExigeRecepcaoFisicaDesistencia
                   && edtRecepcaoFisica->text().trimmed().isEmpty()) {
            ui::messageDlg(QStringLiteral("ATENÇÃO! Para o motivo") + motivo
                               + QStringLiteral(" é obrigatório informar uma Recepção Física encerrada e a mesma se "
                                                "encontra sem preenchimento! Por favor, verifique!"),
                           ui::mtWarning, ui::mbOK);
            // Focus is asked for just when the edit can take it, as it may be hidden or disabled
            // by the layout.
            if (edtRecepcaoFisica->canFocus())
                edtRecepcaoFisica->setFocus();
            ui::abort();
        } else if (novo && edtPedidoDestino->text().trimmed().isEmpty()) {
            ui::messageDlg(QStringLiteral("ATENÇÃO! Para o motivo") + motivo
                               + QStringLiteral(" é obrigatório informar uma Pedido de Destino e o mesmo se encontra sem "
                                                "preenchimento! Por favor, verifique!"),
                           ui::mtWarning, ui::mbOK);
            if (edtPedidoDestino->canFocus())
                edtPedidoDestino->setFocus();
            ui::abort();
        }
        // Stays true for Desistência da Venda, which has no transfer to finish. Otherwise the
        // check box answers for a single note, and in the grid one row without 1 is enough: marks
        // of 1, 1, 0 end in a refusal.
        bool completa = true;
        if (pnlRealizouTransferencia->visible())
            completa = ckbRealizaTransferencia->checked();
        else if (gridEmUso() && novo && l && l->active())
            for (l->first(); completa && !l->eof(); l->next())
                completa = inteiro(*l, "finalizada_tranferencia_pedido") == 1;
        if (!completa) {
            ui::messageDlg(QStringLiteral("ATENÇÃO!\rNão é possível prosseguir com o Cancelamento porque restaram itens da "
                                          "expedição pra serem transferidos para o Pedido de Destino! Por favor, clique "
                                          "novamente em \"Transferência Expedição."),
                           ui::mtWarning, ui::mbOK);
            return;
        }
    }
    // Taken off before the delivery, so whoever receives the confirmation finds the list
    // unfiltered.
    removerFiltro();
    db::Query* p = parametrosVendas();
    // With utiliza_nfe at 1 no printing is requested, and devolverConfirmacao must see this value,
    // so it is set before.
    if (p && p->active() && inteiro(*p, "utiliza_nfe") == 1)
        imprime = 0;
    // Collected after the checks, right before the delivery that reads these members.
    coletarValores();
    devolverConfirmacao();
    // Must stand between delivery and close: set later, onCloseQuery would undo the transfers; set
    // earlier, a delivery that throws would leave them without an undo.
    vConfirma = true;
    close();
}

// ---- native twin

namespace {
// The callback of the dialog constructed last.
std::function<void(ui::Component*)>& retornoCancelamento()
{
    // One slot for the whole program: a second dialog replaces the callback of the first, so two
    // of them cannot report to different receivers.
    static std::function<void(ui::Component*)> slot;
    return slot;
}
} // namespace

// Stores the two query pointers and deletes neither. The list has to outlive the dialog, because
// the destructor still takes the filter off it.
TF_eDocNFeCancelamento::TF_eDocNFeCancelamento(ui::Form* AOwner, db::Query* Q_NFeSelecionada,
                                               db::Query* Q_ParametrosVendas, bool pTabRomaneioVisible,
                                               std::function<void(ui::Component*)> pProcedure)
    : TF_eDocCancelamentoBase(AOwner, QStringLiteral("F_eDocNFeCancelamento"))
    , lista_(Q_NFeSelecionada)
    , parametros_(Q_ParametrosVendas)
    , romaneio_(pTabRomaneioVisible)
{
    retornoCancelamento() = std::move(pProcedure);
}

TF_eDocNFeCancelamento::~TF_eDocNFeCancelamento()
{
    // Done here and not in the base destructor, where lista() would no longer reach this class.
    // The edits still exist too, so the values can be collected once more.
    removerFiltro();
    coletarValores();
    vReimprime_ = 0;
    // The destructor reports "not cancelled" in each case. After an OK the callback therefore runs
    // twice, first with vCancelar_ true from devolverConfirmacao and then with false from here.
    vCancelar_ = false;
    if (const auto& callback = retornoCancelamento())
        callback(this);
}

void TF_eDocNFeCancelamento::limparJustificativa() { MemoJustificativaCancelamento->setText(QString()); }

void TF_eDocNFeCancelamento::devolverConfirmacao()
{
    // Both members are set before the call, because the callback receives the dialog itself and
    // may read them from it.
    vCancelar_ = true;
    vReimprime_ = imprime;
    if (const auto& callback = retornoCancelamento())
        callback(this);
}

// ---- document-server twin

TF_eDocCancelamento::TF_eDocCancelamento(ui::Form* owner)
    : TF_eDocCancelamentoBase(owner, QStringLiteral("F_eDocCancelamento"))
{
}

namespace {
// For the deliveries, where a missing manager would lose the user's data without a word, so it
// throws. The getters below answer null or false instead.
ServerManager& gerenciadorServidor()
{
    ServerManager* m = activeServerManager();
    if (!m)
        throw std::runtime_error("O gerenciador de documentos eletrônicos não está aberto.");
    return *m;
}
} // namespace

db::Query* TF_eDocCancelamento::lista() const
{
    // Asked anew on each call instead of being stored, so a manager that has gone gives null,
    // which the base class takes as a list that is not open.
    ServerManager* m = activeServerManager();
    return m ? &m->Q_NFeSelecionada() : nullptr;
}

db::Query* TF_eDocCancelamento::parametrosVendas() const
{
    ServerManager* m = activeServerManager();
    return m ? &m->Q_ParametrosVendas() : nullptr;
}

bool TF_eDocCancelamento::abaRomaneioVisivel() const
{
    ServerManager* m = activeServerManager();
    // Evaluated from left to right: manager, then tab sheet, then its visibility, so a missing one
    // means false.
    return m && m->TabSheetRomaneio() && m->TabSheetRomaneio()->tabVisible();
}

void TF_eDocCancelamento::devolverConfirmacao()
{
    // The values were collected by B_OKClick just before; the final true tells the manager that
    // the cancellation was confirmed.
    gerenciadorServidor().dadosCancelamento(justificativaInformada(), TF_eDocCancelamentoBase::vMotivoCancelamento,
                                            imprime, TF_eDocCancelamentoBase::vRecepcaoFisica,
                                            TF_eDocCancelamentoBase::vPedidoDestino, true);
}

void TF_eDocCancelamento::B_SairClick()
{
    // Reports the exit with no printing and the final false. The receipt and destination passed
    // are those last collected, as nothing is collected on this path.
    gerenciadorServidor().dadosCancelamento(justificativaInformada(), TF_eDocCancelamentoBase::vMotivoCancelamento, 0,
                                            TF_eDocCancelamentoBase::vRecepcaoFisica,
                                            TF_eDocCancelamentoBase::vPedidoDestino, false);
    // The filter goes before the base handler takes over, while the list is still at hand.
    removerFiltro();
    TF_eDocCancelamentoBase::B_SairClick();
}

} // namespace edoc
