// The title editor's bordereau, conversion, commission and cancelled-settlement tabs.
#include "frame/routines/control_routines.h"
#include "platform/db/query.h"
#include "platform/ui/check_box.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/label.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/radio_button.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "platform/ui/db_text.h"
#include "tests/finance/finance_fixture.h"

namespace {

using Editor = finance::TF_Titulo_Receber_Novo_Detalhe;

// Opens the title editor on one of four titles, 800 to 803, and checks what its tabs read from the
// database. Banks, wallets and bordereaux are inserted at suite level, while SetUp clears the
// conversions, commissions and cancelled settlements and adds the titles before each test. A test
// inserts or updates its own rows first and only then calls noEditorDoTitulo(), which opens a new
// register, runs the given steps inside the modal editor and closes it. The helper coluna() turns
// a query's column into a list of displayed texts for comparison.
class NegociacaoTest : public TitulosTest {
protected:
    static void SetUpTestSuite()
    {
        // Static, so the flag given to the base class keeps its value between calls; it belongs to
        // this suite alone.
        static bool pronto = false;
        // Wallet code '17' exists under banks 1 and 987 with different descriptions, so a look-up
        // by code alone could bring the wrong one. Bordereau 81 names both a bank and a factoring,
        // 82 only a factoring. The settlement types differ in gerar_estorno_comissao, 2 for 'CV'
        // and 0 for 'CN', which the commission test depends on.
        TitulosTest::SetUpTestSuite(pronto, QStringLiteral(R"SQL(
INSERT INTO talmo_fin.tipo_baixa (codigo_tipo_baixa, descricao, tipo, gerar_estorno_comissao) VALUES
  ('CV', 'CONVERSAO', 'C', 2), ('CN', 'CONVERSAO SEM COMISSAO', 'C', 0) ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.banco (codigo_banco, nome_banco) VALUES (987, 'BANCO DO TESTE') ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.carteira (id_carteira, codigo_banco, codigo_carteira, descricao) VALUES
  (8101, 1, '17', 'OUTRO BANCO'), (8102, 987, '17', 'DESCONTO');
INSERT INTO talmo_fin.factoring (codigo_factoring, razao_social) VALUES (5, 'FOMENTO SUL');
INSERT INTO talmo_fin.bordero (sequencial_bordero, data_bordero, codigo_banco, codigo_factoring, codigo_carteira,
                               valor_bruto, valor_liquido) VALUES (81, '2026-02-01', 987, 5, '17', 1000, 950);
INSERT INTO talmo_fin.bordero (sequencial_bordero, data_bordero, codigo_factoring, codigo_carteira)
VALUES (82, '2026-02-02', 5, '17');
)SQL"));
    }
    void SetUp() override
    {
        TitulosTest::SetUp();
        // Conversions and the key lists left by an earlier test would otherwise appear in the
        // grids and in lista50().
        exec(QStringLiteral("DELETE FROM talmo_fin.conversao_titulo_receber; DELETE FROM talmo.clausula_in;"
                            "DELETE FROM talmo_fin.titulo_conta_corrente_agente;"
                            "DELETE FROM talmo_fin.cancelamento_baixa_receber;"));
        // The inner quotes are part of the value, as it goes into SQL as text: title 800 gets the
        // number 'N-800'.
        for (qint64 chave : {800, 801, 802, 803})
            addTitulo(chave, {{QStringLiteral("numero_titulo"), QStringLiteral("'N-%1'").arg(chave)}});
    }
    // The steps do not run at the noEditor() call but inside the click on B_Altera, which is why
    // they are queued first. They must leave the editor open, because it is checked for changes
    // and closed here after them.
    void noEditorDoTitulo(qint64 chave, const std::function<void(Editor&)>& passos)
    {
        auto registro = novoRegistro();
        abre(*registro, 1, chave, "S", "S", "S");
        noEditor([&](Editor& e) {
            passos(e);
            // The close question is answered only if the steps left the row changed; an answer
            // queued without a question would stay unused. No discards the change, so a test
            // cannot save a title by accident.
            if (frame::RegistroAlterado(e.MainTable))
                session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados"));
            e.close();
        });
        registro->B_Altera->click();
    }
    // Gives the text as displayed, so amounts come as "100,00" and not as numbers. An empty query
    // gives an empty list, and the query is left at its end.
    static QStringList coluna(db::Query& q, const char* campo)
    {
        QStringList l;
        for (q.first(); !q.eof(); q.next())
            l << q.fieldByName(QLatin1String(campo)).displayText();
        return l;
    }
    // string_agg over no rows is null, which turns into an empty text here. The order by numero
    // keeps the result fixed, as in "1,2".
    QString lista50()
    {
        // the list is the module connection's own
        return conn->exec(QStringLiteral("SELECT string_agg(numero::text, ',' ORDER BY numero) FROM talmo.clausula_in"
                                         " WHERE chave = 50"))
            .value(0, 0)
            .toString();
    }
};

TEST_F(NegociacaoTest, ConversionsAsOriginAndAsDestination)
{
    // no conversion: key 50 empty, both grids empty
    noEditorDoTitulo(800, [&](Editor& e) {
        ui::testing::selectPage(e.tsConversao);
        EXPECT_EQ(e.Q_Conversao->recordCount(), 0);
        EXPECT_EQ(e.Q_ConversaoOrigem->recordCount(), 0);
        EXPECT_EQ(e.Q_ConversaoDestino->recordCount(), 0);
        EXPECT_EQ(lista50(), QString());
    });
    // 800 → 801 in conversion 1; 802 → 800 and 803 in conversion 2
    exec(QStringLiteral(
        "INSERT INTO talmo_fin.conversao_titulo_receber (sequencial_conversao, data_conversao) VALUES"
        " (1, '2026-01-10'), (2, '2026-01-20');"
        "INSERT INTO talmo_fin.item_conversao_receber (sequencial_item_conversao, sequencial_conversao,"
        " sequencial_titulo_origem, sequencial_titulo_destino, tipo_baixa) VALUES"
        " (11, 1, 800, 801, 'CN'), (21, 2, 802, 800, 'CN'), (22, 2, 802, 803, 'CN');"));
    noEditorDoTitulo(800, [&](Editor& e) {
        ui::testing::selectPage(e.tsConversao);
        // Reading the column walks Q_Conversao to its last row, conversion 2, the one whose
        // destinations are expected further down.
        EXPECT_EQ(coluna(*e.Q_Conversao, "SEQUENCIAL_CONVERSAO"), QStringList({QStringLiteral("1"), QStringLiteral("2")}));
        // Key 50 holds the conversions with title 800 on either side: it is the origin in 1 and a
        // destination in 2.
        EXPECT_EQ(lista50(), QStringLiteral("1,2"));
        // The origins cover both conversions, one row for each item: 800 from item 11, then 802
        // twice, from items 21 and 22.
        EXPECT_EQ(coluna(*e.Q_ConversaoOrigem, "NUMERO_TITULO"),
                  QStringList({QStringLiteral("N-800"), QStringLiteral("N-802"), QStringLiteral("N-802")}));
        // the destinations of the last conversion listed
        EXPECT_EQ(coluna(*e.Q_ConversaoDestino, "NUMERO_TITULO"),
                  QStringList({QStringLiteral("N-800"), QStringLiteral("N-803")}));
        EXPECT_EQ(coluna(*e.Q_ConversaoDestino, "VALOR"), QStringList({QStringLiteral("100,00"), QStringLiteral("100,00")}));
    });
}

TEST_F(NegociacaoTest, TheBordereauTabShowsOnlyForATitleInOne)
{
    // 801 goes into the bordereau with a bank and is marked as returned, 802 into the one without
    // a bank, and 800 stays in none.
    exec(QStringLiteral("UPDATE talmo_fin.titulo_receber SET sequencial_bordero = 81, retornado_carteira_cobranca = 1"
                        " WHERE sequencial_titulo_receber = 801;"
                        "UPDATE talmo_fin.titulo_receber SET sequencial_bordero = 82 WHERE sequencial_titulo_receber = 802;"));
    noEditorDoTitulo(800, [&](Editor& e) { EXPECT_FALSE(e.tsNegociacao->tabVisible()); });
    noEditorDoTitulo(801, [&](Editor& e) {
        ASSERT_TRUE(e.tsNegociacao->tabVisible());
        ui::testing::selectPage(e.tsNegociacao);
        db::Query& b = *e.Q_Bordero;
        EXPECT_EQ(b.fieldByName(QStringLiteral("NOME_BANCO")).asString(), QStringLiteral("987 BANCO DO TESTE"));
        // The description must come from bank 987's wallet; "17 OUTRO BANCO" would mean that the
        // bank was left out of the match.
        EXPECT_EQ(b.fieldByName(QStringLiteral("CARTEIRA")).asString(), QStringLiteral("17 DESCONTO"));
        // Only 801 points to bordereau 81, so the count is one.
        EXPECT_EQ(b.fieldByName(QStringLiteral("QTD_TITULOS")).asString(), QStringLiteral("1"));
        EXPECT_EQ(b.fieldByName(QStringLiteral("VALOR_LIQUIDO")).displayText(), QStringLiteral("950,00"));
        // With no repurchase the field still shows a zero amount and not a blank.
        EXPECT_EQ(b.fieldByName(QStringLiteral("RECOMPRA")).displayText(), QStringLiteral("0,00"));
        // and the box shows it so
        auto* liquido = e.tsNegociacao->findChild<ui::DBText*>(QStringLiteral("txtVALOR_LIQUIDO"));
        ASSERT_NE(liquido, nullptr);
        EXPECT_EQ(liquido->caption(), QStringLiteral("950,00"));
        EXPECT_TRUE(e.rbBanco->checked()) << "a bank is named: the bank option, though a factoring is too";
        EXPECT_FALSE(e.rbFactoring->checked());
        EXPECT_TRUE(e.cbRetornadoCarteira->checked());
        // Lets pending paint events run, so that the picture taken next shows the tab just
        // selected.
        ui::testing::processEvents();
        EXPECT_FALSE(ui::testing::isBlank(ui::testing::grab(&e, QStringLiteral(CTE_BINARY_DIR "/fin_negociacao.png"))));
    });
    noEditorDoTitulo(802, [&](Editor& e) {
        ui::testing::selectPage(e.tsNegociacao);
        // Bordereau 82 has a null bank, and that moves the choice to the factoring option.
        EXPECT_FALSE(e.rbBanco->checked());
        EXPECT_TRUE(e.rbFactoring->checked());
        EXPECT_FALSE(e.cbRetornadoCarteira->checked());
    });
}

TEST_F(NegociacaoTest, CommissionsTheirTransferAndCancelledSettlements)
{
    // Of the three items with 800 as origin, only 31 should be named on the commission tab: 32 has
    // 800 itself as destination, and 41 uses 'CN', whose gerar_estorno_comissao is 0. Commission
    // entry 2 belongs to title 801 and must not be listed for 800.
    exec(QStringLiteral(
        "INSERT INTO talmo_fin.titulo_conta_corrente_agente (sequencial_conta_corrente_agente,"
        " sequencial_titulo_receber, codigo_representante, valor_base, aliquota, valor_comissao) VALUES"
        " (1, 800, 8001, 1000, 5, 50), (2, 801, 8001, 100, 5, 5);"
        "INSERT INTO talmo_fin.cancelamento_baixa_receber (id_cancelamento_baixa_receber, sequencial_titulo_receber,"
        " data_cancelamento, usuario, data_baixa, valor) VALUES (1, 800, '2026-02-10', 'MARIA', '2026-02-01', 75.5);"
        "INSERT INTO talmo_fin.conversao_titulo_receber (sequencial_conversao) VALUES (3), (4);"
        "INSERT INTO talmo_fin.item_conversao_receber (sequencial_item_conversao, sequencial_conversao,"
        " sequencial_titulo_origem, sequencial_titulo_destino, tipo_baixa) VALUES"
        " (31, 3, 800, 801, 'CV'), (32, 3, 800, 800, 'CV'), (41, 4, 800, 803, 'CN');"));
    noEditorDoTitulo(800, [&](Editor& e) {
        EXPECT_EQ(coluna(*e.Q_Comissao, "VALOR_COMISSAO"), QStringList{QStringLiteral("50,00")});
        EXPECT_EQ(coluna(*e.Q_Comissao, "RAZAO_SOCIAL"), QStringList{QStringLiteral("AGENTE ATIVO")});
        EXPECT_EQ(coluna(*e.Q_HistCancelamentoBaixa, "VALOR"), QStringList{QStringLiteral("75,50")});
        EXPECT_EQ(coluna(*e.Q_HistCancelamentoBaixa, "USUARIO"), QStringList{QStringLiteral("MARIA")});
        // The transfer panel is still hidden here although the title has a transferred commission,
        // because its tab has not been selected.
        EXPECT_FALSE(e.pnlComissaoTransferida->isVisible());
        ui::testing::selectPage(e.tsComissao);
        // only the conversion whose settlement type moves the commission, not the title itself
        EXPECT_EQ(e.lblTitulosComissao->caption(), QStringLiteral("N-801, chave 801\r"));
        EXPECT_TRUE(e.pnlComissaoTransferida->isVisible());
        ui::testing::selectPage(e.tsDocumento);
        // Leaving the tab hides the panel again, so its visibility follows the page and not only
        // the data.
        EXPECT_FALSE(e.pnlComissaoTransferida->isVisible());
    });
}

} // namespace
