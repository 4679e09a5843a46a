// The tab "Serviços e Impostos": the CFOP above the pages, the service totals and the taxes (ICMS,
// PIS/COFINS, DIFAL). Their handlers are in tf_cte_detalhe_impostos.cpp. Below them, the list of the
// service value's components on "Serviços" and the totals' exits.
#include "cte/editor/cte_taxes_sql.h"
#include "cte/editor/detail_list.h"
#include "cte/editor/detail_list_widgets.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/dialogs/tf_cte_detalhe_servico.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/register/tf_cte.h"
#include "frame/bases/editor_saving.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "platform/db/decimal.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/update_sql.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "cte/lookups/cte_lookups.h"

namespace cte {

using namespace editor_detail;

namespace {

// A code edit with its search button and description, bound to the row.
frame::LookupField* codeField(ui::Control* parent, const char* edit, const char* button, const char* text,
                              frame::LookupEntity entity, db::DataSource* row, const char* codeColumn,
                              const char* descColumn, int descWidth)
{
    // The binding names the row's column for the code and the one for the description, so a search
    // result lands in the CTe itself. The entity was received by value and is moved into the
    // field; it must not be used after this line.
    auto* f = new frame::LookupField(parent, {QLatin1String(edit), QLatin1String(button), QLatin1String(text)},
                                     std::move(entity), {row, QLatin1String(codeColumn), QLatin1String(descColumn)});
    f->edit()->setWidth(60);
    f->label()->setWidth(descWidth);
    return f;
}

} // namespace

// Creates the controls of the tab, from the CFOP on top to the tax pages, and keeps them in
// members that other methods use. Controls are laid out in the order they are created, with newRow
// starting a line and addSpace closing it, so moving a statement moves the control on the screen.
// setUpServiceList later adds the component list to the "Serviços" page and needs this method to
// have run.
void TF_CteDetalhe::buildTabServicosImpostos()
{
    // The tax and total inputs are bound straight to the CTe's main row, so what is typed is saved
    // along with the CTe and has no save of its own.
    db::DataSource* row = F_Cte.DS_MainTable;

    // CFOP, above the pages
    pnlImpCfop = new ui::Panel(tbsServicosImpostos, QStringLiteral("pnlImpCfop"));
    pnlImpCfop->setAlign(ui::Align::Top);
    pnlImpCfop->setBevelOuter(ui::Bevel::None);
    label(pnlImpCfop, "lblImpCfop", "CFOP");
    cfopField_ = codeField(pnlImpCfop, "edtImpCfop", "btnPesquisaCfop", "txtImpNomeCfop", lookups::cfop(true), row,
                           "CFOP", "NOME_CFOP", 660);
    // These casts are not checked at run time. They hold as long as a LookupField bound to a row
    // makes a DBEdit and a DBText; a change there would go unnoticed by the compiler here.
    edtImpCfop = static_cast<ui::DBEdit*>(cfopField_->edit());
    btnPesquisaCfop = cfopField_->button();
    txtImpNomeCfop = static_cast<ui::DBText*>(cfopField_->label());
    pnlImpCfop->addSpace();

    pgcServicosImpostos = pages(tbsServicosImpostos, "pgcServicosImpostos");
    tbsPrestacaoServico = page(pgcServicosImpostos, "tbsPrestacaoServico", "Serviços");
    tbsImpostosGeral = page(pgcServicosImpostos, "tbsImpostosGeral", "Impostos");
    // A second set of pages inside "Impostos", so the tax pages change without leaving the CFOP
    // and the service tab.
    pgcImpostos = pages(tbsImpostosGeral, "pgcImpostos");
    tbsICMS = page(pgcImpostos, "tbsICMS", "ICMS");
    tbsPisCofins = page(pgcImpostos, "tbsPisCofins", "PIS/COFINS");
    tbDifal = page(pgcImpostos, "tbDifal", "DIFAL");

    // "Serviços": the totals (the total opens for a complement on a change of page)
    label(tbsPrestacaoServico, "lblValorPrestacaoServico", "Valor Total Prestação Serviço");
    // zeroWhenEmpty reads this edit's read-only state, so opening or shutting the input also
    // decides whether an emptied total is turned into 0.
    edtValorPrestacaoServico =
        shownEdit(tbsPrestacaoServico, "edtValorPrestacaoServico", row, "VALOR_PRESTACAO_SERVICO_TOTAL", 110);
    edtValorPrestacaoServico->setColor(colour("clBtnFace"));
    label(tbsPrestacaoServico, "lblValorServicoReceber", "Valor a Receber");
    dbeValorServicoReceber =
        dbEdit(tbsPrestacaoServico, "dbeValorServicoReceber", row, "VALOR_PRESTACAO_SERV_RECEBER", 110);
    tbsPrestacaoServico->addSpace();

    // "ICMS"
    label(tbsICMS, "lblImpSituacaoTributaria", "Situação Tributária");
    // Held as a LookupField besides the three plain controls taken from it, which lets other
    // methods work with the search as a whole or with its edit, button and text.
    icmsSituationField_ =
        codeField(tbsICMS, "edtImpSituacaoTributaria", "btnPesquisaSituacaoTributaria", "txtImpSituacaoTributaria",
                  taxes_sql::icmsSituation(), row, "ICMS_CST", "DESCRICAO_SITUACAO_TRIBUTARIA", 420);
    edtImpSituacaoTributaria = static_cast<ui::DBEdit*>(icmsSituationField_->edit());
    btnPesquisaSituacaoTributaria = icmsSituationField_->button();
    txtImpSituacaoTributaria = static_cast<ui::DBText*>(icmsSituationField_->label());
    tbsICMS->addSpace();
    tbsICMS->newRow();
    label(tbsICMS, "lblImpBaseCalculo", "Base de Cálculo");
    edtImpBaseCalculo = shownEdit(tbsICMS, "edtImpBaseCalculo", row, "ICMS_BASE_CALCULO", 110);
    label(tbsICMS, "lblImpAliquota", "Alíquota");
    edtImpAliquota = dbEdit(tbsICMS, "edtImpAliquota", row, "ICMS_ALIQUOTA", 60);
    label(tbsICMS, "lblImpAliquotaReducao", "Alíquota Redução");
    edtImpAliquotaReducao = dbEdit(tbsICMS, "edtImpAliquotaReducao", row, "ICMS_ALIQUOTA_REDUCAO", 60);
    label(tbsICMS, "lblImpValorImposto", "Valor Imposto");
    edtImpValorImposto = shownEdit(tbsICMS, "edtImpValorImposto", row, "ICMS_VALOR", 110);
    tbsICMS->addSpace();
    tbsICMS->newRow();
    // Makes a check box that stores "1" or "0" in the given column of the main row. The caption is
    // read as UTF-8 because it may carry accents, as in "Base de Cálculo Zero"; control and column
    // names are plain ASCII. The data source pointer is captured by value.
    const auto flag = [row](ui::Control* parent, const char* name, const char* caption, const char* column) {
        auto* b = new ui::DBCheckBox(parent, QLatin1String(name), QString::fromUtf8(caption));
        b->setDataSource(row);
        b->setDataField(QLatin1String(column));
        b->valueChecked = QStringLiteral("1");
        b->valueUnchecked = QStringLiteral("0");
        return b;
    };
    rdbImpostosSimplesNacional =
        flag(tbsICMS, "rdbImpostosSimplesNacional", "Regime Simples Nacional", "ICMS_SIMPLES_NACIONAL");
    ckbICMS_BASE_ZERO = flag(tbsICMS, "ckbICMS_BASE_ZERO", "Base de Cálculo Zero", "ICMS_BASE_ZERO");
    tbsICMS->addSpace();

    // "PIS/COFINS": one base for both taxes
    label(tbsPisCofins, "lblCodigoSituacaoPisCofins", "Situação Tributária");
    pisCofinsSituationField_ = codeField(tbsPisCofins, "edtCodigoSituacaoPisCofins", "btnPesquisaSituacaoPisCofins",
                                         "txtDescSituacaoPisCofins", taxes_sql::pisCofinsSituation(), row,
                                         "SITUACAO_TRIBUTARIA_PIS_COFINS", "DESCSITUACAOPISCOFINS", 420);
    edtCodigoSituacaoPisCofins = static_cast<ui::DBEdit*>(pisCofinsSituationField_->edit());
    btnPesquisaSituacaoPisCofins = pisCofinsSituationField_->button();
    txtDescSituacaoPisCofins = static_cast<ui::DBText*>(pisCofinsSituationField_->label());
    tbsPisCofins->addSpace();
    tbsPisCofins->newRow();
    label(tbsPisCofins, "lblBasePisCofins", "Base de Cálculo");
    // The base shown for both taxes is read from the PIS column; the COFINS rate and value further
    // down have columns of their own.
    edtBasePisCofins = shownEdit(tbsPisCofins, "edtBasePisCofins", row, "BASE_CALCULO_PIS", 110);
    tbsPisCofins->addSpace();
    tbsPisCofins->newRow();
    label(tbsPisCofins, "lblAliquotaPis", "Alíquota PIS");
    edtAliquotaPis = dbEdit(tbsPisCofins, "edtAliquotaPis", row, "ALIQUOTA_PIS", 60);
    label(tbsPisCofins, "lblValorPis", "Valor PIS");
    edtValorPis = shownEdit(tbsPisCofins, "edtValorPis", row, "VALOR_PIS", 110);
    tbsPisCofins->addSpace();
    tbsPisCofins->newRow();
    label(tbsPisCofins, "lblAliquotaCofins", "Alíquota COFINS");
    edtAliquotaCofins = dbEdit(tbsPisCofins, "edtAliquotaCofins", row, "ALIQUOTA_COFINS", 60);
    label(tbsPisCofins, "lblValorCofins", "Valor COFINS");
    edtValorCofins = shownEdit(tbsPisCofins, "edtValorCofins", row, "VALOR_COFINS", 110);
    tbsPisCofins->addSpace();

    // "DIFAL"
    lblDifaAliquotaUFDestino = label(tbDifal, "lblDifaAliquotaUFDestino", "Alíquota UF Término");
    edtDifaAliquotaUFDestino = dbEdit(tbDifal, "edtDifaAliquotaUFDestino", row, "DIFA_ALIQUOTA_UF_DESTINO", 90);
    lblDifaPercentualPobreza = label(tbDifal, "lblDifaPercentualPobreza", "Percentual Combate Pobreza");
    edtDifaPercentualPobreza = dbEdit(tbDifal, "edtDifaPercentualPobreza", row, "DIFA_PERCENTUAL_COMBATE_POBRE", 90);
    lblAliquotaReducaoUfDest = label(tbDifal, "lblAliquotaReducaoUfDest", "Alíquota Redução UF Término");
    edtAliquotaReducaoUfDest = dbEdit(tbDifal, "edtAliquotaReducaoUfDest", row, "DIFA_ALIQUOTA_REDUCAO_UF_DEST", 90);
    tbDifal->addSpace();
    tbDifal->newRow();
    label(tbDifal, "lblDifaAliquotaInterEstadual", "Alíquota InterEstadual");
    edtDifaAliquotaInterEstadual =
        dbEdit(tbDifal, "edtDifaAliquotaInterEstadual", row, "DIFA_ALIQUOTA_INTERESTADUAL", 90);
    label(tbDifal, "lblDifaPercentualPartilha", "Percentual Partilha");
    edtDifaPercentualPartilha = shownEdit(tbDifal, "edtDifaPercentualPartilha", row, "DIFA_PERCENTUAL_PARTILHA", 90);
    label(tbDifal, "lblDifaBaseCalcUFTermino", "Base Calc. UF Término");
    edtDifaBaseCalcUFTermino = shownEdit(tbDifal, "edtDifaBaseCalcUFTermino", row, "DIFA_BASE_CALC_UF_DESTINO", 110);
    tbDifal->addSpace();
    tbDifal->newRow();
    lblDifaValorICMSInicio = label(tbDifal, "lblDifaValorICMSInicio", "Valor ICMS Início");
    edtDifaValorICMSInicio = shownEdit(tbDifal, "edtDifaValorICMSInicio", row, "DIFA_VALOR_ICMS_UF_INICIO", 110);
    lblDifaValorICMSDestino = label(tbDifal, "lblDifaValorICMSDestino", "Valor ICMS Término");
    edtDifaValorICMSDestino = shownEdit(tbDifal, "edtDifaValorICMSDestino", row, "DIFA_VALOR_ICMS_UF_DESTINO", 110);
    label(tbDifal, "lblDifaValorCombatePobreza", "Valor Combate Pobreza");
    edtDifaValorCombatePobreza =
        shownEdit(tbDifal, "edtDifaValorCombatePobreza", row, "DIFA_VALOR_COMBATE_POBREZA", 110);
    tbDifal->addSpace();
    tbDifal->newRow();
    grpFormaDifalConsumidor =
        new ui::DBRadioGroup(tbDifal, QStringLiteral("grpFormaDifalConsumidor"), QStringLiteral("Forma Cálculo Difal"));
    // Caption and value pair up by position: the single base stores "U" and the double base "D".
    // Reordering one list without the other would swap the calculation chosen on saved CTes.
    grpFormaDifalConsumidor->setItems(
        {QStringLiteral("Base Única (Por Fora)"), QStringLiteral("Base Dupla (Por Dentro)")});
    grpFormaDifalConsumidor->values = {QStringLiteral("U"), QStringLiteral("D")};
    grpFormaDifalConsumidor->setColumns(2);
    grpFormaDifalConsumidor->setDataSource(row);
    grpFormaDifalConsumidor->setDataField(QStringLiteral("FORMA_CALCULO_DIFAL"));
    tbDifal->addSpace();

    // Comes last because the handlers are attached to the controls created above, whose members
    // are not set before this point.
    bindTaxHandlers();
}

// ---- the components of the service value

void TF_CteDetalhe::setUpServiceList()
{
    using namespace detail_lists;
    // Sets up the list of components that make up the service value: its statements and events,
    // then its buttons and grid under the totals. It uses the "Serviços" page and the two total
    // edits, so buildTabServicosImpostos has to come first.
    UPD_CteServicoComponente = add(new db::UpdateSql(QStringLiteral("UPD_CteServicoComponente")));
    // The list shows a material code and a description, but neither is stored. What goes to the
    // table is ID_COMPONENTE_TRANSPORTE, which the before-post handler finds from the material
    // code.
    writeStatements(*UPD_CteServicoComponente, QStringLiteral("TALMO_FIS.CTE_SERVICO_COMPONENTE"),
                    {QStringLiteral("ID_CTE_SERVICO"), QStringLiteral("ID_CTE"),
                     QStringLiteral("ID_COMPONENTE_TRANSPORTE"), QStringLiteral("VALOR")});
    Q_CteServicoComponente->updateObject = UPD_CteServicoComponente;
    Q_CteServicoComponente->afterInsert = [this](db::Dataset& ds) { Q_CteServicoComponenteAfterInsert(ds); };
    Q_CteServicoComponente->beforePost = [this](db::Dataset& ds) { Q_CteServicoComponenteBeforePost(ds); };
    Q_CteServicoComponente->afterOpen = [](db::Dataset& ds) {
        // Set on opening, when the field can be looked up. The same format is used for the footer,
        // so the sum reads like the amounts above it.
        ds.fieldByName(QStringLiteral("VALOR")).displayFormat = QStringLiteral("#,0.00");
    };

    // under the totals of "Serviços"
    tbsPrestacaoServico->newRow();
    pnlBotoesServicos = buttonBar(tbsPrestacaoServico, "pnlBotoesServicos");
    btnInserirServicos = listButton(pnlBotoesServicos, "btnInserirServicos", "Inserir");
    btnAlterarServicos = listButton(pnlBotoesServicos, "btnAlterarServicos", "Alterar");
    btnExcluirServicos = listButton(pnlBotoesServicos, "btnExcluirServicos", "Excluir");
    pnlBotoesServicos->addSpace();
    grdServicos = listGrid(
        tbsPrestacaoServico, "grdServicos", DS_CteServicoComponente,
        {{"CODIGO_MATERIAL", "Serviço", 90}, {"DESCRICAO_TIPO_DESPESA", "Descrição", 380}, {"VALOR", "Valor", 130}});
    ui::GridColumn* valor = grdServicos->columnByField(QStringLiteral("VALOR"));
    valor->setAlign(ui::TextAlign::Right);
    // The sum is worked out by the grid from the rows it shows and is for display; the CTe's own
    // totals are brought up to date by atualizaTotaisCte.
    valor->setFooter(ui::FooterKind::Sum, QStringLiteral("#,0.00"));

    servicos = new DetailList(*this, {btnInserirServicos, btnAlterarServicos, btnExcluirServicos},
                              DetailList::Insert | DetailList::Alter);
    servicos->onInsert = [this] {
        // The dialog call returns before the totals are updated, so the new component is already
        // in the list by then. The update also runs when the dialog was cancelled, in which case
        // the components have not changed.
        F_CteDetalheServico->NovoRegistro(Q_CteServicoComponente);
        atualizaTotaisCte();
    };
    servicos->onAlter = [this] {
        // With no row there is nothing to alter and no total to update, so both steps are skipped.
        if (Q_CteServicoComponente->isEmpty())
            return;
        F_CteDetalheServico->AlteraRegistro(Q_CteServicoComponente);
        atualizaTotaisCte();
    };
    servicos->onDelete = [this] {
        if (Q_CteServicoComponente->isEmpty())
            return;
        // The totals follow the deletion, so a component just removed no longer counts in them.
        F_CteDetalheServico->ExcluiRegistro(Q_CteServicoComponente, true, ui::mrNo);
        atualizaTotaisCte();
    };
    ppComponentesPrestacao = servicos->attachGrid(grdServicos, QStringLiteral("ppComponentesPrestacao"));

    // Attached here and not with the tax handlers. Assigning onExit replaces whatever handler the
    // edit had, so a second assignment elsewhere would switch off the zeroing of emptied amounts.
    edtValorPrestacaoServico->onExit = [this] { edtValorPrestacaoServicoExit(); };
    dbeValorServicoReceber->onExit = [this] { dbeValorServicoReceberExit(); };
}

// This and the two methods below go through the list object instead of calling the dialog, so that
// the totals are updated by the handlers set above.
void TF_CteDetalhe::btnInserirServicosClick() { servicos->insert(); }

void TF_CteDetalhe::btnAlterarServicosClick() { servicos->alter(); }

void TF_CteDetalhe::btnExcluirServicosClick() { servicos->remove(); }

// Ties the new component to the CTe and draws its key at once. The component's id is not known
// yet: it depends on the material code and is filled in before the post.
void TF_CteDetalhe::Q_CteServicoComponenteAfterInsert(db::Dataset& DataSet)
{
    DataSet.fieldByName(QStringLiteral("ID_CTE")).setValue(field("ID_CTE").value());
    DataSet.fieldByName(QStringLiteral("ID_CTE_SERVICO"))
        .setValue(qint64(frame::ProximoValorSequencia(QStringLiteral("talmo_fis.sq_cte_servico_componente"))));
}

// Refuses a negative amount or an unknown service, then replaces the material code with the id
// that is stored. The lookup runs on each post, so a component whose service was changed gets the
// new id.
void TF_CteDetalhe::Q_CteServicoComponenteBeforePost(db::Dataset& DataSet)
{
    // the CTe's layout has no negative amount
    const db::Field& valor = DataSet.fieldByName(QStringLiteral("VALOR"));
    // A null or zero amount passes; -0.01 is refused. The comparison is made in decimals, so no
    // rounding of binary fractions can tip a value below zero.
    if (!valor.isNull() && valor.asDecimal() < db::Decimal(0)) {
        ui::messageDlg(QStringLiteral("Atenção! O valor do componente não pode ser negativo!"), ui::mtWarning,
                       ui::mbOK);
        ui::abort();
    }
    db::Query q;
    // A material code may belong to more than one component. The order makes the choice
    // repeatable: with ids 12 and 30 for the same code, 12 is used.
    q.setSql(db::sqlLines(uR"sql(
        SELECT id_cte_componente_transporte
          FROM talmo_fis.cte_componente_transporte
         WHERE codigo_material = :codigo_material
         ORDER BY id_cte_componente_transporte
        )sql"));
    q.paramByName(QStringLiteral("codigo_material"))
        .setValue(DataSet.fieldByName(QStringLiteral("CODIGO_MATERIAL")).value());
    q.open();
    // A row without a material code ends here as well, because a null parameter equals nothing in
    // the query.
    if (q.isEmpty()) {
        ui::messageDlg(QStringLiteral("Atenção Serviço não cadastrado!"), ui::mtWarning, ui::mbOK);
        ui::abort();
    }
    // The query has one column, and its first row holds the lowest id.
    DataSet.fieldByName(QStringLiteral("ID_COMPONENTE_TRANSPORTE")).setValue(q.field(0).value());
}

namespace {

// A complement's emptied amount becomes 0 (an input that is shut is left alone).
void zeroWhenEmpty(TF_CteDetalhe& ed, ui::DBEdit* edit, const char* column)
{
    // Runs when an amount is left, whether or not it was changed. The tests go from cheap to
    // specific: the table must be open before a field is read, the input must be open to typing,
    // and TIPO_CTE must be 1, the complement. An ordinary CTe keeps its null.
    db::Query& row = *ed.F_Cte.MainTable;
    if (!row.active() || edit->readOnly() || row.fieldByName(QStringLiteral("TIPO_CTE")).asInteger() != 1)
        return;
    db::Field& f = row.fieldByName(QLatin1String(column));
    // An amount that is there, 0 included, is left alone, so merely passing through a filled input
    // does not put the CTe in edit.
    if (!f.isNull())
        return;
    // The input can be left while the row is only being browsed, and the field can be set only in
    // edit. Leaving an empty amount of a complement therefore starts an edit that has to be saved
    // or cancelled.
    if (!frame::isEditing(&row))
        row.edit();
    f.setValue(0);
}

} // namespace

// Zeroes the total alone; the amount to receive has its own exit handler, so emptying one does not
// touch the other.
void TF_CteDetalhe::edtValorPrestacaoServicoExit()
{
    zeroWhenEmpty(*this, edtValorPrestacaoServico, "VALOR_PRESTACAO_SERVICO_TOTAL");
}

void TF_CteDetalhe::dbeValorServicoReceberExit()
{
    zeroWhenEmpty(*this, dbeValorServicoReceber, "VALOR_PRESTACAO_SERV_RECEBER");
}

} // namespace cte
