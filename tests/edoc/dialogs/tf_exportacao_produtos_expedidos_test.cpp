// The shipped-box transfer window over the real database: moves between local orders (items refreshed,
// transfer records, reception checks, kits, invoiced origins), across the central database through
// postgres_fdw to a second database of the cluster, the cancellation's show and undo, and a box moved by
// another station meanwhile.
#include "edoc/dialogs/tf_exportacao_produtos_expedidos.h"
#include "platform/db/query.h"
#include "platform/ui/edit.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/label.h"
#include "platform/ui/speed_button.h"
#include "tests/edoc/dialogs/dialogos_fixture.h"
#include "tests/support/lock_wait.h"
#include <libpq-fe.h>
#include <thread>

namespace edoctest {
namespace {

using edoc::TF_ExportacaoProdutosExpedidos;

// Order 94821 holds five boxes: three of COXA on item 948211, one of SOBRECOXA on 948212 and one
// of ASA on 948213. Order 94822 starts empty and has COXA on 948221 and the kit 94814 on 948222,
// whose composition lists SOBRECOXA, but it has no item for ASA. Order 94823 is invoiced ('F'),
// and 94826 carries a product with romaneio_composicao 1. The tests rely on these exact gaps, so a
// new item or box here changes the counts they expect.
const char* const kFixtureExpedicao =
    "INSERT INTO talmo_fin.cliente (codigo_cliente, id_entidade, codigo_empresa, razao_social)"
    " VALUES (94801, 94703, 901, 'CLIENTE DAS CAIXAS LTDA');"
    "INSERT INTO talmo_ven.categoria_pedido (sequencial_categoria_pedido, descricao, gera_consistencia_entrada)"
    " VALUES (94801, 'VENDA COM CONSISTENCIA', 1);"
    "INSERT INTO talmo_ven.produto (sequencial_produto, codigo_produto, descricao, romaneio_composicao) VALUES"
    " (94811, 94811, 'COXA', 0), (94812, 94812, 'SOBRECOXA', 0), (94813, 94813, 'ASA', 0),"
    " (94814, 94814, 'KIT FRANGO', 0), (94815, 94815, 'CAIXA COMPOSTA', 1);"
    "INSERT INTO talmo_ven.composicao (sequencial_produto, sequencial_produto_filho) VALUES (94814, 94812);"
    "INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade, situacao, categoria)"
    " VALUES (94821, 901, 1, 94703, 'A', 94801), (94822, 901, 2, 94703, 'A', NULL), (94823, 901, 3, 94703, 'F', NULL),"
    " (94825, 901, 5, 94703, 'A', NULL), (94826, 901, 6, 94703, 'A', NULL);"
    "INSERT INTO talmo_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto) VALUES"
    " (948211, 94821, 94811), (948212, 94821, 94812), (948213, 94821, 94813),"
    " (948221, 94822, 94811), (948222, 94822, 94814), (948231, 94823, 94811), (948251, 94825, 94811),"
    " (948261, 94826, 94815), (948262, 94826, 94811);"
    "INSERT INTO talmo_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, numero_caixa,"
    " sequencial_produto, peso, quantidade) VALUES"
    " (94831, 948211, 7094831, 94811, 20.5, 1), (94832, 948211, 7094832, 94811, 19.5, 1),"
    " (94833, 948211, 7094833, 94811, 20.0, 1), (94834, 948212, 7094834, 94812, 18.0, 1),"
    " (94835, 948213, 7094835, 94813, 10.0, 1), (94836, 948231, 7094836, 94811, 21.0, 1),"
    " (94837, 948251, 7094837, 94811, 20.0, 1), (94838, 948251, 7094838, 94811, 20.0, 1);"
    "INSERT INTO talmo_ven.consistencia_item_recepcao (id_consistencia_item_recepcao, numero_caixa,"
    " sequencial_pedido, id_item_pedido_lote) VALUES (94831, 7094831, 94821, 94831), (94835, 7094835, 94821, 94835)";

// Rows that refer to others go first, so the deletes run in the reverse of the fixture's insert
// order. Boxes are found by numero_caixa and not by key, because a box that returns from the
// central database gets a new id_item_pedido_lote. A test that adds its own boxes must number them
// within 7094800 to 7094899 for them to be removed here.
const char* const kLimpezaExpedicao =
    "DELETE FROM talmo_ven.controle_etiqueta WHERE numero_caixa BETWEEN 7094800 AND 7094899;"
    "DELETE FROM talmo_ven.consistencia_item_recepcao WHERE numero_caixa BETWEEN 7094800 AND 7094899;"
    "DELETE FROM talmo_ven.item_pedido_lote WHERE numero_caixa BETWEEN 7094800 AND 7094899;"
    "DELETE FROM talmo_ven.item_pedido WHERE sequencial_pedido BETWEEN 94800 AND 94899;"
    "DELETE FROM talmo_ven.pedido WHERE sequencial_pedido BETWEEN 94800 AND 94899;"
    "DELETE FROM talmo_ven.composicao WHERE sequencial_produto BETWEEN 94800 AND 94899;"
    "DELETE FROM talmo_ven.produto WHERE sequencial_produto BETWEEN 94800 AND 94899;"
    "DELETE FROM talmo_ven.categoria_pedido WHERE sequencial_categoria_pedido = 94801;"
    "DELETE FROM talmo_fin.cliente WHERE codigo_cliente = 94801";

// Each test starts from the same rows, drives the real window through its edits, exit handlers and
// buttons, and then reads the tables to see what the move did. Questions and modal shows are
// scripted beforehand on the session, and TearDown checks that none of the scripted ones is left
// over.
class ExportacaoTest : public DialogosTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first. The cleanup then runs before the inserts as well, so rows
        // left by an interrupted run can't collide with the fixed keys.
        DialogosTest::SetUp();
        tests::execSql(QString::fromLatin1(kLimpezaExpedicao));
        tests::execSql(QString::fromLatin1(kFixtureExpedicao));
    }
    void TearDown() override
    {
        // The windows are freed while the rows they were opened on still exist.
        for (TF_ExportacaoProdutosExpedidos* w : janelas)
            w->free();
        janelas.clear();
        // An answer or modal handler that was queued but not used fails the test here. Queuing an
        // answer is therefore also a check that the window really asked.
        EXPECT_EQ(session->dialogs.pending(), 0);
        EXPECT_EQ(session->modal.pending(), 0);
        tests::execSql(QString::fromLatin1(kLimpezaExpedicao));
        DialogosTest::TearDown();
    }

    TF_ExportacaoProdutosExpedidos* janela()
    {
        // The form has no parent, so the vector is what keeps it for TearDown to free. A test may
        // open several windows, and they stay alive until it ends.
        janelas.push_back(ui::createForm<TF_ExportacaoProdutosExpedidos>(nullptr));
        return janelas.back();
    }
    // Both orders and all their items, as a user types them.
    TF_ExportacaoProdutosExpedidos* abrir(int origem, int destino)
    {
        TF_ExportacaoProdutosExpedidos* w = janela();
        w->nedtPedOrigem->setText(QString::number(origem));
        w->nedtPedOrigemExit();
        w->Edt_ItemOrigemExit();
        w->nedtPedDestino->setText(QString::number(destino));
        w->nedtPedDestinoExit();
        w->Edt_ItemDestinoExit();
        return w;
    }
    // Picks rows by box key, so a test doesn't depend on the grid's order. The first match starts
    // a new selection and later ones extend it, in row order rather than in the order of the list.
    // A key that isn't in the grid is skipped silently.
    static void selecionar(ui::GridView* g, std::initializer_list<qint64> caixas)
    {
        g->clearSelection();
        bool primeira = true;
        for (int r = 0; r < g->rowCount(); ++r)
            for (qint64 c : caixas)
                if (g->rowValue(r, QStringLiteral("ID_ITEM_PEDIDO_LOTE")).toLongLong() == c) {
                    g->selectRow(r, !primeira);
                    primeira = false;
                }
    }
    // Gives an empty string when the box has no row in the local table, which is how the central
    // database tests see that a box has left.
    static QString itemDaCaixa(qint64 id)
    {
        return tests::queryValue(
            QStringLiteral("SELECT sequencial_item_pedido FROM talmo_ven.item_pedido_lote WHERE id_item_pedido_lote = %1").arg(id));
    }
    // Each record reads box:origin>destination, for example 7094831:94821>94822. The rows are
    // sorted as text, which equals numeric order here because the box numbers in the range have
    // seven digits.
    static QStringList registros()
    {
        return tests::queryColumn(QStringLiteral(
            "SELECT numero_caixa || ':' || sequencial_pedido_origem || '>' || sequencial_pedido_destino"
            " FROM talmo_ven.controle_etiqueta WHERE numero_caixa BETWEEN 7094800 AND 7094899 ORDER BY 1"));
    }
    // The module's own selection list (per connection).
    static QStringList lista(int chave)
    {
        // This read goes through db::Query, the module's own connection. The tests:: helpers work
        // on another session, where a list kept per connection would not show these entries.
        db::Query q;
        q.setSql(QStringLiteral("SELECT numero::bigint FROM talmo.clausula_in WHERE chave = %1 ORDER BY 1").arg(chave));
        q.open();
        QStringList r;
        for (q.first(); !q.eof(); q.next())
            r << q.field(0).asString();
        return r;
    }
    // The windows made by janela(), freed and cleared in TearDown; a test must not free one
    // itself.
    std::vector<TF_ExportacaoProdutosExpedidos*> janelas;
};

// The question for a move of selected boxes. The buttons that move everything ask "Deseja
// transferir todas caixas" instead, or nothing in a cancellation.
const QString kPerguntaSelecionadas = QStringLiteral("Deseja transferir as caixas selecionadas");

TEST_F(ExportacaoTest, ThreeSelectedBoxesMoveToTheDestinationItemAndOneMovedBackUndoesItsRecord)
{
    TF_ExportacaoProdutosExpedidos* w = abrir(94821, 94822);
    EXPECT_EQ(w->lblPedidoOrigem->caption(), QStringLiteral("CLIENTE DAS CAIXAS LTDA"));
    EXPECT_EQ(w->link_PedidoOrigem, QStringLiteral("LOCAL"));
    EXPECT_EQ(w->lb_ItemOrigem->caption(), QStringLiteral("<Todos>"));
    // Three boxes on item 948211 and one each on 948212 and 948213.
    EXPECT_EQ(w->Q_Origem->recordCount(), 5);
    // The product code is padded to eight digits before the description, so 94811 shows as
    // 00094811.
    EXPECT_EQ(w->Q_Origem->fieldByName(QStringLiteral("PRODUTO")).asString(), QStringLiteral("00094811 - COXA"));
    EXPECT_TRUE(w->btnOrigemDestino->enabled());
    EXPECT_FALSE(w->btnDestinoOrigem->enabled()); // the destination has no boxes

    selecionar(w->grdOrigem, {94831, 94832, 94833});
    session->dialogs.answer(ui::mrYes, kPerguntaSelecionadas);
    w->btnOrigemDestino->click();
    for (qint64 id : {94831, 94832, 94833})
        EXPECT_EQ(itemDaCaixa(id), QStringLiteral("948221")) << id;
    EXPECT_EQ(itemDaCaixa(94834), QStringLiteral("948212"));
    // List 1 holds the items the boxes leave and list 2 the items that receive them. There is one
    // entry per box, so three boxes of the same item give the same number three times.
    EXPECT_EQ(lista(1), QStringList({QStringLiteral("948211"), QStringLiteral("948211"), QStringLiteral("948211")}));
    EXPECT_EQ(lista(2), QStringList({QStringLiteral("948221"), QStringLiteral("948221"), QStringLiteral("948221")}));
    // the items that lost and received them
    EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT quantidade_expedida || '/' || peso_expedido || '/' || expedido"
                                               " FROM talmo_ven.item_pedido WHERE sequencial_item_pedido = 948221")),
              QStringLiteral("3.000/60.000/1"));
    // All three boxes of this item left, so its refreshed total has to be zero rather than the
    // null the fixture started with.
    EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT quantidade_expedida FROM talmo_ven.item_pedido"
                                               " WHERE sequencial_item_pedido = 948211")),
              QStringLiteral("0.000"));
    // one record per moved box
    EXPECT_EQ(registros(), QStringList({QStringLiteral("7094831:94821>94822"), QStringLiteral("7094832:94821>94822"),
                                        QStringLiteral("7094833:94821>94822")}));
    // The record must carry the database user and a time within the last minute, which leaves room
    // for a slow run.
    EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT count(*) FROM talmo_ven.controle_etiqueta WHERE numero_caixa = 7094831"
                                               " AND usuario_transferencia = session_user AND data_transferencia"
                                               " BETWEEN localtimestamp(0) - interval '1 minute' AND localtimestamp(0)")),
              QStringLiteral("1"));
    // the origin's category keeps reception checks: the moved box's went, the other's stayed
    EXPECT_EQ(tests::queryColumn(QStringLiteral("SELECT numero_caixa FROM talmo_ven.consistencia_item_recepcao"
                                                " WHERE numero_caixa BETWEEN 7094800 AND 7094899")),
              QStringList{QStringLiteral("7094835")});
    // Of the five boxes two remain, and the grids were read again by the move itself, with no exit
    // handler called here.
    EXPECT_EQ(w->Q_Origem->recordCount(), 2);
    EXPECT_EQ(w->Q_Destino->recordCount(), 3);
    EXPECT_TRUE(w->btnDestinoOrigem->enabled());

    // one box back: its record goes instead of a second one
    selecionar(w->grdDestino, {94832});
    session->dialogs.answer(ui::mrYes, kPerguntaSelecionadas);
    w->btnDestinoOrigem->click();
    EXPECT_EQ(itemDaCaixa(94832), QStringLiteral("948211"));
    // The move from 94822 to 94821 cancels the earlier record of the opposite direction, so two of
    // the three records are left and none reads 94822>94821.
    EXPECT_EQ(registros(), QStringList({QStringLiteral("7094831:94821>94822"), QStringLiteral("7094833:94821>94822")}));
    // One box is back on an item that had dropped to zero.
    EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT quantidade_expedida FROM talmo_ven.item_pedido"
                                               " WHERE sequencial_item_pedido = 948211")),
              QStringLiteral("1.000"));
}

TEST_F(ExportacaoTest, TheWindowShowsBothOrdersWithTheirBoxes)
{
    TF_ExportacaoProdutosExpedidos* w = janela();
    // Both orders are set before the window is activated, because the show runs the order exits on
    // whatever the edits hold then.
    w->setPedidoOrigem(94821);
    w->setPedidoDestino(94822);
    ui::testing::activate(*w);
    // the show ran both order exits and locked the edits
    EXPECT_FALSE(w->nedtPedOrigem->enabled());
    EXPECT_EQ(w->lblPedidoDestino->caption(), QStringLiteral("CLIENTE DAS CAIXAS LTDA"));
    // The show handles the orders but not their items, so the item exits are called here to fill
    // the grids before they are read.
    w->Edt_ItemOrigemExit();
    w->Edt_ItemDestinoExit();
    // The first row is box 94831, whose weight 20.5 is shown with a decimal comma and without
    // trailing zeros.
    EXPECT_EQ(w->grdOrigem->rowText(0, w->grdOrigem->columnByField(QStringLiteral("PESO"))), QStringLiteral("20,5"));
    EXPECT_EQ(w->grdOrigem->column(6)->caption(), QStringLiteral("Seq Item Lote"));
    EXPECT_EQ(w->btnOrigemDestinoTodos->hint(), QStringLiteral("Insere todos registros"));
    const QImage imagem = ui::testing::grab(w, png(QStringLiteral("tf_exportacao_produtos_expedidos.png")));
    EXPECT_FALSE(ui::testing::isBlank(imagem));
}

TEST_F(ExportacaoTest, ABoxWithoutReceivingItemStaysNamedAndNoRecordIsWritten)
{
    TF_ExportacaoProdutosExpedidos* w = abrir(94821, 94822);
    // One box of each kind: ASA has no item in order 94822, COXA has its own item, and SOBRECOXA
    // fits only as a component of the kit.
    selecionar(w->grdOrigem, {94835, 94831, 94834});
    // Two dialogs come up in this move, first the question and then the message naming the product
    // that stayed, so two answers are queued.
    session->dialogs.answer(ui::mrYes, kPerguntaSelecionadas);
    session->dialogs.answer(ui::mrOk, QStringLiteral("Os seguintes produtos não estão cadastrados no pedido destino e não "
                                                     "puderam ser transferidos.\r00094813 - ASA"));
    w->btnOrigemDestino->click();
    // The box that found no item stays where it was and doesn't stop the other two from moving.
    EXPECT_EQ(itemDaCaixa(94835), QStringLiteral("948213"));
    EXPECT_EQ(itemDaCaixa(94831), QStringLiteral("948221"));
    // the kit's item takes the box of its component
    EXPECT_EQ(itemDaCaixa(94834), QStringLiteral("948222"));
    // Two boxes did move, yet one left behind is enough for the whole move to write no transfer
    // record.
    EXPECT_TRUE(registros().isEmpty());
    // The reception check belongs to the box that stayed, so it must survive a move that removes
    // the checks of moved boxes.
    EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT count(*) FROM talmo_ven.consistencia_item_recepcao"
                                               " WHERE numero_caixa = 7094835")),
              QStringLiteral("1"));
}

TEST_F(ExportacaoTest, RefusalsOfTheEditsAndOfTheMove)
{
    TF_ExportacaoProdutosExpedidos* w = janela();
    // two empty order edits are not the same order
    w->nedtPedDestinoExit();
    EXPECT_EQ(w->lblPedidoDestino->caption(), QStringLiteral("-"));
    // One step of typing a value and leaving the edit. A null mensagem means the value has to be
    // accepted.
    struct Caso {
        const char* edit;
        const char* valor;
        const char* mensagem;
    };
    // The cases share one window and build on each other, so their order matters. Origin 94821 has
    // to be accepted before destination 94821 can be refused as the same order, and before item
    // 94899 is looked up in it. An invoiced order (94823) and one that doesn't exist (94899) give
    // the same message.
    const Caso casos[] = {
        {"origem", "94823", "Pedido Inexistente ou já Faturado!"},
        {"origem", "94899", "Pedido Inexistente ou já Faturado!"},
        {"origem", "94821", nullptr},
        {"destino", "94821", "Pedido de Origem e Destino iguais, verifique!"},
        {"destino", "94823", "Pedido Inexistente, Cancelado ou já Faturado!"},
        {"destino", "94822", nullptr},
        {"itemOrigem", "94899", "Item Pedido inexistente!"},
    };
    for (const Caso& c : casos) {
        const QString edit = QLatin1String(c.edit);
        ui::Edit* e = edit == QLatin1String("origem")    ? w->nedtPedOrigem
                      : edit == QLatin1String("destino") ? w->nedtPedDestino
                                                         : w->Edt_ItemOrigem;
        e->setText(QLatin1String(c.valor));
        // Calls the exit handler that belongs to the edit of this case, so accepted and refused
        // values take the same road.
        const auto sair = [&] {
            if (e == w->nedtPedOrigem)
                w->nedtPedOrigemExit();
            else if (e == w->nedtPedDestino)
                w->nedtPedDestinoExit();
            else
                w->Edt_ItemOrigemExit();
        };
        if (!c.mensagem) {
            EXPECT_NO_THROW(sair()) << c.valor;
            continue;
        }
        try {
            sair();
            ADD_FAILURE() << "no refusal for " << c.edit << " " << c.valor;
        } catch (const std::runtime_error& err) {
            // The whole text is compared, since it is what the user reads. Both sides are decoded
            // as UTF-8 because of the accents.
            EXPECT_EQ(QString::fromUtf8(err.what()), QString::fromUtf8(c.mensagem)) << c.valor;
        }
    }
    // an origin item with all the destination's items
    w->Edt_ItemOrigem->setText(QStringLiteral("94811"));
    w->Edt_ItemOrigemExit();
    EXPECT_EQ(w->lb_ItemOrigem->caption(), QStringLiteral("COXA"));
    EXPECT_EQ(w->nSeqItemPedidoOrigem, 948211);
    // The destination's item edit is still empty and so stands for all its items, which can't be
    // combined with a single origin item.
    w->Edt_ItemDestinoExit();
    selecionar(w->grdOrigem, {94831});
    // The answer has to be used up before TearDown, so this also shows that the question comes
    // before the refusal.
    session->dialogs.answer(ui::mrYes, kPerguntaSelecionadas);
    // The inner handler checks the text and throws again, so that EXPECT_THROW can still check the
    // type.
    EXPECT_THROW(
        {
            try {
                w->btnOrigemDestino->click();
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Selecione o item de destino!"));
                throw;
            }
        },
        std::runtime_error);
    EXPECT_EQ(itemDaCaixa(94831), QStringLiteral("948211"));
    // all items of an origin with a composite product
    w->nedtPedOrigem->setText(QStringLiteral("94826"));
    w->nedtPedOrigemExit();
    // Zero means all items, like an empty edit; it also replaces the 94811 left from the step
    // above.
    w->Edt_ItemOrigem->setText(QStringLiteral("0"));
    try {
        w->Edt_ItemOrigemExit();
        ADD_FAILURE() << "composite origin accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("O Pedido Origem possui itens com produto composto! É necessário transferir item a item!"));
    }
}

TEST_F(ExportacaoTest, AnInvoicedSourceIsRefusedInNormalModeAndMovesInCancellationAndReturnModes)
{
    // normal mode: the origin was invoiced by another station after the lists opened
    {
        TF_ExportacaoProdutosExpedidos* w = abrir(94825, 94822);
        // The order was still 'A' when the window accepted it. The refusal below shows that the
        // status is read again at the moment of the move and not taken from the opened lists.
        tests::execSql(QStringLiteral("UPDATE talmo_ven.pedido SET situacao = 'F' WHERE sequencial_pedido = 94825"));
        selecionar(w->grdOrigem, {94837});
        session->dialogs.answer(ui::mrYes, kPerguntaSelecionadas);
        try {
            w->btnOrigemDestino->click();
            ADD_FAILURE() << "invoiced source moved";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Não é permitido exportar caixas de Pedidos já Faturados!"));
        }
        EXPECT_EQ(itemDaCaixa(94837), QStringLiteral("948251"));
    }
    // One mode in which an invoiced origin is allowed. The expected quantity is an empty string
    // because the column is still null when the origin item isn't refreshed.
    struct Modo {
        const char* nome;
        bool cancelamento, devolucao;
        const char* quantidadeOrigem; // the origin item's refresh happens only in normal mode
    };
    for (const Modo& m : {Modo{"cancelamento", true, false, ""}, Modo{"devolucao", false, true, ""}}) {
        // Puts the box back on the invoiced order, since the previous mode has moved it away.
        tests::execSql(QStringLiteral("UPDATE talmo_ven.item_pedido_lote SET sequencial_item_pedido = 948231"
                                      " WHERE id_item_pedido_lote = 94836"));
        TF_ExportacaoProdutosExpedidos* w = janela();
        // The mode must be set before the origin's exit handler runs: in normal mode that handler
        // refuses order 94823 as invoiced.
        w->executandoCancelamentoNFe = m.cancelamento;
        w->setExecutandoDevolucao(m.devolucao);
        w->setPedidoOrigem(94823);
        w->nedtPedOrigemExit();
        w->Edt_ItemOrigemExit();
        w->setPedidoDestino(94822);
        w->nedtPedDestinoExit();
        w->Edt_ItemDestinoExit();
        // A return asks before moving everything and a cancellation doesn't. An answer queued for
        // the cancellation would be left over and fail TearDown.
        if (!m.cancelamento)
            session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja transferir todas caixas"));
        w->transferirTodosOrigemDestino();
        EXPECT_EQ(itemDaCaixa(94836), QStringLiteral("948221")) << m.nome;
        EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT coalesce(quantidade_expedida::text, '') FROM talmo_ven.item_pedido"
                                                   " WHERE sequencial_item_pedido = 948231")),
                  QLatin1String(m.quantidadeOrigem))
            << m.nome;
    }
}

TEST_F(ExportacaoTest, ABoxAnotherStationMovesMeanwhileStopsTheMoveAndLeavesEverythingAsItWas)
{
    TF_ExportacaoProdutosExpedidos* w = abrir(94821, 94822);
    selecionar(w->grdOrigem, {94831, 94832});
    // the other station moves box 94832 to another order and holds its transaction open until this one waits for it
    tests::execSql(QStringLiteral("BEGIN; UPDATE talmo_ven.item_pedido_lote SET sequencial_item_pedido = 948262"
                                  " WHERE id_item_pedido_lote = 94832"));
    // The click below blocks this thread on the row lock, so the commit has to come from another
    // one. It waits until some session is really blocked, which makes the collision certain
    // instead of a matter of timing. Until the join, the main thread must not use the tests::
    // connection, because a libpq connection can't serve two threads at once.
    std::thread outra([] {
        tests::esperaUmaSessaoBloqueada(tests::conninfo());
        PQclear(PQexec(tests::rawConnection(), "COMMIT"));
    });
    session->dialogs.answer(ui::mrYes, kPerguntaSelecionadas);
    try {
        w->btnOrigemDestino->click();
        ADD_FAILURE() << "the move went on";
    } catch (const std::runtime_error& e) {
        // Only the start of the message is compared, the part that names the box.
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("A caixa 7094832 não está mais no pedido")))
            << e.what();
    }
    // The join comes before the queries below, which use the connection the thread commits on.
    outra.join();
    EXPECT_EQ(itemDaCaixa(94831), QStringLiteral("948211")); // rolled back with the rest
    EXPECT_EQ(itemDaCaixa(94832), QStringLiteral("948262"));
    EXPECT_TRUE(registros().isEmpty());
    // Five boxes less the one the other station took: the window reads its list again after the
    // failure and no longer offers box 94832.
    EXPECT_EQ(w->Q_Origem->recordCount(), 4); // reopened
}

TEST_F(ExportacaoTest, CancellationShowMovesEverythingAndTheUndoBringsTheBoxesBack)
{
    TF_ExportacaoProdutosExpedidos* w = janela();
    // The handler is registered beforehand, because the call below runs the modal show and returns
    // after it. Inside the handler the boxes have already moved.
    session->modal.once(QStringLiteral("TF_ExportacaoProdutosExpedidos"), [](ui::Form& f) {
        auto& t = static_cast<TF_ExportacaoProdutosExpedidos&>(f);
        EXPECT_TRUE(t.Q_Origem->isEmpty());
        EXPECT_EQ(t.Q_Destino->recordCount(), 2);
        EXPECT_FALSE(t.nedtPedOrigem->enabled());
        EXPECT_FALSE(t.btnPesquisaPedOrigem->enabled());
        // Leaving through the window's own button ends the modal show and lets
        // SetarPedidoOrigemDestino return.
        t.B_Sair->click();
    });
    // No answer is queued: a cancellation moves all boxes without asking.
    w->SetarPedidoOrigemDestino(94825, 94822);
    EXPECT_TRUE(w->vFinalizadaTransferencia());
    EXPECT_EQ(itemDaCaixa(94837), QStringLiteral("948221"));
    EXPECT_EQ(itemDaCaixa(94838), QStringLiteral("948221"));
    EXPECT_EQ(registros().size(), 2);
    // the cancellation leaves the origin's items unrefreshed, the receiving item is refreshed
    EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT quantidade_expedida FROM talmo_ven.item_pedido"
                                               " WHERE sequencial_item_pedido = 948221")),
              QStringLiteral("2.000"));

    TF_ExportacaoProdutosExpedidos* desfaz = janela();
    // The undo takes the orders in the same sequence as the transfer, origin first, and moves the
    // boxes from the second back to the first. A new window shows that it needs no state from the
    // one that made the move.
    EXPECT_TRUE(desfaz->DesfazerTransferenciaPedidoOrigemDestino(94825, 94822));
    EXPECT_EQ(itemDaCaixa(94837), QStringLiteral("948251"));
    EXPECT_EQ(itemDaCaixa(94838), QStringLiteral("948251"));
    EXPECT_TRUE(registros().isEmpty());
    // The one show counted is that of the transfer above.
    EXPECT_EQ(session->modal.shown().size(), 1); // the undo shows nothing
}

TEST_F(ExportacaoTest, TheUndoOfACompositeOriginWarnsWhileBoxesRemain)
{
    TF_ExportacaoProdutosExpedidos* w = janela();
    // Order 94821 still holds its five boxes and the origin is composite, so they aren't moved by
    // themselves. The undo warns and returns false.
    session->dialogs.answer(ui::mrOk, QStringLiteral("restaram itens da expedição pra serem transferidos"));
    EXPECT_FALSE(w->DesfazerTransferenciaPedidoOrigemDestino(94826, 94821));
    EXPECT_TRUE(w->vSimilarComposicao);
    TF_ExportacaoProdutosExpedidos* vazio = janela();
    // Order 94822 has no boxes, so nothing is left to warn about and the same composite origin
    // gives true.
    EXPECT_TRUE(vazio->DesfazerTransferenciaPedidoOrigemDestino(94826, 94822));
    // An origin of 0 counts as done, with no dialog.
    EXPECT_TRUE(janela()->DesfazerTransferenciaPedidoOrigemDestino(0, 94822));
}

TEST_F(ExportacaoTest, TheReturnWizardsRoadMovesEveryBoxOfTheInvoicedOrder)
{
    // as the wizard drives it: both orders through the contract, the show set-up, then ">>"
    tests::execSql(QStringLiteral("INSERT INTO talmo_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido,"
                                  " numero_caixa, sequencial_produto, peso, quantidade)"
                                  " VALUES (94839, 948231, 7094839, 94811, 19.0, 1)"));
    // The wizard knows the window through this interface, so the test makes the same calls on it.
    // The object is still the one janela() keeps for TearDown.
    edoc::TransferenciaExpedicao* t = janela();
    // Return mode comes before the origin is set, because order 94823 is invoiced and would be
    // refused otherwise.
    t->setExecutandoDevolucao(true);
    t->setPedidoOrigem(94823);
    t->sairPedidoOrigem();
    t->setPedidoDestino(94822);
    t->sairPedidoDestino();
    // Runs the set-up of a show, which locks the order edits, and leaves the window hidden.
    t->mostrarEOcultar();
    auto* w = static_cast<TF_ExportacaoProdutosExpedidos*>(t->form());
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->nedtPedOrigem->enabled());
    session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja transferir todas caixas"));
    t->transferirTodosOrigemDestino();
    EXPECT_EQ(itemDaCaixa(94836), QStringLiteral("948221"));
    EXPECT_EQ(itemDaCaixa(94839), QStringLiteral("948221"));
    EXPECT_EQ(registros(), QStringList({QStringLiteral("7094836:94823>94822"), QStringLiteral("7094839:94823>94822")}));
    // the returned order's items are left as they were
    EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT coalesce(quantidade_expedida::text, '-') FROM talmo_ven.item_pedido"
                                               " WHERE sequencial_item_pedido = 948231")),
              QStringLiteral("-"));
}

TEST_F(ExportacaoTest, ACompositeOriginInACancellationIsMovedItemByItemAndTheCloseTellsWhatIsLeft)
{
    // Both boxes go on the COXA item of order 94826. The composite item 948261 stays empty, but
    // its presence alone makes the origin composite.
    tests::execSql(QStringLiteral("INSERT INTO talmo_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido,"
                                  " numero_caixa, sequencial_produto, peso, quantidade) VALUES"
                                  " (94840, 948262, 7094840, 94811, 19.0, 1), (94841, 948262, 7094841, 94811, 19.0, 1)"));
    struct Caso {
        int caixasMovidas;
        bool finalizada;
    };
    // With one of the two boxes moved the transfer isn't finished; with both moved it is.
    for (const Caso c : {Caso{1, false}, Caso{2, true}}) {
        TF_ExportacaoProdutosExpedidos* w = janela();
        session->modal.once(QStringLiteral("TF_ExportacaoProdutosExpedidos"), [c](ui::Form& f) {
            auto& t = static_cast<TF_ExportacaoProdutosExpedidos&>(f);
            // nothing moved by itself; the item edits are open for the user
            EXPECT_FALSE(t.Q_Origem->active());
            // ASSERT leaves just this handler and not the test, and keeps the steps below from
            // running on a locked edit.
            ASSERT_TRUE(t.Edt_ItemOrigem->enabled());
            t.Edt_ItemOrigem->setText(QStringLiteral("94811"));
            t.Edt_ItemOrigemExit();
            t.Edt_ItemDestino->setText(QStringLiteral("94811"));
            t.Edt_ItemDestinoExit();
            if (c.caixasMovidas == 2) {
                t.btnOrigemDestinoTodos->click(); // unasked in a cancellation
            } else {
                t.grdOrigem->selectRow(0, false);
                t.btnOrigemDestino->click();
            }
            t.B_Sair->click();
        });
        // The button for selected boxes asks even in a cancellation, while the one for all boxes
        // doesn't, so the answer is queued for the first case alone.
        if (c.caixasMovidas == 1)
            session->dialogs.answer(ui::mrYes, kPerguntaSelecionadas);
        w->SetarPedidoOrigemDestino(94826, 94822);
        EXPECT_TRUE(w->vSimilarComposicao);
        EXPECT_EQ(w->vFinalizadaTransferencia(), c.finalizada) << c.caixasMovidas;
        EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT count(*) FROM talmo_ven.item_pedido_lote"
                                                   " WHERE sequencial_item_pedido = 948221 AND id_item_pedido_lote IN (94840, 94841)")),
                  QString::number(c.caixasMovidas));
        // The second case needs both boxes back on the origin and no record of the first case's
        // move.
        tests::execSql(QStringLiteral("UPDATE talmo_ven.item_pedido_lote SET sequencial_item_pedido = 948262"
                                      " WHERE id_item_pedido_lote IN (94840, 94841);"
                                      "DELETE FROM talmo_ven.controle_etiqueta WHERE numero_caixa IN (7094840, 7094841)"));
    }
}

// ---- the central database: a second database of the cluster behind the foreign server talmo_master

class ExportacaoMasterTest : public ExportacaoTest {
protected:
    // The name follows the test database's own, so runs on different databases don't share a
    // central one.
    static QString master() { return tests::databaseName() + QStringLiteral("_master"); }
    static void SetUpTestSuite()
    {
        ExportacaoTest::SetUpTestSuite();
        // Stops before the link is made if the second database couldn't be created.
        ASSERT_TRUE(tests::makeDemoDatabase(master()));
        // Earlier links are dropped first, so the suite can be run again after an interruption.
        // The server needs the host, port and name of the second database, and the user mapping
        // reuses the session's own user. The CALL comes last, when server and mapping exist.
        tests::execSql(QStringLiteral(
                           "SET client_min_messages = warning;"
                           "CREATE EXTENSION IF NOT EXISTS postgres_fdw;"
                           "DROP SERVER IF EXISTS talmo_master CASCADE;"
                           "CREATE SERVER talmo_master FOREIGN DATA WRAPPER postgres_fdw"
                           " OPTIONS (host '%1', port '%2', dbname '%3');"
                           "CREATE USER MAPPING FOR PUBLIC SERVER talmo_master"
                           " OPTIONS (user '%4', password_required 'false');"
                           "CALL talmo.criar_ligacao_master();"
                           "RESET client_min_messages")
                           .arg(QString::fromLocal8Bit(qgetenv("PGHOST")), QString::fromLocal8Bit(qgetenv("PGPORT")),
                                master(), tests::queryValue(QStringLiteral("SELECT session_user"))));
    }
    static void TearDownTestSuite()
    {
        // The link goes before the database it points to, and CASCADE takes along the user mapping
        // and whatever else depends on the server.
        tests::execSql(QStringLiteral("SET client_min_messages = warning;"
                                      "DROP SCHEMA IF EXISTS master CASCADE; DROP SERVER IF EXISTS talmo_master CASCADE;"
                                      "RESET client_min_messages"));
        ExportacaoTest::TearDownTestSuite();
        if (PGconn* admin = PQconnectdb("dbname=postgres")) {
            // FORCE ends sessions still open in that database, such as those postgres_fdw keeps
            // for reuse; without it the DROP would be refused.
            PQclear(PQexec(admin, ("DROP DATABASE IF EXISTS \"" + master().toUtf8() + "\" WITH (FORCE)").constData()));
            PQfinish(admin);
        }
    }
    void SetUp() override
    {
        ExportacaoTest::SetUp();
        // Runs before the inserts for the same reason as the local cleanup: fixed keys must be
        // free.
        limparMaster();
        tests::execSql(QStringLiteral(
            "INSERT INTO master.produto (sequencial_produto, codigo_produto, descricao) VALUES (94811, 94811, 'COXA');"
            "INSERT INTO master.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade, situacao)"
            " VALUES (94892, 1, 92, 3, 'A');" // a customer of the demo data
            "INSERT INTO master.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto)"
            " VALUES (948921, 94892, 94811)"));
    }
    void TearDown() override
    {
        // The central rows go first, while the link is certainly still there; the base then clears
        // the local ones.
        limparMaster();
        ExportacaoTest::TearDown();
    }
    static void limparMaster()
    {
        // Boxes, then items, orders and products, so that no row is deleted while another still
        // refers to it. The box range also covers copies made by a move, whose keys aren't known
        // in advance.
        tests::execSql(QStringLiteral(
            "DELETE FROM master.item_pedido_lote WHERE numero_caixa BETWEEN 7094800 AND 7094899;"
            "DELETE FROM master.item_pedido WHERE sequencial_pedido BETWEEN 94800 AND 94899;"
            "DELETE FROM master.pedido WHERE sequencial_pedido BETWEEN 94800 AND 94899;"
            "DELETE FROM master.produto WHERE sequencial_produto BETWEEN 94800 AND 94899"));
    }
};

TEST_F(ExportacaoMasterTest, ABoxGoesToTheCentralOrderWithANewKeyAndComesBack)
{
    TF_ExportacaoProdutosExpedidos* w = abrir(94821, 94892);
    // Order 94892 exists only on the central side, and the window finds that out from the number
    // typed, with no choice by the user.
    EXPECT_EQ(w->link_PedidoDestino, QStringLiteral("REMOTO"));
    EXPECT_EQ(w->lblPedidoDestino->caption(), QStringLiteral("SUPERMERCADOS PAULISTA LTDA"));
    EXPECT_TRUE(w->Q_Destino->isEmpty());
    selecionar(w->grdOrigem, {94831});
    session->dialogs.answer(ui::mrYes, kPerguntaSelecionadas);
    w->btnOrigemDestino->click();
    // A box that crosses is copied there and deleted here, unlike a local move, which changes just
    // its item.
    EXPECT_TRUE(itemDaCaixa(94831).isEmpty()); // gone from here
    const QString copia = tests::queryValue(QStringLiteral(
        "SELECT id_item_pedido_lote || '|' || sequencial_item_pedido || '|' || liberado || '|' || usuario_criacao"
        " || '|' || peso FROM master.item_pedido_lote WHERE numero_caixa = 7094831"));
    const QStringList partes = copia.split(u'|');
    // The checks below index the five parts, so an empty result has to stop the test here.
    ASSERT_EQ(partes.size(), 5) << qPrintable(copia);
    EXPECT_NE(partes[0], QStringLiteral("94831")); // the central database's key
    EXPECT_EQ(partes[1], QStringLiteral("948921"));
    EXPECT_EQ(partes[2], QStringLiteral("1"));
    EXPECT_EQ(partes[3], tests::queryValue(QStringLiteral("SELECT session_user")));
    // The weight keeps its value across the link: 20.5 here reads 20.500 there.
    EXPECT_EQ(partes[4], QStringLiteral("20.500"));
    EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT expedido || '/' || quantidade_expedida FROM master.item_pedido"
                                               " WHERE sequencial_item_pedido = 948921")),
              QStringLiteral("1/1.000"));
    EXPECT_EQ(w->Q_Destino->recordCount(), 1);
    EXPECT_EQ(w->Q_Destino->fieldByName(QStringLiteral("TIPO")).asString(), QStringLiteral("REMOTO"));
    EXPECT_EQ(registros(), QStringList{QStringLiteral("7094831:94821>94892")});

    // and back: a new key here, nothing left there, the record undone
    selecionar(w->grdDestino, {partes[0].toLongLong()});
    session->dialogs.answer(ui::mrYes, kPerguntaSelecionadas);
    w->btnDestinoOrigem->click();
    EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT count(*) FROM master.item_pedido_lote WHERE numero_caixa = 7094831")),
              QStringLiteral("0"));
    // The box is looked up by its number because it comes back under another key; the condition on
    // the old key proves that it isn't the original row.
    EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT sequencial_item_pedido FROM talmo_ven.item_pedido_lote"
                                               " WHERE numero_caixa = 7094831 AND id_item_pedido_lote <> 94831")),
              QStringLiteral("948211"));
    EXPECT_TRUE(registros().isEmpty());
}

TEST_F(ExportacaoMasterTest, AFailureOnTheCentralSideLeavesTheBoxHere)
{
    // the central database's next key is already taken: its primary key refuses the copy
    const qint64 proxima = tests::queryValue(QStringLiteral("SELECT valor FROM master.v_sq_item_pedido_lote")).toLongLong() + 1;
    // A box outside the ones being moved takes that key in advance, so the copy of the first moved
    // box runs into it.
    tests::execSql(QStringLiteral("INSERT INTO master.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido,"
                                  " numero_caixa, sequencial_produto) VALUES (%1, 948921, 7094899, 94811)")
                       .arg(proxima));
    TF_ExportacaoProdutosExpedidos* w = abrir(94821, 94892);
    selecionar(w->grdOrigem, {94831, 94832});
    session->dialogs.answer(ui::mrYes, kPerguntaSelecionadas);
    EXPECT_THROW(w->btnOrigemDestino->click(), std::runtime_error);
    // Both boxes must still be here: a failed copy undoes the local deletes together with the
    // central inserts.
    EXPECT_EQ(itemDaCaixa(94831), QStringLiteral("948211"));
    EXPECT_EQ(itemDaCaixa(94832), QStringLiteral("948211"));
    EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT count(*) FROM master.item_pedido_lote"
                                               " WHERE numero_caixa IN (7094831, 7094832)")),
              QStringLiteral("0"));
    EXPECT_TRUE(registros().isEmpty());
    // replication mode is off again here
    db::Query q;
    // The mode is asked through the module's own connection, the one that made the failed move;
    // another session could not tell.
    q.setSql(QStringLiteral("SELECT CASE WHEN pkg_rpl.em_replicacao() THEN 1 ELSE 0 END"));
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 0);
}

} // namespace
} // namespace edoctest
