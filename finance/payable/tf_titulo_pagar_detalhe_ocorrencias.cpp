// The "Ocorrências" tab: the title's occurrences with their dialog, the deletion rules, the title read again
// after an occurrence changed it; and the two cancellation histories ("Hist. Cancelamento Baixa",
// "Histórico Cancelamento PagFor").
#include "finance/payable/tf_titulo_pagar.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "finance/payable/tf_titulo_pagar_detalhe_ocorrencia.h"
#include "finance/payable/tf_titulo_pagar_ocorrencia.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/data_source.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/grid_cell_picture.h"
#include "platform/ui/label.h"
#include "platform/ui/memo.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include <optional>

namespace finance {

namespace {

// Oldest occurrence first. The left joins keep an occurrence that has no matching type or
// logistics record, with nulls in those columns. ID_OCORRENCIA_LOGISTICA is there for
// b_del_ocorrenciaClick, which refuses rows that have one. OBSERVACAO_MOSTRAR carries the first
// 250 characters, so an observation of 1024 is cut in the grid while OBSERVACAO keeps it whole.
QStringList sqlHistoricoOcorrencia()
{
    return db::sqlLines(uR"SQL(
SELECT /*PRG #4044*/ HO.ID_HISTORICO_OCORRENCIA, HO.ID_OCORRENCIA_PAGAR, HO.SEQUENCIAL_TITULO_PAGAR, HO.DATA,
       HO.USUARIO, HO.COMPLEMENTO, HO.OBSERVACAO, HO.DATA_CRIACAO, HO.SEQUENCIAL_NOTA_ENTRADA, HO.ORIGEM,
       OP.DESCRICAO DESCRICAO_OCORRENCIA, OP.CAMPO_MODIFICACAO, SUBSTR(HO.OBSERVACAO, 1, 250) OBSERVACAO_MOSTRAR,
       OL.ID_OCORRENCIA_LOGISTICA
  FROM TALMO_FIN.HISTORICO_OCORRENCIA HO
  LEFT JOIN TALMO_FIN.OCORRENCIA_PAGAR OP ON OP.ID_OCORRENCIA_PAGAR = HO.ID_OCORRENCIA_PAGAR
  LEFT JOIN TALMO_FIN.OCORRENCIA_LOGISTICA OL ON OL.ID_HISTORICO_OCORRENCIA = HO.ID_HISTORICO_OCORRENCIA
 WHERE HO.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR
 ORDER BY HO.DATA_CRIACAO, HO.SEQUENCIAL_TITULO_PAGAR, HO.ID_HISTORICO_OCORRENCIA
)SQL");
}

// ID_DOCUMENTO is matched together with TIPO 'P', so a row of another type with the same number is
// not taken for this title's. The newest cancellation comes first.
QStringList sqlHistoricoCancelamento()
{
    return db::sqlLines(uR"SQL(
SELECT /*PRG #4044*/ H.DATA_CRIACAO, H.USUARIO, H.DATA, H.VALOR
  FROM TALMO_FIN.HISTORICO_CANCELAMENTO_LIQUIDA H
 WHERE H.TIPO = 'P' AND H.ID_DOCUMENTO = :SEQUENCIAL_TITULO_PAGAR
 ORDER BY H.DATA_CRIACAO DESC
)SQL");
}

// A settlement date before 1900 is the bank's empty date.
QStringList sqlHistoricoCancelamentoPagFor()
{
    // The title is reached through its payment modality, and the inner joins drop a cancellation
    // whose payment or modality row is gone. Neither CASE has an ELSE: a RETORNO code outside the
    // four listed gives null, and so does a settlement year such as 1899.
    return db::sqlLines(uR"SQL(
SELECT /*PRG #4044*/ HC.SEQUENCIAL_PAGAMENTO, PE.NUMERO_PAGAMENTO, PE.DATA_PAGAMENTO, HC.ID_TITULO_PAGAR_MODALIDADE,
       CASE HC.RETORNO WHEN 'E' THEN 'Enviado' WHEN 'O' THEN 'OK' WHEN 'R' THEN 'Rejeitado' WHEN 'F' THEN 'Finalizado'
       END RETORNO,
       HC.USUARIO_CANCELAMENTO, HC.DATA_CANCELAMENTO, TPM.MODALIDADE_PAGAMENTO,
       CASE WHEN EXTRACT(YEAR FROM HC.DATA_BAIXA) >= 1900 THEN HC.DATA_BAIXA END DATA_BAIXA
  FROM TALMO_FIN.HISTORICO_CANCELAMENTO_PAGFOR HC
  JOIN TALMO_FIN.PAGAMENTO_ELETRONICO PE ON PE.SEQUENCIAL_PAGAMENTO = HC.SEQUENCIAL_PAGAMENTO
  JOIN TALMO_FIN.TITULO_PAGAR_MODALIDADE TPM ON TPM.ID_TITULO_PAGAR_MODALIDADE = HC.ID_TITULO_PAGAR_MODALIDADE
 WHERE TPM.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR
 ORDER BY HC.DATA_CANCELAMENTO DESC
)SQL");
}

// Builds the read-only grid shared by the three lists. Columns appear in the order given, and
// dbgOcorrenciaClick depends on that order for its column number. Titles are decoded as UTF-8
// because they hold accents, while the field names are plain ASCII.
ui::DBGrid* gradeOcorrencias(ui::TabSheet* aba, const char* nome, db::DataSource* ds,
                             std::initializer_list<std::pair<const char*, const char*>> colunas)
{
    auto* g = new ui::DBGrid(aba, QLatin1String(nome));
    g->setAlign(ui::Align::Client);
    g->setDataSource(ds);
    g->setEditing(false);
    for (const auto& [campo, titulo] : colunas)
        g->addColumn(QLatin1String(campo), QString::fromUtf8(titulo))->setReadOnly(true);
    return g;
}

// Shows the message and then leaves by ui::abort, so callers need no return after it. Called from
// a beforePost or beforeDelete handler, it stops the post or the deletion.
[[noreturn]] void recusaOcorrencia(const QString& texto, ui::MsgKind tipo)
{
    ui::messageDlg(texto, tipo, ui::mbOK);
    ui::abort();
}

} // namespace

// Builds the datasets, grids, buttons and menu of the occurrence tab and the two cancellation
// tabs. The tab sheets must exist already, and the occurrence dialog can be built only afterwards
// because its constructor takes DS_HistoricoOcorrencia. Nothing is queried here: the loaders are
// registered in listasAbertura at the end.
void TF_Titulo_Pagar_Detalhe::criaOcorrencias()
{
    Q_HistoricoOcorrencia = add(new db::Query(QStringLiteral("Q_HistoricoOcorrencia")));
    Q_HistoricoOcorrencia->setSql(sqlHistoricoOcorrencia());
    // With cached updates a posted or deleted row stays in memory until the updates are applied,
    // and the statements of Upd_HistoricoOcorrencia then write it.
    Q_HistoricoOcorrencia->setCachedUpdates(true);
    // The select joins three tables, so the writes are spelled out and touch HISTORICO_OCORRENCIA
    // alone. The joined description and logistics id are for display and checks and are not saved.
    Upd_HistoricoOcorrencia = add(new db::UpdateSql(QStringLiteral("Upd_HistoricoOcorrencia")));
    Upd_HistoricoOcorrencia->insertSql = db::sqlLines(uR"SQL(
INSERT INTO TALMO_FIN.HISTORICO_OCORRENCIA /*PRG #4044*/
  (ID_HISTORICO_OCORRENCIA, ID_OCORRENCIA_PAGAR, SEQUENCIAL_TITULO_PAGAR, DATA, USUARIO, COMPLEMENTO, OBSERVACAO,
   DATA_CRIACAO)
VALUES
  (:ID_HISTORICO_OCORRENCIA, :ID_OCORRENCIA_PAGAR, :SEQUENCIAL_TITULO_PAGAR, :DATA, :USUARIO, :COMPLEMENTO, :OBSERVACAO,
   :DATA_CRIACAO)
)SQL");
    // DATA_CRIACAO is left out on purpose of the rule in Q_HistoricoOcorrenciaBeforeDelete: an
    // update must not change the creation order that the deletions follow. The OLD_ parameter
    // finds the row by the key it had when read.
    Upd_HistoricoOcorrencia->modifySql = db::sqlLines(uR"SQL(
UPDATE TALMO_FIN.HISTORICO_OCORRENCIA /*PRG #4044*/
   SET ID_OCORRENCIA_PAGAR = :ID_OCORRENCIA_PAGAR, SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR, DATA = :DATA,
       USUARIO = :USUARIO, COMPLEMENTO = :COMPLEMENTO, OBSERVACAO = :OBSERVACAO
 WHERE ID_HISTORICO_OCORRENCIA = :OLD_ID_HISTORICO_OCORRENCIA
)SQL");
    Upd_HistoricoOcorrencia->deleteSql = db::sqlLines(uR"SQL(
DELETE FROM TALMO_FIN.HISTORICO_OCORRENCIA /*PRG #4044*/
 WHERE ID_HISTORICO_OCORRENCIA = :OLD_ID_HISTORICO_OCORRENCIA
)SQL");
    Q_HistoricoOcorrencia->updateObject = Upd_HistoricoOcorrencia;
    // These handlers sit on the dataset and not on the dialog, so the defaults and refusals hold
    // for whichever code inserts, posts or deletes a row through it.
    Q_HistoricoOcorrencia->afterInsert = [this](db::Dataset&) { Q_HistoricoOcorrenciaAfterInsert(); };
    Q_HistoricoOcorrencia->beforePost = [this](db::Dataset&) { Q_HistoricoOcorrenciaBeforePost(); };
    Q_HistoricoOcorrencia->afterPost = [this](db::Dataset&) { Registro->Log_Talmo = Registro->textoLogAlteracao(); };
    Q_HistoricoOcorrencia->beforeDelete = [this](db::Dataset&) { Q_HistoricoOcorrenciaBeforeDelete(); };
    DS_HistoricoOcorrencia = add(new db::DataSource(QStringLiteral("DS_HistoricoOcorrencia"), Q_HistoricoOcorrencia));

    auto* botoes = new ui::Panel(tsOcorrencias, QStringLiteral("pnlBotoesOcorrencia"));
    botoes->setAlign(ui::Align::Top);
    botoes->setFlow(ui::Flow::Horizontal);
    botoes->setBevelOuter(ui::Bevel::None);
    b_add_ocorrencia = new ui::SpeedButton(botoes, QStringLiteral("b_add_ocorrencia"), QStringLiteral("Adiciona"));
    b_add_ocorrencia->onClick = [this] { b_add_ocorrenciaClick(); };
    b_del_ocorrencia = new ui::SpeedButton(botoes, QStringLiteral("b_del_ocorrencia"), QStringLiteral("Exclui"));
    b_del_ocorrencia->onClick = [this] { b_del_ocorrenciaClick(); };
    botoes->addSpace();
    dbgOcorrencia = gradeOcorrencias(tsOcorrencias, "dbgOcorrencia", DS_HistoricoOcorrencia,
                                     {{"ID_HISTORICO_OCORRENCIA", "Id"},
                                      {"DATA", "Data"},
                                      {"USUARIO", "Usuário"},
                                      {"ID_OCORRENCIA_PAGAR", "Ocorrência"},
                                      {"DESCRICAO_OCORRENCIA", "Descrição"},
                                      {"COMPLEMENTO", "Complemento"},
                                      {"OBSERVACAO_MOSTRAR", "Observação"}});
    ui::setMouseUp(*dbgOcorrencia, [this] { dbgOcorrenciaClick(); });
    pmOcorrencia = new ui::PopupMenu(this, QStringLiteral("pmOcorrencia"));
    AdicionaOcorrencia1 = new ui::MenuItem(pmOcorrencia, QStringLiteral("AdicionaOcorrencia1"), QStringLiteral("Adiciona"));
    AdicionaOcorrencia1->setShortCut("Ins");
    // The menu goes through the button and tests its state first, so disabling b_add_ocorrencia
    // also stops the menu item and its Ins shortcut. The deletion item below works the same way
    // with Ctrl+Del.
    AdicionaOcorrencia1->onClick = [this] {
        if (b_add_ocorrencia->enabled())
            b_add_ocorrencia->click();
    };
    ExcluiOcorrencia1 = new ui::MenuItem(pmOcorrencia, QStringLiteral("ExcluiOcorrencia1"), QStringLiteral("Exclui"));
    ExcluiOcorrencia1->setShortCut("Ctrl+Del");
    ExcluiOcorrencia1->onClick = [this] {
        if (b_del_ocorrencia->enabled())
            b_del_ocorrencia->click();
    };
    dbgOcorrencia->setPopupMenu(pmOcorrencia);

    Q_HistoricoCancelamento = add(new db::Query(QStringLiteral("Q_HistoricoCancelamento")));
    Q_HistoricoCancelamento->setSql(sqlHistoricoCancelamento());
    // The format is applied again at each opening, to the fields that the opened query then has.
    // It shows at least one integer digit and two decimals, so zero is displayed with both
    // decimals.
    Q_HistoricoCancelamento->afterOpen = [](db::Dataset& d) {
        d.fieldByName(QStringLiteral("VALOR")).displayFormat = QStringLiteral("##,###,##0.00");
    };
    DS_HistoricoCancelamento = add(new db::DataSource(QStringLiteral("DS_HistoricoCancelamento"), Q_HistoricoCancelamento));
    dbgHistCancelamento = gradeOcorrencias(tsHistCancelamentoBaixa, "dbgHistCancelamento", DS_HistoricoCancelamento,
                                           {{"DATA_CRIACAO", "Cancelamento"}, {"USUARIO", "Usuário"}, {"DATA", "Baixa"},
                                            {"VALOR", "Valor"}});
    Q_HistoricoCancelamentoPagFor = add(new db::Query(QStringLiteral("Q_HistoricoCancelamentoPagFor")));
    Q_HistoricoCancelamentoPagFor->setSql(sqlHistoricoCancelamentoPagFor());
    DS_HistoricoCancelamentoPagFor =
        add(new db::DataSource(QStringLiteral("DS_HistoricoCancelamentoPagFor"), Q_HistoricoCancelamentoPagFor));
    dbgHistCancelamentoPagFor = gradeOcorrencias(
        tsHistoricoCancelamentoPagFor, "dbgHistCancelamentoPagFor", DS_HistoricoCancelamentoPagFor,
        {{"SEQUENCIAL_PAGAMENTO", "Sequencial"}, {"NUMERO_PAGAMENTO", "Número Pagamento"},
         {"DATA_PAGAMENTO", "Data Pagamento"}, {"ID_TITULO_PAGAR_MODALIDADE", "Modalidade Título"},
         {"RETORNO", "Retorno"}, {"USUARIO_CANCELAMENTO", "Usuário Cancelamento"},
         {"DATA_CANCELAMENTO", "Data Cancelamento"}, {"MODALIDADE_PAGAMENTO", "Modalidade"},
         {"DATA_BAIXA", "Data Baixa"}});
    // The two loaders do not depend on each other's order, since each reads the title's key for
    // itself.
    listasAbertura.push_back([this] { AbreOcorrencias(); });
    listasAbertura.push_back([this] { AbreHistoricosCancelamento(); });
}

// Reloads the list for the title now in the editor. The query is closed first so that it runs
// again with the new key. A title whose key is still null gets an empty list, because an SQL
// comparison with null matches nothing.
void TF_Titulo_Pagar_Detalhe::AbreOcorrencias()
{
    Q_HistoricoOcorrencia->close();
    Q_HistoricoOcorrencia->paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))
        .setValue(campoTitulo("SEQUENCIAL_TITULO_PAGAR").value());
    Q_HistoricoOcorrencia->open();
}

void TF_Titulo_Pagar_Detalhe::AbreHistoricosCancelamento()
{
    const QVariant chave = campoTitulo("SEQUENCIAL_TITULO_PAGAR").value();
    // Both queries name their parameter alike, which is what lets one loop serve them.
    for (db::Query* q : {Q_HistoricoCancelamento, Q_HistoricoCancelamentoPagFor}) {
        q->close();
        q->paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setValue(chave);
        q->open();
    }
    // This tab is shown only for a title that has such cancellations. It is decided at each load,
    // so moving to a title without them hides the tab again.
    tsHistoricoCancelamentoPagFor->setTabVisible(!Q_HistoricoCancelamentoPagFor->isEmpty());
}

// Reads a type's complement rule and the current user's permission in one query. An empty id or an
// unknown type returns the structure as constructed, so callers test existe before they trust the
// other members. OcorrenciaExit and Q_HistoricoOcorrenciaBeforePost both rely on it, which keeps
// the dialog and the post on the same rule.
TipoOcorrenciaPagar TF_Titulo_Pagar_Detalhe::tipoOcorrencia(const QVariant& id) const
{
    TipoOcorrenciaPagar t;
    // A blank text is caught here because toLongLong would turn it into 0 and the query would look
    // for type 0.
    if (db::isNull(id) || id.toString().trimmed().isEmpty())
        return t;
    db::Query q(QStringLiteral("Q_TipoOcorrencia"));
    q.setSql(QStringList{
        QStringLiteral("SELECT /*PRG #4044*/ OP.TIPO_COMPLEMENTO, OP.DESCRICAO, OP.CAMPO_MODIFICACAO, OP.COMPLEMENTO,"),
        QStringLiteral("       PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(OP.ID_OCORRENCIA_PAGAR) PERMISSAO"),
        QStringLiteral("  FROM TALMO_FIN.OCORRENCIA_PAGAR OP WHERE OP.ID_OCORRENCIA_PAGAR = :ID"),
    });
    q.paramByName(QStringLiteral("ID")).setValue(id.toLongLong());
    q.open();
    if (q.isEmpty())
        return t;
    t.existe = true;
    t.tipoComplemento = q.fieldByName(QStringLiteral("TIPO_COMPLEMENTO")).asString();
    t.descricao = q.fieldByName(QStringLiteral("DESCRICAO")).asString();
    t.campoModificacao = q.fieldByName(QStringLiteral("CAMPO_MODIFICACAO")).asString();
    // The value 1 alone means yes, here and for the permission; a 2 would read as no.
    t.temComplemento = q.fieldByName(QStringLiteral("COMPLEMENTO")).asInteger() == 1;
    t.permitido = q.fieldByName(QStringLiteral("PERMISSAO")).asInteger() == 1;
    return t;
}

QString TF_Titulo_Pagar_Detalhe::textoPermissaoOcorrencia(const QString& descricao) const
{
    return QStringLiteral("Operação não permitida! Usuário: \"") + frame::UsuarioBanco()
           + QStringLiteral("\", não tem permissão na oocorrencia a pagar: \"") + descricao
           + QStringLiteral("\".  Por favor, verifique!");
}

// Fills what the user does not type. The id is taken from the sequence at insert and not at post,
// so a cancelled occurrence leaves a gap in the numbers. DATA holds the day alone and DATA_CRIACAO
// the moment: an insert at 14:35 gives 00:00 and 14:35. Both use the server's clock, so a wrong
// clock on the workstation does not disturb the creation order.
void TF_Titulo_Pagar_Detalhe::Q_HistoricoOcorrenciaAfterInsert()
{
    db::Query& q = *Q_HistoricoOcorrencia;
    q.fieldByName(QStringLiteral("ID_HISTORICO_OCORRENCIA"))
        .setValue(qint64(frame::ProximoValorSequencia(QStringLiteral("talmo_fin.sq_historico_ocorrencia"))));
    q.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setValue(campoTitulo("SEQUENCIAL_TITULO_PAGAR").value());
    q.fieldByName(QStringLiteral("USUARIO")).setValue(frame::UsuarioBanco());
    q.fieldByName(QStringLiteral("DATA")).setValue(frame::DataHoraServidor().date().startOfDay());
    q.fieldByName(QStringLiteral("DATA_CRIACAO")).setValue(frame::DataHoraServidor());
}

// Last check before a row enters the cache, needed because a post can come without the dialog's
// exit handler having accepted the type. A type that is not found passes the permission test, and
// then the complement alone decides. The dot that the dialog writes for locked complements
// satisfies that second test.
void TF_Titulo_Pagar_Detalhe::Q_HistoricoOcorrenciaBeforePost()
{
    db::Query& q = *Q_HistoricoOcorrencia;
    // The dialog may not exist when a row is posted, so the pointer is tested before its field is
    // used.
    const auto foco = [this] {
        if (F_Ocorrencia && F_Ocorrencia->fldOcorrencia->edit()->canFocus())
            F_Ocorrencia->fldOcorrencia->edit()->setFocus();
    };
    const TipoOcorrenciaPagar tipo = tipoOcorrencia(q.fieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).value());
    if (tipo.existe && !tipo.permitido) {
        foco();
        recusaOcorrencia(textoPermissaoOcorrencia(tipo.descricao), ui::mtError);
    }
    if (q.fieldByName(QStringLiteral("COMPLEMENTO")).asString().isEmpty()) {
        foco();
        recusaOcorrencia(QStringLiteral("Por Favor informe o Complemento!"), ui::mtWarning);
    }
}

// Refuses a deletion by aborting before the row is removed. The first rule needs its three
// conditions together: a source entry note, origin "A" and an observation starting with "(CVF)".
// If one is missing, the check goes on to the order of creation.
void TF_Titulo_Pagar_Detalhe::Q_HistoricoOcorrenciaBeforeDelete()
{
    db::Query& q = *Q_HistoricoOcorrencia;
    // 1. made by the fixed-day due rule
    if (!q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).isNull()
        && q.fieldByName(QStringLiteral("ORIGEM")).asString() == QLatin1String("A")
        && q.fieldByName(QStringLiteral("OBSERVACAO")).asString().startsWith(QLatin1String("(CVF)")))
        recusaOcorrencia(QStringLiteral("Operação não Permitida. A Ocorrência foi gerada automaticamente conforme Regra de "
                                        "Vencimento em dias Fixo. Por favor verifique."),
                         ui::mtError);
    // 2. title-changing occurrences go last in, first out
    db::Query t(QStringLiteral("Q_UltimaOcorrenciaTitulo"));
    // One query gives both whether this type changes the title and when the title's latest
    // title-changing occurrence was created. Occurrences of other types do not count for ULTIMA.
    t.setSql(QStringList{
        QStringLiteral("SELECT /*PRG #4044*/ OP.ATUALIZA_TITULO,"),
        QStringLiteral("       (SELECT MAX(H.DATA_CRIACAO) FROM TALMO_FIN.HISTORICO_OCORRENCIA H"),
        QStringLiteral("          JOIN TALMO_FIN.OCORRENCIA_PAGAR O ON O.ID_OCORRENCIA_PAGAR = H.ID_OCORRENCIA_PAGAR"),
        QStringLiteral("         WHERE H.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR AND O.ATUALIZA_TITULO = 1) ULTIMA"),
        QStringLiteral("  FROM TALMO_FIN.OCORRENCIA_PAGAR OP WHERE OP.ID_OCORRENCIA_PAGAR = :ID_OCORRENCIA_PAGAR"),
    });
    t.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setValue(campoTitulo("SEQUENCIAL_TITULO_PAGAR").value());
    t.paramByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).setValue(q.fieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).value());
    t.open();
    // A type that does not update the title can be deleted in whatever order, so the check ends
    // here.
    if (t.isEmpty() || t.fieldByName(QStringLiteral("ATUALIZA_TITULO")).asInteger() != 1)
        return;
    const db::Field& ultima = t.fieldByName(QStringLiteral("ULTIMA"));
    // With title-changing occurrences created at 10:00 and 11:00, ULTIMA is 11:00: the 10:00 row
    // is refused and the 11:00 row may go. Once that deletion is stored, ULTIMA becomes 10:00 and
    // the older row can follow. A null ULTIMA means no such occurrence is stored for the title, so
    // there is no order to keep.
    if (!ultima.isNull() && ultima.asDateTime() != q.fieldByName(QStringLiteral("DATA_CRIACAO")).asDateTime())
        recusaOcorrencia(QStringLiteral("Exclusão Não Permitida! As instruções que estão configuradas para atualizar dados "
                                        "do titulo devem ser excluídas de acordo com a ordem de criação das mesmas, a "
                                        "última criada deverá ser a primeira a ser excluída."),
                         ui::mtError);
}

// Stores the title's pending changes before its occurrences are touched. In insert it saves
// whatever the flag says. In edit it saves when the title has no DATA_BAIXA, or when mesmoBaixado
// is true: a paid title with the flag false is left unsaved. In other states there is nothing to
// save.
void TF_Titulo_Pagar_Detalhe::gravaTituloAntesDaOcorrencia(bool mesmoBaixado)
{
    db::Query& t = *MainTable;
    const bool salva = t.state() == db::DatasetState::Insert
                       || (t.state() == db::DatasetState::Edit && (mesmoBaixado || campoTitulo("DATA_BAIXA").isNull()));
    if (salva)
        gravaTituloEMantemEdicao();
}

// Saves by the path that fits the mode, then puts the title back in edit if the save left it in
// another state, so the user can go on working in the form.
void TF_Titulo_Pagar_Detalhe::gravaTituloEMantemEdicao()
{
    db::Query& t = *MainTable;
    if (refundMode())
        Gravar(t);
    else
        Grava();
    if (t.state() != db::DatasetState::Edit && t.state() != db::DatasetState::Insert)
        t.edit();
}

// The order matters. The title is stored first, so that a new one exists before an occurrence
// refers to it. After the dialog the title is read again, since the occurrence may have changed it
// in the database, and the list is loaded last to show what is stored.
void TF_Titulo_Pagar_Detalhe::b_add_ocorrenciaClick()
{
    db::Query& t = *MainTable;
    // 1. a title being inserted is saved whatever its payment; one in edit only when not paid
    gravaTituloAntesDaOcorrencia(t.state() == db::DatasetState::Insert);
    // 2.
    F_Ocorrencia->NovoRegistro(Q_HistoricoOcorrencia);
    // 3.
    AtualizaTituloOcorrencia();
    if (t.state() != db::DatasetState::Edit && t.state() != db::DatasetState::Insert)
        t.edit();
    AbreOcorrencias();
}

// Checks rights, saves the title, refuses logistics occurrences, deletes, and then reads the title
// again. The rules of Q_HistoricoOcorrenciaBeforeDelete are separate and apply when the dataset
// deletes the row. A refusal leaves the method at once, so the steps after it do not run.
void TF_Titulo_Pagar_Detalhe::b_del_ocorrenciaClick()
{
    db::Query& q = *Q_HistoricoOcorrencia;
    db::Query& t = *MainTable;
    if (!q.active() || q.isEmpty()) {
        ui::messageDlg(QStringLiteral("Não há ocorrência para excluir."), ui::mtInformation, ui::mbOK);
        ui::abort();
    }
    // 1. the user's right and the type's, read together
    {
        // Both values come from scalar expressions, and MAX gives a value or null even when no
        // employee matches, so there is one row to read. The user name is compared without regard
        // to case, and spaces around the database user are trimmed.
        db::Query r(QStringLiteral("Q_PermissaoExcluirOcorrencia"));
        r.setSql(QStringList{
            QStringLiteral("SELECT /*PRG #4044*/ (SELECT MAX(F.PERMITE_EXCLUIR_OCORRENCIA) FROM TALMO_RH.FUNCIONARIO F"),
            QStringLiteral("         WHERE UPPER(F.USERNAME) = UPPER(TRIM(:USUARIO))) PERMITE_EXCLUIR_OCORRENCIA,"),
            QStringLiteral("       PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(:ID_OCORRENCIA_PAGAR) PERMISSAO_USUARIO"),
        });
        r.paramByName(QStringLiteral("USUARIO")).setValue(frame::UsuarioBanco());
        r.paramByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).setValue(q.fieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).value());
        r.open();
        if (r.fieldByName(QStringLiteral("PERMITE_EXCLUIR_OCORRENCIA")).asInteger() == 0)
            recusaOcorrencia(QStringLiteral("Usuário não possui permissão para excluir a Ocorrência !"), ui::mtInformation);
        if (r.fieldByName(QStringLiteral("PERMISSAO_USUARIO")).asInteger() == 0)
            recusaOcorrencia(QStringLiteral("Operação não permitida! Usuário: \"") + frame::UsuarioBanco()
                                 + QStringLiteral("\", não tem permissão na Ocorrência à pagar.  Por favor, verifique!"),
                             ui::mtError);
    }
    // 2.
    gravaTituloAntesDaOcorrencia(false);
    // 3. a logistics occurrence's own
    const db::Field& logistica = q.fieldByName(QStringLiteral("ID_OCORRENCIA_LOGISTICA"));
    // Null or 0 means the occurrence has no logistics record. With 57, for example, the deletion
    // is refused and the message names 57, so the user can find it on the logistics screen.
    if (!logistica.isNull() && logistica.asInteger() > 0)
        recusaOcorrencia(QStringLiteral("Operação não permitida! A Ocorrência pertence a Ocorrência de Logística (")
                             + logistica.asString()
                             + QStringLiteral("). Por favor, efetue a exclusão pela tela de Ocorrência de Logística."),
                         ui::mtInformation);
    // 4. in refund mode deleted and applied at once, so the deletion cannot be lost with the cache
    if (refundMode()) {
        excluiJa(q);
    } else {
        // Outside refund mode the deletion goes through the dialog's own base-class routine, on
        // the same dataset.
        F_Ocorrencia->ExcluiRegistro(Q_HistoricoOcorrencia);
    }
    // 5.
    AtualizaTituloOcorrencia();
    if (t.state() != db::DatasetState::Edit && t.state() != db::DatasetState::Insert)
        t.edit();
}

// Brings the title on screen in line with the database after an occurrence was added or deleted,
// then locks the fields that identify and value it. The locking is in a lambda because it must run
// on success and on failure alike.
void TF_Titulo_Pagar_Detalhe::AtualizaTituloOcorrencia()
{
    db::Query& t = *MainTable;
    const auto trava = [this, &t] {
        // 3. and 4.
        AbreDistribuicao();
        for (ui::Control* c : std::initializer_list<ui::Control*>{RG_Origem, DBEdit20, b_Empresa, DBEdit15, B_Especie,
                                                                  DBEdit1, edtVencimentoOriginal, edtVencimento,
                                                                  edtIndice, b_Indice, edtValor, DBEdit2, b_Fornecedor})
            c->setEnabled(false);
        // ORIGEM is read after the row was refreshed, so the note tab and its label follow the
        // stored origin. They show for "M", "T" and "A" and are hidden for other values.
        const QString origem = t.fieldByName(QStringLiteral("ORIGEM")).asString();
        const bool nota = origem == QLatin1String("M") || origem == QLatin1String("T") || origem == QLatin1String("A");
        tsNotaEntrada->setTabVisible(nota);
        Label32->setVisible(nota);
    };
    try {
        // 1. the stored title with its species and today's values
        db::Query lido(QStringLiteral("Q_TituloOcorrencia"));
        // The value is computed by the database for the current day, and the same call fills both
        // VALOR_LIQUIDO and VALOR_ATUALIZADO, so the two are equal after a refresh.
        lido.setSql(db::sqlLines(uR"SQL(
SELECT /*PRG #4043*/ TP.*, ET.CODIGO_ESPECIE,
       PKG_TITULO_PAGAR.VALOR_ATUALIZADO(TP.SEQUENCIAL_TITULO_PAGAR, CAST(CURRENT_DATE AS TIMESTAMP)) VALOR_LIQUIDO,
       PKG_TITULO_PAGAR.VALOR_ATUALIZADO(TP.SEQUENCIAL_TITULO_PAGAR, CAST(CURRENT_DATE AS TIMESTAMP)) VALOR_ATUALIZADO
  FROM TALMO_FIN.TITULO_PAGAR TP
  LEFT JOIN TALMO_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = TP.SEQUENCIAL_ESPECIE_TITULO
 WHERE TP.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR
)SQL"));
        lido.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setValue(campoTitulo("SEQUENCIAL_TITULO_PAGAR").value());
        lido.open();
        // 2. the row takes what is stored, as if read again: nothing is written back
        if (!lido.isEmpty() && t.state() != db::DatasetState::Insert) {
            // Names and values are parallel lists, filled together so that position n in one
            // belongs to position n in the other. Columns the editor's query does not have are
            // skipped. A title still in insert does not get here and keeps what was typed.
            QStringList nomes;
            QVariantList valores;
            for (const db::Field* f : lido.fields())
                if (t.findField(f->fieldName())) {
                    nomes << f->fieldName();
                    valores << f->value();
                }
            t.refreshCurrentRecord(nomes, valores);
        }
    } catch (...) {
        // The fields are locked before the error goes on to the caller, so a failed reading does
        // not leave them open.
        trava();
        throw;
    }
    trava();
}

// Opens the observation in a separate window when the expected column is clicked and there is text
// to show.
void TF_Titulo_Pagar_Detalhe::dbgOcorrenciaClick()
{
    const db::Query& q = *Q_HistoricoOcorrencia;
    // The 4 depends on the column order given in criaOcorrencias: a column inserted before it
    // changes which one reacts to the click.
    if (dbgOcorrencia->selectedIndex() != 4 || !q.active() || q.isEmpty())
        return;
    // The text comes from the shortened column, so the window shows at most 250 characters of the
    // observation.
    const QString observacao = q.fieldByName(QStringLiteral("OBSERVACAO_MOSTRAR")).asString();
    if (observacao.isEmpty())
        return;
    // released afterwards, also on failure
    const ui::FormPtr<TF_Titulo_Pagar_Ocorrencia> viewer = ui::makeForm<TF_Titulo_Pagar_Ocorrencia>(this);
    viewer->mObservacao->setText(observacao);
    viewer->showModal();
}

} // namespace finance
