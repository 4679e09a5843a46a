/*
 * Checks the return details form against a real database: what it shows for a title and its order,
 * and that the title and order it opens from there cannot be changed. Orders, items, invoices and
 * commission rows are inserted for the suite, while titles, their order links, instructions and
 * the return itself are written before each test. A test opens the form with a mode, a title and
 * optionally an order, then compares grid texts and captions with values worked out from those
 * rows. Windows opened modally are checked inside handlers, which have to be registered before the
 * click that opens them.
 */
#include "finance/receivable/tf_aprovacao_titulo_pagar_detalhe.h"
#include "finance/receivable/tf_devolucao_digitacao_pedido.h"
#include "finance/receivable/tf_devolucao_mercadoria_assistente.h"
#include "frame/bases/lookup_field.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/button.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/db_text.h"
#include "platform/ui/edit.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/page_control.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/finance/finance_fixture.h"

namespace {

using DetalheDevolucao = finance::TF_AprovacaoTituloPagarDetalhe;

// Order 11750: invoices 5001 and 5003 (5002 cancelled), three items (one without discount), a return of reason 1175,
// commission rows of a returns species (11751), of a sales species (11752) and of no species. Order 11760: only a
// reversal. Titles are written per test (the fixture empties them).
class DevolucaoDetalheTest : public TitulosTest {
protected:
    static void SetUpTestSuite()
    {
        // Local to this function, so the flag keeps its value between calls and belongs to this
        // suite alone.
        static bool pronto = false;
        // The expected captions derive from these amounts. Item discounts are 15.50, 4.50 and 0,
        // so the listed ones add up to 20.00. Each commission is its base times its rate: 3% of
        // 1000.00 is 30.00, 3% of 40.00 is 1.20, 4% of 20.00 is 0.80 and 3% of 80.00 is 2.40.
        // Dates are relative to the current day, so rows keep their order whenever the suite runs.
        TitulosTest::SetUpTestSuite(pronto, QStringLiteral(R"SQL(
INSERT INTO talmo_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES
  (11751, 51, 'ASA CONGELADA'), (11752, 52, 'FILE DE PEITO'), (11753, 53, 'MOELA');
INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, ativa) VALUES (11750, 11750, 'CLIENTE DA DEVOLUCAO', 1);
INSERT INTO talmo_fin.situacao_cliente (sequencial_situacao_cliente, descricao) VALUES (1175, 'LIBERADO');
INSERT INTO talmo_fin.cliente (codigo_cliente, id_entidade, razao_social, sequencial_situacao_cliente)
  VALUES (11750, 11750, 'CLIENTE DA DEVOLUCAO LTDA', 1175);
INSERT INTO talmo_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, codigo_empresa, descricao)
  VALUES (1175, 1175, 1, 'TABELA DEVOLUCAO');
INSERT INTO talmo_ven.condicao_pagamento (sequencial_condicao_pagamento, codigo_condicao_pagamento, descricao)
  VALUES (1175, 1175, '30 DIAS');
INSERT INTO talmo_ven.categoria_pedido (sequencial_categoria_pedido, descricao) VALUES (1175, 'VENDA DEVOLUCAO');
INSERT INTO talmo_fin.regiao_venda (sequencial_regiao_venda, nome) VALUES (1175, 'REGIAO DEVOLUCAO');
-- 11750 complete, as the order entry lists an order; 11760 without terms nor price table
INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade, codigo_cliente,
  codigo_representante, sequencial_tabela_preco, sequencial_condicao_pagamento, categoria, id_especie_cobranca,
  sequencial_regiao_venda, data_emissao, situacao)
  VALUES (11750, 1, 11750, 11750, 11750, 8001, 1175, 1175, 1175, 1, 1175, current_date - 4, 'A'),
         (11760, 1, 11760, 11750, 11750, 8001, NULL, NULL, 1175, 1, 1175, current_date - 4, 'A');
INSERT INTO talmo_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
  quantidade_devolvida, desconto_devolucao) VALUES
  (1175001, 11750, 11751, 10, 2, 15.50), (1175002, 11750, 11752, 5, 1, 4.50), (1175003, 11750, 11753, 3, 3, 0);
INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, sequencial_pedido, data_emissao,
  situacao) VALUES (1175001, 1, 5001, 11750, current_date - 3, NULL), (1175002, 1, 5002, 11750, current_date - 2, 'C'),
  (1175003, 1, 5003, 11750, current_date - 1, NULL);
INSERT INTO talmo_fin.especie_comissao (sequencial_especie_comissao, nome, operacao) VALUES
  (11751, 'COMISSAO DEVOLUCAO', 'D'), (11752, 'COMISSAO VENDA', 'V');
INSERT INTO talmo_fin.conta_corrente_agente (sequencial_pedido, sequencial_produto, codigo_representante,
  sequencial_especie_comissao, tipo_liberacao, data_criacao, data, documento, valor, valor_base, aliquota_comissao) VALUES
  (11750, 11752, 8001, 11752, 'L', current_date - 3, current_date - 2, 'NF 5001', 30.00, 1000.00, 3),
  (11750, 11751, 8001, 11751, 'D', current_date - 1, current_date, 'DEV 11750', 1.20, 40.00, 3),
  (11750, NULL, 8001, NULL, 'L', current_date - 1, current_date, 'AJUSTE', 0.80, 20.00, 4),
  (11760, NULL, 8001, 11751, 'D', current_date, current_date, 'DEV 11760', 2.40, 80.00, 3);
INSERT INTO talmo_fin.instrucao_cobranca (codigo_instrucao_cobranca, descricao) VALUES (11751, 'ABATIMENTO DEVOLUCAO')
  ON CONFLICT DO NOTHING;
)SQL"));
    }

    void SetUp() override
    {
        // The base runs first because it empties the titles; rows added before it would be lost.
        TitulosTest::SetUp();
        // the reason and the return are this suite's own while it runs (the reasons' register empties its table)
        exec(QStringLiteral("INSERT INTO talmo_ven.motivo_devolucao_venda (codigo_motivo_devolucao_venda, descricao,"
                            " quebra_peso, confirmar_motivo, ativo) VALUES (1175, 'PRODUTO VENCIDO', 0, 0, 1);"
                            "INSERT INTO talmo_ven.devolucao_pedido (id_devolucao_pedido, sequencial_pedido,"
                            " codigo_motivo_devolucao, tipo_devolucao) VALUES (1175000, 11750, 1175, 'D')"));
        // Four titles cover the combinations of agent and order: 11751 has both, 11752 has an
        // agent but gets no link below, 11753 is linked to order 11750 without an agent, and 11761
        // is linked to order 11760, whose only commission row is a reversal.
        addTitulo(11751, {{QStringLiteral("codigo_representante"), QString::number(fin::kAgente)}});
        addTitulo(11752, {{QStringLiteral("codigo_representante"), QString::number(fin::kAgente)}}); // no order
        addTitulo(11753, {});                                                                        // no agent
        addTitulo(11761, {{QStringLiteral("codigo_representante"), QString::number(fin::kAgente)}});
        // Links and instructions name the titles by key, so they follow them. The first
        // instruction has a 300 character note to exercise the cut in the grid, and the second has
        // a null complement to exercise an empty cell.
        exec(QStringLiteral(
            "INSERT INTO talmo_fin.relacionamento_titulo_receber (id_relacionamento_titulo_receb, sequencial_titulo_receber,"
            " sequencial_pedido) VALUES (1175100, 11751, 11750), (1175300, 11753, 11750), (1176100, 11761, 11760);"
            "INSERT INTO talmo_fin.instrucao_titulo (sequencial_instrucao_receber, sequencial_titulo_receber,"
            " codigo_instrucao_cobranca, data, complemento, observacao) VALUES"
            " (1175101, 11751, 11751, current_date - 1, '15,50', repeat('x', 300)), (1175102, 11751, 11751, current_date, NULL, 'segunda')"));
    }

    void TearDown() override
    {
        // The return refers to the reason, so it is deleted first, the reverse of the order in
        // SetUp.
        exec(QStringLiteral("DELETE FROM talmo_ven.devolucao_pedido WHERE id_devolucao_pedido = 1175000;"
                            "DELETE FROM talmo_ven.motivo_devolucao_venda WHERE codigo_motivo_devolucao_venda = 1175"));
        TitulosTest::TearDown();
    }

    // Opens the form as its callers do: mode and keys are assigned before show(), so they are in
    // place when it appears. With the order left at 0, approval mode finds it through the title's
    // link, as title 11751 leading to order 11750 shows.
    ui::FormPtr<DetalheDevolucao> abre(bool historico, double titulo, double pedido = 0)
    {
        ui::FormPtr<DetalheDevolucao> w(ui::createForm<DetalheDevolucao>());
        w->titulo_historico = historico;
        w->empresa = 1;
        w->titulo = titulo;
        w->pedido = pedido;
        w->show();
        return w;
    }
    // Collects the displayed text of one column from top to bottom, so a comparison checks
    // formatting, row order and row count together. The column is found by field name, decoded as
    // UTF-8 because some names carry accents.
    static QStringList coluna(ui::DBGrid* g, const char* campo)
    {
        QStringList r;
        for (int i = 0; i < g->rowCount(); ++i)
            r << g->rowText(i, g->columnByField(QString::fromUtf8(campo)));
        return r;
    }
    // The sequence is fixed as order, invoices, title, agent; the expected lists in the tests
    // follow it.
    static QStringList cabecalho(DetalheDevolucao& w)
    {
        return {w.txtPedido->caption(), w.txtNotaFiscal->caption(), w.txtTitulo->caption(), w.txtAgente->caption()};
    }
};

TEST_F(DevolucaoDetalheTest, HistoryModeShowsTheTitleTheItemsAndTheCommissionAccount)
{
    ui::FormPtr<DetalheDevolucao> w = abre(true, 11751, 11750);
    EXPECT_EQ(w->caption(), QStringLiteral("Detalhes da Devolução"));
    EXPECT_EQ(w->PageControl1->activePage(), w->tsInstrucoes);
    EXPECT_FALSE(w->b_pedido->enabled()) << "history mode";
    // Invoice 5002 is missing because its status is 'C'; the remaining two are joined into one
    // caption.
    EXPECT_EQ(cabecalho(*w), (QStringList{"11750", "5001, 5003", "T-11751", "00008001 - AGENTE ATIVO"}));
    EXPECT_EQ(coluna(w->dbgInstrucao, "COMPLEMENTO"), (QStringList{"15,50", ""}));
    EXPECT_EQ(coluna(w->dbgInstrucao, "DESCRICAO"), (QStringList{"ABATIMENTO DEVOLUCAO", "ABATIMENTO DEVOLUCAO"}));
    EXPECT_EQ(coluna(w->dbgInstrucao, "OBSERVACAO_MOSTRAR").at(0).size(), 250);
    // each discounted item once, whatever the number of commission rows of the order
    EXPECT_EQ(coluna(w->dbgItens, "Produto"), (QStringList{"ASA CONGELADA", "FILE DE PEITO"})) << "no discount, not listed";
    // These are the returned quantities, 2 and 1, not the ordered 10 and 5.
    EXPECT_EQ(coluna(w->dbgItens, "Qtd Devolvida"), (QStringList{"2,00", "1,00"}));
    EXPECT_EQ(coluna(w->dbgItens, "Desconto"), (QStringList{"15,50", "4,50"}));
    EXPECT_EQ(coluna(w->dbgItens, "Motivo"), (QStringList{"PRODUTO VENCIDO", "PRODUTO VENCIDO"}));
    EXPECT_EQ(coluna(w->dbgItens, "tipo_devolução"), (QStringList{"Devolução", "Devolução"}));
    EXPECT_EQ(w->txtDescontoTotal->caption(), QStringLiteral("20,00"));
    // an item's own: its product's rows of a returns species or of none; the order's: every such row, once
    QStringList porItem;
    // Walks the dataset itself, one row per listed item. ASA CONGELADA gets 1,20 from its returns
    // species row. FILE DE PEITO has only a sales species row, which does not count, so it shows
    // 0,00. The row without species has no product either and belongs to neither item.
    for (w->Q_Comissao->first(); !w->Q_Comissao->eof(); w->Q_Comissao->next())
        porItem << w->Q_Comissao->fieldByName(QStringLiteral("Desc. Comissão")).displayText();
    EXPECT_EQ(porItem, (QStringList{"1,20", "0,00"}));
    // The order's total does include the row without species or product: 1.20 + 0.80 = 2.00. The
    // 30.00 of the sales species stays out.
    EXPECT_EQ(w->txtDescComissao->caption(), QStringLiteral("2,00"));
    // Release type 'L' is shown as C and 'D' as D. Unlike the commission discount, the account
    // lists the order's rows of every species.
    EXPECT_EQ(coluna(w->dbgContaCorrente, "TIPO"), (QStringList{"C", "D", "C"}));
    EXPECT_EQ(coluna(w->dbgContaCorrente, "VALOR"), (QStringList{"30,00", "1,20", "0,80"}));
    EXPECT_EQ(coluna(w->dbgContaCorrente, "VALOR_BASE"), (QStringList{"1.000,00", "40,00", "20,00"}));
    // Only the C rows enter the first two totals: bases 1000.00 + 20.00 = 1020.00 and commissions
    // 30.00 + 0.80 = 30.80. The D row's 1.20 goes to the reversal total alone.
    EXPECT_EQ(w->txtValorPedido->caption(), QStringLiteral("1.020,00"));
    EXPECT_EQ(w->txtValorComissao->caption(), QStringLiteral("30,80"));
    EXPECT_EQ(w->txtExtornoComissao->caption(), QStringLiteral("1,20"));
}

TEST_F(DevolucaoDetalheTest, TitlesWithoutOrderWithoutAgentAndWithOnlyAReversal)
{
    struct Caso {
        bool historico;
        double titulo, pedido;
        QStringList cabecalho;
        int instrucoes, itens, conta;
        QStringList totais;
    };
    // Without an agent, title 11753 leaves the whole header empty, even its own number. In
    // approval mode the lists are then empty too, despite the link to order 11750; in history mode
    // the order is given by the caller, so its 2 items and 3 account rows still appear. Totals are
    // blank when the account has no rows, but 0,00 when it has only a reversal, as with 11761.
    for (const Caso& c : {
             Caso{false, 11752, 0, {"", "", "T-11752", "00008001 - AGENTE ATIVO"}, 0, 0, 0, {"", "", ""}},
             Caso{false, 11753, 0, {"", "", "", ""}, 0, 0, 0, {"", "", ""}},
             Caso{true, 11753, 11750, {"", "", "", ""}, 0, 2, 3, {"1.020,00", "30,80", "1,20"}},
             Caso{false, 11761, 0, {"11760", "", "T-11761", "00008001 - AGENTE ATIVO"}, 0, 0, 1, {"0,00", "0,00", "2,40"}},
         }) {
        SCOPED_TRACE(testing::Message() << c.titulo << (c.historico ? " history" : " approval"));
        ui::FormPtr<DetalheDevolucao> w = abre(c.historico, c.titulo, c.pedido);
        EXPECT_EQ(cabecalho(*w), c.cabecalho);
        EXPECT_EQ(w->dbgInstrucao->rowCount(), c.instrucoes);
        EXPECT_EQ(w->dbgItens->rowCount(), c.itens);
        EXPECT_EQ(w->dbgContaCorrente->rowCount(), c.conta);
        EXPECT_EQ((QStringList{w->txtValorPedido->caption(), w->txtValorComissao->caption(), w->txtExtornoComissao->caption()}),
                  c.totais);
        // The mode alone decides this: the button stays enabled for title 11752, which has no
        // order, and the click is then answered with a message.
        EXPECT_EQ(w->b_pedido->enabled(), !c.historico);
    }
}

// Every control of the editor that could change or save the title.
QStringList editaveis(ui::Control* c, const ui::Control* sair)
{
    // Returns the names of the offending controls rather than a yes or no, so a failed comparison
    // with the empty list tells which ones they are.
    QStringList r;
    for (ui::Control* filho : c->controls()) {
        // The descent comes before the checks below, so children of a skipped control are still
        // visited.
        r << editaveis(filho, sair);
        // The exit button is left out because it has to stay enabled for the window to be closed.
        if (filho == sair || !filho->visible())
            continue;
        const bool texto = dynamic_cast<ui::DBEdit*>(filho) || dynamic_cast<ui::Edit*>(filho);
        const bool comando = dynamic_cast<ui::SpeedButton*>(filho) || dynamic_cast<ui::Button*>(filho)
                             || dynamic_cast<ui::DBRadioGroup*>(filho);
        // A text control passes if it is either read-only or disabled, while a command has to be
        // disabled. A radio group counts as a command, so being read-only is not enough for it.
        if ((texto && !filho->readOnly() && filho->enabled()) || (comando && filho->enabled()))
            r << filho->name();
    }
    return r;
}

TEST_F(DevolucaoDetalheTest, TheTitleOpensReadOnlyInTheRegistersEditor)
{
    for (bool historico : {true, false}) {
        SCOPED_TRACE(historico ? "history" : "approval");
        ui::FormPtr<DetalheDevolucao> w = abre(historico, 11751, 11750);
        // Set inside the handler and checked after the click: if the editor never opened, the
        // expectations in the handler would not run and the test would pass without having checked
        // anything.
        bool visto = false;
        finance::TF_Titulo_Receber_Novo_Detalhe* editor = nullptr;
        noEditor([&](finance::TF_Titulo_Receber_Novo_Detalhe& e) {
            visto = true;
            editor = &e;
            EXPECT_EQ(e.Registro->Q_Titulo_Receber->fieldByName(QStringLiteral("CHAVE")).asInteger(), 11751);
            EXPECT_EQ(editaveis(&e, e.B_Sair), QStringList());
            EXPECT_TRUE(e.B_Sair->enabled());
            EXPECT_FALSE(e.Novo1->visible());
            EXPECT_FALSE(e.Grava1->visible());
            // the tool bar shows "Novo" and "Grava" as that menu: hidden too, not merely disabled
            EXPECT_FALSE(e.B_Novo->visible());
            EXPECT_FALSE(e.B_Grava->visible());
            EXPECT_FALSE(e.b_parcela->visible());
            EXPECT_TRUE(e.rgOrigem->readOnly());
            // the save command and its menu item do nothing
            e.Grava1->click();
            e.B_Grava->click();
            EXPECT_FALSE(e.modalEnded());
            // a page change sets the controls by the title again (the local company's search came back)
            for (int i = e.PageControl1->pageCount() - 1; i >= 0; --i) {
                // A page whose tab is hidden cannot be reached by the user, so it is not selected.
                if (!e.PageControl1->page(i)->tabVisible())
                    continue;
                ui::testing::selectPage(e.PageControl1->page(i));
                EXPECT_EQ(editaveis(&e, e.B_Sair), QStringList()) << e.PageControl1->page(i)->caption().toStdString();
            }
            // a value that still reaches the row is neither asked about nor saved on leaving
            e.Registro->Q_Titulo_Receber->edit();
            set(*e.Registro->Q_Titulo_Receber, "CODIGO_EMPRESA_LOCAL", 2);
            ui::testing::click(e.B_Sair); // an unasked question fails the test
        });
        ui::testing::click(w->b_titulo);
        EXPECT_TRUE(visto);
        // Read from the table after the editor has closed. Had the edit to company 2 been saved,
        // this would give 100.00/2.
        EXPECT_EQ(value(QStringLiteral("SELECT valor || '/' || codigo_empresa_local FROM talmo_fin.titulo_receber"
                                       " WHERE sequencial_titulo_receber = 11751")),
                  QStringLiteral("100.00/1"));
        // the pop-up's item does the same; its order item has no action
        EXPECT_FALSE(w->Pedido1->enabled());
        // The menu item opens the editor a second time, so another handler is registered, which
        // only has to leave it.
        noEditor([&](finance::TF_Titulo_Receber_Novo_Detalhe& e) { ui::testing::click(e.B_Sair); });
        w->TituloReceber1->click();
    }
}

TEST_F(DevolucaoDetalheTest, TheRegistersReadOnlyChangeLeavesTheInstructionDeleteDisabled)
{
    ui::FormPtr<finance::TF_Titulo_Receber_Novo> r = novoRegistro();
    // Qualified because the suite's own abre hides the base class function of the same name, which
    // opens the register instead of the details form.
    TitulosTest::abre(*r, 1, 11751, "S", "S", "S");
    // Kept outside the handler so that the same editor can be examined again once it has closed.
    finance::TF_Titulo_Receber_Novo_Detalhe* e = r->F_Detalhe;
    bool visto = false;
    noEditor([&](finance::TF_Titulo_Receber_Novo_Detalhe& editor) {
        visto = true;
        // With instructions present, the disabled delete button below can only come from the
        // read-only state, not from an empty list.
        EXPECT_EQ(editor.Q_Instrucao->recordCount(), 2) << "instructions without remittance could be deleted";
        EXPECT_FALSE(editor.b_del_instrucao->enabled());
        EXPECT_TRUE(editor.B_Sair->enabled());
        ui::testing::click(editor.B_Sair);
    });
    r->visualiza();
    ASSERT_TRUE(visto);
    EXPECT_FALSE(e->b_del_instrucao->enabled()) << "after the editor closed";
    EXPECT_FALSE(e->ExcluiInstrucao1->enabled());
}

TEST_F(DevolucaoDetalheTest, TheOrderEntrysReturnCommandOpensItInHistoryMode)
{
    // Goes through the creation object instead of abre, with the title before the order, to check
    // that it sets the mode and both keys by itself.
    ui::FormPtr<ui::Form> f(finance::devolucaoDetalheCreation().create(nullptr, 11751, 11750));
    auto* w = dynamic_cast<DetalheDevolucao*>(f.get());
    // Stops the test here, since the lines below dereference the result of the cast.
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->titulo_historico);
    w->show();
    EXPECT_EQ(cabecalho(*w), (QStringList{"11750", "5001, 5003", "T-11751", "00008001 - AGENTE ATIVO"}));
    EXPECT_EQ(w->dbgItens->rowCount(), 2);
    EXPECT_FALSE(w->b_pedido->enabled());
}

TEST_F(DevolucaoDetalheTest, TheOrderOpensReadOnlyInTheOrderEntryAndClosingItChangesNothing)
{
    // Sums up the order's items as count and total quantity, here 3 items adding up to 10 + 5 + 3
    // = 18, so an added, removed or altered quantity shows. Without coalesce, an order left with
    // no items would give a null sum and turn the whole text null.
    const auto itens = [] {
        return value(QStringLiteral("SELECT count(*) || ':' || coalesce(sum(quantidade), 0) FROM talmo_ven.item_pedido"
                                    " WHERE sequencial_pedido = 11750"));
    };
    const QString antes = itens();
    // No order is passed, so the one opened below is reached through the title's link.
    ui::FormPtr<DetalheDevolucao> w = abre(false, 11751);
    ASSERT_TRUE(w->b_pedido->enabled());
    bool visto = false;
    session->modal.once<finance::TF_DevolucaoDigitacaoPedido>([&](finance::TF_DevolucaoDigitacaoPedido& e) {
        visto = true;
        EXPECT_EQ(e.pedido().fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).asInteger(), 11750);
        EXPECT_FALSE(e.B_Grava->enabled());
        EXPECT_FALSE(e.B_Novo->enabled());
        EXPECT_TRUE(e.B_Sair->enabled());
        EXPECT_TRUE(e.lkEmpresa->edit()->readOnly());
        // All three items are expected, including MOELA, which the details form leaves out for
        // having no discount.
        EXPECT_EQ(e.Q_Item_Pedido->recordCount(), 3) << "the order's items";
        EXPECT_FALSE(e.grdItens->editing());
        EXPECT_FALSE(e.btnExcluiItem->enabled());
        EXPECT_FALSE(e.btnAdicionaItens->enabled());
        EXPECT_TRUE(e.grdItens->readOnly());
        ui::testing::click(e.B_Sair);
    });
    ui::testing::click(w->b_pedido);
    EXPECT_TRUE(visto);
    EXPECT_EQ(finance::F_DevolucaoMercadoriaAssistente, nullptr) << "the wizard is released and its global emptied";
    EXPECT_EQ(itens(), antes);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_ven.pedido WHERE sequencial_pedido = 11750")), QStringLiteral("1"));
    // a title without order has none to show; an order the entry cannot list is not begun anew
    struct Caso {
        double titulo;
        const char* mensagem;
    };
    // Title 11752 has no link to an order. Title 11761 leads to order 11760, which exists but has
    // neither payment terms nor price table, so the entry does not find it.
    for (const Caso& c : {Caso{11752, "O título não tem pedido."}, Caso{11761, "Pedido não encontrado."}}) {
        SCOPED_TRACE(c.titulo);
        ui::FormPtr<DetalheDevolucao> outro = abre(false, c.titulo);
        // The answer is queued before the click because the message appears while the click is
        // being handled.
        session->dialogs.answer(ui::mrOk, QString::fromUtf8(c.mensagem));
        ui::testing::click(outro->b_pedido);
        EXPECT_EQ(finance::F_DevolucaoMercadoriaAssistente, nullptr);
    }
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_ven.pedido WHERE sequencial_pedido >= 900000")), QStringLiteral("0"));
}

} // namespace
