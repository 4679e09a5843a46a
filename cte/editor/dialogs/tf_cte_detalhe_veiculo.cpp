/*
 * Builds the dialog for one vehicle of the CTe and fills its row from the equipment register.
 * Controls and handlers share the current row of the editor's Q_CteVeiculo, so a value set by code
 * and one typed by the user end in the same place. vCodigoVeiculo remembers the code from entering
 * the field or showing the dialog; the exit compares against it and reads the register when the
 * code differs. The two radio groups then decide whether the owner's controls are open and which
 * labels and mask they carry.
 */
#include "cte/editor/dialogs/tf_cte_detalhe_veiculo.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/register/tf_cte.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/ui/group_box.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "cte/lookups/cte_lookups.h"

namespace cte {

using namespace editor_detail;

namespace {

// Vehicles without a write-off date, with their usual driver.
QString vehicleSearch()
{
    // Blocked vehicles are listed too; their refusal comes when the code field is left. Just 'D'
    // reads "Desbloqueado", while null or another value reads "Bloqueado". The plate is shown with
    // a space for the hyphen, as ABC-1234 becomes ABC 1234.
    return db::sqlText(uR"sql(
        SELECT DISTINCT EQ.CODIGO_EQUIPAMENTO "Código",
               SUBSTR(TALMO_FRO.DESCRICAO_EQUIPAMENTO(EQ.CODIGO_EQUIPAMENTO), 1, 30) "Descrição",
               REPLACE(EQ.NUMERO_PLACA, '-', ' ') "Placa",
               CASE WHEN EQ.SITUACAO_BLOQUEIO = 'D' THEN 'Desbloqueado' ELSE 'Bloqueado' END "Situação"
          FROM TALMO_FRO.EQUIPAMENTO EQ
          LEFT JOIN TALMO_VEN.PARAMETRO_EQUIPAMENTO PE ON PE.CODIGO_EQUIPAMENTO = EQ.CODIGO_EQUIPAMENTO
          LEFT JOIN TALMO_RH.FUNCIONARIO MOT ON MOT.CODIGO_FUNCIONARIO = PE.CODIGO_MOTORISTA
         WHERE EQ.DATA_BAIXA IS NULL
         ORDER BY 1
        )sql");
}

// The equipment with its owner (parameter CODIGO_EQUIPAMENTO).
QStringList vehicleData()
{
    // The LEFT JOIN keeps a vehicle that has no owner: its owner columns come back null, and NVL
    // makes the owner type 'J'. RNTRC is taken from the equipment, not from the owner.
    // SITUACAO_BLOQUEIO and DATA_BAIXA serve the refusal checks and are not copied into the row.
    return db::sqlLines(uR"sql(
        SELECT EQ.NUMERO_PLACA, EQ.UF_PLACA, EQ.RENAVAM, EQ.TARA_KG, EQ.CAPACIDADE_CARGA, EQ.CAPACIDADE_M3,
               EQ.CONDICAO_EQUIPAMENTO, NVL(P.TIPO_PROPRIETARIO, 'J') TIPO_PROPRIETARIO, P.CNPJ_CPF,
               P.INSCRICAO_ESTADUAL, EQ.RNTRC, P.DESCRICAO, P.UF,
               SUBSTR(TALMO_FRO.DESCRICAO_EQUIPAMENTO(EQ.CODIGO_EQUIPAMENTO), 1, 30) DESCRICAO_EQUIPAMENTO,
               EQ.SITUACAO_BLOQUEIO, EQ.DATA_BAIXA, EQ.TIPO_RODADO
          FROM TALMO_FRO.EQUIPAMENTO EQ
          LEFT JOIN TALMO_FRO.PROPRIETARIO P ON P.CODIGO_PROPRIETARIO = EQ.CODIGO_PROPRIETARIO
         WHERE EQ.CODIGO_EQUIPAMENTO = :CODIGO_EQUIPAMENTO
        )sql");
}

ui::DBEdit* upperEdit(ui::Control* parent, const char* name, db::DataSource* source, const char* field, int width)
{
    ui::DBEdit* e = dbEdit(parent, name, source, field, width);
    e->setCharCase(ui::CharCase::Upper);
    return e;
}

} // namespace

// The editor is the owner form, which the centring below refers to, and is also kept as a
// reference, so it has to outlive the dialog.
TF_CteDetalheVeiculo::TF_CteDetalheVeiculo(TF_CteDetalhe& editor)
    : frame::TF_DetailGrid5(&editor, QStringLiteral("F_CteDetalheVeiculo"))
    , F_CteDetalhe(editor)
{
    setCaption(QStringLiteral("Detalhe CT-e Veículo"));
    setBorderStyle(ui::BorderStyle::Dialog);
    setPosition(ui::Position::OwnerFormCenter);
    // Must be set before the lookup entity below takes it as its search.
    SQL = vehicleSearch();
    db::DataSource* row = editor.DS_CteVeiculo;

    auto* painel = new ui::Panel(this, QStringLiteral("pnlVeiculo"));
    painel->setAlign(ui::Align::Client);
    painel->setBevelOuter(ui::Bevel::None);

    lblVeiculo = label(painel, "lblVeiculo", "Veículo");
    lblVeiculo->setWidth(100);
    // the catalogue's vehicle, described by its description and searched with the editor's list
    frame::LookupEntity veiculo = lookups::vehicle();
    // These changes apply to this dialog's own copy of the entity. The expression is the same as
    // in vehicleData, so the lookup and the exit give the same description, cut to 30 characters.
    veiculo.descriptionColumn = QStringLiteral("SUBSTR(TALMO_FRO.DESCRICAO_EQUIPAMENTO(EQ.CODIGO_EQUIPAMENTO), 1, 30)");
    veiculo.searchSql = SQL;
    veiculo.searchField = 2;
    veiculo.notFound = QStringLiteral("ATENÇÃO: Veículo não cadastrado!");
    vehicleField_ = new frame::LookupField(
        painel,
        {QStringLiteral("edtCodigoVeiculo"), QStringLiteral("btnPesquisaVeiculo"),
         QStringLiteral("txtDescricaoVeiculo")},
        veiculo, {row, QStringLiteral("CODIGO_EQUIPAMENTO"), QStringLiteral("DESCRICAO_EQUIPAMENTO")});
    edtCodigoVeiculo = static_cast<ui::DBEdit*>(vehicleField_->edit());
    edtCodigoVeiculo->setWidth(80);
    edtCodigoVeiculo->setKeyFilter(ui::KeyFilter::Digits);
    btnPesquisaVeiculo = vehicleField_->button();
    txtDescricaoVeiculo = static_cast<ui::DBText*>(vehicleField_->label());
    txtDescricaoVeiculo->setWidth(260);
    // The exit handler relies on this one: without a code remembered on entry it could not tell an
    // untouched field from a changed one.
    edtCodigoVeiculo->onEnter = [this] { edtCodigoVeiculoEnter(); };
    edtCodigoVeiculo->onExit = [this] { edtCodigoVeiculoExit(); };
    edtCodigoVeiculo->onKeyDown = [this](int& key, ui::ShiftState) { edtCodigoVeiculoKeyDown(key); };
    btnPesquisaVeiculo->onClick = [this] { btnPesquisaVeiculoClick(); };
    painel->addSpace();

    painel->newRow();
    label(painel, "lblPlaca", "Placa / UF")->setWidth(100);
    dbePlaca = upperEdit(painel, "dbePlaca", row, "PLACA_VEICULO", 90);
    dbeUF = upperEdit(painel, "dbeUF", row, "UF", 35);
    painel->addSpace(20);
    label(painel, "lblRenavam", "Renavam");
    dbeRenavam = upperEdit(painel, "dbeRenavam", row, "RENAVAM", 110);
    painel->addSpace();

    painel->newRow();
    label(painel, "lblTara", "Tara (Kg)")->setWidth(100);
    dbeTara = dbEdit(painel, "dbeTara", row, "TARA_KG", 80);
    painel->addSpace(20);
    label(painel, "lblCapacidadeKg", "Capacidade (Kg)");
    dbeCapacidadeKg = dbEdit(painel, "dbeCapacidadeKg", row, "CAPACIDADE_KG", 80);
    // Limits typing to six characters, so 999999 is the largest value that can be entered by hand.
    dbeCapacidadeKg->setMaxLength(6);
    painel->addSpace(20);
    label(painel, "lblCapacidadeM3", "Capacidade (M3)");
    dbeCapacidadeM3 = dbEdit(painel, "dbeCapacidadeM3", row, "CAPACIDADE_M3", 80);
    painel->addSpace();

    painel->newRow();
    rgTipoPropriedade = new ui::DBRadioGroup(painel, QStringLiteral("rgTipoPropriedade"), QStringLiteral("Tipo"));
    rgTipoPropriedade->setItems({QStringLiteral("Próprio"), QStringLiteral("Terceiro")});
    // Items and values pair up by position. rgTipoPropriedadeChange tests for index 1, so
    // "Terceiro" has to stay second.
    rgTipoPropriedade->values = {QStringLiteral("P"), QStringLiteral("T")};
    rgTipoPropriedade->setColumns(2);
    rgTipoPropriedade->setDataSource(row);
    rgTipoPropriedade->setDataField(QStringLiteral("TIPO_PROPRIEDADE_VEICULO"));
    rgTipoPropriedade->setWidth(260);
    rgTipoPropriedade->onChange = [this] { rgTipoPropriedadeChange(); };
    painel->addSpace();

    painel->newRow();
    gbProprietario =
        new ui::GroupBox(painel, QStringLiteral("gbProprietario"), QStringLiteral("Proprietário do Véiculo"));
    gbProprietario->setAlign(ui::Align::Top);
    rgTipoProprietario =
        new ui::DBRadioGroup(gbProprietario, QStringLiteral("rgTipoProprietario"), QStringLiteral("Tipo"));
    rgTipoProprietario->setItems({QStringLiteral("Jurídica"), QStringLiteral("Física")});
    // The letters are those tested in showOwnerType and rgTipoProprietarioChange, in the order of
    // the captions above.
    rgTipoProprietario->values = {QStringLiteral("J"), QStringLiteral("F")};
    rgTipoProprietario->setColumns(2);
    rgTipoProprietario->setDataSource(row);
    rgTipoProprietario->setDataField(QStringLiteral("TIPO_PROPRIETARIO"));
    rgTipoProprietario->setWidth(260);
    rgTipoProprietario->onChange = [this] { rgTipoProprietarioChange(); };
    gbProprietario->addSpace();

    gbProprietario->newRow();
    lblCnpjCpfProprietario = label(gbProprietario, "lblCnpjCpfProprietario", "CNPJ");
    lblCnpjCpfProprietario->setWidth(90);
    dbeCnpjCpfProprietario = dbEdit(gbProprietario, "dbeCnpjCpfProprietario", row, "CNPJ_CPF_PROPRIETARIO", 140);
    gbProprietario->addSpace(20);
    label(gbProprietario, "lblInscricaoProprietario", "Inscrição Estadual");
    dbeInscricaoProprietario =
        upperEdit(gbProprietario, "dbeInscricaoProprietario", row, "INSCRICAO_PROPRIETARIO", 130);
    gbProprietario->addSpace();

    gbProprietario->newRow();
    label(gbProprietario, "lblRntrcProprietario", "RNTRC")->setWidth(90);
    dbeRntrcProprietario = upperEdit(gbProprietario, "dbeRntrcProprietario", row, "RNTRC_PROPRIETARIO", 90);
    gbProprietario->addSpace();

    gbProprietario->newRow();
    lblRazaoSocialProprietario = label(gbProprietario, "lblRazaoSocialProprietario", "Razão Social");
    lblRazaoSocialProprietario->setWidth(90);
    dbeRazaoSocialProprietario =
        upperEdit(gbProprietario, "dbeRazaoSocialProprietario", row, "RAZAO_SOCIAL_PROPRIETARIO", 300);
    gbProprietario->addSpace(20);
    label(gbProprietario, "lblUfProprietario", "UF");
    dbeUfProprietario = upperEdit(gbProprietario, "dbeUfProprietario", row, "UF_PROPRIETARIO", 35);
    gbProprietario->addSpace();

    lblVeiculo->setFocusControl(edtCodigoVeiculo);
    setActiveControl(edtCodigoVeiculo);
    setSize(620, 420);
}

db::Field& TF_CteDetalheVeiculo::field(const char* name) const
{
    return F_CteDetalhe.Q_CteVeiculo->fieldByName(QLatin1String(name));
}

bool TF_CteDetalheVeiculo::editing() const
{
    // Writing to a field needs the row in one of these two states; rgTipoProprietarioChange asks
    // here before it does so.
    const db::DatasetState s = F_CteDetalhe.Q_CteVeiculo->state();
    return s == db::DatasetState::Edit || s == db::DatasetState::Insert;
}

void TF_CteDetalheVeiculo::FormShow()
{
    TF_DetailGrid5::FormShow();
    // The code is remembered before the handlers run. For a stored row with code 15 the exit then
    // finds 15 equal to 15 and returns, so showing the dialog does not overwrite the saved data
    // with the register's present data.
    vCodigoVeiculo = int(field("CODIGO_EQUIPAMENTO").asInteger());
    rgTipoProprietarioChange();
    rgTipoPropriedadeChange();
    if (!edtCodigoVeiculo->text().trimmed().isEmpty())
        edtCodigoVeiculoExit();
}

void TF_CteDetalheVeiculo::edtCodigoVeiculoEnter() { vCodigoVeiculo = int(field("CODIGO_EQUIPAMENTO").asInteger()); }

void TF_CteDetalheVeiculo::edtCodigoVeiculoExit()
{
    // The plate is opened before the checks, so each early return or refusal below leaves it
    // editable. Just a completed copy locks it again.
    lockPlate(false);
    db::Field& codigo = field("CODIGO_EQUIPAMENTO");
    // Entered with 15 and left with 15, nothing is read; left with 22, the register is read. A
    // null, zero or negative code also ends here, which leaves 0 free as a remembered value that
    // matches no vehicle.
    if (codigo.isNull() || codigo.asInteger() <= 0 || codigo.asInteger() == vCodigoVeiculo)
        return;

    db::Query q;
    q.setSql(vehicleData());
    q.paramByName(QStringLiteral("CODIGO_EQUIPAMENTO")).setValue(codigo.value());
    q.open();
    if (q.isEmpty()) {
        ui::messageDlg(QStringLiteral("ATENÇÃO: Veículo não cadastrado!"), ui::mtInformation, ui::mbOK);
        // The code below reads the row of q, so it counts on the abort not returning.
        ui::abort();
    }
    // Reads from the current row of q; the reference is for use while q is open.
    const auto lido = [&q](const char* name) -> db::Field& { return q.fieldByName(QLatin1String(name)); };

    // Blocked and written-off vehicles are refused for a new row or a code other than the stored one.
    const QVariant guardado = codigo.oldValue();
    // Compares with the value the row had before editing, not with vCodigoVeiculo. With 15 stored,
    // typing 22 gives true and goes through the checks. Going back from 22 to 15 gives false, so a
    // vehicle blocked after it was stored can stay in its row. An inserted row gives true for any
    // code.
    const bool outroCodigo = F_CteDetalhe.Q_CteVeiculo->state() == db::DatasetState::Insert || guardado.isNull()
                             || guardado.toLongLong() != codigo.asInteger();
    if (outroCodigo) {
        const auto recusa = [this](const QString& texto) {
            warn(texto);
            if (edtCodigoVeiculo->canFocus())
                edtCodigoVeiculo->setFocus();
            // Zero makes the next exit check the code again, as it equals no accepted code. It is
            // set after setFocus because entering the field stores the current code, which here is
            // the refused one.
            vCodigoVeiculo = 0;
            ui::abort();
        };
        // The block is tested first, so a vehicle both blocked and written off gets the blocking
        // message. The value has to be exactly "B"; null passes.
        if (lido("SITUACAO_BLOQUEIO").asString() == QLatin1String("B"))
            recusa(QStringLiteral("Veículo Informado esta Bloqueado, Verifique o Histórico de Bloqueio Transporte!"));
        if (!lido("DATA_BAIXA").isNull())
            recusa(QStringLiteral("Veículo Informado esta Baixado!"));
    }

    // Each pair is the row's column, then the column of vehicleData it comes from.
    // TIPO_PROPRIETARIO stands before INSCRICAO_PROPRIETARIO, so the registration from the
    // register is written last even if the owner-type handler has put "ISENTO" there.
    static const std::pair<const char*, const char*> copia[] = {
        {"PLACA_VEICULO", "NUMERO_PLACA"},
        {"UF", "UF_PLACA"},
        {"RENAVAM", "RENAVAM"},
        {"TARA_KG", "TARA_KG"},
        {"CAPACIDADE_KG", "CAPACIDADE_CARGA"},
        {"CAPACIDADE_M3", "CAPACIDADE_M3"},
        {"TIPO_PROPRIETARIO", "TIPO_PROPRIETARIO"},
        {"CNPJ_CPF_PROPRIETARIO", "CNPJ_CPF"},
        {"INSCRICAO_PROPRIETARIO", "INSCRICAO_ESTADUAL"},
        {"RNTRC_PROPRIETARIO", "RNTRC"},
        {"RAZAO_SOCIAL_PROPRIETARIO", "DESCRICAO"},
        {"UF_PROPRIETARIO", "UF"},
        {"TIPO_PROPRIEDADE_VEICULO", "CONDICAO_EQUIPAMENTO"},
        {"TIPO_RODADO", "TIPO_RODADO"},
        {"DESCRICAO_EQUIPAMENTO", "DESCRICAO_EQUIPAMENTO"},
    };
    // Nulls are copied as well, so nothing of the previous vehicle or of typed data remains in
    // these columns. vCodigoVeiculo keeps its old value, and the code counts as changed until the
    // field is entered again.
    for (const auto& [coluna, origem] : copia)
        field(coluna).setValue(lido(origem).value());
    lockPlate(true);
    // The controls follow the copied types.
    openOwnerControls(field("TIPO_PROPRIEDADE_VEICULO").asString() == QLatin1String("T"));
    // Called directly because rgTipoProprietarioChange would write "ISENTO" over the registration
    // just copied for an individual.
    showOwnerType();
}

// The key goes to the register form's own F3 handler, together with the button of this dialog.
void TF_CteDetalheVeiculo::edtCodigoVeiculoKeyDown(int& Key) { F_CteDetalhe.F_Cte.ApertaF3(Key, btnPesquisaVeiculo); }

void TF_CteDetalheVeiculo::btnPesquisaVeiculoClick() { vehicleField_->search(); }

void TF_CteDetalheVeiculo::rgTipoPropriedadeChange()
{
    // Index 1 is "Terceiro". Another index, also when nothing is selected, falls through and
    // closes the owner's controls.
    if (rgTipoPropriedade->itemIndex() == 1) {
        openOwnerControls(true);
        return;
    }
    openOwnerControls(false);
    // For a code that still differs from the remembered one, this reads the register again and
    // replaces the owner's data, the property type included. For an unchanged code it just opens
    // the plate.
    if (!edtCodigoVeiculo->text().trimmed().isEmpty())
        edtCodigoVeiculoExit();
}

void TF_CteDetalheVeiculo::rgTipoProprietarioChange()
{
    // The group can change while the dialog is hidden or the row is merely browsed; writing the
    // registration then would touch a row nobody is editing.
    if (!isVisible() || !editing())
        return;
    if (field("TIPO_PROPRIETARIO").asString() == QLatin1String("F"))
        field("INSCRICAO_PROPRIETARIO").setAsString(QStringLiteral("ISENTO"));
    showOwnerType();
}

void TF_CteDetalheVeiculo::showOwnerType()
{
    // The type is read from the row, not from the radio group, so the result is right straight
    // after the copy. A type other than F or J leaves labels and mask as they were.
    const QString tipo = field("TIPO_PROPRIETARIO").asString();
    QString mascara;
    if (tipo == QLatin1String("F")) {
        lblCnpjCpfProprietario->setCaption(QStringLiteral("CPF"));
        lblRazaoSocialProprietario->setCaption(QStringLiteral("Nome"));
        mascara = frame::ValorConfiguracao(QStringLiteral("mascara_cpf")).toString();
    } else if (tipo == QLatin1String("J")) {
        lblCnpjCpfProprietario->setCaption(QStringLiteral("CNPJ"));
        lblRazaoSocialProprietario->setCaption(QStringLiteral("Razão Social"));
        mascara = frame::ValorConfiguracao(QStringLiteral("mascara_cnpj")).toString();
    } else {
        return;
    }
    db::Field& numero = field("CNPJ_CPF_PROPRIETARIO");
    // The mask belongs to the field of the editor's query, so it outlasts this call. The controls
    // are notified just when it changes, for example from the CPF to the CNPJ mask, and then show
    // the number in the new form.
    if (numero.editMask != mascara) {
        numero.editMask = mascara;
        F_CteDetalhe.DS_CteVeiculo->notifyRecordChanged(&numero);
    }
}

void TF_CteDetalheVeiculo::openOwnerControls(bool open)
{
    const QColor cor = colour(open ? "clWindow" : "clBtnFace");
    // The list type is spelled out because the controls have different classes, and a plain braced
    // list of them would not deduce one element type.
    for (ui::Control* c :
         std::initializer_list<ui::Control*>{rgTipoProprietario, dbeCnpjCpfProprietario, dbeInscricaoProprietario,
                                             dbeRntrcProprietario, dbeRazaoSocialProprietario, dbeUfProprietario}) {
        // Disabling affects the controls alone; the values in the row stay as they are.
        c->setEnabled(open);
        c->setColor(cor);
    }
}

void TF_CteDetalheVeiculo::lockPlate(bool locked)
{
    // Read-only rather than disabled, so the plate can still be focused and copied. UF and Renavam
    // stay editable after a copy.
    dbePlaca->setReadOnly(locked);
    dbePlaca->setColor(colour(locked ? "clMenu" : "clWindow"));
}

} // namespace cte
