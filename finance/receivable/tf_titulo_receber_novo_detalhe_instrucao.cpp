/*
 * Shows one row of the title editor's Q_Instrucao for entry, with controls bound to the editor's
 * DS_Instrucao, so what is typed goes straight into that row and the dialog keeps no copy.
 * FormShow opens or locks the controls by the state of that row and of the title. On a new row,
 * InstrucaoExit checks the code against the database, then fills the description and sets how the
 * complement is entered. InstrucaoPesquisa puts a chosen code in the row and goes through the same
 * check. The row's defaults and its final checks are in the editor's dataset hooks.
 */
#include "finance/receivable/tf_titulo_receber_novo_detalhe_instrucao.h"
#include "finance/receivable/tf_titulo_receber_novo.h"
#include "finance/receivable/tf_titulo_receber_novo_detalhe.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/data_source.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/db_text.h"
#include "platform/ui/form_rows.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"

namespace finance {

// One dialog shared through this pointer, null until it is assigned elsewhere; the constructor
// does not do it. The editor's button handlers dereference it without a test, so it must be set
// before they can be clicked.
TF_Titulo_Receber_Novo_Detalhe_Instrucao* F_Titulo_Receber_Novo_Detalhe_Instrucao = nullptr;

TF_Titulo_Receber_Novo_Detalhe_Instrucao::TF_Titulo_Receber_Novo_Detalhe_Instrucao(TF_Titulo_Receber_Novo_Detalhe* editor)
    : frame::TF_DetailGrid2(editor, QStringLiteral("F_Titulo_Receber_Novo_Detalhe_Instrucao"))
    , F_Detalhe(editor)
{
    setCaption(QStringLiteral("Detalhes Instrução"));
    // Read once here: the editor must have run criaAbaInstrucoes, which creates DS_Instrucao,
    // before this dialog is built.
    db::DataSource* ds = editor->DS_Instrucao;
    auto* corpo = new ui::Panel(this, QStringLiteral("Panel1"));
    corpo->setAlign(ui::Align::Client);
    corpo->setBevelOuter(ui::Bevel::None);
    corpo->setMargins(8);
    ui::FormRows linhas(corpo);
    linhas.label("lblData", QStringLiteral("Data"));
    edtData = linhas.field(new ui::DBDateEdit(corpo, QStringLiteral("edtData")), 110);
    edtData->setDataSource(ds);
    edtData->setDataField(QStringLiteral("DATA"));
    linhas.label("lblInstrucao", QStringLiteral("Instrução"));
    // The lookup entity is left at its default; the exit and click handlers set below do the check
    // and the search.
    fldInstrucao = new frame::LookupField(
        corpo, {QStringLiteral("edtInstrucao"), QStringLiteral("btnInstrucao"), QStringLiteral("txtInstrucao")},
        frame::LookupEntity{}, frame::LookupData{ds, QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"), QStringLiteral("DESCRICAO")});
    linhas.field(fldInstrucao->edit(), 70);
    fldInstrucao->label()->setWidth(300);
    fldInstrucao->edit()->onExit = [this] { InstrucaoExit(); };
    fldInstrucao->button()->onClick = [this] { InstrucaoPesquisa(); };
    ui::SpeedButton* botao = fldInstrucao->button();
    // F3 goes through the button and respects its state, so on a recorded row, where FormShow
    // disables the button, the key does not open the search.
    fldInstrucao->edit()->onKeyDown = [botao](int& key, ui::ShiftState) {
        if (botao->enabled())
            frame::runSearchOnF3(key, botao);
    };
    linhas.label("lblComplemento", QStringLiteral("Complemento"));
    edtComplemento = linhas.field(new ui::DBEdit(corpo, QStringLiteral("edtComplemento")), 200);
    edtComplemento->setDataSource(ds);
    edtComplemento->setDataField(QStringLiteral("COMPLEMENTO"));
    linhas.label("lblObservacao", QStringLiteral("Observação"));
    linhas.end();
    memObservacao = linhas.field(new ui::DBMemo(corpo, QStringLiteral("memObservacao")), 480);
    memObservacao->setDataSource(ds);
    memObservacao->setDataField(QStringLiteral("OBSERVACAO"));
    memObservacao->setMaxLength(1024);
    memObservacao->setWordWrap(true);
    memObservacao->setHeight(120);
    linhas.align();
    setSize(520, 0);
}

void TF_Titulo_Receber_Novo_Detalhe_Instrucao::FormShow()
{
    FirstTabField = edtData;
    TF_DetailGrid2::FormShow();
    db::Query& q = *F_Detalhe->Q_Instrucao;
    const bool nova = q.state() == db::DatasetState::Insert;
    // Date, code and complement are open only on a new row, because the editor's modifySql writes
    // nothing but OBSERVACAO: a change to them on a recorded row would never reach the table. The
    // observation is not in the list and stays open.
    for (ui::Control* c : std::initializer_list<ui::Control*>{edtData, fldInstrucao->edit(), edtComplemento,
                                                              fldInstrucao->button()})
        c->setEnabled(nova);
    const db::DatasetState titulo = F_Detalhe->Registro->Q_Titulo_Receber->state();
    // While the title itself is new, the instruction takes the server's day without the time:
    // 14:35 set by Q_InstrucaoAfterInsert becomes 00:00. DATA_CRIACAO keeps its time.
    if (titulo == db::DatasetState::Insert)
        q.fieldByName(QStringLiteral("DATA")).setValue(frame::DataHoraServidor().date().startOfDay());
    // With the title being entered or changed the user cannot pick the date, not even on a new
    // instruction; this comes after the loop above because it overrides it.
    if (titulo == db::DatasetState::Insert || titulo == db::DatasetState::Edit)
        edtData->setEnabled(false);
    // On a recorded row the code was disabled above, so the focus is left where the base class put
    // it.
    if (fldInstrucao->edit()->canFocus())
        fldInstrucao->edit()->setFocus();
}

void TF_Titulo_Receber_Novo_Detalhe_Instrucao::B_NovoClick()
{
    if (fldInstrucao->edit()->canFocus())
        fldInstrucao->edit()->setFocus();
    TF_DetailGrid2::B_NovoClick();
}

void TF_Titulo_Receber_Novo_Detalhe_Instrucao::InstrucaoExit()
{
    db::Query& q = *F_Detalhe->Q_Instrucao;
    if (q.state() != db::DatasetState::Insert)
        return;
    // An empty code is let through here so that the user can leave the field;
    // Q_InstrucaoBeforePost refuses it when the row is posted.
    db::Field& codigo = q.fieldByName(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"));
    if (codigo.isNull()) {
        q.fieldByName(QStringLiteral("COMPLEMENTO")).clear();
        return;
    }
    // Columns are read by position below: 0 complement type, 1 description, 2 whether a complement
    // is entered, 3 permission. A code that exists but is not visible for receivables gives no row
    // and is refused as invalid.
    const db::Result r = db::Database::byName(QStringLiteral("Data_Base"))
                             .connection()
                             .exec(QStringLiteral(R"SQL(
SELECT /*PRG #4050*/ IC.TIPO_COMPLEMENTO, IC.DESCRICAO, IC.COMPLEMENTO,
       PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(IC.CODIGO_INSTRUCAO_COBRANCA) PERMISSAO
  FROM TALMO_FIN.INSTRUCAO_COBRANCA IC
 WHERE IC.CODIGO_INSTRUCAO_COBRANCA = $1
   AND IC.VISIVEL_TITULO_RECEBER = 1
)SQL"),
                                   {codigo.asVariant()});
    if (r.rowCount() == 0) {
        ui::messageDlg(QStringLiteral("A instrução de cobrança informada não é válida."), ui::mtError, ui::mbOK);
        fldInstrucao->edit()->setFocus();
        ui::abort();
    }
    const QString descricao = r.value(0, 1).toString();
    // The refused code stays in the row; Q_InstrucaoBeforePost asks for the permission again, so
    // it cannot be posted either.
    if (r.value(0, 3).toInt() == 0) {
        ui::messageDlg(F_Detalhe->mensagemPermissaoInstrucao(descricao), ui::mtInformation, ui::mbOK);
        ui::abort();
    }
    db::Field& complemento = q.fieldByName(QStringLiteral("COMPLEMENTO"));
    // Cleared first because the same edit serves each kind: the date mask of a code typed earlier
    // would otherwise stay on for the next one.
    edtComplemento->setEditMask(QString());
    // Column 2 equal to 1 opens the complement: type D takes a date, V is fixed, others are free
    // text. V gets "." because its edit, though read-only, is still enabled, and
    // Q_InstrucaoBeforePost refuses a blank complement when the edit can take the focus.
    if (r.value(0, 2).toInt() == 1) {
        const QString tipo = r.value(0, 0).toString();
        edtComplemento->setEnabled(true);
        edtComplemento->setColor(corEditavel());
        edtComplemento->setReadOnly(false);
        if (tipo == QLatin1String("D")) {
            edtComplemento->setEditMask(QStringLiteral("99/99/0000"));
            // the mask arrives while Tab already moved the cursor in: typing starts at the day
            edtComplemento->selectAll();
        } else if (tipo == QLatin1String("V")) {
            complemento.setAsString(QStringLiteral("."));
            edtComplemento->setReadOnly(true);
        }
    } else {
        complemento.setAsString(QStringLiteral("."));
        edtComplemento->setEnabled(false);
        edtComplemento->setColor(corMenu());
    }
    // For display only: DESCRICAO is not among the columns of the editor's insertSql.
    q.fieldByName(QStringLiteral("DESCRICAO")).setAsString(descricao);
}

void TF_Titulo_Receber_Novo_Detalhe_Instrucao::InstrucaoPesquisa()
{
    // Lists just the kinds that InstrucaoExit would accept: visible for receivables and permitted
    // to the user.
    const QVariant escolhido = frame::F_PesquisaGlobal5->Open(QStringLiteral(R"SQL(
SELECT IC.DESCRICAO "Descrição", IC.CODIGO_INSTRUCAO_COBRANCA "Código"
  FROM TALMO_FIN.INSTRUCAO_COBRANCA IC
 WHERE IC.VISIVEL_TITULO_RECEBER = 1
   AND PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(IC.CODIGO_INSTRUCAO_COBRANCA) = 1
)SQL"),
                                                              2, 1, 3, frame::pgWordSearch, QString());
    if (fldInstrucao->edit()->canFocus())
        fldInstrucao->edit()->setFocus();
    if (db::isNull(escolhido))
        return;
    F_Detalhe->Q_Instrucao->fieldByName(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA")).setValue(escolhido);
    // Called directly because the focus was put on the edit, not taken off it, so its exit handler
    // has not run for the new code.
    InstrucaoExit();
}

} // namespace finance
