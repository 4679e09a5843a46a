/*
 * Drives the manager window for electronic documents. A gerenciar entry chooses the tabs and
 * buttons, opens the query of its document kind, leaves through liberarSemMostrar when there is
 * nothing to manage, and otherwise loads the company parameters and shows the window modally. The
 * queries are the shared state: the company code is taken from whichever of them has a row, so the
 * document query must be open before parameters are loaded or the emission switch is read.
 * FormShow then settles the buttons for the active tab, and configurarAbaAtiva does it again when
 * the user changes tabs.
 */
#include "edoc/api/zona_horaria.h"
#include "edoc/control/tf_edoc_base.h"
#include "edoc/control/tf_edoc_base_sql.h"
#include "edoc/kinds/nfe/nfe_tx2_builder.h"
#include "frame/routines/database_routines.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/sys/finally.h"
#include "platform/ui/button.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/db_text.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/placed_panel.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/rich_log.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include <QCursor>
#include <QScopeGuard>
#include <stdexcept>
#include "frame/routines/log_routines.h"

namespace edoc {

namespace {

const QString kEditorNotaEntrada = QStringLiteral("Ex_F_Nota_Entrada_Novo");
const QString kNadaProprio = QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado");
const QString kNada = QStringLiteral("Nenhum documento eletrônico a ser gerenciado");
const QString kNaoEncontrado = QStringLiteral("Não foi encontrado nenhum documento eletrônico a ser gerenciado");

using frame::aviso;

// The active test comes first, so a closed query simply counts as having no row and callers can
// ask before anything was opened.
bool temLinha(const db::Query* q) { return q->active() && !q->isEmpty(); }

// Binds no parameter itself; a query that needs one must have it bound before this runs.
void reabrir(db::Query* q)
{
    q->close();
    q->open();
}

} // namespace

// ---- the contract

void TF_eDoc_Base::parametroControleDataFaturamento(int pParametroDataFaturamento, const QString& pDataFaturamento,
                                                    int pCodigoEmpresa)
{
    // FormCreate resets the first two of these values, so this call has to come after the form is
    // created or they are lost.
    vParametroDataFaturamento = pParametroDataFaturamento;
    vDataFaturamento = pDataFaturamento;
    vCodigoEmpresa = pCodigoEmpresa;
}

// Has to be set before gerenciarNFe. Only the value in kEditorNotaEntrada makes that entry open
// Q_NotasDestinadas, and without it imported() stays false.
void TF_eDoc_Base::fncSetIdentificador(const QString& pIdentificador) { vIdentificador = pIdentificador; }

// Writes the same field as parametroControleCTe, so the later of the two calls wins.
void TF_eDoc_Base::fncSetEmitenteCTe(double pEmitente) { FEmitente_CTe = pEmitente; }

void TF_eDoc_Base::parametroControleCTe(double vEmitente_CTe) { FEmitente_CTe = vEmitente_CTe; }

// ---- entry points

void TF_eDoc_Base::prepararBotoesCTe()
{
    // Shared by gerenciarCTe and gerenciarViagem, because the trip tab also works on documents of
    // type CTe. A change here shows on both.
    btnExportaRomaneioExcel->setVisible(false);
    Panel4->setVisible(true);
    btnDocumentos->setVisible(true);
    BtnCertificados->setVisible(false);
    btnTermoCompromisso->setVisible(false);
    LblDanfeDacte->setCaption(QStringLiteral("DACTE"));
    btnComprovante->setVisible(false);
}

void TF_eDoc_Base::gerenciarCTe()
{
    mostrarSomente(TabSheetCTe);
    prepararBotoesCTe();
    reabrir(Q_Cte);
    if (Q_Cte->isEmpty()) {
        aviso(kNadaProprio);
        liberarSemMostrar();
        return;
    }
    // Needs the row just checked: the company code used for the lookup comes from consultaAtiva,
    // which looks for a query with rows. The contingency reasons two steps below are read from the
    // Q_Parametros row this call opens, so the order matters.
    carregarParametros(Q_Cte->fieldByName(QStringLiteral("CNPJ")).value());
    VerificaVencimentoCertificado(QStringLiteral("cte"));
    carregarMotivosContingencia();
    configurarTipo(TipoDocumento::CTe, true);
    mostrar();
}

void TF_eDoc_Base::gerenciarViagem()
{
    mostrarSomente(TabSheetViagem);
    prepararBotoesCTe();
    reabrir(Q_Viagem);
    if (Q_Viagem->isEmpty()) {
        aviso(kNada);
        liberarSemMostrar();
        return;
    }
    carregarParametros(Q_Viagem->fieldByName(QStringLiteral("CNPJ")).value());
    VerificaVencimentoCertificado(QStringLiteral("cte"));
    carregarMotivosContingencia();
    configurarTipo(TipoDocumento::CTe, true);
    // The trip is taken from the row the query stands on after opening. The check below receives 0
    // in the romaneio position because only the trip is known here; gerenciarRomaneio makes the
    // same call with the two positions reversed.
    v_sequencial_viagem_selecionada = int(Q_Viagem->fieldByName(QStringLiteral("ID_CTE_VIAGEM")).asInteger());
    verificarMDFeRomaneioViagem(0, v_sequencial_viagem_selecionada);
    mostrar();
}

void TF_eDoc_Base::gerenciarRomaneio()
{
    // List 14 is emptied however the call ends.
    const auto limpaLista = sys::finally([] { frame::LimpaClausulaIn(14); });
    mostrarSomente(TabSheetRomaneio_);
    Panel4->setVisible(true);
    btnExportaRomaneioExcel->setVisible(true);
    btnComprovante->setVisible(true);
    reabrir(Q_Romaneio);
    abrirParametrosVendas(codigoEmpresaAtiva());
    // This entry ends without a message when the list is empty, unlike the trip and CTe entries,
    // so a caller that wants to tell the user must do so itself.
    if (Q_Romaneio->isEmpty()) {
        liberarSemMostrar();
        return;
    }
    carregarParametros();
    VerificaVencimentoCertificado(QStringLiteral("nfe"));
    carregarMotivosContingencia();
    // When the company does not emit, chaveEmissao has already rearranged the panels and set the
    // height, so this block is skipped; the romaneio checks and the window itself still follow.
    if (chaveEmissao()) {
        pnlVerificaCertificado->setVisible(true);
        setHeight(600);
        configurarTipo(TipoDocumento::NFe, true);
    }
    const int romaneio = int(Q_Romaneio->fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asInteger());
    v_sequencial_romaneio_selecionado = romaneio;
    verificarViagemRomaneio(romaneio);
    verificarMDFeRomaneioViagem(romaneio, 0);
    mostrar();
}

void TF_eDoc_Base::gerenciarOrdemCompra(int id_ordem_compra)
{
    // The purchase-order facts hold only while this entry runs.
    const auto limpaFatos = qScopeGuard([this] {
        V_ValidaSigSifApuracaoFechamentoAbate = false;
        V_ExistGuiaRecolhimento = false;
    });
    mostrarSomente(TabSheetOrdemCompra);
    Panel4->setVisible(true);
    btnExportaRomaneioExcel->setVisible(false);
    btnComprovante->setVisible(false);
    Q_OrdemCompra->close();
    // every branch of the statement names the order
    Q_OrdemCompra->params().setValue(QStringLiteral("id_ordem_compra_gado"), id_ordem_compra);
    Q_OrdemCompra->open();
    // columnByField may find no such column, hence the test before hiding it.
    if (ui::GridColumn* id = DBTVOrdemCompra->columnByField(QStringLiteral("ID_NOTA_FISCAL")))
        id->setVisible(false);
    if (Q_OrdemCompra->isEmpty()) {
        aviso(kNadaProprio);
        liberarSemMostrar();
        return;
    }
    carregarParametros();
    carregarMotivosContingencia();
    configurarTipo(TipoDocumento::NFe, true);
    VerificaVencimentoCertificado(QStringLiteral("nfe"));
    const int empresa = codigoEmpresaAtiva().toInt();
    // Both facts are worked out just before the window opens, so they are in place while it is on
    // screen. The guard at the top clears them on whichever path the method ends, including the
    // early return for an empty order.
    V_ValidaSigSifApuracaoFechamentoAbate = existeApuracaoAbateFechada(id_ordem_compra);
    V_ExistGuiaRecolhimento = existeGuiaRecolhimento(id_ordem_compra, empresa);
    mostrar();
}

void TF_eDoc_Base::gerenciarNFSe(int id_nota_fiscal)
{
    mostrarSomente(TabSheetNFSe);
    Panel4->setVisible(true);
    btnExportaRomaneioExcel->setVisible(false);
    btnComprovante->setVisible(false);
    Q_NFSe->close();
    Q_NFSe->paramByName(QStringLiteral("id_nota_fiscal")).setAsInteger(id_nota_fiscal);
    Q_NFSe->open();
    if (Q_NFSe->isEmpty()) {
        aviso(kNadaProprio);
        liberarSemMostrar();
        return;
    }
    carregarParametros();
    // The native window's service notes go to the document server too: its connection from the notes' company.
    if (!estradaServidor())
        conectarServidorEmpresa(codigoEmpresaAtiva().toDouble());
    VerificaVencimentoCertificado(QStringLiteral("nfse"));
    carregarMotivosContingencia();
    // Passing true leaves pnlVerificaCertificado as it was even if the company has emission
    // switched off. The height of 600 applies only when it is on; otherwise the height chosen
    // inside chaveEmissao stands.
    if (chaveEmissao(true))
        setHeight(600);
    mostrar();
    // Runs once the modal window has been closed, and not at all when the note was not found.
    aposGerenciarNFSe();
}

void TF_eDoc_Base::gerenciarMDFe()
{
    mostrarSomente(TabSheetMDFe);
    Panel4->setVisible(true);
    btnEncerra->setVisible(true);
    btnPreview->setVisible(true);
    btnExporta->setVisible(true);
    for (ui::Control* c : std::initializer_list<ui::Control*>{btnInserirCondutor, btnComprovante, btnInutiliza,
                                                              btnDocumentos, btnTermoCompromisso, BtnCertificados})
        c->setVisible(false);
    // Must follow the lines that set btnPreview's visibility, because posicionarImpressao places
    // the print button according to whether the preview button is showing.
    posicionarImpressao(QStringLiteral("DAMDFE"), 350);
    reabrir(Q_MDFe);
    if (Q_MDFe->isEmpty()) {
        aviso(kNadaProprio);
        liberarSemMostrar();
        return;
    }
    carregarParametros(Q_MDFe->fieldByName(QStringLiteral("EMITENTE_CNPJ")).value());
    VerificaVencimentoCertificado(QStringLiteral("mdfe"));
    carregarMotivosContingencia();
    configurarTipo(TipoDocumento::MDFe, true);
    mostrar();
}

// Shows one note and returns its id and situation as Q_NFe holds them after the window closes. A
// default TNFe comes back when nothing was found, and also when an imported note was shown that
// has no row in Q_NFe.
TNFe TF_eDoc_Base::gerenciarNFe(int id_nota_fiscal)
{
    const auto limpaGuia = qScopeGuard([this] { V_ExistGuiaRecolhimento = false; });
    for (ui::TabSheet* aba : {TabSheetDFe, TabSheetMDFe, TabSheetCTe, TabSheetNFSe, TabSheetOrdemCompra, TabSheetViagem,
                              TabSheetRomaneio_})
        aba->setTabVisible(false);
    TabSheetNFe->setTabVisible(true);
    PageControl1->setActivePage(TabSheetNFe);
    btnExportaRomaneioExcel->setVisible(false);
    Panel4->setVisible(false);
    btnComprovante->setVisible(true);

    Q_NFe->close();
    Q_NFe->paramByName(QStringLiteral("id_nota_fiscal")).setAsInteger(id_nota_fiscal);
    Q_NFe->paramByName(QStringLiteral("codigo_pais")).setValue(frame::ValorConfiguracao(QStringLiteral("CODIGO_PAIS_EMPRESA")));
    Q_NFe->open();
    // Incoming notes are looked up only for this caller. The query must be open before the
    // emptiness test below, since imported() reads it to decide whether a missing Q_NFe row is
    // acceptable.
    if (vIdentificador == kEditorNotaEntrada) {
        Q_NotasDestinadas->close();
        Q_NotasDestinadas->paramByName(QStringLiteral("id_nota_fiscal")).setAsInteger(id_nota_fiscal);
        Q_NotasDestinadas->open();
    }
    if (Q_NFe->isEmpty() && !imported()) {
        // Not found and no imported note: the note view's own warning follows.
        aviso(kNaoEncontrado);
        aviso(kNadaProprio);
        liberarSemMostrar();
        return {};
    }

    // Q_NFe can legitimately be empty here when the note is imported, so the row is tested before
    // the field is read; such a note is treated as not being an NFC-e.
    FIs_NFCe = temLinha(Q_NFe) && Q_NFe->fieldByName(QStringLiteral("is_nfce")).asInteger() == 1;
    const QVariant empresa = codigoEmpresaAtiva();
    if (FIs_NFCe)
        prepararComponenteNFCe(empresa.toInt());
    Q_Parametros->close();
    Q_Parametros->paramByName(QStringLiteral("codigo_empresa")).setValue(empresa);
    Q_Parametros->open();
    // Opened before the branches because both flags below and the UTILIZA_NFE test of the imported
    // branch read this row.
    abrirParametrosVendas(empresa);
    utilizaSistemaMonitoramento =
        Q_ParametrosVendas_->fieldByName(QStringLiteral("UTILIZA_MONITORAMENTO_VIAGEM")).asInteger() == 1;
    utilizaIntegracaoSafeTrace = Q_ParametrosVendas_->fieldByName(QStringLiteral("INTEGRA_SAFE_TRACE")).asInteger() == 1;

    // An imported note is only viewed, not issued: its own tab replaces the NF-e tab, the issuing,
    // cancelling and contingency controls are hidden, and preview, print and export remain.
    if (imported()) {
        TabSheetNFe->setTabVisible(false);
        TabSheetDFe->setTabVisible(true);
        PageControl1->setActivePage(TabSheetDFe);
        comboModo->setEnabled(false);
        Panel1->setVisible(true);
        pnlVerificaCertificado->setVisible(false);
        Pnl_Impressao->setVisible(false);
        for (ui::Control* c : std::initializer_list<ui::Control*>{
                 GroupCancelamento, GroupBoxEdoc, lblOperacoes, lblExtras, btnEnvia, btnResolve, btnComprovante,
                 btnDocumentos, btnTermoCompromisso, btnEncerra, btnInutiliza, BtnCertificados, btnCancela, btnReenvia,
                 BtnMonitoramento})
            c->setVisible(false);
        for (ui::Control* c : std::initializer_list<ui::Control*>{btnPreview, btnImprime, btnExporta})
            c->setVisible(true);
        // Upper-casing makes the comparison ignore letter case. Any other species leaves both
        // captions as they were.
        const QString especie = Q_NotasDestinadas->fieldByName(QStringLiteral("especie")).asString().toUpper();
        if (especie == QLatin1String("NFE")) {
            LblDanfeDacte->setCaption(QStringLiteral("DANFE"));
            TabSheetDFe->setCaption(QStringLiteral(" NFe "));
        } else if (especie == QLatin1String("CTE")) {
            LblDanfeDacte->setCaption(QStringLiteral("DACTE"));
            TabSheetDFe->setCaption(QStringLiteral(" CTe "));
        }
        // Fixed positions are set here instead of through posicionarImpressao, since print stands
        // before preview in this layout: print at 11, preview at 90, export at 169.
        ui::setLeftOf(LblDanfeDacte, 14);
        ui::setLeftOf(btnImprime, 11);
        ui::setLeftOf(btnPreview, 90);
        btnExporta->setWidth(75);
        ui::setLeftOf(btnExporta, 169);
        // The certificate is checked only for a company with emission enabled. For the others the
        // panel hidden above stays hidden and the height is left alone.
        if (Q_ParametrosVendas_->fieldByName(QStringLiteral("UTILIZA_NFE")).asInteger() == 1) {
            carregarParametros();
            VerificaVencimentoCertificado(QStringLiteral("nfe"));
            pnlVerificaCertificado->setVisible(true);
            Pnl_Impressao->setVisible(false);
            setHeight(531);
        }
        configurarTipo(FIs_NFCe ? TipoDocumento::NFCe : TipoDocumento::NFe, true);
        // Repeated after configurarTipo so that the group is hidden whatever that call did to it;
        // FormShow hides it once more for imported notes.
        GroupBoxEdoc->setVisible(false);
        mostrar();
    } else if (temLinha(Q_NFe)) {
        GroupCancelamento->setVisible(Q_NFe->fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("C"));
        if (chaveEmissao()) {
            VerificaVencimentoCertificado(QStringLiteral("nfe"));
            pnlVerificaCertificado->setVisible(true);
            carregarMotivosContingencia();
            setHeight(605);
        }
        // Recomputed from scratch for this note. Only origin FE leads to a purchase order: the
        // note's sequence number finds the order, and the order with the company finds the guide.
        // A note with another origin, or with no order, keeps false.
        V_ExistGuiaRecolhimento = false;
        if (Q_NFe->fieldByName(QStringLiteral("ORIGEM")).asString() == QLatin1String("FE")) {
            db::Query ordem;
            ordem.setSql(manager_sql::ordemCompraDaNota());
            ordem.paramByName(QStringLiteral("sequencial_nota")).setValue(
                Q_NFe->fieldByName(QStringLiteral("SEQUENCIAL_NOTA")).value());
            ordem.open();
            if (!ordem.isEmpty())
                V_ExistGuiaRecolhimento = existeGuiaRecolhimento(int(ordem.field(0).asInteger()), empresa.toInt());
        }
        configurarTipo(FIs_NFCe ? TipoDocumento::NFCe : TipoDocumento::NFe, true);
        mostrar();
    } else {
        aviso(kNadaProprio);
        liberarSemMostrar();
        return {};
    }

    TNFe nota;
    // Read after mostrar() has returned, so the caller receives the values the dataset holds once
    // the user has finished, not those from before the window opened.
    if (temLinha(Q_NFe)) {
        nota.id_nota = int(Q_NFe->fieldByName(QStringLiteral("id_nota_fiscal")).asInteger());
        nota.situacao = Q_NFe->fieldByName(QStringLiteral("situacao")).asString();
        nota.descricao_situacao = Q_NFe->fieldByName(QStringLiteral("SITUACAO_NOTA")).asString();
    }
    return nota;
}

// ---- creation, showing, closing

void TF_eDoc_Base::FormCreate()
{
    // The base form is set up first, then this window's state is reset. Values handed over through
    // parametroControleDataFaturamento belong after this point; vIdentificador is not touched
    // here.
    TF_Single_Form5::FormCreate();
    FSQLPlugBoleto = Q_ParametrosPlugBoleto->sqlText();
    FSemControle = false;
    vParametroDataFaturamento = 0;
    vDataFaturamento.clear();
    V_ValidaSigSifApuracaoFechamentoAbate = false;
    V_ExistGuiaRecolhimento = false;
    TabSheetDFe->setTabVisible(false);
}

// Decides button visibility from the active tab and so replaces what the gerenciar entry chose for
// the same buttons. To change a button such as btnDocumentos for one document kind, look here as
// well as in its entry.
void TF_eDoc_Base::FormShow()
{
    TF_Single_Form5::FormShow();
    lerZonaHorariaBanco();
    pnlAlerta->setVisible(false);
    pnlAlerta->setEnabled(false);
    abreUsuarioPreferencias();
    carregarPreferenciasImpressao();
    // Leaving here keeps the reduced set of buttons gerenciarNFe arranged for an imported note;
    // the lines below would bring some of them back.
    if (imported()) {
        GroupBoxEdoc->setVisible(false);
        return;
    }
    ui::TabSheet* aba = abaAtiva();
    // Needs all three conditions: the NF-e tab in front, a row in Q_NFe, and both ORIGEM and
    // SITUACAO equal to A. The row test stands before the field reads so that a closed or empty
    // query is never read.
    BtnCertificados->setVisible(aba == TabSheetNFe && temLinha(Q_NFe)
                                && Q_NFe->fieldByName(QStringLiteral("ORIGEM")).asString() == QLatin1String("A")
                                && Q_NFe->fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("A"));
    btnDocumentos->setVisible(aba == TabSheetNFe || aba == TabSheetRomaneio_ || aba == TabSheetViagem
                              || aba == TabSheetCTe || aba == TabSheetNFSe);
    btnTermoCompromisso->setVisible(aba == TabSheetRomaneio_);
    carregarPreferenciasImpressao();
    btnImprimeNota->setEnabled(true);
    BtnMonitoramento->setVisible(utilizaSistemaMonitoramento);
    HabilitarControleContingenciaEPEC(true);
    TrataIndicadoresContingencia(obterFormaEmissaoNFe());
    // Stored before the combo is set up, because the same answer is passed on to
    // configurarDesenhoComboModo.
    vPermiteContigenciaFSDA = permiteContingenciaFSDA();
    configurarDesenhoComboModo(vPermiteContigenciaFSDA);
}

void TF_eDoc_Base::FormClose(ui::CloseAction&)
{
    RichProgresso_->clear();
    consultarStatusDepoisDeMostrar(nullptr);
}

// ---- tab change

void TF_eDoc_Base::PageControl1Change() { configurarAbaAtiva(); }

// Handles the trip, romaneio and MDF-e tabs; on any other tab the buttons and parameters stay as
// they were. configurarTipo gets false here, whereas the gerenciar entries pass true.
void TF_eDoc_Base::configurarAbaAtiva()
{
    ui::TabSheet* aba = PageControl1->activePage();
    if (aba == TabSheetViagem) {
        // A nonzero number means the trip list has to follow that romaneio, so it is fetched
        // again. With 0 the rows already loaded are kept.
        if (v_sequencial_romaneio_viagem != 0) {
            Q_Viagem->close();
            Q_Viagem->paramByName(QStringLiteral("sequencial_romaneio")).setAsInteger(v_sequencial_romaneio_viagem);
            Q_Viagem->open();
        }
        // With no trip the method stops before touching any button, so those of the previous tab
        // remain.
        if (!temLinha(Q_Viagem))
            return;
        btnComprovante->setVisible(false);
        btnDocumentos->setVisible(true);
        btnTermoCompromisso->setVisible(false);
        btnEncerra->setVisible(false);
        for (ui::Control* c : std::initializer_list<ui::Control*>{btnPreview, btnExporta, btnInutiliza})
            c->setVisible(true);
        BtnCertificados->setVisible(false);
        posicionarImpressao(QStringLiteral("DACTE"), 273);
        carregarParametros(Q_Viagem->fieldByName(QStringLiteral("CNPJ")).value());
        configurarTipo(TipoDocumento::CTe, false);
    } else if (aba == TabSheetRomaneio_) {
        for (ui::Control* c : std::initializer_list<ui::Control*>{btnComprovante, btnDocumentos, btnTermoCompromisso})
            c->setVisible(true);
        btnEncerra->setVisible(false);
        for (ui::Control* c : std::initializer_list<ui::Control*>{btnPreview, btnExporta, btnInutiliza})
            c->setVisible(true);
        BtnCertificados->setVisible(false);
        posicionarImpressao(QStringLiteral("DANFE"), 273);
        carregarParametros();
        configurarTipo(TipoDocumento::NFe, false);
    } else if (aba == TabSheetMDFe) {
        // The list is read again each time this tab is chosen, so it reflects the database at that
        // moment.
        reabrir(Q_MDFe);
        for (ui::Control* c : std::initializer_list<ui::Control*>{btnInserirCondutor, btnComprovante, btnDocumentos,
                                                                  btnTermoCompromisso})
            c->setVisible(false);
        btnEncerra->setVisible(true);
        // Hidden before posicionarImpressao runs, which makes the print button take position 350
        // itself instead of standing to the right of the preview.
        btnPreview->setVisible(false);
        btnExporta->setVisible(true);
        btnInutiliza->setVisible(false);
        BtnCertificados->setVisible(false);
        posicionarImpressao(QStringLiteral("DAMDFE"), 350);
        // The buttons are arranged even for an empty list, but parameters, reasons and type are
        // loaded only when there is a row to take them from.
        if (temLinha(Q_MDFe)) {
            carregarParametros(Q_MDFe->fieldByName(QStringLiteral("EMITENTE_CNPJ")).value());
            carregarMotivosContingencia();
            configurarTipo(TipoDocumento::MDFe, false);
        }
    }
}

// ---- list formats

void TF_eDoc_Base::Q_NFeAfterOpen(db::Dataset& DataSet)
{
    // findField allows for a list without this column; the format is then just not applied. With
    // it, 1234.5 is shown with a thousands separator and two decimals.
    if (db::Field* f = DataSet.findField(QStringLiteral("VALOR_TOTAL")))
        f->displayFormat = QStringLiteral("#,0.00");
}

void TF_eDoc_Base::Q_CteAfterOpen(db::Dataset& DataSet)
{
    // The total goes by different names in different lists, so each name is tried and the missing
    // ones are passed over.
    for (const char* name : {"VALOR_PREST_SERVICO_TOTAL", "VALOR_PRESTACAO_SERVICO_TOTAL", "VALOR_TOTAL_CARGA"})
        if (db::Field* f = DataSet.findField(QLatin1String(name)))
            f->displayFormat = QStringLiteral("#,0.00");
}

void TF_eDoc_Base::Q_RomaneioAfterOpen(db::Dataset& DataSet)
{
    // No check for a missing field is made here, so the romaneio statement must keep both columns.
    // Weight gets three decimals, money two.
    DataSet.fieldByName(QStringLiteral("VALOR_TOTAL")).displayFormat = QStringLiteral("#,0.00");
    DataSet.fieldByName(QStringLiteral("PESO_BRUTO")).displayFormat = QStringLiteral("#,0.000");
    // Keeps the selected number in step with the list on each opening; an empty list gives 0, so
    // no earlier romaneio lingers as the selection.
    v_sequencial_romaneio_selecionado =
        DataSet.isEmpty() ? 0 : int(DataSet.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asInteger());
}

// ---- the access key

void TF_eDoc_Base::DBText4Click(ui::DBText* label)
{
    // The key the clicked label shows: the imported note's is not in Q_NFe.
    chaveClicada_ = label->caption();
    ppChaveAcesso->popup(QCursor::pos());
}

// Relies on DBText4Click having stored the key before it opened the menu; reached by another route
// it would copy the last key clicked, or nothing.
void TF_eDoc_Base::CopiarChaveAcesso1Click() { ui::Clipboard::setText(chaveClicada_); }

// ---- common steps

db::Query* TF_eDoc_Base::consultaAtiva() const
{
    // The first query in this order that has a row wins, whichever tab is in front. If Q_Romaneio
    // and Q_MDFe both have rows, the romaneio supplies the company even on the MDF-e tab. The
    // imported note is consulted only when all seven are empty or closed, and null means no
    // document at all.
    for (db::Query* q : {Q_NFe, Q_Romaneio, Q_OrdemCompra, Q_Cte, Q_Viagem, Q_NFSe, Q_MDFe})
        if (temLinha(q))
            return q;
    if (imported())
        return Q_NotasDestinadas;
    return nullptr;
}

QVariant TF_eDoc_Base::codigoEmpresaAtiva() const
{
    db::Query* q = consultaAtiva();
    return q ? q->fieldByName(QStringLiteral("codigo_empresa")).value() : QVariant();
}

void TF_eDoc_Base::carregarParametros(const QVariant&)
{
    Q_Parametros->close();
    Q_Parametros->paramByName(QStringLiteral("codigo_empresa")).setValue(codigoEmpresaAtiva());
    Q_Parametros->open();
}

void TF_eDoc_Base::carregarMotivosContingencia()
{
    // Splits the parameter text at semicolons, trimming each part and dropping blank ones. For "A;
    // B;;C" the first pass adds A and leaves " B;;C", the next adds B, the empty part is skipped,
    // and C is added when no semicolon is left. A closed Q_Parametros gives an empty list.
    ComboBoxMotivoContingencia->clearItems();
    QString resto = Q_Parametros->active()
                        ? Q_Parametros->fieldByName(QStringLiteral("edoc_motivos_contingencia")).asString()
                        : QString();
    while (!resto.trimmed().isEmpty()) {
        const int fim = resto.indexOf(QLatin1Char(';'));
        const QString item = (fim < 0 ? resto : resto.left(fim)).trimmed();
        if (!item.isEmpty())
            ComboBoxMotivoContingencia->addItem(item);
        resto = fim < 0 ? QString() : resto.mid(fim + 1);
    }
    // Nothing is preselected, so a reason is present only if the user picks one.
    ComboBoxMotivoContingencia->setItemIndex(-1);
}

QString TF_eDoc_Base::obterMotivoContingencia() const { return ComboBoxMotivoContingencia->text(); }

// Answers whether the active company has emission switched on and swaps the panels to match:
// Panel1 when on, Pnl_Impressao when off. It is a query with side effects on the layout, so
// calling it merely to ask will rearrange the window.
bool TF_eDoc_Base::chaveEmissao(bool nfse)
{
    db::Query q;
    q.setSql(manager_sql::utilizaNFe());
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(codigoEmpresaAtiva());
    q.open();
    // A company with no row counts as switched off, the same as any value other than 1.
    if (q.isEmpty() || q.field(0).asInteger() != 1) {
        Panel1->setVisible(false);
        if (!nfse)
            pnlVerificaCertificado->setVisible(false);
        Pnl_Impressao->setVisible(true);
        // The window shrinks by the panel just hidden: with a Panel1 60 high, 607 becomes 547.
        // Callers set a height of their own only when the answer is true.
        setHeight(607 - Panel1->height());
        BtnCancelaFormulario->setEnabled(false);
        return false;
    }
    Panel1->setVisible(true);
    Pnl_Impressao->setVisible(false);
    return true;
}

void TF_eDoc_Base::prepararComponenteNFCe(int) { }

ui::TabSheet* TF_eDoc_Base::abaAtiva() const { return PageControl1->activePage(); }

bool TF_eDoc_Base::imported() const
{
    // The order protects the field read: importada is looked at only after the query is known to
    // have a row.
    return vIdentificador == kEditorNotaEntrada && temLinha(Q_NotasDestinadas)
           && Q_NotasDestinadas->fieldByName(QStringLiteral("importada")).asInteger() == 1;
}

void TF_eDoc_Base::mostrarSomente(ui::TabSheet* aba)
{
    for (int i = 0; i < PageControl1->pageCount(); ++i)
        PageControl1->page(i)->setTabVisible(PageControl1->page(i) == aba);
    // Activated last, when the wanted page has already been made visible.
    PageControl1->setActivePage(aba);
}

void TF_eDoc_Base::posicionarImpressao(const QString& legenda, int left)
{
    LblDanfeDacte->setCaption(legenda);
    ui::setLeftOf(LblDanfeDacte, left);
    ui::setLeftOf(btnPreview, left);
    // With the preview showing, print goes 5 to its right: for a left of 273 and a preview 75 wide
    // it lands at 353. With the preview hidden it takes the given position itself. Visibility is
    // asked relative to Panel1, so the answer does not depend on the window being on screen yet.
    ui::setLeftOf(btnImprime, btnPreview->isVisibleTo(Panel1) ? ui::leftOf(btnPreview) + btnPreview->width() + 5 : left);
}

void TF_eDoc_Base::abrirParametrosVendas(const QVariant& codigoEmpresa)
{
    Q_ParametrosVendas_->close();
    Q_ParametrosVendas_->paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(codigoEmpresa);
    Q_ParametrosVendas_->open();
}

// Blocks until the window is closed. The entries count on this: their scope guards, the result of
// gerenciarNFe and aposGerenciarNFSe all come afterwards.
void TF_eDoc_Base::mostrar() { showModal(); }

// Gives the form up without opening it; each entry returns right after calling this, and code
// added later must not go on to show the window.
void TF_eDoc_Base::liberarSemMostrar() { release(); }

void TF_eDoc_Base::indisponivel(const QString& operacao)
{
    // Never returns normally. The text is carried as UTF-8, so a handler has to decode it that way
    // to keep the accents.
    throw std::runtime_error(
        QStringLiteral("Operação ainda não disponível no gerenciador: %1").arg(operacao).toStdString());
}

// ---- steps other issues fill

void TF_eDoc_Base::VerificaVencimentoCertificado(const QString&)
{
    // The server window asks the document server for it.
}

void TF_eDoc_Base::carregarPreferenciasImpressao()
{
    // Reads the user's printing preferences (eDOC.ini and talmo.usuario_preferencias).
}

void TF_eDoc_Base::abreUsuarioPreferencias()
{
    db::Query funcionario(QStringLiteral("Q_FuncionarioPreferencias"));
    // The employee is matched to the database login, ignoring case. The aggregate always gives
    // exactly one row, so the field can be read without an emptiness test: it is null when nobody
    // matches and the highest id when several do.
    funcionario.setSql(QStringLiteral("SELECT max(id_entidade) AS id_entidade FROM talmo_rh.funcionario "
                                      "WHERE upper(username) = upper(trim(session_user))"));
    funcionario.open();
    const QVariant entidade = funcionario.fieldByName(QStringLiteral("id_entidade")).value();
    funcionario.close();
    Q_UsuarioPreferencias->close();
    Q_UsuarioPreferencias->paramByName(QStringLiteral("id_entidade")).setValue(entidade);
    Q_UsuarioPreferencias->open();
    if (!Q_UsuarioPreferencias->isEmpty())
        return;
    // Reached only when the user has no preferences yet. The key is drawn from the sequence and a
    // new row is filled in the dataset, but nothing here posts it. The number drawn is used up
    // even if the row is later dropped.
    db::Query chave(QStringLiteral("Q_UsuarioPreferenciasAfterInsert"));
    chave.setSql(QStringLiteral("SELECT nextval('talmo.sq_usuario_preferencias') AS sq_usuario_preferencias"));
    chave.open();
    Q_UsuarioPreferencias->append();
    Q_UsuarioPreferencias->fieldByName(QStringLiteral("id_entidade")).setValue(entidade);
    Q_UsuarioPreferencias->fieldByName(QStringLiteral("sq_usuario_preferencias"))
        .setValue(chave.fieldByName(QStringLiteral("sq_usuario_preferencias")).value());
}

// Takes its answer from the preferences row, so abreUsuarioPreferencias, which FormShow calls, has
// to have run first.
QString TF_eDoc_Base::impressoraEdocNFe() const { return impressoraEdoc(Q_UsuarioPreferencias, false); }

void TF_eDoc_Base::Q_ParametrosAfterOpen(db::Dataset&)
{
    // Takes the logo and DANFE template paths of the parameters for the printing.
}

} // namespace edoc
