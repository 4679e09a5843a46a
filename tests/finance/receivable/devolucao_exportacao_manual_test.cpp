/*
 * Drives the window where the shipped quantity and weight of an order's items are typed by hand,
 * against the test database. Orders reach the window through IN list 0, so a test fills that list
 * before it opens the window. Typed values go from the grid's dataset to talmo_ven.item_pedido,
 * and the checks read that table back with SQL. The tests cover which order opens, how another is
 * chosen, when a typed row is posted and what a failed post leaves behind. The last one opens the
 * window from the return wizard, whose transaction decides whether the values stay.
 */
#include "finance/receivable/tf_devolucao_exportacao_produtos_manual.h"
#include "finance/receivable/tf_devolucao_mercadoria_assistente.h"
#include "frame/routines/database_routines.h"
#include "frame/search/tf_pesquisa_global2.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/button.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/edit.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/label.h"
#include "platform/ui/page_control.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/finance/finance_fixture.h"
#include "tests/finance/support/devolucao_host_teste.h"

namespace {

using ExportacaoManual = finance::TF_DevolucaoExportacaoProdutosManual;

// Orders 11701 (customer 7001, two items) and 11702 (customer 7003, one item); product codes put PEITO first.
class DevolucaoExportacaoManualTest : public TitulosTest {
protected:
    static void SetUpTestSuite()
    {
        // The flag is static inside this function, so this class keeps its own and does not share
        // one with other suites derived from TitulosTest.
        static bool pronto = false;
        TitulosTest::SetUpTestSuite(pronto, QStringLiteral(R"SQL(
INSERT INTO talmo_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES
  (11711, 30, 'COXA RESFRIADA'), (11712, 10, 'PEITO CONGELADO');
INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade, codigo_cliente, data_emissao)
  VALUES (11701, 1, 11701, 201, 7001, current_date), (11702, 1, 11702, 203, 7003, current_date);
INSERT INTO talmo_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade) VALUES
  (1170101, 11701, 11711, 10), (1170102, 11701, 11712, 4), (1170201, 11702, 11711, 7);
)SQL"));
    }

    void SetUp() override
    {
        TitulosTest::SetUp();
        // The seed rows live as long as the suite while the tests write these three columns. Back
        // at NULL, an untouched item reads as "-:-:-" whichever test ran before.
        exec(QStringLiteral("UPDATE talmo_ven.item_pedido SET quantidade_expedido = NULL, quantidade_peso = NULL,"
                            " quantidade_faturar = NULL WHERE sequencial_pedido IN (11701, 11702)"));
        // The IN lists are kept outside the fixture and would carry one test's orders into the
        // next, so both are emptied here and a test inserts only what it needs.
        frame::LimpaClausulaIn(0);
        frame::LimpaClausulaIn(1);
    }

    // Fill the IN lists before calling this: the window picks its order while opening.
    ui::FormPtr<ExportacaoManual> abre()
    {
        ui::FormPtr<ExportacaoManual> w(ui::createForm<ExportacaoManual>());
        w->show();
        return w;
    }

    // Reads the item keys from the grid rows and not from the table, so the result also shows the
    // display order.
    static QStringList linhas(ExportacaoManual& w)
    {
        QStringList r;
        for (int i = 0; i < w.DBGrid1->rowCount(); ++i)
            r << w.DBGrid1->rowValue(i, QStringLiteral("SEQUENCIAL_ITEM_PEDIDO")).toString();
        return r;
    }
    // shipped:weight:billed of the order's items, as stored
    static QString gravados(qint64 pedido)
    {
        // A NULL would turn the item's whole text into NULL and string_agg would skip the item, so
        // coalesce prints "-" instead. Sorting by item key keeps the text independent of the grid,
        // which sorts by product code: 1170101 comes first here and second on screen.
        return value(QStringLiteral("SELECT string_agg(sequencial_item_pedido || ':' || coalesce(quantidade_expedido::text, '-')"
                                    " || ':' || coalesce(quantidade_peso::text, '-') || ':' || coalesce(quantidade_faturar::text, '-'),"
                                    " ',' ORDER BY sequencial_item_pedido) FROM talmo_ven.item_pedido WHERE sequencial_pedido = %1")
                         .arg(pedido));
    }
    // Edits the current row and leaves it unposted, so that the caller decides what posts it: an
    // explicit post, a move to the next row, a change of order or the closing of the window.
    static void digita(ExportacaoManual& w, double quantidade, double peso)
    {
        w.Q_Item_Pedido->edit();
        w.Q_Item_Pedido->fieldByName(QStringLiteral("QUANTIDADE_EXPEDIDO")).setValue(quantidade);
        w.Q_Item_Pedido->fieldByName(QStringLiteral("QUANTIDADE_PESO")).setValue(peso);
    }
};

TEST_F(DevolucaoExportacaoManualTest, OpensOnTheFirstNewOrderOfListZero)
{
    struct Caso {
        QList<qint64> lista0, lista1;
        const char* pedido;
        const char* cliente;
        QStringList itens;
    };
    // With 11702 inserted before 11701, 11701 still opens, so insertion order does not count.
    // 11799 is not among the seeded orders and is passed over for 11702. An order found only in
    // list 1 is not taken: the box shows 0 and the grid is empty. In 11701, item 1170102 comes
    // first because its product code is 10 against 30.
    for (const Caso& c : {Caso{{11701}, {}, "11701", "FRIGORIFICO BOA CARNE S/A", {"1170102", "1170101"}},
                          Caso{{11702, 11701}, {}, "11701", "FRIGORIFICO BOA CARNE S/A", {"1170102", "1170101"}},
                          Caso{{11799, 11702}, {}, "11702", "EMITENTE DE TITULOS LTDA", {"1170201"}},
                          Caso{{}, {11701}, "0", "", {}}}) {
        SCOPED_TRACE(c.pedido);
        frame::LimpaClausulaIn(0);
        frame::LimpaClausulaIn(1);
        frame::InsereClausulaIn(0, c.lista0);
        frame::InsereClausulaIn(1, c.lista1);
        ui::FormPtr<ExportacaoManual> w = abre();
        EXPECT_EQ(w->caption(), QStringLiteral("Exportação dos Produtos Expedidos - Manual"));
        EXPECT_EQ(w->EditPedido->text(), QLatin1String(c.pedido));
        EXPECT_EQ(w->lblCliente->caption(), QString::fromUtf8(c.cliente));
        EXPECT_TRUE(w->Q_Item_Pedido->active()) << "open, empty when no order";
        EXPECT_EQ(linhas(*w), c.itens) << "by product code";
    }
}

TEST_F(DevolucaoExportacaoManualTest, ColumnsFormatsAndWhatCanBeTyped)
{
    frame::InsereClausulaIn(0, QList<qint64>{11701});
    ui::FormPtr<ExportacaoManual> w = abre();
    QStringList titulos;
    for (ui::GridColumn* col : w->DBGrid1->visibleColumns())
        titulos << col->caption();
    EXPECT_EQ(titulos, (QStringList{"Código", "Produto", "Quantidade", "Peso"}));
    EXPECT_TRUE(w->DBGrid1->columnByField(QStringLiteral("CODIGO_PRODUTO"))->readOnly());
    EXPECT_TRUE(w->DBGrid1->columnByField(QStringLiteral("DESCRICAO"))->readOnly());
    EXPECT_FALSE(w->DBGrid1->columnByField(QStringLiteral("QUANTIDADE_EXPEDIDO"))->readOnly());
    EXPECT_FALSE(w->DBGrid1->columnByField(QStringLiteral("QUANTIDADE_PESO"))->readOnly());
    // Row 0 is PEITO. 1234.5 checks the thousands point and the padded second decimal, 7 a whole
    // number shown with two decimals.
    digita(*w, 1234.5, 7);
    w->Q_Item_Pedido->post();
    EXPECT_EQ(w->DBGrid1->rowText(0, w->DBGrid1->columnByField(QStringLiteral("QUANTIDADE_EXPEDIDO"))), QStringLiteral("1.234,50"));
    EXPECT_EQ(w->DBGrid1->rowText(0, w->DBGrid1->columnByField(QStringLiteral("QUANTIDADE_PESO"))), QStringLiteral("7,00"));
}

TEST_F(DevolucaoExportacaoManualTest, AnUnknownOrderKeepsThePreviousOneAndASearchedOneReplacesIt)
{
    frame::InsereClausulaIn(0, QList<qint64>{11701, 11702});
    ui::FormPtr<ExportacaoManual> w = abre();
    // 11799 does not exist, so leaving the box must change neither the items nor the customer of
    // 11701.
    ui::testing::typeAndLeave(w->EditPedido, QStringLiteral("11799"));
    EXPECT_EQ(linhas(*w), (QStringList{"1170102", "1170101"}));
    EXPECT_EQ(w->lblCliente->caption(), QStringLiteral("FRIGORIFICO BOA CARNE S/A"));
    // the search lists the orders of list 0 only, with their customers
    QStringList oferecidos;
    // The handler is registered before the click because the click opens the search and returns
    // only once it is closed. By then oferecidos, captured by reference, is filled.
    session->modal.once<frame::TF_PesquisaGlobal2>([&](frame::TF_PesquisaGlobal2& f) {
        int linha = 0, escolhida = -1;
        // Counts rows while walking the query, as the grid is focused by row position and not by
        // key. The position stays -1 if 11702 is not offered.
        for (f.Query->first(); !f.Query->eof(); f.Query->next(), ++linha) {
            oferecidos << f.Query->fields().at(0)->asString() + QLatin1Char(' ') + f.Query->fields().at(2)->asString();
            if (f.Query->fields().at(0)->asString() == QLatin1String("11702"))
                escolhida = linha;
        }
        f.DBGrid1->setFocusedRow(escolhida);
        f.B_OK->click();
    });
    ui::testing::click(w->b_pedido);
    EXPECT_EQ(oferecidos, (QStringList{"11701 FRIGORIFICO BOA CARNE S/A", "11702 EMITENTE DE TITULOS LTDA"}));
    EXPECT_EQ(w->EditPedido->text(), QStringLiteral("11702"));
    EXPECT_EQ(w->lblCliente->caption(), QStringLiteral("EMITENTE DE TITULOS LTDA"));
    EXPECT_EQ(linhas(*w), QStringList{"1170201"});
}

TEST_F(DevolucaoExportacaoManualTest, ItemsCannotBeAddedNorRemoved)
{
    frame::InsereClausulaIn(0, QList<qint64>{11701});
    ui::FormPtr<ExportacaoManual> w = abre();
    // The two refusals differ: append returns quietly without entering edit mode, while del raises
    // ui::Abort. Both leave the two items in place.
    w->Q_Item_Pedido->append();
    EXPECT_FALSE(w->Q_Item_Pedido->editing());
    EXPECT_EQ(w->Q_Item_Pedido->recordCount(), 2);
    EXPECT_THROW(w->Q_Item_Pedido->del(), ui::Abort);
    EXPECT_EQ(w->Q_Item_Pedido->recordCount(), 2);
    w->close();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_ven.item_pedido WHERE sequencial_pedido = 11701")),
              QStringLiteral("2"));
}

TEST_F(DevolucaoExportacaoManualTest, EachPostedRowIsWrittenAndAChangeClosedAtOnceToo)
{
    frame::InsereClausulaIn(0, QList<qint64>{11701});
    ui::FormPtr<ExportacaoManual> w = abre();
    digita(*w, 3, 12.75); // PEITO, item 1170102
    // Moving to the next row posts the one being edited. Only shipped and weight were typed, and
    // the billed quantity comes out as 3.000 like the shipped one.
    w->Q_Item_Pedido->next();
    EXPECT_EQ(gravados(11701), QStringLiteral("1170101:-:-:-,1170102:3.000:12.750:3.000")) << "billed follows shipped";
    digita(*w, 5, 20.5); // COXA, then the window closes with the row still being edited
    ui::testing::click(w->B_Sair);
    EXPECT_EQ(gravados(11701), QStringLiteral("1170101:5.000:20.500:5.000,1170102:3.000:12.750:3.000"));
    EXPECT_EQ(gravados(11702), QStringLiteral("1170201:-:-:-")) << "only the chosen order's items";
}

TEST_F(DevolucaoExportacaoManualTest, ALeavingOrderPostsItsRowFirst)
{
    frame::InsereClausulaIn(0, QList<qint64>{11701, 11702});
    ui::FormPtr<ExportacaoManual> w = abre();
    digita(*w, 2, 8);
    // The row of 11701 is still in edit mode when the order changes. It has to be posted before
    // the items of 11702 replace it, or the typed 2 and 8 would be lost.
    ui::testing::typeAndLeave(w->EditPedido, QStringLiteral("11702"));
    EXPECT_EQ(gravados(11701), QStringLiteral("1170101:-:-:-,1170102:2.000:8.000:2.000"));
    EXPECT_EQ(linhas(*w), QStringList{"1170201"});
}

TEST_F(DevolucaoExportacaoManualTest, AnItemRemovedByAnotherStationFailsItsPostAndKeepsTheTypedValues)
{
    frame::InsereClausulaIn(0, QList<qint64>{11701});
    ui::FormPtr<ExportacaoManual> w = abre();
    // another station moves item 1170102 to order 11702 and removes it from this one
    exec(QStringLiteral("INSERT INTO talmo_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,"
                        " quantidade) VALUES (1170103, 11701, 11711, 1)"));
    // The window has already loaded item 1170102, so its row is still on screen and can be edited
    // although the table no longer holds it. The order then has items 1170101 and 1170103.
    exec(QStringLiteral("DELETE FROM talmo_ven.item_pedido WHERE sequencial_item_pedido = 1170102"));
    digita(*w, 4, 9);
    EXPECT_ANY_THROW(w->Q_Item_Pedido->post());
    EXPECT_TRUE(w->Q_Item_Pedido->updatesPending()) << "the typed values stay in the list";
    EXPECT_EQ(w->Q_Item_Pedido->fieldByName(QStringLiteral("QUANTIDADE_PESO")).asFloat(), 9.0);
    EXPECT_EQ(gravados(11701), QStringLiteral("1170101:-:-:-,1170103:-:-:-"));
    // Drops the pending values, which could not be written, before the window is destroyed at the
    // end of the test.
    w->Q_Item_Pedido->cancelUpdates();
    // Puts the seeded items back: the seed runs once for the suite, and SetUp only resets
    // quantities of rows that exist.
    exec(QStringLiteral("DELETE FROM talmo_ven.item_pedido WHERE sequencial_item_pedido = 1170103;"
                        "INSERT INTO talmo_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,"
                        " quantidade) VALUES (1170102, 11701, 11712, 4)"));
}

TEST_F(DevolucaoExportacaoManualTest, TheWizardsButtonOpensItInsideTheReturnsTransaction)
{
    // The button for the manual window is visible under this setting, which SetUp does not reset.
    // The test therefore sets METODO_A again at its end.
    exec(QStringLiteral("UPDATE talmo.config_talmo SET calculo_faturamento = 'METODO_E'"));
    tests::DevolucaoHostTeste host;
    host.tipo_ = 1;
    host.pedidoDevolvido = 11701;
    host.cliente = fin::kCliente;
    struct Caso {
        bool conclui;
        const char* gravado;
    };
    // The same typing is done twice. Cancelling the wizard must leave the item at NULL, and
    // concluding it must keep 1, 2.5 and the billed 1.
    for (const Caso& c : {Caso{false, "1170101:-:-:-,1170102:-:-:-"}, Caso{true, "1170101:-:-:-,1170102:1.000:2.500:1.000"}}) {
        SCOPED_TRACE(c.conclui ? "concluded" : "cancelled");
        frame::LimpaClausulaIn(0);
        frame::InsereClausulaIn(0, QList<qint64>{11701});
        ui::FormPtr<finance::TF_DevolucaoMercadoriaAssistente> a(ui::createForm<finance::TF_DevolucaoMercadoriaAssistente>(nullptr, host));
        a->show();
        // Starts at page 4 and takes its next step directly, which leads to page 8, without
        // filling in the earlier pages.
        a->Notebook1->setActivePageIndex(4);
        a->proximoClick(4);
        ASSERT_EQ(a->paginaAtual(), 8);
        ASSERT_TRUE(a->btnExportacaoManual->visible()) << "METODO_E";
        bool aberta = false;
        session->modal.once<ExportacaoManual>([&](ExportacaoManual& m) {
            aberta = true;
            EXPECT_EQ(m.EditPedido->text(), QStringLiteral("11701"));
            digita(m, 1, 2.5);
            ui::testing::click(m.B_Sair);
        });
        ui::testing::click(a->btnExportacaoManual);
        EXPECT_TRUE(aberta);
        // The manual window has closed and written its row, but inside the wizard's open
        // transaction. gravados reads from outside it and still finds NULL.
        EXPECT_EQ(gravados(11701), QStringLiteral("1170101:-:-:-,1170102:-:-:-")) << "not seen outside the return yet";
        if (c.conclui) {
            // Goes to page 3 and enables its next button by hand, so that the return is concluded
            // without meeting that page's own conditions.
            a->Notebook1->setActivePageIndex(3);
            a->paginas[3].proximo->setEnabled(true);
            ui::testing::click(a->paginas[3].proximo);
        } else {
            session->dialogs.answer(ui::mrYes, QStringLiteral("Todo processo já realizado será desfeito!"));
            ui::testing::click(a->paginas[8].cancelar);
        }
        // Both ways out must end the transaction; only then does the table show the final values.
        EXPECT_FALSE(db::Database::byName(QStringLiteral("Data_Base")).inTransaction());
        EXPECT_EQ(gravados(11701), QLatin1String(c.gravado));
        // A concluded return is committed, so the item is reset here to let a case start from
        // NULL.
        exec(QStringLiteral("UPDATE talmo_ven.item_pedido SET quantidade_expedido = NULL, quantidade_peso = NULL,"
                            " quantidade_faturar = NULL WHERE sequencial_pedido = 11701"));
    }
    exec(QStringLiteral("UPDATE talmo.config_talmo SET calculo_faturamento = 'METODO_A'"));
}

} // namespace
