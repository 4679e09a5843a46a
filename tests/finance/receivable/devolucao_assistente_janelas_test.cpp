// Windows the return wizard hands over to. The box page: the shipped boxes of the returned order moved to the
// replacement order through the transfer window (all at once after a question naming both orders for a full
// re-invoicing, the window itself otherwise), inside the return's transaction, so that cancelling the wizard
// puts them back. The instruction window when the company names no instruction for the return.
#include "edoc/dialogs/tf_exportacao_produtos_expedidos.h"
#include "finance/api/titulo_pagar_devolucao.h"
#include "finance/receivable/tf_devolucao_mercadoria_assistente.h"
#include "finance/receivable/tf_instrucao_titulo.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/ui/button.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/edit.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/page_control.h"
#include "platform/ui/radio_group.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/finance/finance_fixture.h"
#include "tests/finance/support/devolucao_host_teste.h"
#include <algorithm>

namespace {

using AssistenteCaixas = finance::TF_DevolucaoMercadoriaAssistente;
using edoc::TF_ExportacaoProdutosExpedidos;

// The returned order 9631 (invoiced) with three boxes of two products on its two items; the replacement
// order 9641 of the same customer sells both products.
constexpr qint64 kDevolvido = 9631, kNotaDevolvida = 9632, kReposicao = 9641, kMotivoCaixas = 963;

// The full re-invoicing test compares this text as a whole, so both numbers have to appear bare.
// The wizard holds the replacement order as a double, and a text with 9641.0 or a thousands
// separator would fail.
const QString kPerguntaTodas =
    QStringLiteral("Deseja exportar todas as caixas do pedido origem (9631) para o pedido destino (9641) gerado?");
// A piece of the question is enough here, because a queued answer is matched on part of the
// dialog's text. The failing-move test does the same with the end of the wizard's own question.
const QString kPerguntaJanela = QStringLiteral("Deseja transferir todas caixas e atualizar as quantidades");
const QString kDesfeito = QStringLiteral("Todo processo já realizado será desfeito!");

// Orders, items and products are seeded once for the suite, while the reason, the boxes and
// whatever a return writes are rebuilt around each test. A new test that changes other columns of
// orders 9631 or 9641 has to extend limpa(), or its changes reach the tests that follow.
class DevolucaoJanelasTest : public TitulosTest {
protected:
    static void SetUpTestSuite()
    {
        // Being a static of this function, the flag belongs to this fixture alone and keeps its
        // value between calls, so other fixtures built on TitulosTest do not share it.
        static bool pronto = false;
        // The item quantities (2 and 1) are the same on both orders and equal the number of boxes
        // SetUp puts on each returned item, so a full move fits the replacement order exactly.
        TitulosTest::SetUpTestSuite(pronto, QStringLiteral(R"SQL(
INSERT INTO talmo_ven.produto (sequencial_produto, codigo_produto, descricao, romaneio_composicao) VALUES
  (96501, 96501, 'PEITO DE FRANGO CX 20 KG', 0), (96502, 96502, 'ASA DE FRANGO CX 18 KG', 0);
INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, id_entidade, codigo_representante, situacao)
  VALUES (9631, 1, 9631, 201, 8001, 'F'), (9641, 1, 9641, 201, 8001, 'A');
INSERT INTO talmo_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade) VALUES
  (96311, 9631, 96501, 2), (96312, 9631, 96502, 1), (96411, 9641, 96501, 2), (96412, 9641, 96502, 1);
INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, sequencial_pedido) VALUES
  (9632, 1, 9632, 9631);
)SQL"));
    }

    void SetUp() override
    {
        TitulosTest::SetUp();
        // The inserts below use fixed keys, so rows left by an interrupted run have to go first or
        // the inserts would collide with them.
        limpa();
        // One unit per box: 7096301 and 7096302 lie on item 96311 (product 96501), 7096303 on item
        // 96312 (product 96502). The tests read the boxes back in this number order.
        exec(QStringLiteral(
            "INSERT INTO talmo_ven.motivo_devolucao_venda (codigo_motivo_devolucao_venda, descricao, quebra_peso,"
            " confirmar_motivo, ativo) VALUES (963, 'CLIENTE RECUSOU A CARGA', 0, 0, 1);"
            "INSERT INTO talmo_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, numero_caixa,"
            " sequencial_produto, peso, quantidade) VALUES (96301, 96311, 7096301, 96501, 20.1, 1),"
            " (96302, 96311, 7096302, 96501, 19.9, 1), (96303, 96312, 7096303, 96502, 18.0, 1)"));
        // Kind 1 is the one whose pages lead from the update to the order entry (4) and on to the
        // boxes (8). The instruction test at the end replaces it with kinds 0 and 6.
        host.tipo_ = 1;
        host.pedidoDevolvido = kDevolvido;
        host.notaDevolvida = kNotaDevolvida;
        host.cliente = fin::kCliente;
        // Product, returned quantity and discount. The whole of both items is returned, which
        // matches the three boxes.
        host.adicionaItem(96501, 2, 0);
        host.adicionaItem(96502, 1, 0);
    }

    void TearDown() override
    {
        limpa();
        TitulosTest::TearDown();
    }

    // Called before the inserts of SetUp and again at the end, so it has to work both on a full
    // and on an empty set of rows. Boxes are deleted rather than moved back, because SetUp inserts
    // them again on the returned order.
    static void limpa()
    {
        // The payable links are found through the returns of order 9631, so they must be deleted
        // before those returns. The final update covers both orders, since a move also marks the
        // receiving items of 9641 as shipped.
        exec(QStringLiteral(
            "DELETE FROM talmo_ven.controle_etiqueta WHERE numero_caixa BETWEEN 7096300 AND 7096399;"
            "DELETE FROM talmo_ven.item_pedido_lote WHERE numero_caixa BETWEEN 7096300 AND 7096399;"
            "DELETE FROM talmo_ven.devolucao_pedido_pagar WHERE id_devolucao_pedido IN"
            " (SELECT id_devolucao_pedido FROM talmo_ven.devolucao_pedido WHERE sequencial_pedido = 9631);"
            "DELETE FROM talmo_ven.devolucao_pedido WHERE sequencial_pedido = 9631;"
            "DELETE FROM talmo_ven.motivo_devolucao_venda WHERE codigo_motivo_devolucao_venda = 963;"
            "UPDATE talmo_ven.item_pedido SET quantidade_devolvida = NULL, desconto_devolucao = NULL,"
            " expedido = NULL WHERE sequencial_pedido IN (9631, 9641)"));
    }

    // The extent is set before the wizard is created on the host. With 1 the box page asks its
    // question and moves everything, with 0 it opens the transfer window for the user.
    ui::FormPtr<AssistenteCaixas> abre(int extensao)
    {
        host.extensao_ = extensao;
        ui::FormPtr<AssistenteCaixas> w(ui::createForm<AssistenteCaixas>(nullptr, host));
        w->show();
        return w;
    }

    // Reason, update of the returned order, page 0's next (page 4); the replacement order as the order entry
    // leaves it, then page 4's next: page 8.
    void ateAsCaixas(AssistenteCaixas& w)
    {
        ui::testing::typeText(w.edtMotivo, QString::number(kMotivoCaixas));
        ui::testing::pressKey(ui::VK_RETURN, 0, w.edtMotivo);
        ui::testing::click(w.paginas[6].proximo);
        // Both answers are queued before the click, because the dialogs come up while the click is
        // still running. They follow the order in which the update asks and then reports.
        session->dialogs.answer(ui::mrYes, QStringLiteral("Confirma atualização do pedido?"));
        session->dialogs.answer(ui::mrOk, QStringLiteral("Processamento Concluído!"));
        ui::testing::click(w.btnAtualizaPedido);
        ui::testing::click(w.paginas[0].proximo);
        // A failed ASSERT leaves this helper only, not the test that called it, and it requires
        // the helper to return void.
        ASSERT_EQ(w.paginaAtual(), 4);
        // The order entry is not opened here. Its two effects are set by hand instead: the key of
        // the replacement order and the enabled next button, without which page 4 could not be
        // left.
        w.pedido = double(kReposicao);
        w.paginas[4].proximo->setEnabled(true);
        ui::testing::click(w.paginas[4].proximo);
        ASSERT_EQ(w.paginaAtual(), 8);
    }

    // Box number → order of its item, as the wizard's own connection sees it (inside the return) and as
    // another station sees it (committed only).
    static QString caixasNaSessao()
    {
        return frame::ConexaoPrincipal().exec(QString::fromLatin1(kCaixas)).value(0, 0).toString();
    }
    static QString caixasGravadas() { return value(QString::fromLatin1(kCaixas)); }
    // One entry per box in the form box:origin>destination, such as 7096301:9631>9641, read from
    // committed data. Without any record string_agg gives NULL, which arrives as an empty string,
    // and the cancel test expects just that.
    static QString registrosGravados()
    {
        return value(QStringLiteral("SELECT string_agg(numero_caixa || ':' || sequencial_pedido_origem || '>' ||"
                                    " sequencial_pedido_destino, ',' ORDER BY numero_caixa) FROM talmo_ven.controle_etiqueta"
                                    " WHERE numero_caixa BETWEEN 7096300 AND 7096399"));
    }

    // A box has no order of its own: it points to an order item, and the join turns that item into
    // its order. A move therefore shows as 7096301:9631 becoming 7096301:9641, and sorting by box
    // number keeps the text comparable.
    static constexpr const char* kCaixas =
        "SELECT string_agg(l.numero_caixa || ':' || i.sequencial_pedido, ',' ORDER BY l.numero_caixa)"
        "  FROM talmo_ven.item_pedido_lote l JOIN talmo_ven.item_pedido i ON i.sequencial_item_pedido = l.sequencial_item_pedido"
        " WHERE l.numero_caixa BETWEEN 7096300 AND 7096399";
    static constexpr const char* kNaDevolvida = "7096301:9631,7096302:9631,7096303:9631";
    static constexpr const char* kNaReposicao = "7096301:9641,7096302:9641,7096303:9641";

    // The wizard works on this object, taking kind, extent and items from it and reporting the
    // conclusion to it. As a fixture member it outlives the form each test holds in a local
    // pointer.
    tests::DevolucaoHostTeste host;
};

// Runs the same path with No and with Yes. Both rounds end in a cancel, so the second one starts
// again with all boxes on 9631.
TEST_F(DevolucaoJanelasTest, AFullReinvoicingAsksNamingBothOrdersThenMovesEveryBox)
{
    struct Caso {
        int resposta;
        const char* depois; // the boxes inside the return afterwards
    };
    for (const Caso& c : {Caso{ui::mrNo, kNaDevolvida}, Caso{ui::mrYes, kNaReposicao}}) {
        SCOPED_TRACE(c.resposta == ui::mrYes ? "Yes" : "No");
        ui::FormPtr<AssistenteCaixas> w = abre(1);
        ateAsCaixas(*w);
        // The Yes round queues one answer more than the No round, and the check that none is
        // pending shows that the transfer window's own question was reached after Yes.
        session->dialogs.answer(c.resposta, kPerguntaTodas);
        if (c.resposta == ui::mrYes)
            session->dialogs.answer(ui::mrYes, kPerguntaJanela); // the window's own ">>" question
        ui::testing::click(w->btnExportacao);
        ASSERT_EQ(session->dialogs.pending(), 0);
        // The list of shown dialogs also holds those of the order update, so the question is
        // looked up by its opening words. The pending check above has already established that it
        // was shown.
        const auto& pergunta = *std::find_if(session->dialogs.shown().begin(), session->dialogs.shown().end(),
                                             [](const auto& d) { return d.text.startsWith(QStringLiteral("Deseja exportar")); });
        EXPECT_EQ(pergunta.text, kPerguntaTodas) << "both orders as plain numbers";
        EXPECT_EQ(pergunta.kind, ui::mtConfirmation);
        EXPECT_EQ(pergunta.buttons, ui::mbYesNo);
        EXPECT_EQ(session->modal.pending(), 0) << "nothing shown modally in this variant";
        EXPECT_EQ(caixasNaSessao(), QLatin1String(c.depois));
        EXPECT_EQ(caixasGravadas(), QLatin1String(kNaDevolvida)) << "nothing committed before the conclusion";
        EXPECT_EQ(w->paginaAtual(), 8);
        // Read on the wizard's connection, as the marks are not committed yet. An untouched item
        // has NULL in expedido and appears as 96411:-, a marked one as 96411:1.
        EXPECT_EQ(frame::ConexaoPrincipal()
                      .exec(QStringLiteral("SELECT string_agg(sequencial_item_pedido || ':' || coalesce(expedido::text, '-'),"
                                           " ',' ORDER BY 1) FROM talmo_ven.item_pedido WHERE sequencial_pedido = 9641"))
                      .value(0, 0)
                      .toString(),
                  c.resposta == ui::mrYes ? QStringLiteral("96411:1,96412:1") : QStringLiteral("96411:-,96412:-"))
            << "the receiving items are marked shipped";
        session->dialogs.answer(ui::mrYes, kDesfeito);
        ui::testing::click(w->paginas[8].cancelar);
        session->dialogs.clear();
        // Cancelling empties the host's item table, so both items are entered again before the
        // next round opens its wizard.
        host.adicionaItem(96501, 2, 0);
        host.adicionaItem(96502, 1, 0);
    }
}

// With extent 0 the button opens the transfer window modally. The checks and the user's actions
// therefore sit in a handler registered beforehand, which runs inside the click on the button, and
// mostrada proves that it ran at all.
TEST_F(DevolucaoJanelasTest, APartialReinvoicingOpensTheWindowOnBothOrdersForTheUser)
{
    ui::FormPtr<AssistenteCaixas> w = abre(0);
    ateAsCaixas(*w);
    bool mostrada = false;
    session->modal.once<TF_ExportacaoProdutosExpedidos>([&](TF_ExportacaoProdutosExpedidos& t) {
        mostrada = true;
        EXPECT_TRUE(t.executandoDevolucao);
        EXPECT_EQ(t.nedtPedOrigem->text(), QStringLiteral("9631"));
        EXPECT_EQ(t.nedtPedDestino->text(), QStringLiteral("9641"));
        // its show loaded both orders and locked them; the invoiced returned order is accepted
        EXPECT_FALSE(t.nedtPedOrigem->enabled());
        EXPECT_FALSE(t.nedtPedDestino->enabled());
        EXPECT_FALSE(t.lblPedidoOrigem->caption().isEmpty());
        t.Edt_ItemOrigemExit();
        t.Edt_ItemDestinoExit();
        // the user moves one product's boxes only: the first two rows
        t.grdOrigem->clearSelection();
        // The second call adds its row to the first instead of replacing it. With both rows
        // transferred, 7096301 and 7096302 end up on 9641 while 7096303, the other product's box,
        // stays on 9631.
        t.grdOrigem->selectRow(0, false);
        t.grdOrigem->selectRow(1, true);
        // A transfer of picked rows asks about the selected boxes, not about all of them as the
        // full move does, so this answer would not fit the other button's question.
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja transferir as caixas selecionadas"));
        ui::testing::click(t.btnOrigemDestino);
        t.close();
    });
    ui::testing::click(w->btnExportacao);
    EXPECT_TRUE(mostrada);
    EXPECT_FALSE(session->dialogs.messages().contains(kPerguntaTodas)) << "no question before the window";
    EXPECT_EQ(caixasNaSessao(), QStringLiteral("7096301:9641,7096302:9641,7096303:9631"));
    EXPECT_EQ(caixasGravadas(), QLatin1String(kNaDevolvida));
}

// An order key of 0 means that there is no replacement order. The window then locks the origin
// alone and keeps the destination open for typing.
TEST_F(DevolucaoJanelasTest, WithoutAReplacementOrderThePartialWindowLeavesTheDestinationToTheUser)
{
    ui::FormPtr<AssistenteCaixas> w = abre(0);
    ateAsCaixas(*w);
    w->pedido = 0; // the order entry was left without an order
    bool mostrada = false;
    session->modal.once<TF_ExportacaoProdutosExpedidos>([&](TF_ExportacaoProdutosExpedidos& t) {
        mostrada = true;
        EXPECT_FALSE(t.nedtPedOrigem->enabled());
        EXPECT_TRUE(t.nedtPedDestino->enabled()) << "the user names the destination";
        // Leaving the field is what loads the typed order, so typing alone would not fill the
        // caption checked next. A caption of "-" would mean that no order was found.
        ui::testing::typeAndLeave(t.nedtPedDestino, QString::number(kReposicao));
        EXPECT_FALSE(t.lblPedidoDestino->caption().isEmpty());
        EXPECT_NE(t.lblPedidoDestino->caption(), QStringLiteral("-"));
        t.close();
    });
    ui::testing::click(w->btnExportacao);
    EXPECT_TRUE(mostrada);
    EXPECT_EQ(caixasNaSessao(), QLatin1String(kNaDevolvida));
}

// Follows the boxes through both endings of the wizard, comparing what its own connection sees
// with what has been committed, and checks that the transfer records share the fate of the boxes.
TEST_F(DevolucaoJanelasTest, CancellingPutsTheBoxesBackAndConcludingKeepsThemMoved)
{
    // the choice page's refund title, saved, so that the wizard can conclude there
    auto& entrada = finance::tituloPagarDevolucaoCreation();
    // The creator is shared beyond this test, so the one found here is kept and put back at the
    // end.
    const auto anterior = entrada.creator();
    // A key other than 0 stands for a saved title, which is what lets the choice page turn its
    // next button into the concluding one.
    entrada.install([](ui::Form*, double, double, double) { return 9631.0; });
    // Cancel has to come first: concluding commits the boxes on 9641, and nothing between the
    // rounds would bring them back to 9631.
    for (const bool conclui : {false, true}) {
        SCOPED_TRACE(conclui ? "Concluir" : "Cancelar");
        // SetUp has filled the items for the first round, and the cancel in that round empties
        // them. The check avoids entering them twice.
        if (host.itens.isEmpty()) {
            host.adicionaItem(96501, 2, 0);
            host.adicionaItem(96502, 1, 0);
        }
        ui::FormPtr<AssistenteCaixas> w = abre(1);
        ateAsCaixas(*w);
        session->dialogs.answer(ui::mrYes, kPerguntaTodas);
        session->dialogs.answer(ui::mrYes, kPerguntaJanela);
        ui::testing::click(w->btnExportacao);
        ASSERT_EQ(caixasNaSessao(), QLatin1String(kNaReposicao));
        ui::testing::click(w->paginas[8].proximo);
        ASSERT_EQ(w->paginaAtual(), 11);
        if (conclui) {
            // The first click on next obtains the title from the installed creator and changes the
            // caption to "&Concluir". It takes the second click to conclude and commit.
            w->rgEscolha->setItemIndex(1); // "Título a Pagar"
            ui::testing::click(w->paginas[11].proximo);
            ASSERT_EQ(w->paginas[11].proximo->caption(), QStringLiteral("&Concluir"));
            ui::testing::click(w->paginas[11].proximo);
            EXPECT_TRUE(host.concluido);
            EXPECT_EQ(caixasGravadas(), QLatin1String(kNaReposicao));
            EXPECT_EQ(registrosGravados(), QStringLiteral("7096301:9631>9641,7096302:9631>9641,7096303:9631>9641"));
        } else {
            session->dialogs.answer(ui::mrYes, kDesfeito);
            ui::testing::click(w->paginas[11].cancelar);
            EXPECT_FALSE(host.concluido);
            EXPECT_EQ(caixasNaSessao(), QLatin1String(kNaDevolvida)) << "the moves went with the return";
            EXPECT_EQ(caixasGravadas(), QLatin1String(kNaDevolvida));
            EXPECT_EQ(registrosGravados(), QString());
        }
        // Both endings must close the transaction that the wizard opened, otherwise the next round
        // would start inside it.
        EXPECT_FALSE(db::Database::byName(QStringLiteral("Data_Base")).inTransaction());
    }
    entrada.install(anterior);
}

TEST_F(DevolucaoJanelasTest, AFailingMoveIsReportedAndLeavesTheReturnGoingOn)
{
    // no replacement order was saved: the window refuses to move the boxes nowhere
    ui::FormPtr<AssistenteCaixas> w = abre(1);
    ateAsCaixas(*w);
    // Cleared after the box page is reached, so the question names destination 0. The answer below
    // quotes that part, which also pins how a missing order is shown.
    w->pedido = 0;
    session->dialogs.answer(ui::mrYes, QStringLiteral("do pedido origem (9631) para o pedido destino (0) gerado?"));
    session->dialogs.answer(ui::mrYes, kPerguntaJanela);
    // Tells the session that an error is due in this test. It is then checked by count and by
    // text.
    session->errorsExpected = true;
    ui::testing::click(w->btnExportacao);
    ASSERT_EQ(session->errors.size(), 1);
    EXPECT_TRUE(session->errors.first().contains(QStringLiteral("É necessário selecionar o pedido para onde serão movidas as etiquetas !")))
        << session->errors.first().toStdString();
    EXPECT_EQ(w->paginaAtual(), 8);
    EXPECT_TRUE(db::Database::byName(QStringLiteral("Data_Base")).inTransaction()) << "the return goes on";
    EXPECT_EQ(caixasNaSessao(), QLatin1String(kNaDevolvida));
    // Counted on the wizard's connection, because the return is still uncommitted. A result of 1
    // shows that the failed move did not undo the update made on page 0.
    EXPECT_EQ(frame::ConexaoPrincipal().exec(QStringLiteral("SELECT count(*) FROM talmo_ven.devolucao_pedido"
                                                            " WHERE sequencial_pedido = 9631")).value(0, 0).toInt(),
              1)
        << "the recorded return survives the failed move";
}

// Kinds 0 and 6 are used because they lead to the two pages with an instruction button, 1 and 9.
// Each is tried with NULL and with 0, and both values must leave the window without a code.
TEST_F(DevolucaoJanelasTest, AnInstructionTheCompanyLeavesEmptyOrZeroIsNoPreset)
{
    // the returned order's open titles (it has none here: the list opens empty)
    host.sqlTitulos = QStringLiteral(
        "SELECT T.SEQUENCIAL_TITULO_RECEBER \"Chave\", T.NUMERO_TITULO \"Numero\", T.CODIGO_EMPRESA \"Codigo Empresa\","
        " '10' \"Especie\", '' \"Favorecido\", T.DATA_VENCIMENTO \"Vencimento\", T.VALOR \"Valor\", T.ABATIMENTO,"
        " T.NUMERO_TITULO_BANCO, T.VALOR VALOR_ABERTO FROM TALMO_FIN.TITULO_RECEBER T JOIN TALMO_FIN.RELACIONAMENTO_TITULO_RECEBER R"
        " ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER WHERE R.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO");
    struct Caso {
        int tipo;
        QVariant codigo; // every instruction column of the company's parameters
    };
    for (const Caso& c : {Caso{0, QVariant()}, Caso{0, qint64(0)}, Caso{6, QVariant()}, Caso{6, qint64(0)}}) {
        SCOPED_TRACE(testing::Message() << "kind " << c.tipo << (c.codigo.isNull() ? " empty" : " zero"));
        host.tipo_ = c.tipo;
        host.params.emptyTable();
        // A single parameter row in which every column gets the same value, so the result does not
        // depend on which instruction column the kind reads.
        host.params.append();
        for (int i = 0; i < host.params.fieldCount(); ++i)
            host.params.field(i).setValue(c.codigo);
        host.params.post();
        if (host.itens.isEmpty()) {
            host.adicionaItem(96501, 2, 0);
            host.adicionaItem(96502, 1, 0);
        }
        ui::FormPtr<AssistenteCaixas> w = abre(0);
        ui::testing::typeText(w->edtMotivo, QString::number(kMotivoCaixas));
        ui::testing::pressKey(ui::VK_RETURN, 0, w->edtMotivo);
        ui::testing::click(w->paginas[6].proximo);
        session->dialogs.answer(ui::mrYes, QStringLiteral("Confirma atualização do pedido?"));
        session->dialogs.answer(ui::mrOk, QStringLiteral("Processamento Concluído!"));
        ui::testing::click(w->btnAtualizaPedido);
        ui::testing::click(w->paginas[0].proximo);
        const int pagina = w->paginaAtual();
        ASSERT_EQ(pagina, c.tipo == 0 ? 1 : 9);
        bool aberta = false;
        session->modal.once<finance::TF_Instrucao_Titulo>([&](finance::TF_Instrucao_Titulo& f) {
            aberta = true;
            EXPECT_EQ(f.Edit_Instrucao->text(), QString()) << "no code that names no instruction";
            EXPECT_EQ(f.lblInstrucao->caption(), QStringLiteral("< Nenhum >"));
            // the user may leave the field and the window: nothing to refuse
            ui::testing::focus(f.Edit_Instrucao);
            ui::testing::leave();
            ui::testing::focus(f.Edit_Instrucao);
            ui::testing::click(f.B_Sair);
            EXPECT_EQ(f.modalResult(), ui::mrCancel);
        });
        ui::testing::click(pagina == 1 ? w->btnInstrucao1 : w->btnInstrucao9);
        EXPECT_TRUE(aberta);
        EXPECT_EQ(session->dialogs.messages().count(QStringLiteral("Instrução cobrança inválida !")), 0);
        // Next becomes available because the window was visited, although no instruction was
        // chosen in it.
        EXPECT_TRUE(w->paginas[std::size_t(pagina)].proximo->enabled());
        session->dialogs.answer(ui::mrYes, kDesfeito);
        ui::testing::click(w->paginas[std::size_t(pagina)].cancelar);
        session->dialogs.clear();
    }
}

} // namespace
