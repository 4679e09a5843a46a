// The title editor's edited related tabs: the invoice observation rows ("Observações") and the collection
// follow-up comments ("Comentários").
#include "finance/receivable/tf_acompanhamento_titulo_receber.h"
#include "finance/receivable/tf_titulo_receber_novo.h"
#include "finance/receivable/tf_titulo_receber_novo_detalhe.h"
#include "frame/bases/tf_entry_grid2.h"
#include "frame/routines/database_routines.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/update_sql.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"

namespace finance {
namespace {

// The caption is UTF-8 source text, so it goes through fromUtf8 to keep its accents. The button is
// built on the panel p and returned as a plain pointer, which the form keeps in a member and does
// not delete here.
ui::SpeedButton* botao(ui::Panel* p, const char* nome, const char* texto, std::function<void()> acao)
{
    auto* b = new ui::SpeedButton(p, QLatin1String(nome), QString::fromUtf8(texto));
    b->onClick = std::move(acao);
    return b;
}

// The bar sits at the top of the tab, and the grid built after it takes Align::Client, that is,
// the space the bar leaves free.
ui::Panel* barra(ui::Control* aba, const char* nome)
{
    auto* p = new ui::Panel(aba, QLatin1String(nome));
    p->setAlign(ui::Align::Top);
    p->setBevelOuter(ui::Bevel::None);
    return p;
}

// Spaces around the name and letter case are ignored, so " maria" and "MARIA" are the same user.
// The join in Q_ParametrosVendaCobranca compares with UPPER(TRIM()) on both sides for the same
// reason; change both together.
bool mesmoUsuario(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

void mensagemDoSistema(const QString& texto)
{
    ui::messageBox(texto, QStringLiteral("Mensagem do Sistema"), ui::mtInformation, ui::mbOK);
}

} // namespace

// Builds both tabs in the same order: query, write statements, events, data source, then buttons
// and grid. The tab sheets must already exist, as the bars and grids are created on them. Nothing
// is opened here: the comments are read by AbreComentarios once the title's key is known.
void TF_Titulo_Receber_Novo_Detalhe::criaAbasRelacionadas()
{
    // --- observation rows
    Q_Observacao = add(new db::Query(QStringLiteral("Q_Observacao")));
    // Rows come in the order of their key, which Q_ObservacaoAfterInsert takes from a sequence.
    // :SEQUENCIAL is the title's key and has to be set before the query is opened.
    Q_Observacao->setSql(db::sqlLines(uR"SQL(
        SELECT /*PRG #4050*/
               O.ID_TITULO_RECEBER_OBSERVACAO, O.SEQUENCIAL_TITULO_RECEBER,
               O.OBSERVACAO1, O.OBSERVACAO2, O.OBSERVACAO3, O.OBSERVACAO4
          FROM TALMO_FIN.TITULO_RECEBER_OBSERVACAO O
         WHERE O.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL
         ORDER BY O.ID_TITULO_RECEBER_OBSERVACAO
        )SQL"));
    // With cached updates a post or a delete changes only the rows in memory, and applyUpdates is
    // what runs the SQL. Q_ObservacaoAfterPost depends on this: it can drop an incomplete new row
    // before an INSERT is sent.
    Q_Observacao->setCachedUpdates(true);
    UPD_Observacao = add(new db::UpdateSql(QStringLiteral("UPD_Observacao")));
    UPD_Observacao->insertSql = db::sqlLines(uR"SQL(
        INSERT INTO TALMO_FIN.TITULO_RECEBER_OBSERVACAO /*PRG #4050*/
          (ID_TITULO_RECEBER_OBSERVACAO, SEQUENCIAL_TITULO_RECEBER, OBSERVACAO1, OBSERVACAO2, OBSERVACAO3, OBSERVACAO4)
        VALUES (:ID_TITULO_RECEBER_OBSERVACAO, :SEQUENCIAL_TITULO_RECEBER, :OBSERVACAO1, :OBSERVACAO2, :OBSERVACAO3,
                :OBSERVACAO4)
        )SQL");
    // The row is found by its OLD_ key, the value it had when it was read, and the key is not in
    // the SET list, so an update cannot renumber a row.
    UPD_Observacao->modifySql = db::sqlLines(uR"SQL(
        UPDATE TALMO_FIN.TITULO_RECEBER_OBSERVACAO /*PRG #4050*/
           SET OBSERVACAO1 = :OBSERVACAO1, OBSERVACAO2 = :OBSERVACAO2, OBSERVACAO3 = :OBSERVACAO3,
               OBSERVACAO4 = :OBSERVACAO4, SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER
         WHERE ID_TITULO_RECEBER_OBSERVACAO = :OLD_ID_TITULO_RECEBER_OBSERVACAO
        )SQL");
    UPD_Observacao->deleteSql = db::sqlLines(uR"SQL(
        DELETE FROM TALMO_FIN.TITULO_RECEBER_OBSERVACAO /*PRG #4050*/
         WHERE ID_TITULO_RECEBER_OBSERVACAO = :OLD_ID_TITULO_RECEBER_OBSERVACAO
        )SQL");
    // From here on applyUpdates picks the insert, modify or delete statement by the kind of change
    // each cached row carries.
    Q_Observacao->updateObject = UPD_Observacao;
    Q_Observacao->afterInsert = [this](db::Dataset& ds) { Q_ObservacaoAfterInsert(ds); };
    Q_Observacao->afterPost = [this](db::Dataset& ds) { Q_ObservacaoAfterPost(ds); };
    DS_Observacao = add(new db::DataSource(QStringLiteral("DS_Observacao"), Q_Observacao));
    ui::Panel* bo = barra(tsObservacoes, "pnlBotoesObservacao");
    b_add_observacao = botao(bo, "b_add_observacao", "Adiciona", [this] { b_add_observacaoClick(); });
    b_mod_observacao = botao(bo, "b_mod_observacao", "Modifica", [this] { b_mod_observacaoClick(); });
    b_del_observacao = botao(bo, "b_del_observacao", "Exclui", [this] { b_del_observacaoClick(); });
    bo->addSpace();
    dbgObservacao = new ui::DBGrid(tsObservacoes, QStringLiteral("dbgObservacao"));
    dbgObservacao->setAlign(ui::Align::Client);
    dbgObservacao->setDataSource(DS_Observacao);
    dbgObservacao->setEditing(true);
    // The table's four columns have neutral names, and their meaning is given by these titles.
    // Q_ObservacaoAfterPost relies on the same mapping when it tests OBSERVACAO1 as the day and
    // OBSERVACAO4 as the value.
    for (const auto& [campo, titulo] : {std::pair{"OBSERVACAO1", "DIA"}, std::pair{"OBSERVACAO2", "N_NOTA"},
                                        std::pair{"OBSERVACAO3", "SERIE"}, std::pair{"OBSERVACAO4", "VALOR"}})
        dbgObservacao->addColumn(QLatin1String(campo), QLatin1String(titulo))->setWidth(120);
    dbgObservacao->onTitleClick = [this](ui::GridColumn& c) { frame::OrdenaDBGridClausula(dbgObservacao, &c); };

    // --- comments
    Q_Comentario = add(new db::Query(QStringLiteral("Q_Comentario")));
    // The latest occurrence comes first, and the key settles the order of two comments with the
    // same time. COMENTARIO_MOSTRAR is the shortened text for the grid, while COMENTARIO keeps the
    // whole text for editing and saving.
    Q_Comentario->setSql(db::sqlLines(uR"SQL(
        SELECT /*PRG #4050*/
               C.ID_COMENTARIO_TITULO_RECEBER, C.SEQUENCIAL_TITULO_RECEBER, C.COMENTARIO,
               SUBSTR(C.COMENTARIO, 1, 200) COMENTARIO_MOSTRAR, C.ID_OCORRENCIA_TITULO_RECEBER, C.DATA_OCORRENCIA,
               C.DATA_PROX_OCORRENCIA, C.USUARIO, C.SEQUENCIAL_CHEQUE_PRE
          FROM TALMO_FIN.COMENTARIO_TITULO_RECEBER C
         WHERE C.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL
         ORDER BY C.DATA_OCORRENCIA DESC, C.ID_COMENTARIO_TITULO_RECEBER DESC
        )SQL"));
    Q_Comentario->setCachedUpdates(true);
    UPD_Comentario = add(new db::UpdateSql(QStringLiteral("UPD_Comentario")));
    // COMENTARIO_MOSTRAR is missing from the insert and the update on purpose: it is computed by
    // the SELECT and is no column of the table.
    UPD_Comentario->insertSql = db::sqlLines(uR"SQL(
        INSERT INTO TALMO_FIN.COMENTARIO_TITULO_RECEBER /*PRG #4050*/
          (ID_COMENTARIO_TITULO_RECEBER, SEQUENCIAL_TITULO_RECEBER, COMENTARIO, ID_OCORRENCIA_TITULO_RECEBER,
           DATA_OCORRENCIA, DATA_PROX_OCORRENCIA, USUARIO, SEQUENCIAL_CHEQUE_PRE)
        VALUES (:ID_COMENTARIO_TITULO_RECEBER, :SEQUENCIAL_TITULO_RECEBER, :COMENTARIO, :ID_OCORRENCIA_TITULO_RECEBER,
                :DATA_OCORRENCIA, :DATA_PROX_OCORRENCIA, :USUARIO, :SEQUENCIAL_CHEQUE_PRE)
        )SQL");
    UPD_Comentario->modifySql = db::sqlLines(uR"SQL(
        UPDATE TALMO_FIN.COMENTARIO_TITULO_RECEBER /*PRG #4050*/
           SET SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER, COMENTARIO = :COMENTARIO,
               ID_OCORRENCIA_TITULO_RECEBER = :ID_OCORRENCIA_TITULO_RECEBER, DATA_OCORRENCIA = :DATA_OCORRENCIA,
               DATA_PROX_OCORRENCIA = :DATA_PROX_OCORRENCIA, USUARIO = :USUARIO,
               SEQUENCIAL_CHEQUE_PRE = :SEQUENCIAL_CHEQUE_PRE
         WHERE ID_COMENTARIO_TITULO_RECEBER = :OLD_ID_COMENTARIO_TITULO_RECEBER
        )SQL");
    UPD_Comentario->deleteSql = db::sqlLines(uR"SQL(
        DELETE FROM TALMO_FIN.COMENTARIO_TITULO_RECEBER /*PRG #4050*/
         WHERE ID_COMENTARIO_TITULO_RECEBER = :OLD_ID_COMENTARIO_TITULO_RECEBER
        )SQL");
    Q_Comentario->updateObject = UPD_Comentario;
    Q_Comentario->afterInsert = [this](db::Dataset& ds) { Q_ComentarioAfterInsert(ds); };
    // the list shows what was just typed, not what the last opening read
    Q_Comentario->beforePost = [](db::Dataset& ds) {
        // The 200 has to match the SUBSTR of the SELECT. A comment of 350 characters then shows
        // the same first 200 right after it is typed and after the list is read again.
        ds.fieldByName(QStringLiteral("COMENTARIO_MOSTRAR"))
            .setAsString(ds.fieldByName(QStringLiteral("COMENTARIO")).asString().left(200));
    };
    DS_Comentario = add(new db::DataSource(QStringLiteral("DS_Comentario"), Q_Comentario));
    Q_ParametrosVendaCobranca = add(new db::Query(QStringLiteral("Q_ParametrosVendaCobranca")));
    // The LEFT JOIN keeps the company's parameters even when the user is not in
    // PARAMETROS_USUARIO_COBRANCA. U.USUARIO is null in that case, and b_del_comentarioClick reads
    // a filled one as "this user is listed".
    Q_ParametrosVendaCobranca->setSql(db::sqlLines(uR"SQL(
        SELECT /*PRG #4050*/
               P.BO_PERMITE_USUARIO_EXCLUIR, P.BO_PERMITE_OUTROS_EXCLUIR, U.USUARIO
          FROM TALMO_VEN.PARAMETROS P
          LEFT JOIN TALMO_VEN.PARAMETROS_USUARIO_COBRANCA U
                 ON U.CODIGO_EMPRESA = P.CODIGO_EMPRESA AND UPPER(TRIM(U.USUARIO)) = UPPER(TRIM(:USUARIO))
         WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA
        )SQL"));
    ui::Panel* bc = barra(tsComentarios, "pnlBotoesComentario");
    b_add_comentario = botao(bc, "b_add_comentario", "Adiciona", [this] { b_add_comentarioClick(); });
    b_mod_comentario = botao(bc, "b_mod_comentario", "Modifica", [this] { b_mod_comentarioClick(); });
    b_mod_comentario->setHint(QStringLiteral("O comentário só poderá ser alterado pelo mesmo usuário que criou."));
    b_del_comentario = botao(bc, "b_del_comentario", "Exclui", [this] { b_del_comentarioClick(); });
    b_del_comentario->setHint(
        QStringLiteral("A exclusão só será possível caso os paramêtros de venda estejam configurados."));
    bc->addSpace();
    dbgComentario = new ui::DBGrid(tsComentarios, QStringLiteral("dbgComentario"));
    dbgComentario->setAlign(ui::Align::Client);
    dbgComentario->setDataSource(DS_Comentario);
    // Unlike the observation grid, this one takes no typing. Changes go through the buttons, so
    // the author check of b_mod_comentarioClick cannot be passed by editing a cell.
    dbgComentario->setEditing(false);
    dbgComentario->setHint(QStringLiteral("Duplo clique para visualizar o comentário"));
    dbgComentario->addColumn(QStringLiteral("DATA_OCORRENCIA"), QStringLiteral("Data"))->setWidth(130);
    dbgComentario->addColumn(QStringLiteral("USUARIO"), QStringLiteral("Usuário"))->setWidth(100);
    dbgComentario->addColumn(QStringLiteral("COMENTARIO_MOSTRAR"), QStringLiteral("Comentário"))->setWidth(460);
    dbgComentario->addColumn(QStringLiteral("DATA_PROX_OCORRENCIA"), QStringLiteral("Próximo Acompanhamento"))->setWidth(150);
    // The double click takes the same path as Modifica, including its author check. A click on an
    // empty or closed list does nothing.
    dbgComentario->onDblClick = [this] {
        if (Q_Comentario->active() && !Q_Comentario->isEmpty())
            b_mod_comentarioClick();
    };
}

// ---- observation rows

void TF_Titulo_Receber_Novo_Detalhe::Q_ObservacaoAfterInsert(db::Dataset& DataSet)
{
    // The key is drawn when the row is created, not when it is saved, because the INSERT takes it
    // from the row itself. A row that is given up leaves a gap in the numbering.
    DataSet.fieldByName(QStringLiteral("ID_TITULO_RECEBER_OBSERVACAO"))
        .setValue(qint64(frame::ProximoValorSequencia(QStringLiteral("TALMO_FIN.SQ_TITULO_RECEBER_OBSERVACAO"))));
    // Ties the row to its title. A new title already has its CHAVE at this point, since
    // Q_Titulo_ReceberAfterInsert draws it from a sequence.
    DataSet.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).setValue(valor("CHAVE"));
}

// Runs once the post has put the row in the cache. The texts are trimmed, so a day of "12" with a
// value of two spaces still counts as incomplete. A new row vanishes without reaching the
// database; for a stored row whose day or value was blanked, the delete is sent with the next
// applyUpdates.
void TF_Titulo_Receber_Novo_Detalhe::Q_ObservacaoAfterPost(db::Dataset& DataSet)
{
    // a row without its day or its value is not kept
    if (DataSet.fieldByName(QStringLiteral("OBSERVACAO1")).asString().trimmed().isEmpty()
        || DataSet.fieldByName(QStringLiteral("OBSERVACAO4")).asString().trimmed().isEmpty())
        DataSet.del();
}

void TF_Titulo_Receber_Novo_Detalhe::b_add_observacaoClick()
{
    // A title still being inserted has no row in the table yet, so it is saved before an
    // observation refers to it. The save ends the editing, hence the edit() that lets the user go
    // on with the title.
    if (inserindo()) {
        Grava();
        Registro->Q_Titulo_Receber->edit();
    }
    Q_Observacao->append();
    dbgObservacao->setFocus();
}

void TF_Titulo_Receber_Novo_Detalhe::b_mod_observacaoClick()
{
    Q_Observacao->edit();
    dbgObservacao->setFocus();
}

void TF_Titulo_Receber_Novo_Detalhe::b_del_observacaoClick()
{
    if (!Q_Observacao->active() || Q_Observacao->isEmpty())
        return;
    // A deletion is written at once, while additions and changes wait for GravaObservacoes. The
    // order matters: del() marks the row in the cache, applyUpdates runs the statement, and
    // commitUpdates clears the cache so that the change is not sent again. applyUpdates sends
    // whatever else is pending in the list as well.
    Q_Observacao->del();
    Q_Observacao->applyUpdates();
    Q_Observacao->commitUpdates();
}

void TF_Titulo_Receber_Novo_Detalhe::GravaObservacoes()
{
    // A list that was not opened has no changes to write. Posting the open row fires
    // Q_ObservacaoAfterPost, so an incomplete row is already out of the list when applyUpdates
    // sends the changes.
    db::Query& o = *Q_Observacao;
    if (!o.active())
        return;
    // only a row being edited is posted: an empty list gets no row of its own
    if (o.state() == db::DatasetState::Edit || o.state() == db::DatasetState::Insert)
        o.post();
    o.applyUpdates();
}

// ---- comments

void TF_Titulo_Receber_Novo_Detalhe::AbreComentarios()
{
    // The query is closed first because an open one keeps the rows of its last opening; the new
    // key takes effect only when it is opened again.
    Q_Comentario->close();
    Q_Comentario->paramByName(QStringLiteral("SEQUENCIAL")).setValue(valor("CHAVE"));
    Q_Comentario->open();
}

void TF_Titulo_Receber_Novo_Detalhe::CriaAcompanhamento()
{
    // The follow-up form is kept in a pointer shared by the program. It is freed only if this
    // editor owns it; one that belongs to another form is left to its owner.
    if (F_Acompanhamento_Titulo_Receber && F_Acompanhamento_Titulo_Receber->ownerForm() == this)
        F_Acompanhamento_Titulo_Receber->free();
    // The three comment buttons call through this pointer directly, so the form has to be created
    // before they can be used. It works on the same DS_Comentario as the grid, so both show the
    // same current row.
    F_Acompanhamento_Titulo_Receber = ui::createForm<TF_Acompanhamento_Titulo_Receber>(this, DS_Comentario);
    AbreComentarios();
}

void TF_Titulo_Receber_Novo_Detalhe::Q_ComentarioAfterInsert(db::Dataset& DataSet)
{
    DataSet.fieldByName(QStringLiteral("ID_COMENTARIO_TITULO_RECEBER"))
        .setValue(qint64(frame::ProximoValorSequencia(QStringLiteral("TALMO_FIN.SQ_COMENTARIO_TITULO_RECEBER"))));
    // the server's clock, as every other creation time of the title
    DataSet.fieldByName(QStringLiteral("DATA_OCORRENCIA")).setValue(frame::DataHoraServidor());
    // This name decides who may change the comment later: b_mod_comentarioClick and
    // b_del_comentarioClick compare it with the connected user.
    DataSet.fieldByName(QStringLiteral("USUARIO")).setAsString(frame::UsuarioBanco());
    DataSet.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).setValue(valor("CHAVE"));
}

void TF_Titulo_Receber_Novo_Detalhe::b_add_comentarioClick()
{
    // An insert on the query handed over fires Q_ComentarioAfterInsert, which fills the key, time,
    // user and title of the new comment.
    F_Acompanhamento_Titulo_Receber->NovoRegistro(Q_Comentario);
}

void TF_Titulo_Receber_Novo_Detalhe::b_mod_comentarioClick()
{
    if (!Q_Comentario->active() || Q_Comentario->isEmpty())
        return;
    // Only the creator may change a comment. The sales parameters that can open deletion to others
    // are not consulted here.
    if (!mesmoUsuario(Q_Comentario->fieldByName(QStringLiteral("USUARIO")).asString(), frame::UsuarioBanco())) {
        mensagemDoSistema(
            QStringLiteral("Não foi possível alterar o comentário. Apenas o usuário de criação poderá altera-lo!"));
        return;
    }
    F_Acompanhamento_Titulo_Receber->AlteraRegistro(Q_Comentario);
}

void TF_Titulo_Receber_Novo_Detalhe::b_del_comentarioClick()
{
    if (!Q_Comentario->active() || Q_Comentario->isEmpty())
        return;
    const QString usuario = frame::UsuarioBanco();
    db::Query& p = *Q_ParametrosVendaCobranca;
    // The parameters are read again at each click, so a permission changed in the meantime counts
    // without reopening the title.
    p.close();
    p.paramByName(QStringLiteral("USUARIO")).setAsString(usuario);
    p.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(valor("CODIGO_EMPRESA"));
    p.open();
    const bool proprio = mesmoUsuario(Q_Comentario->fieldByName(QStringLiteral("USUARIO")).asString(), usuario);
    // A company with no parameter row gets false for both options, and only the value 1 grants a
    // permission.
    const auto param = [&p](const char* campo) {
        return !p.isEmpty() && p.fieldByName(QLatin1String(campo)).asInteger() == 1;
    };
    // Two independent ways to be allowed. With BO_PERMITE_USUARIO_EXCLUIR = 1 the creator may
    // delete his own comment. With BO_PERMITE_OUTROS_EXCLUIR = 1 a user listed for collection may
    // delete it whoever wrote it. A user who is not listed and did not write the comment is
    // refused even with both options at 1.
    const bool permitido = (param("BO_PERMITE_USUARIO_EXCLUIR") && proprio)
                           || (param("BO_PERMITE_OUTROS_EXCLUIR") && !p.isEmpty()
                               && !p.fieldByName(QStringLiteral("USUARIO")).isNull());
    if (!permitido) {
        mensagemDoSistema(QStringLiteral("Não foi possível excluir o comentário. Por favor, verifique os parametros de "
                                         "\"Crédito e Cobrança\" nos Parâmetros de Vendas!"));
        return;
    }
    F_Acompanhamento_Titulo_Receber->ExcluiRegistro(Q_Comentario, true, 0);
}

} // namespace finance
