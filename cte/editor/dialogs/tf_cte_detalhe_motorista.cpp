/*
 * Edits the current row of the editor's Q_CteMotorista through controls bound to DS_CteMotorista.
 * A typed code is checked when its field is left: one query finds the employee, and the handler
 * either copies CPF and name into the row or refuses the code and aborts. The button searches
 * through the lookup field, whose list comes from a statement of its own. Both statements take
 * ID_CTE from the register's MainTable, so that table must stand on the CTe being edited.
 */
#include "cte/editor/dialogs/tf_cte_detalhe_motorista.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/register/tf_cte.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"

namespace cte {

using namespace editor_detail;

namespace {

// Active employees of the installation's driver function that are not drivers of the CTe yet (parameter
// ID_CTE).
QString driverSearch()
{
    // The function code is compared with a scalar subquery, so CONFIG_TALMO must give at most one
    // row or the statement fails. Blocked employees are listed too, with their status; they are
    // turned down only when the code field is left. Any status but 'D', null included, reads
    // 'Bloqueado'.
    return db::sqlText(uR"sql(
        SELECT F.CODIGO_FUNCIONARIO "Código", E.CPF_CNPJ "CPF", F.NOME "Nome",
               CASE WHEN F.SITUACAO_BLOQUEIO = 'D' THEN 'Desbloqueado' ELSE 'Bloqueado' END "Situação"
          FROM TALMO_RH.V_FUNCIONARIO_ATIVO F
          JOIN TALMO_VEN.V_ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE
         WHERE F.CODIGO_FUNCAO = (SELECT C.CODIGO_FUNCAO_MOTORISTA FROM TALMO.CONFIG_TALMO C)
           AND NOT EXISTS (SELECT 1
                             FROM TALMO_FIS.CTE_MOTORISTA M
                            WHERE M.ID_CTE = :ID_CTE
                              AND M.CODIGO_MOTORISTA = F.CODIGO_FUNCIONARIO)
         ORDER BY F.CODIGO_FUNCIONARIO
        )sql");
}

// The employee of a code, unless a driver of the CTe already (parameters CODIGO_MOTORISTA, ID_CTE).
QStringList driverData()
{
    // Reads the employee table rather than the active view and does not test the function, so a
    // typed code can match an employee the search does not list. No row means an unknown code or a
    // driver already on the CTe; the caller gives both the same message.
    return db::sqlLines(uR"sql(
        SELECT E.CPF_CNPJ, F.NOME, F.SITUACAO_BLOQUEIO, F.ID_ENTIDADE
          FROM TALMO_RH.FUNCIONARIO F
          JOIN TALMO_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE
         WHERE F.CODIGO_FUNCIONARIO = :CODIGO_MOTORISTA
           AND NOT EXISTS (SELECT 1
                             FROM TALMO_FIS.CTE_MOTORISTA M
                            WHERE M.ID_CTE = :ID_CTE
                              AND M.CODIGO_MOTORISTA = F.CODIGO_FUNCIONARIO)
        )sql");
}

} // namespace

TF_CteDetalheMotorista::TF_CteDetalheMotorista(TF_CteDetalhe& editor)
    : frame::TF_DetailGrid5(&editor, QStringLiteral("F_CteDetalheMotorista"))
    , F_CteDetalhe(editor)
{
    setCaption(QStringLiteral("Detalhe CT-e Motorista"));
    setBorderStyle(ui::BorderStyle::Dialog);
    setPosition(ui::Position::OwnerFormCenter);
    db::DataSource* row = editor.DS_CteMotorista;

    auto* painel = new ui::Panel(this, QStringLiteral("pnlMotorista"));
    painel->setAlign(ui::Align::Client);
    painel->setBevelOuter(ui::Bevel::None);

    lblMotorista = label(painel, "lblMotorista", "Motorista");
    lblMotorista->setWidth(70);
    // The code and name columns are qualified with F, the alias given in the entity text, so the
    // three must change together.
    frame::LookupEntity motorista;
    motorista.entity = QStringLiteral("TALMO_RH.FUNCIONARIO F");
    motorista.codeColumn = QStringLiteral("F.CODIGO_FUNCIONARIO");
    motorista.descriptionColumn = QStringLiteral("F.NOME");
    motorista.searchSql = driverSearch();
    motorista.notFound = QStringLiteral("ATENÇÃO: Código do Motorista inválido!");
    driverField_ = new frame::LookupField(
        painel,
        {QStringLiteral("edtCodigoMotorista"), QStringLiteral("btnPesquisaMotorista"), QStringLiteral("txtMotorista")},
        motorista, {row, QStringLiteral("CODIGO_MOTORISTA"), QStringLiteral("NOME")});
    // Read each time the lookup field asks, not once at construction, so the search leaves out the
    // drivers of the CTe then current in MainTable. It fills the :ID_CTE of driverSearch.
    driverField_->parameters = [this] {
        return QVariantMap{
            {QStringLiteral("ID_CTE"), F_CteDetalhe.F_Cte.MainTable->fieldByName(QStringLiteral("ID_CTE")).value()}};
    };
    // The cast is unchecked and holds only while the lookup field builds its edit as a DBEdit.
    edtCodigoMotorista = static_cast<ui::DBEdit*>(driverField_->edit());
    edtCodigoMotorista->setWidth(80);
    edtCodigoMotorista->setKeyFilter(ui::KeyFilter::Digits);
    btnPesquisaMotorista = driverField_->button();
    // the name has an edit of its own below
    driverField_->label()->hide();
    // Leaving the field runs this dialog's own query, which brings the CPF, the block status and
    // the entity along with the name.
    edtCodigoMotorista->onExit = [this] { edtCodigoMotoristaExit(); };
    edtCodigoMotorista->onKeyDown = [this](int& key, ui::ShiftState) { edtCodigoMotoristaKeyDown(key); };
    btnPesquisaMotorista->onClick = [this] { btnPesquisaMotoristaClick(); };
    painel->addSpace();

    painel->newRow();
    label(painel, "lblCPF", "CPF")->setWidth(70);
    dbeCPF = dbEdit(painel, "dbeCPF", row, "CPF", 130);
    painel->addSpace();

    painel->newRow();
    label(painel, "lblNome", "Nome")->setWidth(70);
    dbeNome = dbEdit(painel, "dbeNome", row, "NOME", 380);
    dbeNome->setCharCase(ui::CharCase::Upper);
    painel->addSpace();

    lblMotorista->setFocusControl(edtCodigoMotorista);
    setActiveControl(edtCodigoMotorista);
    setSize(520, 190);
}

db::Field& TF_CteDetalheMotorista::field(const char* name) const
{
    return F_CteDetalhe.Q_CteMotorista->fieldByName(QLatin1String(name));
}

void TF_CteDetalheMotorista::FormShow()
{
    db::Field& cpf = field("CPF");
    // The field belongs to the editor's dataset and outlives one showing, so the mask is set, and
    // the bound controls notified, only when it differs.
    if (cpf.editMask != F_CteDetalhe.F_Cte.MASK_CPF) {
        cpf.editMask = F_CteDetalhe.F_Cte.MASK_CPF;
        F_CteDetalhe.DS_CteMotorista->notifyRecordChanged(&cpf);
    }
    TF_DetailGrid5::FormShow();
}

void TF_CteDetalheMotorista::edtCodigoMotoristaExit()
{
    db::Field& codigo = field("CODIGO_MOTORISTA");
    // An empty, zero or negative code ends the check without a message and leaves CPF and name as
    // they are.
    if (codigo.isNull() || codigo.asInteger() <= 0)
        return;
    // On a stored row the unchanged code must skip the query: the row itself is in CTE_MOTORISTA,
    // so NOT EXISTS would drop it and the driver would be refused as invalid. With 57 stored,
    // tabbing through returns here, while typing 60 goes on to the query. A row being inserted is
    // checked whatever its old value.
    const QVariant guardado = codigo.oldValue();
    if (F_CteDetalhe.Q_CteMotorista->state() != db::DatasetState::Insert && !guardado.isNull()
        && guardado.toLongLong() == codigo.asInteger())
        return;

    db::Query q;
    q.setSql(driverData());
    q.paramByName(QStringLiteral("CODIGO_MOTORISTA")).setValue(codigo.value());
    q.paramByName(QStringLiteral("ID_CTE"))
        .setValue(F_CteDetalhe.F_Cte.MainTable->fieldByName(QStringLiteral("ID_CTE")).value());
    q.open();
    // refuseCode does not return, so the lines below can rely on a row having been found.
    if (q.isEmpty())
        refuseCode(QStringLiteral("ATENÇÃO: Código do Motorista inválido!"), ui::mtInformation);
    if (q.fieldByName(QStringLiteral("SITUACAO_BLOQUEIO")).asString() == QLatin1String("B"))
        refuseCode(QStringLiteral("Motorista Informado esta Bloqueado, Verifique o Histórico de Bloqueio Transporte!"),
                   ui::mtWarning);
    field("CPF").setValue(q.fieldByName(QStringLiteral("CPF_CNPJ")).value());
    field("NOME").setValue(q.fieldByName(QStringLiteral("NOME")).value());
    // Zero is the answer for an inactive entity. This branch aborts by itself instead of through
    // refuseCode, so the CPF and name just copied stay in the row.
    if (frame::EntidadeAtiva(q.fieldByName(QStringLiteral("ID_ENTIDADE")).asFloat()) == 0) {
        ui::messageDlg(QStringLiteral("Atenção! Esse Motorista encontra-se inativado no Sistema. Verificar o "
                                      "Cadastro de Entidades! "),
                       ui::mtError, ui::mbOK);
        ui::abort();
    }
}

void TF_CteDetalheMotorista::refuseCode(const QString& text, ui::MsgKind kind)
{
    // The message comes before the fields are cleared, so the user still sees the refused data
    // behind it. The code itself stays in the row to be corrected.
    ui::messageDlg(text, kind, ui::mbOK);
    field("CPF").clear();
    field("NOME").clear();
    if (edtCodigoMotorista->canFocus())
        edtCodigoMotorista->setFocus();
    // Leaves by exception, which is what lets the method be declared noreturn and stops the exit
    // handler that called it.
    ui::abort();
}

void TF_CteDetalheMotorista::edtCodigoMotoristaKeyDown(int& Key)
{
    F_CteDetalhe.F_Cte.ApertaF3(Key, btnPesquisaMotorista);
}

void TF_CteDetalheMotorista::btnPesquisaMotoristaClick() { driverField_->search(); }

} // namespace cte
