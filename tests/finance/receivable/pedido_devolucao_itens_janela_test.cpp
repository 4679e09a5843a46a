/*
 * Takes the return wizard to the point where it generates a new order, then works the item grid of
 * the order entry window with simulated clicks and keys. naEntrada runs the whole course: it opens
 * the wizard on the fixture's host, hands the modal window to the test's handler, closes it and
 * cancels the wizard. Handlers fill the header with cabecalho, add the returned items and compare
 * the grid, the dataset and the stored rows. The wizard's transaction stays open meanwhile, so
 * stored rows are read through the program's connection with naSessao. A dialog's answer has to be
 * queued before the action that raises it.
 */
#include "finance/receivable/tf_devolucao_digitacao_pedido.h"
#include "finance/receivable/tf_devolucao_mercadoria_assistente.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/button.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_text.h"
#include "platform/ui/edit.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/page_control.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/finance/finance_fixture.h"
#include "tests/finance/support/devolucao_host_teste.h"
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTableView>

namespace pedido_itens_janela_test {

using Assistente = finance::TF_DevolucaoMercadoriaAssistente;
using Entrada = finance::TF_DevolucaoDigitacaoPedido;
using namespace ui::testing;

// Agent 11691 and customer 11692 pass every header check; price table 169 follows base table 1692, where product
// 11691 (sold by the box of 2 kg) costs 12,00 with 10,00 released. Product 11692 is sold by weight; kit 11693 is
// made of 11694 and 11695.
class PedidoItensJanelaTest : public TitulosTest {
protected:
    // Rows shared by the tests of the suite. Table 169 names 1692 as its base through
    // sequencial_tabela_base, and the two hold different prices for product 11691: minimum 8 and
    // table price 15 in table 169, minimum 6, table price 12 and released price 10 in the base. A
    // typed 9,99 is therefore refused with 10,00 from the base, while the minimum stored with a
    // saved item is 8, from table 169. Changing either row changes the messages and strings
    // expected below.
    static void SetUpTestSuite()
    {
        static bool pronto = false;
        TitulosTest::SetUpTestSuite(pronto, QStringLiteral(R"SQL(
INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, ativa) VALUES
  (11691, 11691, 'AGENTE ITENS', 'AGENTE ITENS', 1), (11692, 11692, 'CLIENTE ITENS', 'CLIENTE ITENS', 1);
INSERT INTO talmo_fin.representante (codigo_representante, id_entidade, razao_social, venda_padrao)
  VALUES (11691, 11691, 'AGENTE ITENS', 'V');
INSERT INTO talmo_fin.regiao_venda (sequencial_regiao_venda, nome) VALUES (1169, 'REGIAO ITENS');
INSERT INTO talmo_fin.situacao_cliente (sequencial_situacao_cliente, descricao) VALUES (1169, 'LIBERADO ITENS');
INSERT INTO talmo_fin.cliente (codigo_cliente, id_entidade, razao_social, sequencial_regiao_venda, sequencial_situacao_cliente)
  VALUES (11692, 11692, 'CLIENTE ITENS', 1169, 1169);
INSERT INTO talmo_fin.cliente_representante (codigo_cliente, codigo_representante) VALUES (11692, 11691);
INSERT INTO talmo_ven.condicao_pagamento (sequencial_condicao_pagamento, codigo_condicao_pagamento, descricao)
  VALUES (11691, 169, 'PRAZO ITENS');
INSERT INTO talmo_fin.condicao_situacao (sequencial_condicao_pagamento, sequencial_situacao_cliente) VALUES (11691, 1169);
INSERT INTO talmo_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, codigo_empresa, descricao, tipo_preco)
  VALUES (11692, 1692, 1, 'BASE ITENS', 'VE');
INSERT INTO talmo_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, codigo_empresa, descricao, tipo_preco,
  sequencial_tabela_base) VALUES (11691, 169, 1, 'TABELA ITENS', 'VE', 11692);
INSERT INTO talmo_ven.tabela_preco_representante (sequencial_tabela_preco, codigo_representante) VALUES (11691, 11691);
INSERT INTO talmo_ven.categoria_pedido (sequencial_categoria_pedido, descricao) VALUES (1169, 'REPOSICAO ITENS');
INSERT INTO talmo_ven.categoria_pedido_representante (sequencial_categoria_pedido, codigo_representante) VALUES (1169, 11691);
INSERT INTO talmo_fin.especie_cobranca_repres (codigo_representante, id_especie_cobranca) VALUES (11691, 1);
INSERT INTO talmo_ven.produto (sequencial_produto, codigo_produto, descricao, peso_bruto, permite_carregar_producao_dia) VALUES
  (11691, 691, 'COXA CX 2 KG', 2, 1), (11692, 692, 'PEITO A GRANEL', 1, 0), (11693, 693, 'KIT ITENS', 1, 0),
  (11694, 694, 'PARTE UM', 1, 0), (11695, 695, 'PARTE DOIS', 1, 0);
UPDATE talmo_ven.produto SET peso_liquido = peso_bruto WHERE sequencial_produto BETWEEN 11691 AND 11695;
INSERT INTO talmo_ven.composicao (sequencial_produto, sequencial_produto_filho, quantidade) VALUES
  (11693, 11694, 1), (11693, 11695, 1);
INSERT INTO talmo_ven.item_preco (sequencial_tabela_preco, sequencial_produto, preco_minimo, preco_tabela, preco_liberado) VALUES
  (11691, 11691, 8, 15, 0), (11691, 11692, 4, 6, 0), (11691, 11693, 1, 1, 0), (11691, 11694, 0, 0, 0),
  (11691, 11695, 0, 0, 0), (11692, 11691, 6, 12, 10), (11692, 11692, 3, 5, 0), (11692, 11693, 1, 1, 0),
  (11692, 11694, 0, 0, 0), (11692, 11695, 0, 0, 0);
INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade, codigo_cliente,
  codigo_representante, data_emissao) VALUES (116990, 1, 116990, 11692, 11692, 11691, current_date - 5);
INSERT INTO talmo_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade) VALUES
  (1169901, 116990, 11691, 40), (1169902, 116990, 11692, 20), (1169903, 116990, 11693, 2);
)SQL"));
    }

    // Puts the settings back to known values before each test, so a numbering, filter or item
    // limit set elsewhere cannot change how the window behaves. Reason 1169 exists only while a
    // test runs, since TearDown deletes it; ON CONFLICT lets the insert pass when a row is already
    // there.
    void SetUp() override
    {
        TitulosTest::SetUp();
        exec(QStringLiteral(
            "INSERT INTO talmo_ven.parametros (codigo_empresa) VALUES (1) ON CONFLICT DO NOTHING;"
            "UPDATE talmo_ven.parametros SET sq_pedido = NULL, filtro_categoria_pedido = 0,"
            " filtro_digitacao_pedido = NULL, tabela_preco_descentralizada = 0,"
            " habilita_criterio_faturamento = 0 WHERE codigo_empresa = 1;"
            "UPDATE talmo.config_talmo SET controla_numeracao_pedido = 0, utiliza_tabela_preco = 1,"
            " limite_itens_pedido = NULL, condicao_pagamento_vista = NULL;"
            "UPDATE talmo_rh.funcionario SET id_entidade = NULL WHERE codigo_funcionario = 990101;"
            "INSERT INTO talmo_ven.motivo_devolucao_venda (codigo_motivo_devolucao_venda, descricao,"
            " quebra_peso, confirmar_motivo, ativo) VALUES (1169, 'AVARIA ITENS', 0, 0, 1) ON CONFLICT DO NOTHING"));
        // Type 1 is the default here; the tests that post a typed price set it to 0 before they
        // call naEntrada.
        host.empresa_ = 1;
        host.tipo_ = 1;
        host.pedidoDevolvido = 116990;
        host.cliente = 11692;
        host.defineParametros(71, 72, 73, 74, 75);
        // For unit U the fourth argument becomes the ordered quantity, for P the third: the new
        // order gets 20 of 11691 and 12.5 of 11692. The price 12.5 is kept for the first item, but
        // the 9 of the second turns into 0 because its billing unit is empty. The last arguments,
        // 11 and 4.5, are the table values checked after adding.
        host.adicionaItemVendido(11691, QStringLiteral("U"), 40, 20, QStringLiteral("CX"), 12.5, 11);
        host.adicionaItemVendido(11692, QStringLiteral("P"), 12.5, 2, QString(), 9, 4.5);
        frame::LimpaClausulaIn(0);
    }

    void TearDown() override
    {
        exec(QStringLiteral("DELETE FROM talmo_ven.motivo_devolucao_venda WHERE codigo_motivo_devolucao_venda = 1169"));
        TitulosTest::TearDown();
    }

    // The wizard past its reason and the update of the returned order (the return recorded), then "&Gerar
    // Pedido" with the entry window of the new order driven by the handler; the wizard's work is undone after.
    void naEntrada(std::function<void(Entrada&)> handler)
    {
        // The wizard works on the fixture's host, so a test has to change the type or add returned
        // items before it calls naEntrada, not inside the handler.
        ui::FormPtr<Assistente> w(ui::createForm<Assistente>(nullptr, host));
        w->show();
        typeText(w->edtMotivo, QStringLiteral("1169"));
        pressKey(ui::VK_RETURN, 0, w->edtMotivo);
        click(w->paginas[6].proximo);
        // Both answers are queued ahead because the one click below leads through the confirmation
        // and the closing message before it returns.
        session->dialogs.answer(ui::mrYes, QStringLiteral("Confirma atualização do pedido?"));
        session->dialogs.answer(ui::mrOk, QStringLiteral("Processamento Concluído!"));
        click(w->btnAtualizaPedido);
        // A fatal assertion leaves only the function it stands in. A failure here ends naEntrada
        // before the entry window opens, whereas one inside a handler ends the lambda, and the
        // window is still closed and the wizard cancelled.
        ASSERT_GT(w->idDevolucao(), 0);
        bool mostrada = false;
        // Registered before the window opens, since the modal call does not return until the
        // window has closed. Capturing local variables by reference works because the handler runs
        // while naEntrada is still on the stack. The flag guards against a test that passes
        // because its handler never ran.
        session->modal.once<Entrada>([&](Entrada& f) {
            mostrada = true;
            activate(f);
            handler(f);
            // A handler may already have closed the window, for example through its save button;
            // closing it again would queue answers for dialogs that do not come.
            if (f.visible())
                fecha(f);
        });
        w->btnGerarPedidoClick();
        EXPECT_TRUE(mostrada);
        // Cancelling takes back the recorded return and the new order. Every test here returns the
        // same order 116990, so each depends on the one before having been undone.
        session->dialogs.answer(ui::mrYes, QStringLiteral("Todo processo já realizado será desfeito!"));
        click(w->paginas[4].cancelar);
    }
    // Leaves the entry; an order with items of no value is removed on the way.
    void fecha(Entrada& f)
    {
        // Each answer is queued only if its question will be asked, because a spare one would stay
        // pending and could be taken by a later dialog. The question about changed data comes
        // before the one about items without a price.
        if (f.pedido().modified())
            session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados. Deseja gravar o registro?"));
        // The returned weight item enters with price 0, so the question comes up in any test that
        // neither prices nor deletes it. The coalesce counts an item with a null price as well.
        if (naSessao(QStringLiteral("SELECT count(*) FROM talmo_ven.item_pedido WHERE sequencial_pedido = %1"
                                    " AND coalesce(valor_unitario, 0) <= 0")
                         .arg(pedido(f)))
            != QLatin1String("0"))
            session->dialogs.answer(ui::mrYes, QStringLiteral("Há produto(s) com valor unitário zerado!"));
        f.close();
    }
    // The key is read from the global wizard and not from the window passed in, so it is usable
    // only while naEntrada has the wizard open. Handlers ask for it after adding the items.
    static qint64 pedido(Entrada& f) { return qint64(finance::F_DevolucaoMercadoriaAssistente->pedido); }
    // the header as typed: every check passes
    static void cabecalho(Entrada& f)
    {
        // Values go straight into the dataset, without passing through the edit controls. The
        // price table and the payment terms are given by their number 169, while the key of both
        // rows is 11691. The header has to be complete before the items are added, because adding
        // them stores the order.
        const std::pair<const char*, QVariant> campos[] = {{"CODIGO_CLIENTE", 11692},
                                                           {"CODIGO_ENTIDADE_CLIENTE", 11692},
                                                           {"CODIGO_REPRESENTANTE", 11691},
                                                           {"CODIGO_ENTIDADE_REPRESENTANTE", 11691},
                                                           {"SEQUENCIAL_CATEGORIA_PEDIDO", 1169},
                                                           {"NUMERO_TABELA", 169},
                                                           {"CODIGO_CONDICAO_PAGAMENTO", 169},
                                                           {"ID_ESPECIE_COBRANCA", 1}};
        for (const auto& [campo, valor] : campos)
            f.pedido().fieldByName(QLatin1String(campo)).setValue(valor);
    }
    static db::Query& itens(Entrada& f) { return *f.Q_Item_Pedido; }
    // Read on the program's connection: the wizard's transaction is not committed.
    static QString naSessao(const QString& sql) { return frame::ConexaoPrincipal().exec(sql).value(0, 0).toString(); }
    // One part per item, as product:quantity:price in product order, for example 11691:20:12.5.
    // The cast to float8 drops trailing zeros, so 12.50 reads 12.5. An order without items gives
    // an empty string. An item with a null quantity or price would be missing from the result,
    // since string_agg skips nulls.
    static QString gravados(qint64 pedido)
    {
        return naSessao(
            QStringLiteral("SELECT coalesce(string_agg(sequencial_produto || ':' || quantidade::float8 || ':'"
                           " || valor_unitario::float8, ',' ORDER BY sequencial_produto), '')"
                           " FROM talmo_ven.item_pedido WHERE sequencial_pedido = %1")
                .arg(pedido));
    }
    ui::GridColumn* coluna(Entrada& f, const char* campo) { return f.grdItens->columnByField(QLatin1String(campo)); }
    // Keys typed on the focused widget, as the keyboard sends them.
    static void teclas(const QString& texto)
    {
        // The focused widget is looked up again for every character: the first key can open the
        // cell's editor, which then has the focus and must get the remaining keys.
        for (QChar c : texto) {
            QWidget* w = QApplication::focusWidget();
            ASSERT_NE(w, nullptr);
            // Qt names letter keys by their capital, so a typed g is sent with key code 71 and the
            // text "g". Digits and the comma have the same value as character and as key.
            const int k = c.isLetter() ? c.toUpper().unicode() : c.unicode();
            QKeyEvent p(QEvent::KeyPress, k, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &p);
            QKeyEvent r(QEvent::KeyRelease, k, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &r);
            processEvents();
        }
    }
    // Types into a cell as the user does: a click on it, the text over what it held, Tab to the next column.
    void digitaCelula(Entrada& f, int linha, const char* campo, const QString& texto)
    {
        // If the click lands on another row while an item is in edit, the move posts that item
        // first, with all its checks.
        clickCell(f.grdItens, linha, coluna(f, campo));
        if (!f.grdItens->focused())
            focus(f.grdItens);
        teclas(texto);
        // Tab closes the cell's editor and leaves the column, and leaving the column is what
        // recomputes the item's total.
        pressKey(ui::VK_TAB);
    }

    // The key the user leaves the typed "Unitário" cell with: the item's total follows the typed value, the grid
    // stands on "Total" (Enter moves one column only, also from a cell being edited).
    void saiDoUnitario(int tecla)
    {
        naEntrada([&](Entrada& f) {
            cabecalho(f);
            click(f.btnAdicionaItens);
            clickCell(f.grdItens, 0, coluna(f, "VALOR_UNITARIO"));
            if (!f.grdItens->focused())
                focus(f.grdItens);
            // The typed text replaces the 12.5 the cell held, so the price becomes 12 and not a
            // longer number. The item stays in edit, so the total checked below comes from leaving
            // the cell and not from a post.
            teclas(QStringLiteral("12"));
            pressKey(tecla);
            processEvents();
            EXPECT_EQ(itens(f).fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).asInteger(), 11691);
            EXPECT_EQ(itens(f).fieldByName(QStringLiteral("VALOR_UNITARIO")).asDecimal(),
                      db::Decimal::fromUnits(12, 0));
            EXPECT_EQ(itens(f).fieldByName(QStringLiteral("VALOR_TOTAL")).asDecimal(), db::Decimal::fromUnits(480, 0))
                << "20 boxes x 2 kg x 12,00";
            ASSERT_NE(f.grdItens->focusedColumn(), nullptr);
            EXPECT_EQ(f.grdItens->focusedColumn()->fieldName(), QStringLiteral("VALOR_TOTAL"));
            // Gives up the typed price, so that no open edit is left for the closing of the window
            // to post.
            itens(f).cancel();
        });
    }

    // The test framework builds a new fixture object for each test, so a type or an extra item set
    // on the host does not reach the next test.
    tests::DevolucaoHostTeste host;
};

// Follows one order through the life of its items: added, one deleted, added again, sorted, and a
// manual row refused. The steps build on each other, so their order matters.
TEST_F(PedidoItensJanelaTest, AddingTheReturnedItemsDeletingAndAddingAgain)
{
    naEntrada([&](Entrada& f) {
        EXPECT_TRUE(f.btnAdicionaItens->enabled());
        EXPECT_FALSE(f.btnComposicao->enabled());
        cabecalho(f);
        click(f.btnAdicionaItens);
        EXPECT_EQ(session->errors, QStringList());
        const qint64 p = pedido(f);
        // a box item enters with its boxes, a weight item with its weight; no billing unit: no value
        EXPECT_EQ(gravados(p), QStringLiteral("11691:20:12.5,11692:12.5:0"));
        // The table values 11 and 4.5 are those handed to the host in SetUp, although table 169
        // and its base list other prices. A null table value is shown as a dash, because a null in
        // the concatenation would drop the whole item from the string.
        EXPECT_EQ(
            naSessao(QStringLiteral(
                         "SELECT string_agg(coalesce(valor_unitario_tabela::float8::text, '-') || ':' || modo_embarque"
                         " || ':' || expedido, ',' ORDER BY sequencial_produto) FROM talmo_ven.item_pedido"
                         " WHERE sequencial_pedido = %1")
                         .arg(p)),
            QStringLiteral("11:B:1,4.5:B:1"))
            << "re-invoicing keeps the returned table values";
        // The link is looked up by both keys, so a row that tied the new order to another return
        // would not count.
        EXPECT_EQ(naSessao(QStringLiteral(
                               "SELECT count(*) FROM talmo_ven.devolucao_pedido_refaturado WHERE sequencial_pedido = %1"
                               " AND id_devolucao_pedido = %2")
                               .arg(p)
                               .arg(qint64(finance::F_DevolucaoMercadoriaAssistente->idDevolucao()))),
                  QStringLiteral("1"));
        EXPECT_EQ(f.pedido().state(), db::DatasetState::Edit) << "the header is back in edit";
        EXPECT_EQ(f.grdItens->rowCount(), 2);
        EXPECT_EQ(itens(f).state(), db::DatasetState::Edit);
        ASSERT_NE(f.grdItens->focusedColumn(), nullptr);
        EXPECT_EQ(f.grdItens->focusedColumn()->fieldName(), QStringLiteral("QUANTIDADE"));
        // Adding is possible only while a returned product is missing from the order, and
        // composition only once there is an item to act on.
        EXPECT_FALSE(f.btnAdicionaItens->enabled());
        EXPECT_TRUE(f.btnComposicao->enabled());
        EXPECT_EQ(f.txtValorTotalPedido->text(), QStringLiteral("500,00")); // 20 boxes x 2 kg x 12,50

        // the weight item deleted: stored at once, adding is possible again and brings back only it
        clickCell(f.grdItens, 1, coluna(f, "NOME"));
        // The delete button acts on the current row, so the test stops here if the click did not
        // reach the weight item.
        ASSERT_EQ(itens(f).fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).asInteger(), 11692);
        click(f.btnExcluiItem);
        EXPECT_EQ(gravados(p), QStringLiteral("11691:20:12.5"));
        EXPECT_TRUE(f.btnAdicionaItens->enabled());
        click(f.btnAdicionaItens);
        EXPECT_EQ(gravados(p), QStringLiteral("11691:20:12.5,11692:12.5:0"));
        // Filtered by the order alone this time, so a second link would be counted whichever
        // return it named. By now the header has been posted for two rounds of adding.
        EXPECT_EQ(
            naSessao(QStringLiteral(
                         "SELECT count(*) FROM talmo_ven.devolucao_pedido_refaturado WHERE sequencial_pedido = %1")
                         .arg(p)),
            QStringLiteral("1"))
            << "one link however often the header is posted";

        // a click on a title sorts the items by its column
        itens(f).cancel();
        // Sorting by price puts 11692 with 0 ahead of 11691 with 12.5, the reverse of the order
        // the rows were in, so an ignored click would show.
        f.grdItens->onTitleClick(*coluna(f, "VALOR_UNITARIO"));
        EXPECT_EQ(f.grdItens->rowValue(0, QStringLiteral("SEQUENCIAL_PRODUTO")).toLongLong(), 11692);
        EXPECT_EQ(f.grdItens->rowValue(1, QStringLiteral("SEQUENCIAL_PRODUTO")).toLongLong(), 11691);

        // a row added to the items is refused at once, without a message
        EXPECT_THROW(itens(f).append(), ui::Abort);
        // The refusal comes as an exception, and the dataset must not be left holding a half-made
        // row after it.
        EXPECT_NE(itens(f).state(), db::DatasetState::Insert);
        EXPECT_EQ(f.grdItens->rowCount(), 2);
        EXPECT_EQ(session->errors, QStringList());
    });
}

// The totals below the grid cover the whole order, so a delete has to refresh them even though the
// remaining item has not changed.
TEST_F(PedidoItensJanelaTest, DeletingAnItemReadsTheOrderTotalsAgain)
{
    naEntrada([&](Entrada& f) {
        cabecalho(f);
        click(f.btnAdicionaItens);
        const qint64 p = pedido(f);
        itens(f).cancel();
        // 20 boxes x 2 kg x 12,50 gives 500,00, to which the weight item adds nothing at price 0.
        // It does count in the weight: 40 kg + 12,5 kg = 52,5.
        EXPECT_EQ(f.txtValorTotalPedido->text(), QStringLiteral("500,00"));
        EXPECT_EQ(f.txtPesoTotalPedido->text(), QStringLiteral("52,5"));

        clickCell(f.grdItens, 0, coluna(f, "NOME"));
        ASSERT_EQ(itens(f).fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).asInteger(), 11691);
        click(f.btnExcluiItem);
        EXPECT_EQ(gravados(p), QStringLiteral("11692:12.5:0"));
        EXPECT_EQ(f.grdItens->rowCount(), 1);
        // After the delete the cursor stands on the remaining item, so the second click on the
        // button needs no selection of its own.
        EXPECT_EQ(itens(f).fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).asInteger(), 11692);
        EXPECT_EQ(f.txtValorTotalPedido->text(), QStringLiteral("0,00")) << "the deleted item's 500,00 is gone";
        EXPECT_EQ(f.txtPesoTotalPedido->text(), QStringLiteral("12,5"));
        EXPECT_TRUE(f.btnExcluiItem->enabled());

        click(f.btnExcluiItem);
        // With no item left the stored string is empty, and an empty string compares equal to a
        // null QString.
        EXPECT_EQ(gravados(p), QString());
        EXPECT_EQ(f.grdItens->rowCount(), 0);
        EXPECT_FALSE(f.btnExcluiItem->enabled()) << "nothing left to delete";
        EXPECT_TRUE(f.btnAdicionaItens->enabled());
        EXPECT_EQ(session->errors, QStringList());
    });
}

// "Grava" while an item is still being typed: the item is saved as typed with the order, not lost.
TEST_F(PedidoItensJanelaTest, GravaSavesTheItemStillBeingTyped)
{
    host.tipo_ = 0;
    naEntrada([&](Entrada& f) {
        cabecalho(f);
        click(f.btnAdicionaItens);
        const qint64 p = pedido(f);
        // The weight item has price 0, which would bring up the question about items without a
        // price. With it gone the order holds one priced item, and the only thing unfinished is
        // the cell being typed.
        clickCell(f.grdItens, 1, coluna(f, "NOME"));
        ASSERT_EQ(itens(f).fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).asInteger(), 11692);
        click(f.btnExcluiItem);
        ASSERT_EQ(gravados(p), QStringLiteral("11691:20:12.5"));
        // the price typed into its cell, the cell still open when "Grava" is clicked
        clickCell(f.grdItens, 0, coluna(f, "VALOR_UNITARIO"));
        if (!f.grdItens->focused())
            focus(f.grdItens);
        // No Tab follows, so the text is still in the cell's editor when the button is clicked.
        // The 10 equals the released price and passes the check; a lower value would end in a
        // refusal instead of a save.
        teclas(QStringLiteral("10"));
        ASSERT_EQ(itens(f).state(), db::DatasetState::Edit);
        // One click has to take over the text of the cell, post the item and save the order, in
        // that sequence, or the stored price would still be 12.5.
        click(f.B_Grava);
        EXPECT_EQ(gravados(p), QStringLiteral("11691:20:10"));
        // The order itself must still be there, as leaving the window can remove an order whose
        // items have no price.
        EXPECT_EQ(naSessao(QStringLiteral("SELECT count(*) FROM talmo_ven.pedido WHERE sequencial_pedido = %1").arg(p)),
                  QStringLiteral("1"));
    });
}

TEST_F(PedidoItensJanelaTest, AUnitPriceBelowTheFloorIsRefusedThenFixed)
{
    host.tipo_ = 0;
    naEntrada([&](Entrada& f) {
        cabecalho(f);
        click(f.btnAdicionaItens);
        const qint64 p = pedido(f);
        ASSERT_EQ(itens(f).fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).asInteger(), 11691);
        // The typed text uses the decimal comma. In the comparisons below fromUnits(999, 2) stands
        // for 9,99 and fromUnits(39960, 2) for 399,60.
        digitaCelula(f, 0, "VALOR_UNITARIO", QStringLiteral("9,99"));
        EXPECT_EQ(itens(f).fieldByName(QStringLiteral("VALOR_UNITARIO")).asDecimal(), db::Decimal::fromUnits(999, 2));
        EXPECT_EQ(itens(f).fieldByName(QStringLiteral("VALOR_TOTAL")).asDecimal(), db::Decimal::fromUnits(39960, 2))
            << "leaving the column: 20 boxes x 2 kg x 9,99";
        // moving to the next item posts this one: refused, the typed value stays for correction
        session->dialogs.answer(ui::mrOk, QStringLiteral("Valor unitário não pode ser menor que 10,00 !"));
        clickCell(f.grdItens, 1, coluna(f, "QUANTIDADE"));
        // No answer left over means that the message was really shown with that text.
        EXPECT_EQ(session->dialogs.pending(), 0);
        EXPECT_EQ(itens(f).state(), db::DatasetState::Edit);
        EXPECT_EQ(itens(f).fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).asInteger(), 11691);
        // The click had already aimed at row 1; after the refused post the grid has to go back to
        // the row the dataset is still on, or the user would type into one item while another is
        // highlighted.
        EXPECT_EQ(f.grdItens->selectedRows(), std::vector<int>{0}) << "the grid shows the row it stayed on";
        EXPECT_EQ(itens(f).fieldByName(QStringLiteral("VALOR_UNITARIO")).asDecimal(), db::Decimal::fromUnits(999, 2));
        // The stored rows are as they were after adding: the refused price has not reached the
        // database.
        EXPECT_EQ(gravados(p), QStringLiteral("11691:20:12.5,11692:12.5:0"));

        // Exactly the floor is accepted: a price is refused only when it is below 10,00.
        digitaCelula(f, 0, "VALOR_UNITARIO", QStringLiteral("10"));
        // Posting on the dataset itself triggers the same check and the same reading again as a
        // move to another row.
        itens(f).post();
        EXPECT_EQ(gravados(p), QStringLiteral("11691:20:10,11692:12.5:0"));
        // read again, on the posted item, in edit on "Quantidade"
        EXPECT_EQ(itens(f).fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).asInteger(), 11691);
        EXPECT_EQ(itens(f).state(), db::DatasetState::Edit);
        EXPECT_EQ(f.grdItens->focusedColumn()->fieldName(), QStringLiteral("QUANTIDADE"));
        // The grid shows the unit as UN, but the table holds U. The minimum 8 comes from the
        // order's own table 169 and not from the base row that set the floor of 10.
        EXPECT_EQ(
            naSessao(QStringLiteral(
                         "SELECT tipo_unidade_medida || ':' || valor_unitario_minimo::float8 FROM talmo_ven.item_pedido"
                         " WHERE sequencial_pedido = %1 AND sequencial_produto = 11691")
                         .arg(p)),
            QStringLiteral("U:8"));
        // The new total is 20 boxes x 2 kg x 10,00; the weight below does not depend on the price.
        EXPECT_EQ(f.txtValorTotalPedido->text(), QStringLiteral("400,00"));
        EXPECT_EQ(f.txtPesoTotalPedido->text(), QStringLiteral("52,5")) << "20 boxes of 2 kg and 12,5 kg";
        // Draws the window into a picture in the temporary directory and checks that something was
        // painted.
        EXPECT_FALSE(isBlank(grab(&f, QDir(QDir::tempPath()).filePath(QStringLiteral("pedido_devolucao_itens.png")))));
    });
}

TEST_F(PedidoItensJanelaTest, TabOutOfTheUnitPriceComputesTheTotal) { saiDoUnitario(ui::VK_TAB); }

TEST_F(PedidoItensJanelaTest, EnterOutOfTheUnitPriceComputesTheTotal) { saiDoUnitario(ui::VK_RETURN); }

// A refused post on a move by the keyboard: the grid stays on the refused row, and so does the next try.
TEST_F(PedidoItensJanelaTest, ARefusedPostOnTheDownKeyKeepsTheRow)
{
    host.tipo_ = 0;
    naEntrada([&](Entrada& f) {
        cabecalho(f);
        click(f.btnAdicionaItens);
        digitaCelula(f, 0, "VALOR_UNITARIO", QStringLiteral("9,99"));
        // The second round starts from the state the first refusal left. If grid and dataset had
        // drifted apart by a row, another Down would show it. Each round meets the message again
        // and so needs an answer of its own.
        for (int tentativa = 1; tentativa <= 2; ++tentativa) {
            session->dialogs.answer(ui::mrOk, QStringLiteral("Valor unitário não pode ser menor que 10,00 !"));
            pressKey(ui::VK_DOWN);
            // Lets pending events run first, so the checks see the row the grid finally settles
            // on.
            processEvents();
            EXPECT_EQ(session->dialogs.pending(), 0) << tentativa;
            EXPECT_EQ(itens(f).fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).asInteger(), 11691) << tentativa;
            EXPECT_EQ(itens(f).state(), db::DatasetState::Edit) << tentativa;
            EXPECT_EQ(f.grdItens->selectedRows(), std::vector<int>{0})
                << tentativa << ": the highlight stays on the refused row";
            // The highlighted row and the table's current index are kept separately, and the next
            // key starts from the current index, so both must be 0.
            EXPECT_EQ(f.grdItens->table()->currentIndex().row(), 0) << tentativa;
        }
        // The 9,99 is still in edit and below the floor; without the cancel, closing the window
        // could run into the same check again.
        itens(f).cancel();
    });
}

TEST_F(PedidoItensJanelaTest, TheUnitColumnTakesItsKeys)
{
    naEntrada([&](Entrada& f) {
        cabecalho(f);
        click(f.btnAdicionaItens);
        clickCell(f.grdItens, 1, coluna(f, "TIPO_UNIDADE_MEDIDA"));
        if (!f.grdItens->focused())
            focus(f.grdItens);
        ASSERT_EQ(itens(f).fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).asInteger(), 11692);
        EXPECT_EQ(itens(f).state(), db::DatasetState::Edit);
        // The returned item was given with unit P, which the grid shows as KG.
        EXPECT_EQ(itens(f).fieldByName(QStringLiteral("TIPO_UNIDADE_MEDIDA")).asString(), QStringLiteral("KG"));
        // The keys are chained so that each valid one changes the unit left by the one before: KG
        // to UN by u, back to KG by G, to UN by N and so on. An ignored key would therefore be
        // noticed. The x is no unit key and leaves UN in place.
        for (const auto& [tecla, unidade] :
             {std::pair{"u", "UN"}, std::pair{"x", "UN"}, std::pair{"G", "KG"}, std::pair{"N", "UN"},
              std::pair{"k", "KG"}, std::pair{"U", "UN"}, std::pair{"p", "KG"}}) {
            teclas(QLatin1String(tecla));
            EXPECT_EQ(itens(f).fieldByName(QStringLiteral("TIPO_UNIDADE_MEDIDA")).asString(), QLatin1String(unidade))
                << tecla;
        }
        // The grid must use the letters for the unit alone; a jump to a matching row would move
        // the cursor off the item in edit.
        EXPECT_EQ(itens(f).fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).asInteger(), 11692)
            << "no row search by the keys";
        itens(f).cancel();
    });
}

TEST_F(PedidoItensJanelaTest, CompositionReplacesTheCurrentKit)
{
    // Adds a third returned item, the kit, before the window opens, so that adding the items
    // brings it in with the other two.
    host.adicionaItemVendido(11693, QStringLiteral("U"), 2, 2, QStringLiteral("CX"), 30, 25);
    naEntrada([&](Entrada& f) {
        cabecalho(f);
        click(f.btnAdicionaItens);
        const qint64 p = pedido(f);
        ASSERT_EQ(f.grdItens->rowCount(), 3);
        // Product 11691 has no row in the composition table, so the button only informs and the
        // three items stay.
        clickCell(f.grdItens, 0, coluna(f, "NOME"));
        session->dialogs.answer(ui::mrOk, QStringLiteral("Este produto não possui composição!"));
        click(f.btnComposicao);
        EXPECT_EQ(session->dialogs.pending(), 0);
        EXPECT_EQ(f.grdItens->rowCount(), 3);
        clickCell(f.grdItens, 2, coluna(f, "NOME"));
        ASSERT_EQ(itens(f).fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).asInteger(), 11693);
        click(f.btnComposicao);
        // The kit's row gives way to its two parts, so 3 - 1 + 2 = 4 rows. The parts start with
        // quantity 0 and price 0: neither the kit's 2 boxes nor its price of 30 is spread over
        // them.
        EXPECT_EQ(gravados(p), QStringLiteral("11691:20:12.5,11692:12.5:0,11694:0:0,11695:0:0"));
        EXPECT_EQ(f.grdItens->rowCount(), 4);
        // The cursor waits on the quantity, the first value the new parts still need.
        EXPECT_EQ(f.grdItens->focusedColumn()->fieldName(), QStringLiteral("QUANTIDADE"));
        EXPECT_EQ(session->errors, QStringList());
    });
}

} // namespace pedido_itens_janela_test
