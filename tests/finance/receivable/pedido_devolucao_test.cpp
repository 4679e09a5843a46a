/*
 * Runs the validation of a return order and the creation of a new one against a real database, and
 * compares the outcome with expected fields, dialogs and rows. The fixture seeds fixed customers,
 * representatives, tables and categories, and before each test resets part of what the tests
 * change. Most tests walk a table of cases: fill an order that would pass, alter a few fields,
 * register the answer to the dialog that is expected, call ValidaPedidoDevolucao, then read what
 * it wrote back into the order. Dialog answers must be registered before the call, and the
 * parameter rows and clause list 0 are shared between cases, so each loop sets again the ones it
 * depends on.
 */
#include "finance/receivable/pedido_devolucao.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/ui/dialogs.h"
#include "tests/finance/finance_fixture.h"

namespace {

using finance::PedidoDevolucao;

// Customer keys are 11401 to 11405, each seeded to meet or miss one check. The number 1141 serves
// as region, section and category alike; these live in separate tables, so equal values do not
// clash.
constexpr qint64 kRep = 8001, kComRegiao = 11401, kBloqueado = 11402, kSemRegiao = 11403, kDeOutroRep = 11404,
                 kSemSecoes = 11405, kRegiao = 1141, kSecao = 1141, kOutraSecao = 1142,
                 kCategoriaDoAgente = 1141;

// Handed to the scripted dialog together with the button to press, so the leading spaces and line
// breaks are part of the expected text.
const QString kRegiaoTexto = QStringLiteral(" Este cliente não tem uma região de venda cadastrada.\n"
                                            " Cadastre uma região para o cliente ou informe uma região \n"
                                            " na tela de seleção de pedidos.");
// The one message here that is a question: mrYes lets the validation go on, mrNo refuses the
// order.
const QString kMesmaData = QStringLiteral("Já existe pedido para este Cliente nesta mesma data! Deseja continuar?");

class PedidoDevolucaoTest : public TitulosTest {
protected:
    // Hides the base function of the same name, which is why the call below is qualified and
    // passes this suite's own flag and script.
    static void SetUpTestSuite()
    {
        static bool pronto = false;
        // Rows come in contrasting pairs. Customer 11402 goes from L to B and is blocked, 11405
        // goes from B to L and is free, so the later date decides. Price table number 10 exists
        // twice, as 11401 for company 2 and 11402 for company 1. Category 1143 belongs to the
        // agent but is limited to company 2. Teams and regions are linked to session_user or to
        // 'outro_usuario', so the tests follow whichever database user is connected. Customer
        // 11405 has situation 2, the others 1.
        TitulosTest::SetUpTestSuite(pronto, QStringLiteral(R"SQL(
UPDATE talmo_fin.representante SET venda_padrao = 'V' WHERE codigo_representante = 8001;
INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, ativa)
  SELECT n, n, 'CLIENTE ' || n, 1 FROM generate_series(11401, 11405) n;
INSERT INTO talmo_fin.regiao_venda (sequencial_regiao_venda, nome) VALUES (1141, 'CENTRO-OESTE'), (1142, 'SUL');
INSERT INTO talmo_fin.cliente (codigo_cliente, id_entidade, razao_social, sequencial_regiao_venda) VALUES
  (11401, 11401, 'COM REGIAO', 1141), (11402, 11402, 'BLOQUEADO', 1141), (11403, 11403, 'SEM REGIAO', NULL),
  (11404, 11404, 'DE OUTRO AGENTE', 1141), (11405, 11405, 'SEM SECOES', 1142);
INSERT INTO talmo_fin.cliente_representante (codigo_cliente, codigo_representante) VALUES
  (11401, 8001), (11402, 8001), (11403, 8001), (11404, 8002), (11405, 8001);
INSERT INTO talmo_fin.historico_bloqueio_cliente (codigo_cliente, data, tipo) VALUES
  (11402, '2026-01-01', 'L'), (11402, '2026-02-01', 'B'), (11405, '2026-01-01', 'B'), (11405, '2026-02-01', 'L');
INSERT INTO talmo_ven.secao_comercial (id_secao_comercial, descricao) VALUES (1141, 'ATACADO'), (1142, 'VAREJO');
INSERT INTO talmo_ven.secao_comercial_cliente (id_secao_comercial, codigo_cliente) VALUES (1141, 11401);
INSERT INTO talmo_ven.categoria_pedido (sequencial_categoria_pedido, descricao, permissao_empresa) VALUES
  (1141, 'DO AGENTE', 0), (1142, 'DO CLIENTE', 0), (1143, 'DO AGENTE SO NA EMPRESA 2', 1), (1144, 'DE NINGUEM', 0);
INSERT INTO talmo_ven.categoria_pedido_representante (sequencial_categoria_pedido, codigo_representante) VALUES
  (1141, 8001), (1143, 8001), (1144, 8002);
INSERT INTO talmo_ven.categoria_pedido_cliente (sequencial_categoria_pedido, codigo_cliente) VALUES (1142, 11401);
INSERT INTO talmo_ven.categoria_pedido_empresa (sequencial_categoria_pedido, codigo_empresa) VALUES (1143, 2);
INSERT INTO talmo_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, descricao) VALUES
  (11411, 1, 'EQUIPE NORTE'), (11412, 2, 'EQUIPE SUL'), (11413, 3, 'EQUIPE DE OUTRO');
INSERT INTO talmo_ven.equipe_venda_usuario (id_equipe_venda, username) VALUES
  (11411, session_user), (11413, 'outro_usuario');
UPDATE talmo_fin.cliente SET sequencial_situacao_cliente = 1 WHERE codigo_cliente BETWEEN 11401 AND 11405;
UPDATE talmo_fin.cliente SET sequencial_situacao_cliente = 2 WHERE codigo_cliente = 11405;
INSERT INTO talmo_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, codigo_empresa) VALUES
  (11401, 10, 2), (11402, 10, 1), (11403, 20, 1);
INSERT INTO talmo_ven.tabela_preco_representante (sequencial_tabela_preco, codigo_representante) VALUES
  (11401, 8001), (11402, 8001), (11403, 8002);
INSERT INTO talmo_ven.condicao_pagamento (sequencial_condicao_pagamento, codigo_condicao_pagamento, descricao) VALUES
  (11401, 5, 'A VISTA'), (11402, 30, '30 DIAS');
INSERT INTO talmo_fin.condicao_situacao (sequencial_condicao_pagamento, sequencial_situacao_cliente) VALUES
  (11401, 1), (11401, 2), (11402, 2);
INSERT INTO talmo_fin.especie_cobranca_repres (codigo_representante, id_especie_cobranca, pedido_minimo) VALUES (8001, 11401, 0);
INSERT INTO talmo_fin.regiao_representante (sequencial_regiao_venda, codigo_representante) VALUES (1141, 8001), (1142, 8001);
INSERT INTO talmo_fin.regiao_usuario (sequencial_regiao_venda, username) VALUES (1141, session_user), (1142, 'outro_usuario');
INSERT INTO talmo_fin.especie_cobranca_cliente (codigo_cliente, id_especie_cobranca, padrao) VALUES (11401, 11402, 1);
)SQL"));
    }

    void SetUp() override
    {
        TitulosTest::SetUp();
        // Undoes what earlier tests left: occurrences, orders 11400 to 11499, numbering control,
        // company 1's sequence name and category filter, and membership of team 11412. The insert
        // comes before the update so that the update finds a row for company 1. A test that
        // changes another column has to restore it itself.
        exec(QStringLiteral("DELETE FROM talmo_ven.ocorrencia_pedido;"
                            "DELETE FROM talmo_ven.pedido WHERE sequencial_pedido BETWEEN 11400 AND 11499;"
                            "UPDATE talmo.config_talmo SET controla_numeracao_pedido = 0;"
                            "INSERT INTO talmo_ven.parametros (codigo_empresa) VALUES (1) ON CONFLICT DO NOTHING;"
                            "UPDATE talmo_ven.parametros SET sq_pedido = NULL, filtro_categoria_pedido = 0 WHERE codigo_empresa = 1;"
                            "DELETE FROM talmo_ven.equipe_venda_usuario WHERE id_equipe_venda = 11412"));
        // List 0 is read back by lista0, so entries from an earlier test would distort its result.
        frame::LimpaClausulaIn(0);
    }

    // An order of the customer that every check passes (with the customer's own region and sections).
    static PedidoDevolucao pedido(qint64 cliente)
    {
        PedidoDevolucao p;
        // Key of an order that has no row in the database. It equals the number of customer
        // kComRegiao, but the two are unrelated.
        p.pedido = 11401;
        p.empresa = 1;
        p.codigoCliente = cliente;
        p.representante = kRep;
        p.categoria = kCategoriaDoAgente;
        // Number 10 is ambiguous on purpose: it leads to table 11401 or 11402 depending on the
        // decentralised setting, and both belong to representative 8001.
        p.numeroTabela = 10;
        p.tabelaPrecoPesquisavel = true;
        // Code 5 is condition 11401, allowed for situations 1 and 2, so it suits all five
        // customers.
        p.codigoCondicaoPagamento = 5;
        p.especieCobranca = 11401;
        return p;
    }

    static QString lista0()
    {
        // string_agg over an empty list gives NULL, which coalesce turns into an empty string;
        // sorting makes the text independent of insertion order.
        const db::Result r = frame::ConexaoPrincipal().exec(
            QStringLiteral("SELECT coalesce(string_agg(numero::text, ',' ORDER BY numero), '') FROM talmo.clausula_in WHERE chave = 0"));
        return r.value(0, 0).toString();
    }
};

// Covers the checks from the same-day question to the sales section. The order seeded for today
// carries the time 10:30, so the question appears only if emission dates are compared by day and
// not by exact timestamp.
TEST_F(PedidoDevolucaoTest, PostChecksInOrder)
{
    // an order of kComRegiao emitted today (another one than the order being posted)
    exec(QStringLiteral("INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, data_emissao)"
                        " VALUES (11490, 1, 11401, current_date + time '10:30')"));
    struct Caso {
        const char* nome;
        qint64 cliente;
        bool novo;
        qint64 regiao, secao;
        int resposta;       // to the same-day question; 0: none asked
        // Two values are special: an empty string means refused without a further message, and "R"
        // stands for kRegiaoTexto.
        const char* erro;   // the refusal; nullptr: passes
        qint64 regiaoFinal, secaoFinal;
    };
    const QString regiaoTexto = kRegiaoTexto;
    // The final region shows how far a refused order got. It is still 0 when the customer is
    // blocked or belongs to another representative, but already 1141 when the section is refused,
    // so the region is settled before the section. A region typed in the order is kept, 1142 for
    // the customer that has none. A customer without any sections gets the typed section cleared
    // to 0 instead of a refusal.
    const Caso casos[] = {
        {"same day, Yes goes on", kComRegiao, true, 0, kSecao, ui::mrYes, nullptr, kRegiao, kSecao},
        {"same day, No refuses", kComRegiao, true, 0, kSecao, ui::mrNo, "", 0, kSecao},
        {"an edit is not asked", kComRegiao, false, 0, kSecao, 0, nullptr, kRegiao, kSecao},
        {"blocked at its latest row", kBloqueado, true, 0, 0, 0, "Não é possível realizar esta operação com um Cliente Bloqueado!", 0, 0},
        {"released after a block", kSemSecoes, true, 0, 0, 0, nullptr, 1142, 0},
        {"another representative's", kDeOutroRep, true, 0, 0, 0, "Esse Cliente não é desse Representante!", 0, 0},
        {"no region anywhere", kSemRegiao, true, 0, 0, 0, "R", 0, 0},
        {"the typed region stays", kSemRegiao, true, 1142, 0, 0, nullptr, 1142, 0},
        {"a section of another customer", kComRegiao, false, 0, kOutraSecao, 0, "Seção inválida para o cliente informado !", kRegiao, kOutraSecao},
        {"customer without sections clears it", kSemSecoes, false, 0, kOutraSecao, 0, nullptr, 1142, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Without this, the entry left by a case that passed would still be there when a refused
        // case expects an empty list.
        frame::LimpaClausulaIn(0);
        PedidoDevolucao p = pedido(c.cliente);
        p.regiaoVenda = c.regiao;
        p.secaoComercial = c.secao;
        if (c.resposta != 0)
            session->dialogs.answer(c.resposta, kMesmaData);
        // The messages hold accented letters and are therefore decoded as UTF-8; the Latin-1
        // comparison with "R" involves plain ASCII only.
        const QString erro = c.erro == nullptr ? QString()
                             : QLatin1String(c.erro) == QLatin1String("R") ? regiaoTexto
                                                                           : QString::fromUtf8(c.erro);
        // Answering No yields an empty text here, so no second dialog is registered for that case.
        if (!erro.isEmpty())
            session->dialogs.answer(ui::mrOk, erro);
        const bool passou = finance::ValidaPedidoDevolucao(p, c.novo);
        EXPECT_EQ(passou, c.erro == nullptr);
        // Matches the venda_padrao seeded for representative 8001. It is expected for refused
        // orders too, so it has to be filled in before the first check that can refuse.
        EXPECT_EQ(p.formaPedido, QStringLiteral("V"));
        // After the answer No the region and section are not compared; every other case checks
        // both, refused or not.
        if (c.erro == nullptr || !erro.isEmpty()) {
            EXPECT_EQ(p.regiaoVenda, c.regiaoFinal);
            EXPECT_EQ(p.secaoComercial, c.secaoFinal);
        }
        // list 0 holds the order once the region is settled, whatever comes after
        const bool listado = passou || QLatin1String(c.erro ? c.erro : "") == QLatin1String("Seção inválida para o cliente informado !");
        // The list holds the order key, not the customer: the case with a typed region uses
        // customer 11403 and still expects 11401.
        EXPECT_EQ(lista0(), listado ? QStringLiteral("11401") : QString());
    }
}

// Covers two checks that depend on settings: the sales team, governed by filtroDigitacao in the
// order, and the category, governed by filtro_categoria_pedido in the parameters.
TEST_F(PedidoDevolucaoTest, SalesTeamAndCategoryChecks)
{
    const QString usuario = frame::UsuarioBanco();
    // The user name is part of the team messages, so they are built at run time from the connected
    // user.
    const QString quem = QStringLiteral("O usuário \"") + usuario + QStringLiteral("\"");
    const QString nenhuma = quem + QStringLiteral(" não possui permissão de cadastro de pedidos\n"
                                                  "em nenhuma Equipe de Venda. Complemente o cadastro de Equipe de Vendas por usuários.");
    const QString varias = quem + QStringLiteral(" possui permissão de cadastro de pedidos \n"
                                                 "em várias Equipes de Vendas. Informe a Equipe de Vendas para continuar.");
    const QString invalida = quem + QStringLiteral(" não possui permissão de cadastro de pedidos\n"
                                                   "na Equipe de Venda informada ou a equipe de venda não existe.\n\n"
                                                   "Informe uma Equipe de Venda válida!");
    const QString catAgente = QStringLiteral("Esta não é uma Categoria válida para o Agente, ou não permitida para a Empresa do Pedido!");
    // The customer text and the combined one end in two exclamation marks, the agent's in one; the
    // difference is part of what is expected.
    const QString catCliente = QStringLiteral("Esta não é uma Categoria válida para o Cliente, ou não permitida para a Empresa do Pedido!!");
    const QString catAmbos = QStringLiteral("Esta não é uma Categoria válida para o Agente/Cliente, ou não permitida para a Empresa do Pedido!!");
    struct Caso {
        const char* nome;
        // "E" makes the team check apply. With "R" or an empty text no team is required and the
        // order ends with team id 0.
        const char* filtro;
        // The code a user types, such as 2, as opposed to the internal id 11412 expected in
        // idEquipe.
        qint64 codigoEquipe;
        bool segundaEquipe;  // the user is also in team 2
        qint64 empresa;
        int filtroCategoria;
        qint64 categoria;
        QString erro;        // empty: passes
        qint64 idEquipe;     // after a pass
    };
    // With "E" and no code typed, a single membership is filled in, while two need a choice. Code
    // 3 exists for another user and code 9 does not exist, yet both give the same message. For
    // categories, filter 0 asks the agent's list, 1 the customer's, 2 and 3 accept either, and 7
    // skips the check, so even category 1144 of another agent passes. Category 1143 is refused in
    // company 1 and accepted in company 2, where it has a row.
    const Caso casos[] = {
        {"not by team: the team is dropped", "R", 2, false, 1, 0, 1141, {}, 0},
        {"one team: filled in", "E", 0, false, 1, 0, 1141, {}, 11411},
        {"two teams: refused until typed", "E", 0, true, 1, 0, 1141, varias, 0},
        {"two teams, one typed", "E", 2, true, 1, 0, 1141, {}, 11412},
        {"another user's team", "E", 3, false, 1, 0, 1141, invalida, 0},
        {"a team that does not exist", "E", 9, false, 1, 0, 1141, invalida, 0},
        {"filter 0: the customer's category is not the agent's", "", 0, false, 1, 0, 1142, catAgente, 0},
        {"filter 1: the customer's", "", 0, false, 1, 1, 1142, {}, 0},
        {"filter 1: the agent's is not the customer's", "", 0, false, 1, 1, 1141, catCliente, 0},
        {"filter 2: either", "", 0, false, 1, 2, 1141, {}, 0},
        {"filter 3: either", "", 0, false, 1, 3, 1142, {}, 0},
        {"filter 2: another agent's", "", 0, false, 1, 2, 1144, catAmbos, 0},
        {"allowed only in company 2: refused in 1", "", 0, false, 1, 0, 1143, catAgente, 0},
        {"allowed only in company 2: there it passes", "", 0, false, 2, 0, 1143, {}, 0},
        {"filter outside 0 to 3: no category check", "", 0, false, 1, 7, 1144, {}, 0},
    };
    // SetUp guarantees a parameter row for company 1 only; the last company 2 case needs its own
    // so that the update in the loop reaches it.
    exec(QStringLiteral("INSERT INTO talmo_ven.parametros (codigo_empresa) VALUES (2) ON CONFLICT DO NOTHING"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Sets the filter for all companies at once and takes the user out of team 2, so that a
        // case with two teams does not carry over to the next.
        exec(QStringLiteral("UPDATE talmo_ven.parametros SET filtro_categoria_pedido = %1; DELETE FROM talmo_ven.equipe_venda_usuario"
                            " WHERE id_equipe_venda = 11412")
                 .arg(c.filtroCategoria));
        if (c.segundaEquipe)
            exec(QStringLiteral("INSERT INTO talmo_ven.equipe_venda_usuario (id_equipe_venda, username) VALUES (11412, session_user)"));
        PedidoDevolucao p = pedido(kComRegiao);
        p.pedido = 11402;
        p.empresa = c.empresa;
        // Switches off the price table check, which keeps refusals in this test down to teams and
        // categories.
        p.tabelaPrecoPesquisavel = false;
        p.categoria = c.categoria;
        p.filtroDigitacao = QLatin1String(c.filtro);
        p.codigoEquipeVenda = c.codigoEquipe;
        // No seeded team has id 99, so a stale value left in the order would show up in the
        // comparison with 0, 11411 or 11412.
        p.idEquipeVenda = 99;
        if (!c.erro.isEmpty())
            session->dialogs.answer(ui::mrOk, c.erro);
        // Passing false marks the order as an edit, for which the same-day question is not asked.
        EXPECT_EQ(finance::ValidaPedidoDevolucao(p, false), c.erro.isEmpty());
        if (c.erro.isEmpty()) {
            EXPECT_EQ(p.idEquipeVenda, c.idEquipe);
            // No code was typed in this case, so code 1 must come from the user's only team.
            if (c.idEquipe == 11411)
                EXPECT_EQ(p.codigoEquipeVenda, 1);
            if (c.idEquipe != 0)
                EXPECT_EQ(p.descricaoEquipeVenda, c.idEquipe == 11411 ? QStringLiteral("EQUIPE NORTE") : QStringLiteral("EQUIPE SUL"));
        }
    }
}

// Covers the checks on price table, payment terms and payment species, together with the
// translation of typed numbers into internal keys.
TEST_F(PedidoDevolucaoTest, PriceTableTermsAndSpeciesChecks)
{
    const QString tabela = QStringLiteral("Essa Tabela de Preço não pertence a este Representante!");
    const QString condicao = QStringLiteral("Esta Condição de Pagamento não é autorizada para este Cliente!");
    const QString especieCliente = QStringLiteral("Essa Espécie de Pagamento não é autorizada para este Cliente!");
    const QString especieRep = QStringLiteral("Essa Espécie de Pagamento não é desse Representante!");
    struct Caso {
        const char* nome;
        qint64 cliente;
        int descentralizada;
        qint64 numeroTabela;
        bool pesquisavel;
        qint64 codigoCondicao;
        // Selects whose list the species is looked up in: the customer's, which holds 11402, or
        // the representative's, which holds 11401.
        bool especieDoCliente;
        qint64 especie;
        QString erro;
        // Compared after refusals as well, which reveals the order of the steps.
        qint64 tabelaFinal, condicaoFinal;
    };
    // Number 10 gives table 11401, although that one is company 2's, until decentralisation
    // narrows it to company 1's 11402. Number 20 gives 11403 of another representative: refused,
    // with the condition still 0, so the table is checked before the terms are resolved. Code 30
    // becomes condition 11402 before it is refused for situation 1; customer 11405 has situation 2
    // and passes. With the search disabled the table is still resolved to 11403, just not refused.
    const Caso casos[] = {
        {"all valid, the first table of that number", kComRegiao, 0, 10, true, 5, false, 11401, {}, 11401, 11401},
        {"decentralised: the company's own table", kComRegiao, 1, 10, true, 5, false, 11401, {}, 11402, 11401},
        {"another representative's table", kComRegiao, 0, 20, true, 5, false, 11401, tabela, 11403, 0},
        {"not checked while its search is disabled", kComRegiao, 0, 20, false, 5, false, 11401, {}, 11403, 11401},
        {"terms not allowed for the situation", kComRegiao, 0, 10, true, 30, false, 11401, condicao, 11401, 11402},
        {"terms allowed in another situation", kSemSecoes, 0, 10, true, 30, false, 11401, {}, 11401, 11402},
        {"species of the customer", kComRegiao, 0, 10, true, 5, true, 11402, {}, 11401, 11401},
        {"the representative's species is not the customer's", kComRegiao, 0, 10, true, 5, true, 11401, especieCliente, 11401, 11401},
        {"the customer's species is not the representative's", kComRegiao, 0, 10, true, 5, false, 11402, especieRep, 11401, 11401},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Written in each case, since the value from the previous case would otherwise decide
        // which table number 10 leads to.
        exec(QStringLiteral("UPDATE talmo_ven.parametros SET tabela_preco_descentralizada = %1").arg(c.descentralizada));
        PedidoDevolucao p = pedido(c.cliente);
        p.numeroTabela = c.numeroTabela;
        p.tabelaPrecoPesquisavel = c.pesquisavel;
        p.codigoCondicaoPagamento = c.codigoCondicao;
        p.especiePagamentoCliente = c.especieDoCliente;
        p.especieCobranca = c.especie;
        if (!c.erro.isEmpty())
            session->dialogs.answer(ui::mrOk, c.erro);
        EXPECT_EQ(finance::ValidaPedidoDevolucao(p, false), c.erro.isEmpty());
        EXPECT_EQ(p.tabelaPreco, c.tabelaFinal);
        EXPECT_EQ(p.condicaoPagamento, c.condicaoFinal);
    }
    // SetUp does not reset this column, so the value is put back here for the tests that follow.
    exec(QStringLiteral("UPDATE talmo_ven.parametros SET tabela_preco_descentralizada = 0"));
}

// With filtroDigitacao "R" the representative must be linked to the order's region, and the region
// to the connected user unless the order may see all.
TEST_F(PedidoDevolucaoTest, ByRegionTheAgentMustBeOfTheOrdersRegion)
{
    struct Caso {
        const char* nome;
        qint64 regiao;
        bool visualizar;
        bool passa;
    };
    // Representative 8001 is linked to regions 1141 and 1142, but 1142 belongs to another user, so
    // visualizarPedidos decides that one. Region 1199 has no representative linked, and seeing all
    // does not help there.
    for (const Caso& c : {Caso{"the user's own region", 1141, false, true}, Caso{"another user's region", 1142, false, false},
                          Caso{"another user's region, seeing all", 1142, true, true},
                          Caso{"a region without the agent", 1199, true, false}}) {
        SCOPED_TRACE(c.nome);
        PedidoDevolucao p = pedido(kComRegiao);
        p.filtroDigitacao = QStringLiteral("R");
        // The typed region takes precedence over the customer's own 1141; otherwise the cases for
        // 1142 and 1199 would not differ from the first.
        p.regiaoVenda = c.regiao;
        p.visualizarPedidos = c.visualizar;
        // The expected text ends with a space.
        if (!c.passa)
            session->dialogs.answer(ui::mrOk, QStringLiteral("Este não é um agente válido! "));
        EXPECT_EQ(finance::ValidaPedidoDevolucao(p, false), c.passa);
    }
}

// Covers the key, the default values and the occurrence row of a new order. The steps build on
// each other: the row written by the second call is the one the refused calls are counted against.
TEST_F(PedidoDevolucaoTest, NewOrderKeyDefaultsAndOccurrence)
{
    // Created if absent and then restarted, so the first key drawn is 11450 even when the sequence
    // remains from an earlier run.
    exec(QStringLiteral("CREATE SEQUENCE IF NOT EXISTS talmo_ven.sq_pedido_teste START 11450;"
                        "ALTER SEQUENCE talmo_ven.sq_pedido_teste RESTART 11450"));
    // the default sequence
    const QVariantMap padrao = finance::NovoPedidoDevolucao(1);
    // SetUp left sq_pedido NULL, which selects talmo_ven.sq_pedido. Comparing with last_value
    // avoids assuming where that sequence stands.
    EXPECT_EQ(padrao.value(QStringLiteral("SEQUENCIAL_PEDIDO")).toLongLong(),
              value(QStringLiteral("SELECT last_value FROM talmo_ven.sq_pedido")).toLongLong());
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_ven.ocorrencia_pedido")), QStringLiteral("0"))
        << "numbering not controlled";

    // Names another sequence for company 1 and turns numbering control on, which is what makes the
    // next call write an occurrence.
    exec(QStringLiteral("UPDATE talmo_ven.parametros SET sq_pedido = 'talmo_ven.sq_pedido_teste' WHERE codigo_empresa = 1;"
                        "UPDATE talmo.config_talmo SET controla_numeracao_pedido = 1"));
    const QVariantMap m = finance::NovoPedidoDevolucao(1);
    EXPECT_EQ(m.value(QStringLiteral("SEQUENCIAL_PEDIDO")).toLongLong(), 11450);
    EXPECT_EQ(m.value(QStringLiteral("NUMERO_PEDIDO")).toString(), QStringLiteral("11450"));
    EXPECT_EQ(m.value(QStringLiteral("CODIGO_EMPRESA")).toLongLong(), 1);
    EXPECT_EQ(m.value(QStringLiteral("MERCADO")).toString(), QStringLiteral("I"));
    EXPECT_EQ(m.value(QStringLiteral("SITUACAO")).toString(), QStringLiteral("A"));
    EXPECT_EQ(m.value(QStringLiteral("ORDEM_CARREGAMENTO")).toInt(), 0);
    // Today is taken from the database, the same source the other dates in these tests use, and
    // not from the clock of the test machine.
    const QString hoje = value(QStringLiteral("SELECT current_date::text"));
    EXPECT_EQ(m.value(QStringLiteral("DATA_EMISSAO")).toDate().toString(Qt::ISODate), hoje);
    EXPECT_EQ(m.value(QStringLiteral("DATA_CHEGADA")).toDate().toString(Qt::ISODate), hoje);
    EXPECT_EQ(m.value(QStringLiteral("USUARIO_DIGITACAO")).toString(), frame::UsuarioBanco());
    // Joins all rows into one text, so a second occurrence would fail the comparison as surely as
    // a wrong column. The last part is a boolean that PostgreSQL renders as true.
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(sequencial_pedido || ':' || codigo_empresa || ':' || status_pedido || ':'"
                                   " || status_faturamento || ':' || (usuario_ult_alt_pedido = session_user), ',')"
                                   " FROM talmo_ven.ocorrencia_pedido")),
              QStringLiteral("11450:1:0:0:true"))
        << "the occurrence row exists before any post";

    // names that are no sequence: refused, nothing written, nothing pasted into SQL
    for (const char* nome : {"talmo_ven.pedido", "talmo_ven.nao_existe", "talmo_ven.sq_pedido_teste; DELETE FROM talmo_ven.pedido"}) {
        SCOPED_TRACE(nome);
        // None of the names contains a quote, so even the one with a semicolon is stored whole as
        // text and reaches NovoPedidoDevolucao unchanged.
        exec(QStringLiteral("UPDATE talmo_ven.parametros SET sq_pedido = '%1' WHERE codigo_empresa = 1").arg(QLatin1String(nome)));
        // The three names are an existing table, something that does not exist, and a real
        // sequence followed by a second statement; each must end in an exception.
        EXPECT_THROW(finance::NovoPedidoDevolucao(1), std::exception);
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_ven.ocorrencia_pedido")), QStringLiteral("1"));
    }
    // PostgreSQL does not undo a drawn sequence value on rollback, so an unchanged 11450 shows
    // that the refused calls took no number, not even the one whose name begins with this
    // sequence.
    EXPECT_EQ(value(QStringLiteral("SELECT last_value FROM talmo_ven.sq_pedido_teste")), QStringLiteral("11450"));
}

} // namespace
