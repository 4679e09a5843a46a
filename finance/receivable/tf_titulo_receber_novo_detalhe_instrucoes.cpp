// The title editor's "Instruções" tab: the collection instructions of the title, added, changed and deleted
// through the instruction dialog, with the title read again after each.
#include "finance/receivable/tf_titulo_receber_novo.h"
#include "finance/receivable/tf_titulo_receber_novo_detalhe.h"
#include "finance/receivable/tf_titulo_receber_novo_detalhe_instrucao.h"
#include "finance/receivable/tf_titulo_receber_novo_observacao_instrucao.h"
#include "frame/bases/editor_saving.h"
#include "frame/bases/lookup_field.h"
#include "frame/bases/tf_entry_grid2.h"
#include "frame/routines/control_routines.h"
#include "frame/routines/database_routines.h"
#include "platform/db/data_source.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/update_sql.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"

namespace finance {
namespace {

using frame::ConexaoPrincipal;

// Shared by the before-post and before-delete hooks, for rows whose ID_BOLETIM_OCORRENCIA_DEV is
// filled.
const QString kRetornoFinanceiro = QStringLiteral(
    "Esta instrução foi gerada através da uma devolução financeira, utilize este programa (Devolução Financeira) "
    "para efetuar a manutenção da instrução.");

// Callers count on this not returning: Q_InstrucaoBeforePost reads the first row of its result
// right after refusing an empty one.
void recusaInstrucao(const QString& texto, ui::MsgKind tipo)
{
    ui::messageDlg(texto, tipo, ui::mbOK);
    ui::abort();
}

} // namespace

// Creates the dataset, its write statements, the buttons, the grid and the menu of the tab.
// Nothing is read yet: AbreInstrucoes sets the title's key and opens the query. The tab sheet
// tsInstrucoes must already exist, as the panel and the grid are placed on it.
void TF_Titulo_Receber_Novo_Detalhe::criaAbaInstrucoes()
{
    Q_Instrucao = add(new db::Query(QStringLiteral("Q_Instrucao")));
    // Each lateral join takes the latest record of its type, V for seen and A for approved, so an
    // instruction approved three times still gives one row. LEFT JOIN with ON TRUE keeps
    // instructions that have no such record, and the left joins to REMESSA and RETORNO keep those
    // not yet sent or answered. The order by creation time, then key, is the same order that
    // Q_InstrucaoBeforeDelete goes by, reversed.
    Q_Instrucao->setSql(db::sqlLines(uR"SQL(
        SELECT /*PRG #4050*/
               IT.DATA,
               IT.DATA_CRIACAO,
               IT.CODIGO_INSTRUCAO_COBRANCA,
               IT.USUARIO,
               IT.COMPLEMENTO,
               IT.SEQUENCIAL_INSTRUCAO_RECEBER,
               IT.SEQUENCIAL_TITULO_RECEBER,
               IT.USUARIO_CRIACAO USERNAME,
               IT.SITUACAO_APROVACAO,
               IT.ID_BOLETIM_OCORRENCIA_DEV,
               IC.DESCRICAO,
               IC.NECESSITA_APROVACAO,
               IC.CAMPO_MODIFICACAO,
               RM.NUMERO_REMESSA,
               RM.DATA_REMESSA,
               RT.DATA_RETORNO,
               IT.SEQUENCIAL_RETORNO,
               SUBSTR(IT.OBSERVACAO, 1, 250) OBSERVACAO_MOSTRAR,
               IT.OBSERVACAO,
               VIS.USUARIO USUARIO_VISTO,
               TO_CHAR(VIS.DATA, 'DD/MM/YYYY HH24:MI:SS') DATA_VISTO,
               APR.USUARIO USUARIO_APROVACAO,
               TO_CHAR(APR.DATA, 'DD/MM/YYYY HH24:MI:SS') DATA_APROVACAO
          FROM TALMO_FIN.INSTRUCAO_TITULO IT
          JOIN TALMO_FIN.INSTRUCAO_COBRANCA IC ON IC.CODIGO_INSTRUCAO_COBRANCA = IT.CODIGO_INSTRUCAO_COBRANCA
          LEFT JOIN TALMO_FIN.REMESSA RM ON RM.SEQUENCIAL_REMESSA = IT.SEQUENCIAL_REMESSA
          LEFT JOIN TALMO_FIN.RETORNO RT ON RT.SEQUENCIAL_RETORNO = IT.SEQUENCIAL_RETORNO
          LEFT JOIN LATERAL (SELECT A.USUARIO, A.DATA FROM TALMO_FIN.TITULO_PAGAR_APROVACAO A
                              WHERE A.SEQUENCIAL_INSTRUCAO_RECEBER = IT.SEQUENCIAL_INSTRUCAO_RECEBER AND A.TIPO = 'V'
                              ORDER BY A.DATA DESC LIMIT 1) VIS ON TRUE
          LEFT JOIN LATERAL (SELECT A.USUARIO, A.DATA FROM TALMO_FIN.TITULO_PAGAR_APROVACAO A
                              WHERE A.SEQUENCIAL_INSTRUCAO_RECEBER = IT.SEQUENCIAL_INSTRUCAO_RECEBER AND A.TIPO = 'A'
                              ORDER BY A.DATA DESC LIMIT 1) APR ON TRUE
         WHERE IT.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL
         ORDER BY IT.DATA_CRIACAO, IT.SEQUENCIAL_INSTRUCAO_RECEBER
        )SQL"));
    // The query joins several tables, so its rows are not written back by themselves: changes are
    // cached and go to INSTRUCAO_TITULO through the three statements of UPD_Instrucao.
    Q_Instrucao->setCachedUpdates(true);
    UPD_Instrucao = add(new db::UpdateSql(QStringLiteral("UPD_Instrucao")));
    // Names only columns of INSTRUCAO_TITULO itself. DESCRICAO, USERNAME and OBSERVACAO_MOSTRAR
    // are also filled in the row while it is entered, but only so that the grid can show them.
    UPD_Instrucao->insertSql = db::sqlLines(uR"SQL(
        INSERT INTO TALMO_FIN.INSTRUCAO_TITULO /*PRG #4050*/
          (SEQUENCIAL_INSTRUCAO_RECEBER, CODIGO_INSTRUCAO_COBRANCA, SEQUENCIAL_TITULO_RECEBER, DATA, USUARIO,
           COMPLEMENTO, OBSERVACAO, DATA_CRIACAO)
        VALUES
          (:SEQUENCIAL_INSTRUCAO_RECEBER, :CODIGO_INSTRUCAO_COBRANCA, :SEQUENCIAL_TITULO_RECEBER, :DATA, :USUARIO,
           :COMPLEMENTO, :OBSERVACAO, :DATA_CRIACAO)
        )SQL");
    // Only the observation can change once an instruction is recorded. The dialog's FormShow locks
    // the other fields to match, so opening one of them there needs its column here too. The row
    // is found by the OLD_ value of the key, the one it was read with.
    UPD_Instrucao->modifySql = db::sqlLines(uR"SQL(
        UPDATE TALMO_FIN.INSTRUCAO_TITULO /*PRG #4050*/
           SET OBSERVACAO = :OBSERVACAO
         WHERE SEQUENCIAL_INSTRUCAO_RECEBER = :OLD_SEQUENCIAL_INSTRUCAO_RECEBER
        )SQL");
    UPD_Instrucao->deleteSql = db::sqlLines(uR"SQL(
        DELETE FROM TALMO_FIN.INSTRUCAO_TITULO /*PRG #4050*/
         WHERE SEQUENCIAL_INSTRUCAO_RECEBER = :OLD_SEQUENCIAL_INSTRUCAO_RECEBER
        )SQL");
    Q_Instrucao->updateObject = UPD_Instrucao;
    Q_Instrucao->afterInsert = [this](db::Dataset& ds) { Q_InstrucaoAfterInsert(ds); };
    Q_Instrucao->beforePost = [this](db::Dataset& ds) { Q_InstrucaoBeforePost(ds); };
    Q_Instrucao->beforeDelete = [this](db::Dataset& ds) { Q_InstrucaoBeforeDelete(ds); };
    // The rules for the buttons depend on the current row, so they are worked out again on each
    // move; afterOpen does it too, for a list just read.
    Q_Instrucao->afterScroll = [this](db::Dataset&) { EstadoBotoesInstrucao(); };
    Q_Instrucao->afterOpen = [this](db::Dataset& ds) {
        // In this format mm is the month and nn the minutes.
        ds.fieldByName(QStringLiteral("DATA")).displayFormat = QStringLiteral("dd/mm/yyyy hh:nn");
        EstadoBotoesInstrucao();
    };
    DS_Instrucao = add(new db::DataSource(QStringLiteral("DS_Instrucao"), Q_Instrucao));

    auto* botoes = new ui::Panel(tsInstrucoes, QStringLiteral("pnlBotoesInstrucao"));
    botoes->setAlign(ui::Align::Top);
    botoes->setBevelOuter(ui::Bevel::None);
    b_add_instrucao = new ui::SpeedButton(botoes, QStringLiteral("b_add_instrucao"), QStringLiteral("Adiciona"));
    b_add_instrucao->onClick = [this] { b_add_instrucaoClick(); };
    b_mod_instrucao = new ui::SpeedButton(botoes, QStringLiteral("b_mod_instrucao"), QStringLiteral("Modifica"));
    b_mod_instrucao->onClick = [this] { b_mod_instrucaoClick(); };
    b_del_instrucao = new ui::SpeedButton(botoes, QStringLiteral("b_del_instrucao"), QStringLiteral("Exclui"));
    b_del_instrucao->onClick = [this] { b_del_instrucaoClick(); };
    botoes->addSpace();

    dbgInstrucao = new ui::DBGrid(tsInstrucoes, QStringLiteral("dbgInstrucao"));
    dbgInstrucao->setAlign(ui::Align::Client);
    dbgInstrucao->setDataSource(DS_Instrucao);
    // The grid only shows; additions, changes and deletions go through the dialog, where the rules
    // are applied.
    dbgInstrucao->setEditing(false);
    // Pairs of field and caption, in the order of the columns. A field named here must be in the
    // select list of Q_Instrucao.
    const std::pair<const char*, const char*> colunas[] = {
        {"DATA", "Data"},
        {"CODIGO_INSTRUCAO_COBRANCA", "Código"},
        {"DESCRICAO", "Instrução"},
        {"COMPLEMENTO", "Complemento"},
        {"OBSERVACAO_MOSTRAR", "Observação"},
        {"USERNAME", "Usuário"},
        {"DATA_CRIACAO", "Criação"},
        {"NUMERO_REMESSA", "Remessa"},
        {"DATA_REMESSA", "Data Remessa"},
        {"DATA_RETORNO", "Data Retorno"},
        {"SITUACAO_APROVACAO", "Situação Aprovação"},
        {"USUARIO_VISTO", "Usuário Visto"},
        {"DATA_VISTO", "Data Visto"},
        {"USUARIO_APROVACAO", "Usuário Aprovação"},
        {"DATA_APROVACAO", "Data Aprovação"},
    };
    // The captions hold accented letters and are decoded as UTF-8; the field names are plain
    // ASCII, for which Latin-1 is enough.
    for (const auto& [campo, titulo] : colunas)
        dbgInstrucao->addColumn(QLatin1String(campo), QString::fromUtf8(titulo))->setReadOnly(true);
    dbgInstrucao->onDblClick = [this] { dbgInstrucaoDblClick(); };
    dbgInstrucao->onTitleClick = [this](ui::GridColumn& c) { frame::OrdenaDBGridClausula(dbgInstrucao, &c); };

    pmInstrucao = new ui::PopupMenu(this, QStringLiteral("pmInstrucao"));
    AdicionaInstrucao1 = new ui::MenuItem(pmInstrucao, QStringLiteral("AdicionaInstrucao1"), QStringLiteral("Adiciona"));
    AdicionaInstrucao1->setShortCut("Ins");
    // The menu goes through the button, so both ways in follow the same rules. The test matters
    // for the shortcut: EstadoBotoesInstrucao sets the state of the delete item but not of this
    // one.
    AdicionaInstrucao1->onClick = [this] {
        if (b_add_instrucao->enabled())
            b_add_instrucao->click();
    };
    ExcluiInstrucao1 = new ui::MenuItem(pmInstrucao, QStringLiteral("ExcluiInstrucao1"), QStringLiteral("Exclui"));
    ExcluiInstrucao1->setShortCut("Ctrl+Del");
    ExcluiInstrucao1->onClick = [this] {
        if (b_del_instrucao->enabled())
            b_del_instrucao->click();
    };
    dbgInstrucao->setPopupMenu(pmInstrucao);
}

void TF_Titulo_Receber_Novo_Detalhe::AbreInstrucoes()
{
    // Closed first so that the query runs again with the key of the title now shown; afterOpen
    // then sets the buttons.
    Q_Instrucao->close();
    Q_Instrucao->paramByName(QStringLiteral("SEQUENCIAL")).setValue(valor("CHAVE"));
    Q_Instrucao->open();
}

QString TF_Titulo_Receber_Novo_Detalhe::mensagemPermissaoInstrucao(const QString& descricao) const
{
    // Used by the dialog's InstrucaoExit and by Q_InstrucaoBeforePost, so the refusal reads the
    // same in both. For a code that was not found the description comes in empty and the message
    // shows an empty pair of quotes.
    return QStringLiteral("Operação não permitida! Usuário: \"") + frame::UsuarioBanco().trimmed()
           + QStringLiteral("\", não tem permissão na instrução de cobrança: \"") + descricao
           + QStringLiteral("\".  Por favor, verifique");
}

// Works out from the current row which buttons are allowed. It runs from the scroll and open hooks
// and again after each dialog, since a commit can change the row without moving off it.
void TF_Titulo_Receber_Novo_Detalhe::EstadoBotoesInstrucao()
{
    const db::Query& q = *Q_Instrucao;
    const bool linha = q.active() && !q.isEmpty();
    // Called only after linha in the conditions below, and && stops there when it is false: on a
    // closed or empty query there is no row whose fields could be read.
    const auto vazio = [&q](const char* campo) { return q.fieldByName(QLatin1String(campo)).isNull(); };
    // An instruction can be deleted only while it has neither a remittance nor a return, and not
    // when the register is open for consultation.
    const bool exclui = linha && vazio("SEQUENCIAL_RETORNO") && vazio("NUMERO_REMESSA") && !Registro->consulta;
    b_del_instrucao->setEnabled(exclui);
    ExcluiInstrucao1->setEnabled(exclui);
    // Modifying is closed only when three things hold together: the APROVACAO_PAGAMENTO setting is
    // not zero, the kind needs approval and the situation is A. With the setting at 0, an
    // instruction in situation A can still be modified.
    bool modifica = linha;
    if (linha && frame::ValorConfiguracao(QStringLiteral("APROVACAO_PAGAMENTO")).toDouble() != 0
        && q.fieldByName(QStringLiteral("NECESSITA_APROVACAO")).asInteger() == 1
        && q.fieldByName(QStringLiteral("SITUACAO_APROVACAO")).asString() == QLatin1String("A"))
        modifica = false;
    b_mod_instrucao->setEnabled(modifica);
}

// Saves pending changes of the title before an instruction is added. RecarregaTituloReceber
// replaces the title's row with the server's values after the dialog commits, so anything typed
// and not saved would be lost. An unchanged title is not written, and outside editing nothing is
// done.
void TF_Titulo_Receber_Novo_Detalhe::gravaTituloAntesDaInstrucao()
{
    db::Query& t = *Registro->Q_Titulo_Receber;
    if (!editando())
        return;
    if (frame::RegistroAlterado(&t))
        Grava();
    t.edit();
}

void TF_Titulo_Receber_Novo_Detalhe::b_add_instrucaoClick()
{
    gravaTituloAntesDaInstrucao();
    TF_Titulo_Receber_Novo_Detalhe_Instrucao& dialogo = *F_Titulo_Receber_Novo_Detalhe_Instrucao;
    // The dialog is shared, so the callback is set on each use, before the record is opened, to
    // reach this editor and not the one that used it last.
    dialogo.OnCommit = [this](bool excluindo) { RecarregaTituloReceber(excluindo); };
    dialogo.NovoRegistro(Q_Instrucao);
    // Looked at after the dialog, when a commit has already reloaded the title. A null value also
    // converts to 0, hence the second test: 0.00 marks a full abatement, while null and 150.00 do
    // not.
    if (valor("VALOR_ATUALIZADO").toDouble() == 0 && !db::isNull(valor("VALOR_ATUALIZADO")))
        gerou_abatimento_integral = 1;
    AjustaDescontoEEmpresaLocal();
    EstadoBotoesInstrucao();
    Registro->Q_Titulo_Receber->edit();
}

void TF_Titulo_Receber_Novo_Detalhe::b_mod_instrucaoClick()
{
    // Here the title is saved whenever it is being edited, without the test for changes that
    // adding makes, and is put back in edit so that the user can go on with it.
    if (editando()) {
        Grava();
        Registro->Q_Titulo_Receber->edit();
    }
    TF_Titulo_Receber_Novo_Detalhe_Instrucao& dialogo = *F_Titulo_Receber_Novo_Detalhe_Instrucao;
    dialogo.OnCommit = [this](bool excluindo) { RecarregaTituloReceber(excluindo); };
    dialogo.AlteraRegistro(Q_Instrucao);
    EstadoBotoesInstrucao();
    Registro->Q_Titulo_Receber->edit();
}

// Checks two rights before the dialog opens: the employee's general right to delete instructions
// and the right to this kind. When several employee rows match the user name the highest value
// wins, so 0 and 1 give 1. COALESCE is needed for that order too: PostgreSQL puts nulls first in a
// descending sort, and a null would hide the 1. The rules about the instruction itself come later,
// in Q_InstrucaoBeforeDelete.
void TF_Titulo_Receber_Novo_Detalhe::b_del_instrucaoClick()
{
    // no employee row means no right to delete
    const db::Result f = ConexaoPrincipal().exec(QStringLiteral(
        "SELECT COALESCE(F.PERMITE_EXCLUIR_INSTRUCOES, 0) FROM TALMO_RH.FUNCIONARIO F"
        " WHERE UPPER(TRIM(F.USERNAME)) = UPPER(TRIM(SESSION_USER)) ORDER BY 1 DESC LIMIT 1"));
    if (f.rowCount() == 0 || f.value(0, 0).toInt() == 0) {
        ui::messageDlg(QStringLiteral("Usuário não possui permissão para excluir a Instrução !"), ui::mtInformation,
                       ui::mbOK);
        return;
    }
    // Asked here and not left to the hooks, because Q_InstrucaoBeforeDelete does not look at the
    // permission.
    const db::Result p = ConexaoPrincipal().exec(QStringLiteral("SELECT PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO($1)"),
                                        {Q_Instrucao->fieldByName(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA")).asVariant()});
    if (p.rowCount() == 0 || p.value(0, 0).toInt() == 0) {
        ui::messageDlg(QStringLiteral("Operação não permitida! Usuário: \"") + frame::UsuarioBanco().trimmed()
                           + QStringLiteral("\", não tem permissão na instrução de cobrança.  Por favor, verifique!"),
                       ui::mtInformation, ui::mbOK);
        return;
    }
    TF_Titulo_Receber_Novo_Detalhe_Instrucao& dialogo = *F_Titulo_Receber_Novo_Detalhe_Instrucao;
    dialogo.OnCommit = [this](bool excluindo) { RecarregaTituloReceber(excluindo); };
    dialogo.ExcluiRegistro(Q_Instrucao);
    AjustaDescontoEEmpresaLocal();
    EstadoBotoesInstrucao();
    if (Registro->Q_Titulo_Receber->active())
        Registro->Q_Titulo_Receber->edit();
}

void TF_Titulo_Receber_Novo_Detalhe::dbgInstrucaoDblClick()
{
    if (!Q_Instrucao->active() || Q_Instrucao->isEmpty())
        return;
    // The grid column holds only the first 250 characters, so the window gets the full OBSERVACAO;
    // with no text there is nothing to open.
    const QString observacao = Q_Instrucao->fieldByName(QStringLiteral("OBSERVACAO")).asString();
    if (observacao.isEmpty())
        return;
    ui::FormPtr<TF_Titulo_Receber_Novo_Observacao_Instrucao> janela(
        ui::createForm<TF_Titulo_Receber_Novo_Observacao_Instrucao>(this));
    janela->mostra(observacao);
    janela->showModal();
}

// ---- rules of the instruction list

void TF_Titulo_Receber_Novo_Detalhe::Q_InstrucaoAfterInsert(db::Dataset& DataSet)
{
    // One reading of the server's clock for both dates, so they start equal. The dialog may then
    // change DATA, but DATA_CRIACAO must stay as it is: the order of deletion depends on it.
    const QDateTime agora = frame::DataHoraServidor();
    // The key is taken as soon as the row is inserted, not when it is saved, so an entry given up
    // leaves a gap in the sequence.
    DataSet.fieldByName(QStringLiteral("SEQUENCIAL_INSTRUCAO_RECEBER"))
        .setValue(qint64(frame::ProximoValorSequencia(QStringLiteral("TALMO_FIN.SQ_INSTRUCAO_TITULO"))));
    DataSet.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).setValue(valor("CHAVE"));
    // USUARIO, the numeric code, is what gets saved; USERNAME only fills the grid's column until
    // the list is read again.
    DataSet.fieldByName(QStringLiteral("USUARIO")).setValue(qint64(frame::CodigoUsuarioBanco()));
    DataSet.fieldByName(QStringLiteral("USERNAME")).setAsString(frame::UsuarioBanco());
    DataSet.fieldByName(QStringLiteral("DATA")).setValue(agora);
    DataSet.fieldByName(QStringLiteral("DATA_CRIACAO")).setValue(agora);
}

void TF_Titulo_Receber_Novo_Detalhe::Q_InstrucaoBeforePost(db::Dataset& DataSet)
{
    // Last check before a row is posted, new or changed, and each refusal ends in an abort. Step 4
    // repeats the query's SUBSTR, so a text of 300 characters shows its first 250 in the grid
    // without reading the list again. Step 6 wants a complement only where the dialog lets one be
    // entered; kinds with a fixed one pass with the "." that InstrucaoExit puts in.
    TF_Titulo_Receber_Novo_Detalhe_Instrucao* dialogo = F_Titulo_Receber_Novo_Detalhe_Instrucao;
    const db::Field& codigo = DataSet.fieldByName(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"));
    // 1
    if (codigo.isNull()) {
        ui::messageDlg(QStringLiteral("É necessário informar uma instrução de cobrança! Por Favor verifique! ."),
                       ui::mtError, ui::mbOK);
        // The dialog may not exist or may be hidden when a post comes from elsewhere, so it is
        // tested before the focus is moved.
        if (dialogo && dialogo->isVisible() && dialogo->fldInstrucao->edit()->canFocus())
            dialogo->fldInstrucao->edit()->setFocus();
        ui::abort();
    }
    // Unlike InstrucaoExit, this does not filter by VISIVEL_TITULO_RECEBER, so the observation of
    // a recorded instruction can still be changed after its kind was hidden.
    const db::Result k = ConexaoPrincipal().exec(QStringLiteral(
        "SELECT IC.DESCRICAO, IC.CAMPO_MODIFICACAO, PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(IC.CODIGO_INSTRUCAO_COBRANCA)"
        "  FROM TALMO_FIN.INSTRUCAO_COBRANCA IC WHERE IC.CODIGO_INSTRUCAO_COBRANCA = $1"),
                                        {codigo.asVariant()});
    // A code that is not found leaves the description empty and is refused below as lack of
    // permission; the row count is tested first there, so the permission is never read from an
    // empty result.
    const QString descricao = k.rowCount() ? k.value(0, 0).toString() : QString();
    // 2
    if (k.rowCount() == 0 || k.value(0, 2).toInt() == 0)
        recusaInstrucao(mensagemPermissaoInstrucao(descricao), ui::mtInformation);
    // 3
    if (k.value(0, 1).toString() == QLatin1String("I")) {
        ui::messageBox(QStringLiteral("ATENÇÃO: Instrução que altera a espécie de cobrança do titulo deverá ser cadastrada "
                                      "a partir do programa específico para inclusão de instruções -> \"Cadastro de "
                                      "Instruções\""),
                       QStringLiteral(".:: Atenção ::."), ui::mtInformation, ui::mbOK);
        ui::abort();
    }
    // 4
    DataSet.fieldByName(QStringLiteral("OBSERVACAO_MOSTRAR"))
        .setValue(DataSet.fieldByName(QStringLiteral("OBSERVACAO")).asString().left(250));
    // 5
    if (!DataSet.fieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV")).isNull())
        recusaInstrucao(kRetornoFinanceiro, ui::mtError);
    // 6
    if (dialogo && dialogo->edtComplemento->canFocus()
        && DataSet.fieldByName(QStringLiteral("COMPLEMENTO")).asString().trimmed().isEmpty())
        recusaInstrucao(QStringLiteral("É necessário preencher o complemento para esta instrução! Por Favor verifique! ."),
               ui::mtError);
}

void TF_Titulo_Receber_Novo_Detalhe::Q_InstrucaoBeforeDelete(db::Dataset& DataSet)
{
    // Say a title has instructions 10 and 11, which update it, and 12, which does not. ULTIMA is
    // 11: deleting 11 passes, 10 is refused until 11 is gone, and 12 passes at any time because
    // its own ATUALIZA_TITULO is not 1.
    const QVariant sequencial = DataSet.fieldByName(QStringLiteral("SEQUENCIAL_INSTRUCAO_RECEBER")).asVariant();
    // the last instruction that updates the title is the only one that may go; a tie in the creation time goes
    // by the key
    const db::Result r = ConexaoPrincipal().exec(QStringLiteral(R"SQL(
SELECT IC.ATUALIZA_TITULO,
       (SELECT U.SEQUENCIAL_INSTRUCAO_RECEBER
          FROM TALMO_FIN.INSTRUCAO_TITULO U
          JOIN TALMO_FIN.INSTRUCAO_COBRANCA UC ON UC.CODIGO_INSTRUCAO_COBRANCA = U.CODIGO_INSTRUCAO_COBRANCA
         WHERE U.SEQUENCIAL_TITULO_RECEBER = IT.SEQUENCIAL_TITULO_RECEBER
           AND UC.ATUALIZA_TITULO = 1
         ORDER BY U.DATA_CRIACAO DESC, U.SEQUENCIAL_INSTRUCAO_RECEBER DESC
         LIMIT 1) ULTIMA
  FROM TALMO_FIN.INSTRUCAO_TITULO IT
  JOIN TALMO_FIN.INSTRUCAO_COBRANCA IC ON IC.CODIGO_INSTRUCAO_COBRANCA = IT.CODIGO_INSTRUCAO_COBRANCA
 WHERE IT.SEQUENCIAL_INSTRUCAO_RECEBER = $1
)SQL"),
                                        {sequencial});
    // The query reads the table, not the cached list: an instruction not found there gives no row,
    // and the rule of order does not apply to it.
    if (r.rowCount() > 0 && r.value(0, 0).toInt() == 1 && !r.isNull(0, 1)
        && r.value(0, 1).toLongLong() != sequencial.toLongLong())
        recusaInstrucao(QStringLiteral("Exclusão Não Permitida! As instruções que estão configuradas para atualizar dados do "
                              "titulo devem ser excluídas de acordo com a ordem de criação das mesmas, a última criada "
                              "deverá ser a primeira a ser excluída."),
               ui::mtError);
    // Checked apart from the order above, so it also holds for kinds that do not update the title.
    if (!DataSet.fieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV")).isNull())
        recusaInstrucao(kRetornoFinanceiro, ui::mtError);
}

// ---- the title read again

void TF_Titulo_Receber_Novo_Detalhe::RecarregaTituloReceber(bool)
{
    // Runs as the dialog's OnCommit. The argument telling a deletion is ignored: each commit may
    // have changed the title on the server, so it is read again in the same way.
    db::Query& t = *Registro->Q_Titulo_Receber;
    db::Query q(QStringLiteral("Q_RecarregaTitulo"));
    // A query of its own, so the register's Q_Titulo_Receber is not reopened and stays on its row.
    // The joined names and VALOR_ATUALIZADO are read along with the title's columns, since they
    // can change with the bank, the account or the amounts.
    q.setSql(db::sqlLines(uR"SQL(
        SELECT /*PRG #4050*/
               TR.*,
               B.NOME_BANCO,
               CC.NUMERO_CONTA,
               CC.NOME_CONTA NOME_CONTA_CORRENTE,
               BC.NOME_BANCO NOME_BANCO_CORRESPONDENTE,
               CCR.NUMERO_CONTA NUMERO_CONTA_CORRES,
               CCR.NOME_CONTA NOME_CONTA_CORRES,
               EC.DESCRICAO DESCRICAO_ESPECIE_COBRANCA,
               PKG_TITULO_RECEBER.VALOR_ATUALIZADO(TR.SEQUENCIAL_TITULO_RECEBER) VALOR_ATUALIZADO
          FROM TALMO_FIN.TITULO_RECEBER TR
          LEFT JOIN TALMO_FIN.BANCO B ON B.CODIGO_BANCO = TR.CODIGO_BANCO
          LEFT JOIN TALMO_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = TR.SEQUENCIAL_CONTA_CORRENTE
          LEFT JOIN TALMO_FIN.BANCO BC ON BC.CODIGO_BANCO = TR.BANCO_CORRESPONDENTE
          LEFT JOIN TALMO_FIN.CONTA_CORRENTE CCR ON CCR.SEQUENCIAL_CONTA_CORRENTE = TR.SEQ_CONTA_CORRESPONDENTE
          LEFT JOIN TALMO_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = TR.ID_ESPECIE_COBRANCA
         WHERE TR.SEQUENCIAL_TITULO_RECEBER = :CHAVE
        )SQL"));
    q.paramByName(QStringLiteral("CHAVE")).setValue(t.fieldByName(QStringLiteral("CHAVE")).asVariant());
    q.open();
    // When the title is no longer found, the register's row keeps the values it had and its state
    // is not touched.
    if (q.isEmpty())
        return;
    frame::LimpaClausulaIn(43);
    frame::InsereClausulaIn(43, qint64(1));
    // the server's values shown in the register's row without making it changed: nothing of the title is
    // written back
    frame::takeRowInPlace(t, q);
    // Edit comes last, so the user goes on from the server's values and not from those read before
    // the instruction.
    t.edit();
}

// The same reload for callers outside the dialog; the value passed makes no difference, as the
// parameter is not used.
void TF_Titulo_Receber_Novo_Detalhe::AtualizaTituloReceber() { RecarregaTituloReceber(false); }

} // namespace finance
