// The notes' entry points of both managers (shipment, purchase order, one note) and the selections their
// workers receive.
#include "edoc/control/entrada_comum.h"
#include "edoc/control/formas_emissao.h"
#include "edoc/control/tf_edoc_base.h"
#include "edoc/control/tf_edoc_base_sql.h"
#include "frame/routines/database_routines.h"
#include "platform/db/field.h"
#include "platform/sys/finally.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/placed_panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "frame/routines/log_routines.h"
#include <QScopeGuard>

namespace edoc {

namespace {

// Caption in the mode list and its emission form.
const formas::Forma formasNFe[] = {{"Normal", 1}, {"FS-DA", 5}, {"SVC-AN", 6}, {"SVC-RS", 7}, {"EPEC", 4}};
using entrada::kEditorNotaEntrada;
using entrada::kNadaProprio;
using entrada::kNaoEncontrado;
using entrada::reabrir;
using entrada::temLinha;
using frame::aviso;

} // namespace

// Opens the window on a shipment. The selection queries and parameters are loaded first, the form
// is fitted to the NFe second, and mostrar comes last, so the window appears with everything in
// place.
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
    // An empty shipment releases the window without a warning from this method, unlike the two
    // entries below, which tell the user first.
    if (Q_Romaneio->isEmpty()) {
        liberarSemMostrar();
        return;
    }
    carregarParametros();
    VerificaVencimentoCertificado(QStringLiteral("nfe"));
    carregarMotivosContingencia();
    // The certificate panel, the height and the document type are set only when chaveEmissao()
    // answers true; otherwise the shipment is still shown, but without them.
    if (chaveEmissao()) {
        pnlVerificaCertificado->setVisible(true);
        setHeight(600);
        configurarTipo(TipoDocumento::NFe, true);
    }
    const int romaneio = int(Q_Romaneio->fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asInteger());
    // Stored before the two trip checks and before the window is shown, so that code reached from
    // there already finds the current shipment.
    v_sequencial_romaneio_selecionado = romaneio;
    verificarViagemRomaneio(romaneio);
    verificarMDFeRomaneioViagem(romaneio, 0);
    mostrar();
}

// Opens the window on the notes of one purchase order. An order without rows is reported and the
// window released before any parameter is loaded.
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
    // The column is only hidden, not removed: selecionarNotasOrdemCompra names ID_NOTA_FISCAL when
    // it collects the notes of this grid. The test covers a grid without that column.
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
    // Both facts have to be known before mostrar, and the guard at the top resets them once it
    // returns or throws.
    V_ValidaSigSifApuracaoFechamentoAbate = existeApuracaoAbateFechada(id_ordem_compra);
    V_ExistGuiaRecolhimento = existeGuiaRecolhimento(id_ordem_compra, empresa);
    mostrar();
}

// Opens the window on one note and returns its id and situation. There are two ways through: an
// imported note gets a reduced window for viewing, printing and exporting, and a note found by
// Q_NFe gets the usual one. When neither applies the user is warned, the window is released and a
// default TNFe goes back.
TNFe TF_eDoc_Base::gerenciarNFe(int id_nota_fiscal)
{
    // The flag may be set further down for a note tied to a purchase order; the guard clears it on
    // every way out, the early returns included.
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
    // Opened only for the entry-note editor. The branch for imported notes below reads the kind of
    // document from this query, so it has to be open by then.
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

    // Without a row in Q_NFe, as can happen with an imported note, this is false and the document
    // is set up as an NFe.
    FIs_NFCe = temLinha(Q_NFe) && Q_NFe->fieldByName(QStringLiteral("is_nfce")).asInteger() == 1;
    const QVariant empresa = codigoEmpresaAtiva();
    if (FIs_NFCe)
        prepararComponenteNFCe(empresa.toInt());
    // the window's own set-up of its company (the server window's connection with it)
    carregarParametros();
    abrirParametrosVendas(empresa);
    // Both switches are on only for the value 1 and come from the parameter query, which
    // abrirParametrosVendas has to open first.
    utilizaSistemaMonitoramento =
        Q_ParametrosVendas_->fieldByName(QStringLiteral("UTILIZA_MONITORAMENTO_VIAGEM")).asInteger() == 1;
    utilizaIntegracaoSafeTrace = Q_ParametrosVendas_->fieldByName(QStringLiteral("INTEGRA_SAFE_TRACE")).asInteger() == 1;

    if (imported()) {
        TabSheetNFe->setTabVisible(false);
        TabSheetDFe->setTabVisible(true);
        PageControl1->setActivePage(TabSheetDFe);
        comboModo->setEnabled(false);
        Panel1->setVisible(true);
        pnlVerificaCertificado->setVisible(false);
        Pnl_Impressao->setVisible(false);
        // This also hides btnComprovante, which was made visible at the start of the method.
        for (ui::Control* c : std::initializer_list<ui::Control*>{
                 GroupCancelamento, GroupBoxEdoc, lblOperacoes, lblExtras, btnEnvia, btnResolve, btnComprovante,
                 btnDocumentos, btnTermoCompromisso, btnEncerra, btnInutiliza, BtnCertificados, btnCancela, btnReenvia,
                 BtnMonitoramento})
            c->setVisible(false);
        for (ui::Control* c : std::initializer_list<ui::Control*>{btnPreview, btnImprime, btnExporta})
            c->setVisible(true);
        // Compared in upper case, so "nfe" counts as "NFE". For any other kind the captions stay
        // as they were.
        const QString especie = Q_NotasDestinadas->fieldByName(QStringLiteral("especie")).asString().toUpper();
        if (especie == QLatin1String("NFE")) {
            LblDanfeDacte->setCaption(QStringLiteral("DANFE"));
            TabSheetDFe->setCaption(QStringLiteral(" NFe "));
        } else if (especie == QLatin1String("CTE")) {
            LblDanfeDacte->setCaption(QStringLiteral("DACTE"));
            TabSheetDFe->setCaption(QStringLiteral(" CTe "));
        }
        ui::setLeftOf(LblDanfeDacte, 14);
        // The three buttons are placed at 11, 90 and 169, a step of 79; with its width of 75 the
        // last one ends at 244.
        ui::setLeftOf(btnImprime, 11);
        ui::setLeftOf(btnPreview, 90);
        btnExporta->setWidth(75);
        ui::setLeftOf(btnExporta, 169);
        // A company that uses the NFe gets the certificate panel back, hidden a few lines above,
        // together with a height that goes with it.
        if (Q_ParametrosVendas_->fieldByName(QStringLiteral("UTILIZA_NFE")).asInteger() == 1) {
            carregarParametros();
            VerificaVencimentoCertificado(QStringLiteral("nfe"));
            pnlVerificaCertificado->setVisible(true);
            Pnl_Impressao->setVisible(false);
            setHeight(531);
        }
        configurarTipo(FIs_NFCe ? TipoDocumento::NFCe : TipoDocumento::NFe, true);
        // Repeated after configurarTipo, so the group stays hidden whatever that call does to it.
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
        V_ExistGuiaRecolhimento = false;
        // Only a note of origin FE is traced to a purchase order. If the lookup finds none, the
        // flag keeps the false set just above.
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

    // Filled only after mostrar has returned, from the row Q_NFe holds at that moment. An imported
    // note without a row there gives back a default TNFe.
    TNFe nota;
    if (temLinha(Q_NFe)) {
        nota.id_nota = int(Q_NFe->fieldByName(QStringLiteral("id_nota_fiscal")).asInteger());
        nota.situacao = Q_NFe->fieldByName(QStringLiteral("situacao")).asString();
        nota.descricao_situacao = Q_NFe->fieldByName(QStringLiteral("SITUACAO_NOTA")).asString();
    }
    return nota;
}


// ---- the selection the workers receive

void TF_eDoc_Base::selecionarNotasRomaneio()
{
    // The counter is set to zero before the grid is walked, so a count from an earlier selection
    // is not carried over.
    V_QtdeReentradaSelecionado = 0;
    selecionarGrade(DBTVRomaneio, QStringLiteral("ID_NOTA_FISCAL"), QStringLiteral("REENTREGA"));
}

void TF_eDoc_Base::selecionarNotasOrdemCompra() { selecionarGrade(DBTVOrdemCompra, QStringLiteral("ID_NOTA_FISCAL")); }

// Turns the active tab into a selection: note ids go to list 1, a receivable title to list 10, and
// Q_NFeSelecionada_ is reopened. The pointer returned is the window's own query, not a copy, so
// moving or closing it affects whoever else uses it. btnComprovanteClick builds on both the list
// and the query.
db::Query* TF_eDoc_Base::selecionarNFe()
{
    // Both lists are emptied whatever the tab, so one that has no branch below leaves them empty
    // instead of passing on the notes of the tab used before.
    frame::LimpaClausulaIn(1);
    frame::LimpaClausulaIn(10);
    ui::TabSheet* aba = abaAtiva();
    if (aba == TabSheetNFe) {
        if (Q_NFe->active() && !Q_NFe->isEmpty())
            frame::InsereClausulaIn(1, QVariant(Q_NFe->fieldByName(QStringLiteral("ID_NOTA_FISCAL")).value().toLongLong()));
    } else if (aba == TabSheetNFSe) {
        // The current row only, not the ticks.
        if (Q_NFSe->active() && !Q_NFSe->isEmpty()) {
            frame::InsereClausulaIn(1, QVariant(Q_NFSe->fieldByName(QStringLiteral("ID_NOTA_FISCAL")).value().toLongLong()));
            // A service note may have no title yet; list 10 then stays empty while the note itself
            // is still selected.
            const QVariant titulo = Q_NFSe->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).value();
            if (!titulo.isNull())
                frame::InsereClausulaIn(10, QVariant(titulo.toLongLong()));
        }
    } else if (aba == TabSheetOrdemCompra) {
        selecionarNotasOrdemCompra();
    } else if (aba == TabSheetRomaneio_) {
        selecionarNotasRomaneio();
    }
    // Must come after the lists are filled, so that the query is read again with the new selection
    // and not left on the rows of the last one.
    entrada::reabrir(Q_NFeSelecionada_);
    return Q_NFeSelecionada_;
}

// ---- the emission form of the mode list

TFormaEmissao TF_eDoc_Base::obterFormaEmissaoNFe() const { return formas::formaDe(formasNFe, comboModo->text()); }

} // namespace edoc
