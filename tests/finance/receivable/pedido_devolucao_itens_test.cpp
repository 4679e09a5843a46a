/*
 * Checks the rules for the items of an order made from a return, directly on the functions and
 * against the database, without a window. A test stores rows with item, opens the items query with
 * abreItens, puts a record in edit and passes it with a header from cabecalho to
 * ValidaItemPedidoDevolucao, which fills in or refuses the record. Table-driven tests reuse one
 * open query, so each case cancels its edit and the next starts from the stored values. Other
 * tests cover the totals, the unit keys, the query's writes, the copying of returned items and the
 * replacement of a kit.
 */
#include "finance/receivable/pedido_devolucao_itens.h"
#include "frame/routines/database_routines.h"
#include "platform/db/decimal.h"
#include "platform/db/mem_table.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"
#include "platform/ui/dialogs.h"
#include "tests/finance/finance_fixture.h"

namespace pedido_itens_test {

using finance::CabecalhoItensPedido;

// Order 11601 of client 7001 and agent 8001. Table 11601 follows base table 11602 (number 1162); table 11603
// has no base; table 11604 is a cash-price table ("CA"). Products: 11601 by unit (2 kg a box), 11602 by weight,
// 11603 missing from the base table, 11604 outside every table, kit 11605 made of 11606 and 11607.
constexpr qint64 kPedido = 11601, kTabela = 11601, kSemBase = 11603, kTabelaVista = 11604, kCondicao = 11601,
                 kVista = 11602, kKit = 11605;

// Decimals are read from text to stay exact: a double cannot hold 2.665, and the tests on rounding
// a half need precisely that value.
db::Decimal dec(const char* texto)
{
    db::Decimal d;
    db::Decimal::parse(QString::fromLatin1(texto), d);
    return d;
}

class PedidoDevolucaoItensTest : public TitulosTest {
protected:
    // The price rows are laid out so that each source gives a different number. In the base table,
    // product 11601 has a released price of 10 and 11602 has none. Table 11603 has a general row
    // with table price 7.00 and one for terms 11601 with 7.50. Table 11604 has a general minimum
    // of 5 and a minimum of 8 for terms 11602. The expected value of a case therefore tells which
    // row was used.
    static void SetUpTestSuite()
    {
        static bool pronto = false;
        TitulosTest::SetUpTestSuite(pronto, QStringLiteral(R"SQL(
INSERT INTO talmo_ven.produto (sequencial_produto, codigo_produto, descricao, peso_bruto, permite_carregar_producao_dia) VALUES
  (11601, 611, 'COXA CX 2 KG', 2, 1), (11602, 612, 'PEITO A GRANEL', 1, 0), (11603, 613, 'ASA CX', 1, 0),
  (11604, 614, 'FORA DA TABELA', 1, 0), (11605, 615, 'KIT', 1, 0), (11606, 616, 'PARTE UM', 1, 1),
  (11607, 617, 'PARTE DOIS', 1, 0);
INSERT INTO talmo_ven.composicao (sequencial_produto, sequencial_produto_filho, quantidade) VALUES
  (11605, 11606, 2), (11605, 11607, 1);
INSERT INTO talmo_ven.condicao_pagamento (sequencial_condicao_pagamento, codigo_condicao_pagamento, descricao) VALUES
  (11601, 1161, '30 DIAS'), (11602, 1162, 'A VISTA');
INSERT INTO talmo_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, codigo_empresa, descricao, tipo_preco) VALUES
  (11602, 1162, 1, 'BASE', 'VE');
INSERT INTO talmo_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, codigo_empresa, descricao, tipo_preco,
  sequencial_tabela_base) VALUES (11601, 1161, 1, 'COM BASE', 'VE', 11602), (11603, 1163, 1, 'SEM BASE', 'VE', NULL),
  (11604, 1164, 1, 'A VISTA', 'CA', NULL);
INSERT INTO talmo_ven.item_preco (sequencial_tabela_preco, sequencial_produto, sequencial_condicao_pagamento,
  preco_minimo, preco_tabela, preco_liberado, preco_promocao, peso_minimo_negociado) VALUES
  (11601, 11601, NULL, 8.00, 15.00, 0, 0, 40), (11601, 11602, NULL, 8.00, 15.00, 0, 0, 0),
  (11601, 11603, NULL, 8.00, 15.00, 0, 0, 0), (11601, 11605, NULL, 1, 1, 0, 0, 0),
  (11601, 11606, NULL, 1, 1, 0, 0, 0), (11601, 11607, NULL, 1, 1, 0, 0, 0),
  (11602, 11601, NULL, 6.00, 12.00, 10.00, 0, 0), (11602, 11602, NULL, 6.00, 12.00, 0, 11.00, 0),
  (11603, 11601, NULL, 5.00, 7.00, 0, 0, 0), (11603, 11601, 11601, 5.00, 7.50, 0, 0, 0),
  (11604, 11601, NULL, 5.00, 7.00, 0, 0, 0), (11604, 11601, 11602, 8.00, 9.00, 0, 0, 0);
INSERT INTO talmo_fin.tipo_comissao (sequencial_tipo_comissao, descricao, composicao) VALUES
  (11601, 'POR TABELA', 'O'), (11602, 'POR PEDIDO', 'P');
INSERT INTO talmo_ven.pedido (sequencial_pedido, codigo_empresa, codigo_cliente, codigo_representante, data_emissao)
  VALUES (11601, 1, 7001, 8001, current_date);
INSERT INTO talmo_ven.motivo_devolucao_venda (codigo_motivo_devolucao_venda, descricao) VALUES (11601, 'AVARIA');
INSERT INTO talmo_ven.devolucao_pedido (id_devolucao_pedido, sequencial_pedido, codigo_motivo_devolucao, tipo_devolucao)
  VALUES (11601, 11601, 11601, 'R');
)SQL"));
    }

    // Clears what earlier tests stored, with the links and batches going before the items they
    // point to. The promotion, the settings and the agent's commission type are reset too, because
    // the case loops below change them.
    void SetUp() override
    {
        TitulosTest::SetUp();
        exec(QStringLiteral("DELETE FROM talmo_ven.devolucao_pedido_refaturado; DELETE FROM talmo_ven.item_pedido_lote"
                            " WHERE sequencial_item_pedido BETWEEN 1160100 AND 1160199;"
                            "DELETE FROM talmo_ven.item_pedido WHERE sequencial_pedido = 11601;"
                            "UPDATE talmo.config_talmo SET condicao_pagamento_vista = NULL, valor_unitario_tabela_preco = NULL;"
                            "UPDATE talmo_fin.representante SET sequencial_tipo_comissao = NULL WHERE codigo_representante = 8001;"
                            "UPDATE talmo_ven.item_preco SET preco_promocao = 0 WHERE sequencial_tabela_preco = 11602"
                            " AND sequencial_produto = 11602"));
    }

    // An item of the order stored with the values given.
    static void item(qint64 chave, qint64 produto, const char* unidade, const char* quantidade, const char* unitario,
                     const char* tabela = "NULL")
    {
        // Numbers arrive as text and go into the statement unquoted, which lets a caller pass NULL
        // as the table value; the unit is quoted. Keys should stay between 1160100 and 1160199,
        // the range in which SetUp removes the batches.
        exec(QStringLiteral("INSERT INTO talmo_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,"
                            " tipo_unidade_medida, quantidade, valor_unitario, valor_unitario_tabela)"
                            " VALUES (%1, 11601, %2, '%3', %4, %5, %6)")
                 .arg(chave)
                 .arg(produto)
                 .arg(QLatin1String(unidade), QLatin1String(quantidade), QLatin1String(unitario), QLatin1String(tabela)));
    }

    // A header that passes with prices checked. The kind of return and the item limit keep the
    // defaults of the struct, and a test that is about one of them sets it on the copy it gets
    // back.
    static CabecalhoItensPedido cabecalho(qint64 tabela)
    {
        CabecalhoItensPedido c;
        c.pedido = kPedido;
        c.empresa = 1;
        c.cliente = fin::kCliente;
        c.tabelaPreco = tabela;
        c.condicaoPagamento = kCondicao;
        c.emissao = QDateTime(QDate::currentDate(), QTime(0, 0));
        c.representante = fin::kAgente;
        c.validaTabelaPreco = true;
        return c;
    }

    // The items query open on the order, as the entry window has it.
    void abreItens()
    {
        // The order is fixed: the preparation gives the query its statement and so the parameter
        // that is set next, and the display formats go on the fields once the query is open. A
        // query that is already open has to be closed before this is called again.
        finance::PreparaItensPedidoDevolucao(itens, atualizacao);
        itens.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setValue(kPedido);
        itens.open();
        finance::FormataItensPedidoDevolucao(itens);
    }

    // Each item is written as product:unit:quantity:price:table value:shipping mode:daily
    // production flag:expedido. Nullable columns show a dash, since a single null would otherwise
    // remove the whole item from the string. Quantity and price are expected to be filled.
    static QString itensGravados()
    {
        return value(QStringLiteral(
            "SELECT coalesce(string_agg(sequencial_produto || ':' || coalesce(tipo_unidade_medida, '-') || ':' || quantidade::float8"
            " || ':' || valor_unitario::float8 || ':' || coalesce(valor_unitario_tabela::float8::text, '-') || ':' || coalesce(modo_embarque, '-')"
            " || ':' || coalesce(permite_carregar_producao_dia::text, '-') || ':' || coalesce(expedido::text, '-'),"
            " ',' ORDER BY sequencial_produto), '') FROM talmo_ven.item_pedido WHERE sequencial_pedido = 11601"));
    }

    db::Query itens{QStringLiteral("Q_Item_Pedido")};
    db::UpdateSql atualizacao{QStringLiteral("UpdQ_Item_Pedido")};
};

TEST_F(PedidoDevolucaoItensTest, PriceRulesBeforePost)
{
    const QString piso = QStringLiteral("Valor unitário não pode ser menor que %1 !");
    // An empty message marks a case that must pass, and the check after the call branches on it.
    // The message kind is read only for refused cases, the minimum and the weight only for
    // accepted ones, so the values filled in on the other side have no effect.
    struct Caso {
        const char* nome;
        qint64 tabela;
        qint64 produto;
        const char* unidade;   // as the grid shows it
        const char* unitario;
        const char* promocao;  // of product 11602 in the base table
        const char* vista;     // config_talmo.condicao_pagamento_vista: NULL or a key
        bool valida;           // the price table is checked
        QString mensagem;      // empty: posted
        ui::MsgKind tipo;
        const char* minimo;    // VALOR_UNITARIO_MINIMO after a post ("": untouched)
        const char* peso;      // PESO_MINIMO_NEGOCIADO after a post
    };
    // With a base table the floor is its released price, 10 for product 11601. Where nothing is
    // released it is the table price, 12 for product 11602, and with a promotion of 11 that takes
    // its place. Without a base it is the minimum of the order's own table, 5. The typed price is
    // rounded to cents first, so 9.996 becomes 10.00 and passes. The cash table uses the row of
    // the configured cash terms, minimum 8, and refuses 6.00; without that setting the general
    // minimum 5 applies and 6.00 passes.
    const Caso casos[] = {
        {"below the released price", kTabela, 11601, "UN", "9.99", "0", "NULL", true, piso.arg(QStringLiteral("10,00")), ui::mtWarning, nullptr, nullptr},
        {"at the released price", kTabela, 11601, "UN", "10.00", "0", "NULL", true, {}, ui::mtWarning, "8", "40"},
        {"below the base price, nothing released", kTabela, 11602, "KG", "11.99", "0", "NULL", true, piso.arg(QStringLiteral("12,00")), ui::mtWarning, nullptr, nullptr},
        {"below the promotion", kTabela, 11602, "KG", "10.99", "11.00", "NULL", true, piso.arg(QStringLiteral("11,00")), ui::mtWarning, nullptr, nullptr},
        {"at the promotion", kTabela, 11602, "KG", "11.00", "11.00", "NULL", true, {}, ui::mtWarning, "8", "0"},
        {"rounded to cents before comparing", kTabela, 11601, "UN", "9.996", "0", "NULL", true, {}, ui::mtWarning, "8", "40"},
        {"not in the base table", kTabela, 11603, "UN", "50", "0", "NULL", true,
         QStringLiteral("O Produto 613 não está informado na Tabela Base 1162 .Verifique!"), ui::mtWarning, nullptr, nullptr},
        {"no base: below the minimum", kSemBase, 11601, "UN", "4.99", "0", "NULL", true, piso.arg(QStringLiteral("5,00")), ui::mtWarning, nullptr, nullptr},
        {"no base: at the minimum", kSemBase, 11601, "UN", "5.00", "0", "NULL", true, {}, ui::mtWarning, "5", "0"},
        {"not in the order's table", kSemBase, 11602, "KG", "50", "0", "NULL", true,
         QStringLiteral("Este produto não pertence à esta tabela! "), ui::mtError, nullptr, nullptr},
        {"prices not checked", kSemBase, 11601, "UN", "0.01", "0", "NULL", false, {}, ui::mtWarning, "", ""},
        {"cash price with cash terms: their minimum", kTabelaVista, 11601, "UN", "6.00", "0", "11602", true, piso.arg(QStringLiteral("8,00")), ui::mtWarning, nullptr, nullptr},
        {"cash price without cash terms: the order's", kTabelaVista, 11601, "UN", "6.00", "0", "NULL", true, {}, ui::mtWarning, "5", "0"},
    };
    // The stored price of 1 is below every floor in the cases, which does no harm: only the value
    // typed in the loop is judged. Three products are enough, as each case locates the one it
    // needs.
    item(1160101, 11601, "U", "3", "1");
    item(1160102, 11602, "P", "3", "1");
    item(1160103, 11603, "U", "3", "1");
    abreItens();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The check must see the new settings although the items query stays open, so they are
        // read from the database at the time of the call and not taken from the query.
        exec(QStringLiteral("UPDATE talmo.config_talmo SET condicao_pagamento_vista = %1;"
                            "UPDATE talmo_ven.item_preco SET preco_promocao = %2 WHERE sequencial_tabela_preco = 11602"
                            " AND sequencial_produto = 11602")
                 .arg(QLatin1String(c.vista), QLatin1String(c.promocao)));
        ASSERT_TRUE(itens.locate(QStringLiteral("SEQUENCIAL_PRODUTO"), c.produto));
        itens.edit();
        // Written as the grid shows it, UN or KG, because turning it into the stored code is part
        // of what is tested.
        itens.fieldByName(QStringLiteral("TIPO_UNIDADE_MEDIDA")).setValue(QLatin1String(c.unidade));
        itens.fieldByName(QStringLiteral("VALOR_UNITARIO")).setAsDecimal(dec(c.unitario));
        // Emptied so that a value found afterwards can only have been set by the check, and so
        // that a case without price checking can be told by both fields staying null.
        itens.fieldByName(QStringLiteral("VALOR_UNITARIO_MINIMO")).clear();
        itens.fieldByName(QStringLiteral("PESO_MINIMO_NEGOCIADO")).clear();
        if (!c.mensagem.isEmpty())
            session->dialogs.answer(ui::mrOk, c.mensagem);
        CabecalhoItensPedido cab = cabecalho(c.tabela);
        cab.validaTabelaPreco = c.valida;
        const bool passou = finance::ValidaItemPedidoDevolucao(itens, cab);
        EXPECT_EQ(passou, c.mensagem.isEmpty());
        EXPECT_EQ(session->dialogs.pending(), 0);
        if (!c.mensagem.isEmpty()) {
            ASSERT_FALSE(session->dialogs.shown().empty());
            EXPECT_EQ(session->dialogs.shown().back().text, c.mensagem);
            // A product outside the order's own table is reported as an error; the price floors
            // and the product missing from the base table are warnings.
            EXPECT_EQ(session->dialogs.shown().back().kind, c.tipo);
            // the grid keeps what was typed, the unit as it showed it
            EXPECT_EQ(itens.fieldByName(QStringLiteral("TIPO_UNIDADE_MEDIDA")).asString(), QLatin1String(c.unidade));
            EXPECT_EQ(itens.fieldByName(QStringLiteral("VALOR_UNITARIO")).asDecimal(), dec(c.unitario));
            EXPECT_TRUE(itens.fieldByName(QStringLiteral("VALOR_UNITARIO_MINIMO")).isNull());
        } else {
            // Acceptance turns the unit into the code the table stores: UN into U and KG into P. A
            // refusal must not do this, since the grid would then show the code to a user who is
            // still correcting the item.
            EXPECT_EQ(itens.fieldByName(QStringLiteral("TIPO_UNIDADE_MEDIDA")).asString(),
                      QLatin1String(c.unidade) == QLatin1String("UN") ? QStringLiteral("U") : QStringLiteral("P"));
            for (const auto& [campo, esperado] : {std::pair{"VALOR_UNITARIO_MINIMO", c.minimo}, std::pair{"PESO_MINIMO_NEGOCIADO", c.peso}}) {
                const db::Field& f = itens.fieldByName(QLatin1String(campo));
                // An empty text means that the field must not have been touched. Otherwise the
                // minimum and the negotiated weight are those of the order's own table: 8 and 40
                // for product 11601 in table 11601, although its base row sets the floor.
                if (*esperado == 0)
                    EXPECT_TRUE(f.isNull()) << campo;
                else
                    EXPECT_EQ(f.asDecimal(), dec(esperado)) << campo;
            }
        }
        // Brings back the stored values, so the next case can locate and edit a record in browse
        // state.
        itens.cancel();
    }
}

TEST_F(PedidoDevolucaoItensTest, TableValueByReturnKindAndCommission)
{
    struct Caso {
        const char* nome;
        int tipoDevolucao;
        const char* comissao;  // the agent's commission type: NULL, 11601 (O) or 11602 (P)
        const char* valorTabela; // config_talmo.valor_unitario_tabela_preco
        bool valida;
        const char* esperado;  // VALOR_UNITARIO_TABELA after the post
    };
    // For a re-invoiced return the item's 3.33 stays, whatever the commission. Otherwise the
    // minimum price 5 is taken, except for commission O with setting T, which takes the table
    // price of the row for the order's terms, 7.5 and not the general 7.00. With prices not
    // checked, commission O under another setting ends with 0.
    const Caso casos[] = {
        {"re-invoicing keeps the returned item's value", 1, "11601", "'T'", true, "3.33"},
        {"re-invoicing, prices not checked", 1, "NULL", "NULL", false, "3.33"},
        {"no commission type: the minimum price", 0, "NULL", "'T'", true, "5"},
        {"commission P: the minimum price", 0, "11602", "'T'", true, "5"},
        {"commission O with T: the table value for the order's terms", 0, "11601", "'T'", true, "7.5"},
        {"commission O, other setting: the minimum price", 0, "11601", "'M'", true, "5"},
        {"commission O, other setting, prices not checked: 0", 0, "11601", "NULL", false, "0"},
    };
    // The price 6 lies above the minimum 5 of the table used, so the price check never stops a
    // case. The table value 3.33 occurs in none of the price rows, so it can only have come from
    // the item itself.
    item(1160101, 11601, "U", "3", "6", "3.33");
    abreItens();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec(QStringLiteral("UPDATE talmo_fin.representante SET sequencial_tipo_comissao = %1 WHERE codigo_representante = 8001;"
                            "UPDATE talmo.config_talmo SET valor_unitario_tabela_preco = %2")
                 .arg(QLatin1String(c.comissao), QLatin1String(c.valorTabela)));
        // With one item in the order the cursor is already on it. The cancel at the end of each
        // round brings back the 3.33 that the check may have overwritten.
        itens.edit();
        CabecalhoItensPedido cab = cabecalho(kSemBase);
        cab.tipoDevolucao = c.tipoDevolucao;
        cab.validaTabelaPreco = c.valida;
        EXPECT_TRUE(finance::ValidaItemPedidoDevolucao(itens, cab));
        EXPECT_EQ(itens.fieldByName(QStringLiteral("VALOR_UNITARIO_TABELA")).asDecimal(), dec(c.esperado));
        itens.cancel();
    }
}

TEST_F(PedidoDevolucaoItensTest, ItemLimitCountsAnItemOnce)
{
    const QString aviso = QStringLiteral("Quantidade de itens maior que a quantidade permitida.");
    struct Caso {
        const char* nome;
        int guardados;   // items stored
        int limite;
        bool novo;       // the item posted is not stored yet
        bool passa;
    };
    // What counts is the number of items after the post. Changing one of three stored items leaves
    // 3 and passes with limit 3, a new one makes 4 and is refused, and a third on top of two makes
    // 3 and passes. With four stored even a change is refused, as the order is already over the
    // limit. A limit of 0 means none.
    const Caso casos[] = {
        {"three stored, limit 3: a change of one passes", 3, 3, false, true},
        {"three stored, limit 3: a fourth is refused", 3, 3, true, false},
        {"four stored, limit 3: every change is refused", 4, 3, false, false},
        {"two stored, limit 3: a third passes", 2, 3, true, true},
        {"no limit", 4, 0, true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The number of stored items differs per case, so the query is closed before its rows are
        // replaced and opened again on the new ones.
        itens.close();
        exec(QStringLiteral("DELETE FROM talmo_ven.item_pedido WHERE sequencial_pedido = 11601"));
        // The first item is the one validated and has to be product 11601, the only one with a
        // price in the table used here. The rest just add to the count, and their own prices are
        // not looked at.
        for (int i = 0; i < c.guardados; ++i)
            item(1160101 + i, i == 0 ? 11601 : 11603, "U", "1", "50");
        abreItens();
        // Stands for an item not stored yet: a copy of the query's rows in memory, in which the
        // first gets the key 1160199 that no stored item has. The check accepts any dataset, so it
        // runs the same on this copy as on the query, and the key is what makes the item count as
        // an additional one.
        db::MemTable novo{QStringLiteral("Q_Item_Pedido")};
        db::Dataset* alvo = &itens;
        if (c.novo) {
            novo.loadFrom(itens);
            novo.first();
            alvo = &novo;
            alvo->edit();
            alvo->fieldByName(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO")).setValue(1160199);
        } else {
            itens.first();
            itens.edit();
        }
        // The answer is queued only for a refusal, so the check on pending dialogs also fails if
        // an expected message does not appear.
        if (!c.passa)
            session->dialogs.answer(ui::mrOk, aviso);
        CabecalhoItensPedido cab = cabecalho(kSemBase);
        cab.limiteItens = c.limite;
        EXPECT_EQ(finance::ValidaItemPedidoDevolucao(*alvo, cab), c.passa);
        EXPECT_EQ(session->dialogs.pending(), 0);
        alvo->cancel();
    }
}

TEST_F(PedidoDevolucaoItensTest, TotalsRoundHalfToEven)
{
    struct Caso {
        const char* unidade;
        const char* quantidade;
        const char* peso;
        const char* unitario;
        const char* total;
    };
    // For weight units the total is quantity x price and the box weight is ignored, which the 9
    // would reveal: 1 x 2.665 rounds to 2.66. For box units the weight multiplies in: 3 x 0.5 x
    // 1.01 = 1.515 becomes 1.52, and 1 x 0.5 x 2.05 = 1.025 becomes 1.02. An exact half goes to
    // the even cent. The stored codes U and P are treated like the displayed UN and KG.
    const Caso casos[] = {
        {"KG", "1", "9", "2.665", "2.66"},   // half, 6 even: down
        {"KG", "1", "9", "2.675", "2.68"},   // half, 7 odd: up
        {"P", "2.5", "9", "1.01", "2.52"},   // 2.525
        {"UN", "3", "0.5", "1.01", "1.52"},  // 1.515 by the box weight
        {"U", "1", "0.5", "2.05", "1.02"},   // 1.025
        {"UN", "2", "20", "10", "400.00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.total);
        EXPECT_EQ(finance::ValorTotalItem(QLatin1String(c.unidade), dec(c.quantidade), dec(c.peso), dec(c.unitario)),
                  dec(c.total));
    }
    // the items query rounds as the grid does, item by item and over the order
    exec(QStringLiteral("UPDATE talmo_ven.produto SET peso_bruto = 0.5 WHERE sequencial_produto = 11603"));
    item(1160101, 11603, "U", "3", "1.01");
    item(1160102, 11602, "P", "1", "2.665");
    // Two batches are of the item's own product and one is of another product, though all three
    // hang on the same item.
    exec(QStringLiteral("INSERT INTO talmo_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, sequencial_produto)"
                        " VALUES (1160101, 1160101, 11603), (1160102, 1160101, 11603), (1160103, 1160101, 11601)"));
    abreItens();
    // Restored for the tests that follow, because SetUp does not reset product weights. It comes
    // after the opening: the query has read 0.5 by then, and with 1 kg the total would be 3.03.
    exec(QStringLiteral("UPDATE talmo_ven.produto SET peso_bruto = 1 WHERE sequencial_produto = 11603"));
    ASSERT_EQ(itens.recordCount(), 2);
    itens.first();
    EXPECT_EQ(itens.fieldByName(QStringLiteral("VALOR_TOTAL")).asDecimal(), dec("1.52"));
    EXPECT_EQ(itens.fieldByName(QStringLiteral("TIPO_UNIDADE_MEDIDA")).asString(), QStringLiteral("UN"));
    EXPECT_EQ(itens.fieldByName(QStringLiteral("DESC_UNIDADE")).asString(), QStringLiteral("UNIDADE"));
    EXPECT_EQ(itens.fieldByName(QStringLiteral("EXPEDIDO")).asInteger(), 2); // batches of its own product only
    // The order's total is repeated on each record, so it can be read from the first one.
    EXPECT_EQ(itens.fieldByName(QStringLiteral("VALOR_TOTAL_GERAL")).asDecimal(), dec("4.18")); // 1.515 + 2.665
    // The comma comes from the display format put on the fields by abreItens; the value itself is
    // unchanged.
    EXPECT_EQ(itens.fieldByName(QStringLiteral("VALOR_TOTAL")).displayText(), QStringLiteral("1,52"));
    itens.next();
    EXPECT_EQ(itens.fieldByName(QStringLiteral("VALOR_TOTAL")).asDecimal(), dec("2.66"));
    EXPECT_EQ(itens.fieldByName(QStringLiteral("TIPO_UNIDADE_MEDIDA")).asString(), QStringLiteral("KG"));
    EXPECT_EQ(itens.fieldByName(QStringLiteral("DESC_UNIDADE")).asString(), QStringLiteral("QUILOS"));
    EXPECT_EQ(itens.fieldByName(QStringLiteral("EXPEDIDO")).asInteger(), 0);
}

TEST_F(PedidoDevolucaoItensTest, UnitKeys)
{
    // G, K and P all choose weight, N and U the box, in either case of the letter.
    for (QChar k : QStringLiteral("gGkKpP"))
        EXPECT_EQ(finance::UnidadePorTecla(k), QStringLiteral("KG")) << k.toLatin1();
    for (QChar k : QStringLiteral("nNuU"))
        EXPECT_EQ(finance::UnidadePorTecla(k), QStringLiteral("UN")) << k.toLatin1();
    // Other characters give an empty string, which tells the caller that the key is no unit key.
    for (QChar k : QStringLiteral("xL1 "))
        EXPECT_EQ(finance::UnidadePorTecla(k), QString()) << k.toLatin1();
}

// Covers the UPDATE and the DELETE that belong to the items query: one record is changed in ten
// fields, the other removed.
TEST_F(PedidoDevolucaoItensTest, WritesOfTheItemsQuery)
{
    item(1160101, 11601, "U", "3", "10");
    item(1160102, 11602, "P", "2", "10");
    abreItens();
    itens.first();
    itens.edit();
    // Each field set from here on has its place in the expected string. A column left out of the
    // UPDATE would keep its old value or, if null, be skipped by concat_ws, and either would
    // change the string.
    itens.fieldByName(QStringLiteral("QUANTIDADE")).setAsDecimal(dec("4"));
    itens.fieldByName(QStringLiteral("VALOR_UNITARIO")).setAsDecimal(dec("11.5"));
    // Given as the stored code, since no validation runs here to turn a displayed unit into one.
    itens.fieldByName(QStringLiteral("TIPO_UNIDADE_MEDIDA")).setValue(QStringLiteral("P"));
    itens.fieldByName(QStringLiteral("VALOR_UNITARIO_TABELA")).setAsDecimal(dec("9"));
    itens.fieldByName(QStringLiteral("VALOR_UNITARIO_MINIMO")).setAsDecimal(dec("8"));
    itens.fieldByName(QStringLiteral("PESO_MINIMO_NEGOCIADO")).setAsDecimal(dec("40"));
    itens.fieldByName(QStringLiteral("UNIDADE_MEDIDA_FATURAMENTO")).setValue(QStringLiteral("CX"));
    itens.fieldByName(QStringLiteral("QUANTIDADE_FATURAMENTO")).setAsDecimal(dec("4"));
    itens.fieldByName(QStringLiteral("VALOR_UNITARIO_FATURAMENTO")).setAsDecimal(dec("23"));
    itens.fieldByName(QStringLiteral("PRECO_CUSTO")).setAsDecimal(dec("7"));
    itens.post();
    itens.next();
    itens.del();
    // Post and delete are held in the query until this call sends them to the database;
    // commitUpdates then clears the list of held changes. Without the first, the check below would
    // still find both items as they were inserted.
    itens.applyUpdates();
    itens.commitUpdates();
    EXPECT_EQ(value(QStringLiteral(
                  "SELECT string_agg(concat_ws(':', sequencial_item_pedido, quantidade::float8, valor_unitario::float8,"
                  " tipo_unidade_medida, valor_unitario_tabela::float8, valor_unitario_minimo::float8,"
                  " peso_minimo_negociado::float8, unidade_medida_faturamento, quantidade_faturamento::float8,"
                  " valor_unitario_faturamento::float8, preco_custo::float8), ',')"
                  " FROM talmo_ven.item_pedido WHERE sequencial_pedido = 11601")),
              QStringLiteral("1160101:4:11.5:P:9:8:40:CX:4:23:7"));
}

// Returned products are copied into an order only if it does not hold them yet, so the copying can
// be repeated without doubling items.
TEST_F(PedidoDevolucaoItensTest, ReturnedItemsEnterOnce)
{
    // the order already holds product 11603
    item(1160101, 11603, "U", "1", "50");
    // Built by hand with the fields the function reads from the returned items. The rows below are
    // filled by position, so the order of these addField calls must match that of the columns in
    // linhas.
    db::MemTable devolvidos{QStringLiteral("Q_WorkItemPedido")};
    devolvidos.addField(QStringLiteral("SEQUENCIAL_PRODUTO"), db::FieldType::LargeInt);
    devolvidos.addField(QStringLiteral("TIPO_UNIDADE_MEDIDA"), db::FieldType::String, 1);
    devolvidos.addField(QStringLiteral("QUANTIDADE"), db::FieldType::Numeric);
    devolvidos.addField(QStringLiteral("QUANTIDADE_CAIXAS"), db::FieldType::Numeric);
    devolvidos.addField(QStringLiteral("UNIDADE_MEDIDA_FATURAMENTO"), db::FieldType::String, 6);
    devolvidos.addField(QStringLiteral("VALOR_UNITARIO"), db::FieldType::Numeric);
    devolvidos.addField(QStringLiteral("VALOR_UNITARIO_FATURAMENTO"), db::FieldType::Numeric);
    devolvidos.addField(QStringLiteral("QUANTIDADE_FATURAMENTO"), db::FieldType::Numeric);
    devolvidos.addField(QStringLiteral("VALOR_UNITARIO_TABELA"), db::FieldType::Numeric);
    devolvidos.createDataSet();
    // Boxes and quantity differ in the first row, 5 against 40.5, to show which one is taken. The
    // third row has no billing unit, and the last is the product that the order already holds.
    const QVariantList linhas[] = {
        // product, unit, quantity, boxes, billing unit, unit value, billing value, billing quantity, table value
        {11601, "U", 40.5, 5, "CX", 12.5, 25, 5, 11},
        {11602, "P", 12.5, 3, "KG", 9.75, 9.75, 12.5, 9},
        {11606, "P", 2, 1, QVariant(), 8, QVariant(), QVariant(), 7},
        {11603, "U", 1, 1, "CX", 50, 50, 1, 50},
    };
    for (const QVariantList& l : linhas) {
        devolvidos.append();
        for (int i = 0; i < l.size(); ++i)
            devolvidos.field(i).setValue(l.at(i));
        devolvidos.post();
    }
    struct Caso {
        const char* nome;
        int tipo;
        int inseridos;
        QString gravados;
    };
    // Unit item 11601 enters with its 5 boxes and weight item 11602 with 12.5. Item 11606 loses
    // its price of 8 because it has no billing unit. Item 11603 is left as it was stored, without
    // a shipping mode. The table values are dashes as this kind of return does not take them over,
    // and the production flag comes from the product.
    const QString semTabela = QStringLiteral("11601:U:5:12.5:-:B:1:1,11602:P:12.5:9.75:-:B:0:1,11603:U:1:50:-:-:-:0,11606:P:2:0:-:B:1:1");
    // The second case relies on the rows that the first one stored, so the two cannot be swapped.
    const Caso casos[] = {
        {"a return: boxes for a unit item, the quantity for weight, 0 without billing unit", 0, 3, semTabela},
        {"a second run adds nothing", 0, 0, semTabela},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(finance::AdicionaItensDevolvidos(kPedido, devolvidos, c.tipo), c.inseridos);
        EXPECT_EQ(itensGravados(), c.gravados);
    }
    // Emptied so that 11603 can enter as well: four items instead of three, now with the table
    // values 11, 9, 50 and 7 of the returned items.
    exec(QStringLiteral("DELETE FROM talmo_ven.item_pedido WHERE sequencial_pedido = 11601"));
    EXPECT_EQ(finance::AdicionaItensDevolvidos(kPedido, devolvidos, 1), 4);
    EXPECT_EQ(itensGravados(), QStringLiteral("11601:U:5:12.5:11:B:1:1,11602:P:12.5:9.75:9:B:0:1,11603:U:1:50:50:B:0:1,"
                                              "11606:P:2:0:7:B:1:1"));
    // The text ends in a comma because item 11606 has none of the three billing values: concat_ws
    // skips the nulls and leaves an empty part after the separator.
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(concat_ws(':', unidade_medida_faturamento, valor_unitario_faturamento::float8,"
                                   " quantidade_faturamento::float8), ',' ORDER BY sequencial_produto) FROM talmo_ven.item_pedido"
                                   " WHERE sequencial_pedido = 11601")),
              QStringLiteral("CX:25:5,KG:9.75:12.5,CX:50:1,"));

    // Called twice on purpose, as an order's header may be posted more than once; the repeated
    // call must find the existing link and neither add another nor fail. SetUp emptied the table,
    // so the row read below was made here.
    finance::VinculaPedidoRefaturado(11601, kPedido);
    finance::VinculaPedidoRefaturado(11601, kPedido);
    EXPECT_EQ(value(QStringLiteral("SELECT id_devolucao_pedido || ':' || sequencial_pedido FROM talmo_ven.devolucao_pedido_refaturado")),
              QStringLiteral("11601:11601"));
}

TEST_F(PedidoDevolucaoItensTest, CompositionReplacesAKit)
{
    // The kit is stored by weight with quantity 3 and price 20, all different from what its parts
    // are expected to get.
    item(1160101, kKit, "P", "3", "20");
    item(1160102, 11601, "U", "2", "10");
    abreItens();
    // a product without composition stays, after the information
    ASSERT_TRUE(itens.locate(QStringLiteral("SEQUENCIAL_PRODUTO"), 11601));
    session->dialogs.answer(ui::mrOk, QStringLiteral("Este produto não possui composição!"));
    // The result tells the caller whether the items have changed. With false, nothing was deleted
    // or added and the user has only been informed.
    EXPECT_FALSE(finance::SubstituiPorComposicao(itens, QStringLiteral("U")));
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(session->dialogs.shown().back().kind, ui::mtInformation);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM talmo_ven.item_pedido WHERE sequencial_pedido = 11601")), QStringLiteral("2"));

    ASSERT_TRUE(itens.locate(QStringLiteral("SEQUENCIAL_PRODUTO"), kKit));
    EXPECT_TRUE(finance::SubstituiPorComposicao(itens, QStringLiteral("U")));
    // The function has already written the deletion and the new parts to the database, so the
    // caller has nothing left to apply.
    EXPECT_FALSE(itens.updatesPending());
    // The parts take the unit U passed in and not the kit's P. Their quantity is 0 even though the
    // composition lists 2 and 1, and the production flags 1 and 0 are those of the products. Item
    // 11601 shows four values only, as its shipping mode and flag are null and concat_ws leaves
    // them out.
    EXPECT_EQ(value(QStringLiteral(
                  "SELECT string_agg(concat_ws(':', sequencial_produto, quantidade::float8, valor_unitario::float8, tipo_unidade_medida,"
                  " modo_embarque, permite_carregar_producao_dia), ',' ORDER BY sequencial_produto)"
                  " FROM talmo_ven.item_pedido WHERE sequencial_pedido = 11601")),
              QStringLiteral("11601:2:10:U,11606:0:0:U:B:1,11607:0:0:U:B:0"));
}

} // namespace pedido_itens_test
