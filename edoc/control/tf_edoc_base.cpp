/*
 * Builds the e-Doc manager window in code: its queries and data sources, its fixed controls, and
 * the links from their events to the handlers. The constructor runs the steps once, in an order
 * that matters, since the wiring dereferences controls made by the steps before it. Opening a list
 * query then starts its chain of afterOpen steps, which set up the tick field, the display formats
 * and the tick handlers. The lists hold their ticks in memory, and the flag marcandoEmMassa_ keeps
 * the single-tick handlers quiet while it is set. An operation in progress blocks the closing of
 * the window.
 */
#include "edoc/control/tf_edoc_base.h"
#include "edoc/control/tf_edoc_base_sql.h"
#include "edoc/kinds/cte/cte_sql.h"
#include "edoc/kinds/mdfe/mdfe_sql.h"
#include "edoc/kinds/nfe/nfe_sql.h"
#include "edoc/kinds/nfse/nfse_sql.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/report/report.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/color_names.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/db_text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/memo.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/placed_panel.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/timer.h"
#include "platform/ui/tab_order.h"

namespace edoc {

namespace {

// The default width; a longer caption passes its own, as "Reenvia Email" does with 95.
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

// Hands the control back with its own type, so that creating, placing and storing it fit in one
// expression.
template <class C>
C* placed(C* control, int left, int top, int width, int height)
{
    ui::place(control, left, top, width, height);
    return control;
}

// Captions are read as UTF-8 because they carry accents, as in "Formulário". The name is read as
// Latin-1, so it should stay plain ASCII.
ui::Button* operationButton(ui::Control* parent, const char* name, const char* caption, int left, int top,
                            int width = kButtonWidth)
{
    return placed(new ui::Button(parent, QLatin1String(name), QString::fromUtf8(caption)), left, top, width,
                 kButtonHeight);
}

// The fixed height of 16 fits the rows of Panel1: a label at 4 ends at 20, above buttons at 22,
// and one at 56 ends at 72, above buttons at 74.
ui::Label* placedLabel(ui::Control* parent, const char* name, const char* caption, int left, int top, int width = 90)
{
    return placed(new ui::Label(parent, QLatin1String(name), QString::fromUtf8(caption)), left, top, width, 16);
}

} // namespace

QString SelecionaPasta::execute() const { return ui::Application::instance().dialogs().chooseFolder(caption, {}); }

// Only asks for the path and returns it; nothing is written here, so the caller does the saving.
QString SalvarArquivo::execute() const
{
    ui::FileRequest request;
    request.caption = caption;
    request.filter = filter;
    request.fileName = fileName;
    return ui::Application::instance().dialogs().saveFile(request);
}

// The handlers set in buildQueries are merely stored there and run when a query opens or scrolls,
// so they may refer to controls built later. ligarEventos is different: it touches each button at
// once, including ones buildLayout does not create, such as btnAverbarSeguro, and so has to follow
// all the build steps.
TF_eDoc_Base::TF_eDoc_Base(ui::Form* owner, const QString& name)
    : frame::TF_Single_Form5(owner, name)
{
    setCaption(QStringLiteral("Gerenciador e-Doc"));
    buildQueries();
    buildLayout();
    buildGrids();
    buildNoteTabs();
    ligarEventos();
    // Runs for a close that was let through; the refusal during an operation is the onCloseQuery
    // set in ligarEventos.
    onClose = [this](ui::CloseAction& action) { FormClose(action); };
    // The width leaves room for pnlGerenciador, which starts at 495 and is 510 wide, ending at
    // 1005.
    setSize(1010, 600);
}

TF_eDoc_Base::~TF_eDoc_Base() = default;

// Creates the parts common to the document kinds. The outer panels are placed by alignment: strips
// at the top, button panels at the bottom, the pages in what remains. Absolute coordinates are
// used only inside Panel1 and Pnl_Impressao, so a control added there has to be fitted between its
// neighbours by hand.
void TF_eDoc_Base::buildLayout()
{
    // --- the certificate and EPEC strips ---
    pnlVerificaCertificado = new ui::Panel(this, QStringLiteral("pnlVerificaCertificado"));
    pnlVerificaCertificado->setAlign(ui::Align::Top);
    lblInfoCertificado = new ui::Label(pnlVerificaCertificado, QStringLiteral("lblInfoCertificado"));
    lblInfoCertificado->setFontColor(ui::colorFromName(QStringLiteral("clRed")));
    lblInfoCertificado->setFontBold(true);
    lblInfoCertificado->setTextAlign(ui::TextAlign::Center);
    lblInfoCertificado->setAlign(ui::Align::Client);

    pnlAlerta = new ui::Panel(this, QStringLiteral("pnlAlerta"));
    pnlAlerta->setAlign(ui::Align::Top);
    pnlDocumentosPendentes = new ui::Panel(pnlAlerta, QStringLiteral("pnlDocumentosPendentes"));
    pnlDocumentosPendentes->setColor(ui::colorFromName(QStringLiteral("clRed")));
    // The caption is a pattern: %s is still in it when this method ends and has to be replaced
    // before the text is shown to a user.
    lblTextoDocumentosPendentes =
        new ui::Label(pnlDocumentosPendentes, QStringLiteral("lblTextoDocumentosPendentes"),
                      QStringLiteral("Documentos em Contingência não Autorizados: %s (Transmitir)"));
    lblTextoDocumentosPendentes->setFontColor(ui::colorFromName(QStringLiteral("clWhite")));
    btnContingencia = new ui::SpeedButton(pnlAlerta, QStringLiteral("btnContingencia"), QStringLiteral("Transmitir"));
    btnContingencia->setHint(QStringLiteral("Visualizar e Transmitir Documentos EPEC não Autorizados"));

    // --- the pages ---
    PageControl1 = new ui::PageControl(this, QStringLiteral("PageControl1"));
    PageControl1->setAlign(ui::Align::Client);
    TabSheetNFe = new ui::TabSheet(PageControl1, QStringLiteral("TabSheetNFe"), QStringLiteral("NFe"));
    TabSheetCTe = new ui::TabSheet(PageControl1, QStringLiteral("TabSheetCTe"), QStringLiteral("CTe"));
    TabSheetNFSe = new ui::TabSheet(PageControl1, QStringLiteral("TabSheetNFSe"), QStringLiteral("NFSe"));
    // The member ends in an underscore but the control's name does not, so a search by name must
    // use TabSheetRomaneio.
    TabSheetRomaneio_ = new ui::TabSheet(PageControl1, QStringLiteral("TabSheetRomaneio"), QStringLiteral("Romaneio"));
    TabSheetOrdemCompra =
        new ui::TabSheet(PageControl1, QStringLiteral("TabSheetOrdemCompra"), QStringLiteral("Ordem de Compra"));
    TabSheetViagem = new ui::TabSheet(PageControl1, QStringLiteral("TabSheetViagem"), QStringLiteral("Viagem"));
    TabSheetMDFe = new ui::TabSheet(PageControl1, QStringLiteral("TabSheetMDFe"), QStringLiteral("MDFe"));
    TabSheetDFe = new ui::TabSheet(PageControl1, QStringLiteral("TabSheetDFe"), QStringLiteral(" DFe "));
    // Set after the sheets exist, so adding them cannot call PageControl1Change while the panels
    // below are still to be created.
    PageControl1->onChange = [this] { PageControl1Change(); };

    // --- the selection buttons ---
    Panel4 = new ui::Panel(this, QStringLiteral("Panel4"));
    Panel4->setAlign(ui::Align::Bottom);
    Panel4->setBevelOuter(ui::Bevel::None);
    b_SelecionarTodos = new ui::SpeedButton(Panel4, QStringLiteral("b_SelecionarTodos"), QStringLiteral("Selecionar"));
    b_SelecionarTodos->setHint(QStringLiteral("Selecionar Todos"));
    b_DesmarcarTodos = new ui::SpeedButton(Panel4, QStringLiteral("b_DesmarcarTodos"), QStringLiteral("Desmarcar"));
    b_DesmarcarTodos->setHint(QStringLiteral("Desmarcar Todos"));
    b_InverterSelecao = new ui::SpeedButton(Panel4, QStringLiteral("b_InverterSelecao"), QStringLiteral("Inverter"));
    b_InverterSelecao->setHint(QStringLiteral("Inverter Seleção"));
    btnExportaRomaneioExcel =
        new ui::SpeedButton(Panel4, QStringLiteral("btnExportaRomaneioExcel"), QStringLiteral("Excel"));
    btnExportaRomaneioExcel->setHint(QStringLiteral("Exportar para Excel"));
    // Hidden at the start, though ligarEventos connects its click all the same; showing it is
    // enough to make it work.
    btnExportaRomaneioExcel->setVisible(false);
    Panel4->addSpace();

    // --- the operations ---
    auto* operacoes = new ui::PlacedPanel(this, QStringLiteral("Panel1"));
    // The member and the local point to the same panel; the local is kept for the growWith call
    // made once pnlGerenciador is filled.
    Panel1 = operacoes;
    Panel1->setAlign(ui::Align::Bottom);
    Panel1->setHeight(232);
    lblOperacoes = placedLabel(Panel1, "lblOperacoes", "Operações", 11, 4);
    LblDanfeDacte = placedLabel(Panel1, "LblDanfeDacte", "DANFE", 273, 4);
    lblExtras = placedLabel(Panel1, "lblExtras", "Extras", 11, 56);
    // Default buttons stand 79 apart, the width of 75 and a gap of 4: 11, 90, 169. The pair under
    // LblDanfeDacte starts afresh at 273, in line with that label.
    btnEnvia = operationButton(Panel1, "btnEnvia", "Envia", 11, 22);
    btnResolve = operationButton(Panel1, "btnResolve", "Resolve", 90, 22);
    btnCancela = operationButton(Panel1, "btnCancela", "Cancela", 169, 22);
    btnImprime = operationButton(Panel1, "btnImprime", "Imprime", 353, 22);
    btnPreview = operationButton(Panel1, "btnPreview", "Preview", 273, 22);
    // the second row as wide as its captions need
    btnReenvia = operationButton(Panel1, "btnReenvia", "Reenvia Email", 11, 74, 95);
    // Each left is the previous left plus its width plus 4: 11 + 95 + 4 gives 110, and 110 + 80 +
    // 4 gives 194. Widening one button means moving all those to its right.
    btnExporta = operationButton(Panel1, "btnExporta", "Exporta XML", 110, 74, 80);
    btnInutiliza = operationButton(Panel1, "btnInutiliza", "Inutiliza", 194, 74);
    btnDocumentos = operationButton(Panel1, "btnDocumentos", "Documentos", 273, 74, 80);
    BtnCertificados = operationButton(Panel1, "BtnCertificados", "Certificados", 357, 74, 80);
    btnEncerra = operationButton(Panel1, "btnEncerra", "Encerra", 11, 103);
    // Hidden, but its place stays reserved: the next button stands at 90 as if this one were
    // there, and the tab order lists it too.
    btnEncerra->setVisible(false);
    BtnMonitoramento = operationButton(Panel1, "BtnMonitoramento", "Monitoramento", 90, 103, 110);
    btnTermoCompromisso = operationButton(Panel1, "btnTermoCompromisso", "Termo Compromisso", 204, 103, 135);
    // the second row is full up to the manager's boxes
    btnComprovante = operationButton(Panel1, "btnComprovante", "Comprovantes", 343, 103, 100);
    // Tab walks the buttons as they stand, row by row
    ui::setTabOrder({btnEnvia, btnResolve, btnCancela, btnPreview, btnImprime, btnReenvia, btnExporta, btnInutiliza,
                     btnDocumentos, BtnCertificados, btnEncerra, BtnMonitoramento, btnTermoCompromisso, btnComprovante});

    // Starts to the right of the widest button row, which ends at 443, and is as high as Panel1
    // itself.
    pnlGerenciador = placed(new ui::Panel(Panel1, QStringLiteral("pnlGerenciador")), 495, 0, 510, 232);
    pnlGerenciador->setBevelOuter(ui::Bevel::None);
    pnlStatusComunicacaoManager = new ui::Panel(pnlGerenciador, QStringLiteral("pnlStatusComunicacaoManager"));
    // In place of the progress and manager boxes while shown.
    pnlStatusComunicacaoManager->setAlign(ui::Align::Client);
    pnlStatusComunicacaoManager->setHeight(220);
    pnlStatusComunicacaoManager->setFontColor(ui::colorFromName(QStringLiteral("clRed")));
    // GroupBoxProgresso asks for the same client area, so the two are not meant to be visible
    // together.
    pnlStatusComunicacaoManager->setVisible(false);
    MemoMensagemFalhaComunicacao = new ui::Memo(pnlStatusComunicacaoManager, QStringLiteral("MemoMensagemFalhaComunicacao"));
    MemoMensagemFalhaComunicacao->setReadOnly(true);
    MemoMensagemFalhaComunicacao->setWordWrap(true);
    MemoMensagemFalhaComunicacao->setFontColor(ui::colorFromName(QStringLiteral("clRed")));
    MemoMensagemFalhaComunicacao->setAlign(ui::Align::Client);
    GroupBoxProgresso = new ui::GroupBox(pnlGerenciador, QStringLiteral("GroupBoxProgresso"), QStringLiteral("Progresso"));
    GroupBoxProgresso->setAlign(ui::Align::Client);
    RichProgresso_ = new ui::RichLog(GroupBoxProgresso, QStringLiteral("RichProgresso"));
    RichProgresso_->setAlign(ui::Align::Client);
    GroupBoxEdoc = new ui::GroupBox(pnlGerenciador, QStringLiteral("GroupBoxEdoc"), QStringLiteral("Gerenciador e-Doc"));
    GroupBoxEdoc->setAlign(ui::Align::Bottom);
    lblAmbienteTitulo = new ui::Label(GroupBoxEdoc, QStringLiteral("lblAmbienteTitulo"), QStringLiteral("Ambiente"));
    lblAmbiente = new ui::Label(GroupBoxEdoc, QStringLiteral("lblAmbiente"));
    lblAmbiente->setWidth(90);
    lblModo = new ui::Label(GroupBoxEdoc, QStringLiteral("lblModo"), QStringLiteral("Modo"));
    comboModo = new ui::ComboBox(GroupBoxEdoc, QStringLiteral("comboModo"));
    comboModo->setStyle(ui::ComboStyle::DropDownList);
    // FS-DA and EPEC are spelled exactly as the mode strings that retornoEmContingencia compares,
    // so a changed caption could stop matching there. Normal and SCAN match none of its cases.
    comboModo->setItems({QStringLiteral("Normal"), QStringLiteral("FS-DA"), QStringLiteral("SCAN"), QStringLiteral("EPEC")});
    comboModo->setWidth(110);
    btnAtualizaStatus = new ui::Button(GroupBoxEdoc, QStringLiteral("btnAtualizaStatus"), QStringLiteral("Atualiza"));
    btnAtualizaStatus->setHint(QStringLiteral("Consulta e Atualiza Status Serviço"));
    // Controls created after this call go on the next row, so the order of creation is the layout;
    // moving a line across a newRow moves the control on screen.
    GroupBoxEdoc->newRow();
    lblSituacaoSefaz = new ui::Label(GroupBoxEdoc, QStringLiteral("lblSituacaoSefaz"), QStringLiteral("Situação SEFAZ"));
    lblSefaz = new ui::Label(GroupBoxEdoc, QStringLiteral("lblSefaz"));
    // each status on a row of its own, wide enough for the authority's texts (the hint holds the rest)
    lblSefaz->setWidth(320);
    GroupBoxEdoc->newRow();
    lblSituacaoScan = new ui::Label(GroupBoxEdoc, QStringLiteral("lblSituacaoScan"), QStringLiteral("Situação SCAN"));
    lblScan = new ui::Label(GroupBoxEdoc, QStringLiteral("lblScan"));
    lblScan->setWidth(320);
    GroupBoxEdoc->newRow();
    GroupBoxMotivoContingencia = new ui::GroupBox(GroupBoxEdoc, QStringLiteral("GroupBoxMotivoContingencia"),
                                                  QStringLiteral("Motivo Contingência"));
    ComboBoxMotivoContingencia = new ui::ComboBox(GroupBoxMotivoContingencia, QStringLiteral("ComboBoxMotivoContingencia"));
    ComboBoxMotivoContingencia->setWidth(300);
    GroupBoxEdoc->newRow();
    // the boxes shown (the reason, a kind's rows) make the panel taller, not the rows thinner
    operacoes->growWith(pnlGerenciador);

    // --- the pre-printed invoices ---
    Pnl_Impressao = new ui::PlacedPanel(this, QStringLiteral("Pnl_Impressao"));
    Pnl_Impressao->setAlign(ui::Align::Bottom);
    Pnl_Impressao->setHeight(80);
    lblOperacoesPy = placedLabel(Pnl_Impressao, "lblOperacoesPy", "Operações", 11, 4);
    lblCancelamentoPy = placedLabel(Pnl_Impressao, "lblCancelamentoPy", "Cancelamento", 100, 4);
    lblExtrasPy = placedLabel(Pnl_Impressao, "lblExtrasPy", "Extras", 273, 4);
    lblInfoDataCertificado = placedLabel(Pnl_Impressao, "lblInfoDataCertificado", "Data Certificado", 500, 4, 200);
    btnImprimeNota = operationButton(Pnl_Impressao, "btnImprimeNota", "Imprime", 11, 22);
    BtnCancelaIntegral = operationButton(Pnl_Impressao, "BtnCancelaIntegral", "Integral", 100, 22);
    BtnCancelaFormulario = operationButton(Pnl_Impressao, "BtnCancelaFormulario", "Formulário", 179, 22);
    btnComprovantePy = operationButton(Pnl_Impressao, "btnComprovantePy", "Comprovante", 273, 22, 85);
    btnDocumentosPy = operationButton(Pnl_Impressao, "btnDocumentosPy", "Documentos", 362, 22);
    // Starts hidden, unlike Panel1. Its Comprovante and Documentos buttons run the same handlers
    // as their namesakes in Panel1.
    Pnl_Impressao->setVisible(false);

    // --- non-visual ---
    TimerAtualizaStatus = new ui::Timer(this, QStringLiteral("TimerAtualizaStatus"), 180000);
    // The one timer of the three that starts enabled; the other two stay idle until something
    // switches them on.
    TimerAtualizaStatus->setEnabled(true);
    TimerStandBy = new ui::Timer(this, QStringLiteral("TimerStandBy"), 60000);
    TimerStandBy->setEnabled(false);
    TimerStatusEntrada = new ui::Timer(this, QStringLiteral("TimerStatusEntrada"), 20);
    TimerStatusEntrada->setEnabled(false);
    ppChaveAcesso = new ui::PopupMenu(this, QStringLiteral("ppChaveAcesso"));
    CopiarChaveAcesso1 = new ui::MenuItem(ppChaveAcesso, QStringLiteral("CopiarChaveAcesso1"),
                                          QStringLiteral("Copiar Chave Acesso"));
    CopiarChaveAcesso1->onClick = [this] { CopiarChaveAcesso1Click(); };
}

// Creates a query under the given name with its SQL set but not opened; parameters still have to
// be bound before it is.
db::Query* TF_eDoc_Base::consulta(const char* nome, const QStringList& sql)
{
    auto* q = add(new db::Query(QLatin1String(nome)));
    q->setSql(sql);
    return q;
}

// Creates the data side of the window before buildLayout has made any control. The eight lists get
// a data source, cached updates and chained afterOpen steps; the queries after them serve
// parameters, preferences and single documents.
void TF_eDoc_Base::buildQueries()
{
    // Takes both members by reference and fills them. The query is created first because the data
    // source is built on it.
    const auto list = [this](db::Query*& q, db::DataSource*& ds, const char* name, const char* source,
                             const QStringList& sql) {
        q = consulta(name, sql);
        // With cached updates a posted edit stays in the dataset instead of going to the database,
        // which is what lets the user tick rows of a list freely.
        q->setCachedUpdates(true);
        ds = add(new db::DataSource(QLatin1String(source), q));
    };
    list(Q_NFe, DS_NFE, "Q_NFe", "DS_NFE", manager_sql::notaFiscal());
    list(Q_Cte, DS_CTe, "Q_Cte", "DS_CTe", manager_sql::cte());
    list(Q_NFSe, DS_NFSe, "Q_NFSe", "DS_NFSe", manager_sql::nfse());
    list(Q_Romaneio, DS_Romaneio, "Q_Romaneio", "DS_Romaneio", manager_sql::romaneio());
    list(Q_OrdemCompra, DS_Ordemcompra, "Q_OrdemCompra", "DS_Ordemcompra", manager_sql::ordemCompra());
    list(Q_Viagem, DS_Viagem, "Q_Viagem", "DS_Viagem", manager_sql::viagem());
    list(Q_MDFe, DS_MDFe, "Q_MDFe", "DS_MDFe", manager_sql::mdfe());
    list(Q_NotasDestinadas, DS_NotasDestinadas, "Q_NotasDestinadas", "DS_NotasDestinadas",
         manager_sql::notasDestinadas());

    // A tick lives in the list's cache only: it never makes a row pending, and the cache is never applied.
    for (db::Query* q : {Q_NFe, Q_Cte, Q_NFSe, Q_Romaneio, Q_OrdemCompra, Q_Viagem, Q_MDFe, Q_NotasDestinadas}) {
        // The field is looked up after each open, not once here, and a list without a SEL column
        // is simply left alone. The query is captured by value because q is the loop's variable.
        q->afterOpen = [q](db::Dataset&) {
            if (db::Field* sel = q->findField(QStringLiteral("SEL")))
                sel->noCache = true;
        };
    }
    // Adds a step behind the ones already there, so steps run in the order they are chained; for
    // Q_Cte that is the SEL setting, Q_CteAfterOpen, then the tick handler. The earlier handler is
    // called without a test, so chain is only for queries that already have one, as the loop above
    // ensures. Assigning afterOpen directly on a list would drop its earlier steps.
    const auto chain = [](db::Query* q, std::function<void(db::Dataset&)> step) {
        auto first = q->afterOpen;
        q->afterOpen = [first, step](db::Dataset& ds) {
            first(ds);
            step(ds);
        };
    };
    chain(Q_NFe, [this](db::Dataset& ds) { Q_NFeAfterOpen(ds); });
    // Purchase orders share the invoices' step, so a change to Q_NFeAfterOpen affects both lists.
    chain(Q_OrdemCompra, [this](db::Dataset& ds) { Q_NFeAfterOpen(ds); });
    chain(Q_Cte, [this](db::Dataset& ds) { Q_CteAfterOpen(ds); });
    chain(Q_Romaneio, [this](db::Dataset& ds) { Q_RomaneioAfterOpen(ds); });
    // Q_NFSeAfterOpen: the service notes' value as "#,0.00".
    chain(Q_NFSe, [](db::Dataset& ds) {
        // Affects the display alone, not the stored value: 1234.5 shows with a thousands separator
        // and two decimals, and 0.5 keeps its leading zero.
        if (db::Field* f = ds.findField(QStringLiteral("VALOR_TOTAL")))
            f->displayFormat = QStringLiteral("#,0.00");
    });
    // Q_MDFeAfterOpen: the cargo's value as "#,0.00", the documents' count as "#,0".
    chain(Q_MDFe, [](db::Dataset& ds) {
        if (db::Field* f = ds.findField(QStringLiteral("TOTAL_VALOR_MERCADORIA_TRANSP")))
            f->displayFormat = QStringLiteral("#,0.00");
        if (db::Field* f = ds.findField(QStringLiteral("TOTAL_QUANTIDADE_DOC")))
            f->displayFormat = QStringLiteral("#,0");
    });
    // A user's tick of one CTe or trip CTe (the check cell posts at once) runs its tick handler.
    chain(Q_Cte, [this](db::Dataset& ds) {
        // Set again at each open. fieldByName is used without a test, so the list's SQL must keep
        // its SEL column. The flag is read when the tick changes, not when the query opens: code
        // that marks many rows while it is set skips the handler for every row and has to do any
        // follow-up itself.
        ds.fieldByName(QStringLiteral("SEL")).onChange = [this](db::Field&) {
            if (!marcandoEmMassa_)
                cxGridDBTCTeAvulsoSELPropertiesEditValueChanged();
        };
    });
    chain(Q_Viagem, [this](db::Dataset& ds) {
        // The same arrangement for the trips, with a handler of their own; both lists obey the one
        // flag.
        ds.fieldByName(QStringLiteral("SEL")).onChange = [this](db::Field&) {
            if (!marcandoEmMassa_)
                cxGridDBTViagemSelPropertiesEditValueChanged();
        };
    });
    // A plain assignment will do here, as no afterScroll was set on these queries above.
    Q_Romaneio->afterScroll = [this](db::Dataset& ds) { Q_RomaneioAfterScroll(ds); };
    Q_Viagem->afterScroll = [this](db::Dataset& ds) { Q_ViagemAfterScroll(ds); };

    Q_Parametros = add(new db::Query(QStringLiteral("Q_Parametros")));
    Q_Parametros->setSql(manager_sql::parametros());
    Q_Parametros->afterOpen = [this](db::Dataset& ds) { Q_ParametrosAfterOpen(ds); };
    Q_ParametrosVendas_ = add(new db::Query(QStringLiteral("Q_ParametrosVendas")));
    Q_ParametrosVendas_->setSql(manager_sql::parametrosVendas());
    // Created without SQL, so it needs a text before it can be opened.
    Q_ParametrosPlugBoleto = add(new db::Query(QStringLiteral("Q_ParametrosPlugBoleto")));
    criarConsultasBoletos();
    Q_UsuarioPreferencias = add(new db::Query(QStringLiteral("Q_UsuarioPreferencias")));
    // Selects by one user's id_entidade, which must be bound before opening. The result can be
    // empty, for a user who has saved no preferences.
    Q_UsuarioPreferencias->setSql(db::sqlLines(uR"sql(
        SELECT up.id_entidade, up.sq_usuario_preferencias, up.utiliza_impressao_edoc, up.impressora
          FROM talmo.usuario_preferencias up
         WHERE up.id_entidade = :id_entidade
        )sql"));
    // the row a user without preferences starts is kept in the dataset only (never posted here)
    Q_UsuarioPreferencias->setCachedUpdates(true);
    // From here on this local name hides the member function consulta, which takes the same steps.
    // The list lambda above was written before this declaration and still calls the member.
    const auto consulta = [this](const char* name, const QStringList& sql) {
        auto* q = add(new db::Query(QLatin1String(name)));
        q->setSql(sql);
        return q;
    };
    Q_NFeSelecionada_ = consulta("Q_NFeSelecionada", manager_sql::nfeSelecionada());
    // the cancellation dialog keeps its receipt and destination choices in these rows, never applied
    Q_NFeSelecionada_->setCachedUpdates(true);
    Q_CTeSelecionado = consulta("Q_CTeSelecionado", manager_sql::cteSelecionado());
    Q_MDFeSelecionado = consulta("Q_MDFeSelecionado", manager_sql::mdfeSelecionado());
    Q_VerificaFat_NFe_CTe = consulta("Q_VerificaFat_NFe_CTe", manager_sql::verificaFatNfeCte());
    Q_ViagemCteNfe = consulta("Q_ViagemCteNfe", manager_sql::viagemCteNfe());
    Q_VerificaFatVia_MDFe = consulta("Q_VerificaFatVia_MDFe", manager_sql::verificaFatViaMdfe());
    Q_MDFeRomaneioViagem = consulta("Q_MDFeRomaneioViagem", manager_sql::mdfeRomaneioViagem());
    Q_Observacoes = consulta("Q_Observacoes", manager_sql::observacoes());
    // Edits made through DS_Observacoes stay in memory until the updates are applied; closing the
    // query without applying them loses the text.
    Q_Observacoes->setCachedUpdates(true);
    DS_Observacoes = add(new db::DataSource(QStringLiteral("DS_Observacoes"), Q_Observacoes));
    // This query and the next use one SQL builder and differ only in the number passed, so a
    // change to the builder reaches both.
    Q_CartaFrete = consulta("Q_CartaFrete", manager_sql::cartaFrete(6));
    Q_CartaFreteImpressa = consulta("Q_CartaFreteImpressa", manager_sql::cartaFrete(5));
    // These methods run as part of buildQueries, before buildLayout, so they must not touch the
    // controls it creates.
    criarConsultasAverbacao();
    criarConsultasCancelamentoCTe();
    criarConsultasFaturamento();
}

// Connects each button to its method. No pointer is tested, so a button removed from the build
// steps must also be removed here. The lambdas pass nothing on, so a method shared by two buttons
// cannot tell which was pressed.
void TF_eDoc_Base::ligarEventos()
{
    b_SelecionarTodos->onClick = [this] { b_SelecionarTodosClick(); };
    b_DesmarcarTodos->onClick = [this] { b_DesmarcarTodosClick(); };
    b_InverterSelecao->onClick = [this] { b_InverterSelecaoClick(); };
    btnEnvia->onClick = [this] { btnEnviaClick(); };
    // The manual and the ordinary button lead to the same method, so they behave alike.
    btnAverbarSeguroManual->onClick = [this] { btnAverbarSeguroClick(); };
    btnAverbarSeguro->onClick = [this] { btnAverbarSeguroClick(); };
    btnDesfazerFaturamentoCTe->onClick = [this] { btnDesfazerFaturamentoCTeClick(); };
    btnDesfazer->onClick = [this] { btnDesfazerClick(); };
    btnComprovante->onClick = [this] { btnComprovanteClick(); };
    btnComprovantePy->onClick = [this] { btnComprovanteClick(); };
    btnImprimeNota->onClick = [this] { btnImprimeNotaClick(); };
    BtnCancelaIntegral->onClick = [this] { BtnCancelaIntegralClick(); };
    BtnCancelaFormulario->onClick = [this] { BtnCancelaFormularioClick(); };
    btnResolve->onClick = [this] { btnResolveClick(); };
    btnCancela->onClick = [this] { btnCancelaClick(); };
    btnExporta->onClick = [this] { btnExportaClick(); };
    btnReenvia->onClick = [this] { btnReenviaClick(); };
    btnInutiliza->onClick = [this] { btnInutilizaClick(); };
    // Imprime, Preview and, further down, Encerra call facade methods directly instead of a Click
    // handler of their own.
    btnImprime->onClick = [this] { imprimirFacade(); };
    btnPreview->onClick = [this] { visualizarFacade(); };
    btnObservacoesRomaneio->onClick = [this] { btnObservacoesRomaneioClick(); };
    btnObservacoesCompraGado->onClick = [this] { btnObservacoesCompraGadoClick(); };
    btnObservacoesViagem->onClick = [this] { btnObservacoesViagemClick(); };
    btnObservacaoMDFe->onClick = [this] { btnObservacaoMDFeClick(); };
    btnInserirCondutor->onClick = [this] { btnInserirCondutorClick(); };
    btnEncerra->onClick = [this] { encerrarFacade(); };
    btnDocumentos->onClick = [this] { btnDocumentosClick(); };
    BtnCertificados->onClick = [this] { BtnCertificadosClick(); };
    btnDocumentosPy->onClick = [this] { btnDocumentosClick(); };
    btnTermoCompromisso->onClick = [this] { btnTermoCompromissoClick(); };
    btnExportaRomaneioExcel->onClick = [this] { btnExportaRomaneioExcelClick(); };
    BtnMonitoramento->onClick = [this] { BtnMonitoramentoClick(); };
    ligarEventosModos();
    // No close while an operation runs.
    onCloseQuery = [this](bool& canClose) {
        // Only ever turns canClose off, so a refusal already made stands. The state is asked at
        // each attempt, and the window can close again once the operation has ended.
        if (emOperacao())
            canClose = false;
    };
}

} // namespace edoc
