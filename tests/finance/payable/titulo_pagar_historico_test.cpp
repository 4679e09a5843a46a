// The payable-title editor's money side beyond the charges: the value and currency exits, the exchange-closing
// panel, the payment history with its five sources, the sum of direct payments and the currency summary.
#include "finance/api/install_windows.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "frame/routines/control_routines.h"
#include "platform/db/data_source.h"
#include "platform/db/decimal.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_text.h"
#include "platform/ui/group_box.h"
#include "platform/ui/label.h"
#include "platform/ui/page_control.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/finance/payable/titulo_pagar_fixture.h"
#include "tests/support/test_database.h"

namespace {

using finance::TF_Titulo_Pagar;
using finance::TF_Titulo_Pagar_Detalhe;

// Runs the payment history and currency summary against the real editor, with the configured
// foreign currency set to the dollar. The base class's coluna, which reads the database, is
// brought in by name because the overload below would otherwise hide it.
class HistoricoPagamentoPagarTest : public TitulosPagarTest {
protected:
    using TitulosPagarTest::coluna;
    // The base set-up goes first, as it resets the shared tables and configuration. The history's
    // further sources are then emptied, so a test counts just the payments it adds.
    void SetUp() override
    {
        TitulosPagarTest::SetUp();
        exec(QStringLiteral(
            "DELETE FROM talmo_fin.pagamento_titulo; DELETE FROM talmo_fin.pagamento_fatura;"
            "DELETE FROM talmo_ger.pagamento_fatura_wf; DELETE FROM talmo_fin.estorno_pagamento_titulo;"
            "DELETE FROM talmo_fin.estorno_pagamento; DELETE FROM talmo_mat.nota_devolucao_abatimento;"
            "UPDATE talmo.config_talmo SET moeda_estrangeira1 = 2, moeda_estrangeira2 = NULL,"
            "  conta_moeda_internacional = 0"));
        // Needed for each test: the base TearDown empties the editor hook, and registroAberto
        // relies on what is installed here.
        finance::installWindows();
    }
    void TearDown() override
    {
        // These two columns are not reset by the base set-up, so they are put back here for tests
        // of other classes.
        exec(QStringLiteral("UPDATE talmo.config_talmo SET moeda_estrangeira1 = 2, conta_moeda_internacional = NULL"));
        TitulosPagarTest::TearDown();
    }
    // Reads one field of the list from its first record to its last, without a call that moves the
    // current row. A null comes out as an empty text, which is why unmarked rows compare equal to
    // "".
    static QStringList coluna(db::Query& q, const char* campo)
    {
        QStringList l;
        for (int i = 1; i <= q.recordCount(); ++i)
            l << q.valueAt(i, q.fieldByName(QLatin1String(campo)).index()).toString();
        return l;
    }
    // A direct payment: line, currency, gross, net, with a movement (and its situation) or none, and a
    // modality line or none.
    static void pagamento(qint64 titulo, int linha, int moeda, const char* bruto, const char* liquido,
                          const char* movimento = "NULL", const char* modalidade = "NULL")
    {
        exec(QStringLiteral("INSERT INTO talmo_fin.pagamento_titulo (sequencial_titulo_pagar, linha, sequencial_movimento,"
                            " valor, data, moeda_pagamento, valor_bruto, valor_liquido, acrescimo1, desconto1,"
                            " data_criacao, id_titulo_pagar_modalidade)"
                            " VALUES (%1, %2, %3, %4, current_date - %2, %5, %4, %6, 1.25, 0.25, localtimestamp(0), %7)")
                 .arg(titulo)
                 .arg(linha)
                 .arg(QLatin1String(movimento))
                 .arg(QLatin1String(bruto))
                 .arg(moeda)
                 .arg(QLatin1String(liquido))
                 .arg(QLatin1String(modalidade)));
    }
};

} // namespace

// One title receives payments from each source, all told apart by date and amount, so that the
// expected columns can be written as whole lists. The sum is then checked for its value and for
// leaving the list as it was.
TEST_F(HistoricoPagamentoPagarTest, EverySourceIsListedAndTheDirectPaymentsSumLeavesTheGridWhole)
{
    // Worth more than the payments together, so that the title still has an open value.
    addTitulo(901, {{QStringLiteral("valor"), QStringLiteral("1000.00")}});
    // The invoice payment of 40 is tied to return note 4711 and the one of 30 to none. Workflow
    // row 902, of 99, has situation 'A' and must stay out of the list. Movement 904 is the payment
    // undone by movement 903. The movements are overwritten on conflict because the set-up does
    // not delete them, and the checks depend on their account and situation.
    exec(QStringLiteral(R"SQL(
INSERT INTO talmo_fin.agencia (sequencial_agencia, codigo_banco, numero_agencia) VALUES (901, 341, '4321') ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.conta_corrente (sequencial_conta_corrente, codigo_empresa, codigo_banco, sequencial_agencia, numero_conta)
VALUES (901, 1, 341, 901, '55443-2') ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.movimento_bancario (sequencial_movimento, sequencial_conta_corrente, especie, documento, situacao)
VALUES (901, 901, 'TED', 'T-1', 'C'), (902, NULL, NULL, NULL, NULL), (903, 901, 'EST', 'E-1', NULL),
       (904, 901, 'TED', 'T-0', NULL)
ON CONFLICT (sequencial_movimento) DO UPDATE SET sequencial_conta_corrente = EXCLUDED.sequencial_conta_corrente,
  especie = EXCLUDED.especie, documento = EXCLUDED.documento, situacao = EXCLUDED.situacao;
INSERT INTO talmo_mat.nota_saida (sequencial_nota_saida, nota_saida) VALUES (901, 4711) ON CONFLICT DO NOTHING;
INSERT INTO talmo_mat.nota_devolucao (id_nota_devolucao, sequencial_nota_saida) VALUES (901, 901) ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.pagamento_fatura (id_pagamento_fatura, sequencial_titulo_pagar, data_pagamento, valor_bruto,
  valor_liquido, origem_lancamento, data_criacao)
VALUES (901, 901, current_date - 10, 40, 40, 'LTR', localtimestamp(0)),
       (902, 901, current_date - 11, 30, 30, NULL, localtimestamp(0));
INSERT INTO talmo_mat.nota_devolucao_abatimento (id_nota_devolucao_abatimento, id_nota_devolucao, id_pagamento_fatura)
VALUES (901, 901, 901);
INSERT INTO talmo_ger.pagamento_fatura_wf (id_pagamento_fatura_wf, situacao, sequencial_titulo_pagar, data_pagamento,
  valor_bruto, valor_liquido)
VALUES (901, 'P', 901, current_date, 20, 20), (902, 'A', 901, current_date, 99, 99);
INSERT INTO talmo_fin.estorno_pagamento (id_estorno_pagamento, data_estorno, sequencial_movimento, usuario)
VALUES (901, current_date - 1, 903, 'GERENTE');
INSERT INTO talmo_fin.estorno_pagamento_titulo (id_estorno_pagamento_titulo, id_estorno_pagamento, sequencial_titulo_pagar,
  sequencial_movimento_estornado, data_pagamento, moeda_pagamento, valor_bruto, valor_liquido)
VALUES (901, 901, 901, 904, current_date - 3, 1, 75.50, 75.50);
)SQL"));
    pagamento(901, 1, fin::kIndiceReal, "100.10", "101.10", "901");       // reconciled movement
    pagamento(901, 2, fin::kIndiceReal, "200.20", "201.20", "902");       // movement without account
    // Dated four days ago, it sorts before the reversed payment of three days ago.
    pagamento(901, 4, fin::kIndiceReal, "300.00", "300.00", "NULL", "77"); // through a modality line
    // Opened after the rows are in place, so that the list already holds the title when noTitulo
    // looks for it.
    auto w = registroAberto();
    noTitulo(*w, 901, [&](TF_Titulo_Pagar_Detalhe& e) {
        db::Query& b = *e.Q_Baixa;
        // Inside the handler a failed ASSERT leaves just the handler; noTitulo still closes the
        // editor.
        ASSERT_TRUE(b.active());
        // three direct, two by invoice, one awaiting approval, the reversed payment and its reversal, by date
        ASSERT_EQ(b.recordCount(), 8);
        // The waiting payment is dated today and the rest earlier, so it comes last.
        EXPECT_EQ(coluna(b, "SITUACAO"), QStringList({"Aprovado", "Aprovado", "Aprovado", "Aprovado", "Aprovado",
                                                      "Aprovado", "Aprovado", "Aguardando Aprovação"}));
        EXPECT_EQ(coluna(b, "DOCUMENTO"), QStringList({"(DUP) P-901", "(DEV-NF: 4711)", "(0) 0", "(TED) T-0", "(0) 0",
                                                       "(TED) T-1", "(EST) E-1", "(DUP) P-901"}));
        // The mark belongs to the reversal alone; the payment it undoes, three places earlier,
        // stays at 0.
        EXPECT_EQ(coluna(b, "ESTORNO"), QStringList({"0", "0", "0", "0", "0", "0", "1", "0"}));
        // "Receber" falls on the invoice payment whose origin is 'LTR'; the one with a null origin
        // counts as "Pagar".
        EXPECT_EQ(coluna(b, "DESCRICAO_ORIGEM_LANCAMENTO"),
                  QStringList({"Pagar", "Receber", "Pagar", "Pagar", "Pagar", "Pagar", "Pagar", "Pagar"}));
        // Only movement 901 has situation 'C'. The other movements have none, and a row without a
        // movement is left blank as well.
        EXPECT_EQ(coluna(b, "CONCILIADO"), QStringList({"", "", "", "", "", "*", "", ""}));
        // the reconciled movement's mark and its bank data; a movement without account shows zeros
        b.locate(QStringLiteral("VALOR_BRUTO"), QVariant::fromValue(db::Decimal::fromUnits(10010, 2)));
        EXPECT_EQ(b.fieldByName(QStringLiteral("CONCILIADO")).asString(), QStringLiteral("*"));
        EXPECT_EQ(b.fieldByName(QStringLiteral("CODIGO_AGENCIA")).asString(), QStringLiteral("4321"));
        EXPECT_EQ(b.fieldByName(QStringLiteral("DOCUMENTO")).asString(), QStringLiteral("(TED) T-1"));
        EXPECT_EQ(b.fieldByName(QStringLiteral("ACRESCIMOS")).asDecimal(), db::Decimal::fromUnits(125, 2));
        EXPECT_EQ(b.fieldByName(QStringLiteral("VALOR_BRUTO")).displayText(), QStringLiteral("100,10"));
        b.locate(QStringLiteral("VALOR_BRUTO"), QVariant::fromValue(db::Decimal::fromUnits(20020, 2)));
        EXPECT_EQ(b.fieldByName(QStringLiteral("CONCILIADO")).asString(), QString());
        EXPECT_EQ(b.fieldByName(QStringLiteral("DOCUMENTO")).asString(), QStringLiteral("(0) 0"));
        EXPECT_EQ(b.fieldByName(QStringLiteral("CODIGO_BANCO")).asString(), QStringLiteral("0"));
        // the net paid: approved rows, the reversal subtracted (40 + 30 + 101.10 + 201.20 + 300; 75.50 - 75.50)
        EXPECT_EQ(b.fieldByName(QStringLiteral("VALOR_LIQUIDADO")).asDecimal(), db::Decimal::fromUnits(67230, 2));
        // the gross of every row but the payment through a modality line, the reversal pair netting 0:
        // 100.10 + 200.20 + 40 + 30 + 20
        const int antes = b.recNo();
        // The 300.00 paid through the modality line is left out and the waiting 20 is counted, the
        // reverse of the net paid above. The reversed 75.50 and its reversal cancel out, giving
        // 390.30.
        EXPECT_EQ(e.SomaPagamentosTitulo(), db::Decimal::fromUnits(39030, 2));
        EXPECT_EQ(b.recordCount(), 8); // the grid keeps every payment
        EXPECT_EQ(b.recNo(), antes);
        // Together with the count and the row number, this shows that the sum gave the grid back
        // its dataset: a filter, a moved row or a detached source would fail one of the three.
        EXPECT_EQ(e.dbgBaixa->dataSource()->dataSet(), &b);
        // "Em Aberto": the history's open value (1000 less what the stand-in counts as paid)
        EXPECT_EQ(e.txtEmAberto->caption(),
                  db::formatDecimal(QStringLiteral("##,###,##0.00"), b.fieldByName(QStringLiteral("VALOR_ABERTO")).asDecimal()));
        // a title with payments keeps its currency
        EXPECT_FALSE(e.edtIndice->enabled());
    });
}

// Each case changes the configuration, opens one title and compares captions, visible rows, width
// and height. The sums per currency and the missing configuration row are checked after the table.
TEST_F(HistoricoPagamentoPagarTest, TheSummaryCaptionsAndRowsFollowTheConfigurationAndThePaymentCurrencies)
{
    addTitulo(911); // reais, no payment
    addTitulo(912, {{QStringLiteral("codigo_indice"), QString::number(fin::kIndiceDolar)}});
    addTitulo(913, {{QStringLiteral("codigo_indice"), QString::number(fin::kIndiceDolar)}});
    pagamento(913, 1, fin::kIndiceDolar, "10", "10");
    pagamento(913, 2, fin::kIndiceIgpm, "20", "20");
    pagamento(913, 3, fin::kIndiceDolar, "30", "30");
    pagamento(913, 4, fin::kIndiceReal, "40", "40");
    auto w = registroAberto();
    // linha1 and linha2 tell whether each foreign "Liquidado" row is visible, estrangeira whether
    // the quotation and foreign currency panels are, and altura is the height of the summary. The
    // last case shows they are separate: its panels are visible while both foreign rows are
    // hidden, and the height stays at 83.
    const struct {
        const char* config;
        qint64 chave;
        const char *nacional, *cifra, *liquidado1, *liquidado2;
        bool linha1, linha2, estrangeira;
        int altura;
    } casos[] = {
        // 2: no foreign currency in the configuration, none paid
        {"moeda_estrangeira1 = NULL, conta_moeda_internacional = 0", 911, "Moeda Nacional (R$) ", "R$", "Liquidado",
         "Liquidado", false, false, false, 83},
        // 3: the configuration's foreign currency, none paid
        {"moeda_estrangeira1 = 2, conta_moeda_internacional = 0", 912, "Moeda Nacional (R$) ", "US$", "Liquidado (US$) ",
         "Liquidado", true, false, true, 110},
        // 4: paid in two foreign currencies (distinct, in the order of the lines)
        {"moeda_estrangeira1 = 2, conta_moeda_internacional = 1", 913, "Moeda Nacional (R$) ", "US$ (US$) ",
         "Liquidado (US$) ", "Liquidado () ", true, true, true, 110},
        // 4: no foreign payment but foreign accounts counted: no foreign row
        {"moeda_estrangeira1 = 2, conta_moeda_internacional = 1", 912, "Moeda Nacional (R$) ", "US$ () ",
         "Liquidado () ", "Liquidado () ", false, false, true, 83},
    };
    // One register serves all the cases, since the new configuration is picked up when the editor
    // opens.
    for (const auto& c : casos) {
        exec(QStringLiteral("UPDATE talmo.config_talmo SET ") + QLatin1String(c.config));
        noTitulo(*w, c.chave, [&](TF_Titulo_Pagar_Detalhe& e) {
            // Names the configuration and the title in a failure, because title 912 appears in two
            // cases.
            const QString onde = QLatin1String(c.config) + QStringLiteral(" / %1").arg(c.chave);
            EXPECT_EQ(e.pMoedaNacional->caption(), QString::fromUtf8(c.nacional)) << onde.toStdString();
            EXPECT_EQ(e.lblCifraEstrangeira->caption(), QString::fromUtf8(c.cifra)) << onde.toStdString();
            EXPECT_EQ(e.lblLiquidado1->caption(), QString::fromUtf8(c.liquidado1)) << onde.toStdString();
            // Compares the first eleven characters, "Liquidado (", which show that a currency part
            // was added; the full caption is checked further down.
            if (c.linha2)
                EXPECT_EQ(e.lblLiquidado2->caption().left(11), QStringLiteral("Liquidado (")) << onde.toStdString();
            EXPECT_EQ(e.lblLiquidado1->visible(), c.linha1) << onde.toStdString();
            EXPECT_EQ(e.lblLiquidado2->visible(), c.linha2) << onde.toStdString();
            EXPECT_EQ(e.pCotacao->visible(), c.estrangeira) << onde.toStdString();
            EXPECT_EQ(e.pMoedaEstrangeira->visible(), c.estrangeira) << onde.toStdString();
            // The national panel takes the whole 608 when it stands alone and gives way to 409
            // beside the foreign one.
            EXPECT_EQ(e.larguraMoedaNacional(), c.estrangeira ? 409 : 608) << onde.toStdString();
            EXPECT_EQ(e.alturaResumo(), c.altura) << onde.toStdString();
            EXPECT_TRUE(e.lblEmAberto->visible());
        });
        // the closing put the base texts back
        auto* e = finance::F_Titulo_Pagar_Detalhe;
        // The editor form outlives its modal show, so a caption left over from one case would
        // still be there when the next one opens.
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->pMoedaNacional->caption(), QStringLiteral("Moeda Nacional"));
        EXPECT_EQ(e->lblLiquidado1->caption(), QStringLiteral("Liquidado"));
        EXPECT_EQ(e->lblLiquidado2->caption(), QStringLiteral("Liquidado"));
    }
    // the sums per currency: dollars in the first foreign row, IGPM in the second, reais in the national one
    exec(QStringLiteral("UPDATE talmo.config_talmo SET moeda_estrangeira1 = 2, conta_moeda_internacional = 1"));
    noTitulo(*w, 913, [&](TF_Titulo_Pagar_Detalhe& e) {
        EXPECT_EQ(e.lblLiquidado2->caption(), QStringLiteral("Liquidado () ")); // IGPM has no symbol
        EXPECT_EQ(e.Q_Resumo->fieldByName(QStringLiteral("VALOR_LIQUIDADO_N")).asDecimal(), db::Decimal(40));
        EXPECT_EQ(e.Q_Resumo->fieldByName(QStringLiteral("VALOR_LIQUIDADO1_E")).asDecimal(), db::Decimal(40));
        EXPECT_EQ(e.Q_Resumo->fieldByName(QStringLiteral("VALOR_LIQUIDADO2_E")).asDecimal(), db::Decimal(20));
        EXPECT_EQ(e.txtLiquidado1->caption(), QStringLiteral("40,00"));
    });
    // 5: no configuration row
    exec(QStringLiteral("CREATE TEMP TABLE config_guardada AS SELECT * FROM talmo.config_talmo; DELETE FROM talmo.config_talmo"));
    // The configuration row has been moved to a temporary table, so the editor has to open without
    // one and fall back to the small summary with no foreign row.
    noTitulo(*w, 911, [&](TF_Titulo_Pagar_Detalhe& e) {
        EXPECT_FALSE(e.lblLiquidado1->visible());
        EXPECT_EQ(e.alturaResumo(), 83);
    });
    // The row must come back before the test ends: TearDown and the next set-up only UPDATE the
    // configuration, and on an empty table they would change nothing.
    exec(QStringLiteral("INSERT INTO talmo.config_talmo SELECT * FROM config_guardada; DROP TABLE config_guardada"));
}

// Goes through a dollar title, a paid one, one in reais, an unreadable configuration and an
// approved title, checking in each which panels show and whether the exchange-closing data of the
// row is kept or cleared.
TEST_F(HistoricoPagamentoPagarTest, ADollarTitleShowsItsPanelsAndTheDaysQuotationOnlyForANonConfiguredCurrency)
{
    // Titles 921, 922 and 923 carry the same closing data, so any difference seen later comes from
    // the currency or from the approval.
    addTitulo(921, {{QStringLiteral("codigo_indice"), QString::number(fin::kIndiceDolar)},
                    {QStringLiteral("data_fechamento_cambio"), QStringLiteral("current_date")},
                    {QStringLiteral("valor_fechamento_cambio"), QStringLiteral("5.10")}});
    addTitulo(922, {{QStringLiteral("data_fechamento_cambio"), QStringLiteral("current_date")},
                    {QStringLiteral("valor_fechamento_cambio"), QStringLiteral("5.10")}});
    addTitulo(923, {{QStringLiteral("data_fechamento_cambio"), QStringLiteral("current_date")},
                    {QStringLiteral("valor_fechamento_cambio"), QStringLiteral("5.10")},
                    {QStringLiteral("situacao_aprovacao"), QStringLiteral("'A'")}});
    auto w = registroAberto();
    for (const int estrangeira1 : {2, 5}) { // the dollar is the configured foreign currency, then it is not
        exec(QStringLiteral("UPDATE talmo.config_talmo SET moeda_estrangeira1 = %1").arg(estrangeira1));
        noTitulo(*w, 921, [&](TF_Titulo_Pagar_Detalhe& e) {
            // The panels follow the title's currency and show in both passes; only the day's
            // quotation text depends on the configured foreign currency.
            EXPECT_TRUE(e.pnlFechamentoCambio->visible());
            EXPECT_TRUE(e.pCotacao->visible());
            EXPECT_TRUE(e.pMoedaEstrangeira->visible());
            EXPECT_EQ(e.larguraMoedaNacional(), 409);
            EXPECT_EQ(e.txtCotacaoDiaDoc->visible(), estrangeira1 != 2) << estrangeira1;
            // the currency exit computes the day's text while the row is changed
            ui::testing::activate(e);
            // The page holding the currency field is brought up first, so that the field can take
            // the focus and then lose it, which runs its exit.
            e.PageControl1->setActivePage(e.tsDocumento);
            ui::testing::focus(e.edtIndice);
            ui::testing::leave();
            EXPECT_EQ(e.txtCotacaoDiaDoc->visible(), estrangeira1 != 2) << estrangeira1;
            if (estrangeira1 != 2)
                EXPECT_EQ(e.MainTable->fieldByName(QStringLiteral("COTACAO_DIA")).asString(),
                          tests::serverToday().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ")
                              + QStringLiteral("5,000")); // the decimal comma, as the list shows it
            EXPECT_EQ(e.MainTable->fieldByName(QStringLiteral("DESCRICAO_INDICE")).asString(), QStringLiteral("DOLAR"));
            // 510 units with two decimals are the 5.10 stored: leaving the currency field of a
            // dollar title does not clear its closing value.
            EXPECT_EQ(e.MainTable->fieldByName(QStringLiteral("VALOR_FECHAMENTO_CAMBIO")).asDecimal(),
                      db::Decimal::fromUnits(510, 2));
        });
    }
    // a dollar title with nothing open: entering the history tab arranges the panels and clears the quotation
    addTitulo(924, {{QStringLiteral("codigo_indice"), QString::number(fin::kIndiceDolar)},
                    {QStringLiteral("valor_pago"), QStringLiteral("100.00")}});
    // The list was read before title 924 was added, so it is opened again for the locate to find
    // it.
    abre(*w, 0, 0, "S", "S", "S");
    noTitulo(*w, 924, [&](TF_Titulo_Pagar_Detalhe& e) {
        // Clearing the quotation needs a row in edit state. The paid 100.00 equals the default
        // value of the title, so nothing is open.
        ASSERT_EQ(e.MainTable->state(), db::DatasetState::Edit);
        EXPECT_FALSE(e.MainTable->fieldByName(QStringLiteral("COTACAO_HOJE")).asDecimal().isZero());
        // Puts the panels in the arrangement without foreign currency, so that the width of 409
        // found below must come from entering the tab.
        e.ArrumaPainelMoedas(false);
        e.PageControl1->setActivePage(e.tsHistoricoPagamento);
        e.PageControl1Change();
        EXPECT_TRUE(e.pCotacao->visible());
        EXPECT_EQ(e.larguraMoedaNacional(), 409);
        EXPECT_TRUE(e.MainTable->fieldByName(QStringLiteral("COTACAO_HOJE")).asDecimal().isZero());
    });
    // a title in reais: panels hidden, its closing data cleared while it is changed
    noTitulo(*w, 922, [&](TF_Titulo_Pagar_Detalhe& e) {
        EXPECT_FALSE(e.pnlFechamentoCambio->visible());
        EXPECT_FALSE(e.pCotacao->visible());
        EXPECT_FALSE(e.txtCotacaoDiaDoc->visible());
        EXPECT_EQ(e.larguraMoedaNacional(), 608);
        EXPECT_EQ(e.MainTable->state(), db::DatasetState::Edit);
        // Cleared in the row only: noTitulo answers No to the pending changes, so this is not
        // saved.
        EXPECT_TRUE(e.MainTable->fieldByName(QStringLiteral("DATA_FECHAMENTO_CAMBIO")).isNull());
        EXPECT_EQ(e.MainTable->fieldByName(QStringLiteral("VALOR_FECHAMENTO_CAMBIO")).asDecimal(), db::Decimal());
    });
    // the configuration unreadable: the error reaches the caller, the panel and the row stay as they were
    addTitulo(925, {{QStringLiteral("codigo_indice"), QString::number(fin::kIndiceDolar)},
                    {QStringLiteral("data_fechamento_cambio"), QStringLiteral("current_date")},
                    {QStringLiteral("valor_fechamento_cambio"), QStringLiteral("5.10")}});
    // Opened again so that title 925, just added, is in the list.
    abre(*w, 0, 0, "S", "S", "S");
    noTitulo(*w, 925, [&](TF_Titulo_Pagar_Detalhe& e) {
        ASSERT_TRUE(e.pnlFechamentoCambio->visible());
        // Renaming the column makes the read of the configuration fail. The check that follows is
        // an EXPECT, which does not end the handler, so the name is put back even when the
        // expected error does not come.
        exec(QStringLiteral("ALTER TABLE talmo.config_talmo RENAME COLUMN moeda_nacional TO moeda_nacional_fora"));
        EXPECT_THROW(e.AjustaPainelFechamentoCambio(), db::DatabaseError);
        exec(QStringLiteral("ALTER TABLE talmo.config_talmo RENAME COLUMN moeda_nacional_fora TO moeda_nacional"));
        EXPECT_TRUE(e.pnlFechamentoCambio->visible());
        // Both closing fields are still filled, so the failed read came before any clearing of the
        // row. On a dollar title they would have been kept anyway on success.
        EXPECT_FALSE(e.MainTable->fieldByName(QStringLiteral("DATA_FECHAMENTO_CAMBIO")).isNull());
        EXPECT_EQ(e.MainTable->fieldByName(QStringLiteral("VALOR_FECHAMENTO_CAMBIO")).asDecimal(),
                  db::Decimal::fromUnits(510, 2));
    });
    // viewing an approved one (the company does not allow changing them): the panel only hidden, the row left
    // alone, nothing asked on closing
    exec(QStringLiteral("UPDATE talmo.config_talmo SET aprovacao_pagamento = 1;"
                        "INSERT INTO talmo_fin.titulo_pagar_aprovacao (sequencial_titulo_pagar, tipo, usuario, data)"
                        " VALUES (923, 'A', 'APROVADOR', localtimestamp)"));
    // A fresh register, opened once approval is required. The base set-up leaves
    // altera_titulo_pagar at 0, so the approved title can be viewed but not changed.
    auto v = registroAberto();
    // Counted before the editor opens, to be compared after it closes.
    const size_t perguntas = session->dialogs.shown().size();
    noTitulo(*v, 923, [&](TF_Titulo_Pagar_Detalhe& e) {
        // The same "&Altera" click that put the other titles in edit state leaves this one in
        // browse.
        EXPECT_EQ(e.MainTable->state(), db::DatasetState::Browse);
        EXPECT_FALSE(e.pnlFechamentoCambio->visible());
        // Title 922, also in reais, lost this date because its row was being edited; here the
        // panel is hidden and the date stays.
        EXPECT_FALSE(e.MainTable->fieldByName(QStringLiteral("DATA_FECHAMENTO_CAMBIO")).isNull());
        ui::testing::activate(e);
        // The exit handler may compute amounts, but it must not put a row that is only being
        // viewed into edit state.
        e.DBEdit4Exit();
        EXPECT_EQ(e.MainTable->state(), db::DatasetState::Browse);
        // Closed here rather than by noTitulo, which might queue an answer: a question at this
        // point would show up in the count below.
        e.close();
    });
    EXPECT_EQ(session->dialogs.shown().size(), perguntas);
    // Read from the table itself, to show that viewing the title wrote nothing back.
    EXPECT_EQ(coluna(923, "valor_fechamento_cambio").toDouble(), 5.1);
    EXPECT_FALSE(coluna(923, "data_fechamento_cambio").isEmpty());
}

// A new title is typed once in reais and once in dollars, and leaving the value field has to
// derive the fine, the totals and the exchange values. Nothing is saved.
TEST_F(HistoricoPagamentoPagarTest, TheValueExitOfANewTitleFillsItsAmountsByItsCurrency)
{
    auto w = registroAberto();
    for (const int indice : {fin::kIndiceReal, fin::kIndiceDolar}) {
        bool visto = false;
        // Queued again in each pass because it serves a single show, and before the click because
        // the editor opens inside it.
        session->modal.once(QStringLiteral("TF_Titulo_Pagar_Detalhe"), [&](ui::Form& f) {
            auto& e = dynamic_cast<TF_Titulo_Pagar_Detalhe&>(f);
            visto = true;
            db::Dataset& t = *e.MainTable;
            ASSERT_EQ(t.state(), db::DatasetState::Insert);
            set(t, "CODIGO_INDICE", indice);
            set(t, "VALOR", QVariant::fromValue(db::Decimal::fromUnits(100050, 2)));
            set(t, "JUROS_MULTA", QVariant::fromValue(db::Decimal(2)));
            // The exit handler is called directly, after the currency, value and fine rate are in
            // the row, since the amounts are worked out from these three.
            e.DBEdit7Exit();
            const auto dec = [&t](const char* c) { return t.fieldByName(QLatin1String(c)).asDecimal(); };
            const db::Decimal valor = db::Decimal::fromUnits(100050, 2), cinco = db::Decimal(5);
            // Two per cent of 1000.50 is 20.01, in the title's own currency, so it is the same in
            // both passes.
            EXPECT_EQ(dec("MULTA"), db::Decimal::fromUnits(2001, 2)) << indice; // rule 1.2 runs from the value
            EXPECT_EQ(dec("VALOR_ABERTO"), valor) << indice;
            // In reais the quotation is 1, so the total, title and updated values all equal the
            // 1000.50 typed.
            if (indice == fin::kIndiceReal) {
                EXPECT_EQ(dec("VALOR_TOTAL"), valor);
                EXPECT_EQ(dec("VALOR_TITULO"), valor);
                EXPECT_EQ(dec("VALOR_ATUALIZADO"), valor);
                EXPECT_EQ(dec("COTACAO_HOJE"), db::Decimal(1));
            } else {
                // The total stays in dollars, while the title and updated values are converted at
                // 5: 1000.50 becomes 5002.50. The open value checked above is not converted
                // either.
                EXPECT_EQ(dec("VALOR_TOTAL"), valor);
                EXPECT_EQ(dec("VALOR_TITULO"), valor * cinco);
                EXPECT_EQ(dec("VALOR_ATUALIZADO"), valor * cinco);
                EXPECT_EQ(dec("COTACAO_HOJE"), cinco);
                EXPECT_EQ(dec("VALOR_CAMBIO"), cinco);
            }
            // The inserted row has changes, so closing asks about them; the No drops the row, and
            // the second pass starts without a title from the first.
            session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados"));
            e.close();
        });
        ui::Application::instance().dispatch([&] { w->B_Novo->click(); });
        // Fails the pass if the click never brought up the editor, since the checks inside the
        // handler would then not have run.
        EXPECT_TRUE(visto) << indice;
    }
}
