// What the CTe editor does each time it is shown for a row, and the company's default emitter.
#include "cte/editor/detail_list_widgets.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_sql.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/register/tf_cte.h"
#include "frame/routines/database_routines.h"
#include "platform/db/query.h"
#include "platform/ui/edit.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/speed_button.h"

namespace cte {

using detail_lists::reopen;
using detail_lists::reopenOn;

using namespace editor_detail;

namespace {

// A city code of the row as a number (0 when empty).
double cityCode(const db::Field& f) { return f.isNull() ? 0 : f.asFloat(); }

} // namespace

// Runs on each show, and several steps depend on the ones before them. The search buttons are
// marked after lockForInsertOrEdit() has enabled or disabled them, and applySubstitutionLocks()
// comes later still because it sets the finality box's enabled state again. The base class goes
// first.
void TF_CteDetalhe::FormShow()
{
    TF_DetailGrid5::FormShow();
    // Emptied before the lists open, so nothing gathered for the previously shown row carries
    // over.
    totaisLidos_.clear();
    hookObservations();
    openObservations();
    takeRegisterEmitter();
    showFirstPages();
    showPreviousDocumentsTab();
    openDetailLists();
    openCodeLists();
    readCnpjMask();
    openFreightPayments();
    openDeliveryPlaces();
    openTripDetails();
    selectSubstitutionDocument();
    runAddressKindHandlers();
    takeSubstitutionFlags();
    lockForInsertOrEdit();
    markSearchButtons();
    // The grids keep the kit's look: it has no style sheets.
    applyFinalityStateAndTaxes();
    focusCategory();
    // the city trackers of this row before the emitter's numbering decides on them
    takeServiceCities();
    carregaEmitentePadrao();
    readFiscalDataRules();
    applySubstitutionLocks();
    applyDifal();
    lockAccessKey();
    Desabilita_Validacao_CND();
    // Comes after lockForInsertOrEdit(), which passes true for a new row, so the value from
    // TIPO_CTE is the last one given: false for 2, true for other types.
    exibeChaveAcessoReferenciada(field("TIPO_CTE").asInteger() != 2);
    showReleaseButton();
}

// Both callbacks capture this and are assigned again on each show, which replaces the earlier pair
// instead of adding to it.
void TF_CteDetalhe::hookObservations()
{
    OnCommit = [this](bool excluindo) { gravaObservacoes(excluindo); };
    // what the commit wrote of the observations and the previous documents is no longer pending
    AfterCommit = [this] {
        // A query that is not open is skipped. The row is refreshed in the register only after the
        // pending changes are cleared.
        for (db::Query* q : {F_Cte.Q_Observacoes, Q_documentoAnterior})
            if (q->active())
                q->commitUpdates();
        F_Cte.refreshSavedRow();
    };
}

void TF_CteDetalhe::openObservations()
{
    db::Query* obs = F_Cte.Q_Observacoes;
    reopenOn(obs, field("ID_CTE").value());
    // The observations are put into edit state at once, so text can be entered without a separate
    // edit step; a dataset already in that state is left as it is.
    if (obs->state() != db::DatasetState::Edit)
        obs->edit();
}

void TF_CteDetalhe::takeRegisterEmitter()
{
    // toLongLong gives 0 for text that is empty or not a number, so "", "abc" and "0" all mean
    // that the register has no emitter, while " 125 " gives 125.
    const qint64 code = F_Cte.edtEmitente->text().trimmed().toLongLong();
    const bool fromRegister = code != 0;
    // only a new CTe (or one without an emitter) takes the register's: a stored one keeps its own
    const db::Field& emitente = field("EMITENTE_CODIGO_ENTIDADE");
    // An emitter made only of blanks counts as missing. With 125 in the register, a stored CTe
    // holding 80 keeps 80, and a new one gets 125.
    if (fromRegister && (inserting() || emitente.isNull() || emitente.asString().trimmed().isEmpty()))
        field("EMITENTE_CODIGO_ENTIDADE").setValue(code);
    edtEmitente->setReadOnly(fromRegister);
    btnPesquisaEntidade->setEnabled(!fromRegister);
}

// Outer and nested page controls each keep their own active page, so each is set; otherwise an
// inner page left open for the last row would appear again.
void TF_CteDetalhe::showFirstPages()
{
    pcPrincipal->setActivePage(tbsDados);
    pcDados->setActivePage(tbsGeral);
    pcCteNormal->setActivePage(tbsCarga);
    pcRementente->setActivePage(tbsDadosRementente);
    pcDocumentos->setActivePage(tbsNfe);
    pcDestinatario->setActivePage(tbsDadosDestinatario);
    pcTransporte->setActivePage(tbsTransporteGeral);
    pcTransporteGeral->setActivePage(tbsVeiculo);
}

void TF_CteDetalhe::showPreviousDocumentsTab()
{
    // Service type 0, "Normal" in serviceTypes(), hides the tab; types 1 to 4 show it.
    tabSheetDocAnterior->setTabVisible(field("TIPO_SERVICO").asInteger() != 0);
}

void TF_CteDetalhe::openDetailLists()
{
    // The id is read once and handed to every query in the loop, so these lists all show the same
    // CTe.
    const QVariant id = field("ID_CTE").value();
    for (db::Query* q : {Q_CteCarga, Q_CteComplemento, Q_CteDocumentosNFe, Q_CteDocumentosNotaFiscal,
                         Q_CteDocumentosOutros, Q_CteSeguro, Q_CteServicoComponente, Q_CteValePedagio,
                         Q_CteTituloReceber, Q_SubContratacao, Q_CteVeiculo, Q_CteMotorista, Q_documentoAnterior})
        reopenOn(q, id);
}

void TF_CteDetalhe::openCodeLists()
{
    reopen(Q_FormaPagamento);
    // This list depends on the row's ORIGEM, so it is closed, given the new value and opened
    // again. Without that it would keep the choices of the previous row.
    Q_Modalidade->close();
    Q_Modalidade->paramByName(QStringLiteral("ORIGEM")).setAsString(field("ORIGEM").asString());
    Q_Modalidade->open();
    reopen(Q_FinalidadeEmissao);
    reopen(Q_TipoServico);
    reopen(Q_ModDocu_Sub);
    reopen(Q_ModeloDocumento);
}

void TF_CteDetalhe::readCnpjMask() { MASK_CNPJ = frame::ValorConfiguracao(QStringLiteral("MASCARA_CNPJ")).toString(); }

void TF_CteDetalhe::openFreightPayments() { reopen(Q_PagamentoFrete); }

void TF_CteDetalhe::openTripDetails() { reopenOn(Q_DetalhesViagem, field("ID_CTE").value()); }

// Calls the change handlers directly, as if each choice had just been made, to bring the party
// pages in line with the row. The flag tells them that this is only a display.
void TF_CteDetalhe::runAddressKindHandlers()
{
    // Party addresses: the stored data copies stay as saved
    struct Showing {
        // A reference to the form's own flag, so setting it here is what the handlers see.
        bool& flag;
        explicit Showing(bool& f)
            : flag(f)
        {
            flag = true;
        }
        // Clears the flag when the method ends, also if a handler throws. Left true, it would make
        // later changes by the user look like part of the showing.
        ~Showing() { flag = false; }
    } showing(showingAddressKinds);
    rdgDestinatarioEndTipoPropertiesChange();
    rdgRemetenteEndTipoPropertiesChange();
    rdgTomadorEndTipoPropertiesChange();
    rdgPapelTomadorPropertiesChange();
    rdgRecebedorEndTipoPropertiesChange();
    rdgExpedidorEndTipoPropertiesChange();
}

// A new CTe opens emitter, category, dates, service type and finality; an existing one keeps them.
void TF_CteDetalhe::lockForInsertOrEdit()
{
    const bool novo = inserting();
    const QColor face = colour(novo ? "clWindow" : "clMenu");
    for (ui::DBEdit* e : {edtEmitente, edtCodigoCategoria}) {
        e->setReadOnly(!novo);
        e->setColor(face);
    }
    btnPesquisaEntidade->setEnabled(novo);
    btnPesquisaCategoria->setEnabled(novo);
    dbeDataEmissao->setReadOnly(!novo);
    dbeDataEmissao->setColor(face);
    // These boxes are disabled as well as read-only, while the edits above are only made
    // read-only.
    for (ui::DBLookupComboBox* box : {dbeTipoServico, dbeFinalidadeEmissao}) {
        box->setReadOnly(!novo);
        box->setEnabled(novo);
        box->setColor(face);
    }
    // For an existing row the departure date is left as it was; nothing here locks it.
    if (novo) {
        dbeDataSaida->setReadOnly(false);
        dbeDataSaida->setColor(face);
        exibeChaveAcessoReferenciada(true);
    }
}

void TF_CteDetalhe::markSearchButtons()
{
    // The tag is 0 for an enabled button and 1 for a disabled one. It is a snapshot, so a later
    // change of the enabled state does not update it.
    for (ui::SpeedButton* b : {btnPesquisaCategoria, btnPesquisaEntidade})
        b->tag = b->enabled() ? 0 : 1;
}

void TF_CteDetalhe::applyFinalityStateAndTaxes()
{
    aplicaFinalidadeEmissao();
    atualizaEstadoFechado();
    calculaPisCofins(field("SITUACAO_TRIBUTARIA_PIS_COFINS").asString());
    configuraCamposICMS(field("ICMS_CST").asString());
}

void TF_CteDetalhe::focusCategory()
{
    if (edtCodigoCategoria->canFocus())
        edtCodigoCategoria->setFocus();
}

// Offers the company's own carrier as emitter, but only when the field is still empty, so an
// emitter from the row or the register wins. Only the first row of companyCarrier() is read.
void TF_CteDetalhe::carregaEmitentePadrao()
{
    db::Query carrier;
    carrier.setSql(editor_sql::companyCarrier());
    carrier.paramByName(QStringLiteral("codigo_empresa"))
        .setValue(F_Cte.Q_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
    carrier.open();
    // Without a matching carrier nothing below runs, including the call of the emitter's exit
    // handler.
    if (carrier.isEmpty())
        return;
    // The emitter field holds the entity's code (the emitter exit looks it up by code).
    if (edtEmitente->text().trimmed().isEmpty())
        field("EMITENTE_CODIGO_ENTIDADE").setValue(carrier.fieldByName(QStringLiteral("codigo_entidade")).value());
    if (!field("ID_CATEGORIA_CTE").isNull()) {
        old_categoria_transporte = field("ID_CATEGORIA_CTE").value();
        new_categoria_transporte = old_categoria_transporte;
    }
    // Run by hand because a code set from here does not make the user leave the field.
    edtEmitenteExit();
}

void TF_CteDetalhe::readFiscalDataRules()
{
    db::Query rules;
    rules.setSql(editor_sql::fiscalDataRules());
    rules.paramByName(QStringLiteral("codigo_empresa")).setValue(lcbEmpresa->keyValue());
    rules.open();
    // A company with no parameter row gets false for both rules.
    const auto is1 = [&rules](const char* name) {
        return !rules.isEmpty() && rules.fieldByName(QLatin1String(name)).asInteger() == 1;
    };
    // The column needs both flags, ObrigaDadosFiscais only the second. With validation 0 and
    // obligation 1, the column is hidden and ObrigaDadosFiscais is true.
    colNfeInscricaoEstadual->setVisible(is1("valida_dados_doc_fiscal") && is1("obrigatorio_dados_doc_fiscal"));
    ObrigaDadosFiscais = is1("obrigatorio_dados_doc_fiscal");
}

// A substitute being prepared keeps its finality and referenced key, and no other CTe is started from it.
// Otherwise finality and key open only while the window is open for input (a released or imported CTe
// keeps them closed).
void TF_CteDetalhe::applySubstitutionLocks()
{
    // Either sign is enough: a substitution in progress in the register, or a stored id of the
    // replaced CTe.
    const bool substitute = F_Cte.emProcessoSubstituicao || field("ID_CTE_SUBSTITUIDO").asInteger() != 0;
    if (substitute)
        dados_cte_origem(field("CHAVE_ACESSO_REFERENCIADO").asString());
    const bool open = !substitute && openForInput();
    dbeFinalidadeEmissao->setEnabled(open);
    dbeChaveAcessoReferenciada->setEnabled(open);
    B_Novo->setEnabled(!substitute);
    Novo1->setEnabled(!substitute);
}

void TF_CteDetalhe::applyDifal()
{
    // Only a CTe of origin M has its rate fields open for typing.
    const bool manual = field("ORIGEM").asString() == QLatin1String("M");
    for (ui::DBEdit* e : {edtDifaAliquotaUFDestino, edtDifaPercentualPobreza, edtAliquotaReducaoUfDest}) {
        e->setReadOnly(!manual);
        e->setColor(colour(manual ? "clWhite" : "clBtnFace"));
    }
    if (!manual)
        return;
    // Negative amounts are red, zero and positive ones black: -12.50 is red, 0 is black.
    const auto paint = [](ui::DBEdit* edit, const db::Field& value) {
        edit->setFontColor(colour(value.asFloat() < 0 ? "clRed" : "clBlack"));
    };
    paint(edtDifaValorICMSDestino, field("DIFA_VALOR_ICMS_UF_DESTINO"));
    paint(edtDifaValorICMSInicio, field("DIFA_VALOR_ICMS_UF_INICIO"));
}

void TF_CteDetalhe::takeServiceCities()
{
    // Old and new category start equal, so the row opens with no category change between them.
    old_categoria_transporte = field("ID_CATEGORIA_CTE").value();
    new_categoria_transporte = old_categoria_transporte;
    newInicioPrestacaoServico = cityCode(field("CIDADE_INICIO_PRESTACAO_CODIGO"));
    newFinalPrestacaoServico = cityCode(field("CIDADE_FINAL_PRESTACAO_CODIGO"));
    const bool novo = inserting();
    // A new row starts from 0, so a city it already has differs from the old value: with code
    // 1234567, old is 0 and new is 1234567. An existing row has 1234567 in both.
    oldInicioPrestacaoServico = novo ? 0 : newInicioPrestacaoServico;
    oldFinalPrestacaoServico = novo ? 0 : newFinalPrestacaoServico;
}

void TF_CteDetalhe::lockAccessKey()
{
    if (field("CHAVE_ACESSO").isNull())
        return;
    // Read-only but enabled: the key cannot be changed, yet its text can still be selected and
    // copied.
    edtChaveAcesso->setReadOnly(true);
    edtChaveAcesso->setEnabled(true);
}

void TF_CteDetalhe::showReleaseButton() { b_Fechar->setVisible(field("ORIGEM").asString() != QLatin1String("I")); }

} // namespace cte
