// The payable-title editor's link views: the title's purchase invoices (direct, through instalments, through a
// settlement) with their titles' window, an advance's compensation totals and the advances that paid a title,
// the favoured party's account, the contract's fit, the conversion's own row, the approval history and the
// printed payment history.
#include "finance/api/install_windows.h"
#include "finance/payable/favorecido_titulo_pagar.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "finance/payable/tf_titulo_pagar_detalhe_anexos_nota_entrada.h"
#include "finance/payable/tf_titulo_pagar_vencimentos_notas_entrada.h"
#include "frame/print/tf_preview.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/report/document.h"
#include "platform/report/document_output.h"
#include "platform/report/label_item.h"
#include "platform/report/report.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/keys.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/finance/payable/titulo_pagar_fixture.h"
#include "tests/support/test_database.h"
#include <QColor>
#include <QDir>

namespace {

using finance::TF_Titulo_Pagar_Detalhe;

// Fixed test data on top of the title fixture: four purchase invoices and one settlement. The
// tests add their own rows with ids inside the ranges that limpa deletes, so a new row needs an id
// in such a range, or its own delete at the end of the test as the enrolment and attachment tests
// have.
class VinculosPagarTest : public TitulosPagarTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, as the rest builds on its rows. limpa then runs before the
        // inserts as well as after the test, because a run that was broken off leaves its rows
        // behind and the fixed ids below would meet them.
        TitulosPagarTest::SetUp();
        limpa();
        // Invoices 9301 to 9303 share category 9301, while 9304 has none, which decides whether
        // the invoice tab lists it. Invoice 9303 hangs on settlement 9350, whose advance of 150,
        // cattle order 77 and date appear in that invoice's row. The two masks are the texts the
        // favoured party's test later expects on its field.
        exec(QStringLiteral(
            "INSERT INTO talmo_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao)"
            " VALUES (9301, 'MATERIAIS');"
            "INSERT INTO talmo_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada, especie, serie,"
            " valor_total, sequencial_categoria_entrada) VALUES (9301, 1, 501, 'NF', '1', 1000, 9301),"
            " (9302, 1, 502, 'NF', '1', 900, 9301), (9303, 1, 503, 'NF', '2', 800, 9301), (9304, 1, 504, 'NF', '1', 700, NULL);"
            "INSERT INTO talmo_pec.acerto (id_acerto, id_ordem_compra_gado, valor_adiantamento, data)"
            " VALUES (9350, 77, 150, '2027-01-20');"
            "INSERT INTO talmo_pec.acerto_nota_fiscal (id_acerto, sequencial_nota_entrada) VALUES (9350, 9303);"
            "UPDATE talmo.config_talmo SET mascara_cnpj = '99.999.999/9999-99;0;_', mascara_cpf = '999.999.999-99;0;_'"));
        finance::installWindows();
    }
    void TearDown() override
    {
        // Rows go first, then the settings that tests change: the foreign currency pair and the
        // person type of account 61. Without this reset the next test would start with the printed
        // history's or the favoured party's last case.
        limpa();
        exec(QStringLiteral("UPDATE talmo.config_talmo SET moeda_estrangeira1 = 2, conta_moeda_internacional = NULL;"
                            "UPDATE talmo_fin.conta_corrente_entidade SET tipo_pessoa_favorecido = NULL"
                            " WHERE id_conta_corrente_entidade = 61"));
        TitulosPagarTest::TearDown();
    }
    // Dependent rows are deleted before the rows they name, for example the settlement's payment
    // and invoice links before the settlement. Tables with a BETWEEN lose only the test's range,
    // but payments, conversions and transaction links are emptied whole, which is why tests can
    // use ids such as 1, 2 and 3 there. Rows of tipo_baixa are not deleted here.
    static void limpa()
    {
        exec(QStringLiteral(
            "DELETE FROM talmo_mat.vencimentos_nota WHERE sequencial_vencimento BETWEEN 9300 AND 9399;"
            "DELETE FROM talmo_pec.acerto_forma_pagamento WHERE id_acerto = 9350;"
            "DELETE FROM talmo_pec.acerto_nota_fiscal WHERE id_acerto = 9350;"
            "DELETE FROM talmo_pec.acerto WHERE id_acerto = 9350;"
            "DELETE FROM talmo_mat.ordem_compra_entregue WHERE sequencial_nota_entrada BETWEEN 9300 AND 9399;"
            "DELETE FROM talmo_mat.nota_entrada WHERE sequencial_nota_entrada BETWEEN 9300 AND 9399;"
            "DELETE FROM talmo_mat.categoria_nota_entrada WHERE sequencial_categoria_entrada = 9301;"
            "DELETE FROM talmo_fin.pagamento_tit_com_adiantamento; DELETE FROM talmo_ven.adiantamento_viagem;"
            "DELETE FROM talmo_fin.adiantamento_fornecedor WHERE id_adiantamento_fornecedor BETWEEN 9300 AND 9399;"
            "DELETE FROM talmo_fin.custo_titulo_pagar WHERE id_custo_titulo_pagar BETWEEN 9300 AND 9399;"
            "DELETE FROM talmo_fin.item_conversao_pagar; DELETE FROM talmo_fin.conversao_titulo_pagar;"
            "DELETE FROM talmo_fin.pagamento_titulo;"
            "DELETE FROM talmo_fin.transacao_receber_pagar; DELETE FROM talmo_fin.transacao_titulo_pagar;"
            "DELETE FROM talmo_fin.transacao_liquidacao;"
            "DELETE FROM talmo_fin.transacao_tipo_baixa WHERE id_transacao_tipo_baixa BETWEEN 9390 AND 9399;"
            "DELETE FROM talmo_fin.recebimento_fatura WHERE id_recebimento_fatura BETWEEN 9390 AND 9399;"
            "DELETE FROM talmo_fin.titulo_receber WHERE sequencial_titulo_receber BETWEEN 9390 AND 9399;"
            "DELETE FROM talmo_ven.ordem_venda WHERE id_ordem_venda BETWEEN 9390 AND 9399;"));
    }
    // Opens a register of its own for a single title. Tests that look at several titles open one
    // register and call noTitulo on it repeatedly, which also shows that nothing of the previous
    // title stays on the screen.
    void noEditor(qint64 chave, const std::function<void(TF_Titulo_Pagar_Detalhe&)>& olha)
    {
        auto w = registroAberto();
        noTitulo(*w, chave, olha);
    }
    // Turns a query into one text per row, with the fields joined by a bar. It takes displayText,
    // so the expectations cover the formatting too: a stored 450.5 must read "450,50". A query
    // without rows gives an empty list, which compares equal to {}.
    static QStringList linhas(db::Query& q, std::initializer_list<const char*> campos)
    {
        QStringList r;
        for (q.first(); !q.eof(); q.next()) {
            QStringList l;
            for (const char* c : campos)
                l << q.fieldByName(QLatin1String(c)).displayText();
            r << l.join(QLatin1Char('|'));
        }
        // The walk ends past the last row. Going back to the first gives the grid and button
        // checks that follow a current row again.
        q.first();
        return r;
    }
    static QString imagem(const char* nome) { return QDir(QDir::tempPath()).filePath(QLatin1String(nome)); }
};

} // namespace

TEST_F(VinculosPagarTest, TheInvoiceTabListsTheInvoiceOfEveryWayATitlePaysIt)
{
    // The direct way: the title itself names invoice 9301, which has no instalment rows in this
    // test. The paid value expected is therefore the invoice's whole 1.000,00.
    addTitulo(3301, {{QStringLiteral("sequencial_nota_entrada"), QStringLiteral("9301")},
                     {QStringLiteral("origem"), QStringLiteral("'M'")},
                     {QStringLiteral("numero_titulo"), QStringLiteral("'NF-501/1'")}});
    // This title names no invoice. Its only link is the instalment row inserted below, which
    // points to invoice 9302.
    addTitulo(3302, {{QStringLiteral("numero_titulo"), QStringLiteral("'NF-502/1'")}});
    // names an invoice but pays a settlement: only the settlement's invoice is its
    addTitulo(3303, {{QStringLiteral("sequencial_nota_entrada"), QStringLiteral("9301")},
                     {QStringLiteral("numero_titulo"), QStringLiteral("'ACERTO-9350'")}});
    addTitulo(3304, {{QStringLiteral("sequencial_nota_entrada"), QStringLiteral("9304")}}); // invoice without category
    // The instalment has a value of 450 but 450.5 paid, so the tab's "450,50" can only come from
    // valor_pago. The purchase orders go in as 12 and then 5 and are expected as "5, 12": sorted
    // as numbers, since sorting as text would put 12 first.
    exec(QStringLiteral(
        "INSERT INTO talmo_mat.vencimentos_nota (sequencial_vencimento, sequencial_titulo_pagar, sequencial_nota_entrada,"
        " valor, valor_pago) VALUES (9301, 3302, 9302, 450, 450.5);"
        "INSERT INTO talmo_pec.acerto_forma_pagamento (id_acerto_forma_pagamento, id_acerto, sequencial_titulo_pagar)"
        " VALUES (9301, 9350, 3303);"
        "INSERT INTO talmo_mat.ordem_compra_entregue (sequencial_nota_entrada, id_ordem_compra) VALUES (9302, 12), (9302, 5)"));
    // For 3303 the advance of 150 and the order text "77 - 20/01/2027" come from settlement 9350,
    // not from the invoice. For 3304 no row is expected, because invoice 9304 has no category.
    const struct {
        qint64 chave;
        QStringList esperado; // nota|categoria|valor total|valor pago|adiantamento|ordem
    } casos[] = {
        {3301, {QStringLiteral("501|9301 - MATERIAIS|1.000,00|1.000,00|0,00|0")}},
        {3302, {QStringLiteral("502|9301 - MATERIAIS|900,00|450,50|0,00|5, 12")}},
        {3303, {QStringLiteral("503|9301 - MATERIAIS|800,00|800,00|150,00|77 - 20/01/2027")}},
        {3304, {}},
    };
    auto w = registroAberto();
    for (const auto& c : casos) {
        noTitulo(*w, c.chave, [&](TF_Titulo_Pagar_Detalhe& e) {
            // The cases share one body, so the title's key is added to each failure message to
            // tell which case broke.
            const std::string onde = std::to_string(c.chave);
            EXPECT_EQ(e.tsNotaEntrada->caption(), QStringLiteral("Nota Entrada")) << onde;
            EXPECT_FALSE(e.pnlCompensacao->visible()) << onde;
            EXPECT_EQ(linhas(*e.Q_NotaEntrada, {"NOTA_ENTRADA", "DESC_CATEGORIA", "VALOR_TOTAL", "VALOR_PAGO",
                                                "ADIANTAMENTO", "ORDEM_COMPRA"}),
                      c.esperado)
                << onde;
            // The attachments button follows the list: enabled exactly when the title has an
            // invoice row.
            EXPECT_EQ(e.B_AnexosNotaEntrada->enabled(), !c.esperado.isEmpty()) << onde;
            // 3302 is the case where the paid value, 450,50, differs from the invoice's total of
            // 900,00, so the footer shows that it sums the paid column and not the total.
            if (c.chave == 3302)
                EXPECT_EQ(e.dbgNotaEntrada->footerText(e.dbgNotaEntrada->column(7)), QStringLiteral("450,50"));
            if (c.chave == 3304) {
                // nothing to list: neither the window nor a message
                e.B_VencimentosClick();
                // The handlers are called directly because the button is disabled for this title.
                // They must cope with an empty query on their own, without relying on the button's
                // state.
                e.B_AnexosNotaEntradaClick();
                EXPECT_TRUE(session->dialogs.shown().empty());
            }
        });
    }
    EXPECT_EQ(session->modal.pending(), 0);
}

TEST_F(VinculosPagarTest, TheInvoicesTitlesWindowOpensOnADoubleClickWithEveryTitleOfTheInvoice)
{
    // Three titles of invoice 9301: 3311 and 3312 name it themselves, with different origins, and
    // 3313 reaches it through an instalment. The due dates are 10, 20 and 30 days ahead, in the
    // order in which the window is expected to list them.
    addTitulo(3311, {{QStringLiteral("sequencial_nota_entrada"), QStringLiteral("9301")},
                     {QStringLiteral("origem"), QStringLiteral("'M'")},
                     {QStringLiteral("numero_titulo"), QStringLiteral("'NF-501/1'")},
                     {QStringLiteral("data_vencimento"), QStringLiteral("current_date + 10")}});
    addTitulo(3312, {{QStringLiteral("sequencial_nota_entrada"), QStringLiteral("9301")},
                     {QStringLiteral("origem"), QStringLiteral("'T'")},
                     {QStringLiteral("numero_titulo"), QStringLiteral("'NF-501/2'")},
                     {QStringLiteral("data_vencimento"), QStringLiteral("current_date + 20")}});
    addTitulo(3313, {{QStringLiteral("numero_titulo"), QStringLiteral("'NF-501/3'")},
                     {QStringLiteral("origem"), QStringLiteral("'M'")},
                     {QStringLiteral("data_vencimento"), QStringLiteral("current_date + 30")}});
    addTitulo(3314, {{QStringLiteral("numero_titulo"), QStringLiteral("'OUTRA'")}});
    // 3313 pays the invoice through an instalment row; 3314 another invoice's
    exec(QStringLiteral(
        "INSERT INTO talmo_mat.vencimentos_nota (sequencial_vencimento, sequencial_titulo_pagar, sequencial_nota_entrada,"
        " valor, valor_pago) VALUES (9311, 3313, 9301, 100, 0), (9312, 3314, 9302, 100, 0)"));
    // Filled inside the window's handler and compared at the end of the test. If the window never
    // opened, the list stays empty and that comparison fails.
    QStringList vistos;
    // 3313 lists the invoice through its instalment row; the double click opens every title of the invoice
    noEditor(3313, [&](TF_Titulo_Pagar_Detalhe& e) {
        // The handler is registered before the double click, since it runs while the window is
        // open. It also has to close the window, so that the click can return.
        session->modal.once(QStringLiteral("TF_Titulo_Pagar_Vencimentos_Notas_Entrada"), [&](ui::Form& f) {
            // The window is found by its name, so the cast confirms its type: another class would
            // throw std::bad_cast instead of being read wrongly.
            auto& j = dynamic_cast<finance::TF_Titulo_Pagar_Vencimentos_Notas_Entrada&>(f);
            EXPECT_EQ(j.caption(), QStringLiteral("Vencimentos da Nota de Entrada"));
            // The editor hands the invoice's key over in this field. It must be the invoice of the
            // clicked row, not the title's key 3313.
            EXPECT_EQ(j.pb_Sequencial_Nota_Entrada, 9301);
            vistos = linhas(*j.Q_Vencimentos, {"ORIGEM", "SEQUENCIAL_TITULO_PAGAR", "NUMERO_TITULO", "VALOR"});
            EXPECT_FALSE(ui::testing::isBlank(ui::testing::grab(&j, imagem("titulo_pagar_vencimentos_nota.png"))));
            j.close();
        });
        ui::testing::selectPage(e.tsNotaEntrada);
        // An ASSERT leaves only this lambda, not the test. With no row to click, the code after it
        // is skipped and the test goes on to its later checks.
        ASSERT_EQ(e.dbgNotaEntrada->rowCount(), 1);
        ui::testing::doubleClickCell(e.dbgNotaEntrada, 0, e.dbgNotaEntrada->column(0));
        ui::testing::processEvents();
        EXPECT_EQ(session->modal.pending(), 0);
    });
    // 3311 names the invoice, which has instalment rows: not the direct branch's, so nothing to open
    noEditor(3311, [&](TF_Titulo_Pagar_Detalhe& e) {
        // Invoice 9301 now has instalment row 9311, so the direct link no longer counts and the
        // tab is empty. The same kind of title, 3301, does list the invoice in the test above,
        // where it has no instalments.
        EXPECT_EQ(e.dbgNotaEntrada->rowCount(), 0);
        EXPECT_FALSE(e.B_AnexosNotaEntrada->enabled());
    });
    // the instalment title 3314 of another invoice is not listed
    EXPECT_EQ(vistos, QStringList({QStringLiteral("Notas de Entradas|3311|NF-501/1|100,00"),
                                   QStringLiteral("Contatos|3312|NF-501/2|100,00"),
                                   QStringLiteral("Notas de Entradas|3313|NF-501/3|100,00")}));
}

TEST_F(VinculosPagarTest, AnAdvancesCompensationTotalsCountOnlyTheWaysItWasSpent)
{
    // Creates an advance: a title of origin 'A' worth 1000, with one cost row of the same value.
    // The situation is pasted into the SQL as it stands, so a text must bring its own quotes, as
    // "'R'" does, while NULL has none.
    const auto adiantamento = [](qint64 chave, const char* situacao = "NULL") {
        addTitulo(chave, {{QStringLiteral("origem"), QStringLiteral("'A'")},
                          {QStringLiteral("valor"), QStringLiteral("1000")},
                          {QStringLiteral("situacao_aprovacao"), QLatin1String(situacao)}});
        // The cost row's id comes from the title's last two digits: 3321 gives 9300 + 21 = 9321,
        // inside the range limpa deletes. Two advances with the same last two digits would get the
        // same id.
        exec(QStringLiteral("INSERT INTO talmo_fin.custo_titulo_pagar (id_custo_titulo_pagar, sequencial_titulo_pagar,"
                            " codigo_empenho, valor, origem) VALUES (%1, %2, 4101, 1000, 'M')")
                 .arg(9300 + chave % 100)
                 .arg(chave));
    };
    // titulo is the title being paid and adiant the advance that pays it; swapped, the totals
    // would land on the wrong title. The value is passed as text, so 100.25 reaches the database
    // exactly.
    const auto pagoCom = [](qint64 id, qint64 titulo, qint64 adiant, const char* valor) {
        exec(QStringLiteral("INSERT INTO talmo_fin.pagamento_tit_com_adiantamento (id_pagamento_tit_com_adiantamento,"
                            " sequencial_titulo_pagar, sequencial_titulo_adiantamento, codigo_fornecedor, valor_pago, data)"
                            " VALUES (%1, %2, %3, %4, %5, current_date)")
                 .arg(id)
                 .arg(titulo)
                 .arg(adiant)
                 .arg(pag::kFornecedor)
                 .arg(QLatin1String(valor)));
    };
    adiantamento(3321); // spent through an instalment row of an invoice
    // The instalment's paid value of 1000 uses up the whole advance: 1000 - 1000 leaves a balance
    // of 0,00.
    exec(QStringLiteral("INSERT INTO talmo_mat.vencimentos_nota (sequencial_vencimento, sequencial_titulo_pagar,"
                        " sequencial_nota_entrada, valor, valor_pago) VALUES (9321, 3321, 9302, 1000, 1000)"));
    adiantamento(3322); // not spent
    adiantamento(3323); // two titles paid with it
    addTitulo(3331, {{QStringLiteral("numero_titulo"), QStringLiteral("'PAGO-1'")}});
    addTitulo(3332, {{QStringLiteral("numero_titulo"), QStringLiteral("'PAGO-2'")}});
    // Both payments draw on advance 3323: 200 + 100.25 = 300,25 compensated, which leaves 1000 -
    // 300.25 = 699,75.
    pagoCom(1, 3331, 3323, "200");
    pagoCom(2, 3332, 3323, "100.25");
    adiantamento(3324, "'R'"); // rejected: only the titles paid with it count, not its instalment row
    pagoCom(3, 3332, 3324, "300");
    // This row must not count for the rejected advance. With it, 300 + 500 would be compensated
    // and 200,00 left; the case expects 300,00 and 700,00.
    exec(QStringLiteral("INSERT INTO talmo_mat.vencimentos_nota (sequencial_vencimento, sequencial_titulo_pagar,"
                        " sequencial_nota_entrada, valor, valor_pago) VALUES (9324, 3324, 9302, 500, 500)"));
    adiantamento(3325); // a travel advance is no compensation advance
    // The advance is tied to a trip in two steps: 9325 links the title to the supplier's advance,
    // and the second row links that to the trip. The totals query then gives no row at all,
    // although the tab keeps its compensation caption and panel.
    exec(QStringLiteral("INSERT INTO talmo_fin.adiantamento_fornecedor (id_adiantamento_fornecedor, sequencial_titulo_pagar,"
                        " valor_adiantamento) VALUES (9325, 3325, 1000);"
                        "INSERT INTO talmo_ven.adiantamento_viagem (id_adiantamento_viagem, id_adiantamento_fornecedor)"
                        " VALUES (9325, 9325)"));
    adiantamento(3326); // its one invoice, without instalments, worth less than the advance
    // The invoice is set afterwards because the helper does not take that column. Invoice 9304 is
    // worth 700, so 700 of the 1000 count as compensated and 300,00 remain. Its missing category
    // does not matter here, unlike in the invoice tab's list.
    exec(QStringLiteral("UPDATE talmo_fin.titulo_pagar SET sequencial_nota_entrada = 9304 WHERE sequencial_titulo_pagar = 3326"));
    // In each row the balance is the advance less what was compensated and refunded, for example
    // 1000 - 300.25 - 0 = 699,75 for 3323.
    const struct {
        qint64 chave;
        QStringList total; // valor|compensado|ressarcido|saldo
        QString pago;      // the footer of the titles paid with it
    } casos[] = {
        {3321, {QStringLiteral("1.000,00|1.000,00|0,00|0,00")}, QStringLiteral("0,00")},
        {3322, {QStringLiteral("1.000,00|0,00|0,00|1.000,00")}, QStringLiteral("0,00")},
        {3323, {QStringLiteral("1.000,00|300,25|0,00|699,75")}, QStringLiteral("300,25")},
        {3324, {QStringLiteral("1.000,00|300,00|0,00|700,00")}, QStringLiteral("300,00")},
        {3325, {}, QStringLiteral("0,00")},
        {3326, {QStringLiteral("1.000,00|700,00|0,00|300,00")}, QStringLiteral("0,00")},
    };
    auto w = registroAberto();
    for (const auto& c : casos) {
        noTitulo(*w, c.chave, [&](TF_Titulo_Pagar_Detalhe& e) {
            const std::string onde = std::to_string(c.chave);
            EXPECT_EQ(e.tsNotaEntrada->caption(), QStringLiteral("Compensação")) << onde;
            EXPECT_TRUE(e.pnlCompensacao->visible()) << onde;
            EXPECT_EQ(e.pnlNotaEntrada->height(), 132) << onde;
            EXPECT_EQ(linhas(*e.Q_Total, {"VALOR_ADIANTAMENTO", "T_COMPENSADO", "T_RESARCIDO", "SALDO"}), c.total) << onde;
            // This footer adds up only the titles paid with the advance. For 3321 and 3326 it
            // stays at 0,00 although their totals show a compensated amount, because that amount
            // comes from an invoice.
            EXPECT_EQ(e.dbgTipoBaixa->footerText(e.dbgTipoBaixa->column(4)), c.pago) << onde;
            EXPECT_FALSE(e.tsTitulosAdiantamento->tabVisible()) << onde;
            if (c.chave == 3323) {
                EXPECT_EQ(linhas(*e.Q_TipoBaixa, {"SEQUENCIAL_TITULO_PAGAR", "NUMERO_TITULO", "RAZAO_SOCIAL", "VALOR_PAGO"}),
                          QStringList({QStringLiteral("3331|PAGO-1|TRANSPORTES ALFA LTDA|200,00"),
                                       QStringLiteral("3332|PAGO-2|TRANSPORTES ALFA LTDA|100,25")}));
                ui::testing::selectPage(e.tsNotaEntrada);
                EXPECT_FALSE(ui::testing::isBlank(ui::testing::grab(&e, imagem("titulo_pagar_compensacao.png"))));
            }
        });
    }
    // the paid title lists the advances that paid it, with their sum
    noTitulo(*w, 3332, [&](TF_Titulo_Pagar_Detalhe& e) {
        EXPECT_EQ(e.tsNotaEntrada->caption(), QStringLiteral("Nota Entrada"));
        EXPECT_TRUE(e.tsTitulosAdiantamento->tabVisible());
        // Seen from the paid title, the rejected advance 3324 is listed too. VALOR_TITULO is the
        // advance's own 1000, while VALOR_PAGO is the part used on this title, so the sum below is
        // 100.25 + 300 = 400,25.
        EXPECT_EQ(linhas(*e.Q_TitulosAdiantamento, {"SEQUENCIAL_TITULO_ADIANTAMENTO", "VALOR_TITULO", "VALOR_PAGO"}),
                  QStringList({QStringLiteral("3323|1.000,00|100,25"), QStringLiteral("3324|1.000,00|300,00")}));
        EXPECT_EQ(e.txtTotalPago->caption(), QStringLiteral("400,25"));
    });
    // Opened after 3332 in the same register, so the tab that was just shown must be hidden again
    // for a title that no advance paid.
    noTitulo(*w, 3322, [&](TF_Titulo_Pagar_Detalhe& e) { EXPECT_FALSE(e.tsTitulosAdiantamento->tabVisible()); });
}

TEST_F(VinculosPagarTest, TheFavouredExitFillsTheAccountOrRefusesAPartyWithoutOne)
{
    addTitulo(3341);
    // The account's person type decides the label and the mask: 'J' gives CNPJ, 'F' gives CPF, and
    // no type gives the CPF label with no mask. The last case is refused because of the party, not
    // the type, so its type could be either.
    const struct {
        const char* tipoConta; // the account's favoured person type
        qint64 favorecido;
        bool aceito;
        const char* rotulo;
        const char* mascara;
    } casos[] = {
        {"'J'", pag::kFavorecido, true, "CNPJ", "99.999.999/9999-99;0;_"},
        {"'F'", pag::kFavorecido, true, "CPF", "999.999.999-99;0;_"},
        {"NULL", pag::kFavorecido, true, "CPF", ""},
        {"'J'", pag::kFornecedorEntidadeInativa, false, "", ""}, // no account of 5001 in its favour
    };
    auto w = registroAberto();
    for (const auto& c : casos) {
        // The account is changed before the editor opens the title, so each case reads its own
        // type. tipoConta goes into the SQL as it stands, hence the quotes inside the strings.
        exec(QStringLiteral("UPDATE talmo_fin.conta_corrente_entidade SET tipo_pessoa_favorecido = %1"
                            " WHERE id_conta_corrente_entidade = 61")
                 .arg(QLatin1String(c.tipoConta)));
        noTitulo(*w, 3341, [&](TF_Titulo_Pagar_Detalhe& e) {
            const std::string onde = std::string(c.tipoConta) + " " + std::to_string(c.favorecido);
            db::Query& t = *e.MainTable;
            ui::testing::selectPage(e.tsFavorecido);
            // A name left from before, so that the checks can tell whether the exit replaced it,
            // or emptied it on a refusal.
            t.fieldByName(QStringLiteral("RAZAO_FAVORECIDO")).setValue(QStringLiteral("ANTERIOR"));
            t.fieldByName(QStringLiteral("CODIGO_FAVORECIDO")).setValue(c.favorecido);
            if (!c.aceito) {
                // The answer has to be waiting before the exit runs, since the message appears
                // inside that call. After the message the exit throws ui::Abort, and pending() at
                // 0 shows that this answer was used.
                session->dialogs.answer(ui::mrOk, QStringLiteral("Favorecido inválido, ou não ativo no Sistema!"));
                EXPECT_THROW(e.edtFavorecidoExit(), ui::Abort) << onde;
                EXPECT_EQ(session->dialogs.pending(), 0) << onde;
                // A refusal also empties the name and the account, so the record does not keep the
                // previous party's data beside the refused code.
                EXPECT_TRUE(t.fieldByName(QStringLiteral("RAZAO_FAVORECIDO")).isNull()) << onde;
                EXPECT_TRUE(t.fieldByName(QStringLiteral("CONTA_CORRENTE_FAV")).isNull()) << onde;
                // Leaves only this lambda; the loop goes on.
                return;
            }
            e.edtFavorecidoExit();
            const auto v = [&t](const char* campo) { return t.fieldByName(QLatin1String(campo)).asString(); };
            EXPECT_EQ(v("RAZAO_FAVORECIDO"), QStringLiteral("POSTO BETA S/A")) << onde;
            EXPECT_EQ(v("CGC_FAVORECIDO"), QStringLiteral("22.222.222/0001-00")) << onde;
            // Bank code and name are joined into one text. The agency keeps its dash even with
            // nothing after it, as the next check expects.
            EXPECT_EQ(v("BANCO_FAV"), QStringLiteral("341-ITAU")) << onde;
            EXPECT_EQ(v("CODIGO_AGENCIA_FAV"), QStringLiteral("4321-")) << onde;
            EXPECT_EQ(v("CONTA_CORRENTE_FAV"), QStringLiteral("55443-2")) << onde;
            EXPECT_EQ(v("ID_CONTA_CORRENTE_ENTIDADE"), QStringLiteral("61")) << onde;
            EXPECT_EQ(e.lblCgcFavorecido->caption(), QLatin1String(c.rotulo)) << onde;
            // The number above is the same for the three accepted cases; only the label and the
            // mask change with the type. The masks are read from the settings, so the expected
            // texts must match those written in SetUp.
            EXPECT_EQ(t.fieldByName(QStringLiteral("CGC_FAVORECIDO")).editMask, QLatin1String(c.mascara)) << onde;
            if (QLatin1String(c.rotulo) == QLatin1String("CPF") && *c.mascara)
                EXPECT_FALSE(ui::testing::isBlank(ui::testing::grab(&e, imagem("titulo_pagar_favorecido.png"))));
        });
    }
    // no favoured party: nothing looked up, nothing said
    noTitulo(*w, 3341, [&](TF_Titulo_Pagar_Detalhe& e) {
        e.MainTable->fieldByName(QStringLiteral("RAZAO_FAVORECIDO")).setValue(QStringLiteral("FICA"));
        // Code 0 counts as no party. The name then stays as it was, whereas a party without an
        // account has it emptied.
        e.MainTable->fieldByName(QStringLiteral("CODIGO_FAVORECIDO")).setValue(0);
        e.edtFavorecidoExit();
        EXPECT_EQ(e.MainTable->fieldByName(QStringLiteral("RAZAO_FAVORECIDO")).asString(), QStringLiteral("FICA"));
    });
    // the record's check and the exit name the same account
    EXPECT_EQ(finance::ContaCorrenteFavorecido(pag::kFornecedor, pag::kFavorecido).toLongLong(), pag::kContaFavorecido);
    EXPECT_FALSE(finance::BuscaContaFavorecido(pag::kFornecedor, 0).existe);
    EXPECT_FALSE(finance::BuscaContaFavorecido(pag::kFavorecido, pag::kFornecedor).existe); // not the other way round
}

TEST_F(VinculosPagarTest, AContractTitlesContractMustFitItsSupplier)
{
    // The list is used twice: directly on ContratoDoFornecedor and then through the contract box
    // of the editor. Both must agree on each contract.
    const struct {
        qint64 contrato;
        bool serve;
    } contratos[] = {
        {pag::kContratoFornecedor, true},
        {pag::kContratoLivre, true},
        {pag::kContratoOutro, false},
        {pag::kContratoTipoErrado, false},
        {9999, false},
    };
    for (const auto& c : contratos)
        EXPECT_EQ(finance::ContratoDoFornecedor(c.contrato, pag::kFornecedor), c.serve) << c.contrato;
    // Origin 'T' is the one whose contract box is checked. Title 3352 has origin 'D' and serves as
    // the counterexample at the end.
    addTitulo(3351, {{QStringLiteral("origem"), QStringLiteral("'T'")},
                     {QStringLiteral("id_contrato"), QString::number(pag::kContratoFornecedor)}});
    addTitulo(3352, {{QStringLiteral("origem"), QStringLiteral("'D'")}});
    auto w = registroAberto();
    noTitulo(*w, 3351, [&](TF_Titulo_Pagar_Detalhe& e) {
        for (const auto& c : contratos) {
            e.MainTable->fieldByName(QStringLiteral("ID_CONTRATO")).setValue(c.contrato);
            if (c.serve) {
                EXPECT_NO_THROW(e.DBEdit18Exit()) << c.contrato;
                continue;
            }
            // One answer is prepared for each refused contract. If the box accepted such a
            // contract, the answer would stay unused and the pending check below would fail as
            // well.
            session->dialogs.answer(ui::mrOk, QStringLiteral("Este contrato não pertence a este fornecedor !"));
            EXPECT_THROW(e.DBEdit18Exit(), ui::Abort) << c.contrato;
            EXPECT_EQ(session->dialogs.pending(), 0) << c.contrato;
        }
        // the search lists the fitting contracts only
        QStringList listados;
        // The handler notes each contract offered before it picks one, because the window and its
        // query are only looked at while the window is open.
        session->modal.once<frame::TF_PesquisaGlobal5>([&](frame::TF_PesquisaGlobal5& s) {
            for (s.Query->first(); !s.Query->eof(); s.Query->next())
                listados << s.Query->fieldByName(QStringLiteral("Contrato")).asString();
            ASSERT_TRUE(s.Query->locate(QStringLiteral("Contrato"), pag::kContratoLivre));
            s.B_OKClick();
        });
        e.B_ContratoClick();
        // Two rows, as many as the list at the top marks as fitting. The search must apply the
        // same rule as the box, or it would offer contracts that the exit then refuses.
        EXPECT_EQ(listados, QStringList({QStringLiteral("71"), QStringLiteral("73")}));
        EXPECT_EQ(e.MainTable->fieldByName(QStringLiteral("ID_CONTRATO")).asLargeInt(), pag::kContratoLivre);
    });
    // another origin: the box is not checked
    noTitulo(*w, 3352, [&](TF_Titulo_Pagar_Detalhe& e) {
        // The same contract was refused above for the title of origin 'T', so only the origin
        // makes the difference here.
        e.MainTable->fieldByName(QStringLiteral("ID_CONTRATO")).setValue(pag::kContratoOutro);
        EXPECT_NO_THROW(e.DBEdit18Exit());
    });
    EXPECT_EQ(session->dialogs.pending(), 0);
}

TEST_F(VinculosPagarTest, TheConversionShowsItsTitlesWithTheEditedOneInNavyBold)
{
    addTitulo(3361, {{QStringLiteral("numero_titulo"), QStringLiteral("'ORIGEM-1'")}});
    addTitulo(3362, {{QStringLiteral("numero_titulo"), QStringLiteral("'ORIGEM-2'")}});
    addTitulo(3363, {{QStringLiteral("numero_titulo"), QStringLiteral("'DESTINO'")},
                     {QStringLiteral("valor"), QStringLiteral("150")}});
    addTitulo(3364);
    // Conversion 9361 turns two titles into one: 90 from 3361 and 60 from 3362 go to 3363, which
    // is worth 150. Title 3364 takes no part yet.
    exec(QStringLiteral(
        "INSERT INTO talmo_fin.conversao_titulo_pagar (sequencial_conversao, codigo_empresa, data)"
        " VALUES (9361, 1, '2027-02-03');"
        "INSERT INTO talmo_fin.item_conversao_pagar (id_item_conversao_pagar, sequencial_conversao,"
        " sequencial_titulo_origem, sequencial_titulo_destino, valor)"
        " VALUES (1, 9361, 3361, 3363, 90), (2, 9361, 3362, 3363, 60)"));
    auto w = registroAberto();
    // Opened from one of the origins, yet the tab shows the whole conversion: both origins, not
    // just the edited one, and the destination.
    noTitulo(*w, 3362, [&](TF_Titulo_Pagar_Detalhe& e) {
        EXPECT_TRUE(e.tsConversao->tabVisible());
        EXPECT_EQ(linhas(*e.Q_ConversaoOrigem, {"CHAVE", "NUMERO_TITULO", "VALOR"}),
                  QStringList({QStringLiteral("3361|ORIGEM-1|90,00"), QStringLiteral("3362|ORIGEM-2|60,00")}));
        EXPECT_EQ(linhas(*e.Q_ConversaoDestino, {"CHAVE", "NUMERO_TITULO", "VALOR"}),
                  QStringList{QStringLiteral("3363|DESTINO|150,00")});
        EXPECT_EQ(e.txtConversao->caption(), QStringLiteral("9361"));
        // The sum of the conversion's items, 90 + 60 = 150.
        EXPECT_EQ(e.txtValorConversao->caption(), QStringLiteral("150,00"));
        ui::testing::selectPage(e.tsConversao);
        ui::DBGrid* g = e.dbgConversaoOrigem;
        // the grid without the focus: every row as stored, the edited title's in navy bold
        const ui::CellDraw outro = g->cellStyle(0, g->column(4));
        // Row 1 is 3362, the title being edited; row 0 is 3361, the other origin. The style is
        // read before the grid gets the focus, because a selected row in a focused grid is drawn
        // differently.
        const ui::CellDraw proprio = g->cellStyle(1, g->column(4));
        EXPECT_EQ(proprio.textColor, QColor(0, 0, 128));
        EXPECT_TRUE(proprio.bold);
        EXPECT_EQ(outro.textColor, QColor(Qt::black));
        EXPECT_FALSE(outro.bold);
        EXPECT_FALSE(e.dbgConversaoDestino->cellStyle(0, e.dbgConversaoDestino->column(4)).bold);
        EXPECT_FALSE(ui::testing::isBlank(ui::testing::grab(&e, imagem("titulo_pagar_conversao.png"))));
    });
    // the destination, converted again later: the first conversion is shown, its own row navy and bold there;
    // the selected row of the focused grid is white
    exec(QStringLiteral(
        "INSERT INTO talmo_fin.conversao_titulo_pagar (sequencial_conversao, codigo_empresa, data)"
        " VALUES (9362, 1, '2027-03-03');"
        "INSERT INTO talmo_fin.item_conversao_pagar (id_item_conversao_pagar, sequencial_conversao,"
        " sequencial_titulo_origem, sequencial_titulo_destino, valor) VALUES (3, 9362, 3363, 3364, 150)"));
    noTitulo(*w, 3363, [&](TF_Titulo_Pagar_Detalhe& e) {
        EXPECT_EQ(e.txtConversao->caption(), QStringLiteral("9361"));
        // 3363 is the destination in conversion 9361, so its own row is now in the destination
        // grid, and the row in the origin grid must look ordinary. In the later conversion 9362 it
        // is an origin, but that one is not shown.
        ui::DBGrid* d = e.dbgConversaoDestino;
        EXPECT_EQ(d->cellStyle(0, d->column(2)).textColor, QColor(0, 0, 128));
        EXPECT_TRUE(d->cellStyle(0, d->column(2)).bold);
        EXPECT_FALSE(e.dbgConversaoOrigem->cellStyle(0, e.dbgConversaoOrigem->column(2)).bold);
        ui::testing::selectPage(e.tsConversao);
        ui::testing::focus(d);
        // Without the focus the next checks would meet the navy bold style again, so there is no
        // point in going on.
        ASSERT_TRUE(d->focused());
        // In the focused grid the selection wins over the own-row mark: white and not bold, though
        // this is still the edited title's row.
        EXPECT_EQ(d->cellStyle(0, d->column(2)).textColor, QColor(Qt::white));
        EXPECT_FALSE(d->cellStyle(0, d->column(2)).bold);
    });
    // 3364 is the destination of 9362, so it belongs to no conversion only once that one is gone.
    // The item is deleted before the conversion it names.
    exec(QStringLiteral("DELETE FROM talmo_fin.item_conversao_pagar WHERE id_item_conversao_pagar = 3;"
                        "DELETE FROM talmo_fin.conversao_titulo_pagar WHERE sequencial_conversao = 9362"));
    noTitulo(*w, 3364, [&](TF_Titulo_Pagar_Detalhe& e) {
        EXPECT_FALSE(e.tsConversao->tabVisible());
        EXPECT_EQ(e.Q_ConversaoOrigem->recordCount(), 0);
    });
}

TEST_F(VinculosPagarTest, TheApprovalHistoryStartsWithTheCreation)
{
    // The list's first line is not in the approval table: it is made from the title's own creation
    // user and date.
    addTitulo(3371, {{QStringLiteral("usuario_criacao"), QStringLiteral("'CRIADOR'")},
                     {QStringLiteral("data_criacao"), QStringLiteral("'2027-01-02 08:00'")}});
    addTitulo(3372);
    // Ids and dates are crossed on purpose: the approval is 93712 on the 3rd and the view 93711 on
    // the 4th. The row of title 3372 must not appear in the history of 3371.
    exec(QStringLiteral("INSERT INTO talmo_fin.titulo_pagar_aprovacao (id_titulo_pagar_aprovacao, sequencial_titulo_pagar,"
                        " tipo, usuario, data) VALUES (93712, 3371, 'A', 'CHEFE', '2027-01-03'),"
                        " (93711, 3371, 'V', 'VISTO', '2027-01-04'), (93713, 3371, 'X', 'OUTRO', '2027-01-05'),"
                        " (93714, 3372, 'A', 'ALHEIO', '2027-01-05')"));
    auto w = registroAberto();
    noTitulo(*w, 3371, [&](TF_Titulo_Pagar_Detalhe& e) {
        // The view comes before the approval, so the rows follow their ids; by date the approval
        // would be first. The letter 'X', neither 'V' nor 'A', is shown as "Pendente".
        EXPECT_EQ(linhas(*e.Q_HistoricoAprovacao, {"TIPO", "DESCRICAO_TIPO", "USUARIO"}),
                  QStringList({QStringLiteral("C|Criação|CRIADOR"), QStringLiteral("V|Visto|VISTO"),
                               QStringLiteral("A|Aprovação|CHEFE"), QStringLiteral("X|Pendente|OUTRO")}));
    });
}

TEST_F(VinculosPagarTest, ThePrintedHistoryHasTheScreensSummaryLines)
{
    // linha has two uses: it numbers the payment and sets its date that many days back.
    // QString::arg replaces each occurrence of a marker, so the single valor argument fills the
    // value, gross and net columns alike.
    const auto pagamento = [](qint64 titulo, int linha, int moeda, const char* valor) {
        exec(QStringLiteral("INSERT INTO talmo_fin.pagamento_titulo (sequencial_titulo_pagar, linha, valor, data,"
                            " moeda_pagamento, valor_bruto, valor_liquido, data_criacao)"
                            " VALUES (%1, %2, %4, current_date - %2, %3, %4, %4, localtimestamp(0))")
                 .arg(titulo)
                 .arg(linha)
                 .arg(moeda)
                 .arg(QLatin1String(valor)));
    };
    addTitulo(3381, {{QStringLiteral("numero_titulo"), QStringLiteral("'SEM-PAGTO'")}});
    addTitulo(3382, {{QStringLiteral("numero_titulo"), QStringLiteral("'REAIS'")}, {QStringLiteral("valor"), QStringLiteral("2500")}});
    pagamento(3382, 1, fin::kIndiceReal, "1234.5");
    // A dollar title paid with 40 in dollars and 15 in reais, so that the two sums can be told
    // apart.
    addTitulo(3383, {{QStringLiteral("numero_titulo"), QStringLiteral("'DOLAR'")},
                     {QStringLiteral("codigo_indice"), QString::number(fin::kIndiceDolar)}});
    pagamento(3383, 1, fin::kIndiceDolar, "40");
    pagamento(3383, 2, fin::kIndiceReal, "15");
    // Set before the register is opened, so the first two titles are shown without a foreign
    // currency. TearDown puts the settings back.
    exec(QStringLiteral("UPDATE talmo.config_talmo SET moeda_estrangeira1 = NULL, conta_moeda_internacional = 0"));
    auto w = registroAberto();
    noTitulo(*w, 3381, [&](TF_Titulo_Pagar_Detalhe& e) {
        EXPECT_FALSE(e.b_imprimir->enabled());
        // Asking for the document of a title without payments gives this message and a document
        // without pages, so the answer must be prepared first. The button is disabled, but the
        // method keeps its own check.
        session->dialogs.answer(ui::mrOk, QStringLiteral("Não há Dados para Imprimir! "));
        EXPECT_TRUE(e.documentoHistorico().pages.empty());
        EXPECT_EQ(session->dialogs.pending(), 0);
    });
    // a title in reais, no foreign currency configured: the foreign line hidden, "Em Aberto" moved up
    noTitulo(*w, 3382, [&](TF_Titulo_Pagar_Detalhe& e) {
        EXPECT_TRUE(e.b_imprimir->enabled());
        // The printed lines follow the screen's labels, so the positions below only hold if the
        // foreign line is hidden there.
        ASSERT_FALSE(e.lblLiquidado1->visible());
        // Building the document also sets the texts, visibility and positions of the report's
        // items. They can be checked only after this call.
        const report::Document d = e.documentoHistorico();
        ASSERT_FALSE(d.pages.empty());
        EXPECT_FALSE(e.ppLblLiquidadoE->visible);
        EXPECT_FALSE(e.ppTxtLiquidadoE->visible);
        // The summary has three places: 17.727, 21.96 and 26.194. With the foreign line hidden,
        // "Em Aberto" takes the second place instead of leaving a gap.
        EXPECT_DOUBLE_EQ(e.ppTxtEmAberto->top, 21.96);
        EXPECT_DOUBLE_EQ(e.ppTxtLiquidadoN->top, 17.727);
        EXPECT_EQ(e.ppLblLiquidadoN->text, e.lblLiquidadoN->caption());
        EXPECT_EQ(e.ppTxtLiquidadoN->text, QStringLiteral("1.234,50"));
        EXPECT_EQ(e.ppTxtEmAberto->text, e.txtEmAberto->caption());
        const QStringList textos = d.texts();
        for (const char* t : {"REAIS", "TRANSPORTES ALFA LTDA", "2.500,00", "1.234,50"})
            EXPECT_TRUE(textos.contains(QLatin1String(t))) << t;
        EXPECT_FALSE(report::DocumentOutput::savePngs(d, imagem("titulo_pagar_historico_impresso.png"), 60).isEmpty());
    });
    // a dollar title with the dollar configured: three lines, the foreign one the first foreign currency's sum
    exec(QStringLiteral("UPDATE talmo.config_talmo SET moeda_estrangeira1 = 2, conta_moeda_internacional = 1"));
    noTitulo(*w, 3383, [&](TF_Titulo_Pagar_Detalhe& e) {
        ASSERT_TRUE(e.lblLiquidado1->visible());
        // Called for its effect on the report's items; the document itself is not needed here.
        e.documentoHistorico();
        EXPECT_TRUE(e.ppTxtLiquidadoE->visible);
        EXPECT_DOUBLE_EQ(e.ppTxtLiquidadoE->top, 21.96);
        EXPECT_DOUBLE_EQ(e.ppTxtEmAberto->top, 26.194);
        // The currencies are added up separately: the 40 in dollars on the foreign line and the 15
        // in reais on the national one, with no conversion into a single sum.
        EXPECT_EQ(e.ppTxtLiquidadoE->text, QStringLiteral("40,00"));
        EXPECT_EQ(e.ppTxtLiquidadoN->text, QStringLiteral("15,00"));
        EXPECT_EQ(e.ppLblLiquidadoE->text, QStringLiteral("Liquidado"));
        // the national line hidden on the screen: the foreign line takes its place with the screen's caption
        e.lblLiquidadoN->setVisible(false);
        // Label and value are hidden together, then the document is built again in the same
        // editor. The items still have the positions of the previous build, so each build must set
        // them anew: the foreign line goes from 21.96 to 17.727 and the open one from 26.194 to
        // 21.96.
        e.txtLiquidadoN->setVisible(false);
        e.documentoHistorico();
        EXPECT_FALSE(e.ppTxtLiquidadoN->visible);
        EXPECT_DOUBLE_EQ(e.ppTxtLiquidadoE->top, 17.727);
        EXPECT_DOUBLE_EQ(e.ppTxtEmAberto->top, 21.96);
        EXPECT_EQ(e.ppLblLiquidadoE->text, e.lblLiquidado1->caption());
    });
}

TEST_F(VinculosPagarTest, TheSaleOrderPanelShowsForACompensationWithReceivablesAndNamesTheOrder)
{
    // The path goes from the title through transacao_titulo_pagar to a settlement row, whose
    // tipo_baixa gives the kind, and from the same settlement row to the receivable payments. ON
    // CONFLICT is needed because limpa leaves the tipo_baixa rows in place, so they exist already
    // on the next run.
    exec(QStringLiteral(
        "INSERT INTO talmo_fin.tipo_baixa (codigo_tipo_baixa, descricao, tipo) VALUES ('C9', 'COMPENSACAO', 'CD'),"
        " ('F9', 'FATURA', 'F') ON CONFLICT DO NOTHING;"
        "INSERT INTO talmo_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente) VALUES (9391, 7001);"
        "INSERT INTO talmo_fin.recebimento_fatura (id_recebimento_fatura, sequencial_titulo_receber) VALUES (9391, 9391);"
        "INSERT INTO talmo_fin.transacao_tipo_baixa (id_transacao_tipo_baixa, codigo_transacao) VALUES (9391, 'T1'), (9392, 'T2');"
        "INSERT INTO talmo_fin.transacao_liquidacao (id_transacao_liquidacao, id_transacao_tipo_baixa, codigo_tipo_baixa)"
        " VALUES (9391, 9391, 'C9'), (9392, 9392, 'F9'), (9393, 9391, 'C9');"
        "INSERT INTO talmo_fin.transacao_receber_pagar (id_transacao_receber_pagar, id_transacao_liquidacao,"
        " id_recebimento_fatura) VALUES (1, 9391, 9391), (2, 9392, 9391);"
        // 3391: a compensation with a receivable payment; 3392: an invoice settlement; 3393: a compensation
        // without receivable payments; 3394: nothing
        "INSERT INTO talmo_fin.transacao_titulo_pagar (id_transacao_titulo_pagar, id_transacao_liquidacao,"
        " sequencial_titulo_pagar) VALUES (1, 9391, 3391), (2, 9392, 3392), (3, 9393, 3393);"
        "INSERT INTO talmo_ven.ordem_venda (id_ordem_venda, numero_ordem_venda, descricao) VALUES"
        " (9391, 9391, 'EXPORTACAO LOTE 1'), (9392, 9392, 'EXPORTACAO LOTE 2');"));
    addTitulo(3391, {{QStringLiteral("id_ordem_venda"), QStringLiteral("9391")}});
    addTitulo(3392);
    addTitulo(3393);
    addTitulo(3394);
    auto w = registroAberto();
    // 3392 has a receivable payment but the wrong kind of settlement, and 3393 the right kind
    // without a receivable payment. Either condition alone must leave the panel hidden.
    for (const qint64 chave : {3392, 3393, 3394})
        noTitulo(*w, chave, [&](TF_Titulo_Pagar_Detalhe& e) { EXPECT_FALSE(e.pnlOrdemVenda->visible()) << chave; });
    noTitulo(*w, 3391, [&](TF_Titulo_Pagar_Detalhe& e) {
        EXPECT_TRUE(e.pnlOrdemVenda->visible());
        // the register's scroll named the title's order
        EXPECT_EQ(e.lblOrdemVenda->caption(), QStringLiteral("EXPORTACAO LOTE 1"));
        // F3 searches every order; the choice is written and named
        QStringList colunas, ordens;
        session->modal.once<frame::TF_PesquisaGlobal5>([&](frame::TF_PesquisaGlobal5& s) {
            // Column names are collected from the query's fields, so the comparison below fixes
            // their order as well. The rows are then read by position, with the order's number in
            // column 1.
            for (int i = 0; i < s.Query->fieldCount(); ++i)
                colunas << s.Query->field(i).fieldName();
            for (s.Query->first(); !s.Query->eof(); s.Query->next())
                ordens << s.Query->field(1).asString();
            ASSERT_TRUE(s.Query->locate(s.Query->field(1).fieldName(), 9392));
            s.B_OKClick();
        });
        ui::testing::focus(e.edtOrdemExp);
        ui::testing::pressKey(ui::VK_F3, 0, e.edtOrdemExp);
        EXPECT_EQ(session->modal.pending(), 0);
        EXPECT_EQ(colunas, QStringList({QStringLiteral("Descrição"), QStringLiteral("Nº Orden de Venda"),
                                        QStringLiteral("N° Ref. Frigorífico"), QStringLiteral("N° Ref. Cliente")}));
        // Only checks that both orders are present, not the whole list, because the search is not
        // limited to this title and other orders may be in the database. 9392 has no tie to the
        // title before it is chosen.
        EXPECT_TRUE(ordens.contains(QStringLiteral("9391")) && ordens.contains(QStringLiteral("9392")));
        EXPECT_EQ(e.MainTable->fieldByName(QStringLiteral("ID_ORDEM_VENDA")).asLargeInt(), 9392);
        EXPECT_EQ(e.lblOrdemVenda->caption(), QStringLiteral("EXPORTACAO LOTE 2"));
        ui::testing::selectPage(e.tsDocumento);
        EXPECT_FALSE(ui::testing::isBlank(ui::testing::grab(&e, imagem("titulo_pagar_ordem_venda.png"))));
        // a typed order that does not exist: the description emptied
        ui::testing::typeAndLeave(e.edtOrdemExp, QStringLiteral("9399"));
        EXPECT_TRUE(e.lblOrdemVenda->caption().isEmpty());
    });
}

TEST_F(VinculosPagarTest, TheFavouredSearchListsTheSuppliersFavouredPartiesAndNeedsASupplier)
{
    addTitulo(3342);
    auto w = registroAberto();
    noTitulo(*w, 3342, [&](TF_Titulo_Pagar_Detalhe& e) {
        QStringList colunas, codigos;
        session->modal.once<frame::TF_PesquisaGlobal5>([&](frame::TF_PesquisaGlobal5& s) {
            for (int i = 0; i < s.Query->fieldCount(); ++i)
                colunas << s.Query->field(i).fieldName();
            for (s.Query->first(); !s.Query->eof(); s.Query->next())
                codigos << s.Query->field(0).asString();
            // If the party is not in the list, the ASSERT leaves the handler before OK is clicked,
            // and the checks on the record below fail.
            ASSERT_TRUE(s.Query->locate(s.Query->field(0).fieldName(), pag::kFavorecido));
            s.B_OKClick();
        });
        ui::testing::selectPage(e.tsFavorecido);
        ui::testing::focus(e.edtFavorecido);
        ui::testing::pressKey(ui::VK_F3, 0, e.edtFavorecido);
        EXPECT_EQ(session->modal.pending(), 0);
        EXPECT_EQ(colunas, QStringList({QStringLiteral("Código"), QStringLiteral("Razão Social"), QStringLiteral("Conta"),
                                        QStringLiteral("Agência"), QStringLiteral("CNPJ")}));
        EXPECT_EQ(codigos, QStringList{QString::number(pag::kFavorecido)});
        // the choice ran the exit
        EXPECT_EQ(e.MainTable->fieldByName(QStringLiteral("CODIGO_FAVORECIDO")).asLargeInt(), pag::kFavorecido);
        // The search itself only yields a code. The name comes from the same exit that the account
        // test calls directly.
        EXPECT_EQ(e.MainTable->fieldByName(QStringLiteral("RAZAO_FAVORECIDO")).asString(), QStringLiteral("POSTO BETA S/A"));
        // without a supplier the search is refused before it opens
        e.MainTable->fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).clear();
        // The click first asks for the supplier, because the list is limited to that supplier's
        // favoured parties. No search window is prepared here, as none should open.
        session->dialogs.answer(ui::mrOk, QStringLiteral("Informe o Fornecedor!"));
        EXPECT_THROW(e.btnFavorecidoClick(), ui::Abort);
        EXPECT_EQ(session->dialogs.pending(), 0);
        EXPECT_EQ(session->modal.pending(), 0);
    });
}

TEST_F(VinculosPagarTest, TheEnrolmentSearchListsTheCompanysEnrolmentsAndWritesTheNumber)
{
    // The enrolment gets a student with a name, so that the order of the list can be seen against
    // enrolment 801, which is listed without one.
    exec(QStringLiteral("INSERT INTO talmo_acad.pessoa (id_pessoa, nome) VALUES (9381, 'ANA ALUNA');"
                        "INSERT INTO talmo_acad.matricula (id_matricula, id_serie, id_pessoa_contratante, ano,"
                        " id_pessoa_matriculada, situacao) VALUES (9381, 1, 201, 2027, 9381, 'ATIVA')"));
    // An old text in the field, so that the last check shows the choice replacing it.
    addTitulo(3343, {{QStringLiteral("documento"), QStringLiteral("'DOC-ANTIGO'")}});
    auto w = registroAberto();
    noTitulo(*w, 3343, [&](TF_Titulo_Pagar_Detalhe& e) {
        QStringList linhasPesquisa;
        session->modal.once<frame::TF_PesquisaGlobal5>([&](frame::TF_PesquisaGlobal5& s) {
            // Enrolment number and student's name, taken by position. The named student is
            // expected first and the empty name last, although 801 is the smaller number.
            for (s.Query->first(); !s.Query->eof(); s.Query->next())
                linhasPesquisa << s.Query->field(0).asString() + QLatin1Char('|') + s.Query->field(3).asString();
            ASSERT_TRUE(s.Query->locate(s.Query->field(0).fieldName(), 9381));
            s.B_OKClick();
        });
        e.b_MatriculaClick();
        EXPECT_EQ(session->modal.pending(), 0);
        // company 1's enrolments by the student's name; 802 is company 2's
        EXPECT_EQ(linhasPesquisa, QStringList({QStringLiteral("9381|ANA ALUNA"), QStringLiteral("801|")}));
        EXPECT_EQ(e.MainTable->fieldByName(QStringLiteral("DOCUMENTO")).asString(), QStringLiteral("9381"));
    });
    // limpa does not touch these two tables, so the test removes its own rows, the enrolment
    // before the student it names. An ASSERT inside the lambdas above leaves only the lambda, so
    // this still runs.
    exec(QStringLiteral("DELETE FROM talmo_acad.matricula WHERE id_matricula = 9381;"
                        "DELETE FROM talmo_acad.pessoa WHERE id_pessoa = 9381"));
}

TEST_F(VinculosPagarTest, ThePrintButtonAndCtrlPShowTheHistoryInThePreview)
{
    addTitulo(3384, {{QStringLiteral("numero_titulo"), QStringLiteral("'IMPRIME'")}});
    // A single payment is enough to enable the button; without one the print would end in the "no
    // data" message instead of the preview.
    exec(QStringLiteral("INSERT INTO talmo_fin.pagamento_titulo (sequencial_titulo_pagar, linha, valor, data,"
                        " moeda_pagamento, valor_bruto, valor_liquido, data_criacao)"
                        " VALUES (3384, 1, 60, current_date, %1, 60, 60, localtimestamp(0))")
             .arg(fin::kIndiceReal));
    auto w = registroAberto();
    noTitulo(*w, 3384, [&](TF_Titulo_Pagar_Detalhe& e) {
        int vezes = 0;
        // One handler for both ways of printing. It counts its calls, so the final check can tell
        // that the preview opened twice, and it closes the preview through its own exit button.
        const auto olha = [&](frame::TF_Preview& p) {
            ++vezes;
            EXPECT_EQ(p.document().pageCount(), 1);
            EXPECT_TRUE(p.document().texts().contains(QStringLiteral("IMPRIME")));
            p.B_SairClick();
        };
        session->modal.once<frame::TF_Preview>(olha);
        ui::testing::selectPage(e.tsHistoricoPagamento);
        ui::testing::click(e.b_imprimir);
        EXPECT_EQ(session->modal.pending(), 0);
        // once serves a single window, so the handler is registered again for the key.
        session->modal.once<frame::TF_Preview>(olha);
        // The key is sent to the payments grid, so the shortcut must work while the focus is there
        // and not just on the form.
        ui::testing::focus(e.dbgBaixa);
        ui::testing::pressKey('P', ui::ssCtrl, e.dbgBaixa);
        ui::testing::processEvents();
        EXPECT_EQ(session->modal.pending(), 0);
        EXPECT_EQ(vezes, 2);
    });
}

TEST_F(VinculosPagarTest, TheInvoiceTabsAttachmentsButtonOpensTheInvoicesAttachments)
{
    // A direct link to 9301, which has no instalments in this test; otherwise the tab would be
    // empty and the button disabled.
    addTitulo(3315, {{QStringLiteral("sequencial_nota_entrada"), QStringLiteral("9301")},
                     {QStringLiteral("origem"), QStringLiteral("'M'")}});
    // The insert names no columns, so the values depend on the table's column order and a new
    // column in between would break it. convert_to turns the text into the bytes stored as the
    // file's content.
    exec(QStringLiteral("INSERT INTO talmo_mat.nota_entrada_anexos VALUES (9315, 9301, 'XML', 'nota.xml',"
                        " convert_to('x', 'UTF8'))"));
    auto w = registroAberto();
    noTitulo(*w, 3315, [&](TF_Titulo_Pagar_Detalhe& e) {
        QStringList nomes;
        session->modal.once(QStringLiteral("TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada"), [&](ui::Form& f) {
            auto& j = dynamic_cast<finance::TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada&>(f);
            for (j.Q_NotaEntradaAnexos->first(); !j.Q_NotaEntradaAnexos->eof(); j.Q_NotaEntradaAnexos->next())
                nomes << j.Q_NotaEntradaAnexos->fieldByName(QStringLiteral("NOME_ARQUIVO")).asString();
            j.close();
        });
        ui::testing::selectPage(e.tsNotaEntrada);
        // The button is enabled only with an invoice row, so this stops before clicking a disabled
        // button, which would leave the window's handler unused.
        ASSERT_TRUE(e.B_AnexosNotaEntrada->enabled());
        ui::testing::click(e.B_AnexosNotaEntrada);
        EXPECT_EQ(session->modal.pending(), 0);
        EXPECT_EQ(nomes, QStringList{QStringLiteral("nota.xml")});
    });
    // limpa does not cover the attachments, so the row is removed here, before TearDown deletes
    // the invoice it belongs to.
    exec(QStringLiteral("DELETE FROM talmo_mat.nota_entrada_anexos WHERE id_nota_entrada_anexos = 9315"));
}
