/*
 * Checks the order-entry window that a goods-return wizard opens, by typing into its fields,
 * clicking its buttons and reading the PostgreSQL rows that result. A test opens the wizard,
 * queues a handler for the modal entry window and presses the generate button; the handler then
 * runs inside that click, and the checks after it see what closing the window left behind. Window
 * and wizard share one dataset, so the header fields read in a handler belong to the wizard's own
 * order row. Fixed rows are laid down for the suite, and the settings the tests alter are put back
 * before each test. Answers to message boxes have to be queued before the action that raises them.
 */
#include "finance/receivable/tf_devolucao_digitacao_pedido.h"
#include "finance/receivable/tf_devolucao_mercadoria_assistente.h"
#include "frame/bases/lookup_field.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/button.h"
#include "platform/ui/check_box.h"
#include "platform/ui/db_date_edit.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/memo.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/finance/finance_fixture.h"
#include "tests/finance/support/devolucao_host_teste.h"

namespace {

using AssistenteDig = finance::TF_DevolucaoMercadoriaAssistente;
using EntradaDig = finance::TF_DevolucaoDigitacaoPedido;

// Entity codes, entity ids and customer codes differ; customer 11722 has the entity code of customer 11732's
// entity and is blocked, so taking one for the other shows.
constexpr qint64 kDigAgenteEntidade = 11721, kDigRep = 11741, kDigClienteEntidade = 11722, kDigCliente = 11732,
                 kDigClienteDescontoEntidade = 11723, kDigClienteDesconto = 11733, kDigRegiao = 1171;

// Asked when the window closes over a header not yet stored. The tests answer No, which drops the
// typed row and leaves no order in the table.
const QString kDigGravar = QStringLiteral("Dados alterados. Deseja gravar o registro?");
// Asked when a stored order with zero-priced items is closed: No keeps the window open, Yes
// deletes the items together with the order.
const QString kDigZerado = QStringLiteral("Há produto(s) com valor unitário zerado! Se abandonar a tela seu pedido será excluído."
                                       " Deseja continuar?");

// Fixture on top of the receivables one: it adds the agent, customers, price table, sales teams
// and stored orders that order entry looks up, plus helpers to drive the window and query its
// transaction.
class PedidoDigitacaoTest : public TitulosTest {
protected:
    // The rows are built so that a wrong lookup gives a wrong number. Entity ids run from 11711,
    // entity codes from 11721, and customers 11732, 11733 and 11722 hang on entities 11712, 11713
    // and 11714. Typing entity code 11722 must therefore lead to entity 11712 and customer 11732,
    // not to the blocked customer whose own code is 11722.
    static void SetUpTestSuite()
    {
        // Static, so the same flag is handed to the base set-up on every call instead of a fresh
        // false.
        static bool pronto = false;
        // Some rows matter by being alone: situation 1171 allows terms 11761 and not 11762, so the
        // terms can be filled in without typing. Region 1172 is granted to another user name, and
        // customer 11732 has two charge species with species 1 as the default. A test that needs
        // more rows should add its own, since a second allowed condition here would break the
        // automatic fill.
        TitulosTest::SetUpTestSuite(pronto, QStringLiteral(R"SQL(
INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, ativa) VALUES
  (11711, 11721, 'AGENTE DIGITACAO', 'AGENTE DIG', 1), (11712, 11722, 'CLIENTE REPOSICAO', 'REPOSICAO', 1),
  (11713, 11723, 'CLIENTE DESCONTO', 'DESCONTO', 1), (11714, 11724, 'CLIENTE BLOQUEADO', 'BLOQUEADO', 1);
INSERT INTO talmo_fin.representante (codigo_representante, id_entidade, razao_social, venda_padrao)
  VALUES (11741, 11711, 'AGENTE DIGITACAO', 'V');
INSERT INTO talmo_fin.regiao_venda (sequencial_regiao_venda, nome) VALUES (1171, 'REGIAO DIGITACAO');
INSERT INTO talmo_fin.situacao_cliente (sequencial_situacao_cliente, descricao) VALUES (1171, 'LIBERADO');
INSERT INTO talmo_fin.cliente (codigo_cliente, id_entidade, razao_social, sequencial_regiao_venda, sequencial_situacao_cliente,
  limite_credito, limite_pedido) VALUES
  (11732, 11712, 'CLIENTE REPOSICAO', 1171, 1171, 1000, 300), (11733, 11713, 'CLIENTE DESCONTO', 1171, 1171, 0, 0),
  (11722, 11714, 'CLIENTE BLOQUEADO', 1171, 1171, 0, 0);
INSERT INTO talmo_fin.historico_bloqueio_cliente (codigo_cliente, data, tipo) VALUES (11722, '2026-01-01', 'B');
INSERT INTO talmo_fin.cliente_representante (codigo_cliente, codigo_representante) VALUES
  (11732, 11741), (11733, 11741), (11722, 11741);
INSERT INTO talmo_ven.condicao_pagamento (sequencial_condicao_pagamento, codigo_condicao_pagamento, descricao) VALUES
  (11761, 161, 'A VISTA DIG'), (11762, 162, 'PRAZO DIG');
INSERT INTO talmo_fin.condicao_situacao (sequencial_condicao_pagamento, sequencial_situacao_cliente) VALUES (11761, 1171);
INSERT INTO talmo_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, codigo_empresa, descricao)
  VALUES (11751, 117, 1, 'TABELA DIG');
INSERT INTO talmo_ven.tabela_preco_representante (sequencial_tabela_preco, codigo_representante) VALUES (11751, 11741);
INSERT INTO talmo_ven.categoria_pedido (sequencial_categoria_pedido, descricao) VALUES (1171, 'REPOSICAO DIG');
INSERT INTO talmo_ven.categoria_pedido_representante (sequencial_categoria_pedido, codigo_representante) VALUES (1171, 11741);
INSERT INTO talmo_fin.especie_cobranca_repres (codigo_representante, id_especie_cobranca) VALUES (11741, 1), (11741, 2);
INSERT INTO talmo_fin.especie_cobranca_cliente (codigo_cliente, id_especie_cobranca, padrao) VALUES
  (11732, 1, 1), (11732, 2, 0);
INSERT INTO talmo_ven.produto (sequencial_produto, codigo_produto, descricao, peso_liquido) VALUES
  (11771, 11771, 'PRODUTO DIG UM', 2), (11772, 11772, 'PRODUTO DIG DOIS', 1);
CREATE SEQUENCE talmo_ven.sq_pedido_digitacao START 11781;
INSERT INTO talmo_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, descricao) VALUES
  (11761, 16, 'EQUIPE DIG'), (11762, 17, 'EQUIPE DIG DOIS');
INSERT INTO talmo_ven.equipe_venda_membro (id_equipe_venda, codigo_representante) VALUES (11761, 11741);
INSERT INTO talmo_fin.regiao_venda (sequencial_regiao_venda, nome) VALUES (1172, 'REGIAO DE OUTRO');
INSERT INTO talmo_fin.regiao_usuario (sequencial_regiao_venda, username) VALUES (1171, session_user), (1172, 'outro_usuario');
-- stored orders: 11711 open with two items, 11712 of a sales team, 11713 cancelled
INSERT INTO talmo_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, codigo_representante,
  categoria, sequencial_tabela_preco, sequencial_condicao_pagamento, id_especie_cobranca, sequencial_regiao_venda,
  situacao, data_emissao, id_equipe_venda)
  SELECT n, n, 1, 11732, 11741, 1171, 11751, 11761, 1, 1171, CASE WHEN n = 11713 THEN 'C' ELSE 'A' END,
         '2026-03-10 14:20', CASE WHEN n = 11712 THEN 11761 END
    FROM generate_series(11711, 11713) n;
INSERT INTO talmo_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
  valor_unitario, tipo_unidade_medida) VALUES (117111, 11711, 11771, 2, 10, 'P'), (117112, 11711, 11772, 3, 4, 'U');
INSERT INTO talmo_fin.especie_cobranca_repres (codigo_representante, id_especie_cobranca, pedido_minimo)
  VALUES (11741, 9, 0) ON CONFLICT DO NOTHING;
)SQL"));
    }

    // Puts back the baseline that single tests alter, so they can run in any order: no numbering
    // control, entry by region and not by team, no discount permissions, and a user who is not a
    // representative.
    void SetUp() override
    {
        TitulosTest::SetUp();
        // The insert comes first because the update after it needs a parameter row for company 1;
        // on conflict the existing row is kept and just updated. Employee 990101 loses its entity
        // here, which is what makes the user no representative.
        exec(QStringLiteral("INSERT INTO talmo_ven.parametros (codigo_empresa) VALUES (1) ON CONFLICT DO NOTHING;"
                            "UPDATE talmo_ven.parametros SET sq_pedido = 'talmo_ven.sq_pedido_digitacao', filtro_categoria_pedido = 0,"
                            " filtro_digitacao_pedido = NULL, tabela_preco_descentralizada = 0 WHERE codigo_empresa = 1;"
                            "UPDATE talmo.config_talmo SET controla_numeracao_pedido = 0;"
                            "UPDATE talmo_fin.representante SET desconto_promocional = 0, desconto_concedido = 0,"
                            " desconto_especial = 0, tipo_agente = NULL WHERE codigo_representante = 11741;"
                            "UPDATE talmo_fin.cliente SET permitir_desconto_especial = 0 WHERE codigo_cliente = 11733;"
                            "UPDATE talmo_rh.funcionario SET id_entidade = NULL WHERE codigo_funcionario = 990101;"
                            "DELETE FROM talmo_ven.equipe_venda_usuario WHERE id_equipe_venda IN (11761, 11762)"));
        host.empresa_ = 1;
        host.pedidoDevolvido = 0;
        // Empties key list 0, the number under which the load test also registers an order from a
        // second connection, so keys left by an earlier test do not reach this one's load.
        frame::LimpaClausulaIn(0);
    }

    // The caller owns the wizard and must keep the pointer until the checks on its pages and its
    // order key are done.
    ui::FormPtr<AssistenteDig> assistente()
    {
        ui::FormPtr<AssistenteDig> w(ui::createForm<AssistenteDig>(nullptr, host));
        w->show();
        return w;
    }

    // "&Gerar Pedido" with the entry window driven by the handler.
    void geraPedido(AssistenteDig& w, std::function<void(EntradaDig&)> handler)
    {
        // Without this flag a window that never opened would let the test pass, because the
        // expectations inside the handler would simply not run.
        bool mostrada = false;
        // Registered before the click, since the click does not return until the modal window is
        // closed. Capturing by reference works because the handler runs within this call.
        session->modal.once<EntradaDig>([&](EntradaDig& f) {
            mostrada = true;
            handler(f);
        });
        w.btnGerarPedidoClick();
        EXPECT_TRUE(mostrada);
    }

    // Gives the field of the shared order row itself. A value set through it does not pass through
    // typing and leaving an edit, so a test can plant one that the lookup would not produce, such
    // as category 99999.
    static db::Field& campo(EntradaDig& f, const char* nome) { return f.pedido().fieldByName(QLatin1String(nome)); }

    // The header as a user types it: agent, customer (its exit fills terms and species), category, price table.
    static void digitaCabecalho(EntradaDig& f, qint64 clienteEntidade = kDigClienteEntidade)
    {
        // The agent goes first: leaving this field fills the representative code, and the discount
        // tab is worked out again when the customer follows.
        ui::testing::typeAndLeave(f.lkAgente->edit(), QString::number(kDigAgenteEntidade));
        ui::testing::typeAndLeave(f.lkCliente->edit(), QString::number(clienteEntidade));
        ui::testing::typeAndLeave(f.lkCategoria->edit(), QStringLiteral("1171"));
        // 117 is the table's number; the row ends up with its key, 11751.
        ui::testing::typeAndLeave(f.lkTabelaPreco->edit(), QStringLiteral("117"));
    }

    // Inside the wizard's transaction, on the program's connection.
    static void sql(const QString& texto) { frame::ConexaoPrincipal().exec(texto); }
    // Returns the first column of the first row as text. No row gives a null string, so a missing
    // record fails the comparison with the expected text instead of reading past the result.
    static QString n(const QString& texto)
    {
        const db::Result r = frame::ConexaoPrincipal().exec(texto);
        return r.rowCount() ? r.value(0, 0).toString() : QString();
    }

    // Writes an item straight into the table, quantity 2 in unit P, without an item window. The
    // tests call it after Grava() has stored the order it points to, and with a different item key
    // each time because the rows share one table.
    static void insereItem(qint64 chave, qint64 pedido, qint64 produto, double valor)
    {
        sql(QStringLiteral("INSERT INTO talmo_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,"
                            " quantidade, valor_unitario, tipo_unidade_medida) VALUES (%1, %2, %3, 2, %4, 'P')")
                 .arg(chave)
                 .arg(pedido)
                 .arg(produto)
                 .arg(valor));
    }

    // A fixture member, so it outlives the wizard that each test holds as a local and that was
    // created with it.
    tests::DevolucaoHostTeste host;
};

// Covers the order's life before any save: key, number, company and status are set as soon as the
// window opens, and the wizard already knows the key.
TEST_F(PedidoDigitacaoTest, NewOrderTakesItsKeyFromTheConfiguredSequence)
{
    // Other tests draw from the same sequence, so it is restarted to make the next key exactly
    // 11781 whatever ran before.
    exec(QStringLiteral("ALTER SEQUENCE talmo_ven.sq_pedido_digitacao RESTART 11781;"
                        "UPDATE talmo.config_talmo SET controla_numeracao_pedido = 1"));
    ui::FormPtr<AssistenteDig> w = assistente();
    geraPedido(*w, [&](EntradaDig& f) {
        // The entry works on the wizard's own query, not on a copy, which is why the header fields
        // can be read through either of them.
        EXPECT_EQ(f.MainTable, w->Q_Pedido);
        EXPECT_EQ(campo(f, "SEQUENCIAL_PEDIDO").asInteger(), 11781);
        EXPECT_EQ(campo(f, "NUMERO_PEDIDO").asString(), QStringLiteral("11781"));
        EXPECT_EQ(campo(f, "CODIGO_EMPRESA").asInteger(), 1);
        EXPECT_EQ(campo(f, "SITUACAO").asString(), QStringLiteral("A"));
        EXPECT_EQ(w->pedido, 11781);
        // the occurrence row is written at the insert, before any save
        EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM talmo_ven.ocorrencia_pedido WHERE sequencial_pedido = 11781")),
                  QStringLiteral("1"));
        session->dialogs.answer(ui::mrNo, kDigGravar);
        f.close();
    });
    // Once an order has been generated the wizard can only go forward from page 4, even though the
    // order was dropped with No.
    EXPECT_FALSE(w->paginas[4].voltar->enabled());
    EXPECT_TRUE(w->paginas[4].proximo->enabled());
}

// The configured name must be that of an existing sequence. One case names a table, the other a
// sequence followed by a second statement; both must end in the same message, with the whole name
// quoted in it.
TEST_F(PedidoDigitacaoTest, AConfiguredNameThatIsNoSequenceIsRefused)
{
    exec(QStringLiteral("UPDATE talmo.config_talmo SET controla_numeracao_pedido = 1"));
    for (const char* nome : {"talmo_ven.pedido", "talmo_ven.sq_pedido_digitacao; DELETE FROM talmo_ven.pedido"}) {
        SCOPED_TRACE(nome);
        exec(QStringLiteral("UPDATE talmo_ven.parametros SET sq_pedido = '%1' WHERE codigo_empresa = 1").arg(QLatin1String(nome)));
        // Taken before the click and compared afterwards, so the stored orders of the suite do not
        // matter and a single deleted row would show.
        const QString pedidos = n(QStringLiteral("SELECT count(*) FROM talmo_ven.pedido"));
        ui::FormPtr<AssistenteDig> w = assistente();
        try {
            // Clicked directly and not through geraPedido(), which would report a failure because
            // no entry window appears here.
            w->btnGerarPedidoClick();
            ADD_FAILURE() << "the entry opened on an order without a key";
        } catch (const std::exception& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Sequence ") + QLatin1String(nome) + QStringLiteral(" não existe!"));
        }
        EXPECT_TRUE(session->modal.shown().isEmpty()) << "no entry window for an order without a key";
        // The occurrence row is normally written with the new order, so zero rows show that the
        // refusal came before that step.
        EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM talmo_ven.ocorrencia_pedido")), QStringLiteral("0"));
        EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM talmo_ven.pedido")), pedidos);
        EXPECT_TRUE(w->paginas[4].proximo->enabled()) << "page 4 goes on whether or not an order was raised";
    }
}

// A representative typing orders by sales team gets himself as agent; only types S and G may choose another.
TEST_F(PedidoDigitacaoTest, ARepresentativeUserTypesHisOwnOrders)
{
    // 'E' switches entry to sales teams, which is why the team panel shows below and the region
    // panel does not.
    exec(QStringLiteral("UPDATE talmo_ven.parametros SET filtro_digitacao_pedido = 'E' WHERE codigo_empresa = 1"));
    // The second and third members are written to the database; the last one is the expectation
    // that the agent field is locked.
    struct Caso {
        const char* nome;
        bool representante;
        const char* tipo;
        bool fixo;
    };
    for (const Caso& c : {Caso{"representative of type R", true, "R", true}, Caso{"supervisor S", true, "S", false},
                          Caso{"manager G", true, "G", false}, Caso{"not a representative", false, "R", false}}) {
        SCOPED_TRACE(c.nome);
        // Entity 11711 belongs to agent 11741, so putting it on the employee record turns the user
        // into that representative; NULL undoes it. The agent type is set in the last case too, to
        // show that the type alone changes nothing.
        exec(QStringLiteral("UPDATE talmo_rh.funcionario SET id_entidade = %1 WHERE codigo_funcionario = 990101;"
                            "UPDATE talmo_fin.representante SET tipo_agente = '%2' WHERE codigo_representante = 11741")
                 .arg(c.representante ? QStringLiteral("11711") : QStringLiteral("NULL"), QLatin1String(c.tipo)));
        ui::FormPtr<AssistenteDig> w = assistente();
        geraPedido(*w, [&](EntradaDig& f) {
            // Types S and G still count as a representative typing and still get themselves filled
            // in; the lock on the agent field is all that differs from type R.
            EXPECT_EQ(f.vRepresentanteDigitando, c.representante);
            // A field without a value reads as 0, so 0 means that no agent was proposed.
            EXPECT_EQ(campo(f, "CODIGO_ENTIDADE_REPRESENTANTE").asInteger(), c.representante ? kDigAgenteEntidade : 0);
            EXPECT_EQ(campo(f, "CODIGO_REPRESENTANTE").asInteger(), c.representante ? kDigRep : 0);
            EXPECT_EQ(f.lkAgente->edit()->readOnly(), c.fixo);
            EXPECT_EQ(f.lkAgente->button()->enabled(), !c.fixo);
            EXPECT_TRUE(f.pnlEquipe->visible());
            EXPECT_FALSE(f.pnlRegiao->visible());
            session->dialogs.answer(ui::mrNo, kDigGravar);
            f.close();
        });
    }
}

// Follows what leaving the agent and customer fields fills in, then two refusals: a blocked
// customer and terms the customer's situation does not allow.
TEST_F(PedidoDigitacaoTest, CustomerExitFillsTheOnlyTermsAndTheDefaultSpecies)
{
    ui::FormPtr<AssistenteDig> w = assistente();
    geraPedido(*w, [&](EntradaDig& f) {
        ui::testing::typeAndLeave(f.lkAgente->edit(), QString::number(kDigAgenteEntidade));
        EXPECT_EQ(campo(f, "CODIGO_REPRESENTANTE").asInteger(), kDigRep);
        EXPECT_EQ(campo(f, "FORMA_PEDIDO").asString(), QStringLiteral("V"));
        // the entity code is no customer code: the customer of the entity is taken (11722, blocked, is not)
        ui::testing::typeAndLeave(f.lkCliente->edit(), QString::number(kDigClienteEntidade));
        EXPECT_EQ(campo(f, "CODIGO_CLIENTE").asInteger(), kDigCliente);
        EXPECT_EQ(campo(f, "NOME_FANTASIA_CLIENTE").asString(), QStringLiteral("REPOSICAO"));
        // Nobody typed this: 161 is the one condition linked to situation 1171, so leaving the
        // customer field can choose it.
        EXPECT_EQ(campo(f, "CODIGO_CONDICAO_PAGAMENTO").asInteger(), 161);
        EXPECT_EQ(campo(f, "DESCRICAO_CONDICAO_PAGAMENTO").asString(), QStringLiteral("A VISTA DIG"));
        // The customer has species 1 and 2, and 1 carries the default mark.
        EXPECT_EQ(f.especie_pagamento_cliente, 1);
        EXPECT_EQ(campo(f, "ID_ESPECIE_COBRANCA").asInteger(), 1);
        EXPECT_FALSE(f.pnlSecao->visible()) << "a customer without sections";
        EXPECT_EQ(f.Q_Credito_Cliente->fieldByName(QStringLiteral("LIMITE_CREDITO")).asFloat(), 1000);
        EXPECT_EQ(f.Q_Credito_Cliente->fieldByName(QStringLiteral("LIMITE_PEDIDO")).asFloat(), 300);
        EXPECT_EQ(f.Q_Credito_Cliente->fieldByName(QStringLiteral("DESCRICAO")).asString(), QStringLiteral("LIBERADO"));

        // the blocked customer is refused and the typed code stays for correction
        session->dialogs.answer(ui::mrOk, QStringLiteral("Não é possível realizar esta operação com um Cliente Bloqueado!"));
        ui::testing::typeAndLeave(f.lkCliente->edit(), QStringLiteral("11724"));
        EXPECT_EQ(campo(f, "CODIGO_ENTIDADE_CLIENTE").asInteger(), 11724);
        // The resolved customer keeps its last accepted value, so after a refusal the typed code
        // 11724 and customer 11732 stand side by side until the user corrects the code.
        EXPECT_EQ(campo(f, "CODIGO_CLIENTE").asInteger(), kDigCliente);

        // terms not allowed for the customer's situation
        session->dialogs.answer(ui::mrOk, QStringLiteral("Esta Condição de Pagamento não é autorizada para este Cliente!"));
        // Condition 162 exists but has no link to situation 1171, so the refusal is about the
        // customer and not about an unknown code.
        ui::testing::typeAndLeave(f.lkCondicao->edit(), QStringLiteral("162"));
        session->dialogs.answer(ui::mrNo, kDigGravar);
        f.close();
    });
}

// The tab depends on the agent's three permissions and, for the special discount, on the
// customer's as well. Both sides have to be known before the result can be checked.
TEST_F(PedidoDigitacaoTest, DiscountTabFollowsThePermissions)
{
    // The four integers are permissions to store, the booleans are the expected visibility of the
    // tab and its three lines, and the doubles are what remains of the 5 typed into each discount.
    struct Caso {
        const char* nome;
        int promocional, concedido, especial, clientePermite;
        bool aba, linhaPromocional, linhaFinanceiro, linhaEspecial;
        double promocionalFinal, financeiroFinal, especialFinal;
    };
    // Special alone does not open the tab when the customer forbids it (second case), and shows
    // its line when both permit it (last case).
    const Caso casos[] = {
        {"no permission: hidden, values kept", 0, 0, 0, 0, false, false, false, false, 5, 5, 5},
        {"special without the customer's permission: hidden", 0, 0, 1, 0, false, false, false, false, 5, 5, 5},
        {"promotional only: the other two are 0", 1, 0, 0, 0, true, true, false, false, 5, 0, 0},
        {"granted and special", 0, 1, 1, 1, true, false, true, true, 0, 5, 5},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec(QStringLiteral("UPDATE talmo_fin.representante SET desconto_promocional = %1, desconto_concedido = %2,"
                            " desconto_especial = %3 WHERE codigo_representante = 11741;"
                            "UPDATE talmo_fin.cliente SET permitir_desconto_especial = %4 WHERE codigo_cliente = 11733")
                 .arg(c.promocional)
                 .arg(c.concedido)
                 .arg(c.especial)
                 .arg(c.clientePermite));
        ui::FormPtr<AssistenteDig> w = assistente();
        geraPedido(*w, [&](EntradaDig& f) {
            EXPECT_FALSE(f.tsDescontos->tabVisible()) << "hidden for a new order";
            ui::testing::typeAndLeave(f.lkAgente->edit(), QString::number(kDigAgenteEntidade));
            // typed once the agent is known (its exit sets the tab up without the customer)
            for (const char* d : {"DESCONTO_PROMOCIONAL", "DESCONTO_DUPLICATA", "DESCONTO_ESPECIAL"})
                campo(f, d).setValue(5);
            // Leaving the customer field is the step under test: it applies the permissions of
            // agent and customer to the values planted just before.
            ui::testing::typeAndLeave(f.lkCliente->edit(), QString::number(kDigClienteDescontoEntidade));
            EXPECT_EQ(f.tsDescontos->tabVisible(), c.aba);
            // The lines are checked only when the tab shows, since their own visibility means
            // nothing behind a hidden tab.
            if (c.aba) {
                EXPECT_EQ(f.pnlDescontoPromocional->visible(), c.linhaPromocional);
                EXPECT_EQ(f.pnlDescontoFinanceiro->visible(), c.linhaFinanceiro);
                EXPECT_EQ(f.pnlDescontoEspecial->visible(), c.linhaEspecial);
            }
            // A hidden tab leaves the values alone, so they stay 5, 5, 5. A shown tab clears the
            // lines that are not permitted: with promotional alone the result is 5, 0, 0, and with
            // granted and special it is 0, 5, 5.
            EXPECT_EQ(campo(f, "DESCONTO_PROMOCIONAL").asFloat(), c.promocionalFinal);
            EXPECT_EQ(campo(f, "DESCONTO_DUPLICATA").asFloat(), c.financeiroFinal);
            EXPECT_EQ(campo(f, "DESCONTO_ESPECIAL").asFloat(), c.especialFinal);
            session->dialogs.answer(ui::mrNo, kDigGravar);
            f.close();
        });
    }
}

// "Grava" posts through the order's checks; a refusal keeps the window and the row as typed.
TEST_F(PedidoDigitacaoTest, GravaPostsThroughTheChecks)
{
    ui::FormPtr<AssistenteDig> w = assistente();
    // Kept outside the handler because the order is looked up again after the window has gone.
    qint64 chave = 0;
    geraPedido(*w, [&](EntradaDig& f) {
        chave = campo(f, "SEQUENCIAL_PEDIDO").asInteger();
        digitaCabecalho(f);
        // a category another order type has no link to: refused at the post, the window stays
        campo(f, "SEQUENCIAL_CATEGORIA_PEDIDO").setValue(99999);
        session->dialogs.answer(ui::mrOk, QStringLiteral("Esta não é uma Categoria válida para o Agente"));
        ui::testing::click(f.B_Grava);
        EXPECT_TRUE(f.isVisible());
        // Still in insert state with nothing in the table: a refused post must not lose what was
        // typed, and the same row is corrected and saved below.
        EXPECT_EQ(f.pedido().state(), db::DatasetState::Insert);
        EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM talmo_ven.pedido WHERE sequencial_pedido = %1").arg(chave)), QStringLiteral("0"));
        campo(f, "SEQUENCIAL_CATEGORIA_PEDIDO").setValue(1171);
        // Called directly, Grava() stores the header and leaves the window open; the button also
        // leads to closing. Items therefore have to be added between this call and the click.
        f.Grava();
        EXPECT_EQ(n(QStringLiteral("SELECT codigo_cliente || ':' || codigo_representante || ':' || categoria || ':'"
                                   " || sequencial_tabela_preco || ':' || sequencial_condicao_pagamento || ':' || id_especie_cobranca"
                                   " || ':' || sequencial_regiao_venda || ':' || pedido_cliente || ':' || mercado || ':' || forma_pedido"
                                   " || ':' || (data_emissao = current_date) FROM talmo_ven.pedido WHERE sequencial_pedido = %1")
                        .arg(chave)),
                  QStringLiteral("11732:11741:1171:11751:11761:1:1171:S/N:I:V:true"));
        // A priced item is what lets the order survive the close; without one it would be removed.
        insereItem(11791, chave, 11771, 10);
        ui::testing::click(f.B_Grava);
    });
    EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM talmo_ven.pedido WHERE sequencial_pedido = %1").arg(chave)), QStringLiteral("1"));
}

// An order stored without items must disappear on closing, along with the rows that refer to it,
// and leave the wizard without an order key.
TEST_F(PedidoDigitacaoTest, ClosingWithoutItemsRemovesTheOrderAndCreatesNoLoad)
{
    const QString romaneios = n(QStringLiteral("SELECT count(*) FROM talmo_ven.romaneio"));
    ui::FormPtr<AssistenteDig> w = assistente();
    qint64 chave = 0;
    geraPedido(*w, [&](EntradaDig& f) {
        chave = campo(f, "SEQUENCIAL_PEDIDO").asInteger();
        digitaCabecalho(f);
        f.Grava();
        // Links the stored order to a return, so the test can see that the link is deleted with
        // the order and does not stay behind pointing to nothing.
        sql(QStringLiteral("INSERT INTO talmo_ven.devolucao_pedido_refaturado (id_devolucao_pedido_refaturado, id_devolucao_pedido,"
                            " sequencial_pedido) VALUES (nextval('talmo_ven.sq_devolucao_pedido_refaturado'), 0, %1)")
                 .arg(chave));
        ui::testing::click(f.B_Grava);
    });
    EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM talmo_ven.pedido WHERE sequencial_pedido = %1").arg(chave)), QStringLiteral("0"));
    EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM talmo_ven.devolucao_pedido_refaturado WHERE sequencial_pedido = %1").arg(chave)),
              QStringLiteral("0"));
    EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM talmo_ven.romaneio")), romaneios) << "no load without an order";
    EXPECT_EQ(w->pedido, 0) << "the wizard keeps no order that is gone";
}

// "Novo" saves the order typed and begins another; closing that one without items leaves the wizard on the saved one.
TEST_F(PedidoDigitacaoTest, AfterNovoTheWizardKeepsTheLastOrderStillStored)
{
    // Two orders pass through one window here, and the wizard's key has to follow them: second
    // while it is being typed, first again once the second is dropped.
    ui::FormPtr<AssistenteDig> w = assistente();
    qint64 primeiro = 0, segundo = 0;
    geraPedido(*w, [&](EntradaDig& f) {
        primeiro = campo(f, "SEQUENCIAL_PEDIDO").asInteger();
        digitaCabecalho(f);
        // The click posts the first header and starts a new row in the same dataset, so the key
        // read next is already the second order's.
        ui::testing::click(f.B_Novo);
        segundo = campo(f, "SEQUENCIAL_PEDIDO").asInteger();
        EXPECT_NE(segundo, primeiro);
        EXPECT_EQ(qint64(w->pedido), segundo);
        session->dialogs.answer(ui::mrNo, kDigGravar);
        f.close();
    });
    EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM talmo_ven.pedido WHERE sequencial_pedido = %1").arg(segundo)), QStringLiteral("0"));
    // The first order has no items either, yet it stays: the removal on closing does not reach
    // back to an order saved through the new-order button.
    EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM talmo_ven.pedido WHERE sequencial_pedido = %1").arg(primeiro)), QStringLiteral("1"));
    EXPECT_EQ(qint64(w->pedido), primeiro);
}

// After "Grava" with items one load holds the orders this station saved; another station's list is not touched.
TEST_F(PedidoDigitacaoTest, GravaWithItemsCreatesOneLoadForThisStationsOrders)
{
    // The delete makes the test repeatable on a database that already holds the row. Loading order
    // 7 serves as a marker, because joining a load would be expected to set it to 0 as for this
    // station's order.
    exec(QStringLiteral("DELETE FROM talmo_ven.pedido WHERE sequencial_pedido = 11799;"
                        "INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, ordem_carregamento) VALUES (11799, 1, 7)"));
    // A second connection plays the other station. It uses the same list number 0, so the lists
    // can be told apart only by the connection they belong to.
    db::Connection outra(tests::conninfo());
    outra.exec(QStringLiteral("INSERT INTO talmo.clausula_in (chave, numero) VALUES (0, 11799)"));
    const QString romaneios = n(QStringLiteral("SELECT count(*) FROM talmo_ven.romaneio"));
    ui::FormPtr<AssistenteDig> w = assistente();
    qint64 chave = 0;
    geraPedido(*w, [&](EntradaDig& f) {
        chave = campo(f, "SEQUENCIAL_PEDIDO").asInteger();
        digitaCabecalho(f);
        f.Grava();
        // Two items in one order, to show that the load is created per save and not per item.
        insereItem(11792, chave, 11771, 10);
        insereItem(11793, chave, 11772, 4.5);
        f.mmObsRomaneio->setText(QStringLiteral("CARGA DA REPOSICAO"));
        ui::testing::click(f.B_Grava);
    });
    // Exactly one more than before; comparing with the earlier count keeps loads from other tests
    // out of it.
    EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM talmo_ven.romaneio")).toInt(), romaneios.toInt() + 1);
    // The inner join returns no row if the order was not tied to a load, and that fails the
    // comparison too. Company, region and emission day are taken over from the order, the notes
    // from the memo, and the seen-by user is the database user.
    EXPECT_EQ(n(QStringLiteral("SELECT r.codigo_empresa || ':' || r.sequencial_regiao_venda || ':' || r.liberado || ':' || r.observacoes"
                               " || ':' || p.ordem_carregamento || ':' || (r.data_saida = p.data_emissao) || ':' || (r.usuario_visto = session_user)"
                               " FROM talmo_ven.pedido p JOIN talmo_ven.romaneio r ON r.sequencial_romaneio = p.sequencial_romaneio"
                               " WHERE p.sequencial_pedido = %1")
                    .arg(chave)),
              QStringLiteral("1:1171:1:CARGA DA REPOSICAO:0:true:true"));
    EXPECT_EQ(n(QStringLiteral("SELECT coalesce(sequencial_romaneio, 0) || ':' || ordem_carregamento FROM talmo_ven.pedido"
                               " WHERE sequencial_pedido = 11799")),
              QStringLiteral("0:7"))
        << "the other station's order stays out of this load";
}

// Items without value: one question for all of them; No keeps the window, Yes removes items and order.
TEST_F(PedidoDigitacaoTest, ItemsWithoutValueAskOnceBeforeTheOrderGoes)
{
    // Baseline for the last check: an order that is deleted on closing must not leave a load
    // behind.
    const QString romaneios = n(QStringLiteral("SELECT count(*) FROM talmo_ven.romaneio"));
    ui::FormPtr<AssistenteDig> w = assistente();
    qint64 chave = 0;
    geraPedido(*w, [&](EntradaDig& f) {
        chave = campo(f, "SEQUENCIAL_PEDIDO").asInteger();
        digitaCabecalho(f);
        f.Grava();
        // Two zero-priced items, so that a question asked once per item would need a second
        // answer.
        insereItem(11794, chave, 11771, 0);
        insereItem(11795, chave, 11772, 0);
        ui::testing::click(f.B_Grava);
        // Queued after the click because the question belongs to the close, which closeModal()
        // runs here and not the button itself.
        session->dialogs.answer(ui::mrNo, kDigZerado);
        EXPECT_FALSE(f.closeModal()) << "No keeps the window open";
        // Both items must still be there, since No has to leave the order as it was.
        EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM talmo_ven.item_pedido WHERE sequencial_pedido = %1").arg(chave)),
                  QStringLiteral("2"));
        session->dialogs.answer(ui::mrYes, kDigZerado);
        f.close();
    });
    EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM talmo_ven.item_pedido WHERE sequencial_pedido = %1").arg(chave)), QStringLiteral("0"));
    EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM talmo_ven.pedido WHERE sequencial_pedido = %1").arg(chave)), QStringLiteral("0"));
    EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM talmo_ven.romaneio")), romaneios) << "the deleted order gets no load";
}

// By sales team: a user in two teams must type one (the focus goes there); the team field fills or clears silently.
TEST_F(PedidoDigitacaoTest, TheSalesTeamIsTypedWhenTheUserHasSeveral)
{
    // Two memberships for the current user leave the team undecided; choosing one silently could
    // store the order under the wrong team.
    exec(QStringLiteral("UPDATE talmo_ven.parametros SET filtro_digitacao_pedido = 'E' WHERE codigo_empresa = 1;"
                        "INSERT INTO talmo_ven.equipe_venda_usuario (id_equipe_venda, username) VALUES (11761, session_user),"
                        " (11762, session_user)"));
    ui::FormPtr<AssistenteDig> w = assistente();
    geraPedido(*w, [&](EntradaDig& f) {
        EXPECT_TRUE(f.pnlEquipe->visible());
        EXPECT_FALSE(f.pnlRegiao->visible());
        digitaCabecalho(f);
        session->dialogs.answer(ui::mrOk, QStringLiteral("em várias Equipes de Vendas. Informe a Equipe de Vendas para continuar."));
        ui::testing::click(f.B_Grava);
        // The post was refused, so the row is still unsaved and the user can go on from the team
        // field that now has the focus.
        EXPECT_EQ(f.pedido().state(), db::DatasetState::Insert);
        EXPECT_TRUE(f.lkEquipe->edit()->focused());
        // No team has code 99. No answer is queued, because an unknown code just clears the
        // description and the id without a message.
        ui::testing::typeAndLeave(f.lkEquipe->edit(), QStringLiteral("99"));
        EXPECT_TRUE(campo(f, "DESCRICAO_EQUIPE_VENDA").isNull());
        EXPECT_TRUE(campo(f, "ID_EQUIPE_VENDA").isNull());
        // Code 16 is what the user types, 11761 is the id that the order stores.
        ui::testing::typeAndLeave(f.lkEquipe->edit(), QStringLiteral("16"));
        EXPECT_EQ(campo(f, "DESCRICAO_EQUIPE_VENDA").asString(), QStringLiteral("EQUIPE DIG"));
        EXPECT_EQ(campo(f, "ID_EQUIPE_VENDA").asInteger(), 11761);
        f.Grava();
        EXPECT_EQ(n(QStringLiteral("SELECT id_equipe_venda FROM talmo_ven.pedido WHERE sequencial_pedido = %1")
                        .arg(campo(f, "SEQUENCIAL_PEDIDO").asInteger())),
                  QStringLiteral("11761"));
        // No answer is queued for this close: the header has been posted, so there is no unsaved
        // change to ask about.
        f.close();
    });
    // SetUp() removes these rows too, but only ahead of tests of this fixture; others would still
    // find the user in two teams.
    exec(QStringLiteral("DELETE FROM talmo_ven.equipe_venda_usuario WHERE id_equipe_venda IN (11761, 11762)"));
}

// Without "see every region" only the user's own regions take a name, the others are cleared without a word;
// "Data Entrega" opens the date and, unticked, clears it.
TEST_F(PedidoDigitacaoTest, RegionAndDeliveryDateFields)
{
    // With the baseline settings the team filter is off, so this window shows the region panel in
    // place of the team panel.
    ui::FormPtr<AssistenteDig> w = assistente();
    geraPedido(*w, [&](EntradaDig& f) {
        EXPECT_TRUE(f.pnlRegiao->visible());
        EXPECT_FALSE(f.pnlEquipe->visible());
        ui::testing::typeAndLeave(f.lkRegiao->edit(), QStringLiteral("1171"));
        EXPECT_EQ(campo(f, "REGIAO_VENDA").asString(), QStringLiteral("REGIAO DIGITACAO"));
        // Region 1172 exists but is granted to another user name, so its name must not appear; the
        // valid region typed just before shows that the field was really cleared.
        ui::testing::typeAndLeave(f.lkRegiao->edit(), QStringLiteral("1172"));
        EXPECT_TRUE(campo(f, "REGIAO_VENDA").isNull());
        ui::testing::typeAndLeave(f.lkRegiao->edit(), QStringLiteral("1171"));

        EXPECT_FALSE(f.edtDataEntrega->enabled());
        ui::testing::click(f.ckbDataEntrega);
        EXPECT_TRUE(f.edtDataEntrega->enabled());
        EXPECT_TRUE(f.edtDataEntrega->focused()) << "checked: the date is typed next";
        // Set so that the second click has a date to remove; otherwise the null check below would
        // pass on a field that was empty all along.
        campo(f, "DATA_ENTREGA").setValue(QDate(2026, 12, 24));
        ui::testing::click(f.ckbDataEntrega);
        EXPECT_TRUE(campo(f, "DATA_ENTREGA").isNull());
        EXPECT_FALSE(f.edtDataEntrega->enabled());
        session->dialogs.answer(ui::mrNo, kDigGravar);
        f.close();
    });
}

// "&Devolução" shows only when opened with the order's history, and shows the return details of that title and order.
TEST_F(PedidoDigitacaoTest, DevolucaoOpensTheReturnDetailsOfTheTitleAndTheOrder)
{
    // The creator is shared by the whole program, so the previous one is kept and put back at the
    // end.
    const auto anterior = finance::devolucaoDetalheCreation().creator();
    qint64 titulo = 0, pedido = 0;
    finance::devolucaoDetalheCreation().install([&](ui::Form* dono, qint64 t, qint64 p) -> ui::Form* {
        titulo = t;
        pedido = p;
        auto* f = ui::createForm<ui::Form>(dono, QStringLiteral("F_DetalhesDevolucaoTeste"));
        return f;
    });
    ui::FormPtr<AssistenteDig> w = assistente();
    // The first pass, without history, checks that the button is hidden and opens nothing; the
    // second records the two keys.
    for (const bool historico : {false, true}) {
        SCOPED_TRACE(historico);
        ui::FormPtr<EntradaDig> f(ui::createForm<EntradaDig>(w.get()));
        f->Historico_Pedido = historico;
        f->tituloReceberHistorico = 555;
        // The parameter takes effect when the query is opened, hence close, set, open.
        w->Q_Pedido->close();
        w->Q_Pedido->paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setValue(11711);
        w->Q_Pedido->open();
        f->HabilitaControles(false);
        // Has to be registered before AlteraRegistro(), which shows the window and returns after
        // it is closed.
        session->modal.once<EntradaDig>([&](EntradaDig& e) {
            EXPECT_EQ(e.B_Devolucao->visible(), historico);
            if (historico) {
                // a view locks every command but leaving; the history's button is given back by the opener
                e.B_Devolucao->setEnabled(true);
                // The details window is modal inside a modal one, so its handler is queued, by
                // form name, before the click that opens it.
                session->modal.once(QStringLiteral("F_DetalhesDevolucaoTeste"), [](ui::Form& d) { d.close(); });
                ui::testing::click(e.B_Devolucao);
            }
            e.close();
        });
        f->AlteraRegistro(w->Q_Pedido);
    }
    finance::devolucaoDetalheCreation().install(anterior);
    // 555 is the title set on the window and 11711 the order loaded in the dataset, which shows
    // that the keys come from two places and are not swapped.
    EXPECT_EQ(titulo, 555);
    EXPECT_EQ(pedido, 11711);
}

// The header record: one row per order whatever its team, cancelled orders left out, the totals over its items.
TEST_F(PedidoDigitacaoTest, TheOrderRecordReadsTheHeaderAndItsTotals)
{
    // Reads the wizard's order query directly, without the entry window, for an open order with
    // items, one with a team and no items, and a cancelled one.
    ui::FormPtr<AssistenteDig> w = assistente();
    db::Query& q = *w->Q_Pedido;
    struct Caso {
        qint64 pedido;
        const char* linha; // empty: not read
    };
    // The order of these names must match the values in the expected lines, which are joined with
    // bars; a NULL field gives an empty place, as for the team of 11711. Unit P counts the
    // quantity itself as weight, so 11711 weighs 2 + 3 x 1 = 5, not 2 x 2 + 3 = 7, and totals 2 x
    // 10 + 3 x 4 = 32.
    const char* colunas[] = {"NOME_FANTASIA_CLIENTE", "CODIGO_ENTIDADE_REPRESENTANTE", "NUMERO_TABELA", "CODIGO_CONDICAO_PAGAMENTO",
                             "REGIAO_VENDA", "DESCRICAO_SITUACAO_CLIENTE", "VALOR_TOTAL", "PESO", "QUANTIA_ITENS", "NOTA_SAIDA",
                             "SITUACAO_PEDIDO", "CONDICAO_PEDIDO", "CODIGO_EQUIPE_VENDA", "DESCRICAO_EQUIPE_VENDA", "TOTAL_PEDIDO"};
    // 11711: 2 kg at 10.00 plus 3 units of 1 kg at 4.00
    for (const Caso& c : {Caso{11711, "REPOSICAO|11721|117|161|REGIAO DIGITACAO|LIBERADO|32|5|2|0|C|ABERTO|||1"},
                          Caso{11712, "REPOSICAO|11721|117|161|REGIAO DIGITACAO|LIBERADO|0|0|0|0|E|ABERTO|16|EQUIPE DIG|1"},
                          Caso{11713, ""}}) {
        SCOPED_TRACE(c.pedido);
        q.close();
        q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setValue(c.pedido);
        q.open();
        if (*c.linha == 0) {
            EXPECT_TRUE(q.isEmpty());
            continue;
        }
        // Stops the test at once, because reading fields without exactly one row would say nothing
        // about the order.
        ASSERT_EQ(q.recordCount(), 1);
        QStringList valores;
        for (const char* col : colunas)
            valores << q.fieldByName(QLatin1String(col)).asString();
        EXPECT_EQ(valores.join(QLatin1Char('|')), QLatin1String(c.linha));
        // The order was stored at 14:20, but the record gives the day alone, at midnight.
        EXPECT_EQ(q.fieldByName(QStringLiteral("EMISSAO")).value().toDateTime(), QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
    }
}

// Shown for a look (every control locked): the header's own order and its items, and closing deletes nothing.
TEST_F(PedidoDigitacaoTest, AReadOnlyViewShowsTheStoredOrderAndLeavesItAlone)
{
    // The same close that removes empty orders and creates loads must do neither when the window
    // was opened with its controls locked.
    ui::FormPtr<AssistenteDig> w = assistente();
    w->Q_Pedido->close();
    w->Q_Pedido->paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setValue(11711);
    w->Q_Pedido->open();
    ui::FormPtr<EntradaDig> f(ui::createForm<EntradaDig>(w.get()));
    f->HabilitaControles(false);
    session->modal.once<EntradaDig>([&](EntradaDig& e) {
        // The dataset is in edit state even for a view; what protects the order is that the
        // controls are locked.
        EXPECT_EQ(e.pedido().state(), db::DatasetState::Edit);
        // The window loads the items for the order it is showing, 11711, when it is shown.
        EXPECT_EQ(e.Q_Item_Pedido->recordCount(), 2) << "the items of the order shown";
        EXPECT_FALSE(e.B_Grava->enabled());
        EXPECT_TRUE(e.B_Sair->enabled());
        // what the show opened is shown in its formats: money, weight and the day of emission alone
        EXPECT_EQ(e.txtLimiteCredito->caption(), QStringLiteral("1.000,00"));
        EXPECT_EQ(e.txtLimitePedido->caption(), QStringLiteral("300,00"));
        EXPECT_EQ(e.txtPesoTotalPedido->caption(), QStringLiteral("5,0"));
        EXPECT_EQ(e.edtDataEmissao->text(), QStringLiteral("10/03/2026"));
        e.close();
    });
    f->AlteraRegistro(w->Q_Pedido);
    EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM talmo_ven.item_pedido WHERE sequencial_pedido = 11711")), QStringLiteral("2"));
    // A zero here means that the order was not put on a load by being looked at.
    EXPECT_EQ(n(QStringLiteral("SELECT coalesce(sequencial_romaneio, 0) FROM talmo_ven.pedido WHERE sequencial_pedido = 11711")),
              QStringLiteral("0"));
}

} // namespace
