/*
 * Edits one return reason directly in the register's query: the controls are bound to registro's
 * data source, so a change lands in the list's own current row. The register starts the work by
 * passing its query to the base class's methods for new, change and delete. FormShow decides
 * whether the weight-loss flag may still change and reads the sectors; FormClose lets the base
 * decide about closing and only then refreshes the register.
 */
#include "finance/receivable/tf_motivo_devolucao_detalhe.h"
#include "finance/receivable/tf_motivo_devolucao.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/color_names.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"

namespace finance {

namespace {

ui::Label* rotulo(ui::Panel* p, const char* nome, const char* texto)
{
    auto* l = new ui::Label(p, QLatin1String(nome), QString::fromUtf8(texto));
    l->setWidth(110);
    return l;
}

// A box as wide as its text: a click beside the text does not toggle it.
ui::DBCheckBox* caixa(ui::Panel* p, const char* nome, const char* texto, db::DataSource* ds, const char* campo,
                      int largura)
{
    // The same 110 as the label width in rotulo, so that the boxes line up with the fields; change
    // both together.
    p->addSpace(110);
    auto* c = new ui::DBCheckBox(p, QLatin1String(nome), QString::fromUtf8(texto));
    c->setDataSource(ds);
    c->setDataField(QLatin1String(campo));
    // These match the numbers the flags hold in the table; ATIVO is also what the register filters
    // by, as 1 or 0.
    c->valueChecked = QStringLiteral("1");
    c->valueUnchecked = QStringLiteral("0");
    c->setWidth(largura);
    p->addSpace();
    p->newRow();
    return c;
}

} // namespace

TF_MotivoDevolucaoDetalhe::TF_MotivoDevolucaoDetalhe(TF_MotivoDevolucao* registro)
    : frame::TF_DetailGrid2(registro, QStringLiteral("F_MotivoDevolucaoDetalhe"))
    , F_Registro(registro)
{
    setCaption(QStringLiteral("Motivo Devolução Detalhe"));
    // Must exist already: the register makes it in its constructor and creates this form later, in
    // FormCreate.
    db::DataSource* ds = registro->DS_MotivoDevolucao;

    // Only defined here; FormShow opens it and FormClose closes it.
    Q_Setor = add(new db::Query(QStringLiteral("Q_Setor")));
    Q_Setor->setSql(QStringLiteral("SELECT /*PRG#5134*/ ID_SETOR_OCORRENCIA_DEVOLUCAO, DESCRICAO "
                                   "FROM TALMO_VEN.SETOR_OCORRENCIA_DEVOLUCAO ORDER BY DESCRICAO"));
    DS_Setor = add(new db::DataSource(QStringLiteral("DS_Setor"), Q_Setor));

    pnlDados = new ui::Panel(this, QStringLiteral("pnlDados"));
    pnlDados->setAlign(ui::Align::Client);
    pnlDados->setBevelOuter(ui::Bevel::None);
    pnlDados->setMargins(8);

    const auto campo = [&](const char* nome, const char* dado, int largura) {
        auto* e = new ui::DBEdit(pnlDados, QLatin1String(nome));
        e->setDataSource(ds);
        e->setDataField(QLatin1String(dado));
        e->setWidth(largura);
        return e;
    };
    rotulo(pnlDados, "lblCodigo", "Código");
    edtCodigo = campo("edtCodigo", "CODIGO_MOTIVO_DEVOLUCAO_VENDA", 80);
    edtCodigo->setReadOnly(true);
    edtCodigo->setTabStop(false);
    edtCodigo->setColor(ui::colorFromName(QStringLiteral("clMenu")));
    pnlDados->addSpace();
    pnlDados->newRow();
    // C++17 evaluates rotulo before the argument, so the label is created ahead of its field
    // although both stand in one statement.
    rotulo(pnlDados, "lblDescricao", "Descrição")->setFocusControl(edtDescricao = campo("edtDescricao", "DESCRICAO", 360));
    pnlDados->addSpace();
    pnlDados->newRow();
    ckbQuebraPeso = caixa(pnlDados, "ckbQuebraPeso", "Quebra de Peso", ds, "QUEBRA_PESO", 120);
    ckbConfirmarMotivo =
        caixa(pnlDados, "ckbConfirmarMotivo", "Confirmar Motivo na Recepção Física", ds, "CONFIRMAR_MOTIVO", 250);
    rotulo(pnlDados, "lblSetor", "Setor Ocorrência");
    cbSetor = new ui::DBLookupComboBox(pnlDados, QStringLiteral("cbSetor"));
    cbSetor->setListSource(DS_Setor);
    cbSetor->setKeyField(QStringLiteral("ID_SETOR_OCORRENCIA_DEVOLUCAO"));
    cbSetor->setListField(QStringLiteral("DESCRICAO"));
    cbSetor->setDataSource(ds);
    cbSetor->setDataField(QStringLiteral("ID_SETOR_OCORRENCIA_DEVOLUCAO"));
    cbSetor->setWidth(240);
    pnlDados->addSpace();
    pnlDados->newRow();
    ckbAtivo = caixa(pnlDados, "ckbAtivo", "Ativo", ds, "ATIVO", 60);
    pnlDados->addSpace();

    setSize(520, 250);
}

void TF_MotivoDevolucaoDetalhe::FormShow()
{
    // Set before the base FormShow, which could not act on a value given later. The code field is
    // read-only, so typing begins at the description.
    FirstTabField = edtDescricao;
    TF_DetailGrid2::FormShow();
    const bool inserindo = MainTable && MainTable->state() == db::DatasetState::Insert;
    // The box is locked when the row is not new and already holds 1. A new row and a saved row
    // with 0 can still be changed. Worked out at each showing, because the same form serves one
    // row after another.
    ckbQuebraPeso->setReadOnly(!inserindo && MainTable
                               && MainTable->fieldByName(QStringLiteral("QUEBRA_PESO")).asInteger() == 1);
    // Reopened so that sectors added since the last showing appear in the list.
    Q_Setor->close();
    Q_Setor->open();
}

void TF_MotivoDevolucaoDetalhe::FormClose(ui::CloseAction& Action)
{
    // The base runs first because it may change Action, and the rest depends on its answer.
    TF_DetailGrid2::FormClose(Action);
    if (Action == ui::CloseAction::None)
        return; // the close was called off: the row stays in the editor
    Q_Setor->close();
    // Reabre closes the query this form edits, so it may run only once the close is final. A
    // reason whose active flag was changed leaves the list shown at this point.
    F_Registro->Reabre();
    if (F_Registro->DBGrid1->canFocus())
        F_Registro->DBGrid1->setFocus();
}

} // namespace finance
