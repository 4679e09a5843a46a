/*
 * Lets the user correct the shipped quantity and weight of the items in a return's new orders, one
 * order at a time. The orders offered are those in TALMO.CLAUSULA_IN under key 0, which must be
 * filled before the window is shown. The lowest one is loaded on showing; others are typed or
 * picked from a search. All these ways meet in EditPedidoExit, which posts the row being edited
 * and then reads the items of the new order. Each post goes to the database at once, and closing
 * the window posts the last row too.
 */
#include "finance/receivable/tf_devolucao_exportacao_produtos_manual.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global2.h"
#include "platform/db/connection.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/types.h"
#include "platform/db/update_sql.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/edit.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"

namespace finance {

namespace {

// The return's new orders: list 0 of the selection lists.
const char16_t* const kPedidosDevolucao = uR"sql(
    SELECT /* PRG #5124 */ P.SEQUENCIAL_PEDIDO "Pedido", P.DATA_EMISSAO "Data Emissão", C.RAZAO_SOCIAL "Cliente"
      FROM TALMO_VEN.PEDIDO P
      LEFT JOIN TALMO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE
     WHERE P.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN WHERE CHAVE = 0)
     ORDER BY P.SEQUENCIAL_PEDIDO
    )sql";

// An empty or non-numeric text gives 0, which the window treats as no order chosen.
qint64 numeroPedido(const ui::Edit* e) { return e->text().trimmed().toLongLong(); }

} // namespace

TF_DevolucaoExportacaoProdutosManual::TF_DevolucaoExportacaoProdutosManual(ui::Form* owner)
    : frame::TF_Single_Form(owner, QStringLiteral("F_DevolucaoExportacaoProdutosManual"))
{
    setCaption(QStringLiteral("Exportação dos Produtos Expedidos - Manual"));
    setSize(560, 380);

    Q_Item_Pedido = add(new db::Query(QStringLiteral("Q_Item_Pedido")));
    // SEQUENCIAL_ITEM_PEDIDO is not shown in the grid but has to be selected: the update statement
    // finds its row by it.
    Q_Item_Pedido->setSql(db::sqlLines(uR"sql(
        SELECT /* PRG #5124 */ PR.CODIGO_PRODUTO, PR.DESCRICAO, I.SEQUENCIAL_ITEM_PEDIDO, I.QUANTIDADE_EXPEDIDO,
               I.QUANTIDADE_PESO, I.QUANTIDADE_FATURAR
          FROM TALMO_VEN.ITEM_PEDIDO I
          JOIN TALMO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
         WHERE I.SEQUENCIAL_PEDIDO = :sequencial_pedido
         ORDER BY PR.CODIGO_PRODUTO
        )sql"));
    // The rows come from a join, so a post only reaches the cache; afterPost then sends it through
    // UPD_Item_Pedido, which writes to ITEM_PEDIDO alone.
    Q_Item_Pedido->setCachedUpdates(true);
    UPD_Item_Pedido = add(new db::UpdateSql(QStringLiteral("UPD_Item_Pedido")));
    // The quantity to invoice is always set to the shipped one: changing 10 shipped to 8 stores 8
    // in both. A post that changes only the weight sets it as well. The row is found by the key as
    // it was read, hence the OLD_ prefix.
    UPD_Item_Pedido->modifySql = db::sqlLines(uR"sql(
        UPDATE TALMO_VEN.ITEM_PEDIDO /* PRG #5124 */
           SET QUANTIDADE_EXPEDIDO = :QUANTIDADE_EXPEDIDO,
               QUANTIDADE_PESO = :QUANTIDADE_PESO,
               QUANTIDADE_FATURAR = :QUANTIDADE_EXPEDIDO
         WHERE SEQUENCIAL_ITEM_PEDIDO = :OLD_SEQUENCIAL_ITEM_PEDIDO
        )sql");
    Q_Item_Pedido->updateObject = UPD_Item_Pedido;
    DS_Item_Pedido = add(new db::DataSource(QStringLiteral("DS_Item_Pedido")));
    DS_Item_Pedido->setDataSet(Q_Item_Pedido);

    // Set on each opening, because the query is opened again for every order chosen.
    Q_Item_Pedido->afterOpen = [](db::Dataset& ds) {
        for (const char* f : {"QUANTIDADE_EXPEDIDO", "QUANTIDADE_PESO"})
            ds.fieldByName(QLatin1String(f)).displayFormat = QStringLiteral(",0.00");
        for (const char* f : {"CODIGO_PRODUTO", "DESCRICAO"})
            ds.fieldByName(QLatin1String(f)).readOnly = true;
    };
    // items are not added here: a row begun in the grid goes away at once
    Q_Item_Pedido->afterInsert = [](db::Dataset& ds) { ds.cancel(); };
    // Aborting before the deletion keeps the row both in the grid and in the database.
    Q_Item_Pedido->beforeDelete = [](db::Dataset&) { ui::abort(); };
    // each posted row is written now, in the open transaction when there is one
    Q_Item_Pedido->afterPost = [](db::Dataset& ds) {
        // The cast holds because this handler is set on Q_Item_Pedido only, which is a db::Query.
        // commitUpdates empties the cache after the write, so the next post does not send the same
        // row again.
        auto& q = static_cast<db::Query&>(ds);
        q.applyUpdates();
        q.commitUpdates();
    };

    pnlPedido = new ui::Panel(this, QStringLiteral("pnlPedido"));
    pnlPedido->setAlign(ui::Align::Top);
    pnlPedido->setBevelOuter(ui::Bevel::None);
    new ui::Label(pnlPedido, QStringLiteral("lblPedido"), QStringLiteral("Pedido"));
    EditPedido = new ui::Edit(pnlPedido, QStringLiteral("EditPedido"));
    EditPedido->setKeyFilter(ui::KeyFilter::Digits);
    EditPedido->setWidth(90);
    EditPedido->setText(QStringLiteral("0"));
    b_pedido = new ui::SpeedButton(pnlPedido, QStringLiteral("b_pedido"), QStringLiteral("..."));
    lblCliente = new ui::Label(pnlPedido, QStringLiteral("lblCliente"), QString());
    pnlPedido->addSpace();

    DBGrid1 = new ui::DBGrid(this, QStringLiteral("DBGrid1"));
    DBGrid1->setAlign(ui::Align::Client);
    DBGrid1->setDataSource(DS_Item_Pedido);
    DBGrid1->addColumn(QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Código"))->setReadOnly(true);
    DBGrid1->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Produto"))->setReadOnly(true);
    DBGrid1->addColumn(QStringLiteral("QUANTIDADE_EXPEDIDO"), QStringLiteral("Quantidade"));
    DBGrid1->addColumn(QStringLiteral("QUANTIDADE_PESO"), QStringLiteral("Peso"));

    // Leaving the field loads the order typed in it; F3 opens the same search as the button.
    EditPedido->onExit = [this] { EditPedidoExit(); };
    EditPedido->onKeyDown = [this](int& key, ui::ShiftState) {
        if (key == ui::VK_F3) {
            // The key is cleared so it is not handled a second time after the search.
            key = 0;
            b_pedidoClick();
        }
    };
    b_pedido->onClick = [this] { b_pedidoClick(); };
    onClose = [this](ui::CloseAction&) { FormClose(); };

    // open from the start, empty until an order is chosen
    Q_Item_Pedido->paramByName(QStringLiteral("sequencial_pedido")).setValue(qint64(0));
    // The handlers must already be set here, since opening runs afterOpen.
    Q_Item_Pedido->open();
}

TF_DevolucaoExportacaoProdutosManual::~TF_DevolucaoExportacaoProdutosManual()
{
    // The handlers are removed first so that none of them runs while the window and its query are
    // being destroyed.
    Q_Item_Pedido->afterOpen = Q_Item_Pedido->afterInsert = Q_Item_Pedido->beforeDelete = Q_Item_Pedido->afterPost = nullptr;
}

// Posting runs afterPost, so the row is written to the database by the time this returns. With no
// edit under way it does nothing.
void TF_DevolucaoExportacaoProdutosManual::postaItem()
{
    if (Q_Item_Pedido->editing())
        Q_Item_Pedido->post();
}

void TF_DevolucaoExportacaoProdutosManual::FormShow()
{
    TF_Single_Form::FormShow();
    // MIN gives one row even when the list is empty, with a null in it, so the null test is what
    // tells the two cases apart. With orders 120 and 118 in the list the window starts on 118.
    const db::Result primeiro = frame::ConexaoPrincipal().exec(QStringLiteral("SELECT MIN(SEQUENCIAL_PEDIDO) FROM TALMO_VEN.PEDIDO"
                                                         " WHERE SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM TALMO.CLAUSULA_IN"
                                                         " WHERE CHAVE = 0)"));
    if (primeiro.rowCount() && !db::isNull(primeiro.value(0, 0))) {
        EditPedido->setText(QString::number(primeiro.value(0, 0).toLongLong()));
        // Called directly because setting the text is not leaving the field, and the items would
        // not be loaded.
        EditPedidoExit();
    } else {
        // No order is loaded, so the grid stays on the empty reading made by the constructor.
        EditPedido->setText(QStringLiteral("0"));
    }
}

void TF_DevolucaoExportacaoProdutosManual::FormClose() { postaItem(); }

void TF_DevolucaoExportacaoProdutosManual::EditPedidoExit()
{
    // The row being edited belongs to the order still shown, so it is posted before the query is
    // closed and moved to another one.
    postaItem();
    const qint64 pedido = numeroPedido(EditPedido);
    // With no number the items and the customer's name on screen stay as they are.
    if (pedido == 0)
        return;
    // The left join keeps an order whose customer is not found, with a null name, so no rows at
    // all means that the order itself does not exist.
    const db::Result cliente = frame::ConexaoPrincipal().exec(QStringLiteral("SELECT /* PRG #5124 */ C.RAZAO_SOCIAL FROM TALMO_VEN.PEDIDO P"
                                                        " LEFT JOIN TALMO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE"
                                                        " WHERE P.SEQUENCIAL_PEDIDO = $1"),
                                         {pedido});
    // an order that does not exist changes nothing
    if (cliente.rowCount() == 0)
        return;
    // A null name leaves the label empty.
    lblCliente->setCaption(cliente.value(0, 0).toString());
    Q_Item_Pedido->close();
    Q_Item_Pedido->paramByName(QStringLiteral("sequencial_pedido")).setValue(pedido);
    Q_Item_Pedido->open();
}

void TF_DevolucaoExportacaoProdutosManual::b_pedidoClick()
{
    const QVariant escolhido =
        frame::F_PesquisaGlobal2->Open(db::sqlText(kPedidosDevolucao), 1, 1, 4, frame::pgWordSearch);
    // Null means nothing was picked: the number and the items stay as they were.
    if (db::isNull(escolhido))
        return;
    EditPedido->setText(QString::number(escolhido.toLongLong()));
    // The picked order takes the same path as a typed one, including the post of the row being
    // edited.
    EditPedidoExit();
}

} // namespace finance
