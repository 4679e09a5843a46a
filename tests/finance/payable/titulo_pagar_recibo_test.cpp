// The payment receipts of the payable register: the layout dispatch, the stops, the payee's texts and
// amounts as printed, the amount in words, the C/D payment lines and layout A's charges.
#include "finance/payable/tf_titulo_pagar.h"
#include "finance/payable/tf_titulo_pagar_data_pagamento.h"
#include "frame/print/tf_preview.h"
#include "frame/routines/text_routines.h"
#include "platform/db/query.h"
#include "platform/report/document.h"
#include "platform/report/document_output.h"
#include "platform/report/memo_item.h"
#include "platform/report/report.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/finance/payable/titulo_pagar_fixture.h"
#include "tests/support/test_database.h"
#include <QDir>

namespace {

using finance::TF_Titulo_Pagar;

// Both closing sentences end in a blank, and the tests compare whole texts through count and
// contains, so a changed or trimmed blank here makes the comparison fail even when the printed
// words look the same.
const QString kQuitacao = QStringLiteral("Por ser verdade, firmo o presente recibo, dando ampla, geral e irrevogável "
                                         "quitação, nada mais tendo a receber. ");
// Starts with the same words as kQuitacao but is a text of its own: because whole texts are
// compared, a receipt closing with the full quittance does not count as one closing with this
// sentence.
const QString kSemQuitacao = QStringLiteral("Por ser verdade, firmo o presente recibo. ");

// The day is written without a leading zero and the month through frame::NomeMes, so the 5th of
// month 3 of 2024 gives "5 de ", NomeMes(3) and " de 2024". Callers put the city in front, and its
// punctuation differs by layout.
QString porExtenso(const QDate& d)
{
    return QString::number(d.day()) + QStringLiteral(" de ") + frame::NomeMes(d.month()) + QStringLiteral(" de ")
         + QString::number(d.year());
}

// Drives the register through its receipt button and reads back what reached the preview. The two
// window handlers are registered once in SetUp; each call of recibo then resets what they leave in
// documento_ and what they take from prompt_.
class RecibosPagarTest : public TitulosPagarTest {
protected:
    // The order matters: the base comes first because the handlers are put on its session, and
    // both snapshots are read before the UPDATE statements below, otherwise TearDown would put the
    // test's own addresses back.
    void SetUp() override
    {
        TitulosPagarTest::SetUp();
        registraJanelas();
        // the company's and the customer's rows as the other tests know them, put back afterwards
        empresa_ = tests::queryValue(QStringLiteral(
            "SELECT row_to_json(e)::text FROM talmo_fis.empresa e WHERE codigo_empresa = 1"));
        // Kept although SetUp leaves the customer as it is: the customer payee test rewrites this
        // row, and TearDown puts it back after every test, whether or not it was changed.
        cliente_ = tests::queryValue(QStringLiteral(
            "SELECT row_to_json(c)::text FROM talmo_fin.cliente c WHERE codigo_cliente = 7001"));
        // Old payments and reversals go first, since the expected sums count what a title has been
        // paid. The settlement types are overwritten when they exist, so their descriptions match
        // the expected texts; agency, account and movement 931 are kept if already there. The
        // helper pagamento relies on movement 931 and on these types.
        exec(QStringLiteral(R"SQL(
DELETE FROM talmo_fin.pagamento_titulo; DELETE FROM talmo_fin.pagamento_fatura;
DELETE FROM talmo_fin.estorno_pagamento_titulo; DELETE FROM talmo_fin.estorno_pagamento;
INSERT INTO talmo_fin.tipo_baixa (codigo_tipo_baixa, descricao, tipo, pagar) VALUES
  ('R1', 'TED BANCARIA', 'B', 1), ('29', 'COMPENSACAO', 'C', 1), ('R9', 'FATURA', 'F', 1)
ON CONFLICT (codigo_tipo_baixa) DO UPDATE SET descricao = EXCLUDED.descricao, tipo = EXCLUDED.tipo, pagar = 1;
INSERT INTO talmo_fin.agencia (sequencial_agencia, codigo_banco, numero_agencia) VALUES (931, 341, '4321') ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.conta_corrente (sequencial_conta_corrente, codigo_empresa, codigo_banco, sequencial_agencia, numero_conta)
VALUES (931, 1, 341, 931, '55443-2') ON CONFLICT DO NOTHING;
INSERT INTO talmo_fin.movimento_bancario (sequencial_movimento, sequencial_conta_corrente, especie, documento)
VALUES (931, 931, 'TED', 'T-931') ON CONFLICT (sequencial_movimento) DO NOTHING;
UPDATE talmo_mat.fornecedor SET endereco = 'RUA DAS FLORES', numero = '10', cidade = 'CAMPO GRANDE', uf = 'MS',
  fone = '(67) 3333-0000' WHERE codigo_fornecedor = 5001;
UPDATE talmo_fis.empresa SET endereco = 'AV. AFONSO PENA', numero = '500', cidade = 'CAMPO GRANDE', cep = '79002-000',
  telefone = '(67) 3000-1000', inscricao_estadual = '28.123.456-7', tipo_pessoa = 'J' WHERE codigo_empresa = 1;
)SQL"));
    }
    // The restores run before the base's TearDown. The payment rows are left alone here, because
    // the next SetUp deletes them before it inserts anything.
    void TearDown() override
    {
        exec(QStringLiteral("UPDATE talmo.config_talmo SET imprime_recibo_pagar = NULL"));
        // The saved JSON goes into an SQL literal, so its single quotes are doubled first. The
        // columns named here are the seven that SetUp changes; a test that changes another column
        // of the company has to add it to both lists, in the same position.
        exec(QStringLiteral("UPDATE talmo_fis.empresa e SET (endereco, numero, cidade, cep, telefone, inscricao_estadual,"
                            " tipo_pessoa) = (SELECT r.endereco, r.numero, r.cidade, r.cep, r.telefone,"
                            " r.inscricao_estadual, r.tipo_pessoa FROM json_populate_record(NULL::talmo_fis.empresa,"
                            " '%1'::json) r) WHERE e.codigo_empresa = 1")
                 .arg(QString(empresa_).replace(QLatin1Char('\''), QStringLiteral("''"))));
        // Works like the company's restore, with the customer's own columns. The tax number is
        // among them, so a test may change it too without leaving it to the next one.
        exec(QStringLiteral("UPDATE talmo_fin.cliente c SET (endereco, numero, cidade, uf, tipo_pessoa, cgc) ="
                            " (SELECT r.endereco, r.numero, r.cidade, r.uf, r.tipo_pessoa, r.cgc"
                            " FROM json_populate_record(NULL::talmo_fin.cliente, '%1'::json) r) WHERE c.codigo_cliente = 7001")
                 .arg(QString(cliente_).replace(QLatin1Char('\''), QStringLiteral("''"))));
        TitulosPagarTest::TearDown();
    }
    // A payment of a title: value (net), days before today, settlement type.
    static void pagamento(qint64 titulo, int linha, const char* valor, int diasAtras = 0, const char* tipo = "R1",
                          const char* observacao = "NULL")
    {
        // The value marker stands three times, so value, gross and net are equal. The type is
        // quoted here but the observation is not: a caller passes NULL or a literal with its own
        // quotes, such as "'primeira parte'". Payments of one title take different line numbers.
        exec(QStringLiteral("INSERT INTO talmo_fin.pagamento_titulo (sequencial_titulo_pagar, linha, sequencial_movimento,"
                            " valor, data, moeda_pagamento, valor_bruto, valor_liquido, codigo_tipo_baixa, observacao,"
                            " data_criacao) VALUES (%1, %2, 931, %3, current_date - %4, %5, %3, %3, '%6', %7,"
                            " localtimestamp(0))")
                 .arg(titulo)
                 .arg(linha)
                 .arg(QLatin1String(valor))
                 .arg(diasAtras)
                 .arg(fin::kIndiceReal)
                 .arg(QLatin1String(tipo))
                 .arg(QLatin1String(observacao)));
    }
    // A null pointer stores SQL NULL, another name goes in quotes. The tests call this with the
    // register already open and expect the next click to follow it, so the setting has to be read
    // at the click and not when the window is created.
    static void layout(const char* nome)
    {
        exec(QStringLiteral("UPDATE talmo.config_talmo SET imprime_recibo_pagar = %1")
                 .arg(nome ? QStringLiteral("'%1'").arg(QLatin1String(nome)) : QStringLiteral("NULL")));
    }
    // Selects the rows of the keys in the grid, the first one current.
    static void seleciona(TF_Titulo_Pagar& w, const QList<qint64>& chaves)
    {
        // Rows are taken in the grid's order, not in the order of the keys: with {901, 902} the
        // current row is whichever of the two the list shows first. Keys that are not in the list
        // are passed over silently.
        ui::DBGrid& g = *w.DBGrid1;
        g.clearSelection();
        bool primeira = true;
        for (int row = 0; row < g.rowCount(); ++row) {
            if (!chaves.contains(g.rowValue(row, QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).toLongLong()))
                continue;
            // The receipt button refuses a current row that is outside the selection, so the focus
            // goes to the first row that is about to be selected.
            if (primeira)
                g.setFocusedRow(row);
            // The first row is selected with false, which replaces the selection, and the later
            // ones with true, which adds to it. Passing false throughout would leave just the last
            // key selected.
            g.selectRow(row, !primeira);
            primeira = false;
        }
    }
    // "&Recibo" on the keys; the prompt (C, D) answered by the handler, or OK as it stands. The preview's
    // pages, none when it did not show.
    report::Document recibo(TF_Titulo_Pagar& w, const QList<qint64>& chaves,
                            std::function<void(finance::TF_Titulo_Pagar_DataPagamento&)> prompt = {})
    {
        // What an earlier click left is cleared between the selection and the click. Without the
        // empty document, a click that stops at a message would hand back the previous preview's
        // pages, and the tests of the stops could not tell the difference.
        seleciona(w, chaves);
        documento_ = {};
        // An empty function is stored as well, so an answer given to an earlier prompt does not
        // carry over; the window handler then clicks OK on the date the prompt proposes.
        prompt_ = std::move(prompt);
        w.B_ReciboClick();
        return documento_;
    }
    // The handlers capture this fixture and run inside the click, while the window is shown
    // modally. Each has to close its window itself, as no user is there to do it.
    void registraJanelas()
    {
        session->modal.on(QStringLiteral("TF_Preview"), [this](ui::Form& f) {
            auto& p = dynamic_cast<frame::TF_Preview&>(f);
            // The pages are copied into the fixture before the exit click, so they no longer
            // depend on the preview window once recibo returns them.
            documento_ = p.document();
            p.B_SairClick();
        });
        session->modal.on(QStringLiteral("TF_Titulo_Pagar_DataPagamento"), [this](ui::Form& f) {
            // The cast is to a reference, so a window of another class registered under this name
            // throws std::bad_cast instead of going on with a null pointer.
            auto& d = dynamic_cast<finance::TF_Titulo_Pagar_DataPagamento&>(f);
            // A test's own handler takes over the whole prompt, closing included: it has to end in
            // B_OKClick or B_CancelaClick, because OK is not clicked after it.
            if (prompt_)
                prompt_(d);
            else
                d.B_OKClick();
        });
    }
    // The pages' texts in one line (wrapped texts joined again).
    static QString junto(const report::Document& d) { return d.texts().join(QLatin1Char(' ')); }
    static QString imagem(const char* nome) { return QDir(QDir::tempPath()).filePath(QLatin1String(nome)); }
    // The two rows as JSON text, filled in SetUp and read again in TearDown; tests change the
    // tables, not these copies.
    QString empresa_, cliente_;
    // Empty from the start of recibo until a preview shows, so empty pages mean that the click
    // ended without one.
    report::Document documento_;
    std::function<void(finance::TF_Titulo_Pagar_DataPagamento&)> prompt_;
};

// Title 901 is paid in full and settled, 902 has 50 of its 200 paid and stays open. The pair
// therefore yields two receipts in every layout, which makes the counts of copies and pages
// comparable.
TEST_F(RecibosPagarTest, TheSettingChoosesTheLayoutWithItsCopiesAndPagesPerPayee)
{
    // one supplier: a settled and an open title, both paid today
    addTitulo(901, {{QStringLiteral("data_baixa"), QStringLiteral("current_date")}, {QStringLiteral("valor"), QStringLiteral("300")}});
    addTitulo(902, {{QStringLiteral("valor"), QStringLiteral("200")}});
    pagamento(901, 1, "300");
    pagamento(902, 1, "50");
    auto w = registroAberto();
    // Two receipts with two copies give 2 and 2 marks on two pages; D prints the first copy alone,
    // so both receipts fit one page. A prints no copy mark at all, hence 0 and 0. An absent
    // setting and an unknown name both lead to A.
    const struct {
        const char* config;
        int primeiras, segundas, paginas;
        const char* marca; // a text only that layout prints
    } casos[] = {
        // a payee's two copies fill a page; D's single copies share one
        {"LAYOUT_B", 2, 2, 2, "Emissão(ões):"},
        {"LAYOUT_C", 2, 2, 2, "Observações:"},
        {"LAYOUT_D", 2, 0, 1, "Através das formas de pagamento:"},
        {"LAYOUT_E", 2, 2, 2, "Vencimento(s):"},
        {"LAYOUT_F", 2, 2, 2, "Através das formas de Pagamento:"},
        {nullptr, 0, 0, 1, "R E C I B O"},
        {"OUTRO", 0, 0, 1, "R E C I B O"},
    };
    for (const auto& c : casos) {
        layout(c.config);
        // A std::string must not be built from a null pointer, so the case without a setting gets
        // a name for the failure messages.
        const std::string onde = c.config ? c.config : "NULL";
        const report::Document d = recibo(*w, {901, 902});
        ASSERT_FALSE(d.pages.empty()) << onde;
        const QStringList t = d.texts();
        EXPECT_EQ(t.count(QStringLiteral("1ª Via")), c.primeiras) << onde;
        EXPECT_EQ(t.count(QStringLiteral("2ª Via")), c.segundas) << onde;
        EXPECT_EQ(d.pageCount(), c.paginas) << onde;
        // Read as UTF-8 because two of the marks have accented letters; taken as Latin-1,
        // "Emissão" would turn into other characters and not be found.
        EXPECT_TRUE(t.contains(QString::fromUtf8(c.marca))) << onde;
        if (c.primeiras == 0) // A: one receipt per title
            EXPECT_EQ(t.count(QStringLiteral("R E C I B O")), 2) << onde;
        else
            EXPECT_FALSE(t.contains(QStringLiteral("R E C I B O"))) << onde;
        // The pages of F are also written as images to the temporary directory, which checks that
        // a printed document can be drawn and leaves something to look at.
        if (QLatin1String(c.config ? c.config : "") == QLatin1String("LAYOUT_F"))
            EXPECT_FALSE(report::DocumentOutput::savePngs(d, imagem("titulo_pagar_recibo_f.png"), 60).isEmpty());
    }
}

// The receipts are split by settlement state, but the title list and the paid sum are the payee's:
// 100 on the settled title and 40 on the open one print as 140,00 on both receipts.
TEST_F(RecibosPagarTest, BEAndFGiveOneReceiptPerSettlementStateAndFClosesEachByIt)
{
    addTitulo(911, {{QStringLiteral("data_baixa"), QStringLiteral("current_date")}, {QStringLiteral("numero_titulo"), QStringLiteral("'LIQ-1'")}});
    // Due 20 days from now, later than the 10 days a title gets by default, so the list joined by
    // due date reads "LIQ-1, ABE-2" and not the other way round.
    addTitulo(912, {{QStringLiteral("numero_titulo"), QStringLiteral("'ABE-2'")}, {QStringLiteral("data_vencimento"), QStringLiteral("current_date + 20")}});
    pagamento(911, 1, "100");
    pagamento(912, 1, "40", 3);
    auto w = registroAberto();
    for (const char* l : {"LAYOUT_B", "LAYOUT_E", "LAYOUT_F"}) {
        layout(l);
        const report::Document d = recibo(*w, {911, 912});
        const QStringList t = d.texts();
        // the payee's titles joined by due date, the payee's paid sum on both receipts, with its words
        EXPECT_EQ(t.count(QStringLiteral("LIQ-1, ABE-2")), 4) << l;
        // Two receipts with two copies each make four copies, and the sum stands twice in a copy,
        // hence 8. The words, the title list and the payee's name stand once in a copy, hence 4.
        EXPECT_EQ(t.count(QStringLiteral("140,00")), 8) << l; // value box and text, two copies, two receipts
        EXPECT_EQ(t.count(QStringLiteral("(cento e quarenta reais)")), 4) << l;
        EXPECT_EQ(t.count(QStringLiteral("TRANSPORTES ALFA LTDA")), 4) << l;
        EXPECT_TRUE(t.contains(QStringLiteral("RUA DAS FLORES 10"))) << l;
        EXPECT_TRUE(t.contains(QStringLiteral("EMPRESA UM"))) << l;
        if (QLatin1String(l) == QLatin1String("LAYOUT_F")) {
            // Asserted rather than expected, because the next lines index both pages and would
            // read past the end of a shorter document.
            ASSERT_EQ(d.pageCount(), 2);
            // settled first, then the open one, each with its closing sentence in both copies
            EXPECT_EQ(d.pages[0].texts().count(kQuitacao), 2);
            EXPECT_EQ(d.pages[1].texts().count(kSemQuitacao), 2);
            EXPECT_EQ(d.pages[1].texts().count(kQuitacao), 0);
            EXPECT_TRUE(t.contains(QStringLiteral("CAMPO GRANDE - MS,") + porExtenso(tests::serverToday())));
            // the payment forms: type, document, date, value
            EXPECT_TRUE(t.contains(QStringLiteral("Tipo: ") + QStringLiteral("TED BANCARIA").leftJustified(30)));
            // The parts are padded with blanks to a fixed width: "(TED) T-931" has 11 characters
            // and gets 24 more. Species and number come from bank movement 931. The comparison
            // includes the padding, so a changed width in the layout shows up here.
            EXPECT_TRUE(t.contains(QStringLiteral("Documento: ") + QStringLiteral("(TED) T-931").leftJustified(35)));
            EXPECT_TRUE(t.contains(QStringLiteral("Valor : 40,00")));
            // The payment of the open title was made three days ago. Its date is counted from the
            // server's today, since the row itself was written with the database's current_date.
            EXPECT_TRUE(t.contains(QStringLiteral("Data: ") + tests::serverToday().addDays(-3).toString(QStringLiteral("dd/MM/yyyy"))));
        } else {
            // B and E close all four copies with the full quittance, the open title's receipt
            // included; telling the two states apart in the sentence is F's alone among these
            // three. They also print the city without the state.
            EXPECT_EQ(t.count(kQuitacao), 4) << l;
            EXPECT_TRUE(t.contains(QStringLiteral("CAMPO GRANDE,") + porExtenso(tests::serverToday()))) << l;
        }
    }
}

// The stops come in the order a click can meet them: the selection, the missing payment, the
// prompt, and last the empty list. For most of them the expected box is queued beforehand, so that
// a missing box shows as a pending answer.
TEST_F(RecibosPagarTest, TheStopsLeaveWithTheirMessagesAndNoPreview)
{
    addTitulo(921, {{QStringLiteral("numero_titulo"), QStringLiteral("'SEM-PAGTO'")}});
    addTitulo(922, {{QStringLiteral("numero_titulo"), QStringLiteral("'TIPO-R9'")}});
    pagamento(922, 1, "10", 0, "R9"); // a settlement type C and D do not list
    auto w = registroAberto();
    // the current row not among the selected ones
    layout("LAYOUT_B");
    seleciona(*w, {921});
    // The list holds two rows. 921 keeps the focus while the selection is replaced by the other
    // row, 1 if 921 stands in row 0 and 0 otherwise, so something is selected but not the current
    // row.
    w->DBGrid1->selectRow(w->DBGrid1->focusedRow() == 0 ? 1 : 0, false);
    session->dialogs.answer(ui::mrOk, QStringLiteral("ATENÇÃO: É necessário selecionar o(s) Título(s) !"));
    w->B_ReciboClick();
    // Zero pending means the queued answer was used, so the box really appeared; the next line
    // then looks at the kind of that last box.
    EXPECT_EQ(session->dialogs.pending(), 0);
    EXPECT_EQ(session->dialogs.shown().back().kind, ui::MsgKind::Information);
    // 922 does have a payment, but of type R9, which C does not list; it counts as unpaid there
    // and gets the same message as 921, which has no payment at all.
    const struct {
        const char* config;
        qint64 chave;
        const char* mensagem;
    } casos[] = {
        {"LAYOUT_B", 921, "Não existe pagamento para o título SEM-PAGTO!"},
        {"LAYOUT_E", 921, "Não existe pagamento para o título SEM-PAGTO!"},
        // no payment C and D list: no date is asked and the box names the title
        {"LAYOUT_C", 922, "Não existe pagamento para o título TIPO-R9!"},
        {"LAYOUT_D", 921, "Não existe pagamento para o título SEM-PAGTO!"},
    };
    for (const auto& c : casos) {
        layout(c.config);
        session->dialogs.answer(ui::mrOk, QString::fromUtf8(c.mensagem));
        EXPECT_TRUE(recibo(*w, {c.chave}).pages.empty()) << c.config;
        EXPECT_EQ(session->dialogs.pending(), 0) << c.config;
        EXPECT_EQ(session->dialogs.shown().back().kind, ui::MsgKind::Warning) << c.config;
    }
    // the prompt: cancelled, emptied, or a date out of range prints nothing
    pagamento(921, 1, "10");
    // 921 has just been given a payment of a listed type. Without it C would stop at the missing
    // payment and the prompt would not open.
    layout("LAYOUT_C");
    EXPECT_TRUE(recibo(*w, {921}, [](auto& d) { d.B_CancelaClick(); }).pages.empty());
    // An empty date, the day before 1 January 1970 and a day 3651 days ahead, a little over ten
    // years. The message is the same for the three and the box is an error, not a warning.
    for (const QDate& fora : {QDate(), QDate(1969, 12, 31), QDate::currentDate().addDays(3651)}) {
        session->dialogs.answer(ui::mrOk, QStringLiteral("Informe uma data válida !"));
        EXPECT_TRUE(recibo(*w, {921}, [&](auto& d) {
                        d.data_pagamento->setDate(fora);
                        d.B_OKClick();
                    }).pages.empty())
            << fora.toString().toStdString();
        EXPECT_EQ(session->dialogs.pending(), 0);
        EXPECT_EQ(session->dialogs.shown().back().kind, ui::MsgKind::Error);
    }
    // an empty list stops silently
    const size_t antes = session->dialogs.shown().size();
    // No title has the key 999999, so the list opens empty. As this stop has no message, the
    // number of boxes shown before and after the click is compared instead of a text.
    abre(*w, 0, 999999, "S", "S", "S");
    w->B_ReciboClick();
    EXPECT_EQ(session->dialogs.shown().size(), antes);
}

// The sentence follows from the title's state and its payments: open gives "parcial", settled by a
// single payment gives "total", settled with an earlier payment gives "final". The three titles
// cover one case each.
TEST_F(RecibosPagarTest, CAndDListThePaymentsOfTheDateWithTheirSentence)
{
    // 931: two parts today, still open; 932: paid once in full today; 933: second and final payment today
    addTitulo(931, {{QStringLiteral("numero_titulo"), QStringLiteral("'DUAS'")}});
    // The observations carry their own SQL quotes. They differ so that the test can see which line
    // of the receipt each one lands on.
    pagamento(931, 1, "100", 0, "R1", "'primeira parte'");
    pagamento(931, 2, "50", 0, "R1", "'segunda parte'");
    addTitulo(932, {{QStringLiteral("numero_titulo"), QStringLiteral("'TOTAL'")}, {QStringLiteral("data_baixa"), QStringLiteral("current_date")}});
    pagamento(932, 1, "100", 0, "29");
    addTitulo(933, {{QStringLiteral("numero_titulo"), QStringLiteral("'FINAL'")}, {QStringLiteral("data_baixa"), QStringLiteral("current_date")}});
    pagamento(933, 1, "60", 5);
    pagamento(933, 2, "40");
    auto w = registroAberto();
    layout("LAYOUT_C");
    // The bank's number and name come from the account of movement 931, which the helper uses for
    // its payments, so the same ending is expected for the three titles.
    const QString banco = QStringLiteral(" do Banco 341 - ITAU");
    {
        const QStringList t = recibo(*w, {931}).texts();
        EXPECT_EQ(t.count(QStringLiteral("referente ao pagamento parcial do(s):")), 2);
        // With several payments on the date each line ends in its own value, so 100 and 50 stay
        // readable next to the printed sum of 150. Each text is found twice, once in each copy.
        EXPECT_EQ(t.count(QStringLiteral("TED BANCARIA Nº T-931") + banco + QStringLiteral(" no valor de R$100,00")), 2);
        EXPECT_EQ(t.count(QStringLiteral("TED BANCARIA Nº T-931") + banco + QStringLiteral(" no valor de R$50,00")), 2);
        EXPECT_EQ(t.count(QStringLiteral("150,00")), 4);
        EXPECT_EQ(t.count(QStringLiteral("(cento e cinquenta reais)")), 2);
        // the title's number once, then a blank line for its second observation
        EXPECT_EQ(t.count(QStringLiteral("Título No. DUAS:")), 2);
        // The report is read from the prompt window after the click, because the blank line is
        // easy to miss among the page texts while the memo keeps it as a line of its own.
        const report::Report& c =
            w->F_DataPagamento->relatorio(finance::TF_Titulo_Pagar_DataPagamento::Layout::C);
        // The two memos stand side by side and are matched line by line. The " " under the title's
        // number keeps "segunda parte" on its own line; without it the numbers of later titles
        // would slide up beside the wrong observation.
        EXPECT_EQ(c.item<report::MemoItem>(QStringLiteral("ppMemoTitulos"))->lines,
                  QStringList({QStringLiteral("Título No. DUAS: "), QStringLiteral(" ")}));
        EXPECT_EQ(c.item<report::MemoItem>(QStringLiteral("ppMemoObservacoes"))->lines,
                  QStringList({QStringLiteral("primeira parte"), QStringLiteral("segunda parte")}));
        EXPECT_EQ(t.count(QStringLiteral("segunda parte")), 2);
        EXPECT_EQ(t.count(QStringLiteral("Através das formas de pagamento:")), 2);
    }
    {
        // The line is compared as a whole, so this also proves that nothing follows the bank: with
        // one payment the value already stands in the receipt's sum.
        const QStringList t = recibo(*w, {932}).texts();
        EXPECT_EQ(t.count(QStringLiteral("referente ao pagamento total do(s):")), 2);
        // type 29 has no document part; one payment has no value part
        EXPECT_EQ(t.count(QStringLiteral("COMPENSACAO") + banco), 2);
    }
    {
        // The prompt is accepted as it stands and proposes the latest payment date, today. The 60
        // paid five days ago therefore stays out of the sum and serves to turn "total" into
        // "final".
        const QStringList t = recibo(*w, {933}).texts();
        EXPECT_EQ(t.count(QStringLiteral("referente ao pagamento final do(s):")), 2);
        EXPECT_EQ(t.count(QStringLiteral("40,00")), 4); // only the payment of the date
        EXPECT_EQ(t.count(QStringLiteral("(quarenta reais)")), 2);
    }
    // five payments on the date: four lines per copy in C, all five in D
    for (int l = 3; l <= 5; ++l)
        pagamento(931, l, QByteArray::number(l).constData());
    // Counts by the common start of the line, since the values at the end differ from payment to
    // payment.
    const auto linhas = [&](const QStringList& t) {
        int n = 0;
        for (const QString& s : t)
            n += s.startsWith(QStringLiteral("TED BANCARIA Nº T-931")) ? 1 : 0;
        return n;
    };
    // Four lines in each of two copies make 8. The fifth payment has no line of its own in C.
    EXPECT_EQ(linhas(recibo(*w, {931}).texts()), 8);
    layout("LAYOUT_D");
    const QStringList d = recibo(*w, {931}).texts();
    EXPECT_EQ(linhas(d), 5);
    // 100 + 50 + 3 + 4 + 5 = 162, found twice in the one copy D prints, in the value box and in
    // the text. The full quittance closes it although the title is still open.
    EXPECT_EQ(d.count(QStringLiteral("162,00")), 2);
    EXPECT_EQ(d.count(QStringLiteral("1ª Via")), 1);
    EXPECT_EQ(d.count(kQuitacao), 1);
}

// Figures and words are checked together, first on an amount with thousands and cents, then on a
// title paid below its face value, where a receipt that spelled the wrong number would show.
TEST_F(RecibosPagarTest, EveryLayoutSpellsTheAmountItPrints)
{
    addTitulo(941, {{QStringLiteral("valor"), QStringLiteral("1234.56")}});
    pagamento(941, 1, "1234.56");
    // This title belongs to another supplier than 941, and its payment differs from its value: 100
    // against 90.
    addTitulo(942, {{QStringLiteral("valor"), QStringLiteral("100")}, {QStringLiteral("codigo_fornecedor"), QString::number(pag::kFavorecido)}});
    pagamento(942, 1, "90");
    auto w = registroAberto();
    // the joining the words routine defines
    const QString mil = QStringLiteral("(um mil, duzentos e trinta e quatro reais e cinquenta e seis centavos)");
    // "A" is no layout name the dispatch knows, so it ends in layout A just like any other unknown
    // setting.
    for (const char* l : {"LAYOUT_B", "LAYOUT_C", "LAYOUT_D", "LAYOUT_E", "LAYOUT_F", "A"}) {
        layout(l);
        const report::Document d = recibo(*w, {941});
        const QStringList t = d.texts();
        // The words are too long for one line and arrive as separate texts, so the texts are
        // joined with blanks before the search. The figure fits one line and is looked up
        // directly.
        EXPECT_TRUE(junto(d).contains(mil)) << l; // wrapped over two lines
        EXPECT_TRUE(t.contains(QStringLiteral("1.234,56"))) << l;
    }
    // face 100, paid 90: the receipt prints and spells 90
    for (const char* l : {"LAYOUT_B", "LAYOUT_E", "LAYOUT_F"}) {
        layout(l);
        const QStringList t = recibo(*w, {942}).texts();
        EXPECT_TRUE(t.contains(QStringLiteral("(noventa reais)"))) << l;
        EXPECT_FALSE(t.contains(QStringLiteral("(cem reais)"))) << l;
        EXPECT_TRUE(t.contains(QStringLiteral("90,00"))) << l;
    }
}

// Both clicks go through the same window. The date accepted in the prompt for C must not remain
// behind and date the receipt that B prints without asking.
TEST_F(RecibosPagarTest, AReceiptWithoutPromptIsDatedTodayAfterAPromptedOne)
{
    addTitulo(951);
    pagamento(951, 1, "70", 2);
    auto w = registroAberto();
    // Counted from the server's today because the payment was stored as current_date - 2; around
    // midnight the two clocks could name different days.
    const QDate paga = tests::serverToday().addDays(-2);
    layout("LAYOUT_C");
    QDate proposta;
    const QStringList c = recibo(*w, {951}, [&](auto& d) {
                              // Read before OK is clicked, so this is the date the prompt
                              // proposed, untouched by the test.
                              proposta = d.data_pagamento->date();
                              d.B_OKClick();
                          }).texts();
    EXPECT_EQ(proposta, paga); // the prompt starts at the title's latest payment
    EXPECT_TRUE(c.contains(QStringLiteral("CAMPO GRANDE,") + porExtenso(paga)));
    layout("LAYOUT_B");
    const QStringList b = recibo(*w, {951}).texts();
    EXPECT_TRUE(b.contains(QStringLiteral("CAMPO GRANDE,") + porExtenso(tests::serverToday())));
    EXPECT_FALSE(b.contains(QStringLiteral("CAMPO GRANDE,") + porExtenso(paga)));
}

// The charges are counted once per title, the daily part alone being multiplied by the days
// overdue. What was actually paid is printed beside them and does not have to equal value plus
// charges: 961 owes 37 in charges but was paid 1020.
TEST_F(RecibosPagarTest, LayoutAChargesTheFineAndTheDiscountOnce)
{
    // 1000 due 30 days ago, fine 20, late charge 0.50 a day, interest 2; paid 1020 net
    addTitulo(961, {{QStringLiteral("valor"), QStringLiteral("1000")}, {QStringLiteral("multa"), QStringLiteral("20")},
                    {QStringLiteral("mora_diaria"), QStringLiteral("0.5")}, {QStringLiteral("valor_juros"), QStringLiteral("2")},
                    {QStringLiteral("data_vencimento"), QStringLiteral("current_date - 30")},
                    {QStringLiteral("data_vencimento_original"), QStringLiteral("current_date - 30")},
                    {QStringLiteral("numero_titulo"), QStringLiteral("'A-961'")}});
    pagamento(961, 1, "1020");
    // a 5 % discount on 1000, paid 950
    addTitulo(962, {{QStringLiteral("valor"), QStringLiteral("1000")}, {QStringLiteral("desconto"), QStringLiteral("5")},
                    {QStringLiteral("tipo_desconto"), QStringLiteral("'P'")}, {QStringLiteral("numero_titulo"), QStringLiteral("'A-962'")}});
    pagamento(962, 1, "950");
    auto w = registroAberto();
    layout(nullptr);
    const report::Document d = recibo(*w, {961, 962});
    ASSERT_EQ(d.pageCount(), 1);
    const QStringList t = d.texts();
    EXPECT_TRUE(t.contains(QStringLiteral("37,00")));   // 20 + 30 x 0.50 + 2, not 30 fines
    // This is what a fine charged on each of the 30 days would give: 600 + 15 + 2 = 617.
    EXPECT_FALSE(t.contains(QStringLiteral("617,00")));
    EXPECT_TRUE(t.contains(QStringLiteral("50,00")));   // 5 % of 1000
    EXPECT_TRUE(t.contains(QStringLiteral("1.020,00")));
    EXPECT_TRUE(t.contains(QStringLiteral("950,00")));
    // Both titles are worth 1000, and A spells that value, not the 1020 or 950 paid. Two receipts,
    // each printed once, give the 2.
    EXPECT_EQ(t.count(QStringLiteral("(um mil reais)")), 2);
    EXPECT_TRUE(t.contains(QStringLiteral("Recebemos de EMPRESA UM")));
    EXPECT_TRUE(t.contains(QStringLiteral("A-961")));
    EXPECT_TRUE(t.contains(QStringLiteral("1234-5")));  // the supplier's branch
    // The date is the due date given to 961, 30 days back, although the payment was made today.
    // There is a blank after the city's comma here, which the other layouts do not print.
    EXPECT_TRUE(t.contains(QStringLiteral("CAMPO GRANDE, ") + porExtenso(tests::serverToday().addDays(-30))));
    EXPECT_TRUE(t.contains(QStringLiteral("11.111.111/0001-91")));
}

// The title keeps its default supplier and gets a customer as well; the customer then takes the
// payee's place in name, tax number and address, and the supplier's name must not appear anywhere.
TEST_F(RecibosPagarTest, ACustomerPayeePrintsTheCustomersNameTaxNumberAndAddress)
{
    exec(QStringLiteral("UPDATE talmo_fin.cliente SET endereco = 'RODOVIA BR 163', numero = 'KM 5', cidade = 'DOURADOS',"
                        " uf = 'MS', tipo_pessoa = 'J' WHERE codigo_cliente = 7001"));
    // The customer's code is what switches the payee; the address printed is street and number
    // joined with a blank, "RODOVIA BR 163" and "KM 5".
    addTitulo(971, {{QStringLiteral("codigo_cliente"), QStringLiteral("7001")}});
    pagamento(971, 1, "80");
    auto w = registroAberto();
    for (const char* l : {"LAYOUT_B", "A"}) {
        layout(l);
        const QStringList t = recibo(*w, {971}).texts();
        EXPECT_TRUE(t.contains(QStringLiteral("FRIGORIFICO BOA CARNE S/A"))) << l;
        EXPECT_TRUE(t.contains(QStringLiteral("24.567.890/0001-86"))) << l;
        EXPECT_TRUE(t.contains(QStringLiteral("RODOVIA BR 163 KM 5"))) << l;
        EXPECT_FALSE(t.contains(QStringLiteral("TRANSPORTES ALFA LTDA"))) << l;
    }
}

} // namespace

namespace {

// A title's paid sum is drawn from four places: direct payments, invoice payments, reversals and
// occurrences. Each gets a different amount here, so a source left out or counted twice changes
// the total in a recognisable way.
TEST_F(RecibosPagarTest, ThePaidSumCountsInvoicePaymentsReversalsAndValueChangingOccurrences)
{
    addTitulo(981, {{QStringLiteral("valor"), QStringLiteral("500")}});
    pagamento(981, 1, "100");
    // The reversal refers to movement 982, so that movement is inserted before it. The two
    // occurrences differ in the last flag, 1 and 0, and in their complement, 12.50 and 99, so the
    // total tells which was counted.
    exec(QStringLiteral(R"SQL(
INSERT INTO talmo_fin.pagamento_fatura (id_pagamento_fatura, sequencial_titulo_pagar, data_pagamento, valor_bruto,
  valor_liquido, codigo_tipo_baixa, data_criacao)
VALUES (981, 981, current_date - 1, 30, 30, 'R9', localtimestamp(0));
INSERT INTO talmo_fin.movimento_bancario (sequencial_movimento, sequencial_conta_corrente, especie, documento)
VALUES (982, 931, 'EST', 'E-982') ON CONFLICT (sequencial_movimento) DO NOTHING;
INSERT INTO talmo_fin.estorno_pagamento (id_estorno_pagamento, data_estorno, sequencial_movimento, usuario)
VALUES (981, current_date, 982, 'GERENTE');
INSERT INTO talmo_fin.estorno_pagamento_titulo (id_estorno_pagamento_titulo, id_estorno_pagamento, sequencial_titulo_pagar,
  sequencial_movimento_estornado, data_pagamento, codigo_tipo_baixa, valor_bruto, valor_liquido)
VALUES (981, 981, 981, 931, current_date - 2, 'R1', 75, 75);
INSERT INTO talmo_fin.ocorrencia_pagar (id_ocorrencia_pagar, descricao, tipo_complemento, campo_modificacao,
  tipo_modificacao, atualiza_titulo, complemento)
VALUES (981, 'ABATIMENTO RECIBO', 'N', 'A', 'A', 1, 1), (982, 'ABATIMENTO SEM COMPLEMENTO', 'N', 'A', 'A', 1, 0)
ON CONFLICT (id_ocorrencia_pagar) DO NOTHING;
INSERT INTO talmo_fin.historico_ocorrencia (id_historico_ocorrencia, id_ocorrencia_pagar, sequencial_titulo_pagar,
  data, complemento, data_criacao)
VALUES (981, 981, 981, current_date - 3, '12.50', localtimestamp(0)), (982, 982, 981, current_date, '99', localtimestamp(0));
)SQL"));
    auto w = registroAberto();
    layout("LAYOUT_F");
    const QStringList t = recibo(*w, {981}).texts();
    // 100 + 30 + (75 - 75) + 12.50; the occurrence without complement flag left out
    EXPECT_TRUE(t.contains(QStringLiteral("142,50")));
    // An invoice payment has no bank movement of its own, so its document is made of the title's
    // species and number, P-981. An occurrence has neither and prints "(OCOR.)" alone.
    EXPECT_TRUE(t.contains(QStringLiteral("Documento: ") + QStringLiteral("(DUP) P-981").leftJustified(35)));
    EXPECT_TRUE(t.contains(QStringLiteral("Documento: ") + QStringLiteral("(OCOR.)").leftJustified(35)));
    EXPECT_TRUE(t.contains(QStringLiteral("Documento: ") + QStringLiteral("(EST) E-982").leftJustified(35)));
    // The reversal prints with a minus and so cancels the 75 it takes back: both count in the
    // list, together they add nothing to the sum.
    EXPECT_TRUE(t.contains(QStringLiteral("Valor : -75,00")));
    EXPECT_TRUE(t.contains(QStringLiteral("Valor : 12,50")));
    EXPECT_FALSE(t.contains(QStringLiteral("Valor : 99,00")));
    EXPECT_EQ(t.count(kSemQuitacao), 2); // the title is open
}

} // namespace
