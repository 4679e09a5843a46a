/*
 * Drives the return wizard through simulated typing and clicks and checks the pages it reaches,
 * the state of its buttons and the rows it writes. A test sets kind, extent and items on the host,
 * opens the wizard, confirms a reason on page 6, runs the update on page 0 and goes on from there;
 * each step enables the next button of its page, so the order matters. Answers to dialogs and
 * handlers for modal windows are queued before the click that brings them up. The wizard works in
 * one transaction: conn sees its uncommitted rows, while value() sees committed ones, and the
 * difference proves that nothing is saved before the conclusion.
 */
#include "finance/receivable/tf_devolucao_mercadoria_assistente.h"
#include "finance/api/titulo_pagar_devolucao.h"
#include "finance/receivable/tf_devolucao_digitacao_pedido.h"
#include "finance/receivable/tf_instrucao_titulo.h"
#include "finance/receivable/tf_recebimento_titulo.h"
#include "platform/db/database.h"
#include "platform/db/params.h"
#include "platform/ui/button.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/page_control.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/finance/finance_fixture.h"
#include "tests/finance/support/devolucao_host_teste.h"

namespace {

using Assistente = finance::TF_DevolucaoMercadoriaAssistente;
using Instrucoes = finance::TF_Instrucao_Titulo;
using Liquidacao = finance::TF_Recebimento_Titulo;

// The returned order 9601 has invoice 9602. Order 9611 with invoice 9612 groups it: distribution
// 961 belongs to 9611 and lists 9601 as its item.
constexpr qint64 kPedido = 9601, kNota = 9602, kPedidoAgrupador = 9611, kNotaAgrupadora = 9612, kMotivo = 96;

// Lists the titles of one order that are not settled yet, reached through the relation table. The
// wizard binds the order, so a grouped return lists the titles of 9611 instead of those of 9601.
// The quoted alias "Chave" is the column the tests read from the grid.
const QString kSqlTitulos = QStringLiteral(
    "SELECT T.SEQUENCIAL_TITULO_RECEBER \"Chave\", T.NUMERO_TITULO \"Numero\", T.CODIGO_EMPRESA \"Codigo Empresa\",\n"
    "       '10' \"Especie\", 'X' \"Favorecido\", T.DATA_VENCIMENTO \"Vencimento\", T.VALOR \"Valor\",\n"
    "       T.ABATIMENTO, T.NUMERO_TITULO_BANCO, PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER) VALOR_ABERTO\n"
    "  FROM TALMO_FIN.TITULO_RECEBER T\n"
    "  JOIN TALMO_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"
    " WHERE R.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND T.DATA_BAIXA IS NULL");

// The orders and registers are seeded once, and SetUp brings back whatever a return can change.
// The helpers below cover the steps shared by the tests, up to the update on page 0.
class DevolucaoAssistenteTest : public TitulosTest {
protected:
    static void SetUpTestSuite()
    {
        static bool pronto = false;
        // Each instruction has its own code, so the code preset in a window tells which company
        // parameter was taken. The two categories differ in their operation: 'B' is the one with
        // which a return of kind 4 ends right after the update.
        TitulosTest::SetUpTestSuite(pronto, QStringLiteral(R"SQL(
INSERT INTO talmo_fin.instrucao_cobranca (codigo_instrucao_cobranca, descricao) VALUES
  (71, 'ABATIMENTO PARCIAL'), (72, 'DEVOLUCAO INTEGRAL'), (73, 'BONIFICACAO'), (74, 'CLASSIFICACAO'),
  (75, 'OUTRA VENDA');
INSERT INTO talmo_ven.categoria_pedido (sequencial_categoria_pedido, descricao, operacao) VALUES
  (961, 'VENDA', 'V'), (962, 'BONIFICACAO', 'B');
INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade, codigo_representante, categoria)
  VALUES (9601, 1, 9601, 201, 8001, 961), (9611, 1, 9611, 201, 8001, 961);
INSERT INTO talmo_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade) VALUES
  (96011, 9601, 501, 10), (96012, 9601, 502, 4);
INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, sequencial_pedido) VALUES
  (9602, 1, 9602, 9601), (9612, 1, 9612, 9611);
INSERT INTO talmo_ven.distribuicao_pedido (sequencial_distribuicao_pedido, sequencial_pedido) VALUES (961, 9611);
INSERT INTO talmo_ven.item_distribuicao_pedido (sequencial_item_distribuicao, sequencial_distribuicao_pedido,
  sequencial_pedido) VALUES (9611, 961, 9601);
)SQL"));
    }

    void SetUp() override
    {
        TitulosTest::SetUp();
        // Dependent rows are deleted before the returns they belong to. The reason may still be
        // there, hence ON CONFLICT DO NOTHING. The category is set back because one test switches
        // it to 962, and the title relations go because they are inserted again with the same
        // keys.
        exec(QStringLiteral("DELETE FROM talmo_ven.devolucao_pedido_pagar; DELETE FROM talmo_ven.devolucao_pedido_instrucao;"
                            "DELETE FROM talmo_ven.devolucao_pedido;"
                            "INSERT INTO talmo_ven.motivo_devolucao_venda (codigo_motivo_devolucao_venda, descricao,"
                            " quebra_peso, confirmar_motivo, ativo) VALUES (96, 'AVARIA NO TRANSPORTE', 0, 0, 1)"
                            " ON CONFLICT DO NOTHING;"
                            "UPDATE talmo_ven.item_pedido SET quantidade_devolvida = NULL, desconto_devolucao = NULL;"
                            "UPDATE talmo_ven.pedido SET categoria = 961 WHERE sequencial_pedido = 9601;"
                            "DELETE FROM talmo_fin.relacionamento_titulo_receber WHERE sequencial_pedido IN (9601, 9611)"));
        // open titles of the returned order (9651) and of its grouping order (9661)
        addTitulo(9651, {{QStringLiteral("numero_titulo"), QStringLiteral("'DEV-9651'")}});
        addTitulo(9661, {{QStringLiteral("numero_titulo"), QStringLiteral("'AGR-9661'")}});
        // Title 9651 is tied to the returned order and 9661 to the grouping one, so the key found
        // in a grid shows which of the two orders was searched.
        exec(QStringLiteral("INSERT INTO talmo_fin.relacionamento_titulo_receber (id_relacionamento_titulo_receb,"
                            " sequencial_titulo_receber, sequencial_pedido) VALUES (96510, 9651, 9601), (96610, 9661, 9611)"));
        host.pedidoDevolvido = kPedido;
        host.notaDevolvida = kNota;
        host.cliente = fin::kCliente;
        host.sqlTitulos = kSqlTitulos;
        // Part of each item is returned: 3 of 10 with a discount of 1.5, and 1 of 4 without one.
        // After the update the items read 501:3.000:1.50 and 502:1.000:0.00.
        host.adicionaItem(501, 3, 1.5);
        host.adicionaItem(502, 1, 0);
        // By position: 71 for a partial return, 72 for a full one, 73 for kinds 3 and 4, and 74
        // for weight loss and kind 6, as the preset test expects them.
        host.defineParametros(71, 72, 73, 74, 75);
    }

    void TearDown() override
    {
        // the reason and the returns are this suite's own (the reasons' register empties its table)
        exec(QStringLiteral("DELETE FROM talmo_ven.devolucao_pedido_pagar; DELETE FROM talmo_ven.devolucao_pedido;"
                            "DELETE FROM talmo_ven.motivo_devolucao_venda WHERE codigo_motivo_devolucao_venda = 96"));
        TitulosTest::TearDown();
    }

    // Kind, extent and the other host values must be set before this call, since the wizard picks
    // its first page and begins its transaction while it opens.
    ui::FormPtr<Assistente> abre()
    {
        ui::FormPtr<Assistente> w(ui::createForm<Assistente>(nullptr, host));
        w->show();
        return w;
    }

    // Page 6 with a valid reason, then its "&Avançar>".
    // The reason typed and confirmed with Enter.
    static void digitaMotivo(Assistente& w, const QString& codigo)
    {
        // Enter is what runs the check of the code. The page is not left here, so refused codes
        // can be tried one after the other.
        ui::testing::typeText(w.edtMotivo, codigo);
        ui::testing::pressKey(ui::VK_RETURN, 0, w.edtMotivo);
    }
    // Which page follows depends on the kind: mostly 0, but kind 5 stays on page 6 and kind 8 goes
    // to page 10.
    static void motivo(Assistente& w)
    {
        digitaMotivo(w, QString::number(kMotivo));
        ui::testing::click(w.paginas[6].proximo);
    }
    // "&Atualiza Pedido Devolvido" answered Yes.
    void atualiza(Assistente& w)
    {
        // The second answer belongs to a successful update. A test that expects the update to fail
        // queues the first one alone, or the second would remain unanswered.
        session->dialogs.answer(ui::mrYes, QStringLiteral("Confirma atualização do pedido?"));
        session->dialogs.answer(ui::mrOk, QStringLiteral("Processamento Concluído!"));
        ui::testing::click(w.btnAtualizaPedido);
    }
    // Committed returns as order:invoice:reason:letter, for example 9601:9602:96:D. The result is
    // empty as long as the return is still inside the wizard's transaction.
    static QString devolucoes()
    {
        return value(QStringLiteral("SELECT string_agg(sequencial_pedido || ':' || coalesce(sequencial_nota_saida::text, '-') || ':'"
                                    " || codigo_motivo_devolucao || ':' || tipo_devolucao, ',' ORDER BY id_devolucao_pedido)"
                                    " FROM talmo_ven.devolucao_pedido"));
    }
    // Committed quantity and discount for each product of the returned order. A column that is
    // still NULL shows as "-", so an untouched order reads 501:-:-,502:-:-.
    static QString itensDevolvidos()
    {
        return value(QStringLiteral("SELECT string_agg(sequencial_produto || ':' || coalesce(quantidade_devolvida::text, '-') || ':'"
                                    " || coalesce(desconto_devolucao::text, '-'), ',' ORDER BY sequencial_produto)"
                                    " FROM talmo_ven.item_pedido WHERE sequencial_pedido = 9601"));
    }

    // Passed to each wizard a test opens. Tests read the outcome from it (concluido, removidos,
    // idDevolucao) as well as setting the input on it.
    tests::DevolucaoHostTeste host;
};

// The state right after opening, before the user has done anything, and then the check of the
// reason, whose success is what enables the first next button.
TEST_F(DevolucaoAssistenteTest, TheWindowItsStartAndTheReasonCheck)
{
    ui::FormPtr<Assistente> w = abre();
    EXPECT_EQ(w->caption(), QStringLiteral("Assistente - Devolução Mercadoria"));
    EXPECT_EQ(finance::F_DevolucaoMercadoriaAssistente, w.get());
    // The tests use the page indexes 0 to 11 directly, so adding or reordering pages breaks them.
    EXPECT_EQ(w->Notebook1->pageCount(), 12);
    EXPECT_EQ(w->paginaAtual(), 6);
    EXPECT_EQ(host.aberto, 1);
    EXPECT_FALSE(w->paginas[6].proximo->enabled());
    EXPECT_FALSE(w->paginas[0].voltar->enabled());
    EXPECT_TRUE(db::Database::byName(QStringLiteral("Data_Base")).inTransaction()) << "the return's transaction";
    // no code, and a code that names no reason, are refused alike
    for (const char* codigo : {"0", "9999"}) {
        SCOPED_TRACE(codigo);
        // The space at the end is part of the message. After a refusal the caption returns to "-"
        // and next stays disabled, yet a valid code is still accepted afterwards.
        session->dialogs.answer(ui::mrOk, QStringLiteral("É necessário informar o motivo da Devolução! "));
        digitaMotivo(*w, QLatin1String(codigo));
        EXPECT_FALSE(w->paginas[6].proximo->enabled());
        EXPECT_EQ(w->lblMotivo->caption(), QStringLiteral("-"));
    }
    digitaMotivo(*w, QString::number(kMotivo));
    EXPECT_EQ(w->lblMotivo->caption(), QStringLiteral("AVARIA NO TRANSPORTE"));
    EXPECT_TRUE(w->paginas[6].proximo->enabled());
}

// Walks each kind to its second page. An expected page equal to the previous one means that the
// wizard stops there: kind 5 remains on page 6 and kind 8 ends up on page 10.
TEST_F(DevolucaoAssistenteTest, ThePageAfterTheReasonAndAfterTheUpdateByKind)
{
    struct Caso {
        int tipo;
        int extensao;
        int categoria;    // of the returned order
        int depoisMotivo; // page after page 6's next
        int depoisPedido; // page after page 0's next (-1: concluded)
    };
    // The two rows of kind 4 differ in the category alone. With 961 page 0 leads to the
    // instruction page, with 962 its next concludes the return at once.
    for (const Caso& c : {Caso{0, 0, 961, 0, 1}, Caso{0, 1, 961, 0, 1}, Caso{1, 0, 961, 0, 4}, Caso{3, 0, 961, 0, 1},
                          Caso{4, 0, 961, 0, 1}, Caso{4, 0, 962, 0, -1}, Caso{6, 0, 961, 0, 9}, Caso{5, 0, 961, 6, 6},
                          Caso{8, 0, 961, 10, 10}}) {
        SCOPED_TRACE(testing::Message() << "kind " << c.tipo << " extent " << c.extensao << " category " << c.categoria);
        exec(QStringLiteral("UPDATE talmo_ven.pedido SET categoria = %1 WHERE sequencial_pedido = 9601").arg(c.categoria));
        host.tipo_ = c.tipo;
        host.extensao_ = c.extensao;
        host.concluido = false;
        ui::FormPtr<Assistente> w = abre();
        motivo(*w);
        EXPECT_EQ(w->paginaAtual(), c.depoisMotivo);
        if (c.depoisMotivo == 0) {
            EXPECT_TRUE(w->paginas[0].voltar->enabled());
            EXPECT_FALSE(w->paginas[0].proximo->enabled()) << "next waits for the update";
            atualiza(*w);
            EXPECT_FALSE(w->paginas[0].voltar->enabled());
            EXPECT_FALSE(w->btnAtualizaPedido->enabled());
            ui::testing::click(w->paginas[0].proximo);
            // The value -1 has to be sorted out before the other branch, which uses the number as
            // an index into the pages.
            if (c.depoisPedido < 0) {
                EXPECT_TRUE(host.concluido) << "a bonus order's return ends here";
                EXPECT_EQ(devolucoes(), QStringLiteral("9601:9602:96:B")) << "committed";
            } else {
                EXPECT_EQ(w->paginaAtual(), c.depoisPedido);
                // Holds for pages 1, 4 and 9 alike: the page is entered with next disabled until
                // an instruction, a title or an order entry has been dealt with.
                EXPECT_FALSE(w->paginas[std::size_t(c.depoisPedido)].proximo->enabled()) << "waits for its page's action";
                session->dialogs.answer(ui::mrYes, QStringLiteral("Todo processo já realizado será desfeito!"));
                ui::testing::click(w->paginas[std::size_t(c.depoisPedido)].cancelar);
            }
        } else if (c.depoisMotivo == 6) {
            // Still on page 6, before the update has recorded anything, so no answer is queued for
            // this cancel.
            ui::testing::click(w->paginas[6].cancelar); // without question
        } else {
            session->dialogs.answer(ui::mrYes, QStringLiteral("Todo processo já realizado será desfeito!"));
            ui::testing::click(w->paginas[10].cancelar);
        }
        EXPECT_EQ(host.itens.recordCount(), c.depoisPedido < 0 ? 2 : 0) << "a cancelled return's items go back";
        // A concluded round leaves its 2 items in the table and a cancelled one leaves none.
        // Emptying first gives each round the same two items.
        host.itens.emptyTable();
        host.adicionaItem(501, 3, 1.5);
        host.adicionaItem(502, 1, 0);
        // Removes the row committed by the round that concludes. For the cancelled rounds there is
        // nothing to delete.
        exec(QStringLiteral("DELETE FROM talmo_ven.devolucao_pedido"));
    }
}

// This kind passes over the reason and the update. Its first page is also its last, so there is no
// way back and next already reads "&Concluir".
TEST_F(DevolucaoAssistenteTest, KindTwoStartsOnTheInstructionPage)
{
    host.tipo_ = 2;
    ui::FormPtr<Assistente> w = abre();
    EXPECT_EQ(w->paginaAtual(), 5);
    EXPECT_FALSE(w->paginas[5].voltar->enabled());
    EXPECT_EQ(w->paginas[5].proximo->caption(), QStringLiteral("&Concluir"));
    EXPECT_FALSE(w->paginas[5].proximo->enabled());
}

// Takes kind 1 along 6, 0, 4, 8, 11 and 1, and checks the way back from 11 to 8 and from 1 to 11.
TEST_F(DevolucaoAssistenteTest, RefeituringGoesThroughTheOrderAndTheBoxesToTheChoice)
{
    host.tipo_ = 1;
    ui::FormPtr<Assistente> w = abre();
    motivo(*w);
    atualiza(*w);
    ui::testing::click(w->paginas[0].proximo);
    ASSERT_EQ(w->paginaAtual(), 4);
    // the order entry opens on a new order of the wizard's; left without saving
    bool entrada = false;
    // The entry window edits the wizard's own order dataset, already in insert state, and not a
    // copy. Closing it therefore asks about the pending record, and No discards it.
    session->modal.once<finance::TF_DevolucaoDigitacaoPedido>([&](finance::TF_DevolucaoDigitacaoPedido& f) {
        entrada = f.MainTable == w->Q_Pedido && w->Q_Pedido->state() == db::DatasetState::Insert;
        session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados. Deseja gravar o registro?"));
        f.close();
    });
    ui::testing::click(w->btnGerarPedido);
    EXPECT_TRUE(entrada);
    EXPECT_FALSE(w->paginas[4].voltar->enabled());
    // Next works here even though no order was saved: opening the entry window once is enough to
    // enable it.
    ui::testing::click(w->paginas[4].proximo);
    EXPECT_EQ(w->paginaAtual(), 8);
    EXPECT_FALSE(w->btnExportacaoManual->visible()) << "only with CALCULO_FATURAMENTO METODO_E";
    ui::testing::click(w->paginas[8].proximo);
    EXPECT_EQ(w->paginaAtual(), 11);
    ui::testing::click(w->paginas[11].voltar);
    EXPECT_EQ(w->paginaAtual(), 8);
    ui::testing::click(w->paginas[8].proximo);
    // The choice is left as it opens, which leads to the instruction page. Another test selects
    // index 1 for the refund title instead.
    ui::testing::click(w->paginas[11].proximo); // "Instrução"
    EXPECT_EQ(w->paginaAtual(), 1);
    EXPECT_EQ(w->paginas[1].proximo->caption(), QStringLiteral("&Concluir"));
    EXPECT_FALSE(w->paginas[1].proximo->enabled());
    ui::testing::click(w->paginas[1].voltar);
    EXPECT_EQ(w->paginaAtual(), 11) << "kind 1 goes back to the choice";
}

// Checks the row and the item values written by the update, first inside the transaction and then
// after the conclusion.
TEST_F(DevolucaoAssistenteTest, TheUpdateRecordsTheReturnAndEachItem)
{
    struct Caso {
        int tipo;
        bool quebra;
        double agrupado;
        const char* devolucao;
    };
    // The last letter follows the kind: D for 0 and 6, B for 3, R for 1. Weight loss turns it into
    // Q for kinds 0 and 3. For a grouped order the invoice becomes 9612, while the order recorded
    // remains 9601.
    for (const Caso& c : {Caso{0, false, 0, "9601:9602:96:D"}, Caso{0, true, 0, "9601:9602:96:Q"},
                          Caso{3, true, 0, "9601:9602:96:Q"}, Caso{3, false, 0, "9601:9602:96:B"},
                          Caso{1, false, 0, "9601:9602:96:R"}, Caso{6, false, 1, "9601:9612:96:D"}}) {
        SCOPED_TRACE(testing::Message() << "kind " << c.tipo << " weight loss " << c.quebra << " grouped " << c.agrupado);
        host.tipo_ = c.tipo;
        host.quebraPeso_ = c.quebra;
        host.agrupado = c.agrupado;
        ui::FormPtr<Assistente> w = abre();
        motivo(*w);
        atualiza(*w);
        EXPECT_TRUE(w->atualiza_item);
        EXPECT_GT(host.idDevolucao, 0);
        EXPECT_EQ(devolucoes(), QString()) << "nothing committed before the conclusion";
        // Read on conn, which sees the uncommitted values, right after value() has shown that no
        // return is committed.
        EXPECT_EQ(conn->exec(QStringLiteral("SELECT string_agg(sequencial_produto || ':' || quantidade_devolvida || ':'"
                                            " || desconto_devolucao, ',' ORDER BY 1) FROM talmo_ven.item_pedido"
                                            " WHERE sequencial_pedido = 9601"))
                      .value(0, 0)
                      .toString(),
                  QStringLiteral("501:3.000:1.50,502:1.000:0.00"));
        ui::testing::click(w->paginas[0].proximo);
        // the finishing button of page 1 or 9, as after an instruction
        ui::Button* fim = w->paginas[std::size_t(w->paginaAtual())].proximo;
        // Enabled by hand in place of opening the instruction window, as this test is concerned
        // with the recorded rows and not with the page's own action.
        fim->setEnabled(true);
        ui::testing::click(fim);
        // Kind 1 does not conclude with this click, since page 4 leads on to the boxes. The round
        // is cancelled instead, which empties the items, so they are entered again for the round
        // of kind 6.
        if (c.tipo == 1) {
            session->dialogs.answer(ui::mrYes, QStringLiteral("Todo processo já realizado será desfeito!"));
            ui::testing::click(w->paginas[4].cancelar);
            EXPECT_EQ(devolucoes(), QString());
            host.adicionaItem(501, 3, 1.5);
            host.adicionaItem(502, 1, 0);
        } else {
            EXPECT_TRUE(host.concluido);
            EXPECT_EQ(devolucoes(), QLatin1String(c.devolucao));
            EXPECT_EQ(itensDevolvidos(), QStringLiteral("501:3.000:1.50,502:1.000:0.00"));
        }
        EXPECT_FALSE(db::Database::byName(QStringLiteral("Data_Base")).inTransaction());
        // A concluded round has committed its return and the item values. Without this the next
        // round would find them already there when it checks that nothing is committed.
        exec(QStringLiteral("DELETE FROM talmo_ven.devolucao_pedido;"
                            "UPDATE talmo_ven.item_pedido SET quantidade_devolvida = NULL, desconto_devolucao = NULL"));
    }
}

// Covers the two ways an update can come to nothing, a refused question and an error of the
// server, and then the retry. In both cases page 0 must stay usable.
TEST_F(DevolucaoAssistenteTest, NoToTheUpdateAndAFailingUpdateKeepPageZero)
{
    ui::FormPtr<Assistente> w = abre();
    motivo(*w);
    session->dialogs.answer(ui::mrNo, QStringLiteral("Confirma atualização do pedido?"));
    ui::testing::click(w->btnAtualizaPedido);
    EXPECT_TRUE(w->btnAtualizaPedido->enabled());
    EXPECT_FALSE(w->paginas[0].proximo->enabled());

    // an item the returned order does not have: the server refuses it and says why
    host.adicionaItem(599, 1, 0);
    // No answer for the closing message is queued, because the error comes before it.
    session->dialogs.answer(ui::mrYes, QStringLiteral("Confirma atualização do pedido?"));
    session->errorsExpected = true;
    ui::testing::click(w->btnAtualizaPedido);
    ASSERT_EQ(session->errors.size(), 1);
    EXPECT_TRUE(session->errors.first().contains(QStringLiteral("Produto 599 não pertence ao pedido 9601"))) << session->errors.first().toStdString();
    EXPECT_EQ(w->paginaAtual(), 0);
    EXPECT_FALSE(w->atualiza_item);
    EXPECT_FALSE(w->paginas[0].proximo->enabled());
    EXPECT_TRUE(w->paginas[0].voltar->enabled());
    EXPECT_TRUE(w->btnAtualizaPedido->enabled());
    ASSERT_TRUE(db::Database::byName(QStringLiteral("Data_Base")).inTransaction()) << "the return goes on";
    // Counted on conn, which would show an uncommitted row as well. The failed update must take
    // back its own writes while the surrounding transaction stays open.
    EXPECT_EQ(conn->exec(QStringLiteral("SELECT count(*) FROM talmo_ven.devolucao_pedido")).value(0, 0).toInt(), 0)
        << "the failed try left nothing";

    // the item taken out, the retry goes through
    host.itens.last();
    host.itens.del();
    atualiza(*w);
    EXPECT_TRUE(w->paginas[0].proximo->enabled());
    // Exactly one row: the retry must not add to anything the failed attempt had begun.
    EXPECT_EQ(conn->exec(QStringLiteral("SELECT count(*) FROM talmo_ven.devolucao_pedido")).value(0, 0).toInt(), 1);
}

// Checks the preset code and the listed titles for each kind, then leaves the window without
// running the instruction.
TEST_F(DevolucaoAssistenteTest, TheInstructionWindowPresetByKind)
{
    struct Caso {
        int tipo;
        int extensao;
        bool quebra;
        double agrupado;
        const char* instrucao;
        QList<qint64> titulos;
    };
    // For kind 0 the extent chooses between 71 and 72, but weight loss overrides it with 74. The
    // row of kind 4 is grouped, so it lists title 9661 of the grouping order rather than 9651.
    for (const Caso& c : {Caso{0, 0, false, 0, "71", {9651}}, Caso{0, 1, false, 0, "72", {9651}},
                          Caso{0, 0, true, 0, "74", {9651}}, Caso{3, 0, false, 0, "73", {9651}},
                          Caso{4, 0, false, 1, "73", {9661}}, Caso{6, 0, false, 0, "74", {9651}}}) {
        SCOPED_TRACE(testing::Message() << "kind " << c.tipo << " extent " << c.extensao << " weight loss " << c.quebra);
        host.tipo_ = c.tipo;
        host.extensao_ = c.extensao;
        host.quebraPeso_ = c.quebra;
        host.agrupado = c.agrupado;
        ui::FormPtr<Assistente> w = abre();
        motivo(*w);
        atualiza(*w);
        ui::testing::click(w->paginas[0].proximo);
        const int pagina = w->paginaAtual();
        ui::Button* instrucao = pagina == 9 ? w->btnInstrucao9 : w->btnInstrucao1;
        session->modal.once<Instrucoes>([&](Instrucoes& f) {
            EXPECT_TRUE(f.devolucao);
            EXPECT_EQ(f.Edit_Instrucao->text(), QLatin1String(c.instrucao));
            EXPECT_FALSE(f.lblInstrucao->caption().isEmpty());
            EXPECT_EQ(chavesGrade(*f.DBGrid1, QStringLiteral("Chave")), c.titulos);
            // The search and selection buttons are locked because the wizard has already filled
            // the list with the titles of the return.
            EXPECT_FALSE(f.B_Pesquisa->enabled());
            EXPECT_FALSE(f.b_seleciona->enabled());
            f.close();
        });
        ui::testing::click(instrucao);
        // Visiting the window is enough to allow the conclusion, and it also closes the way back,
        // even when no title was processed.
        EXPECT_TRUE(w->paginas[std::size_t(pagina)].proximo->enabled());
        EXPECT_FALSE(w->paginas[std::size_t(pagina)].voltar->enabled());
        if (pagina == 9)
            EXPECT_FALSE(w->btnTituloPagar9->enabled()) << "an instruction excludes the refund title";
        session->dialogs.answer(ui::mrYes, QStringLiteral("Todo processo já realizado será desfeito!"));
        ui::testing::click(w->paginas[std::size_t(pagina)].cancelar);
        host.adicionaItem(501, 3, 1.5);
        host.adicionaItem(502, 1, 0);
    }
}

// The settlement window must open with customer, date and type already filled in and with those
// fields locked.
TEST_F(DevolucaoAssistenteTest, TheSettlementWindowPresetAndLocked)
{
    host.tipo_ = 0;
    host.extensao_ = 1;
    ui::FormPtr<Assistente> w = abre();
    motivo(*w);
    atualiza(*w);
    // the full-return path: page 0 → 1 is the partial one; the integral instruction page comes from page 8
    w->Notebook1->setActivePageIndex(3);
    session->modal.once<Liquidacao>([&](Liquidacao& f) {
        EXPECT_TRUE(f.devolucao);
        EXPECT_TRUE(f.devolucao_integral);
        EXPECT_EQ(f.ComboBox1->itemIndex(), 2);
        EXPECT_EQ(f.Edit2->text(), QString::number(fin::kCliente));
        EXPECT_EQ(f.lblNomeCliente->caption(), QStringLiteral("FRIGORIFICO BOA CARNE S/A"));
        EXPECT_EQ(f.DataBase->date(), QDate::currentDate());
        // The controls have different classes, so the list names the base pointer type explicitly;
        // it could not be deduced from the elements.
        for (ui::Control* c : std::initializer_list<ui::Control*>{f.DBLookupComboBox1, f.DBLookupComboBox2, f.DataBase,
                                                                  f.ComboBox1, f.Edit2, f.Edit_Mes, f.b_cliente})
            EXPECT_FALSE(c->enabled()) << c->name().toStdString();
        f.close();
    });
    ui::testing::click(w->btnBaixaTitulo);
    EXPECT_FALSE(w->paginas[3].voltar->enabled());
    EXPECT_TRUE(w->paginas[3].proximo->enabled());
}

// Runs both endings after the same steps and compares the host, the transaction and the committed
// rows.
TEST_F(DevolucaoAssistenteTest, CancelUndoesEverythingAndConcludeCommitsIt)
{
    struct Caso {
        bool conclui;
        const char* devolucoes;
    };
    for (const Caso& c : {Caso{false, ""}, Caso{true, "9601:9602:96:D"}}) {
        SCOPED_TRACE(c.conclui ? "Concluir" : "Cancelar");
        // The items are rebuilt at the start of the round, as the cancel in the first one empties
        // them. The counter is reset along with them because the cancel is expected to report
        // exactly 2 removals.
        host.itens.emptyTable();
        host.adicionaItem(501, 3, 1.5);
        host.adicionaItem(502, 1, 0);
        host.removidos = 0;
        ui::FormPtr<Assistente> w = abre();
        motivo(*w);
        atualiza(*w);
        ui::testing::click(w->paginas[0].proximo);
        // The window is opened and closed for its effect on page 1, where it enables the
        // concluding button.
        session->modal.once<Instrucoes>([&](Instrucoes& f) { f.close(); });
        ui::testing::click(w->btnInstrucao1);
        if (c.conclui) {
            ui::testing::click(w->paginas[1].proximo);
        } else {
            // "No" keeps the wizard on its page
            session->dialogs.answer(ui::mrNo, QStringLiteral("Todo processo já realizado será desfeito!"));
            ui::testing::click(w->paginas[1].cancelar);
            EXPECT_EQ(w->paginaAtual(), 1);
            EXPECT_EQ(host.itens.recordCount(), 2);
            session->dialogs.answer(ui::mrYes, QStringLiteral("Todo processo já realizado será desfeito!"));
            ui::testing::click(w->paginas[1].cancelar);
            EXPECT_EQ(host.itens.recordCount(), 0);
            EXPECT_EQ(host.removidos, 2);
        }
        EXPECT_EQ(host.concluido, c.conclui);
        EXPECT_FALSE(db::Database::byName(QStringLiteral("Data_Base")).inTransaction());
        EXPECT_EQ(devolucoes(), QLatin1String(c.devolucoes));
        EXPECT_EQ(itensDevolvidos(), c.conclui ? QStringLiteral("501:3.000:1.50,502:1.000:0.00")
                                               : QStringLiteral("501:-:-,502:-:-"));
    }
}

} // namespace

namespace {

// Kind 7 calls the payable register's entry straight from page 0's next. The key it returns
// decides whether the wizard can conclude or stays open for another try.
TEST_F(DevolucaoAssistenteTest, TheRefundTitleIsLinkedToTheReturnAndItsButtonsFollowTheOutcome)
{
    // the payable register's entry answers the saved title's key, or 0 when left without saving
    auto& entrada = finance::tituloPagarDevolucaoCreation();
    const auto anterior = entrada.creator();
    struct Caso {
        double chave;
        const char* botao;
        bool voltar;
    };
    // With key 4242 the title is saved, so the button turns into "&Concluir" and back, cancel and
    // update are disabled. With 0 nothing was saved and all three stay available.
    for (const Caso& c : {Caso{4242, "&Concluir", false}, Caso{0, "&Avançar", true}}) {
        SCOPED_TRACE(c.chave);
        QList<double> pedidos;
        // The function refers to variables of this round, so it must not stay installed beyond it.
        // The next round replaces it, and the original is put back after the loop.
        entrada.install([&](ui::Form*, double empresa, double fornecedor, double valor) {
            pedidos << empresa << fornecedor << valor;
            return c.chave;
        });
        host.tipo_ = 7;
        host.fornecedor = 9077;
        host.valorPagar = 45.5;
        host.itens.emptyTable();
        host.adicionaItem(501, 3, 1.5);
        ui::FormPtr<Assistente> w = abre();
        motivo(*w);
        atualiza(*w);
        ui::testing::click(w->paginas[0].proximo);
        // Company, supplier and amount in this order. As the list grows by three with each call,
        // equality also proves that the entry was called once.
        EXPECT_EQ(pedidos, (QList<double>{1, 9077, 45.5}));
        EXPECT_EQ(w->paginaAtual(), 0);
        EXPECT_EQ(w->paginas[0].proximo->caption(), QString::fromUtf8(c.botao));
        EXPECT_TRUE(w->paginas[0].proximo->enabled());
        EXPECT_EQ(w->paginas[0].voltar->enabled(), c.voltar);
        EXPECT_EQ(w->paginas[0].cancelar->enabled(), c.voltar);
        EXPECT_EQ(w->btnAtualizaPedido->enabled(), c.voltar);
        if (c.chave != 0) {
            ui::testing::click(w->paginas[0].proximo); // "&Concluir"
            EXPECT_TRUE(host.concluido);
            // The comparison inside the query yields true when the link carries the id the host
            // received from the update, so the expected text does not depend on a generated
            // number.
            EXPECT_EQ(value(QStringLiteral("SELECT string_agg((id_devolucao_pedido = %1) || ':' || sequencial_titulo_pagar, ',')"
                                           " FROM talmo_ven.devolucao_pedido_pagar")
                                .arg(qint64(host.idDevolucao))),
                      QStringLiteral("true:4242"));
        } else {
            session->dialogs.answer(ui::mrYes, QStringLiteral("Todo processo já realizado será desfeito!"));
            ui::testing::click(w->paginas[0].cancelar);
            EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_ven.devolucao_pedido_pagar")), QStringLiteral("0"));
        }
        exec(QStringLiteral("DELETE FROM talmo_ven.devolucao_pedido_pagar; DELETE FROM talmo_ven.devolucao_pedido"));
    }
    entrada.install(anterior);
}

} // namespace
