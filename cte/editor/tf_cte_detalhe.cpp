/*
 * Builds the CTe editor's window and manages its life: the constructor creates the queries, then
 * the header and tabs, and last the lists, handlers and start size. FormCreate adds the helper
 * dialogs and FormDestroy frees them. The constructor's order matters, as later steps use pointers
 * that earlier ones set. The small readers at the end take their answers from the register's
 * current MainTable row and keep no state of their own.
 */
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/dialogs/tf_cep.h"
#include "cte/editor/dialogs/tf_cte_detalhe_carga.h"
#include "cte/editor/dialogs/tf_cte_detalhe_complemento.h"
#include "cte/editor/dialogs/tf_cte_detalhe_documento.h"
#include "cte/editor/dialogs/tf_cte_detalhe_documento_nfe.h"
#include "cte/editor/dialogs/tf_cte_detalhe_documento_outros.h"
#include "cte/editor/dialogs/tf_cte_detalhe_servico.h"
#include "cte/editor/tf_cte_detalhe_sql.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/editor/dialogs/tf_cte_detalhe_vale_pedagio.h"
#include "cte/register/tf_cte.h"
#include "frame/bases/lookup_field.h"
#include "platform/db/query.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"
#include "cte/lookups/cte_lookups.h"
#include <algorithm>
#include <utility>

namespace cte {

using namespace editor_detail;

// The register must have its data sources ready before it makes the editor, since buildHeader
// binds to DS_MainTable and DS_Empresa during construction. It must also outlive the editor, which
// keeps only a reference to it.
TF_CteDetalhe::TF_CteDetalhe(TF_Cte& registro)
    : frame::TF_DetailGrid5(nullptr, QStringLiteral("F_CteDetalhe"))
    , F_Cte(registro)
{
    setCaption(QStringLiteral("Detalhe Conhecimento de Transporte Eletronico - CTe"));
    setBorderStyle(ui::BorderStyle::Sizeable);

    // This caption is just the starting one; atualizaEstadoFechado sets it again by the CTe's
    // FECHADO.
    b_Fechar = new ui::SpeedButton(ToolBar1, QStringLiteral("b_Fechar"), QStringLiteral("&Liberar Emissão"));
    b_Fechar->setHint(QStringLiteral("Validar os dados e Liberar o CTe para Emissão"));

    // The Q_ and DS_ pointers have no initialiser in the class, so they are unusable until this
    // has run; whatever binds to them has to come later.
    createDatasets();

    // The header and every tab; the tool bar above stays out of the locks.
    pnlPrincipal = new ui::Panel(this, QStringLiteral("pnlPrincipal"));
    pnlPrincipal->setAlign(ui::Align::Client);
    pnlPrincipal->setBevelOuter(ui::Bevel::None);
    pnlPrincipal->setMargins(2);
    buildHeader();
    buildTabs();
    // Insurance, sub-contracting and previous documents
    buildInsurancePages();
    setUpDocuments(); // transported documents
    // Freight payment and the NF-e key import
    setUpFreightPayments();
    // btnImportarXML starts as null in the class, so one of the setup calls above must have made
    // it before its handler is attached.
    btnImportarXML->onClick = [this] { btnImportarXMLClick(); };
    // Receivable titles: the main page control's change
    pcPrincipal->onChange = [this] { pcPrincipalChange(); };
    // Carrier route
    setupRoute();
    // Cargo, service components, toll vouchers and complements of values
    setUpCargoList();
    setUpServiceList();
    setUpTollList();
    setUpComplementList();
    // Numbering, release for emission and page navigation
    setupRelease();

    // FormResize works on the controls of "Observação", which exist only after buildTabs; hooked
    // earlier, a resize could reach unset pointers.
    onResize = [this] { FormResize(); };
    onDestroy = [this] { FormDestroy(); };
    // Wide enough for every top tab ("Observação" included) without scroll arrows.
    setSize(std::max(900, pcPrincipal->tabsWidth() + 16), 589);
}

// Makes the queries through two local helpers, detail for the CTe's editable lists and list for
// code lists and trip data. The helpers only set the statements and open nothing; the show opens
// the lists later.
void TF_CteDetalhe::createDatasets()
{
    // One call fills two members: the query is returned and its data source is written through the
    // reference. The source's name drops the first two characters, so "Q_CteCarga" gives
    // "DS_CteCarga"; a name passed here must therefore begin with a two-character prefix.
    const auto detail = [this](const char* name, const QStringList& sql, db::DataSource*& source) {
        auto* q = add(new db::Query(QLatin1String(name)));
        q->setSql(sql);
        // With cached updates a post changes only the rows held by the client; they reach the
        // database when the updates are applied.
        q->setCachedUpdates(true);
        source = add(new db::DataSource(QStringLiteral("DS_") + QLatin1String(name + 2), q));
        return q;
    };
    Q_CteCarga = detail("Q_CteCarga", editor_sql::cargo(), DS_CteCarga);
    Q_CteComplemento = detail("Q_CteComplemento", editor_sql::valueComplements(), DS_CteComplemento);
    Q_CteDocumentosNFe = detail("Q_CteDocumentosNFe", editor_sql::nfeDocuments(), DS_CteDocumentosNFe);
    Q_CteDocumentosNotaFiscal =
        detail("Q_CteDocumentosNotaFiscal", editor_sql::paperInvoices(), DS_CteDocumentosNotaFiscal);
    Q_CteDocumentosOutros = detail("Q_CteDocumentosOutros", editor_sql::otherDocuments(), DS_CteDocumentosOutros);
    Q_CteSeguro = detail("Q_CteSeguro", editor_sql::insurance(), DS_CteSeguro);
    Q_CteServicoComponente = detail("Q_CteServicoComponente", editor_sql::serviceComponents(), DS_CteServicoComponente);
    Q_CteValePedagio = detail("Q_CteValePedagio", editor_sql::tollVouchers(), DS_CteValePedagio);
    Q_CteTituloReceber = detail("Q_CteTituloReceber", editor_sql::receivableTitles(), DS_CteTituloReceber);
    Q_SubContratacao = detail("Q_SubContratacao", editor_sql::subcontractingExpenses(), DS_SubContratacao);
    Q_CteVeiculo = detail("Q_CteVeiculo", editor_sql::vehicles(), DS_CteVeiculo);
    Q_CteMotorista = detail("Q_CteMotorista", editor_sql::drivers(), DS_CteMotorista);
    Q_documentoAnterior = detail("Q_documentoAnterior", editor_sql::previousDocuments(), DS_documentoAnterior);
    Q_PagamentoFrete = detail("Q_PagamentoFrete", editor_sql::freightPayments(), DS_PagamentoFrete);
    // Hooked here, before anything opens the list, so that its first opening also gets its
    // parameter.
    Q_PagamentoFrete->beforeOpen = [this](db::Dataset& ds) { Q_PagamentoFreteBeforeOpen(ds); };
    setUpInsuranceList();

    // Names the source as detail does but leaves cached updates off, so a query whose rows are
    // edited and saved belongs in the other helper.
    const auto list = [this](const char* name, const QStringList& sql, db::DataSource*& source) {
        auto* q = add(new db::Query(QLatin1String(name)));
        q->setSql(sql);
        source = add(new db::DataSource(QStringLiteral("DS_") + QLatin1String(name + 2), q));
        return q;
    };
    Q_FormaPagamento = list("Q_FormaPagamento", editor_sql::paymentForms(), DS_FormaPagamento);
    Q_Modalidade = list("Q_Modalidade", editor_sql::modals(), DS_Modalidade);
    Q_FinalidadeEmissao = list("Q_FinalidadeEmissao", editor_sql::finalities(), DS_FinalidadeEmissao);
    Q_TipoServico = list("Q_TipoServico", editor_sql::serviceTypes(), DS_TipoServico);
    Q_ModeloDocumento = list("Q_ModeloDocumento", editor_sql::documentModels(), DS_ModeloDocumento);
    Q_ModDocu_Sub = list("Q_ModDocu_Sub", editor_sql::substituteDocumentModels(), DS_ModDocu_Sub);
    Q_DetalhesViagem = list("Q_DetalhesViagem", editor_sql::tripDetails(), DS_DetalhesViagem);
}

// Fills four rows, each begun by newRow: company and access key, emitter, the emitter's address,
// category. The emitter's name, tax numbers and address are shown from columns of the CTe's own
// row, not from the carrier's record, so they change when the emitter exit rewrites those columns.
void TF_CteDetalhe::buildHeader()
{
    db::DataSource* row = F_Cte.DS_MainTable;
    pnlCabecalho = new ui::Panel(pnlPrincipal, QStringLiteral("pnlCabecalho"));
    pnlCabecalho->setAlign(ui::Align::Top);
    pnlCabecalho->setBevelOuter(ui::Bevel::None);

    lblEmpresa = label(pnlCabecalho, "lblEmpresa", "Empresa");
    lcbEmpresa = codeBox(pnlCabecalho, "lcbEmpresa", row, "CODIGO_EMPRESA", F_Cte.DS_Empresa, "CODIGO_EMPRESA",
                         "RAZAO_SOCIAL", 380);
    // The company can be seen but not changed here, and the menu colour shows it.
    lcbEmpresa->setReadOnly(true);
    lcbEmpresa->setColor(colour("clMenu"));
    pnlCabecalho->addSpace();
    lblChaveAcesso = label(pnlCabecalho, "lblChaveAcesso", "Chave Acesso");
    edtChaveAcesso = shownEdit(pnlCabecalho, "edtChaveAcesso", row, "CHAVE_ACESSO", 320);

    pnlCabecalho->newRow();
    lblEmitente = label(pnlCabecalho, "lblEmitente", "Emitente");
    emitterField_ = new frame::LookupField(
        pnlCabecalho,
        {QStringLiteral("edtEmitente"), QStringLiteral("btnPesquisaEntidade"),
         QStringLiteral("txtEmitenteRazaoSocial")},
        lookups::carrier(true),
        {row, QStringLiteral("EMITENTE_CODIGO_ENTIDADE"), QStringLiteral("EMITENTE_RAZAO_SOCIAL")});
    // The casts are unchecked: they rely on LookupField making a DBEdit and a DBText when it is
    // bound to a data source. If it made other controls, the compiler would not notice.
    edtEmitente = static_cast<ui::DBEdit*>(emitterField_->edit());
    edtEmitente->setWidth(70);
    btnPesquisaEntidade = emitterField_->button();
    txtEmitenteRazaoSocial = static_cast<ui::DBText*>(emitterField_->label());
    txtEmitenteRazaoSocial->setWidth(330);
    edtEmitente->onExit = [this] { edtEmitenteExit(); };
    btnPesquisaEntidade->onClick = [this] { btnPesquisaEntidadeClick(); };
    edtEmitente->onKeyDown = [this](int& key, ui::ShiftState) { edtEmitenteKeyDown(key); };
    label(pnlCabecalho, "lblEmitenteCnpj", "CNPJ");
    txtEmitenteCnpj = dbText(pnlCabecalho, "txtEmitenteCnpj", row, "EMITENTE_CNPJ", 130);
    label(pnlCabecalho, "lblEmitenteInscricao", "IE");
    txtEmitenteInscricaoEstadual =
        dbText(pnlCabecalho, "txtEmitenteInscricaoEstadual", row, "EMITENTE_INSCRICAO_ESTADUAL", 110);
    pnlCabecalho->addSpace();

    pnlCabecalho->newRow();
    pnlCabecalho->addSpace(60);
    txtEmitenteLogradouro = dbText(pnlCabecalho, "txtEmitenteLogradouro", row, "EMITENTE_LOGRADOURO", 220);
    txtEmitenteNumero = dbText(pnlCabecalho, "txtEmitenteNumero", row, "EMITENTE_NUMERO", 50);
    txtEmitenteBairro = dbText(pnlCabecalho, "txtEmitenteBairro", row, "EMITENTE_BAIRRO", 110);
    txtEmitenteCep = dbText(pnlCabecalho, "txtEmitenteCep", row, "EMITENTE_CEP", 75);
    txtEmitenteCidade = dbText(pnlCabecalho, "txtEmitenteCidade", row, "EMITENTE_CIDADE", 130);
    txtEmitenteUf = dbText(pnlCabecalho, "txtEmitenteUf", row, "EMITENTE_UF", 25);
    txtEmitentePais = dbText(pnlCabecalho, "txtEmitentePais", row, "EMITENTE_PAIS", 80);
    pnlCabecalho->addSpace();

    pnlCabecalho->newRow();
    lblCategoria = label(pnlCabecalho, "lblCategoria", "Categoria");
    categoryField_ = new frame::LookupField(
        pnlCabecalho,
        {QStringLiteral("edtCodigoCategoria"), QStringLiteral("btnPesquisaCategoria"),
         QStringLiteral("txtDescCategoria")},
        editor_sql::category(), {row, QStringLiteral("ID_CATEGORIA_CTE"), QStringLiteral("DESC_CATEGORIA_CTE")});
    edtCodigoCategoria = static_cast<ui::DBEdit*>(categoryField_->edit());
    edtCodigoCategoria->setWidth(70);
    btnPesquisaCategoria = categoryField_->button();
    txtDescCategoria = static_cast<ui::DBText*>(categoryField_->label());
    txtDescCategoria->setWidth(330);
    btnPesquisaCategoria->onClick = [this] { btnPesquisaCategoriaClick(); };
    // Enter and exit work as a pair: old_categoria_transporte is taken on entering and
    // new_categoria_transporte on leaving, so neither hook can go alone.
    edtCodigoCategoria->onEnter = [this] { edtCodigoCategoriaEnter(); };
    edtCodigoCategoria->onExit = [this] { edtCodigoCategoriaExit(); };
    edtCodigoCategoria->onKeyDown = [this](int& key, ui::ShiftState) { edtCodigoCategoriaKeyDown(key); };
    pnlCabecalho->addSpace();

    // the labels point at their fields (Alt + the marked letter)
    lblEmitente->setFocusControl(edtEmitente);
    lblCategoria->setFocusControl(edtCodigoCategoria);
}

// All ten pages are created before any is filled, so a builder can rely on the other tabs' pages
// being there. The creation order is also the order of the tabs.
void TF_CteDetalhe::buildTabs()
{
    pcPrincipal = pages(pnlPrincipal, "pcPrincipal");
    tbsDados = page(pcPrincipal, "tbsDados", "Dados");
    tbsRementente = page(pcPrincipal, "tbsRementente", "Remetente");
    tbsDestinatario = page(pcPrincipal, "tbsDestinatario", "Destinatário");
    tbsxpedidor = page(pcPrincipal, "tbsxpedidor", "Expedidor");
    tbsRecebedor = page(pcPrincipal, "tbsRecebedor", "Recebedor");
    tbsTomador = page(pcPrincipal, "tbsTomador", "Tomador");
    tbsServicosImpostos = page(pcPrincipal, "tbsServicosImpostos", "Serviços e Impostos");
    TabSheetCobranca = page(pcPrincipal, "TabSheetCobranca", "Cobrança");
    tbsTransporte = page(pcPrincipal, "tbsTransporte", "Transporte");
    tbsObservacao = page(pcPrincipal, "tbsObservacao", "Observação");
    buildTabDados();
    buildTabRemetente();
    buildTabDestinatario();
    buildTabExpedidor();
    buildTabRecebedor();
    buildTabTomador();
    buildTabServicosImpostos();
    buildTabCobranca();
    buildTabTransporte();
    buildTabObservacao();
}

// ---- life

void TF_CteDetalhe::FormCreate()
{
    TF_DetailGrid5::FormCreate();
    // The detail dialogs and the postal-code window TF_CEP are created here, in the order of their list,
    // each kept in its unit's global.
    // Cargo and complements of values
    createCargoDialogs();
    // Transported documents
    F_CteDetalheDocumentoNFe = ui::createForm<TF_CteDetalheDocumentoNFe>(*this);
    // Each global holds one dialog, so a second editor alive at the same time would overwrite it.
    // These dialogs keep to the editor passed as *this and must not be used after it is gone.
    F_CteDetalheDocumento = ui::createForm<TF_CteDetalheDocumento>(*this);
    F_CteDetalheDocumentoOutros = ui::createForm<TF_CteDetalheDocumentoOutros>(*this);
    // Insurance, sub-contracting and previous documents
    createInsuranceDialogs();
    // Service components and toll vouchers
    createServiceAndTollDialogs();
    // The postal-code window, after the dialogs, owned by the editor
    F_CEP = ui::createForm<TF_CEP>(this);
    pcTransporte->setActivePage(tbsTransporteGeral);
}

// Called through the onDestroy hook set in the constructor, while the editor still exists, so the
// dialogs that refer to it go first.
void TF_CteDetalhe::FormDestroy()
{
    // The dialogs created in FormCreate and TF_CEP are freed here, each global cleared before its object.
    // Insurance, sub-contracting and previous documents
    freeInsuranceDialogs();
    // Cargo, service components, toll vouchers and complements of values
    editor_detail::freeDialog(F_CteDetalheCarga);
    // Creation of these dialogs is grouped in createCargoDialogs and createServiceAndTollDialogs,
    // but they are freed one by one here; a dialog added to either group needs its own line.
    editor_detail::freeDialog(F_CteDetalheComplemento);
    editor_detail::freeDialog(F_CteDetalheServico);
    editor_detail::freeDialog(F_CteDetalheValePedagio);
    // Transported documents
    editor_detail::freeDialog(F_CteDetalheDocumentoNFe);
    editor_detail::freeDialog(F_CteDetalheDocumento);
    editor_detail::freeDialog(F_CteDetalheDocumentoOutros);
    // The postal-code window
    editor_detail::freeDialog(F_CEP);
}

// ---- helpers

db::Field& TF_CteDetalhe::field(const char* name) const { return F_Cte.MainTable->fieldByName(QLatin1String(name)); }

// True for a new row not yet posted; a stored row opened for change is in edit state and gives
// false.
bool TF_CteDetalhe::inserting() const { return F_Cte.MainTable->state() == db::DatasetState::Insert; }

// Both conditions must hold. ORIGEM "D" with FECHADO 0 gives true; "D" with FECHADO 1 gives false,
// and so does "I" whatever FECHADO holds. An empty ORIGEM counts as not imported.
bool TF_CteDetalhe::openForInput() const
{
    return field("ORIGEM").asString() != QLatin1String("I") && field("FECHADO").asInteger() == 0;
}

} // namespace cte
