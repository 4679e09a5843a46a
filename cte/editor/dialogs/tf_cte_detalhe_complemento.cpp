/*
 * Edits a complementary CT-e: the key of the document it completes, its value, its ICMS data and a
 * list of expense components. The main fields are bound to the row of the CT-e editor, while the
 * components live in a query of their own, read when the window is shown. Choosing an expense type
 * first saves the pending main record, then opens a component row, whose posting writes it to the
 * database at once. The Simples Nacional box locks the ICMS group.
 */
#include "cte/editor/dialogs/tf_cte_detalhe_complemento.h"
#include "cte/editor/detail_list_widgets.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "frame/bases/editor_saving.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/control_routines.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/update_sql.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/group_box.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include <stdexcept>

namespace cte {

using namespace editor_detail;

TF_CteDetalheComplemento* F_CteDetalheComplemento = nullptr;

namespace {

// Entity and column names serve the look-up of a typed code when the edit is left; searchSql
// serves the search window.
frame::LookupEntity taxSituation()
{
    frame::LookupEntity e;
    e.entity = QStringLiteral("TALMO_FIS.SITUACAO_TRIBUTARIA");
    e.codeColumn = QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA");
    e.descriptionColumn = QStringLiteral("DESCRICAO");
    e.searchSql = db::sqlText(uR"sql(
        SELECT CODIGO_SITUACAO_TRIBUTARIA "Código",
               DESCRICAO "Descrição"
          FROM TALMO_FIS.SITUACAO_TRIBUTARIA
         ORDER BY CODIGO_SITUACAO_TRIBUTARIA
        )sql");
    return e;
}

const QString kTiposDespesa = db::sqlText(uR"sql(
    SELECT SEQUENCIAL_TIPO_DESPESA "Código",
           DESCRICAO "Descrição"
      FROM TALMO_FRO.TIPO_DESPESA
     ORDER BY SEQUENCIAL_TIPO_DESPESA
    )sql");

} // namespace

TF_CteDetalheComplemento::TF_CteDetalheComplemento(TF_CteDetalhe& editor)
    : frame::TF_DetailGrid5(nullptr, QStringLiteral("F_CteDetalheComplemento"))
    , complemento_(editor.DS_CteComplemento)
{
    setCaption(QStringLiteral("Detalhes CT-e Complemento"));

    Q_Componentes = add(new db::Query(QStringLiteral("Q_Componentes")));
    // The description comes from the joined expense type table and is for display only, so it is
    // absent from the columns given to writeStatements below.
    Q_Componentes->setSql(db::sqlLines(uR"sql(
        SELECT ccc.ID_CTE_COMPLEMENTO_COMPONENTE, ccc.ID_CTE_COMPLEMENTO, ccc.SEQUENCIAL_TIPO_DESPESA, ccc.VALOR,
               td.DESCRICAO DESCRICAO_TIPO_DESPESA
          FROM TALMO_FIS.CTE_COMPLEMENTO_COMPONENTE ccc
          JOIN TALMO_FRO.TIPO_DESPESA td ON td.SEQUENCIAL_TIPO_DESPESA = ccc.SEQUENCIAL_TIPO_DESPESA
         WHERE ccc.ID_CTE_COMPLEMENTO = :ID_CTE_COMPLEMENTO
         ORDER BY ccc.ID_CTE_COMPLEMENTO_COMPONENTE
        )sql"));
    // Posted and deleted rows wait in the cache until applied. Each path that changes the list
    // must therefore end in applyAtOnce, as Q_ComponentesAfterPost and btnExcluirComponenteClick
    // do.
    Q_Componentes->setCachedUpdates(true);
    UPD_Componentes = add(new db::UpdateSql(QStringLiteral("UPD_Componentes")));
    detail_lists::writeStatements(*UPD_Componentes, QStringLiteral("TALMO_FIS.CTE_COMPLEMENTO_COMPONENTE"),
                                  {QStringLiteral("ID_CTE_COMPLEMENTO_COMPONENTE"),
                                   QStringLiteral("ID_CTE_COMPLEMENTO"), QStringLiteral("SEQUENCIAL_TIPO_DESPESA"),
                                   QStringLiteral("VALOR")});
    Q_Componentes->updateObject = UPD_Componentes;
    Q_Componentes->afterInsert = [this](db::Dataset& ds) { Q_ComponentesAfterInsert(ds); };
    Q_Componentes->afterPost = [this](db::Dataset& ds) { Q_ComponentesAfterPost(ds); };
    // The format is set on each opening because it belongs to the field, which is looked up in the
    // opened dataset.
    Q_Componentes->afterOpen = [this](db::Dataset& ds) {
        ds.fieldByName(QStringLiteral("VALOR")).displayFormat = QStringLiteral(",0.00");
        atualizaBotoes();
    };
    // Scrolling, deleting and cancelling can all change whether there is a current row, so each
    // refreshes the buttons.
    Q_Componentes->afterScroll = [this](db::Dataset&) { atualizaBotoes(); };
    Q_Componentes->afterDelete = [this](db::Dataset&) { atualizaBotoes(); };
    Q_Componentes->afterCancel = [this](db::Dataset&) { atualizaBotoes(); };
    DS_Componentes = add(new db::DataSource(QStringLiteral("DS_Componentes"), Q_Componentes));

    db::DataSource* row = complemento_;
    pnlDados = new ui::Panel(this, QStringLiteral("pnlDados"));
    pnlDados->setAlign(ui::Align::Top);
    pnlDados->setBevelOuter(ui::Bevel::None);
    pnlDados->setMargins(8);
    lblChaveAcesso = label(pnlDados, "lblChaveAcesso", "Chave Acesso CT-e Complementado");
    edtChaveAcesso = dbEdit(pnlDados, "edtChaveAcesso", row, "CHAVE_ACESSO_COMPLEMENTO", 330);
    // A CT-e access key has 44 digits.
    edtChaveAcesso->setMaxLength(44);
    pnlDados->addSpace();
    pnlDados->newRow();
    lblValor = label(pnlDados, "lblValor", "Valor Componente Prestacao");
    edtValor = dbEdit(pnlDados, "edtValor", row, "VALOR", 120);
    pnlDados->addSpace();
    pnlDados->newRow();

    grpICMS = new ui::GroupBox(pnlDados, QStringLiteral("grpICMS"), QStringLiteral("ICMS"));
    lblSituacaoTributaria = label(grpICMS, "lblSituacaoTributaria", "Situação Tributária");
    situacao_ = new frame::LookupField(
        grpICMS,
        {QStringLiteral("edtSituacaoTributaria"), QStringLiteral("btnPesquisaSituacaoTributaria"),
         QStringLiteral("txtSituacaoTributaria")},
        taxSituation(), {row, QStringLiteral("CST_ICMS"), QStringLiteral("DESCRICAO_SITUACAO_TRIBUTARIA")});
    edtSituacaoTributaria = static_cast<ui::DBEdit*>(situacao_->edit());
    edtSituacaoTributaria->setWidth(50);
    btnPesquisaSituacaoTributaria = situacao_->button();
    txtSituacaoTributaria = static_cast<ui::DBText*>(situacao_->label());
    txtSituacaoTributaria->setWidth(360);
    edtSituacaoTributaria->onExit = [this] { edtSituacaoTributariaExit(); };
    edtSituacaoTributaria->onKeyDown = [this](int& key, ui::ShiftState) { edtSituacaoTributariaKeyDown(key); };
    btnPesquisaSituacaoTributaria->onClick = [this] { btnPesquisaSituacaoTributariaClick(); };
    lblSituacaoTributaria->setFocusControl(edtSituacaoTributaria);
    grpICMS->addSpace();
    grpICMS->newRow();
    // Builds a label with its edit in the ICMS group. The label goes back through the reference
    // parameter and the edit as the result, so one call fills both members.
    const auto amount = [this, row](const char* labelName, const char* caption, const char* name, const char* column,
                                    int width, ui::Label*& lbl) {
        lbl = label(grpICMS, labelName, caption);
        ui::DBEdit* e = dbEdit(grpICMS, name, row, column, width);
        lbl->setFocusControl(e);
        return e;
    };
    edtBaseCalculo =
        amount("lblBaseCalculo", "Base de Cálculo", "edtBaseCalculo", "BASE_CALCULO_ICMS", 110, lblBaseCalculo);
    edtAliquota = amount("lblAliquota", "Alíquota %", "edtAliquota", "ALIQUOTA_ICMS", 60, lblAliquota);
    edtAliquotaReducao = amount("lblAliquotaReducao", "Alíquota Redução %", "edtAliquotaReducao",
                                "ALIQUOTA_REDUCAO_ICMS", 60, lblAliquotaReducao);
    edtValorImposto = amount("lblValorImposto", "Valor Imposto", "edtValorImposto", "VALOR_ICMS", 110, lblValorImposto);
    grpICMS->addSpace();
    grpICMS->setHeight(90);
    pnlDados->addSpace();
    pnlDados->newRow();
    // outside the group, which it locks
    chkSimplesNacional =
        new ui::DBCheckBox(pnlDados, QStringLiteral("chkSimplesNacional"), QStringLiteral("Simples Nacional"));
    chkSimplesNacional->setDataSource(row);
    chkSimplesNacional->setDataField(QStringLiteral("SIMPLES_NACIONAL_ICMS"));
    // The column holds the texts "1" and "0", which the box translates to checked and unchecked.
    chkSimplesNacional->valueChecked = QStringLiteral("1");
    chkSimplesNacional->valueUnchecked = QStringLiteral("0");
    chkSimplesNacional->onClick = [this] { chkSimplesNacionalClick(); };
    chkSimplesNacional->onExit = [this] { chkSimplesNacionalExit(); };
    pnlDados->addSpace();
    pnlDados->setHeight(200);

    grpComponentes =
        new ui::GroupBox(this, QStringLiteral("grpComponentes"), QStringLiteral("Componentes Valor Prestação"));
    grpComponentes->setAlign(ui::Align::Client);
    pnlBotoesComponentes = detail_lists::buttonBar(grpComponentes, "pnlBotoesComponentes");
    btnInserirComponente = detail_lists::listButton(pnlBotoesComponentes, "btnInserirComponente", "Inserir");
    btnAlterarComponente = detail_lists::listButton(pnlBotoesComponentes, "btnAlterarComponente", "Alterar");
    btnExcluirComponente = detail_lists::listButton(pnlBotoesComponentes, "btnExcluirComponente", "Excluir");
    pnlBotoesComponentes->addSpace();
    btnInserirComponente->onClick = [this] { btnInserirComponenteClick(); };
    btnAlterarComponente->onClick = [this] { btnAlterarComponenteClick(); };
    btnExcluirComponente->onClick = [this] { btnExcluirComponenteClick(); };
    grdComponentes = detail_lists::listGrid(grpComponentes, "grdComponentes", DS_Componentes,
                                            {{"SEQUENCIAL_TIPO_DESPESA", "Despesa", 80},
                                             {"DESCRICAO_TIPO_DESPESA", "Descrição", 330},
                                             {"VALOR", "Valor", 120}});
    // Of the three columns only VALOR can be typed in the grid. The expense and its description
    // are read-only because they must come from the search, which keeps code and text in step.
    grdComponentes->setEditing(true);
    grdComponentes->columnByField(QStringLiteral("SEQUENCIAL_TIPO_DESPESA"))->setReadOnly(true);
    grdComponentes->columnByField(QStringLiteral("DESCRICAO_TIPO_DESPESA"))->setReadOnly(true);
    ui::GridColumn* valor = grdComponentes->columnByField(QStringLiteral("VALOR"));
    valor->setAlign(ui::TextAlign::Right);
    // The footer adds up the values of the listed components.
    valor->setFooter(ui::FooterKind::Sum, QStringLiteral(",0.00"));

    setActiveControl(edtChaveAcesso);
    setSize(640, 470);
}

void TF_CteDetalheComplemento::FormShow()
{
    TF_DetailGrid5::FormShow();
    // The parameter changes with the main row, so the query is closed, given the current id and
    // opened again. Without this the window would list the components of the record shown before.
    Q_Componentes->close();
    Q_Componentes->paramByName(QStringLiteral("ID_CTE_COMPLEMENTO"))
        .setValue(complemento_->dataSet()->fieldByName(QStringLiteral("ID_CTE_COMPLEMENTO")).value());
    Q_Componentes->open();
    // Applies the lock to the loaded row, since the box has not been clicked yet.
    chkSimplesNacionalClick();
}

// Reads the state of the box and not the column, then enables or disables the whole group. The
// edits are recoloured as well, so that the lock can be seen. It can be called repeatedly with the
// same outcome, and is: on showing, on click and on leaving the box.
void TF_CteDetalheComplemento::chkSimplesNacionalClick()
{
    const bool simples = chkSimplesNacional->checked();
    frame::HabilitaControles(grpICMS, !simples);
    for (ui::DBEdit* e : {edtSituacaoTributaria, edtBaseCalculo, edtAliquota, edtAliquotaReducao, edtValorImposto})
        e->setColor(colour(simples ? "clBtnFace" : "clWhite"));
}

void TF_CteDetalheComplemento::chkSimplesNacionalExit() { chkSimplesNacionalClick(); }

void TF_CteDetalheComplemento::btnPesquisaSituacaoTributariaClick()
{
    // The method can also be called directly, so it checks the button itself and opens nothing
    // while that is disabled.
    if (!btnPesquisaSituacaoTributaria->enabled())
        return;
    SQL = situacao_->entity().searchSql;
    situacao_->search();
}

void TF_CteDetalheComplemento::edtSituacaoTributariaKeyDown(int& Key)
{
    frame::runSearchOnF3(Key, btnPesquisaSituacaoTributaria);
}

void TF_CteDetalheComplemento::edtSituacaoTributariaExit() { situacao_->lookUp(); }

// Lets the user pick an expense type and leaves its code in Result, where tipoDespesaNoComponente
// reads it. Returns false if nothing was picked; the callers then leave the component list
// untouched.
bool TF_CteDetalheComplemento::escolheTipoDespesa()
{
    if (!frame::F_PesquisaGlobal5)
        throw std::runtime_error("A janela TF_PesquisaGlobal5 não está disponível.");
    SQL = kTiposDespesa;
    Result = frame::F_PesquisaGlobal5->Open(SQL, 1, 2, 3, frame::pgWordSearch, QString());
    if (db::isNull(Result))
        return false;
    // A component is written as soon as it is posted and carries the id of the main record, so a
    // main record still being edited is saved first. It is then put back into edit, so the user
    // can go on changing it.
    if (frame::isEditing(MainTable)) {
        Grava();
        MainTable->edit();
    }
    return true;
}

// Expects Q_Componentes to be in insert or edit already; both callers see to that. The row is left
// unposted so that the user can type the value in the grid, and posting it is what writes it.
void TF_CteDetalheComplemento::tipoDespesaNoComponente()
{
    Q_Componentes->fieldByName(QStringLiteral("SEQUENCIAL_TIPO_DESPESA")).setValue(Result);
    // The join fills the description only when the query is read, so for the row in hand it is
    // fetched by code.
    Q_Componentes->fieldByName(QStringLiteral("DESCRICAO_TIPO_DESPESA"))
        .setValue(frame::BuscaValorCampo(QStringLiteral("TALMO_FRO.TIPO_DESPESA"), QStringLiteral("DESCRICAO"),
                                         QStringLiteral("SEQUENCIAL_TIPO_DESPESA"), QString(), Result));
    // a grid's own widget passes the focus to its table (canFocus answers for the widget)
    if (grdComponentes->isVisible() && grdComponentes->isEnabled())
        grdComponentes->setFocus();
}

void TF_CteDetalheComplemento::btnInserirComponenteClick()
{
    // The choice is made before append(), so cancelling the search leaves no empty row behind.
    if (!btnInserirComponente->enabled() || !escolheTipoDespesa())
        return;
    Q_Componentes->append();
    tipoDespesaNoComponente();
}

void TF_CteDetalheComplemento::btnAlterarComponenteClick()
{
    // The tests run from left to right, and the search opens only when there is a row to change.
    if (!btnAlterarComponente->enabled() || Q_Componentes->isEmpty() || !escolheTipoDespesa())
        return;
    Q_Componentes->edit();
    tipoDespesaNoComponente();
}

void TF_CteDetalheComplemento::btnExcluirComponenteClick()
{
    if (!btnExcluirComponente->enabled() || Q_Componentes->isEmpty())
        return;
    if (ui::messageDlg(QStringLiteral("Deseja excluir o registro?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    Q_Componentes->del();
    // Deleting does not pass through the post handler, so the cached deletion has to be applied
    // here.
    detail_lists::applyAtOnce(*Q_Componentes);
}

void TF_CteDetalheComplemento::Q_ComponentesAfterInsert(db::Dataset& DataSet)
{
    // The key is drawn when the row is created, not when it is posted, so a cancelled row leaves
    // its number unused. The sequence value is converted to a whole number before it is stored.
    DataSet.fieldByName(QStringLiteral("ID_CTE_COMPLEMENTO_COMPONENTE"))
        .setValue(qint64(frame::ProximoValorSequencia(QStringLiteral("talmo_fis.sq_cte_complemento_componente"))));
    // Ties the component to the main record. FormShow filters the list by this same id.
    DataSet.fieldByName(QStringLiteral("ID_CTE_COMPLEMENTO"))
        .setValue(complemento_->dataSet()->fieldByName(QStringLiteral("ID_CTE_COMPLEMENTO")).value());
}

void TF_CteDetalheComplemento::Q_ComponentesAfterPost(db::Dataset&)
{
    // Sends the cached row immediately, whether it came from Inserir, Alterar or a value typed in
    // the grid.
    detail_lists::applyAtOnce(*Q_Componentes);
    atualizaBotoes();
}

void TF_CteDetalheComplemento::atualizaBotoes()
{
    // An unopened or empty list has no row to change or delete, whereas inserting needs none and
    // stays enabled.
    const bool atual = Q_Componentes->active() && !Q_Componentes->isEmpty();
    btnInserirComponente->setEnabled(true);
    btnAlterarComponente->setEnabled(atual);
    btnExcluirComponente->setEnabled(atual);
}

} // namespace cte
