// The transfer of boxes from the source list to the receiving one: one transaction per move (a savepoint
// inside the caller's), replication mode on and off around each copy across the central database.
#include "edoc/dialogs/pedido_expedicao.h"
#include "edoc/dialogs/tf_exportacao_produtos_expedidos.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/ui/edit.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/messages.h"
#include <QScopeGuard>
#include <optional>
#include <stdexcept>

namespace edoc {

namespace {

// The value of a link that means the order is in the central database. Any other value, an empty
// link included, takes the local route in the comparisons below.
const QString kTransfRemoto = QStringLiteral("REMOTO");

// The text goes out as UTF-8, which Transferir relies on when it reads what() back with fromUtf8
// and throws the message again after its rollback.
[[noreturn]] void erroTransferencia(const QString& texto) { throw std::runtime_error(texto.toStdString()); }

// Closes the query before its text changes, then binds each value by name. It returns the same
// query so that the call can be chained with execSql().
db::Query& prepararComando(db::Query& q, const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> valores)
{
    q.close();
    q.setSql(sql);
    for (const auto& [nome, valor] : valores)
        q.paramByName(QLatin1String(nome)).setValue(valor);
    return q;
}

// Runs one statement on a query of its own and returns the rows it touched. moverCaixa depends on
// that count to notice that a box is no longer where the list showed it.
qint64 executarComando(const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> valores = {})
{
    db::Query q(QStringLiteral("Q_Transferencia"));
    prepararComando(q, sql, valores).execSql();
    return q.rowsAffected();
}

// Replication mode of this connection and of the central database's session.
void replicacao(bool local, bool remoto, bool ligar)
{
    // The two flags are independent: this session is switched by a procedure call, the central one
    // by inserting 1 or 0 into a view of schema MASTER. With both flags false nothing runs.
    if (local)
        executarComando(ligar ? QStringLiteral("CALL PKG_RPL.ENABLE_REPLICATION_MODE()")
                              : QStringLiteral("CALL PKG_RPL.DISABLE_REPLICATION_MODE()"));
    if (remoto)
        executarComando(QStringLiteral("INSERT INTO MASTER.V_REPLICATION_MODE (LIGADO) VALUES (:LIGADO)"),
                        {{"LIGADO", ligar ? 1 : 0}});
}

// The copy of a box into the other side's table, with that side's key, the receiving item, released and
// made by the session's user; the box leaves its own side in the same statement.
QString sqlCopiaCaixa(const QString& de, const QString& para, const QString& chave)
{
    // Schemas and the key expression cannot be bound as parameters, so they are replaced in the
    // text, while box and items stay bound. The INSERT reads what the DELETE returns: if the box
    // has left the source item, nothing is deleted, nothing is inserted and the count is 0.
    // Columns and selected values pair by position, so a new column must go at the same place in
    // both lists. Account, return, reception and exit references start as NULL on the receiving
    // side.
    return db::sqlText(uR"sql(
        WITH CAIXA AS (
          DELETE FROM <DE>.ITEM_PEDIDO_LOTE
           WHERE ID_ITEM_PEDIDO_LOTE = :ID_ITEM_PEDIDO_LOTE
             AND SEQUENCIAL_ITEM_PEDIDO = :SEQ_ITEM_PEDIDO_ORIGEM
          RETURNING *)
        INSERT INTO <PARA>.ITEM_PEDIDO_LOTE
              (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, ID_LOTE, PESO, NUMERO_CAIXA, DATA_PRODUCAO,
               SEQUENCIAL_PRODUTO, SEQUENCIAL_CONTA_CORRENTE, QUANTIDADE, DATA_MOVIMENTACAO, PESO_EMBALAGEM,
               DATA_DEVOLUCAO, ID_ITEM_RECEPCAO_PRODUTO, DISTRIBUIDO, ID_ITEM_SAIDA_PRODUTO, CONTA_CORRENTE_CANCELADA,
               LIBERADO, ID_LOTE_VALIDADE, USUARIO_CRIACAO, ID_ITEM_PRATELEIRA, CODIGO_ALMOXARIFADO)
        SELECT <CHAVE>, :SEQ_ITEM_PEDIDO_DESTINO, C.ID_LOTE, C.PESO, C.NUMERO_CAIXA, C.DATA_PRODUCAO,
               C.SEQUENCIAL_PRODUTO, NULL, C.QUANTIDADE, C.DATA_MOVIMENTACAO, C.PESO_EMBALAGEM,
               NULL, NULL, C.DISTRIBUIDO, NULL, NULL,
               1, C.ID_LOTE_VALIDADE, SESSION_USER, C.ID_ITEM_PRATELEIRA, C.CODIGO_ALMOXARIFADO
          FROM CAIXA C
        )sql")
        .replace(QLatin1String("<DE>"), de)
        .replace(QLatin1String("<PARA>"), para)
        .replace(QLatin1String("<CHAVE>"), chave);
}

// Raised when a move touches a number of rows other than one. The exception ends the whole move,
// so boxes already moved in the same run are rolled back with it.
[[noreturn]] void caixaJaMovida(qint64 numeroCaixa)
{
    erroTransferencia(QStringLiteral("A caixa %1 não está mais no pedido de onde seria transferida (outro usuário a "
                                     "moveu). Abra os pedidos novamente.")
                          .arg(numeroCaixa));
}

} // namespace

// A copy of the list row taken before the first move, so that the loop in Transferir does not
// depend on the position of the source query.
struct TF_ExportacaoProdutosExpedidos::Caixa {
    // The key on the source side. A box that crosses between the databases gets a new key there,
    // so this value identifies it just until it is moved.
    qint64 id = 0;
    // The box number is copied along with the box, unlike its key, and is therefore what the
    // transfer records, the reception checks and the messages use.
    qint64 numero = 0;
    qint64 item = 0;    // its item on the source order
    qint64 produto = 0; // the shipped product
    // Used to name the product when the receiving order has no item for it.
    QString descricao;  // PRODUTO
};

// Moves one box by one of three routes: an UPDATE when both orders are local, an UPDATE on MASTER
// when both are remote, and a delete with insert when they are on different sides. It opens no
// transaction and leaves cleaning up after a failure to Transferir, so it has to run inside that
// method's try block.
void TF_ExportacaoProdutosExpedidos::moverCaixa(const Caixa& caixa, const QString& linkFonte, const QString& linkRecebe,
                                               double seqItemRecebe)
{
    const bool fonteRemota = linkFonte == kTransfRemoto, recebeRemota = linkRecebe == kTransfRemoto;
    // One set of values serves the three routes, so their statements must keep these parameter
    // names.
    const std::initializer_list<std::pair<const char*, QVariant>> valores = {
        {"ID_ITEM_PEDIDO_LOTE", caixa.id}, {"SEQ_ITEM_PEDIDO_ORIGEM", caixa.item},
        {"SEQ_ITEM_PEDIDO_DESTINO", qint64(seqItemRecebe)}};
    if (!fonteRemota && !recebeRemota) {
        // The source item in the WHERE clause is the concurrency check. If the list showed box 50
        // on item 7 and someone has since moved it to item 9, no row matches, the count is 0 and
        // the move stops instead of taking the box from item 9.
        if (executarComando(QStringLiteral("UPDATE TALMO_VEN.ITEM_PEDIDO_LOTE SET SEQUENCIAL_ITEM_PEDIDO = :SEQ_ITEM_PEDIDO_DESTINO"
                                           " WHERE ID_ITEM_PEDIDO_LOTE = :ID_ITEM_PEDIDO_LOTE"
                                           " AND SEQUENCIAL_ITEM_PEDIDO = :SEQ_ITEM_PEDIDO_ORIGEM"),
                            valores)
            != 1)
            caixaJaMovida(caixa.numero);
        // Runs after the UPDATE, when the box already points to its new item.
        executarComando(QStringLiteral("CALL PKG_ITEM_PEDIDO_LOTE.ATUALIZA_CONSIST_ITEM_RECEPCAO(:ID_ITEM_PEDIDO_LOTE)"),
                        {{"ID_ITEM_PEDIDO_LOTE", caixa.id}});
        return;
    }
    // From here at least one side is remote. This session's tables are written unless both sides
    // are, so local is false just for a remote to remote move.
    const bool local = !(fonteRemota && recebeRemota);
    // Must come before the box is written. Both modes are switched per box, and the matching call
    // at the end of the method is reached just when the move succeeds; on an exception the catch
    // block of Transferir switches them off.
    replicacao(local, true, true);
    if (fonteRemota && recebeRemota) {
        if (executarComando(QStringLiteral("UPDATE MASTER.ITEM_PEDIDO_LOTE SET SEQUENCIAL_ITEM_PEDIDO = :SEQ_ITEM_PEDIDO_DESTINO"
                                           " WHERE ID_ITEM_PEDIDO_LOTE = :ID_ITEM_PEDIDO_LOTE"
                                           " AND SEQUENCIAL_ITEM_PEDIDO = :SEQ_ITEM_PEDIDO_ORIGEM"),
                            valores)
            != 1)
            caixaJaMovida(caixa.numero);
        // Where the local route calls a procedure, this one passes the box key through a view of
        // MASTER.
        executarComando(QStringLiteral("INSERT INTO MASTER.V_ATUALIZA_CONSIST_ITEM_RECEPCAO (ID_ITEM_PEDIDO_LOTE)"
                                       " VALUES (:ID_ITEM_PEDIDO_LOTE)"),
                        {{"ID_ITEM_PEDIDO_LOTE", caixa.id}});
    } else {
        // The new key comes from the receiving side: the local sequence when the box arrives here,
        // a value read from a view of MASTER when it goes there. Reusing the old key could collide
        // with a box that the other table already holds.
        const QString sql = fonteRemota
                                ? sqlCopiaCaixa(QStringLiteral("MASTER"), QStringLiteral("TALMO_VEN"),
                                                QStringLiteral("NEXTVAL('TALMO_VEN.SQ_ITEM_PEDIDO_LOTE')"))
                                : sqlCopiaCaixa(QStringLiteral("TALMO_VEN"), QStringLiteral("MASTER"),
                                                QStringLiteral("(SELECT V.VALOR FROM MASTER.V_SQ_ITEM_PEDIDO_LOTE V)"));
        if (executarComando(sql, valores) != 1)
            caixaJaMovida(caixa.numero);
    }
    replicacao(local, true, false);
}

// Works from the two number lists that Transferir fills: key 1 holds the items that lost boxes,
// key 2 those that received them. It must run after the boxes have moved and before the lists are
// cleared again.
void TF_ExportacaoProdutosExpedidos::atualizarItens(const QString& linkFonte, const QString& linkRecebe)
{
    // Items that lost boxes: the return wizard and a cancellation leave them as they are.
    if (linkFonte != kTransfRemoto && !executandoDevolucao && !executandoCancelamentoNFe) {
        db::Query itens(QStringLiteral("Q_ItensOrigem"));
        // Selecting from ITEM_PEDIDO instead of the list gives each item once, however many of its
        // boxes moved: list entries 7, 7, 9 lead to two calls, for 7 and 9.
        itens.setSql(QStringLiteral("SELECT I.SEQUENCIAL_ITEM_PEDIDO FROM TALMO_VEN.ITEM_PEDIDO I"
                                    " WHERE I.SEQUENCIAL_ITEM_PEDIDO IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 1)"
                                    " ORDER BY I.SEQUENCIAL_ITEM_PEDIDO"));
        itens.open();
        for (itens.first(); !itens.eof(); itens.next())
            executarComando(QStringLiteral("CALL PKG_ITEM_PEDIDO_LOTE.ATUALIZA_ITEM_PEDIDO(:ITEM)"),
                            {{"ITEM", itens.fieldByName(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO")).value()}});
    }
    // Items that received boxes: shipped, and their quantities from their boxes.
    if (linkRecebe == kTransfRemoto) {
        executarComando(QStringLiteral("UPDATE MASTER.ITEM_PEDIDO SET EXPEDIDO = 1 WHERE SEQUENCIAL_ITEM_PEDIDO IN"
                                       " (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 2)"));
        // DISTINCT does the same job here: three boxes landing on one item put its number in the
        // list three times, yet it is passed on once.
        executarComando(QStringLiteral("INSERT INTO MASTER.V_ATUALIZA_ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO)"
                                       " SELECT DISTINCT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 2"));
        // The rest of the method handles a receiving order in this database.
        return;
    }
    db::Query itens(QStringLiteral("Q_ItensDestino"));
    itens.setSql(QStringLiteral("SELECT I.SEQUENCIAL_ITEM_PEDIDO FROM TALMO_VEN.ITEM_PEDIDO I"
                                " WHERE I.SEQUENCIAL_ITEM_PEDIDO IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 2)"
                                " ORDER BY I.SEQUENCIAL_ITEM_PEDIDO"));
    itens.open();
    for (itens.first(); !itens.eof(); itens.next()) {
        const QVariant item = itens.fieldByName(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO")).value();
        // The item is marked as shipped before the procedure runs, so the procedure already finds
        // the new flag.
        executarComando(QStringLiteral("UPDATE TALMO_VEN.ITEM_PEDIDO SET EXPEDIDO = 1 WHERE SEQUENCIAL_ITEM_PEDIDO = :ITEM"),
                        {{"ITEM", item}});
        executarComando(QStringLiteral("CALL PKG_ITEM_PEDIDO_LOTE.ATUALIZA_ITEM_PEDIDO(:ITEM)"), {{"ITEM", item}});
    }
}

// Receives box numbers, not keys. The records of a box behave like a stack. Moving it from order
// 10 to 20 adds a record, and 20 to 30 adds another because the pair differs. Moving it back from
// 30 to 20 deletes the second, which leaves 10 to 20 as the latest again, and 20 to 10 then
// deletes that one too.
void TF_ExportacaoProdutosExpedidos::registrarTransferencias(const std::vector<qint64>& caixas, double pedidoFonte,
                                                             double pedidoRecebe)
{
    for (const qint64 caixa : caixas) {
        // The box's latest record: moving it back between the same two orders undoes that record.
        db::Query ultimo(QStringLiteral("Q_ControleEtiqueta"));
        // The highest ID_CONTROLE_ETIQUETA counts as the latest record, since new ones take their
        // number from a sequence.
        ultimo.setSql(QStringLiteral("SELECT ID_CONTROLE_ETIQUETA, SEQUENCIAL_PEDIDO_ORIGEM, SEQUENCIAL_PEDIDO_DESTINO"
                                     " FROM TALMO_VEN.CONTROLE_ETIQUETA WHERE NUMERO_CAIXA = :NUMERO_CAIXA"
                                     " ORDER BY ID_CONTROLE_ETIQUETA DESC LIMIT 1"));
        ultimo.paramByName(QStringLiteral("NUMERO_CAIXA")).setValue(caixa);
        ultimo.open();
        // A box without a record reads as 0 on both sides; the isEmpty() test below keeps those
        // zeros from being compared as orders.
        const double o = ultimo.isEmpty() ? 0 : ultimo.fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO_ORIGEM")).asFloat();
        const double d = ultimo.isEmpty() ? 0 : ultimo.fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO_DESTINO")).asFloat();
        if (!ultimo.isEmpty() && ((o == pedidoFonte && d == pedidoRecebe) || (o == pedidoRecebe && d == pedidoFonte))) {
            executarComando(QStringLiteral("DELETE FROM TALMO_VEN.CONTROLE_ETIQUETA WHERE ID_CONTROLE_ETIQUETA = :ID"),
                            {{"ID", ultimo.fieldByName(QStringLiteral("ID_CONTROLE_ETIQUETA")).value()}});
            // The undone record is not replaced, so no new row is inserted for this box.
            continue;
        }
        executarComando(QStringLiteral("INSERT INTO TALMO_VEN.CONTROLE_ETIQUETA (ID_CONTROLE_ETIQUETA, NUMERO_CAIXA,"
                                       " SEQUENCIAL_PEDIDO_ORIGEM, SEQUENCIAL_PEDIDO_DESTINO, DATA_TRANSFERENCIA,"
                                       " USUARIO_TRANSFERENCIA) VALUES (NEXTVAL('TALMO_VEN.SQ_CONTROLE_ETIQUETA'),"
                                       " :NUMERO_CAIXA, :ORIGEM, :DESTINO, LOCALTIMESTAMP(0), SESSION_USER)"),
                        {{"NUMERO_CAIXA", caixa}, {"ORIGEM", qint64(pedidoFonte)}, {"DESTINO", qint64(pedidoRecebe)}});
    }
}

// Serves both directions: the caller decides which list is the source and which receives. The
// checks up to the billed-order test throw before a transaction is opened. After that the boxes
// move as a unit, and an error undoes them and is thrown again with its text. A seqItemRecebe of 0
// lets each box find its own item in the receiving order.
void TF_ExportacaoProdutosExpedidos::Transferir(ui::GridView* grdFonte, db::Query* fonte, db::Query* recebe, bool todos,
                                                const QString& linkFonte, const QString& linkRecebe, double seqItemRecebe,
                                                double pedidoRecebe, double pedidoFonte)
{
    // 1.
    frame::LimpaClausulaIn(1);
    // Both lists are emptied first; entries left from an earlier move would make atualizarItens
    // refresh items this one did not touch.
    frame::LimpaClausulaIn(2);
    // 2.
    if (!fonte->active() || fonte->isEmpty()) {
        // While a transfer is being undone, an empty source list means there is nothing to bring
        // back, so it is not an error.
        if (vDesfazerTransferenciaPedido)
            return;
        erroTransferencia(QStringLiteral("Nenhum Registro encontrado para transferir !"));
    }
    // 3.
    if (Edt_ItemOrigem->text().trimmed().toLongLong() != 0 && Edt_ItemDestino->text().trimmed().toLongLong() == 0)
        erroTransferencia(QStringLiteral("Selecione o item de destino!"));
    // 4.
    if (todos)
        for (int r = 0, n = grdFonte->rowCount(); r < n; ++r)
            grdFonte->selectRow(r, true);
    // 5.
    const std::vector<int> linhas = grdFonte->selectedRows();
    if (linhas.empty())
        erroTransferencia(QStringLiteral("Selecione a(s) etiqueta(s) mantendo a tecla CTRL pressionada e clicando na linha desejada !"));
    // Order numbers are kept as double and 0 stands for no order chosen.
    if (pedidoFonte == 0)
        erroTransferencia(QStringLiteral("É necessário selecionar o pedido onde se encontram as etiquetas !"));
    if (pedidoRecebe == 0)
        erroTransferencia(QStringLiteral("É necessário selecionar o pedido para onde serão movidas as etiquetas !"));
    // 6.
    if (!executandoDevolucao && !executandoCancelamentoNFe) {
        // Returns and invoice cancellations skip this test, since they may take boxes out of an
        // order that is already billed.
        db::Query faturado(QStringLiteral("Q_PedidoFaturado"));
        faturado.setSql(QStringLiteral("SELECT /*PRG #6174*/ 1 FROM TALMO_VEN.PEDIDO P"
                                       " WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND P.SITUACAO = 'F'"));
        faturado.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setValue(qint64(pedidoFonte));
        faturado.open();
        if (!faturado.isEmpty())
            erroTransferencia(QStringLiteral("Não é permitido exportar caixas de Pedidos já Faturados!"));
    }
    // The boxes chosen, read before anything moves.
    std::vector<Caixa> escolhidas;
    // The grid gives row numbers, so each row is matched to the query by box key. A key the query
    // no longer holds is skipped.
    for (const int r : linhas) {
        const QVariant id = grdFonte->rowValue(r, QStringLiteral("ID_ITEM_PEDIDO_LOTE"));
        if (!fonte->locate(QStringLiteral("ID_ITEM_PEDIDO_LOTE"), id))
            continue;
        escolhidas.push_back({fonte->fieldByName(QStringLiteral("ID_ITEM_PEDIDO_LOTE")).asInteger(),
                              fonte->fieldByName(QStringLiteral("NUMERO_CAIXA")).asInteger(),
                              fonte->fieldByName(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO")).asInteger(),
                              fonte->fieldByName(QStringLiteral("PRODUTO_EXPEDIDO")).asInteger(),
                              fonte->fieldByName(QStringLiteral("PRODUTO")).asString()});
    }
    // 7. (13. and 14.: the lists come back and reopen however the move ends)
    fonte->disableControls();
    // Declared before the transaction objects, so it is destroyed after them and the lists are
    // reopened once the commit or rollback is done. Both queries are reread because one lost boxes
    // and the other gained them; a query without SQL text was never set up and is left closed.
    const auto reabrir = qScopeGuard([fonte, recebe] {
        fonte->enableControls();
        for (db::Query* q : {fonte, recebe})
            if (!q->sqlText().isEmpty()) {
                q->close();
                q->open();
            }
    });
    // Exactly one of the two objects below is created. Inside a caller's transaction a savepoint
    // is used, so a failure undoes this move but keeps the caller's earlier work, and the final
    // commit stays with the caller.
    db::Connection& conexao = db::Database::byName(QStringLiteral("Data_Base")).connection();
    std::optional<db::Transaction> propria;
    std::optional<db::Savepoint> dentro;
    if (conexao.inTransaction())
        dentro.emplace(conexao, "exportacao_caixas");
    else
        propria.emplace(conexao);
    const bool paraRemoto = linkRecebe == kTransfRemoto;
    try {
        // 9.
        db::Query itemRecebe(QStringLiteral("Q_Item_Pedido_Destino"));
        // Finds the item that can take the box: one that sells the product itself, or a
        // composition containing it one or two levels down. For a box of product 5, where 8
        // contains 5 and 9 contains 8, items selling 5, 8 or 9 match. The ORDER BY puts the item
        // with product 5 first, then the lowest item number.
        const QString textoItem = db::sqlText(uR"sql(
            SELECT I.SEQUENCIAL_ITEM_PEDIDO
              FROM TALMO_VEN.ITEM_PEDIDO I
             WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
               AND (I.SEQUENCIAL_ITEM_PEDIDO = :SEQUENCIAL_ITEM_PEDIDO OR :SEQUENCIAL_ITEM_PEDIDO = 0)
               AND (I.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO
                    OR I.SEQUENCIAL_PRODUTO IN (SELECT C.SEQUENCIAL_PRODUTO FROM TALMO_VEN.COMPOSICAO C
                                                 WHERE C.SEQUENCIAL_PRODUTO_FILHO = :SEQUENCIAL_PRODUTO)
                    OR I.SEQUENCIAL_PRODUTO IN (SELECT C1.SEQUENCIAL_PRODUTO FROM TALMO_VEN.COMPOSICAO C1
                                                  JOIN TALMO_VEN.COMPOSICAO C2
                                                    ON C2.SEQUENCIAL_PRODUTO = C1.SEQUENCIAL_PRODUTO_FILHO
                                                 WHERE C2.SEQUENCIAL_PRODUTO_FILHO = :SEQUENCIAL_PRODUTO))
             ORDER BY CASE WHEN I.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO THEN 0 ELSE 1 END, I.SEQUENCIAL_ITEM_PEDIDO
            )sql");
        itemRecebe.setSql(paraRemoto ? sqlRemoto(textoItem) : textoItem);
        // 10.
        QString naoTransferidos, ultimoProduto;
        std::vector<qint64> movidas;
        for (const Caixa& caixa : escolhidas) {
            // The query is reused for each box and has to be closed before its parameters get new
            // values.
            itemRecebe.close();
            itemRecebe.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setValue(qint64(pedidoRecebe));
            itemRecebe.paramByName(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO")).setValue(qint64(seqItemRecebe));
            itemRecebe.paramByName(QStringLiteral("SEQUENCIAL_PRODUTO")).setValue(caixa.produto);
            itemRecebe.open();
            if (itemRecebe.isEmpty()) {
                // Compares with the previous rejected product alone, so boxes of one product in a
                // row give one line: A, A, B is reported as A, B.
                if (caixa.descricao != ultimoProduto) {
                    if (naoTransferidos.isEmpty())
                        naoTransferidos = QStringLiteral("Os seguintes produtos não estão cadastrados no pedido destino e "
                                                         "não puderam ser transferidos.");
                    naoTransferidos += QLatin1Char('\r') + caixa.descricao;
                    ultimoProduto = caixa.descricao;
                }
                // The box stays on its source order and the loop goes on, so a move can end with
                // some boxes transferred and others not.
                continue;
            }
            // Just the first row is used, which the ordering has made the best match.
            const double item = itemRecebe.fieldByName(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO")).asFloat();
            moverCaixa(caixa, linkFonte, linkRecebe, item);
            // Noted after moverCaixa succeeds, so the lists hold items of boxes that really moved:
            // the old item under key 1, the new one under key 2.
            frame::InsereClausulaIn(1, caixa.item);
            frame::InsereClausulaIn(2, qint64(item));
            movidas.push_back(caixa.numero);
            // The box's reception checks for the source order go when its category keeps them.
            executarComando(QStringLiteral("DELETE FROM TALMO_VEN.CONSISTENCIA_ITEM_RECEPCAO CR"
                                           " WHERE CR.NUMERO_CAIXA = :NUMERO_CAIXA AND CR.SEQUENCIAL_PEDIDO = :PEDIDO"
                                           " AND EXISTS (SELECT 1 FROM TALMO_VEN.PEDIDO P"
                                           " JOIN TALMO_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = P.CATEGORIA"
                                           " WHERE P.SEQUENCIAL_PEDIDO = :PEDIDO AND CP.GERA_CONSISTENCIA_ENTRADA = 1)"),
                            {{"NUMERO_CAIXA", caixa.numero}, {"PEDIDO", qint64(pedidoFonte)}});
        }
        // 11.
        if (!movidas.empty())
            atualizarItens(linkFonte, linkRecebe);
        // 12. One record per moved box, so that an undo knows where each came from.
        if (!naoTransferidos.isEmpty())
            ui::messageDlg(naoTransferidos, ui::mtInformation, ui::mbOK);
        else
            registrarTransferencias(movidas, pedidoFonte, pedidoRecebe);
        // 13.
        if (propria)
            propria->commit();
        else
            dentro->release();
    } catch (const std::exception& e) {
        // 14.
        const QString mensagem = QString::fromUtf8(e.what());
        // Rolling back comes first because PostgreSQL refuses further statements in a failed
        // transaction until it, or the savepoint, is rolled back; the replication calls below
        // would fail otherwise.
        if (propria)
            propria->rollback();
        else
            dentro->rollback();
        // An error in this cleanup is swallowed so that it does not replace the message of the
        // failure that caused the rollback.
        try {
            // a rolled-back block leaves replication mode as it was; switched off all the same
            replicacao(linkFonte != kTransfRemoto || linkRecebe != kTransfRemoto,
                       (linkFonte == kTransfRemoto || linkRecebe == kTransfRemoto) && ligacaoMaster(), false);
        } catch (const std::exception&) {
        }
        // Thrown once the rollback is done; leaving the method then runs the guard that reopens
        // both lists, so they show the boxes where they were.
        erroTransferencia(mensagem);
    }
}

} // namespace edoc
