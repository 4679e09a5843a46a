// The payable-title list: the status blocks, the search by field, operator and case, whose titles a user
// sees, the computed columns, the window's buttons and rights, the grid's look and the listing.
#include "frame/print/tf_preview.h"
#include "frame/routines/conversion_error.h"
#include "platform/db/decimal.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/report/document.h"
#include "platform/report/document_output.h"
#include "platform/report/report.h"
#include "platform/ui/application.h"
#include "platform/ui/check_box.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/grid_cell_picture.h"
#include "platform/ui/edit.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/radio_button.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/finance/payable/titulo_pagar_fixture.h"
#include "tests/support/test_database.h"
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QTableView>

namespace {

using finance::TF_Titulo_Pagar;

// Builds on the shared payable fixture with two shorthands, so that the tests state only the
// titles they need and the keys they expect back. The tests keep one window and reopen its list,
// comparing keys as a set where order is beside the point and as a list where the exact rows
// matter.
class TituloPagarListaTest : public TitulosPagarTest {
protected:
    // This zero-argument function hides the base class's function of the same name, so the call
    // inside has to be qualified; unqualified, lookup would stop here and the two-argument call
    // would not compile.
    static void addQuatroSituacoes() { TitulosTest::addQuatroSituacoes(addTitulo, QStringLiteral("valor_pago")); }

    // The search as the user runs it, every status ticked, "PagFor" not.
    static void pesquisa(TF_Titulo_Pagar& w, int campo, const QString& operador, int caixa, const QString& texto)
    {
        // The field, operator, case and text must be in place before the search is run, because
        // B_PesquisaClick takes no arguments and works from the window's controls.
        preenchePesquisa(w, campo, operador, caixa, texto);
        // Cleared before the search starts; otherwise the list would narrow to titles with an
        // electronic payment still awaiting its return.
        w.CheckBox4->setChecked(false);
        w.B_PesquisaClick();
    }
};

} // namespace

TEST_F(TituloPagarListaTest, TheStatusBoxesChooseTheBlocksAndAKeyListsThatTitleAlone)
{
    addQuatroSituacoes();
    auto w = registro();
    // The three flags are not a plain union of blocks. N,S,N lists 23 and 24 and N,N,S lists 22,
    // yet N,S,S lists 22 and 23 without 24. With no flag set the result is the same as with all
    // three: the full four titles.
    const struct {
        const char *a, *l, *v;
        QSet<qint64> esperado;
    } casos[] = {
        {"S", "N", "N", {21}},         {"S", "S", "N", {21, 23, 24}}, {"S", "N", "S", {21, 22}},
        {"N", "S", "N", {23, 24}},     {"N", "S", "S", {22, 23}},     {"N", "N", "S", {22}},
        {"S", "S", "S", {21, 22, 23, 24}}, {"N", "N", "N", {21, 22, 23, 24}},
    };
    for (const auto& c : casos) {
        // The company comes first and the key second; 0 in both leaves the choice of titles to the
        // flags.
        abre(*w, 0, 0, c.a, c.l, c.v);
        EXPECT_EQ(chaveSet(*w), c.esperado) << c.a << c.l << c.v;
    }
    // A key lists its title whatever the boxes say; a company lists its own.
    abre(*w, 0, 23, "S", "N", "N");
    // The same flags S,N,N gave only 21 in the table above, so getting 23 shows that the key
    // overrides them.
    EXPECT_EQ(chaves(*w), QList<qint64>({23}));
    // Added after the loop, because the expected sets there are written for the four titles alone.
    addTitulo(25, {{QStringLiteral("codigo_empresa"), QStringLiteral("2")}});
    abre(*w, 2, 0, "S", "S", "S");
    EXPECT_EQ(chaves(*w), QList<qint64>({25}));
}

TEST_F(TituloPagarListaTest, TheSearchComparesEachFieldWithItsOperatorAndBindsTheText)
{
    // The map's values go into the SQL as written, which is why text carries its own single quotes
    // while numbers and expressions do not. Title 31 has the smallest value of the three, 80.00,
    // and alone has a number given by the bank.
    addTitulo(31, {{QStringLiteral("numero_titulo"), QStringLiteral("'NF-123/A'")},
                   {QStringLiteral("valor"), QStringLiteral("80.00")},
                   {QStringLiteral("numero_titulo_banco"), QStringLiteral("'BB-77'")}});
    // Differs from 31 in each searched respect: a lower-case number, a value of 150.00, another
    // supplier and species, and a due date 40 days ahead, beyond the 20 days used in the search
    // below.
    addTitulo(32, {{QStringLiteral("numero_titulo"), QStringLiteral("'nf-9'")},
                   {QStringLiteral("valor"), QStringLiteral("150.00")},
                   {QStringLiteral("codigo_fornecedor"), QString::number(pag::kFavorecido)},
                   {QStringLiteral("sequencial_especie_titulo"), QString::number(pag::kEspecieTit)},
                   {QStringLiteral("data_vencimento"), QStringLiteral("current_date + 40")}});
    // The doubled quote is SQL escaping, so the stored number is O'R%1. The value is left at the
    // fixture's default of 100.00, which makes this title the boundary for the searches on 100,
    // and the settlement date lies two days back.
    addTitulo(33, {{QStringLiteral("numero_titulo"), QStringLiteral("'O''R%1'")},
                   {QStringLiteral("data_baixa"), QStringLiteral("current_date - 2")}});
    // The sale orders of 31's purchase invoice, straight and through the invoice's instalments for 32.
    exec(QStringLiteral(R"SQL(
INSERT INTO talmo_mat.nota_entrada (sequencial_nota_entrada, nota_entrada) VALUES (901, 901), (902, 902)
  ON CONFLICT DO NOTHING;
INSERT INTO talmo_ven.ordem_venda (id_ordem_venda, numero_ordem_venda, numero_referencia_frigorifico, numero_referencia_cliente)
VALUES (4401, 4401, 'FRIG-1', 'CLI-1'), (4402, 4402, 'FRIG-2', 'CLI-2') ON CONFLICT DO NOTHING;
INSERT INTO talmo_ven.invoice (id_invoice, numero_invoice, id_ordem_venda) VALUES (5501, 'INV-1', 4401), (5502, 'INV-2', 4402)
  ON CONFLICT DO NOTHING;
DELETE FROM talmo_mat.nota_entrada_invoice;
INSERT INTO talmo_mat.nota_entrada_invoice (sequencial_nota_entrada, id_invoice) VALUES (901, 5501), (902, 5502), (902, 5501);
UPDATE talmo_fin.titulo_pagar SET sequencial_nota_entrada = 901 WHERE sequencial_titulo_pagar = 31;
INSERT INTO talmo_mat.vencimentos_nota (sequencial_vencimento, sequencial_titulo_pagar, sequencial_nota_entrada)
VALUES (9901, 32, 902);
)SQL"));
    auto w = registro();
    // Case 0 upper-cases the typed text, 1 lower-cases it and 2 leaves it alone, while the stored
    // number keeps its own case. That is why "nf" finds NF-123/A under case 0 but not nf-9. Of the
    // sale order rows, "frig-1" with Contendo finds 31 and 32, but "=" with "cli-1" finds only 31,
    // although CLI-1 is also one of the two references behind 32.
    const struct {
        int campo;
        const char* operador;
        int caixa;
        QString texto;
        QSet<qint64> esperado;
    } casos[] = {
        {0, "Contendo", 0, "12", {31}},
        {0, "Iniciado", 0, "nf", {31}},        // upper-cased: "NF%"
        {0, "Iniciado", 1, "NF", {32}},        // lower-cased: "nf%"
        {0, "Iniciado", 2, "nf-9", {32}},      // as typed
        {0, "Finalizado", 0, "/a", {31}},
        {0, "=", 0, "o'r%1", {33}},            // a quote and a "%" stay text
        {0, "Contendo", 0, "%", {31, 32, 33}}, // the bound "%" matches anything, quote no error
        {1, ">=", 0, "32", {32, 33}},
        {2, "=", 0, "tit", {32}},
        {3, "Iniciado", 0, "bb", {31}},
        {4, "Contendo", 0, "beta", {32}},
        {5, "=", 0, "alfa", {31, 33}},
        {6, "=", 0, tests::serverToday().toString(QStringLiteral("dd/MM/yyyy")), {31, 32, 33}},
        {7, ">", 0, tests::serverToday().addDays(20).toString(QStringLiteral("dd/MM/yyyy")), {32}},
        {8, "<", 0, tests::serverToday().toString(QStringLiteral("dd/MM/yyyy")), {33}},
        {9, "<=", 0, "100", {31, 33}},
        {9, "<>", 0, "100", {31, 32}},
        {10, "=", 0, "5004", {32}},
        {11, "Contendo", 0, "4402", {32}},
        {12, "Contendo", 0, "frig-1", {31, 32}},
        {13, "=", 0, "cli-1", {31}},
    };
    for (const auto& c : casos) {
        // The date texts in the table come from the server's today, since the titles are dated
        // with the database's current_date; the client's clock could be on another day.
        pesquisa(*w, c.campo, QString::fromUtf8(c.operador), c.caixa, c.texto);
        EXPECT_EQ(chaveSet(*w), c.esperado) << c.campo << " " << c.operador << " " << c.texto.toStdString();
    }
    // A company picked afterwards reopens the list on the same text and operator.
    pesquisa(*w, 9, QStringLiteral("<="), 0, QStringLiteral("100"));
    w->Combo_Empresa->setKeyValue(qint64(1));
    // Setting the key does not stand for the user's choice by itself here, so the close-up handler
    // is called directly. The titles all belong to company 1, so the set must stay as the value
    // search left it.
    w->Combo_EmpresaCloseUp();
    EXPECT_EQ(chaveSet(*w), (QSet<qint64>{31, 33}));
    // Closing the combo again on the same company must leave the search conditions standing and
    // not drop or double them.
    w->Combo_EmpresaCloseUp();
    EXPECT_EQ(chaveSet(*w), (QSet<qint64>{31, 33}));
    // Back to 0, so that the search by key below is not tied to company 1.
    w->Combo_Empresa->setKeyValue(qint64(0));
    // The lists of the sale orders of a title, joined with commas.
    pesquisa(*w, 1, QStringLiteral("="), 0, QStringLiteral("32"));
    // Title 32 reaches purchase invoice 902 through its instalment, and 902 is linked to invoices
    // 5502 and then 5501, that is to orders 4402 and 4401. The joined text is nevertheless in
    // ascending order.
    EXPECT_EQ(w->Q_TituloPagar->fieldByName(QStringLiteral("NUMERO_ORDEM_VENDA")).asString(), QStringLiteral("4401,4402"));
    // The operators each field offers.
    const QStringList comparacao{"=", "<", "<=", ">", ">=", "<>"};
    for (int campo = 0; campo < 14; ++campo) {
        // Index 1 is the title's key, 6 to 8 are dates and 9 is the value. These five offer the
        // six comparisons only; the other nine fields put the three text operators in front of
        // them, nine in all.
        const bool numerico = campo == 1 || (campo >= 6 && campo <= 9);
        EXPECT_EQ(finance::OperadoresCampoPagar(campo),
                  numerico ? comparacao : QStringList({"Contendo", "Iniciado", "Finalizado"}) + comparacao)
            << campo;
    }
    // Ties the index to its label: the row with field 10 in the table above relies on this
    // position, so inserting a field earlier in the list would shift the searches silently.
    EXPECT_EQ(finance::CamposPesquisaPagar().value(10), QStringLiteral("Código Fornecedor"));
    // Every search starts from the list's text: the typed values never reach it.
    EXPECT_FALSE(w->Q_TituloPagar->sqlText().contains(QStringLiteral("O'R")));
    // The base text must be unchanged after all the searches above. A search that added its
    // conditions to this member would carry them into the next one.
    EXPECT_EQ(w->sql_titulo_pagar, finance::sqlTituloPagar().join(QLatin1Char('\n')));
}

TEST_F(TituloPagarListaTest, ATextThatIsNoNumberOrDateStopsTheSearchWithTheListClosed)
{
    addTitulo(41);
    auto w = registro();
    // One bad text for each kind of conversion: a word for the whole-number key, two commas in a
    // decimal value, and a well-formed date that does not exist, as February has no 31st.
    for (const auto& [campo, texto] : {std::pair{1, "quarenta"}, std::pair{9, "1,2,3"}, std::pair{7, "31/02/2026"}}) {
        // A valid blank search opens the list first. Without it the query could be closed from the
        // start, and finding it closed after the failure would prove nothing.
        pesquisa(*w, 0, QStringLiteral("Contendo"), 0, QString());
        ASSERT_TRUE(w->Q_TituloPagar->active());
        w->ComboBox1->setItemIndex(campo);
        w->ComboBox1Change();
        w->Word_Search->setText(QString::fromUtf8(texto));
        // The handler is called directly, so the exception reaches the test instead of passing
        // through an event handler.
        EXPECT_THROW(w->B_PesquisaClick(), frame::ConversionError) << texto;
        EXPECT_FALSE(w->Q_TituloPagar->active()) << texto;
        // Qt keeps override cursors on an application-wide stack and returns null when it is
        // empty. A wait cursor set by the search must therefore also be released when the
        // exception leaves it.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << texto;
    }
    // The same window must recover from the three failures: a valid key typed next opens the list
    // again.
    w->Word_Search->setText(QStringLiteral("41"));
    w->ComboBox1->setItemIndex(1);
    w->ComboBox1Change();
    w->B_PesquisaClick();
    EXPECT_EQ(chaves(*w), QList<qint64>({41}));
}

TEST_F(TituloPagarListaTest, AUserSeesHisOwnTitlesUnlessAllowedAndOnlyHisSpeciesAndCompanies)
{
    addTitulo(51);
    addTitulo(52, {{QStringLiteral("usuario_criacao"), QStringLiteral("'OUTRO_USUARIO'")}});
    addTitulo(53, {{QStringLiteral("sequencial_especie_titulo"), QString::number(pag::kEspecieNf)}});
    addTitulo(54, {{QStringLiteral("codigo_empresa_local"), QStringLiteral("3")}}); // place of payment not permitted
    addTitulo(55, {{QStringLiteral("codigo_empresa"), QStringLiteral("3")}});
    // Only the species DUP is permitted, so 53 with the other species stays hidden. Together with
    // 54 and 55 it is missing from all three expected sets below, because the employee's flag
    // lifts only the limit to his own titles.
    permiteEspecies({QStringLiteral("DUP")});
    auto w = registro();
    const struct {
        // Spliced into the UPDATE as written, so "NULL" becomes a real SQL null. An unset right
        // counts as refused, just like 0.
        const char* visualizar;
        QSet<qint64> esperado;
    } casos[] = {{"1", {51, 52}}, {"0", {51}}, {"NULL", {51}}};
    for (const auto& c : casos) {
        exec(QStringLiteral("UPDATE talmo_rh.funcionario SET visualizar_titulo_pagar = %1 WHERE codigo_funcionario = 990101")
                 .arg(QLatin1String(c.visualizar)));
        // The window is not rebuilt between the cases, so the right has to be read afresh when the
        // list opens; a value cached at creation would fail the second case.
        abre(*w, 0, 0, "S", "S", "S");
        EXPECT_EQ(chaveSet(*w), c.esperado) << c.visualizar;
    }
    // The names kept in upper case (as the demo and older rows keep them) are the same login.
    exec(QStringLiteral("UPDATE talmo_rh.funcionario SET username = upper(session_user), visualizar_titulo_pagar = 0"
                        " WHERE codigo_funcionario = 990101;"
                        "UPDATE talmo_fin.titulo_pagar SET usuario_criacao = upper(session_user) WHERE sequencial_titulo_pagar = 51"));
    abre(*w, 0, 0, "S", "S", "S");
    EXPECT_EQ(chaveSet(*w), QSet<qint64>({51}));
    exec(QStringLiteral("UPDATE talmo_rh.funcionario SET visualizar_titulo_pagar = 1 WHERE codigo_funcionario = 990101"));
    // The login still stands in upper case here, so this also checks that the direct query of the
    // right ignores case, not just the list's filter.
    EXPECT_FALSE(TF_Titulo_Pagar::SomenteTitulosProprios());
    // No employee row: only his own.
    exec(QStringLiteral("UPDATE talmo_rh.funcionario SET username = 'NINGUEM' WHERE codigo_funcionario = 990101"));
    // Asked while no employee row matches the login, and checked only after the row has its name
    // back.
    const bool proprios = TF_Titulo_Pagar::SomenteTitulosProprios();
    exec(QStringLiteral("UPDATE talmo_rh.funcionario SET username = session_user WHERE codigo_funcionario = 990101"));
    EXPECT_TRUE(proprios);
}

TEST_F(TituloPagarListaTest, TheComputedColumnsShowValuesApprovalPaymentsAndTheFavouredAccount)
{
    // The fixture's value of 100.00 stands, and the due date four days ago is what makes the fine
    // and the daily interest count.
    addTitulo(61, {{QStringLiteral("data_vencimento"), QStringLiteral("current_date - 4")},
                   {QStringLiteral("multa"), QStringLiteral("2.00")},
                   {QStringLiteral("mora_diaria"), QStringLiteral("0.50")},
                   {QStringLiteral("abatimento"), QStringLiteral("10.00")},
                   {QStringLiteral("valor_pago"), QStringLiteral("30.00")},
                   {QStringLiteral("situacao_aprovacao"), QStringLiteral("'A'")},
                   {QStringLiteral("tipo_desconto"), QStringLiteral("'V'")},
                   {QStringLiteral("codigo_favorecido"), QString::number(pag::kFavorecido)},
                   {QStringLiteral("id_conta_corrente_entidade"), QString::number(pag::kContaFavorecido)}});
    // The amounts of this title are in dollars, the 4.00 paid included. It names a customer, whose
    // name must then appear in the supplier column.
    addTitulo(62, {{QStringLiteral("codigo_indice"), QString::number(fin::kIndiceDolar)},
                   {QStringLiteral("valor"), QStringLiteral("10.00")},
                   {QStringLiteral("valor_pago"), QStringLiteral("4.00")},
                   {QStringLiteral("codigo_cliente"), QString::number(fin::kCliente)}});
    // The rows are chosen in contrasting pairs. 61 has two different payment methods and two
    // documents, which collapse into a word for "various"; 62 has the same method twice and one
    // document, which are shown as they are. The null return marks 61 as waiting, the '00' marks
    // 62 as answered.
    exec(QStringLiteral(R"SQL(
INSERT INTO talmo_fin.titulo_pagar_aprovacao (sequencial_titulo_pagar, tipo, usuario, data) VALUES
  (61, 'V', 'VISTADOR1', TIMESTAMP '2026-01-02 10:00:00'), (61, 'V', 'VISTADOR2', TIMESTAMP '2026-01-03 11:30:00'),
  (61, 'A', 'APROVADOR', TIMESTAMP '2026-01-04 09:15:05');
INSERT INTO talmo_fin.item_pagamento_eletronico (sequencial_titulo_pagar, linha, retorno) VALUES (61, 1, NULL), (62, 1, '00');
INSERT INTO talmo_fin.titulo_pagar_modalidade (id_titulo_pagar_modalidade, sequencial_titulo_pagar, descricao_modalidade)
VALUES (1, 61, 'TED'), (2, 61, 'PIX'), (3, 62, 'BOLETO'), (4, 62, 'BOLETO');
INSERT INTO talmo_fin.movimento_bancario (sequencial_movimento, sequencial_conta_corrente, especie, documento)
VALUES (1, NULL, 'CH', '1001'), (2, NULL, 'CH', '1002');
INSERT INTO talmo_fin.pagamento_titulo (sequencial_titulo_pagar, linha, sequencial_movimento, valor) VALUES
  (61, 1, 1, 10), (61, 2, 2, 20), (62, 1, 1, 4);
)SQL"));
    auto w = registro();
    abre(*w, 0, 0, "S", "S", "S");
    db::Query& t = *w->Q_TituloPagar;
    // The checks that follow read the current record, so a failed locate has to stop the test
    // rather than compare another title's columns.
    ASSERT_TRUE(t.locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), 61));
    const auto texto = [&t](const char* c) { return t.fieldByName(QLatin1String(c)).asString(); };
    // Open 100 - 10 - 30 = 60; updated with the fine and four days of 0.50.
    EXPECT_EQ(t.fieldByName(QStringLiteral("VALOR_ABERTO")).asDecimal(), db::Decimal::fromUnits(6000, 2));
    // 60.00 open + 2.00 fine + 4 days x 0.50 = 64.00, written as 6400 units with two decimal
    // places.
    EXPECT_EQ(t.fieldByName(QStringLiteral("VALOR_ATUALIZADO")).asDecimal(), db::Decimal::fromUnits(6400, 2));
    EXPECT_EQ(t.fieldByName(QStringLiteral("VALOR_LIQUIDO")).asDecimal(), db::Decimal::fromUnits(6400, 2));
    EXPECT_EQ(texto("SITUACAO"), QStringLiteral("Aprovado"));
    // The later of the two visas wins: 3 January over 2 January.
    EXPECT_EQ(texto("USUARIO_VISTO"), QStringLiteral("VISTADOR2"));
    EXPECT_EQ(texto("DATA_VISTO"), QStringLiteral("03/01/2026 11:30:00"));
    EXPECT_EQ(texto("USUARIO_APROVACAO"), QStringLiteral("APROVADOR"));
    // A count and not a yes or no: two visas here, one approval in the next column.
    EXPECT_EQ(t.fieldByName(QStringLiteral("EXISTE_VISTO")).asInteger(), 2);
    EXPECT_EQ(t.fieldByName(QStringLiteral("EXISTE_APROVACAO")).asInteger(), 1);
    // 1 means that an electronic payment is still without its return; title 62, whose return is
    // filled in, gives 0 below.
    EXPECT_EQ(t.fieldByName(QStringLiteral("RETORNO")).asInteger(), 1);
    EXPECT_EQ(texto("DESC_TIPO_DESCONTO"), QStringLiteral("$"));
    EXPECT_EQ(texto("DESCRICAO_MODALIDADE_PAGAMENTO"), QStringLiteral("DIVERSAS"));
    EXPECT_EQ(texto("DOCUMENTO_PAGAMENTO"), QStringLiteral("DIVERSOS"));
    // Both bank movements were inserted without a current account, so there is no bank to name and
    // the column reads 0.
    EXPECT_EQ(texto("CODIGO_BANCO_PAGAMENTO"), QStringLiteral("0"));
    EXPECT_EQ(texto("RAZAO_FAVORECIDO"), QStringLiteral("POSTO BETA S/A"));
    EXPECT_EQ(texto("BANCO_FAV"), QStringLiteral("341-ITAU"));
    EXPECT_EQ(texto("CODIGO_AGENCIA_FAV"), QStringLiteral("4321-0")); // the digit from the supplier's record
    EXPECT_EQ(texto("CONTA_CORRENTE_FAV"), QStringLiteral("55443-2"));
    EXPECT_EQ(texto("CGC_FAVORECIDO"), QStringLiteral("22.222.222/0001-00"));
    EXPECT_EQ(texto("RAZAO_SOCIAL_FORNECEDOR"), QStringLiteral("TRANSPORTES ALFA LTDA"));
    EXPECT_EQ(texto("CIFRA"), QStringLiteral("R$"));
    // The dollar title: its rate of today, the customer's name; an electronic payment with its return.
    ASSERT_TRUE(t.locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), 62));
    EXPECT_EQ(t.fieldByName(QStringLiteral("COTACAO_HOJE")).asDecimal(), db::Decimal::fromUnits(5, 0));
    // the day's rate with the decimal comma ("5.000" would read as five thousand)
    EXPECT_TRUE(texto("COTACAO_DIA").endsWith(QStringLiteral(" - 5,000"))) << texto("COTACAO_DIA").toStdString();
    // 10.00 dollars at the rate of 5 make 50 in local currency.
    EXPECT_EQ(t.fieldByName(QStringLiteral("VALOR_TITULO")).asDecimal(), db::Decimal::fromUnits(50, 0));
    // The payment is deducted before converting: 10 - 4 = 6 dollars, times 5 is 30. The dollar
    // column that follows keeps the 6.
    EXPECT_EQ(t.fieldByName(QStringLiteral("VALOR_ATUALIZADO")).asDecimal(), db::Decimal::fromUnits(30, 0));
    EXPECT_EQ(t.fieldByName(QStringLiteral("VALOR_ATUALIZADO_DOLAR")).asDecimal(), db::Decimal::fromUnits(6, 0));
    EXPECT_EQ(texto("RAZAO_SOCIAL_FORNECEDOR"), QStringLiteral("FRIGORIFICO BOA CARNE S/A"));
    EXPECT_EQ(t.fieldByName(QStringLiteral("RETORNO")).asInteger(), 0);
    EXPECT_EQ(texto("DESCRICAO_MODALIDADE_PAGAMENTO"), QStringLiteral("BOLETO"));
    EXPECT_EQ(texto("DOCUMENTO_PAGAMENTO"), QStringLiteral("(CH) 1001"));
    // "PagFor": open titles with an electronic payment awaiting its return.
    abre(*w, 0, 0, "S", "N", "S", 1);
    // 62 is open and has an electronic payment too, but its return has arrived, which leaves 61
    // alone.
    EXPECT_EQ(chaves(*w), QList<qint64>({61}));
}

TEST_F(TituloPagarListaTest, ShownTheRegisterFollowsTheRightsTheReceiptSwitchAndTheApprovalLock)
{
    addTitulo(71);
    addTitulo(72);
    exec(QStringLiteral("INSERT INTO talmo_fin.titulo_pagar_aprovacao (sequencial_titulo_pagar, tipo, usuario, data)"
                        " VALUES (72, 'A', 'APROVADOR', localtimestamp)"));
    // The switch is written before the window is created, and each value gets a window of its own.
    for (int recibo : {0, 1}) {
        exec(QStringLiteral("UPDATE talmo.config_talmo SET recibo_titulo_pagar = %1").arg(recibo));
        auto w = registro();
        ui::testing::activate(*w);
        EXPECT_EQ(w->B_Recibo->visible(), recibo == 1);
        EXPECT_EQ(w->v_origem, QStringLiteral("T"));
        EXPECT_EQ(w->utiliza_devolucao, 0);
        EXPECT_EQ(w->caption(), QStringLiteral("Título a Pagar"));
        // Without the editor "&Novo" and "&Altera" say so.
        session->dialogs.answer(ui::mrOk, QStringLiteral("Operação ainda não disponível: Título a Pagar (editor)."));
        // The answer is queued before the click because the message is modal. An empty queue
        // afterwards proves that the message was really shown.
        w->B_Novo->click();
        EXPECT_EQ(session->dialogs.pending(), 0);
    }
    exec(QStringLiteral("UPDATE talmo_rh.funcionario SET no_insert = 1, no_update = 1 WHERE codigo_funcionario = 990101"));
    {
        auto w = registro();
        ui::testing::activate(*w);
        // Losing the right to insert disables the button, while losing the right to change only
        // turns the other one into a viewer.
        EXPECT_FALSE(w->B_Novo->enabled());
        EXPECT_EQ(w->B_Altera->caption(), QStringLiteral("&Visualiza"));
    }
    // Restored before the editor cases, which would otherwise be decided by the missing right to
    // change and not by the approval.
    exec(QStringLiteral("UPDATE talmo_rh.funcionario SET no_insert = 0, no_update = 0 WHERE codigo_funcionario = 990101"));
    // An approved title opens for change only where the company allows it.
    for (int altera : {0, 1}) {
        exec(QStringLiteral("UPDATE talmo_fin.parametros SET altera_titulo_pagar = %1 WHERE codigo_empresa = 1").arg(altera));
        // Declared before the window that receives its address; locals are destroyed in reverse
        // order, so the editor outlives the window.
        EditorDeTeste editor;
        auto w = registro(&editor);
        abre(*w, 0, 0, "S", "S", "S");
        for (qint64 chave : {71, 72}) {
            ASSERT_TRUE(w->Q_TituloPagar->locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), chave));
            // Emptied for each title so that front() is the first call made for this one and not a
            // leftover of the previous.
            editor.chamadas.clear();
            w->B_AlteraClick();
            // Title 71 has no approval and can be changed under both settings. Of the four
            // combinations only 72 with the setting at 0 opens for viewing.
            const bool altera_ = chave == 71 || altera == 1;
            ASSERT_FALSE(editor.chamadas.isEmpty());
            EXPECT_EQ(editor.chamadas.front(), altera_ ? QStringLiteral("AlteraRegistro") : QStringLiteral("MostraRegistro"))
                << altera << " " << chave;
            EXPECT_EQ(editor.ativa, altera_);
            // The totals are reopened for the title's key in both modes, after a mere viewing as
            // well.
            EXPECT_TRUE(editor.chamadas.contains(QStringLiteral("reabreTotal %1").arg(chave)));
            if (altera_)
                EXPECT_TRUE(w->Log_Talmo.startsWith(QStringLiteral("Chave: %1; Emissao: ").arg(chave)));
        }
    }
}

TEST_F(TituloPagarListaTest, PagForTicksTheStatusBoxesAndTheGridShowsColoursAndMarks)
{
    addQuatroSituacoes();
    // The return column is left out and so stays null, which is what makes 22 a payment awaiting
    // its return.
    exec(QStringLiteral("INSERT INTO talmo_fin.item_pagamento_eletronico (sequencial_titulo_pagar, linha) VALUES (22, 1)"));
    auto w = registro();
    ui::testing::activate(*w);
    // Merely showing the window runs a first listing with the open titles only.
    EXPECT_EQ(chaveSet(*w), (QSet<qint64>{21}));
    // A simulated click and not setChecked, because the test is about what the user's click does
    // to the other boxes.
    ui::testing::click(w->CheckBox4);
    EXPECT_TRUE(w->CheckBox1->checked());
    EXPECT_TRUE(w->CheckBox3->checked());
    EXPECT_FALSE(w->CheckBox2->checked());
    ui::testing::click(w->B_Pesquisa);
    EXPECT_EQ(chaves(*w), QList<qint64>({22}));
    // Ticking the settled box contradicts "PagFor", which clears itself. The other two boxes stay
    // ticked, so the next search has all three blocks and lists the four titles.
    ui::testing::click(w->CheckBox2);
    EXPECT_FALSE(w->CheckBox4->checked());
    ui::testing::click(w->B_Pesquisa);
    EXPECT_EQ(chaveSet(*w), (QSet<qint64>{21, 22, 23, 24}));
    // Red for the open overdue title, blue for the open one, the style's colour for the settled ones; the mark
    // of a payment awaiting its return on 22.
    w->DBGrid1->clearSelection();
    for (int r = 0; r < w->DBGrid1->rowCount(); ++r) {
        const qint64 chave = w->DBGrid1->rowValue(r, QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).toLongLong();
        const ui::CellDraw cell = w->DBGrid1->cellStyle(r, w->DBGrid1->column(3));
        // A selected cell is drawn in the selection's colours, so it says nothing about the status
        // colour; the current title is checked separately below.
        if (cell.selected)
            continue;
        // A default QColor is invalid and means that the grid sets no colour of its own, as
        // expected for 23 and 24.
        const QColor esperado = chave == 22 ? QColor(Qt::red) : chave == 21 ? QColor(Qt::blue) : QColor();
        EXPECT_EQ(cell.textColor, esperado) << chave;
        const ui::CellPicture marca = ui::cellPicture(*w->DBGrid1, r, w->ColunaPagFor);
        ASSERT_NE(marca.image, nullptr);
        // Addresses are compared, not pixels, so MarcaPagFor has to hand out the same image object
        // on every call for the same state. Titles without a waiting payment get an image too, a
        // different one.
        EXPECT_EQ(marca.image, &TF_Titulo_Pagar::MarcaPagFor(chave == 22)) << chave;
        EXPECT_EQ(marca.at, QPoint(14, 2));
        EXPECT_EQ(ui::cellPicture(*w->DBGrid1, r, w->DBGrid1->column(3)).image, nullptr);
        // The column's text is suppressed, or it would be painted together with the mark.
        EXPECT_TRUE(w->DBGrid1->cellStyle(r, w->ColunaPagFor).text.isEmpty());
    }
    // The current title: white on navy in the focused grid (readable whatever the style paints), its status
    // colour on the style's background otherwise.
    ASSERT_TRUE(w->Q_TituloPagar->locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), 22));
    // recNo counts from 1 and the grid's rows from 0, so the first record is row 0.
    const int atual = w->Q_TituloPagar->recNo() - 1;
    ui::testing::focus(w->DBGrid1);
    ASSERT_TRUE(w->DBGrid1->focused());
    ui::CellDraw focado = w->DBGrid1->cellStyle(atual, w->DBGrid1->column(3));
    ASSERT_TRUE(focado.selected);
    EXPECT_EQ(focado.textColor, QColor(Qt::white));
    EXPECT_EQ(focado.background, QColor(0, 0, 128));
    ui::testing::focus(w->Word_Search);
    const ui::CellDraw semFoco = w->DBGrid1->cellStyle(atual, w->DBGrid1->column(3));
    EXPECT_EQ(semFoco.textColor, QColor(Qt::red));
    EXPECT_FALSE(semFoco.background.isValid());
    // A column title click sorts by it; the next search restores the list's order.
    ui::testing::click(w->B_Pesquisa);
    w->OnCliqueTitulo(w->DBGrid1->columnByField(QStringLiteral("VALOR_ATUALIZADO")));
    EXPECT_TRUE(w->Q_TituloPagar->sqlText().contains(QStringLiteral("VALOR_ATUALIZADO")));
    // The "PagFor" column goes back to its designed width after any mouse-up on the grid (40 pixels at the
    // least: the kit widens a column to its title).
    const int largura = w->ColunaPagFor->width();
    EXPECT_GE(largura, 40);
    // Stands in for the user dragging the column's edge; the check after it makes sure the width
    // really changed before the reset is tested.
    w->DBGrid1->table()->horizontalHeader()->resizeSection(w->ColunaPagFor->index(), largura + 50);
    EXPECT_EQ(w->ColunaPagFor->width(), largura + 50);
    QMouseEvent solta(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    // Qt delivers a header's mouse events to its viewport, so the release is sent there and not to
    // the header itself.
    QApplication::sendEvent(w->DBGrid1->table()->horizontalHeader()->viewport(), &solta);
    EXPECT_EQ(w->ColunaPagFor->width(), largura);
    const QString png = QDir::temp().filePath(QStringLiteral("titulos_a_pagar.png"));
    const QImage imagem = ui::testing::grab(w.get(), png);
    EXPECT_FALSE(ui::testing::isBlank(imagem));
    QHash<QRgb, int> pixels;
    // Masking with 0xFFFFFF drops the alpha byte, so opaque red, 0xFFFF0000, is counted under
    // 0xFF0000.
    for (int y = 0; y < imagem.height(); ++y)
        for (int x = 0; x < imagem.width(); ++x)
            ++pixels[imagem.pixel(x, y) & 0xFFFFFF];
    // Looks for exact red and blue in the painted window, which shows that the status colours
    // reach the screen and not just the cell style. A colour that never occurs counts as 0.
    EXPECT_GT(pixels.value(0xFF0000), 20) << png.toStdString();
    EXPECT_GT(pixels.value(0x0000FF), 20) << png.toStdString();
}

TEST_F(TituloPagarListaTest, TheListingPrintsTheTitlesTheirTotalsAndTheStatusMarks)
{
    addQuatroSituacoes();
    auto w = registro();
    abre(*w, 0, 0, "S", "S", "S");
    // The marks are handed over separately from the query: the list was opened with all three
    // blocks, yet only two marks are set here. The caller has to keep them in step with the list.
    const bool marcas[4] = {true, false, true, false};
    auto relatorio = finance::RelatorioTitulosPagar(*w->Q_TituloPagar, marcas, QStringLiteral("<Todas>"), nullptr);
    const report::Document doc = relatorio->render();
    // Must stop the test on an empty document, since the first page is taken further down.
    ASSERT_GE(doc.pageCount(), 1);
    const QString texto = doc.texts().join(QLatin1Char('\n'));
    // The labels hold accented letters in UTF-8, hence the conversion before comparing. The totals
    // are expected with a decimal comma.
    for (const char* t : {"Listagem de Títulos a Pagar", "Abertos", "Liquidados", "Vencidos", "PagFor",
                          "Empresa: <Todas>", "Vr. Atualizado", "Vr.Pago", "Total", "400,00", "200,00", "P-23",
                          "Usuário: "})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t;
    const QString png = QDir::temp().filePath(QStringLiteral("listagem_titulos_a_pagar.png"));
    const QImage pagina = report::DocumentOutput::pageImage(doc.pages.front(), 96);
    pagina.save(png);
    EXPECT_FALSE(ui::testing::isBlank(pagina));
}

TEST_F(TituloPagarListaTest, AfterTheListingTheTitleTheUserWasOnIsCurrentAgain)
{
    addQuatroSituacoes();
    auto w = registro();
    abre(*w, 0, 0, "S", "S", "S");
    db::Query& t = *w->Q_TituloPagar;
    // Keeps the keys in their order, so that a listing that re-sorted or reopened the query
    // differently would be noticed at the end.
    const QList<qint64> antes = chaves(*w);
    ASSERT_TRUE(t.locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), 22));
    int paginas = 0;
    // Registered before the click, because the preview is modal: the click returns only once this
    // handler has closed the preview. If no preview opens, the page count stays 0 and the check
    // after the click fails.
    session->modal.once<frame::TF_Preview>([&](frame::TF_Preview& p) {
        paginas = p.document().pageCount();
        p.B_SairClick();
    });
    w->B_Print->click();
    EXPECT_GE(paginas, 1);
    EXPECT_EQ(t.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asInteger(), 22);
    // The listing runs over the same query the grid shows, so the grid must be attached to its
    // data source again afterwards, or the user would be left without rows.
    EXPECT_EQ(w->DBGrid1->dataSource(), w->DS_TituloPagar);
    EXPECT_EQ(t.state(), db::DatasetState::Browse);
    EXPECT_EQ(chaves(*w), antes);
}
