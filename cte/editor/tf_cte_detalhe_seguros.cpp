// Insurance, sub-contracting expenses and previous documents of the CTe: the lists' statements, defaults and
// checks, the insurance authorisation, their pages and dialogs.
#include "cte/editor/detail_list.h"
#include "cte/editor/detail_list_widgets.h"
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/dialogs/tf_cte_detalhe_seguro.h"
#include "cte/editor/dialogs/tf_cte_detalhe_sub_contratacao.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/register/tf_cte.h"
#include "frame/routines/database_routines.h"
#include "frame/windows/tf_login.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include <QScopeGuard>
#include <tuple>
#include <utility>

namespace cte {

using namespace detail_lists;

namespace {

// The columns the generated statements store. DESCRICAO_RESPONSAVEL and DESC_ORIGEM_AVERBACAO are
// also set on the row by the handlers below but are missing here on purpose of storage: they are
// texts for the grid, derived from RESPONSAVEL_SEGURO and ORIGEM_AVERBACAO.
const QStringList kInsuranceColumns{QStringLiteral("ID_CTE_SEGURO"),       QStringLiteral("ID_CTE"),
                                    QStringLiteral("RESPONSAVEL_SEGURO"),  QStringLiteral("ID_SEGURADORA"),
                                    QStringLiteral("NOME_SEGURADORA"),     QStringLiteral("NUMERO_APOLICE"),
                                    QStringLiteral("NUMERO_AVERBACAO"),    QStringLiteral("VALOR_CARGA"),
                                    QStringLiteral("ORIGEM_AVERBACAO"),    QStringLiteral("AUTORIZADO"),
                                    QStringLiteral("USUARIO_AUTORIZACAO"), QStringLiteral("DATA_AUTORIZACAO")};

// The sub-contracting expense's columns, as the update statements write them.
const QStringList kExpenseColumns{
    QStringLiteral("ID_CONTA_CORRENTE_ENTIDADE"),
    QStringLiteral("DATA_CRIACAO"),
    QStringLiteral("USUARIO"),
    QStringLiteral("ORIGEM"),
    QStringLiteral("ID_ENTIDADE"),
    QStringLiteral("ID_TIPO_ENTIDADE"),
    QStringLiteral("DATA"),
    QStringLiteral("SEQUENCIAL_ESPECIE_COMISSAO"),
    QStringLiteral("DOCUMENTO"),
    QStringLiteral("VALOR"),
    QStringLiteral("VALOR_BASE"),
    QStringLiteral("ALIQUOTA"),
    QStringLiteral("SEQUENCIAL_TITULO_PAGAR"),
    QStringLiteral("ID_ACERTO"),
    QStringLiteral("DATA_VENCIMENTO_TITULO"),
    QStringLiteral("ID_HISTORICO_COMISSAO_ENTIDADE"),
    QStringLiteral("ID_RECEBIMENTO_GADO"),
    QStringLiteral("SEQUENCIAL_ROMANEIO"),
    QStringLiteral("OBSERVACAO"),
    QStringLiteral("SEQUENCIAL_TIPO_DESPESA"),
    QStringLiteral("CODIGO_EMPRESA"),
    QStringLiteral("TIPO"),
    QStringLiteral("SEQUENCIAL_NOTA_SAIDA"),
    QStringLiteral("ID_LINHA_PRODUCAO"),
    QStringLiteral("ID_CTE"),
};

// The position in the list is the stored code: 0 gives "Remetente", 4 gives "Emitente do CT-e" and
// 5 "Tomador de Serviço", while -1 or 6 gives an empty text. The order is therefore data. A name
// put in the middle would relabel saved rows and move the 4 that the authorisation rules test for.
QString holderName(qint64 code)
{
    static const QStringList names{QStringLiteral("Remetente"),        QStringLiteral("Expedidor"),
                                   QStringLiteral("Recebedor"),        QStringLiteral("Destinatário"),
                                   QStringLiteral("Emitente do CT-e"), QStringLiteral("Tomador de Serviço")};
    return code >= 0 && code < names.size() ? names[int(code)] : QString();
}

} // namespace

// Gives the three lists their update statements and events. The queries must exist already, and
// the events have to be in place before the lists are opened, since formats and column visibility
// are set on opening.
void TF_CteDetalhe::setUpInsuranceList()
{
    UPD_CteSeguro = add(new db::UpdateSql(QStringLiteral("UPD_CteSeguro")));
    writeStatements(*UPD_CteSeguro, QStringLiteral("TALMO_FIS.CTE_SEGURO"), kInsuranceColumns);
    Q_CteSeguro->updateObject = UPD_CteSeguro;
    Q_CteSeguro->afterInsert = [this](db::Dataset& ds) { Q_CteSeguroAfterInsert(ds); };
    Q_CteSeguro->beforePost = [this](db::Dataset& ds) { Q_CteSeguroBeforePost(ds); };
    Q_CteSeguro->afterPost = [this](db::Dataset& ds) { Q_CteSeguroAfterPost(ds); };
    Q_CteSeguro->afterScroll = [this](db::Dataset& ds) { Q_CteSeguroAfterScroll(ds); };
    // an empty list scrolls nowhere: its columns and button follow the opening too
    Q_CteSeguro->afterOpen = [this](db::Dataset& ds) {
        // Set on opening because the field is looked up in the opened dataset.
        ds.fieldByName(QStringLiteral("VALOR_CARGA")).displayFormat = QStringLiteral(",0.00");
        Q_CteSeguroAfterScroll(ds);
    };

    UPD_SubContratacao = add(new db::UpdateSql(QStringLiteral("UPD_SubContratacao")));
    writeStatements(*UPD_SubContratacao, QStringLiteral("TALMO_VEN.CONTA_CORRENTE_ENTIDADE"), kExpenseColumns);
    Q_SubContratacao->updateObject = UPD_SubContratacao;
    Q_SubContratacao->afterInsert = [this](db::Dataset& ds) { Q_SubContratcaoAfterInsert(ds); };
    Q_SubContratacao->beforePost = [this](db::Dataset& ds) { Q_SubContratacaoBeforePost(ds); };
    Q_SubContratacao->afterOpen = [](db::Dataset& ds) {
        ds.fieldByName(QStringLiteral("VALOR")).displayFormat = QStringLiteral(",0.00");
    };

    UPD_documentoAnterior = add(new db::UpdateSql(QStringLiteral("UPD_documentoAnterior")));
    // These statements are written by hand: an update changes the access key alone, so a row can't
    // move to another CTe through the grid.
    UPD_documentoAnterior->insertSql = {
        QStringLiteral("INSERT INTO TALMO_FIS.CTE_DOCANTERIOR (ID_CTE_DOCANTERIOR, CHAVE_ACESSO, ID_CTE)"),
        QStringLiteral("VALUES (:ID_CTE_DOCANTERIOR, :CHAVE_ACESSO, :ID_CTE)")};
    UPD_documentoAnterior->modifySql = {
        QStringLiteral("UPDATE TALMO_FIS.CTE_DOCANTERIOR SET CHAVE_ACESSO = :CHAVE_ACESSO"),
        QStringLiteral("WHERE ID_CTE_DOCANTERIOR = :OLD_ID_CTE_DOCANTERIOR")};
    UPD_documentoAnterior->deleteSql = {QStringLiteral("DELETE FROM TALMO_FIS.CTE_DOCANTERIOR"),
                                        QStringLiteral("WHERE ID_CTE_DOCANTERIOR = :OLD_ID_CTE_DOCANTERIOR")};
    Q_documentoAnterior->updateObject = UPD_documentoAnterior;
    Q_documentoAnterior->afterInsert = [this](db::Dataset& ds) { Q_documentoAnteriorAfterInsert(ds); };
    Q_documentoAnterior->afterPost = [this](db::Dataset& ds) { Q_documentoAnteriorAfterPost(ds); };
    // a locked CTe's keys take no typing in the grid
    Q_documentoAnterior->beforeEdit = [this](db::Dataset&) {
        // Covers changes to rows already there; inserting and deleting test their own buttons in
        // the click handlers. Until the page is built the button is null and the edit goes
        // through.
        if (btinseredoc && !btinseredoc->enabled())
            ui::abort();
    };
}

// The new row gets its key from the sequence and its CTe from the main row as soon as it is
// inserted, before anything is typed. A number drawn for a row that is then cancelled is not given
// back, so gaps in the keys are normal.
void TF_CteDetalhe::Q_documentoAnteriorAfterInsert(db::Dataset& DataSet)
{
    DataSet.fieldByName(QStringLiteral("ID_CTE_DOCANTERIOR"))
        .setValue(qint64(frame::ProximoValorSequencia(QStringLiteral("TALMO_FIS.SQ_CTE_DOCANTERIOR"))));
    DataSet.fieldByName(QStringLiteral("ID_CTE")).setValue(field("ID_CTE").value());
}

void TF_CteDetalhe::Q_documentoAnteriorAfterPost(db::Dataset&)
{
    // If the row could not be applied the list is left as it stands, with the typed key still in
    // it. Reopening would replace the rows with what the database holds.
    if (!applyAtOnce(*Q_documentoAnterior))
        return;
    Q_documentoAnterior->close();
    Q_documentoAnterior->open();
}

void TF_CteDetalhe::btinseredocClick()
{
    if (btinseredoc && !btinseredoc->enabled())
        return;
    // The document row refers to the CTe by ID_CTE, so a CTe being edited is saved before the row
    // is appended. saveCteFirst puts the main row back in edit after saving but does nothing when
    // it was not being edited; the test for Browse covers that second case, so the main row ends
    // up in edit either way.
    saveCteFirst();
    if (F_Cte.MainTable->state() == db::DatasetState::Browse)
        F_Cte.MainTable->edit();
    Q_documentoAnterior->append();
}

void TF_CteDetalhe::btdeletedocClick()
{
    if (btdeletedoc && !btdeletedoc->enabled())
        return;
    saveCteFirst();
    if (F_Cte.MainTable->state() == db::DatasetState::Browse)
        F_Cte.MainTable->edit();
    // This test comes after the save, so a click on an empty list still saves a CTe that was being
    // edited, and then deletes nothing.
    if (Q_documentoAnterior->isEmpty())
        return;
    Q_documentoAnterior->del();
    // The after-post handler does not run for a deletion, so the change is sent to the database
    // from here.
    applyAtOnce(*Q_documentoAnterior);
}

// Starts a policy with the CTe's key, its own number from the sequence, the sender (0) as holder
// and a manual origin. ORIGEM_AVERBACAO and its description are set as a pair because just the
// code is stored. AUTORIZADO is left unset; the before-post handler decides it.
void TF_CteDetalhe::Q_CteSeguroAfterInsert(db::Dataset& DataSet)
{
    DataSet.fieldByName(QStringLiteral("ID_CTE")).setValue(field("ID_CTE").value());
    DataSet.fieldByName(QStringLiteral("ID_CTE_SEGURO"))
        .setValue(qint64(frame::ProximoValorSequencia(QStringLiteral("talmo_fis.sq_cte_seguro"))));
    DataSet.fieldByName(QStringLiteral("RESPONSAVEL_SEGURO")).setValue(0);
    DataSet.fieldByName(QStringLiteral("ORIGEM_AVERBACAO")).setValue(QStringLiteral("M"));
    DataSet.fieldByName(QStringLiteral("DESC_ORIGEM_AVERBACAO")).setValue(QStringLiteral("Manual"));
}

// Completes and checks a policy before it is posted. The holder's name follows the code, the
// insurer is required, and then AUTORIZADO is settled: 1 for holders other than the CTe's issuer,
// and for the issuer (4) by comparing the cargo with the limit of a contract in force. An abort
// here stops the post, so the after-post handler does not apply the row.
void TF_CteDetalhe::Q_CteSeguroBeforePost(db::Dataset& DataSet)
{
    const qint64 holder = DataSet.fieldByName(QStringLiteral("RESPONSAVEL_SEGURO")).asInteger();
    DataSet.fieldByName(QStringLiteral("DESCRICAO_RESPONSAVEL")).setValue(holderName(holder));
    if (DataSet.fieldByName(QStringLiteral("ID_SEGURADORA")).asInteger() == 0) {
        ui::messageDlg(QStringLiteral("É Necessário Informar a Seguradora!"), ui::mtWarning, ui::mbOK);
        ui::abort();
    }
    db::Field& autorizado = DataSet.fieldByName(QStringLiteral("AUTORIZADO"));
    // A row that is already authorised keeps its 1 without a new look at the contract. The
    // authorisation button depends on this: it sets 1 and posts, and without the second test the
    // limit would be compared again and the 1 turned back into 0.
    if (holder != 4 || autorizado.asInteger() == 1) {
        autorizado.setValue(1);
        return;
    }
    db::Query q(QStringLiteral("Q_ContratoSeguro"));
    // Contracts of the CTe's issuer with the chosen insurer that have not expired. TRUNC drops the
    // time of day, so one whose DATA_VALIDADE is today still counts. Several may be in force; the
    // order puts the one that expires first on top, with the id breaking ties, and the code below
    // reads that first row alone.
    q.setSql({QStringLiteral("SELECT ts.DATA_VALIDADE, ts.VALOR_LIMITE_APOLICE, ts.VALOR_LIMITE_FRACIONADO"),
              QStringLiteral("  FROM TALMO_VEN.TRANSPORTADORA_SEGURO ts"),
              QStringLiteral(
                  "  JOIN TALMO_VEN.TRANSPORTADORA t ON t.SEQUENCIAL_TRANSPORTADORA = ts.SEQUENCIAL_TRANSPORTADORA"),
              QStringLiteral(" WHERE ts.DATA_VALIDADE >= TRUNC(SYSDATE())"),
              QStringLiteral("   AND ts.ID_SEGURADORA = :ID_SEGURADORA"),
              QStringLiteral("   AND t.ID_ENTIDADE = :ID_ENTIDADE"),
              QStringLiteral(" ORDER BY ts.DATA_VALIDADE, ts.ID_TRANSPORTADORA_SEGURO")});
    q.paramByName(QStringLiteral("ID_SEGURADORA"))
        .setValue(DataSet.fieldByName(QStringLiteral("ID_SEGURADORA")).value());
    q.paramByName(QStringLiteral("ID_ENTIDADE")).setValue(field("EMITENTE_ID_ENTIDADE").value());
    q.open();
    // For the issuer's own insurance a contract in force is a condition for posting, unlike a
    // limit that is too low, which still lets the row be saved.
    if (q.isEmpty()) {
        ui::messageDlg(QStringLiteral("Atenção! Não existe nenhum Contrato de Seguro vigente para esta Seguradora! "
                                      "Verifique o cadastro de Transportadora!"),
                       ui::mtWarning, ui::mbOK);
        ui::abort();
    }
    const db::Decimal limit = q.fieldByName(QStringLiteral("VALOR_LIMITE_APOLICE")).asDecimal();
    // The limit is held against the CTe's VALOR_TOTAL_CARGA, not the VALOR_CARGA typed in the
    // policy, and an equal amount passes. With a limit of 100,000.00 a cargo of 100,000.00 is
    // authorised, while 100,000.01 goes on to the warning.
    if (limit >= field("VALOR_TOTAL_CARGA").asDecimal()) {
        autorizado.setValue(1);
        return;
    }
    // There is no abort after this message: the policy is saved with 0 and waits for
    // btnAutorizarSeguroClick.
    autorizado.setValue(0);
    ui::messageDlg(QStringLiteral("Atenção! O valor da carga ultrapassou o limite de garantia do seguro ")
                       + db::formatDecimal(QStringLiteral("###,##0.00"), limit)
                       + QStringLiteral("! Para manifestar este CTe o seguro deverá ser autorizado pelo responsável. "),
                   ui::mtWarning, ui::mbOK);
}

void TF_CteDetalhe::Q_CteSeguroAfterPost(db::Dataset& DataSet)
{
    // Sends the post to the database straight away, so the list does not wait for the CTe's own
    // save.
    applyAtOnce(*Q_CteSeguro);
    Q_CteSeguroAfterScroll(DataSet); // the holder may have changed
}

// Lets someone with the permission authorise the current policy. That person logs in through a
// separate window, is checked against the parameters of the selected company, confirms, and is
// then recorded in the row with the date. The post at the end runs through the same before-post
// and after-post handlers as a policy edited in its dialog.
void TF_CteDetalhe::btnAutorizarSeguroClick()
{
    if ((btnAutorizarSeguro && !btnAutorizarSeguro->enabled()) || Q_CteSeguro->isEmpty())
        return;
    QString user;
    try {
        frame::F_Login = ui::createForm<frame::TF_Login>(this);
        // The login form is held in a global pointer, so the guard both frees it and sets it to
        // null; otherwise the pointer would go on naming a form that is gone. It runs at the end
        // of the try block, also when the login was given up.
        auto release = qScopeGuard([] {
            frame::F_Login->free();
            frame::F_Login = nullptr;
        });
        frame::F_Login->showModal();
        if (!frame::F_Login->conectou)
            return;
        // Copied while the form still exists, since the guard frees it right after this line.
        user = frame::F_Login->current_user;
    } catch (...) {
        // A failure in the login window ends the request without a message and with the policy
        // unchanged.
        return;
    }
    db::Query q(QStringLiteral("Q_PermiteAutorizar"));
    // The names are compared without regard to case or outer blanks, so " maria" matches "MARIA".
    // The permission belongs to a user within one company, the one selected in lcbEmpresa.
    q.setSql({QStringLiteral("SELECT PERMITE_AUTORIZAR_SEGURO"),
              QStringLiteral("  FROM TALMO_VEN.PARAMETROS_USUARIO_FECHAM_VIA"),
              QStringLiteral(" WHERE UPPER(TRIM(USUARIO)) = UPPER(TRIM(:USUARIO))"),
              QStringLiteral("   AND CODIGO_EMPRESA = :CODIGO_EMPRESA")});
    q.paramByName(QStringLiteral("USUARIO")).setAsString(user);
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(lcbEmpresa->keyValue());
    q.open();
    // A user without a row for this company is refused just like one whose flag is not 1.
    if (q.isEmpty() || q.fieldByName(QStringLiteral("PERMITE_AUTORIZAR_SEGURO")).asInteger() != 1) {
        ui::messageDlg(QStringLiteral("Usuário sem permissão para autorizar o seguro! Verifique!"), ui::mtWarning,
                       ui::mbOK);
        ui::abort();
    }
    if (ui::messageDlg(QStringLiteral("Deseja Autorizar o Seguro?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // Tested after the login and the question, so authorising twice leaves the first user and date
    // in place.
    if (Q_CteSeguro->fieldByName(QStringLiteral("AUTORIZADO")).asInteger() == 1) {
        ui::messageDlg(QStringLiteral("Atenção! Seguro já autorizado! "), ui::mtWarning, ui::mbOK);
        ui::abort();
    }
    // A policy that is already being edited or inserted keeps its pending changes and is posted
    // together with the authorisation.
    if (Q_CteSeguro->state() != db::DatasetState::Edit && Q_CteSeguro->state() != db::DatasetState::Insert)
        Q_CteSeguro->edit();
    // Must be 1 before the post: with holder 4 and a 0 here, the before-post handler would compare
    // the limit again and write 0 back.
    Q_CteSeguro->fieldByName(QStringLiteral("AUTORIZADO")).setValue(1);
    Q_CteSeguro->fieldByName(QStringLiteral("DATA_AUTORIZACAO")).setValue(frame::DataHoraServidor());
    Q_CteSeguro->fieldByName(QStringLiteral("USUARIO_AUTORIZACAO")).setAsString(user);
    Q_CteSeguro->post();
}

// Shows the authorisation columns and button when the current policy is held by the CTe's issuer
// (4) and hides them otherwise, an empty list included. It follows the current row, so moving from
// a holder 4 to a holder 0 takes the three columns away from the whole grid.
void TF_CteDetalhe::Q_CteSeguroAfterScroll(db::Dataset& DataSet)
{
    // The list can be opened or scrolled before its page is built. The button is made before the
    // grid, so this one test covers both.
    if (!grdSeguro)
        return;
    // The column is looked up in a way that allows it to be missing, and a null holder is ruled
    // out before its number is read.
    const db::Field* holder = DataSet.findField(QStringLiteral("RESPONSAVEL_SEGURO"));
    const bool carrier = !DataSet.isEmpty() && holder && !holder->isNull() && holder->asInteger() == 4;
    for (const char* f : {"AUTORIZADO", "DATA_AUTORIZACAO", "USUARIO_AUTORIZACAO"})
        grdSeguro->columnByField(QLatin1String(f))->setVisible(carrier);
    btnAutorizarSeguro->setVisible(carrier);
}

// Fills a new expense from the CTe (key, company, issue date, document number) and then from the
// CTe's category. The base and rate start at 0, and the user and creation date are stamped on
// insert, not on posting.
void TF_CteDetalhe::Q_SubContratcaoAfterInsert(db::Dataset& DataSet)
{
    const auto f = [&DataSet](const char* name) -> db::Field& { return DataSet.fieldByName(QLatin1String(name)); };
    f("ID_CONTA_CORRENTE_ENTIDADE")
        .setValue(qint64(frame::ProximoValorSequencia(QStringLiteral("TALMO_VEN.SQ_CONTA_CORRENTE_ENTIDADE"))));
    f("ID_CTE").setValue(field("ID_CTE").value());
    f("CODIGO_EMPRESA").setValue(field("CODIGO_EMPRESA").value());
    f("DATA").setValue(field("DATA_EMISSAO").value());
    f("DOCUMENTO").setValue(field("NUMERO_DOCUMENTO").value());
    f("VALOR_BASE").setValue(0);
    f("ALIQUOTA").setValue(0);
    f("TIPO").setAsString(QStringLiteral("FV"));
    f("ORIGEM").setAsString(QStringLiteral("G"));
    f("DATA_CRIACAO").setValue(frame::DataHoraServidor());
    f("USUARIO").setAsString(frame::UsuarioBanco());

    db::Query q(QStringLiteral("Q_CategoriaDespesa"));
    // The left joins keep the category's row when it has no commission kind or no expense type; an
    // inner join would drop it and lose the other default as well.
    q.setSql(db::sqlLines(uR"sql(
        SELECT c.sequencial_especie_comissao, c.sequencial_tipo_despesa, ec.nome nome_especie_comissao,
               td.descricao desc_tipo_despesa
          FROM talmo_fis.categoria_cte c
          LEFT JOIN talmo_fin.especie_comissao ec ON ec.sequencial_especie_comissao = c.sequencial_especie_comissao
          LEFT JOIN talmo_fro.tipo_despesa td ON td.sequencial_tipo_despesa = c.sequencial_tipo_despesa
         WHERE c.id_categoria_cte = :id_categoria_cte
        )sql"));
    q.paramByName(QStringLiteral("id_categoria_cte")).setValue(field("ID_CATEGORIA_CTE").value());
    q.open();
    // Without a category, or with one that is not found, the four fields stay empty and the values
    // set above remain.
    if (q.isEmpty())
        return;
    // One list of names serves both sides, which works because the query's aliases match the row's
    // fields. An alias without quotes comes back from the database in capitals, hence the capitals
    // here. The two codes are stored; the two names are there to be shown.
    for (const char* name :
         {"SEQUENCIAL_ESPECIE_COMISSAO", "SEQUENCIAL_TIPO_DESPESA", "NOME_ESPECIE_COMISSAO", "DESC_TIPO_DESPESA"})
        f(name).setValue(q.fieldByName(QLatin1String(name)).value());
}

// Derives the entity's type on each post, so changing the entity in an existing expense updates
// ID_TIPO_ENTIDADE as well. The check for an inactive entity comes last and can still refuse the
// post.
void TF_CteDetalhe::Q_SubContratacaoBeforePost(db::Dataset& DataSet)
{
    db::Field& entidade = DataSet.fieldByName(QStringLiteral("ID_ENTIDADE"));
    db::Query q(QStringLiteral("Q_TipoEntidade"));
    // MAX without GROUP BY returns one row even when nothing matches, with a null in it, so the
    // result is tested for null and not for emptiness. With several matching types the highest id
    // is taken. UPPER makes the description match in whatever case it was registered.
    q.setSql(db::sqlLines(uR"sql(
        SELECT MAX(re.id_tipo_entidade) id_tipo_entidade
          FROM talmo_ven.relacionamento_entidade re
          JOIN talmo_ven.tipo_entidade te ON te.id_tipo_entidade = re.id_tipo_entidade
         WHERE re.id_entidade = :id_entidade
           AND UPPER(te.descricao) = 'TRANSPORTADORA'
        )sql"));
    q.paramByName(QStringLiteral("id_entidade")).setValue(entidade.value());
    q.open();
    const db::Field& tipo = q.fieldByName(QStringLiteral("ID_TIPO_ENTIDADE"));
    // An entity with no carrier relation gets type 7, so the column is filled whether or not the
    // relation exists.
    DataSet.fieldByName(QStringLiteral("ID_TIPO_ENTIDADE")).setValue(tipo.isNull() ? QVariant(7) : tipo.value());
    refuseInactiveEntity(entidade);
}

// Builds the pages of the three lists: a bar of buttons, then the grid on the list's data source.
// Insurance and expenses are driven by a DetailList that opens a dialog, while previous documents
// are typed in the grid and have two plain click handlers. The dialogs are reached through members
// read at the moment of the click, so the pages may be built before createInsuranceDialogs runs.
void TF_CteDetalhe::buildInsurancePages()
{
    using namespace editor_detail;
    // Wraps an action so that it does nothing while the list is empty, because altering and
    // deleting need a current row. The returned function holds its own copies of the pointer and
    // the action and so outlives the temporary passed in. The pointer is taken now, which means
    // the query must exist when the page is built.
    const auto rowAction = [](db::Query* list, const std::function<void()>& action) {
        return [list, action] {
            if (!list->isEmpty())
                action();
        };
    };

    // "Seguro"
    pnlBotoesSeguro = buttonBar(tbsSeguro, "pnlBotoesSeguro");
    btnInserirSeguro = listButton(pnlBotoesSeguro, "btnInserirSeguro", "Inserir");
    btnAlterarSeguro = listButton(pnlBotoesSeguro, "btnAlterarSeguro", "Alterar");
    btnExcluirSeguro = listButton(pnlBotoesSeguro, "btnExcluirSeguro", "Excluir");
    btnAutorizarSeguro = listButton(pnlBotoesSeguro, "btnAutorizarSeguro", "Autorizar Seguro");
    // Hidden until Q_CteSeguroAfterScroll meets a policy held by the issuer.
    btnAutorizarSeguro->setVisible(false);
    btnAutorizarSeguro->onClick = [this] { btnAutorizarSeguroClick(); };
    pnlBotoesSeguro->addSpace();
    grdSeguro = listGrid(tbsSeguro, "grdSeguro", DS_CteSeguro,
                         {{"DESCRICAO_RESPONSAVEL", "Responsavel", 130},
                          {"NOME_SEGURADORA", "Seguradora", 180},
                          {"NUMERO_APOLICE", "Número da Apólice", 120},
                          {"NUMERO_AVERBACAO", "Número da Averbação", 130},
                          {"VALOR_CARGA", "Vlr. Mercadoria Averbação", 150},
                          {"DESC_ORIGEM_AVERBACAO", "Averbação", 80},
                          {"AUTORIZADO", "Autorizado", 70},
                          {"DATA_AUTORIZACAO", "Data Autorização", 130},
                          {"USUARIO_AUTORIZACAO", "Usuário Autorização", 130}});
    grdSeguro->columnByField(QStringLiteral("VALOR_CARGA"))->setAlign(ui::TextAlign::Right);
    ui::GridColumn* autorizado = grdSeguro->columnByField(QStringLiteral("AUTORIZADO"));
    // The box stands for the same 1 and 0 that the before-post handler writes to AUTORIZADO.
    autorizado->setCheckBox(true, 1, 0);
    autorizado->setReadOnly(true); // authorised through the button only
    // The three handlers below work on the query behind the grid, so the dialog acts on the row
    // selected there.
    seguros = new DetailList(*this, {btnInserirSeguro, btnAlterarSeguro, btnExcluirSeguro},
                             DetailList::Insert | DetailList::Alter | DetailList::Delete);
    seguros->onInsert = [this] { F_CteDetalheSeguro->NovoRegistro(Q_CteSeguro); };
    seguros->onAlter = rowAction(Q_CteSeguro, [this] { F_CteDetalheSeguro->AlteraRegistro(Q_CteSeguro); });
    seguros->onDelete =
        rowAction(Q_CteSeguro, [this] { F_CteDetalheSeguro->ExcluiRegistro(Q_CteSeguro, true, ui::mrNo); });
    ppSeguro = seguros->attachGrid(grdSeguro, QStringLiteral("ppSeguro"));

    // "Despesas com Sub-Contratação"
    pnlBotoesSubContratacao = buttonBar(tbsDespesaSubContratacao, "pnlBotoesSubContratacao");
    btnInserirSubContratacao = listButton(pnlBotoesSubContratacao, "btnInserirSubContratacao", "Inserir");
    btnAlterarSubContratacao = listButton(pnlBotoesSubContratacao, "btnAlterarSubContratacao", "Alterar");
    btnExcluirSubContratacao = listButton(pnlBotoesSubContratacao, "btnExcluirSubContratacao", "Excluir");
    pnlBotoesSubContratacao->addSpace();
    grdSubContratacao = listGrid(tbsDespesaSubContratacao, "grdSubContratacao", DS_SubContratacao,
                                 {{"CODIGO_ENTIDADE", "Código", 70},
                                  {"NOME_ENTIDADE", "Nome", 300},
                                  {"VALOR", "Valor", 100},
                                  {"OBSERVACAO", "Observação", 330}});
    grdSubContratacao->columnByField(QStringLiteral("VALOR"))->setAlign(ui::TextAlign::Right);
    subContratacoes =
        new DetailList(*this, {btnInserirSubContratacao, btnAlterarSubContratacao, btnExcluirSubContratacao},
                       DetailList::Insert | DetailList::Alter | DetailList::Delete);
    subContratacoes->onInsert = [this] { F_CteDetalheSubContratacao->NovoRegistro(Q_SubContratacao); };
    subContratacoes->onAlter =
        rowAction(Q_SubContratacao, [this] { F_CteDetalheSubContratacao->AlteraRegistro(Q_SubContratacao); });
    subContratacoes->onDelete = rowAction(
        Q_SubContratacao, [this] { F_CteDetalheSubContratacao->ExcluiRegistro(Q_SubContratacao, true, ui::mrNo); });
    ppSubContratacao = subContratacoes->attachGrid(grdSubContratacao, QStringLiteral("ppSubContratacao"));

    // "Documentos de Transporte Anterior": the keys typed in the grid
    pnlBotoesDocAnterior = buttonBar(tabSheetDocAnterior, "pnlBotoesDocAnterior");
    btinseredoc = listButton(pnlBotoesDocAnterior, "btinseredoc", "Inclui Nf-e");
    btinseredoc->onClick = [this] { btinseredocClick(); };
    btdeletedoc = listButton(pnlBotoesDocAnterior, "btdeletedoc", "Exclui NF-e");
    btdeletedoc->onClick = [this] { btdeletedocClick(); };
    pnlBotoesDocAnterior->addSpace();
    // This choice belongs to the CTe, not to a single document: it is bound to the main row, and
    // one issuer role holds for the whole list.
    rgEmissorDocAnterior = new ui::DBRadioGroup(tabSheetDocAnterior, QStringLiteral("rgEmissorDocAnterior"),
                                                QStringLiteral("Emissor Documento Anterior"));
    rgEmissorDocAnterior->setAlign(ui::Align::Bottom);
    rgEmissorDocAnterior->setItems({QStringLiteral("Remetente"), QStringLiteral("Expedidor"),
                                    QStringLiteral("Recebedor"), QStringLiteral("Destinatário"),
                                    QStringLiteral("Outros")});
    // Values and captions pair up by position, so "Recebedor" stores "2" and "Outros" stores "4";
    // both lists must change together. The codes agree with holderName from 0 to 3 but not at 4,
    // which is the CTe's issuer there, so the two lists can't be shared.
    rgEmissorDocAnterior->values = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                    QStringLiteral("4")};
    rgEmissorDocAnterior->defaultValue = QStringLiteral("0");
    rgEmissorDocAnterior->setColumns(5);
    rgEmissorDocAnterior->setHeight(50);
    rgEmissorDocAnterior->setDataSource(F_Cte.DS_MainTable);
    rgEmissorDocAnterior->setDataField(QStringLiteral("EMISSOR_DOC_ANTERIOR_PAPEL"));
    grdDocAnterior = listGrid(tabSheetDocAnterior, "grdDocAnterior", DS_documentoAnterior,
                              {{"CHAVE_ACESSO", "Chave Acesso CTe", 360}});
    // Rows are typed here and not in a dialog, so leaving a changed row posts it and
    // Q_documentoAnteriorAfterPost applies it. A change to an existing row first passes the
    // before-edit check of setUpInsuranceList.
    grdDocAnterior->setEditing(true);
}

void TF_CteDetalhe::createInsuranceDialogs()
{
    // Each dialog is tied to the data source that its grid shows, so both work on the same current
    // row and the list's events fire for edits made in either.
    F_CteDetalheSeguro = ui::createForm<TF_CteDetalheSeguro>(this, DS_CteSeguro);
    F_CteDetalheSubContratacao = ui::createForm<TF_CteDetalheSubContratacao>(this, DS_SubContratacao);
}

void TF_CteDetalhe::freeInsuranceDialogs()
{
    editor_detail::freeDialog(F_CteDetalheSeguro);
    editor_detail::freeDialog(F_CteDetalheSubContratacao);
}

} // namespace cte
