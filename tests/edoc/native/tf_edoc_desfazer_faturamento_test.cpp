// The shipment tab's invoicing undo: its questions, the closed-remittance refusal, the package call per
// ticked invoice in a transaction of its own, the reclassification webhook through its slot and the
// retained ICMS-ST units given back.
#include "edoc/api/reclassificacao.h"
#include "integrations/webhooks/reclassificacao.h"
#include "tests/peers/fake_webhook_service.h"
#include "tests/support/lock_wait.h"
#include "platform/db/connection.h"
#include <thread>
#include "platform/db/field.h"
#include "platform/ui/button.h"
#include "tests/edoc/native/native_manager_fixture.h"
#include "tests/edoc/server/servidor_fixture.h"
#include <QLocale>
#include <optional>
#include <vector>

namespace desfazertest {

using edoc::TF_eDoc_Base;
using edoc::TF_eDoc_Nativo;

// One recorded webhook post, its fields in the order the slot passes them. The defaulted
// comparison checks all four strings, so a test can compare the whole vector of posts at once and
// catch an extra post as well as a wrong field.
struct Post {
    QString id, operacao, tipo, retorno;
    bool operator==(const Post&) const = default;
};

// Base fixture for the undo tests. A test builds shipments with fatura and itemDeConta, queues the
// dialog answers, runs desfazer, then reads the committed package calls with chamadas and the
// captured posts from the members below. Rows use ids 97600 to 97699, the range limpa deletes, so
// a new test must stay inside it or its rows will outlive it.
class DesfazerFaturamentoTest : public edoctest::NativeManagerTest {
protected:
    // The base fixture comes first, then limpa clears what an interrupted run may have left, and
    // dados comes last because its plain inserts would collide with leftover rows of the same ids.
    void SetUp() override
    {
        // The locale is process-wide, so the previous default is kept in localAnterior and put
        // back by TearDown.
        NativeManagerTest::SetUp();
        // the program's number settings: the shipment's id is read with them
        localAnterior = QLocale();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        limpa();
        // Replaces the program's post slot with a recorder that answers with resposta. "OK" lets
        // the undo go on; other text is taken as the service's refusal and ends up in the error
        // message. The lambda holds this fixture's pointer, which is why the slot has to be
        // emptied before the fixture goes away.
        edoc::postReclassificacao() = [this](const QString& id, const QString& operacao, const QString& tipo,
                                             const QString& retorno) {
            // what the invoice's transaction holds when the post goes out
            chamadasNoPost << tests::queryValue(QStringLiteral("SELECT count(*) FROM pkg_nota_saida.chamada_desfazer_faturamento"));
            posts.push_back({id, operacao, tipo, retorno});
            return resposta;
        };
        dados();
    }
    void TearDown() override
    {
        // Emptied first, since the recorder points into this fixture and must not be callable once
        // the test object is destroyed.
        edoc::postReclassificacao() = {};
        QLocale::setDefault(localAnterior);
        limpa();
        NativeManagerTest::TearDown();
    }
    // Deletes the tests' rows so that SetUp, TearDown or a loop inside a test can start from
    // nothing. It can run on an already clean database: the triggers are dropped with IF EXISTS
    // and a delete that finds no row is no error.
    static void limpa()
    {
        // The triggers go before the deletes because tg_falha_exclusao raises on a delete from
        // controle_icmsst_retido and would abort the cleanup itself. Rows that refer to others go
        // before the rows they name, for example boxes before items, items before orders and
        // orders before shipments. The trigger functions stay behind, which does no harm because
        // the tests create them with CREATE OR REPLACE.
        tests::execSql(QStringLiteral(
            "SET client_min_messages = warning;"
            "DROP TRIGGER IF EXISTS tg_falha_desfazer ON pkg_nota_saida.chamada_desfazer_faturamento;"
            "DROP TRIGGER IF EXISTS tg_falha_exclusao ON talmo_ven.controle_icmsst_retido;"
            "DELETE FROM pkg_nota_saida.chamada_desfazer_faturamento;"
            "DELETE FROM talmo_ven.controle_icmsst_retido WHERE id_controle_icmsst_retido BETWEEN 97600 AND 97699;"
            "DELETE FROM talmo_mat.item_entrada WHERE sequencial_nota_entrada BETWEEN 97600 AND 97699;"
            "DELETE FROM talmo_ven.nota_venda_adquirente WHERE id_nota_venda_adquirente BETWEEN 97600 AND 97699;"
            "DELETE FROM talmo_ven.item_pedido_lote WHERE id_item_pedido_lote BETWEEN 97600 AND 97699;"
            "DELETE FROM talmo_ven.item_pedido WHERE sequencial_item_pedido BETWEEN 97600 AND 97699;"
            "DELETE FROM talmo_ven.controle_pedido_entregas WHERE sequencial_romaneio BETWEEN 97600 AND 97699;"
            "DELETE FROM talmo_mat.nota_saida WHERE sequencial_nota_saida BETWEEN 97600 AND 97699;"
            "DELETE FROM talmo_nfe.nota_fiscal WHERE id_nota_fiscal BETWEEN 97600 AND 97699;"
            "DELETE FROM talmo_ven.pedido WHERE sequencial_pedido BETWEEN 97600 AND 97699;"
            "DELETE FROM talmo_ven.romaneio WHERE sequencial_romaneio BETWEEN 97600 AND 97699;"
            "DELETE FROM talmo_ven.conta_corrente_produto WHERE sequencial_conta_corrente BETWEEN 97600 AND 97699;"
            "DELETE FROM talmo_ven.produto WHERE sequencial_produto BETWEEN 97600 AND 97699;"
            "DELETE FROM talmo_mat.material WHERE codigo_material BETWEEN 97600 AND 97699;"
            "DELETE FROM talmo_fis.tipo_item_efd WHERE id_tipo_item_efd BETWEEN 97600 AND 97699;"
            "DELETE FROM talmo_ven.categoria_pedido WHERE sequencial_categoria_pedido BETWEEN 97600 AND 97699;"
            "DELETE FROM talmo_mat.integracao_recurso WHERE id_integracao_recurso = 97601;"
            "DELETE FROM talmo_mat.integracao_api WHERE id_integracao_api = 97601"));
    }

    // The order category asking for the acquirer's key, a material with an EFD item type and one without,
    // their products and current accounts.
    static void dados()
    {
        // The pairs matter more than the names: account 97601 leads to product and material 97601,
        // which has an item type, while account 97602 leads to material 97602, where the type is
        // NULL. Choosing the account in itemDeConta is therefore what decides whether an item
        // counts as reclassified.
        tests::execSql(QStringLiteral(
            "INSERT INTO talmo_ven.categoria_pedido (sequencial_categoria_pedido, descricao, exigir_chave_adiquirente_roman)"
            " VALUES (97601, 'REMESSA CONTA E ORDEM', 1);"
            "INSERT INTO talmo_fis.tipo_item_efd (id_tipo_item_efd, codigo, descricao) VALUES (97601, '04', 'PRODUTO ACABADO');"
            "INSERT INTO talmo_mat.material (codigo_material, nome, id_tipo_item_efd) VALUES"
            " (97601, 'CORTE RECLASSIFICADO', 97601), (97602, 'CORTE SEM TIPO EFD', NULL);"
            "INSERT INTO talmo_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material) VALUES"
            " (97601, 97601, 'CORTE RECLASSIFICADO', 97601), (97602, 97602, 'CORTE SEM TIPO EFD', 97602);"
            "INSERT INTO talmo_ven.conta_corrente_produto (sequencial_conta_corrente, sequencial_produto) VALUES"
            " (97601, 97601), (97602, 97602)"));
    }

    // An invoice in typing (note and exit note `nota`) of order `pedido` in shipment `romaneio`; a redelivery
    // order is listed through its closed delivery control.
    static void fatura(int romaneio, int nota, int pedido, bool reentrega = false, const QString& categoria = QStringLiteral("NULL"))
    {
        // The shipment insert ignores a conflict so that several invoices can share one shipment.
        // The note and order inserts do not, so each call needs new numbers for those two. The
        // category is spliced in as bare SQL text, which is how the default becomes a real NULL;
        // pass a number or NULL, not a quoted string. Status 'D' is the one the undo accepts as
        // still in typing.
        tests::execSql(QStringLiteral(
                           "INSERT INTO talmo_ven.romaneio (sequencial_romaneio, codigo_empresa) VALUES (%1, 901) ON CONFLICT DO NOTHING;"
                           "INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, numero_pedido, reentrega,"
                           " sequencial_romaneio, categoria) VALUES (%3, 901, %3, %4, %1, %5);"
                           "INSERT INTO talmo_nfe.nota_fiscal (id_nota_fiscal, codigo_empresa, tipo_documento, numero_documento,"
                           " serie, especie, situacao, valor_total, nome_dest, forma_emissao)"
                           " VALUES (%2, 901, 1, %2, '1', 'NFe', 'D', 10, 'CLIENTE', 1);"
                           "INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, id_nota_fiscal,"
                           " sequencial_romaneio, sequencial_pedido, peso_bruto) VALUES (%2, 901, %2, %2, %1, %3, 1);")
                           .arg(romaneio)
                           .arg(nota)
                           .arg(pedido)
                           .arg(reentrega ? 1 : 0)
                           .arg(categoria));
        // Without this closed control row the redelivery order would not show in the window's
        // list, and the test would have nothing to tick.
        if (reentrega)
            tests::execSql(QStringLiteral("INSERT INTO talmo_ven.controle_pedido_entregas VALUES (%1, %2, 'F')").arg(pedido).arg(romaneio));
    }
    // An item of the order taken from a product's current account, with a labelled box: reclassified when
    // the account's material has an EFD item type (account 97601), not otherwise (97602).
    static void itemDeConta(int item, int pedido, int conta = 97601)
    {
        // The item itself is always of material and product 97602; only the account it came from
        // varies. With account 97601 origin and item differ, which makes a reclassification. The
        // same number serves as item, lot and box id, so one item has one box, of 12.5 weight and
        // quantity 1.
        tests::execSql(QStringLiteral("INSERT INTO talmo_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, codigo_material,"
                                      " quantidade, sequencial_produto, seq_conta_corrente_entrada) VALUES (%1, %2, 97602, 1, 97602, %3);"
                                      "INSERT INTO talmo_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, numero_caixa,"
                                      " sequencial_produto, peso, quantidade) VALUES (%1, %1, %1, 97602, 12.5, 1)")
                           .arg(item)
                           .arg(pedido)
                           .arg(conta));
    }
    static void recursoWebhook()
    {
        // Makes the resource exist so that the undo goes as far as the slot. The recorder in the
        // slot does no networking, so the URL is only a filler value here.
        tests::execSql(QStringLiteral(
            "INSERT INTO talmo_mat.integracao_api (id_integracao_api, nome, url) VALUES (97601, 'BrevantoWebhooks', 'http://127.0.0.1:9/');"
            "INSERT INTO talmo_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure)"
            " VALUES (97601, 97601, 'Reclassificacao', 'reclassificacao')"));
    }
    // The package calls that stayed (committed), "shipment/order" in order of the order.
    static QString chamadas()
    {
        // An aggregate over no rows gives NULL, which the tests compare with an empty QString, so
        // "no call stayed" and "everything was rolled back" look the same. Tests that run the undo
        // more than once delete the table's rows between runs to keep earlier calls out of the
        // result.
        return tests::queryValue(QStringLiteral("SELECT string_agg(seq_romaneio || '/' || sequencial_pedido, ','"
                                                " ORDER BY sequencial_pedido) FROM pkg_nota_saida.chamada_desfazer_faturamento"));
    }
    // The window on the shipments in list 14: prepare it, click "Desfazer Faturamento", look, close.
    // The undo by its button, on the native window or, when servidor_, on the document server's.
    void desfazer(std::initializer_list<int> romaneios, const std::function<void(TF_eDoc_Base&)>& antes = {},
                  const std::function<void(TF_eDoc_Base&)>& depois = {})
    {
        // The list has to be filled before the window opens, as the window takes its shipments
        // from it.
        lista(14, romaneios);
        // Runs while the window is open. It is handed over before gerenciarRomaneio is called,
        // because that call shows the window and the test has no other point at which to act on
        // it.
        const auto olha = [&](TF_eDoc_Base& w) {
            // The window's own afterOpen handler is kept and still called after the count, so
            // counting the openings does not change how the list behaves.
            const auto anterior = w.Q_Romaneio->afterOpen;
            w.Q_Romaneio->afterOpen = [this, anterior](db::Dataset& d) {
                ++aberturas;
                if (anterior)
                    anterior(d);
            };
            if (antes)
                antes(w);
            // Reset after the preparation step and just before the click, so aberturas counts only
            // the reopenings the undo itself causes: 1 when the list is refreshed, 0 when the user
            // answers No.
            aberturas = 0;
            ui::testing::click(w.btnDesfazer);
            if (depois)
                depois(w);
        };
        // An optional, so that the route to the server is set up only when servidor_ asks for it
        // and yet lives until this function returns. Declared inside the if, it would be gone
        // before the window opens.
        std::optional<edoctest::EstradaDoServidor> estrada;
        if (servidor_) {
            estrada.emplace();
            edoctest::naProximaJanelaServidor(*session, [&](edoc::TF_eDoc& w) { olha(w); });
        } else {
            whileShown([&](TF_eDoc_Nativo& w) { olha(w); });
        }
        manager()->gerenciarRomaneio();
        limpaListas();
    }
    // Unticks the grid rows of these notes.
    static void desmarca(TF_eDoc_Base& w, std::initializer_list<int> notas)
    {
        // This toggles rather than clears: a ticked row becomes unticked, and an unticked one
        // becomes ticked. The test with an authorised note relies on the second case to tick a row
        // that starts out unticked.
        for (int r = 0; r < w.DBTVRomaneio->rowCount(); ++r)
            for (int n : notas)
                if (w.DBTVRomaneio->rowValue(r, QStringLiteral("ID_NOTA_FISCAL")).toInt() == n)
                    w.DBTVRomaneio->toggleCheck(r, w.DBTVRomaneio->columnByField(QStringLiteral("SEL")));
    }
    QStringList mensagens() const { return session->dialogs.messages(); }

    std::vector<Post> posts;
    // One committed-call count per post, taken at the moment of the post. A count of 0 shows that
    // the package call of the invoice being undone was still uncommitted.
    QStringList chamadasNoPost;
    QString resposta = QStringLiteral("OK");
    // Openings of the shipment list since the last click, kept by desfazer.
    int aberturas = 0;
    QLocale localAnterior;
    // Selects the window desfazer opens: false for the native one, true for the document server's.
    // A test may switch it between two runs to compare them on the same data.
    bool servidor_ = false;
};

class DesfazerJanelasTest : public edoctest::NasDuasJanelas<DesfazerFaturamentoTest> {};
// Each TEST_P of this suite runs twice, once per value. Behaviour on which the two windows differ,
// such as the closed-remittance stop, belongs in a TEST_F that names its window.
INSTANTIATE_TEST_SUITE_P(Janelas, DesfazerJanelasTest, ::testing::Values(false, true), edoctest::nomeDaJanela);

// The dialog texts are compared whole, down to the \r line break in the remittance warning, so a
// change of wording in the program has to be repeated here.
const QString kConfirma = QStringLiteral("Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?");
const QString kConcluido = QStringLiteral("Processamento Concluído!");
const QString kReentrega =
    QStringLiteral("Atenção! Este Romaneio possui pedidos de Reentrega que não foram selecionados. Deseja continuar?");
const QString kRemessaFechada = QStringLiteral(
    "Atenção! Este Romaneio possui Remessa por Conta e Ordem fechada.\rÉ necessário \"desfazer o fechamento\" da Remessa "
    "por Conta e Ordem desse romaneio para cancelar o faturamento.");

TEST_F(DesfazerFaturamentoTest, ConfirmedUndoCallsThePackageOnceWithShipmentAndOrderAndRefreshesTheList)
{
    fatura(97600, 97600, 97600);
    // Answers are queued before the window opens, each tied to the text it replies to, because the
    // dialogs come up inside the click.
    session->dialogs.answer(ui::mrYes, kConfirma).answer(ui::mrOk, kConcluido);
    desfazer({97600});
    EXPECT_EQ(chamadas(), QStringLiteral("97600/97600"));
    EXPECT_EQ(mensagens(), (QStringList{kConfirma, kConcluido}));
    EXPECT_EQ(aberturas, 1);

    // Second run on the same invoice, this time answered No. The first run's messages and call row
    // are cleared so the checks below see only this run: one question, no call and no reopening of
    // the list.
    session->dialogs.clear();
    tests::execSql(QStringLiteral("DELETE FROM pkg_nota_saida.chamada_desfazer_faturamento"));
    session->dialogs.answer(ui::mrNo, kConfirma);
    desfazer({97600});
    EXPECT_EQ(chamadas(), QString());
    EXPECT_EQ(mensagens(), QStringList{kConfirma});
    EXPECT_EQ(aberturas, 0);
}

TEST_F(DesfazerFaturamentoTest, AnInvoiceNotInTypingRefusesTheWholeUndo)
{
    // Two invoices in one shipment, of which only the second leaves the typing status. The first
    // could be undone by itself, so an empty call list shows that the check covers the whole
    // selection before any invoice is touched.
    fatura(97600, 97600, 97600);
    fatura(97600, 97601, 97601);
    tests::execSql(QStringLiteral("UPDATE talmo_nfe.nota_fiscal SET situacao = 'A' WHERE id_nota_fiscal = 97601"));
    session->dialogs.answer(ui::mrOk, QStringLiteral("Somente é permitido Desfazer o faturamento de notas fiscais em digitaçao!"));
    // the authorised note is not ticked by default: tick it as the user would
    desfazer({97600}, [](TF_eDoc_Base& w) { desmarca(w, {97601}); });
    EXPECT_EQ(chamadas(), QString());
    // A single message means the refusal came instead of the confirmation question, not after it.
    EXPECT_EQ(mensagens().size(), 1);
}

TEST_F(DesfazerFaturamentoTest, RedeliveryOrdersLeftOutAreAskedAbout)
{
    struct Caso {
        const char* nome;
        std::vector<int> desmarcar;
        bool pergunta;
        int resposta;
        QString chamadas;
    };
    // With 97612 unticked a redelivery order is left out, so the question appears: No stops all
    // calls and Yes undoes just the two ticked orders. With all three ticked nothing is left out
    // and the question must not appear, so its answer value of 0 is not used.
    const std::vector<Caso> casos{
        {"two of three ticked, No", {97612}, true, ui::mrNo, QString()},
        {"two of three ticked, Yes", {97612}, true, ui::mrYes, QStringLiteral("97610/97610,97610/97611")},
        {"all three ticked", {}, false, 0, QStringLiteral("97610/97610,97610/97611,97610/97612")},
    };
    fatura(97610, 97610, 97610, true);
    fatura(97610, 97611, 97611, true);
    fatura(97610, 97612, 97612, true);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The cases share the invoices inserted above, so the dialogs and the recorded calls are
        // reset each time; otherwise the third case would also see the second one's two calls.
        session->dialogs.clear();
        tests::execSql(QStringLiteral("DELETE FROM pkg_nota_saida.chamada_desfazer_faturamento"));
        session->dialogs.answer(ui::mrYes, kConfirma);
        if (c.pergunta)
            session->dialogs.answer(c.resposta, kReentrega);
        // The completion message is queued only where the undo is expected to run to its end.
        if (!c.pergunta || c.resposta == ui::mrYes)
            session->dialogs.answer(ui::mrOk, kConcluido);
        desfazer({97610}, [&](TF_eDoc_Base& w) {
            for (int n : c.desmarcar)
                desmarca(w, {n});
        });
        EXPECT_EQ(chamadas(), c.chamadas);
        EXPECT_EQ(mensagens().contains(kReentrega), c.pergunta);
    }
}

TEST_F(DesfazerFaturamentoTest, AClosedRemittanceWithReferencedSaleNotesRefusesItsInvoice)
{
    struct Caso {
        const char* nome;
        int exigentes; // invoices of the shipment whose category asks for the acquirer's key
        bool fechada, referenciada;
        bool aviso;
    };
    // The first row is the one that warns; each later row changes one condition of it. The second
    // shows that the number of demanding invoices counts too: with 2 in the shipment instead of 1,
    // the undo goes through although the remittance is closed and a sale note is referenced.
    const std::vector<Caso> casos{
        {"one demanding invoice, closed, referenced", 1, true, true, true},
        {"two demanding invoices", 2, true, true, false},
        {"not closed", 1, false, true, false},
        {"no sale note referenced", 1, true, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Every case inserts the same numbers again under different conditions, so the rows are
        // removed and the base data put back; without this the second fatura of order 97620 would
        // fail on its existing row.
        limpa();
        dados();
        session->dialogs.clear();
        const QString exige = QStringLiteral("97601");
        fatura(97620, 97620, 97620, false, exige);
        // The second invoice demands the key only in the two-invoice case. It stays in the
        // shipment in the other cases as well, so the warning is also seen to hold back an invoice
        // without the category.
        fatura(97620, 97621, 97621, false, c.exigentes == 2 ? exige : QStringLiteral("NULL"));
        if (c.fechada)
            tests::execSql(QStringLiteral("UPDATE talmo_ven.romaneio SET data_fechamento_remessa = TIMESTAMP '2026-12-01 10:00:00'"
                                          " WHERE sequencial_romaneio = 97620"));
        if (c.referenciada)
            tests::execSql(QStringLiteral("INSERT INTO talmo_ven.nota_venda_adquirente VALUES (97620, 97620, NULL)"));
        session->dialogs.answer(ui::mrYes, kConfirma);
        if (c.aviso)
            session->dialogs.answer(ui::mrOk, kRemessaFechada);
        else
            session->dialogs.answer(ui::mrOk, kConcluido);
        desfazer({97620}, {}, [&](TF_eDoc_Base& w) {
            // Checked in every case, warned or not: the window must give its buttons back after
            // the undo ends, whichever way it ended.
            EXPECT_TRUE(w.btnEnvia->isEnabled());
        });
        EXPECT_EQ(chamadas(), c.aviso ? QString() : QStringLiteral("97620/97620,97620/97621"));
        EXPECT_EQ(mensagens().contains(kRemessaFechada), c.aviso);
    }
}

// The document server's window has no closed-remittance stop: the invoices the native window refuses are undone.
TEST_F(DesfazerFaturamentoTest, AClosedRemittanceDoesNotStopTheUndoOnTheServerWindow)
{
    const QString exige = QStringLiteral("97601");
    fatura(97620, 97620, 97620, false, exige);
    fatura(97620, 97621, 97621);
    tests::execSql(QStringLiteral("UPDATE talmo_ven.romaneio SET data_fechamento_remessa = TIMESTAMP '2026-12-01 10:00:00'"
                                  " WHERE sequencial_romaneio = 97620;"
                                  "INSERT INTO talmo_ven.nota_venda_adquirente VALUES (97620, 97620, NULL)"));
    // The native window runs first because its refusal leaves both invoices as they were, so the
    // server's window then meets exactly the same data.
    session->dialogs.answer(ui::mrYes, kConfirma).answer(ui::mrOk, kRemessaFechada);
    desfazer({97620});
    EXPECT_EQ(chamadas(), QString());
    session->dialogs.clear();
    servidor_ = true;
    session->dialogs.answer(ui::mrYes, kConfirma).answer(ui::mrOk, kConcluido);
    desfazer({97620});
    EXPECT_EQ(chamadas(), QStringLiteral("97620/97620,97620/97621"));
    EXPECT_FALSE(mensagens().contains(kRemessaFechada));
}

TEST_F(DesfazerFaturamentoTest, TheReclassificationIsPostedOncePerShipmentAfterItsFirstUndo)
{
    recursoWebhook();
    fatura(97630, 97630, 97630);
    fatura(97630, 97631, 97631);
    // Only order 97630 gets a reclassified item, while both invoices of the shipment are undone.
    // One post for two undone invoices is what the test is after.
    itemDeConta(97630, 97630);
    session->dialogs.answer(ui::mrYes, kConfirma).answer(ui::mrOk, kConcluido);
    desfazer({97630});
    EXPECT_EQ(chamadas(), QStringLiteral("97630/97630,97630/97631"));
    // The first field is the shipment's id as plain digits, without the thousands separator that
    // the Brazilian locale set in SetUp could add.
    EXPECT_EQ(posts, (std::vector<Post>{{QStringLiteral("97630"), QStringLiteral("D"), QStringLiteral("FAT"), QStringLiteral("N")}}));
    // posted inside the first invoice's transaction, after its package call: nothing committed yet
    EXPECT_EQ(chamadasNoPost, QStringList{QStringLiteral("0")});
}

TEST_P(DesfazerJanelasTest, NoPostWithoutReclassifiedItemsOrWithoutTheResource)
{
    struct Caso {
        const char* nome;
        bool recurso;
        int conta; // 0: no account item
    };
    // Each row lacks one thing the post needs: an item taken from an account, an item type on the
    // account's material, or the registered resource. The undo itself must still go through in all
    // three.
    const std::vector<Caso> casos{
        {"resource, no account item", true, 0},
        {"resource, account of a material without EFD type", true, 97602},
        {"reclassified item, no resource", false, 97601},
    };
    // Each case takes a fresh number for shipment, note and order, so the cases do not collide and
    // the rows of earlier ones can stay.
    int n = 97640;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        session->dialogs.clear();
        // Removed at the start of every case, since the first two both register the resource under
        // the same id and the third needs it absent.
        tests::execSql(QStringLiteral("DELETE FROM talmo_mat.integracao_recurso WHERE id_integracao_recurso = 97601;"
                                      "DELETE FROM talmo_mat.integracao_api WHERE id_integracao_api = 97601"));
        if (c.recurso)
            recursoWebhook();
        fatura(n, n, n);
        if (c.conta)
            itemDeConta(n, n, c.conta);
        session->dialogs.answer(ui::mrYes, kConfirma).answer(ui::mrOk, kConcluido);
        desfazer({n});
        EXPECT_TRUE(posts.empty());
        // Filtered by shipment because the calls of earlier cases are still in the table.
        EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT count(*) FROM pkg_nota_saida.chamada_desfazer_faturamento"
                                                   " WHERE seq_romaneio = %1").arg(n)),
                  QStringLiteral("1"));
        ++n;
    }
}

TEST_P(DesfazerJanelasTest, AWebhookFailureRollsBackItsInvoiceKeepsTheEarlierAndLeavesTheLater)
{
    recursoWebhook();
    // Three shipments so that the failure falls in the middle: the invoice before it proves that
    // each one commits by itself, and the one after it proves that the loop stops at the error.
    fatura(97650, 97650, 97650);  // no reclassification: undone and committed
    fatura(97651, 97651, 97651);  // reclassified: the webhook refuses
    fatura(97652, 97652, 97652);  // after it: untouched
    itemDeConta(97651, 97651);
    resposta = QStringLiteral("Documento recusado pelo destino");
    session->errorsExpected = true;
    session->dialogs.answer(ui::mrYes, kConfirma);
    bool botoes = false;
    desfazer({97650, 97651, 97652}, {}, [&](TF_eDoc_Base& w) {
        // Copied out while the window is open, as the buttons cannot be asked once desfazer has
        // returned.
        botoes = w.btnEnvia->isEnabled() && w.btnCancela->isEnabled() && w.btnComprovante->isEnabled();
    });
    EXPECT_EQ(chamadas(), QStringLiteral("97650/97650"));
    EXPECT_EQ(session->errors, QStringList{QStringLiteral("Erro ao comunicar com o WebHooks \rDocumento recusado pelo destino")});
    // One post, from 97651: 97650 has no reclassified item and 97652 was not reached.
    EXPECT_EQ(posts.size(), 1u);
    EXPECT_TRUE(botoes);
    // The list is reopened after a failure too, because 97650 was already undone and the window
    // would otherwise show it unchanged.
    EXPECT_EQ(aberturas, 1);
    EXPECT_FALSE(mensagens().contains(kConcluido));

    // the slot empty: the same road with the service's absence as the cause
    session->errors.clear();
    session->dialogs.clear();
    tests::execSql(QStringLiteral("DELETE FROM pkg_nota_saida.chamada_desfazer_faturamento"));
    edoc::postReclassificacao() = {};
    session->dialogs.answer(ui::mrYes, kConfirma);
    desfazer({97651});
    EXPECT_EQ(chamadas(), QString());
    EXPECT_EQ(session->errors,
              QStringList{QStringLiteral("Erro ao comunicar com o WebHooks \rO serviço de webhooks de reclassificação não está disponível.")});
}

TEST_F(DesfazerFaturamentoTest, APackageFailureRollsBackWithoutPosting)
{
    recursoWebhook();
    fatura(97660, 97660, 97660);
    itemDeConta(97660, 97660);
    // The trigger sits on the table in which the package records its calls, so it makes the
    // package call itself fail. Resource and reclassified item are both in place, so an empty
    // posts can only come from the failure happening first.
    tests::execSql(QStringLiteral(
        "CREATE OR REPLACE FUNCTION pkg_nota_saida.tg_falha_desfazer() RETURNS trigger LANGUAGE plpgsql AS $$"
        " BEGIN RAISE EXCEPTION 'Pedido % com título baixado', NEW.sequencial_pedido; END $$;"
        "CREATE TRIGGER tg_falha_desfazer BEFORE INSERT ON pkg_nota_saida.chamada_desfazer_faturamento"
        " FOR EACH ROW EXECUTE FUNCTION pkg_nota_saida.tg_falha_desfazer()"));
    session->errorsExpected = true;
    session->dialogs.answer(ui::mrYes, kConfirma);
    desfazer({97660});
    EXPECT_TRUE(posts.empty());
    // An ASSERT, because the next line reads the first error and there must be one.
    ASSERT_EQ(session->errors.size(), 1);
    EXPECT_TRUE(session->errors[0].contains(QStringLiteral("Pedido 97660 com título baixado"))) << session->errors[0].toStdString();
}

// Three runs over the same entry item: a plain undo, one that fails while giving the units back,
// and one of a redelivery order.
TEST_F(DesfazerFaturamentoTest, RetainedIcmsStUnitsComeBackInTheInvoicesTransaction)
{
    // entry 97670 of 100 units: the undone invoice used 25, two others 10 and 20
    const auto controle = [] {
        // Restores the starting rows before each run. The values are, in order, the control id,
        // the entry note, the exit note, the material, the units used and the units available. The
        // available units start at 0 so that any change made by the undo shows.
        tests::execSql(QStringLiteral(
            "DELETE FROM talmo_ven.controle_icmsst_retido WHERE id_controle_icmsst_retido BETWEEN 97600 AND 97699;"
            "DELETE FROM talmo_mat.item_entrada WHERE sequencial_nota_entrada = 97670;"
            "INSERT INTO talmo_mat.item_entrada VALUES (97670, 97601, 100);"
            "INSERT INTO talmo_ven.controle_icmsst_retido VALUES (97670, 97670, 97670, 97601, 25, 0),"
            " (97671, 97670, 97690, 97601, 10, 0), (97672, 97670, 97691, 97601, 20, 0)"));
    };
    const auto estado = [] {
        return tests::queryValue(QStringLiteral("SELECT string_agg(id_controle_icmsst_retido || '=' || unidades_disponiveis::numeric(15,0),"
                                                " ',' ORDER BY id_controle_icmsst_retido) FROM talmo_ven.controle_icmsst_retido"
                                                " WHERE id_controle_icmsst_retido BETWEEN 97600 AND 97699"));
    };
    fatura(97670, 97670, 97670);
    controle();
    session->dialogs.answer(ui::mrYes, kConfirma).answer(ui::mrOk, kConcluido);
    desfazer({97670});
    // The undone invoice's row is deleted and the balance is recounted from the rows that remain:
    // 100 - (10 + 20) = 70. One remaining row carries it and the other stays at 0; writing 70 to
    // both would offer the same units twice.
    EXPECT_EQ(estado(), QStringLiteral("97671=70,97672=0"));

    // a failure after the units were given back undoes them with the invoice
    session->dialogs.clear();
    tests::execSql(QStringLiteral("DELETE FROM pkg_nota_saida.chamada_desfazer_faturamento"));
    controle();
    // The failure is put on the delete of the control row, which falls after the package call, so
    // both the call and any units already written have to disappear with the rollback.
    tests::execSql(QStringLiteral(
        "CREATE OR REPLACE FUNCTION pkg_nota_saida.tg_falha_exclusao() RETURNS trigger LANGUAGE plpgsql AS $$"
        " BEGIN RAISE EXCEPTION 'controle bloqueado'; END $$;"
        "CREATE TRIGGER tg_falha_exclusao BEFORE DELETE ON talmo_ven.controle_icmsst_retido"
        " FOR EACH ROW EXECUTE FUNCTION pkg_nota_saida.tg_falha_exclusao()"));
    session->errorsExpected = true;
    session->dialogs.answer(ui::mrYes, kConfirma);
    desfazer({97670});
    EXPECT_EQ(estado(), QStringLiteral("97670=0,97671=0,97672=0"));
    EXPECT_EQ(chamadas(), QString());
    EXPECT_EQ(session->errors.size(), 1);
    // Dropped before the next controle call, whose own delete would set it off.
    tests::execSql(QStringLiteral("DROP TRIGGER tg_falha_exclusao ON talmo_ven.controle_icmsst_retido"));

    // a redelivery keeps its control rows
    session->dialogs.clear();
    session->errors.clear();
    // Turning the order into a redelivery also needs the closed delivery control, or the window
    // would not list it.
    tests::execSql(QStringLiteral("UPDATE talmo_ven.pedido SET reentrega = 1 WHERE sequencial_pedido = 97670;"
                                  "INSERT INTO talmo_ven.controle_pedido_entregas VALUES (97670, 97670, 'F')"));
    controle();
    session->dialogs.answer(ui::mrYes, kConfirma).answer(ui::mrOk, kConcluido);
    desfazer({97670});
    // The package is still called for a redelivery, but the undone invoice's own row 97670 remains
    // and no units are recounted.
    EXPECT_EQ(estado(), QStringLiteral("97670=0,97671=0,97672=0"));
    EXPECT_EQ(chamadas(), QStringLiteral("97670/97670"));
}

// The reclassification goes as the last step before the commit: a failure of the ICMS-ST give-back, after
// the package, rolls the undo back and the service has heard nothing of it.
TEST_F(DesfazerFaturamentoTest, AGiveBackFailureAfterThePackageRollsBackWithoutPosting)
{
    recursoWebhook();
    fatura(97665, 97665, 97665);
    // The item and the resource are set up so that this undo would post if it got that far;
    // without them an empty posts would prove nothing.
    itemDeConta(97665, 97665);
    tests::execSql(QStringLiteral(
        "DELETE FROM talmo_ven.controle_icmsst_retido WHERE id_controle_icmsst_retido BETWEEN 97600 AND 97699;"
        "DELETE FROM talmo_mat.item_entrada WHERE sequencial_nota_entrada = 97665;"
        "INSERT INTO talmo_mat.item_entrada VALUES (97665, 97601, 100);"
        "INSERT INTO talmo_ven.controle_icmsst_retido VALUES (97665, 97665, 97665, 97601, 25, 0);"
        "CREATE OR REPLACE FUNCTION pkg_nota_saida.tg_falha_exclusao() RETURNS trigger LANGUAGE plpgsql AS $$"
        " BEGIN RAISE EXCEPTION 'controle bloqueado'; END $$;"
        "CREATE TRIGGER tg_falha_exclusao BEFORE DELETE ON talmo_ven.controle_icmsst_retido"
        " FOR EACH ROW EXECUTE FUNCTION pkg_nota_saida.tg_falha_exclusao()"));
    session->errorsExpected = true;
    session->dialogs.answer(ui::mrYes, kConfirma);
    desfazer({97665});
    // Cleaned up ahead of the checks, because a failed ASSERT leaves the test at once. The trigger
    // goes first so that the delete after it can work.
    tests::execSql(QStringLiteral("DROP TRIGGER tg_falha_exclusao ON talmo_ven.controle_icmsst_retido;"
                                  "DELETE FROM talmo_ven.controle_icmsst_retido WHERE id_controle_icmsst_retido = 97665"));
    EXPECT_TRUE(posts.empty());
    EXPECT_EQ(chamadas(), QString());
    ASSERT_EQ(session->errors.size(), 1);
    EXPECT_TRUE(session->errors[0].contains(QStringLiteral("controle bloqueado"))) << session->errors[0].toStdString();
}

// Two stations undo two notes that used one entry item at once: the second waits for the first's lock and
// counts without the first's rows, so the note left gets the units both gave back.
TEST_F(DesfazerFaturamentoTest, TwoStationsGivingBackUnitsOfOneEntryItemWaitForEachOther)
{
    fatura(97675, 97675, 97675);
    tests::execSql(QStringLiteral(
        "INSERT INTO talmo_mat.item_entrada VALUES (97675, 97601, 100);"
        // this station undoes 97675 (used 30); the other station 97676 (used 50); 97677 (used 15) stays
        "INSERT INTO talmo_ven.controle_icmsst_retido VALUES (97675, 97675, 97675, 97601, 30, 0),"
        " (97676, 97675, 97676, 97601, 50, 0), (97677, 97675, 97677, 97601, 15, 0)"));
    db::Connection outra(tests::conninfo());
    // No COMMIT at the end: the row lock on the entry item stays held. The 55 written here is the
    // other station's own recount, 100 - (30 + 15), made while note 97675 still counted as used.
    outra.execScript(QStringLiteral(
        "BEGIN;"
        "SELECT 1 FROM talmo_mat.item_entrada WHERE sequencial_nota_entrada = 97675 AND codigo_material = 97601 FOR UPDATE;"
        "UPDATE talmo_ven.controle_icmsst_retido SET unidades_disponiveis = 100 - 45 WHERE id_controle_icmsst_retido = 97675;"
        "DELETE FROM talmo_ven.controle_icmsst_retido WHERE sequencial_nota_saida = 97676"));
    // desfazer blocks the test's thread on that lock, so the commit has to come from another one.
    // It waits until a session is really blocked; committing earlier would let the undo through
    // without ever testing the wait. From here to the join only this thread uses the second
    // connection.
    std::thread libera([&] {
        tests::esperaUmaSessaoBloqueada(tests::conninfo());
        outra.execScript(QStringLiteral("COMMIT"));
    });
    session->dialogs.answer(ui::mrYes, kConfirma).answer(ui::mrOk, kConcluido);
    desfazer({97675});
    // Joined before the result is read and before outra, which the thread uses by reference, goes
    // out of scope.
    libera.join();
    EXPECT_EQ(tests::queryValue(QStringLiteral(
                  "SELECT string_agg(id_controle_icmsst_retido || '=' || unidades_disponiveis::numeric(15,0), ','"
                  " ORDER BY id_controle_icmsst_retido) FROM talmo_ven.controle_icmsst_retido"
                  " WHERE id_controle_icmsst_retido BETWEEN 97600 AND 97699")),
              QStringLiteral("97677=85"));
}

} // namespace desfazertest

namespace desfazertest {

// The same undo with the integrations' reclassification module in the slot, publishing to the fake
// webhook service.
class DesfazerComWebhookTest : public DesfazerFaturamentoTest {
protected:
    // The order matters: the base SetUp puts its recorder in the slot, so the module has to be
    // installed after it. The fake service must exist before the insert, which needs its address,
    // and the credentials in the row have to match those given to the fake. recursoWebhook is not
    // used because it would take the same ids with another URL.
    void SetUp() override
    {
        DesfazerFaturamentoTest::SetUp();
        parametrosDaBaseParaPDV(); // the module's own connection opens with "Data_Base"'s parameters
        integrations::instalarReclassificacao();
        fake_ = std::make_unique<peers::FakeWebhookService>(QStringLiteral("usuario.webhook"), QStringLiteral("S3nha-webhook"));
        fake_->addPath(QStringLiteral("/reclassificacao"));
        // The log is emptied as a whole, not by id range, because a test counts its rows.
        tests::execSql(QStringLiteral(
            "DELETE FROM talmo_mat.integracao_log;"
            "INSERT INTO talmo_mat.integracao_api (id_integracao_api, nome, url, usuario, senha)"
            " VALUES (97601, 'BrevantoWebhooks', '%1/', 'usuario.webhook', 'S3nha-webhook');"
            "INSERT INTO talmo_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure)"
            " VALUES (97601, 97601, 'Reclassificacao', 'reclassificacao')")
                           .arg(fake_->address()));
        fatura(97680, 97680, 97680);
        fatura(97680, 97681, 97681);
        itemDeConta(97680, 97680);
        itemDeConta(97681, 97681);
    }
    // The service stops first, then the log is cleared; the base TearDown takes the module out of
    // the slot and deletes the rows.
    void TearDown() override
    {
        fake_.reset();
        tests::execSql(QStringLiteral("DELETE FROM talmo_mat.integracao_log"));
        DesfazerFaturamentoTest::TearDown();
    }
    std::unique_ptr<peers::FakeWebhookService> fake_;
};

TEST_F(DesfazerComWebhookTest, ARefusalRollsTheUndoBackWithTheServicesTextAndTheCallStaysLogged)
{
    // The refusal is tied to key 97680, the shipment's id, which is the key the document goes out
    // under.
    fake_->setAnswers(QStringLiteral("/reclassificacao"), QStringLiteral("97680"), {peers::FakeWebhookService::Answer::Erro});
    session->errorsExpected = true;
    session->dialogs.answer(ui::mrYes, kConfirma);
    desfazer({97680});
    EXPECT_EQ(chamadas(), QString());
    EXPECT_EQ(session->errors, QStringList{QStringLiteral("Erro ao comunicar com o WebHooks \rDocumento recusado: 97680")});
    // The log rows outlive the rollback because the module works on a connection of its own,
    // outside the invoice's transaction. This one refused call leaves two rows under the key.
    EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT count(*) FROM talmo_mat.integracao_log WHERE chave = '97680'")),
              QStringLiteral("2"));
}

TEST_F(DesfazerComWebhookTest, AcceptedTheUndoCommitsWithOneDeleteDocumentPerShipment)
{
    session->dialogs.answer(ui::mrYes, kConfirma).answer(ui::mrOk, kConcluido);
    desfazer({97680});
    EXPECT_EQ(chamadas(), QStringLiteral("97680/97680,97680/97681"));
    const auto pedidos = fake_->requests();
    // One document covers both invoices. It is an ASSERT because the checks below read the first
    // request.
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].method, QStringLiteral("POST"));
    EXPECT_TRUE(pedidos[0].body.startsWith(R"({"documento":"Reclassificacao","operacao":"delete","id_integracao":97680,)"))
        << pedidos[0].body.constData();
    // both orders' boxes: the unlabelled cut into the reclassified material's account
    EXPECT_TRUE(pedidos[0].body.contains(R"("codigo_produto_origem":"97602")")) << pedidos[0].body.constData();
    // Both orders' boxes are summed into one line: quantity 1 + 1 = 2 and weight 12.5 + 12.5 =
    // 25.000. The document posted with the first invoice therefore already includes the second
    // one's box.
    EXPECT_TRUE(pedidos[0].body.contains(R"("quantidade":2,"peso":25.000)")) << pedidos[0].body.constData();
}

} // namespace desfazertest
