/*
 * Edits one bar-code type of the bank editor and lists its slices. The type's own fields are bound
 * to the bank editor's Q_TipoCodBar, while the slices live in Q_ConfigBoleto, owned here and
 * loaded by AbreCampos for the current type. Adding and changing go through
 * ChamaCadastroConfigBoleto, which saves a type being edited, opens F_Config_Boleto on the query,
 * then reloads the list and finds the row again. Deleting hands the current row to the same child
 * form. That child is created in FormCreate, after the constructor has built the query it binds
 * to.
 */
#include "finance/banks/tf_tipocodbar.h"
#include "finance/banks/tf_banco_detalhe.h"
#include "finance/banks/tf_config_boleto.h"
#include "finance/banks/tipo_codbar.h"
#include "frame/bases/editor_saving.h"
#include "frame/routines/database_routines.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/color_names.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_text.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"

namespace finance {

TF_TipoCodBar::TF_TipoCodBar(TF_Banco_Detalhe* editor)
    : frame::TF_DetailGrid2(editor, QStringLiteral("F_TipoCodBar"))
    , F_Detalhe(editor)
{
    setCaption(QStringLiteral("Tipo de CodBar"));
    db::DataSource* ds = editor->DS_TipoCodBar;
    auto* cab = new ui::Panel(this, QStringLiteral("pnlCabecalho"));
    cab->setAlign(ui::Align::Top);
    cab->setBevelOuter(ui::Bevel::None);
    cab->setMargins(6);
    auto* lblCodigo = new ui::Label(cab, QStringLiteral("lblCodigo"), QStringLiteral("Código"));
    lblCodigo->setWidth(70);
    txtCodigo = new ui::DBText(cab, QStringLiteral("txtCodigo"));
    txtCodigo->setDataSource(ds);
    txtCodigo->setDataField(QStringLiteral("ID_TIPO_CODBAR"));
    txtCodigo->setFontBold(true);
    txtCodigo->setFontColor(ui::colorFromName(QStringLiteral("clNavy")));
    txtCodigo->setWidth(80);
    cab->addSpace();
    cab->newRow();
    auto* lblDescricao = new ui::Label(cab, QStringLiteral("lblDescricao"), QStringLiteral("Descrição"));
    lblDescricao->setWidth(70);
    edtDescricao = new ui::DBEdit(cab, QStringLiteral("edtDescricao"));
    edtDescricao->setDataSource(ds);
    edtDescricao->setDataField(QStringLiteral("DESCRICAO"));
    edtDescricao->setWidth(360);
    lblDescricao->setFocusControl(edtDescricao);
    ckbPadrao = new ui::DBCheckBox(cab, QStringLiteral("ckbPadrao"), QStringLiteral("Padrão"));
    ckbPadrao->setDataSource(ds);
    ckbPadrao->setDataField(QStringLiteral("CODIGO_BARRA_PADRAO"));
    ckbPadrao->valueChecked = QStringLiteral("1");
    ckbPadrao->valueUnchecked = QStringLiteral("0");
    ckbPadrao->setWidth(70);
    cab->addSpace();

    // Reads from a view but writes to the table CONFIG_BOLETO through the statements below.
    // CODIGO_BANCO and DESCRICAO_TIPO come from the view alone and appear in none of the writes.
    Q_ConfigBoleto = add(new db::Query(QStringLiteral("Q_ConfigBoleto")));
    Q_ConfigBoleto->setSql(QStringLiteral(R"SQL(
SELECT /*PRG# 3467*/ VCB.SEQUENCIAL_CONFIG_BOLETO, VCB.ID_TIPO_CODBAR, VCB.CODIGO_BANCO, VCB.ORDEM, VCB.DESCRICAO,
       VCB.NOME_CAMPO, VCB.POSICAO, VCB.TAMANHO, VCB.TIPO, VCB.DESCRICAO_TIPO
  FROM TALMO_FIN.V_CONFIG_BOLETO VCB
 WHERE VCB.ID_TIPO_CODBAR = :ID_TIPO_CODBAR
 ORDER BY VCB.TIPO, VCB.ORDEM
)SQL"));
    updCampos_ = std::make_unique<db::UpdateSql>(QStringLiteral("UpdateSQL_ConfigBoleto"));
    updCampos_->insertSql = QStringList{QStringLiteral(
        "INSERT /*PRG# 3467*/ INTO TALMO_FIN.CONFIG_BOLETO (SEQUENCIAL_CONFIG_BOLETO, ID_TIPO_CODBAR, ORDEM, DESCRICAO,\n"
        "  NOME_CAMPO, POSICAO, TAMANHO, TIPO)\n"
        "VALUES (:SEQUENCIAL_CONFIG_BOLETO, :ID_TIPO_CODBAR, :ORDEM, :DESCRICAO, :NOME_CAMPO, :POSICAO, :TAMANHO, :TIPO)")};
    // The row is found by its OLD_ key, the value it had when read. ID_TIPO_CODBAR is not in the
    // SET list, so an update can't move a slice to another type.
    updCampos_->modifySql = QStringList{QStringLiteral(
        "UPDATE /*PRG# 3467*/ TALMO_FIN.CONFIG_BOLETO SET ORDEM = :ORDEM, DESCRICAO = :DESCRICAO, NOME_CAMPO = :NOME_CAMPO,\n"
        "       POSICAO = :POSICAO, TAMANHO = :TAMANHO, TIPO = :TIPO\n"
        " WHERE SEQUENCIAL_CONFIG_BOLETO = :OLD_SEQUENCIAL_CONFIG_BOLETO")};
    updCampos_->deleteSql = QStringList{QStringLiteral(
        "DELETE /*PRG# 3467*/ FROM TALMO_FIN.CONFIG_BOLETO WHERE SEQUENCIAL_CONFIG_BOLETO = :OLD_SEQUENCIAL_CONFIG_BOLETO")};
    // Posted slices are held in the query's cache and reach the table only when the updates are
    // applied through updateObject.
    Q_ConfigBoleto->setCachedUpdates(true);
    // The query gets a plain pointer, so updCampos_ keeps ownership and must live as long as the
    // query uses it.
    Q_ConfigBoleto->updateObject = updCampos_.get();
    // This handler gives a new slice its defaults; the matching beforePost check on the same query
    // is installed by TF_Config_Boleto's constructor.
    Q_ConfigBoleto->afterInsert = [this](db::Dataset& d) { Q_ConfigBoletoAfterInsert(d); };
    DS_ConfigBoleto = add(new db::DataSource(QStringLiteral("DS_ConfigBoleto"), Q_ConfigBoleto));

    auto* botoes = new ui::Panel(this, QStringLiteral("pnlBotoes"));
    botoes->setAlign(ui::Align::Top);
    botoes->setBevelOuter(ui::Bevel::None);
    botoes->setMargins(6);
    btnAdiciona = new ui::SpeedButton(botoes, QStringLiteral("btnAdiciona"), QStringLiteral("Adiciona"));
    btnModifica = new ui::SpeedButton(botoes, QStringLiteral("btnModifica"), QStringLiteral("Modifica"));
    btnExclui = new ui::SpeedButton(botoes, QStringLiteral("btnExclui"), QStringLiteral("Exclui"));
    botoes->addSpace();
    btnAdiciona->onClick = [this] { ChamaCadastroConfigBoleto(true); };
    btnModifica->onClick = [this] { ChamaCadastroConfigBoleto(false); };
    btnExclui->onClick = [this] { btnExcluiClick(); };

    // The slices under their kind: the kind's caption leads each row, bar-code rows first.
    gridCampos = new ui::DBGrid(this, QStringLiteral("gridCampos"));
    gridCampos->setAlign(ui::Align::Client);
    gridCampos->setDataSource(DS_ConfigBoleto);
    // The grid is for viewing only. Changes go through the child form, which a double click opens
    // just as Modifica does.
    gridCampos->setEditing(false);
    for (auto [campo, titulo] : {std::pair{"DESCRICAO_TIPO", "Tipo"}, {"ORDEM", "Ordem"}, {"NOME_CAMPO", "Campo"},
                                 {"DESCRICAO", "Descrição Campo"}, {"POSICAO", "Posição"}, {"TAMANHO", "Tamanho"}})
        gridCampos->addColumn(QLatin1String(campo), QString::fromUtf8(titulo))->setReadOnly(true);
    gridCampos->onCellDblClick = [this](int, ui::GridColumn&) { ChamaCadastroConfigBoleto(false); };
    onDestroy = [this] { FormDestroy(); };
    setSize(620, 420);
}

TF_TipoCodBar::~TF_TipoCodBar() = default;

void TF_TipoCodBar::FormCreate()
{
    TF_DetailGrid2::FormCreate();
    // The child's constructor reads DS_ConfigBoleto and Q_ConfigBoleto from this form, so it can
    // be created only once this constructor has finished.
    F_Config_Boleto = ui::createForm<TF_Config_Boleto>(this);
}

// Clearing the pointer after free makes a second call do nothing.
void TF_TipoCodBar::FormDestroy()
{
    if (F_Config_Boleto) {
        F_Config_Boleto->free();
        F_Config_Boleto = nullptr;
    }
}

void TF_TipoCodBar::FormShow()
{
    FirstTabField = edtDescricao;
    TF_DetailGrid2::FormShow();
    AbreCampos();
}

// Closes and reopens the query because the type's id is a parameter. A type without id passes
// null, and as an SQL comparison with null is not true for a row, the list opens empty.
void TF_TipoCodBar::AbreCampos()
{
    Q_ConfigBoleto->close();
    const QVariant id = F_Detalhe->Q_TipoCodBar->fieldByName(QStringLiteral("ID_TIPO_CODBAR")).value();
    Q_ConfigBoleto->paramByName(QStringLiteral("ID_TIPO_CODBAR")).setValue(db::isNull(id) ? QVariant() : QVariant(id.toLongLong()));
    Q_ConfigBoleto->open();
}

// Fills the key, the owning type, the kind and the order as soon as the row is inserted. The key
// is drawn from the database sequence at this point, so a slice cancelled later leaves a gap in
// the numbers. TIPO 0 is "Código Barra" in the child's radio group.
void TF_TipoCodBar::Q_ConfigBoletoAfterInsert(db::Dataset& d)
{
    const QVariant tipo = F_Detalhe->Q_TipoCodBar->fieldByName(QStringLiteral("ID_TIPO_CODBAR")).value();
    d.fieldByName(QStringLiteral("SEQUENCIAL_CONFIG_BOLETO"))
        .setValue(qint64(frame::ProximoValorSequencia(QStringLiteral("TALMO_FIN.SQ_CONFIG_BOLETO"))));
    d.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).setValue(tipo);
    d.fieldByName(QStringLiteral("TIPO")).setValue(0);
    d.fieldByName(QStringLiteral("ORDEM")).setValue(ProximaOrdemConfigBoleto(tipo));
}

// Novo true adds a slice, false changes the current one; without a current slice a change does
// nothing. The order matters: save the type, reload, put the type in edit, remember the row, open
// the child, reload, find the row.
void TF_TipoCodBar::ChamaCadastroConfigBoleto(bool Novo)
{
    db::Query& tipo = *F_Detalhe->Q_TipoCodBar;
    if (!Novo && (!Q_ConfigBoleto->active() || Q_ConfigBoleto->isEmpty()))
        return;
    // A new slice carries the type's ID_TIPO_CODBAR, so pending changes of the type are saved
    // before the slice is entered. The reload then starts the list from the saved type.
    if (frame::isEditing(&tipo)) {
        Grava();
        AbreCampos();
    }
    // A type left in browse, by the save or from the start, goes into edit, so it counts as being
    // edited while its slices change.
    if (tipo.state() == db::DatasetState::Browse)
        tipo.edit();
    // Taken after the reload above, since that reload may have moved the cursor.
    const QVariant lembrado = Q_ConfigBoleto->isEmpty()
        ? QVariant()
        : Q_ConfigBoleto->fieldByName(QStringLiteral("SEQUENCIAL_CONFIG_BOLETO")).value();
    if (Novo)
        F_Config_Boleto->NovoRegistro(Q_ConfigBoleto);
    else
        F_Config_Boleto->AlteraRegistro(Q_ConfigBoleto);
    // Normally the row the child left current, so a slice added with key 12 is found again as 12.
    // The key remembered earlier serves only when the query comes back empty.
    const QVariant atual = Q_ConfigBoleto->isEmpty()
        ? lembrado
        : Q_ConfigBoleto->fieldByName(QStringLiteral("SEQUENCIAL_CONFIG_BOLETO")).value();
    // Reading again brings the rows back in TIPO and ORDEM order, with DESCRICAO_TIPO from the
    // view. Reopening loses the position, so locate restores it; with no key there is nothing to
    // look for.
    AbreCampos();
    if (!db::isNull(atual))
        Q_ConfigBoleto->locate(QStringLiteral("SEQUENCIAL_CONFIG_BOLETO"), atual);
}

// Does nothing on a closed or empty list. Unlike adding and changing, it neither saves the type
// first nor reloads the list afterwards; it only puts a type in browse into edit once the child's
// ExcluiRegistro has returned.
void TF_TipoCodBar::btnExcluiClick()
{
    if (!Q_ConfigBoleto->active() || Q_ConfigBoleto->isEmpty())
        return;
    F_Config_Boleto->ExcluiRegistro(Q_ConfigBoleto);
    db::Query& tipo = *F_Detalhe->Q_TipoCodBar;
    if (tipo.state() == db::DatasetState::Browse)
        tipo.edit();
}

} // namespace finance
