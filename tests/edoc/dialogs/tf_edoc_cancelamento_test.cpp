// The window "Cancelamento": its panels for a CTe and for invoices of a shipment, the justification, the
// hand-back to the native manager's callback and to the server manager, the transfers of shipped boxes
// through a recording transfer window, and the checks of a destination order.
#include "edoc/dialogs/tf_edoc_cancelamento.h"
#include "edoc/dialogs/tf_exportacao_produtos_expedidos.h"
#include "edoc/api/transferencia_expedicao.h"
#include "edoc/api/server_manager.h"
#include "platform/db/field.h"
#include "platform/ui/check_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/memo.h"
#include "platform/ui/panel.h"
#include "platform/ui/radio_button.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "tests/edoc/dialogs/dialogos_fixture.h"
#include <QScopeGuard>

namespace edoctest {
namespace {

using edoc::TF_eDocNFeCancelamento;

// The transfer window's stand-in: records each call; undo answers `desfazOk`, a transfer leaves
// `finaliza`.
struct Transferencias {
    // Each entry is the method's short name and "origin>destination", so the tests can compare the
    // number of calls as well as their order and their order numbers.
    QStringList chamadas; // "setar 100>200", "desfazer 100>200"
    bool desfazOk = true;
    bool finaliza = true;
    // Windows alive now: the constructor adds one and the destructor takes one away. TearDown
    // expects zero, so a dialog that keeps its transfer window fails whichever test used it.
    int vivas = 0;
};

// One object is both the form and the transfer interface, so the factory can return it as the
// interface while form() still reaches the window. What it records goes into the fixture's
// Transferencias and therefore outlives the window, which may be gone by the time a test looks.
class TransferenciaGravadora : public ui::Form, public edoc::TransferenciaExpedicao {
public:
    TransferenciaGravadora(ui::Form* owner, Transferencias& t)
        : ui::Form(owner, QStringLiteral("F_ExportacaoProdutosExpedidos"))
        , t_(t)
    {
        ++t_.vivas;
    }
    ~TransferenciaGravadora() override { --t_.vivas; }
    ui::Form* form() override { return this; }
    // The result is fixed at the moment of the call: finaliza is copied into finalizada_, so a
    // test has to set finaliza before it clicks the transfer button. Changing it later affects the
    // next call only.
    void SetarPedidoOrigemDestino(double o, double d) override
    {
        // arg(double) writes six significant digits by default. Five-digit orders such as 94711
        // come out whole, while a seven-digit order would be recorded in exponent form and no
        // longer match the expected text.
        t_.chamadas << QStringLiteral("setar %1>%2").arg(o).arg(d);
        finalizada_ = t_.finaliza;
    }
    // Only the answer varies here. finalizada_ keeps its value, so vFinalizadaTransferencia() on
    // this same window still reports the last transfer after an undo.
    bool DesfazerTransferenciaPedidoOrigemDestino(double o, double d) override
    {
        t_.chamadas << QStringLiteral("desfazer %1>%2").arg(o).arg(d);
        return t_.desfazOk;
    }
    // False until SetarPedidoOrigemDestino has run, which makes a newly created window count as an
    // unfinished transfer.
    bool vFinalizadaTransferencia() const override { return finalizada_; }
    // The return wizard's part: the dialog never calls it.
    void setExecutandoDevolucao(bool) override { }
    // These remaining overrides exist because the interface demands them. They record nothing, so
    // a call to one of them would not show up in chamadas.
    void setPedidoOrigem(double) override { }
    void setPedidoDestino(double) override { }
    void sairPedidoOrigem() override { }
    void sairPedidoDestino() override { }
    void mostrarEOcultar() override { }
    void transferirTodosOrigemDestino() override { }

private:
    // A reference to the fixture's member, not a copy: several windows created in one test add to
    // the same list of calls.
    Transferencias& t_;
    bool finalizada_ = false;
};

// Holds what the manager would own around the dialog: the list of selected notes, the sales
// parameters and the receiver of the callback. The dialogs get pointers to the two queries and a
// callback that captures the fixture, so each test frees its windows before it ends.
class CancelamentoTest : public DialogosTest {
protected:
    void SetUp() override
    {
        DialogosTest::SetUp();
        // Replaces the factory for transfer windows, so a click on the transfer button creates the
        // recording window. The lambda captures the fixture, which is why TearDown has to take it
        // out again.
        edoc::exportacaoProdutosExpedidosCreation().install([this](ui::Form* owner) -> edoc::TransferenciaExpedicao* {
            return new TransferenciaGravadora(owner, transferencias);
        });
        // A single row with utiliza_nfe = 1, selected without a table, so the test depends on no
        // stored sales parameter here.
        vendas.setSql(QStringLiteral("SELECT 1 utiliza_nfe"));
        vendas.open();
    }
    void TearDown() override
    {
        // Pending events run before the count, so that a window release still in the queue gets
        // its turn first.
        ui::testing::processEvents();
        EXPECT_EQ(transferencias.vivas, 0); // each transfer window released
        // The installed lambda points to this fixture, which is destroyed after the test; left in
        // place, the next user of the factory would call into a dead object.
        edoc::exportacaoProdutosExpedidosCreation().install({});
        // Each queued answer must have been used up by a message. A test that queues an answer for
        // a message that does not appear fails here, even without an assertion of its own.
        EXPECT_EQ(session->dialogs.pending(), 0);
        // Test rows use numbers from 94700 to 94799, and new ones must stay in that range to be
        // cleared. Rows go before the rows they refer to: boxes, items, orders, then shipments.
        // Order items are matched by their order number, so 94781 goes because it belongs to order
        // 94711. Tables not named here, such as cliente, are left to the test that fills them.
        tests::execSql(QStringLiteral(
            "DELETE FROM talmo_ven.item_recepcao_produto WHERE id_recepcao_produto BETWEEN 94700 AND 94799;"
            "DELETE FROM talmo_ven.recepcao_produto WHERE id_recepcao_produto BETWEEN 94700 AND 94799;"
            "DELETE FROM talmo_mat.nota_saida WHERE sequencial_nota_saida BETWEEN 94700 AND 94799;"
            "DELETE FROM talmo_ven.item_pedido_lote WHERE id_item_pedido_lote BETWEEN 94700 AND 94799;"
            "DELETE FROM talmo_ven.item_pedido WHERE sequencial_pedido BETWEEN 94700 AND 94799;"
            "DELETE FROM talmo_ven.pedido WHERE sequencial_pedido BETWEEN 94700 AND 94799;"
            "DELETE FROM talmo_ven.romaneio WHERE sequencial_romaneio BETWEEN 94700 AND 94799;"
            "DELETE FROM talmo_ven.grupo_produto WHERE id_grupo_produto BETWEEN 94700 AND 94799;"
            "DELETE FROM talmo_ven.produto WHERE sequencial_produto BETWEEN 94700 AND 94799"));
        DialogosTest::TearDown();
    }

    // The selected notes: number, note, origin order, reader items.
    void notas(std::initializer_list<std::tuple<int, int, int, int>> linhas)
    {
        // Each tuple becomes one row of a VALUES list: {501, 94701, 94711, 3} gives "(501, 94701,
        // 94711, 3)", and the rows are joined by commas. At least one row is required, since an
        // empty VALUES list is not valid SQL.
        QStringList valores;
        for (const auto& [numero, nota, pedido, leitor] : linhas)
            valores << QStringLiteral("(%1, %2, %3, %4)").arg(numero).arg(nota).arg(pedido).arg(leitor);
        // The panel test calls this once per case on the same query, so the previous result is
        // closed before the SQL changes.
        lista.close();
        // The columns fixed at zero are the ones filled in during the cancellation: receipt,
        // destination order and the state of the transfer. Ordering by numero_documento makes "the
        // first note" predictable, whatever order the caller lists them in.
        lista.setSql(QStringLiteral(
                         "SELECT v.numero_documento::bigint numero_documento, v.sequencial_nota::bigint sequencial_nota,"
                         " v.sequencial_pedido::bigint sequencial_pedido, 901 codigo_empresa,"
                         " v.qtd::integer qtd_itens_leitor, 0::bigint id_recepcao_produto,"
                         " 0::bigint sequencial_pedido_destino, 0::integer finalizada_tranferencia_pedido,"
                         " 0::integer botao_tranferencia_pedido"
                         " FROM (VALUES %1) v (numero_documento, sequencial_nota, sequencial_pedido, qtd)"
                         " ORDER BY v.numero_documento")
                         .arg(valores.join(u',')));
        // The rows come from VALUES and have no table behind them. With cached updates an edited
        // and posted row stays in the dataset, which the test with several reader notes needs when
        // it sets a receipt number.
        lista.setCachedUpdates(true);
        lista.open();
    }
    // Deleting before inserting leaves exactly one row for company 901, so the method can be
    // called repeatedly with different flags in a loop.
    void parametros(int exige, int automatica)
    {
        tests::execSql(QStringLiteral("DELETE FROM talmo_ven.parametros WHERE codigo_empresa = 901;"
                                      "INSERT INTO talmo_ven.parametros (codigo_empresa, exige_recepcao_cancelamento,"
                                      " realiza_recepcao_auto) VALUES (901, %1, %2)")
                           .arg(exige)
                           .arg(automatica));
    }
    // The native twin as the manager creates it; every call of the callback is recorded.
    TF_eDocNFeCancelamento* criar(bool romaneio)
    {
        // The caller owns the returned window and must free it. The callback copies the answers at
        // once instead of keeping the pointer, because it also runs while the window is being
        // destroyed. The ASSERT_NE leaves only the callback when the cast fails, so nothing is
        // recorded and the test's size check then reports it.
        return ui::createForm<TF_eDocNFeCancelamento>(nullptr, &lista, &vendas, romaneio, [this](ui::Component* s) {
            auto* d = dynamic_cast<edoc::DialogoCancelamentoNFe*>(s);
            ASSERT_NE(d, nullptr);
            retornos.push_back({d->justificativa(), d->vReimprime(), d->vCancelar(), d->vMotivoCancelamento(),
                                d->vRecepcaoFisica(), d->vPedidoDestino()});
        });
    }
    // A copy of the dialog's answers at one call. The callback fills it by position, so a field
    // added or moved here needs the same change in the push_back in criar().
    struct Retorno {
        QString justificativa;
        int reimprime;
        bool cancelar;
        QString motivo;
        int recepcao, destino;
    };

    db::Query lista{QStringLiteral("Q_NFeSelecionada")};
    db::Query vendas{QStringLiteral("Q_ParametrosVendas")};
    Transferencias transferencias;
    std::vector<Retorno> retornos;
};

// Runs the dialog through a table of situations. The motive panel needs the shipment tab and at
// least one note with reader items. One such note brings the single receipt and destination
// panels; several bring the grid instead, provided that a receipt is required or made
// automatically.
TEST_F(CancelamentoTest, PanelsFollowTheShipmentTabTheParametersAndTheReaderNotes)
{
    struct Caso {
        bool romaneio;
        // leitor is the number of notes with reader items, not a number of items: 2 selects the
        // list whose notes have 3, 1 and 0 items.
        int exige, automatica, leitor;
        // Expected visibility of the motive, receipt, destination and grid panels right after the
        // window opens, then whether the receipt field is enabled. In this table the last one is
        // true only with the shipment tab, one reader note and exige at 1.
        bool motivo, recepcao, destino, grade, recepcaoHabilitada;
    } casos[] = {
        {false, 1, 0, 1, false, false, false, false, false}, // a CTe: the justification only
        {true, 1, 0, 0, false, false, false, false, false},
        {true, 1, 0, 1, true, true, true, false, true},
        {true, 0, 0, 1, true, true, true, false, false}, // shown by the motive, no receipt required
        {true, 1, 0, 2, true, false, false, true, false},
        {true, 0, 0, 2, true, false, false, false, false},
        {true, 0, 1, 2, true, false, false, true, false},
        {true, 1, 1, 2, true, false, false, true, false},
    };
    // Each case builds its own parameters, list and window, and frees the window at the end, so no
    // choice made in one case carries over to the next.
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.romaneio << " exige " << c.exige << " auto " << c.automatica << " leitor "
                                        << c.leitor);
        // The parameters and the list are prepared before the window is created, because the
        // checks below expect the panels to be right as soon as it is activated.
        parametros(c.exige, c.automatica);
        if (c.leitor == 2)
            notas({{501, 94701, 94711, 3}, {502, 94702, 94712, 1}, {503, 94703, 94713, 0}});
        else
            notas({{501, 94701, 94711, c.leitor}, {503, 94703, 94713, 0}});
        TF_eDocNFeCancelamento* w = criar(c.romaneio);
        ui::testing::activate(*w);
        EXPECT_EQ(w->pnlMotivoCancelamento->visible(), c.motivo);
        EXPECT_EQ(w->pnlRecepcaoFisica->visible(), c.recepcao);
        EXPECT_EQ(w->pnlPedidoDestino->visible(), c.destino);
        EXPECT_EQ(w->pnlDocumentosItensLeitor->visible(), c.grade);
        EXPECT_EQ(w->edtRecepcaoFisica->enabled(), c.recepcaoHabilitada);
        EXPECT_FALSE(w->edtPedidoDestino->enabled());
        EXPECT_FALSE(w->btnTranferenciaExpedicao->visible()); // "Desistência da Venda" is chosen
        // The default choice has to hold even where the motive panel is hidden: the CTe test later
        // gets "D" back without the user having seen the choice.
        EXPECT_TRUE(w->rdbDesistenciaVenda->checked());
        // the list shows the notes with reader items only while the dialog is open
        EXPECT_EQ(lista.recordCount(), c.leitor == 0 ? 0 : c.leitor);
        if (c.grade) {
            EXPECT_TRUE(w->colRecepcaoFisica->visible());
            EXPECT_FALSE(w->colPedidoDestino->visible());
            EXPECT_FALSE(w->colTransferencia->visible());
            // With automatic receipts the column stays visible but cannot be edited, even when a
            // receipt is also required, as in the case with both flags at 1.
            EXPECT_EQ(w->colRecepcaoFisica->readOnly(), c.automatica == 1);
        }
        // With a single reader note the choice swaps the fields: a new invoice asks for a
        // destination order, and the receipt field is switched off even where exige is 1.
        if (c.motivo && c.leitor == 1) {
            ui::testing::click(w->rdbNovoFaturamento);
            EXPECT_TRUE(w->edtPedidoDestino->enabled());
            EXPECT_TRUE(w->spBtnPesquisaPedidoDestino->enabled());
            EXPECT_FALSE(w->edtRecepcaoFisica->enabled());
            EXPECT_TRUE(w->btnTranferenciaExpedicao->visible());
            EXPECT_TRUE(w->pnlRealizouTransferencia->visible());
        }
        // This includes the case with both flags at 0, whose grid was hidden until now. For a new
        // invoice the grid must appear regardless of the receipt parameters, as each note needs
        // its own destination and transfer button.
        if (c.romaneio && c.leitor == 2) {
            ui::testing::click(w->rdbNovoFaturamento);
            EXPECT_TRUE(w->pnlDocumentosItensLeitor->visible());
            EXPECT_FALSE(w->btnTranferenciaExpedicao->visible());
            EXPECT_FALSE(w->colRecepcaoFisica->visible());
            EXPECT_TRUE(w->colPedidoDestino->visible());
            EXPECT_TRUE(w->colTransferencia->visible());
            EXPECT_TRUE(w->colBotaoTransferencia->visible());
        }
        // The conditions let one case through per picture, so no file is overwritten by a later
        // case. The two shipment pictures are taken after the click on rdbNovoFaturamento and
        // therefore show the fields of that choice.
        if (!c.romaneio && c.exige == 1)
            ui::testing::grab(w, png(QStringLiteral("cancelamento_cte.png")));
        if (c.grade && c.exige == 1 && c.automatica == 0)
            ui::testing::grab(w, png(QStringLiteral("cancelamento_documentos.png")));
        if (c.recepcao && c.exige == 1)
            ui::testing::grab(w, png(QStringLiteral("cancelamento_romaneio.png")));
        // The list belongs to the fixture and outlives the window, so the dialog must take its
        // filter off when it is destroyed. Otherwise the manager would go on with some of its
        // selected notes hidden.
        w->free();
        EXPECT_EQ(lista.recordCount(), c.leitor == 2 ? 3 : 2); // the filter went with the dialog
    }
}

// The justification is folded onto one line and trimmed before its length is checked, and that
// folded text is what the callback receives. The callback runs on OK and again on destruction, so
// the tests count calls as well as values.
TEST_F(CancelamentoTest, ACteCancellationHandsBackTheFoldedJustificationThroughTheCallback)
{
    notas({{501, 94701, 94711, 0}});
    TF_eDocNFeCancelamento* w = criar(false);
    ui::testing::activate(*w);
    // The second and third texts are longer than 15 characters as typed: the last has 13 letters
    // and spaces plus two line breaks of two characters each, 17 in all. They are refused only
    // because the length is taken after folding and trimming.
    for (const QString& recusada : {QStringLiteral("Erro de digita"),            // 14
                                    QStringLiteral("    Erro de digita    "),    // padded: 14 once trimmed
                                    QStringLiteral("\r\nErro de digit\r\n")}) { // 13 on one line
        w->MemoJustificativaCancelamento->setText(recusada);
        // The answer is queued before the click, since the message appears during the click and
        // has to find its answer waiting.
        session->dialogs.answer(ui::mrOk, QStringLiteral("A justificativa deve conter no mínimo 15 caracteres!"));
        ui::testing::click(w->B_OK);
        EXPECT_EQ(session->dialogs.shown().back().kind, ui::mtError);
        EXPECT_TRUE(retornos.empty()) << recusada.toStdString();
        // A refusal leaves the window open, which also lets the loop try the next text in the same
        // window.
        EXPECT_TRUE(w->isVisible());
    }
    w->free();
    ASSERT_EQ(retornos.size(), 1u); // destroyed without OK: the callback with nothing to cancel
    EXPECT_FALSE(retornos[0].cancelar);
    // Drops the record of the refused window, so that the counts below start from zero.
    retornos.clear();

    // The first text has exactly 15 characters, the smallest length accepted. In the second the
    // line break turns into one space and the space at the end disappears.
    struct Caso {
        QString texto, devolvida;
    } aceitas[] = {
        {QStringLiteral("Erro de digitac"), QStringLiteral("Erro de digitac")}, // 15
        {QStringLiteral("Erro de\r\ndigitação no frete "), QStringLiteral("Erro de digitação no frete")},
    };
    for (const Caso& c : aceitas) {
        retornos.clear();
        TF_eDocNFeCancelamento* d = criar(false);
        ui::testing::activate(*d);
        d->MemoJustificativaCancelamento->setText(c.texto);
        ui::testing::click(d->B_OK);
        // An ASSERT rather than an EXPECT: the lines below index retornos[0] and would read past
        // the end of an empty vector.
        ASSERT_EQ(retornos.size(), 1u);
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(retornos[0].justificativa, c.devolvida);
        EXPECT_TRUE(retornos[0].cancelar);
        EXPECT_EQ(retornos[0].motivo, QStringLiteral("D")); // the hidden default choice
        EXPECT_EQ(retornos[0].recepcao, 0);
        EXPECT_EQ(retornos[0].destino, 0);
        EXPECT_EQ(retornos[0].reimprime, 0);
        d->free();
        // destroyed: the callback once more, resetting the manager's copy
        ASSERT_EQ(retornos.size(), 2u);
        EXPECT_FALSE(retornos[1].cancelar);
        EXPECT_EQ(retornos[1].reimprime, 0);
    }
    // the memo takes at most 255 characters
    TF_eDocNFeCancelamento* outro = criar(false);
    ui::testing::activate(*outro);
    // 300 characters are typed and 255 remain: the surplus is dropped while typing, without a
    // message.
    ui::testing::typeText(outro->MemoJustificativaCancelamento, QString(300, u'x'));
    EXPECT_EQ(outro->MemoJustificativaCancelamento->text().size(), 255);
    outro->free();
}

// Once boxes have moved to the destination order, giving up the new invoice means moving them
// back. The undo therefore runs before the choice changes or the window closes, and its failure
// blocks either one.
TEST_F(CancelamentoTest, ChoosingDesistenciaUndoesTheTransferFirstAndStaysWhenThatFails)
{
    // With both flags at 0 no receipt is asked for, so only the transfer rules are at work. The
    // one note with reader items brings up the single destination field.
    parametros(0, 0);
    notas({{501, 94701, 94711, 2}});
    TF_eDocNFeCancelamento* w = criar(true);
    ui::testing::activate(*w);
    ui::testing::click(w->rdbNovoFaturamento);
    // The text is assigned, not typed and left as in the test of the destination checks: this test
    // inserts no order 94720 that a check could find.
    w->edtPedidoDestino->setText(QStringLiteral("94720"));
    session->dialogs.answer(ui::mrOk, QStringLiteral("Transferência Concluída"));
    ui::testing::click(w->btnTranferenciaExpedicao);
    // The origin is the sequencial_pedido of the only note in the list, the destination is the
    // text of the field.
    EXPECT_EQ(transferencias.chamadas, QStringList{QStringLiteral("setar 94711>94720")});
    EXPECT_TRUE(w->ckbRealizaTransferencia->checked());

    // From here the calls add up to one transfer, one failed undo from the radio button and one
    // failed undo from B_Sair, which makes the 3 expected below.
    transferencias.desfazOk = false;
    ui::testing::click(w->rdbDesistenciaVenda);
    EXPECT_TRUE(w->rdbNovoFaturamento->checked()); // the undo failed: the choice stays
    EXPECT_EQ(transferencias.chamadas.last(), QStringLiteral("desfazer 94711>94720"));
    // "&Sair" undoes too; failing, the window stays open
    ui::testing::click(w->B_Sair);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(transferencias.chamadas.size(), 3);

    // Now the undo succeeds and is the fourth call. The choice changes and the destination is
    // emptied, so B_Sair can close the window.
    transferencias.desfazOk = true;
    ui::testing::click(w->rdbDesistenciaVenda);
    EXPECT_TRUE(w->rdbDesistenciaVenda->checked());
    EXPECT_EQ(transferencias.chamadas.size(), 4);
    EXPECT_TRUE(w->edtPedidoDestino->text().isEmpty());
    ui::testing::click(w->B_Sair);
    EXPECT_FALSE(w->isVisible());
    w->free();
}

// A transfer window closed before the work is complete must not lead to a cancellation. OK is
// refused until a second transfer finishes, and the confirmed transfer then stays in place when
// the window is destroyed.
TEST_F(CancelamentoTest, ATransferLeftIncompleteStopsOk)
{
    parametros(0, 0);
    notas({{501, 94701, 94711, 2}});
    TF_eDocNFeCancelamento* w = criar(true);
    ui::testing::activate(*w);
    w->MemoJustificativaCancelamento->setText(QStringLiteral("Cliente pediu outro faturamento"));
    ui::testing::click(w->rdbNovoFaturamento);
    w->edtPedidoDestino->setText(QStringLiteral("94720"));
    // Set before the click, because the recording window copies the flag during
    // SetarPedidoOrigemDestino.
    transferencias.finaliza = false;
    session->dialogs.answer(ui::mrOk, QStringLiteral("clique novamente em \"Transferência Expedição\""));
    ui::testing::click(w->btnTranferenciaExpedicao);
    session->dialogs.answer(ui::mrOk, QStringLiteral("ATENÇÃO!\rNão é possível prosseguir com o Cancelamento"));
    ui::testing::click(w->B_OK);
    EXPECT_TRUE(retornos.empty());
    // The same button repeats the transfer, and the message changes from a request to click again
    // to the notice of completion. Only then does OK go through.
    transferencias.finaliza = true;
    session->dialogs.answer(ui::mrOk, QStringLiteral("Transferência Concluída"));
    ui::testing::click(w->btnTranferenciaExpedicao);
    ui::testing::click(w->B_OK);
    ASSERT_EQ(retornos.size(), 1u);
    EXPECT_EQ(retornos[0].motivo, QStringLiteral("N"));
    EXPECT_EQ(retornos[0].destino, 94720);
    EXPECT_EQ(retornos[0].recepcao, 0);
    // The count is taken after OK and before the window is freed, so an undo triggered by the
    // destruction would show as one more entry.
    const int chamadas = transferencias.chamadas.size();
    w->free(); // confirmed: nothing is undone
    EXPECT_EQ(transferencias.chamadas.size(), chamadas);
}

// Follows two boxes through the database: from the item of the origin order to the item of the
// destination order, and back when the choice returns to abandoning the sale.
TEST_F(CancelamentoTest, TransferirExpedicaoOpensTheTransferWindowAndItsUndoMovesTheBoxesBack)
{
    // the real window in place of the recording one
    edoc::exportacaoProdutosExpedidosCreation().install([](ui::Form* owner) -> edoc::TransferenciaExpedicao* {
        return ui::createForm<edoc::TF_ExportacaoProdutosExpedidos>(owner);
    });
    // Both orders belong to the same entity and have one item each of the same product, 94781 for
    // the origin and 94782 for the destination. Boxes 94791 and 94792 start on 94781. The leading
    // DELETE clears a customer left behind by an interrupted run, which would make the INSERT
    // fail.
    tests::execSql(QStringLiteral(
        "DELETE FROM talmo_fin.cliente WHERE codigo_cliente = 94799;"
        "INSERT INTO talmo_fin.cliente (codigo_cliente, id_entidade, codigo_empresa, razao_social)"
        " VALUES (94799, 94703, 901, 'CLIENTE QUALQUER');"
        "INSERT INTO talmo_ven.produto (sequencial_produto, codigo_produto, descricao) VALUES (94790, 94790, 'COXA');"
        "INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, id_entidade, situacao) VALUES"
        " (94711, 901, 94703, 'F'), (94720, 901, 94703, 'A');"
        "INSERT INTO talmo_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto) VALUES"
        " (94781, 94711, 94790), (94782, 94720, 94790);"
        "INSERT INTO talmo_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, numero_caixa,"
        " sequencial_produto, peso, quantidade) VALUES (94791, 94781, 94791, 94790, 20, 1), (94792, 94781, 94792, 94790, 20, 1)"));
    // Covers the two tables TearDown does not clear. As a scope guard it also runs when an
    // exception or a failed ASSERT ends the test early.
    const auto limpa = qScopeGuard([] {
        tests::execSql(QStringLiteral("DELETE FROM talmo_ven.controle_etiqueta WHERE numero_caixa IN (94791, 94792);"
                                      "DELETE FROM talmo_fin.cliente WHERE codigo_cliente = 94799"));
    });
    // Counts the boxes on one order item straight from the table. The count comes back as text,
    // hence the comparisons with "2".
    const auto caixasNoItem = [](int item) {
        return tests::queryValue(
            QStringLiteral("SELECT count(*) FROM talmo_ven.item_pedido_lote WHERE sequencial_item_pedido = %1").arg(item));
    };
    parametros(0, 0);
    notas({{501, 94701, 94711, 2}});
    TF_eDocNFeCancelamento* w = criar(true);
    ui::testing::activate(*w);
    ui::testing::click(w->rdbNovoFaturamento);
    w->edtPedidoDestino->setText(QStringLiteral("94720"));
    // the invoiced origin's boxes all move when the window shows; the user closes it
    session->modal.once(QStringLiteral("TF_ExportacaoProdutosExpedidos"), [](ui::Form& f) {
        // This handler runs while the transfer window is open modally, during the click further
        // down, so it is registered first. Its click on B_Sair closes the window and lets the
        // outer click return.
        auto& t = dynamic_cast<edoc::TF_ExportacaoProdutosExpedidos&>(f);
        EXPECT_EQ(t.caption(), QStringLiteral("Exportação de Produtos Expedidos"));
        EXPECT_TRUE(t.Q_Origem->isEmpty());
        EXPECT_EQ(t.Q_Destino->recordCount(), 2);
        ui::testing::click(t.B_Sair);
    });
    session->dialogs.answer(ui::mrOk, QStringLiteral("Transferência Concluída"));
    ui::testing::click(w->btnTranferenciaExpedicao);
    EXPECT_TRUE(w->ckbRealizaTransferencia->checked());
    // Both boxes now hang on the destination's item; the same rows are changed, which is why the
    // undo below can be checked by counting on 94781.
    EXPECT_EQ(caixasNoItem(94782), QStringLiteral("2"));
    // "Desistência da Venda" undoes it, without a window
    ui::testing::click(w->rdbDesistenciaVenda);
    EXPECT_TRUE(w->rdbDesistenciaVenda->checked());
    EXPECT_EQ(caixasNoItem(94781), QStringLiteral("2"));
    // The list still has the single entry of the transfer, which proves that the undo showed no
    // second modal window.
    EXPECT_EQ(session->modal.shown(), QStringList{QStringLiteral("TF_ExportacaoProdutosExpedidos")});
    ui::testing::click(w->B_Sair);
    w->free();
    ui::testing::processEvents();
    // Puts the recording factory back, as SetUp had installed it.
    edoc::exportacaoProdutosExpedidosCreation().install([this](ui::Form* owner) -> edoc::TransferenciaExpedicao* {
        return new TransferenciaGravadora(owner, transferencias);
    });
}

// Leaving the destination field runs the checks. A refused order shows its message and does not
// replace the last accepted one, which oldPedido holds.
TEST_F(CancelamentoTest, ADestinationOrderIsCheckedAndTheOriginIsRefused)
{
    parametros(0, 0);
    // Each refused order has its own cause: 94722 has situation 'C', 94721 is on shipment 94701,
    // which is already expedido, 94723 has an item whose product has romaneio_composicao = 1, and
    // 94711 is the origin itself. Order 94720 is approved, on the open shipment 94702 and has a
    // plain product.
    tests::execSql(QStringLiteral(
        "INSERT INTO talmo_ven.romaneio (sequencial_romaneio, codigo_empresa, expedido) VALUES (94701, 901, 1), (94702, 901, 0);"
        "INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, situacao, sequencial_romaneio) VALUES"
        " (94711, 901, 'A', 94702), (94720, 901, 'A', 94702), (94721, 901, 'A', 94701), (94722, 901, 'C', 94702),"
        " (94723, 901, 'A', 94702), (94724, 901, 'A', 94701);"
        "INSERT INTO talmo_ven.produto (sequencial_produto, romaneio_composicao) VALUES (94701, 0), (94702, 1), (94703, 0);"
        "INSERT INTO talmo_ven.grupo_produto (id_grupo_produto, sequencial_produto, produto_substituido) VALUES (94701, 94703, NULL);"
        "INSERT INTO talmo_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto) VALUES"
        " (94701, 94720, 94701), (94702, 94723, 94702), (94703, 94724, 94701), (94704, 94721, 94703);"
        "INSERT INTO talmo_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido) VALUES (94701, 94703)"));
    notas({{501, 94701, 94711, 2}});
    TF_eDocNFeCancelamento* w = criar(true);
    ui::testing::activate(*w);
    ui::testing::click(w->rdbNovoFaturamento);
    // The accepted order comes last, so that oldPedido can be checked right after the loop and
    // then used for the refusal that follows.
    struct Caso {
        QString destino;
        QString aviso; // empty: accepted
    } casos[] = {
        {QStringLiteral("94722"), QStringLiteral("não é valido, não possui Romaneio ou não está na situação de Aprovado!")},
        {QStringLiteral("94721"), QStringLiteral("possui Romaneio Expedido!")},
        {QStringLiteral("94723"), QStringLiteral("itens de Composição ou Similares")},
        {QStringLiteral("94711"), QStringLiteral("não pode ser o mesmo que o Pedido Origem!")},
        {QStringLiteral("94720"), {}},
    };
    for (const Caso& c : casos) {
        // Only a refused order gets an answer queued. The check of pending() in each round ties
        // the message to its own order, where TearDown could only tell that some message was
        // absent.
        if (!c.aviso.isEmpty())
            session->dialogs.answer(ui::mrOk, c.aviso);
        ui::testing::typeAndLeave(w->edtPedidoDestino, c.destino);
        EXPECT_EQ(session->dialogs.pending(), 0) << c.destino.toStdString();
    }
    EXPECT_EQ(w->oldPedido, 94720);
    // the origin again: refused, the previous destination stays
    session->dialogs.answer(ui::mrOk, QStringLiteral("não pode ser o mesmo que o Pedido Origem!"));
    ui::testing::typeAndLeave(w->edtPedidoDestino, QStringLiteral("94711"));
    EXPECT_EQ(w->oldPedido, 94720);
    // The checks alone must not move boxes: transfers start with the transfer button, which this
    // test does not click.
    EXPECT_TRUE(transferencias.chamadas.isEmpty()); // nothing was transferred, nothing undone
    w->free();
}

// With a receipt required, abandoning the sale needs one that is closed and belongs to the note
// being cancelled. An empty field is caught on OK, a wrong number when the field is left.
TEST_F(CancelamentoTest, AbandoningTheSaleNeedsAClosedReceiptOfTheNote)
{
    parametros(1, 0);
    // Notes 94701 and 94702 share order 94711. Receipt 94703 is closed and belongs to the same
    // order, so it can be refused only because its note is the other one.
    tests::execSql(QStringLiteral(
        "INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, situacao) VALUES (94711, 901, 'A');"
        "INSERT INTO talmo_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, modo_expedicao) VALUES"
        " (94705, 94711, 'L');"
        "INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, sequencial_pedido) VALUES"
        " (94701, 901, 501, 94711), (94702, 901, 502, 94711);"
        "INSERT INTO talmo_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, tipo_recepcao, data_recepcao,"
        " data_encerramento, sequencial_nota_saida) VALUES"
        " (94701, 901, 'N', localtimestamp, localtimestamp, 94701),"  // closed, of the note
        " (94702, 901, 'N', localtimestamp, NULL, 94701),"            // still open
        " (94703, 901, 'N', localtimestamp, localtimestamp, 94702);"  // of another note
        "INSERT INTO talmo_ven.item_recepcao_produto (id_item_recepcao_produto, id_recepcao_produto) VALUES"
        " (94701, 94701), (94702, 94702), (94703, 94703)"));
    notas({{501, 94701, 94711, 1}});
    TF_eDocNFeCancelamento* w = criar(true);
    ui::testing::activate(*w);
    // The steps below type into this field, so the test stops here if it is disabled.
    ASSERT_TRUE(w->edtRecepcaoFisica->enabled());
    w->MemoJustificativaCancelamento->setText(QStringLiteral("Cliente desistiu da compra"));
    session->dialogs.answer(ui::mrOk, QStringLiteral("ATENÇÃO! Para o motivo\"Desistência da Venda\" é obrigatório "
                                                     "informar uma Recepção Física encerrada e a mesma se encontra sem "
                                                     "preenchimento! Por favor, verifique!"));
    // OK with the receipt still empty: the message comes up and the window stays open for the
    // attempts below.
    ui::testing::click(w->B_OK);
    // An open receipt and a receipt of another note get the same message, worded as "not closed"
    // in both cases.
    for (const char* recusada : {"94702", "94703"}) {
        session->dialogs.answer(ui::mrOk, QStringLiteral("Não é possível cancelar a Nota porque a Recepção Física "
                                                         "informada não foi Encerrado! Por favor, verifique!"));
        ui::testing::typeAndLeave(w->edtRecepcaoFisica, QLatin1String(recusada));
    }
    // No answer is queued for this one, since the closed receipt of the right note has to be
    // accepted without a message.
    ui::testing::typeAndLeave(w->edtRecepcaoFisica, QStringLiteral("94701"));
    // None of the refused attempts may have reached the callback, so the single entry expected
    // next comes from the last OK.
    EXPECT_TRUE(retornos.empty());
    ui::testing::click(w->B_OK);
    ASSERT_EQ(retornos.size(), 1u);
    EXPECT_EQ(retornos[0].motivo, QStringLiteral("D"));
    EXPECT_EQ(retornos[0].recepcao, 94701);
    EXPECT_EQ(retornos[0].destino, 0);
    w->free();
}

// With two reader notes the receipts are entered per row in the grid, and OK examines each note.
// The message names the first document without a receipt.
TEST_F(CancelamentoTest, SeveralReaderNotesWithRequiredReceiptsStopAtTheFirstWithout)
{
    parametros(1, 0);
    notas({{501, 94701, 94711, 1}, {502, 94702, 94712, 1}});
    TF_eDocNFeCancelamento* w = criar(true);
    ui::testing::activate(*w);
    ASSERT_TRUE(w->pnlDocumentosItensLeitor->visible());
    w->MemoJustificativaCancelamento->setText(QStringLiteral("Cliente desistiu da compra"));
    // The list is ordered by document number, so first() is note 501. It receives a receipt number
    // while 502 keeps the zero from the query, and the message must therefore name 502.
    lista.first();
    lista.edit();
    // 7001 matches no receipt inserted by this test: what counts here is that the row is filled,
    // which lets the check pass on to 502.
    lista.fieldByName(QStringLiteral("id_recepcao_produto")).setValue(7001);
    lista.post();
    session->dialogs.answer(ui::mrOk, QStringLiteral("ATENÇÃO!\rPara o motivo\"Desistência da Venda\" é obrigatório "
                                                     "informar uma Recepção Física encerrada para Documento Nº 502,\r e a "
                                                     "mesma se encontra sem preenchimento! Por favor, verifique!"));
    ui::testing::click(w->B_OK);
    EXPECT_TRUE(retornos.empty());
    EXPECT_TRUE(w->isVisible());
    w->free();
}

// The server manager's twin hands its answers to the active server manager.
class ServidorGravador : public ContratoEdocVazio, public edoc::ServerManager {
public:
    // The arguments of one dadosCancelamento call, in the order of its parameters, because
    // push_back fills the fields by position.
    struct Dados {
        QString justificativa, motivo;
        int reimprime, recepcao, destino;
        bool cancelamento;
    };
    std::vector<Dados> dados;
    // Borrowed pointers, not owned. The accessors below dereference them without a check, so the
    // test sets both before it creates a dialog.
    db::Query* notas = nullptr;
    db::Query* vendas = nullptr;
    // Left null by the test, which tells the dialog that there is no shipment tab and keeps the
    // motive panel hidden.
    ui::TabSheet* romaneio = nullptr;

    void dadosCancelamento(const QString& j, const QString& m, int r, int rec, int dest, bool c) override
    {
        dados.push_back({j, m, r, rec, dest, c});
    }
    db::Query& Q_NFeSelecionada() override { return *notas; }
    db::Query& Q_ParametrosVendas() override { return *vendas; }
    ui::TabSheet* TabSheetRomaneio() override { return romaneio; }
    // These overrides only complete the interface; the two note queries both return the list of
    // selected notes.
    void resolverNFeFacade(db::Query&) override { }
    ui::RichLog* RichProgresso() override { return nullptr; }
    db::Query& Q_NotaFiscal() override { return *notas; }
    db::Query& Q_ItemNota() override { return *notas; }
};

// This window gets no queries or callback when it is created and works through the active server
// manager instead. It answers on OK and also on B_Sair, but not on destruction, where the native
// window calls back again.
TEST_F(CancelamentoTest, TheServerTwinAnswersThroughDadosCancelamentoAlsoFromSair)
{
    tests::execSql(QStringLiteral("UPDATE talmo_nfe.parametros SET mensageiro = 'M' WHERE codigo_empresa = 901"));
    ServidorGravador servidor;
    servidor.notas = &lista;
    servidor.vendas = &vendas;
    // The reference gets a deleter that does nothing, because servidor lives on the test's stack
    // and must not be deleted when the last reference goes.
    edoc::eDocCreation().install([&servidor] {
        return edoc::IImplementsEdocRef(static_cast<edoc::IImplementsEdoc*>(&servidor), [](edoc::IImplementsEdoc*) { });
    });
    // Locals are destroyed in reverse order: first ref, then this guard, then servidor. The
    // factory, which captures servidor by reference, is thus removed while the object still
    // exists.
    const auto limpa = qScopeGuard([] { edoc::eDocCreation().install({}); });
    // ref is held until the end of the test, so the manager stays referenced while both windows
    // are in use.
    const auto ref = edoc::criarGerenciadorEdoc(901);
    // Without this the windows below would have no manager to take their queries from, so the test
    // stops here if another one, or none, is active.
    ASSERT_EQ(edoc::activeServerManager(), &servidor);
    notas({{501, 94701, 94711, 0}});

    auto* w = ui::createForm<edoc::TF_eDocCancelamento>(nullptr);
    ui::testing::activate(*w);
    EXPECT_FALSE(w->pnlMotivoCancelamento->visible()); // no shipment tab
    w->MemoJustificativaCancelamento->setText(QStringLiteral("Valor do frete errado"));
    ui::testing::click(w->B_OK);
    ASSERT_EQ(servidor.dados.size(), 1u);
    EXPECT_EQ(servidor.dados[0].justificativa, QStringLiteral("Valor do frete errado"));
    EXPECT_EQ(servidor.dados[0].motivo, QStringLiteral("D"));
    EXPECT_TRUE(servidor.dados[0].cancelamento);
    w->free();
    // Still the one entry from OK: the native window would have added a second call at this point.
    EXPECT_EQ(servidor.dados.size(), 1u); // destroying hands back nothing

    // A second window, closed by B_Sair with nothing typed. It must still report to the manager,
    // this time with cancelamento false, so that the answers of the earlier OK are not taken for a
    // new cancellation.
    auto* s = ui::createForm<edoc::TF_eDocCancelamento>(nullptr);
    ui::testing::activate(*s);
    ui::testing::click(s->B_Sair);
    ASSERT_EQ(servidor.dados.size(), 2u);
    EXPECT_FALSE(servidor.dados[1].cancelamento);
    EXPECT_EQ(servidor.dados[1].reimprime, 0);
    EXPECT_FALSE(s->isVisible());
    s->free();
}

} // namespace
} // namespace edoctest
