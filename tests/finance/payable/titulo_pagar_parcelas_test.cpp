// Instalments of a payable title: their numbers and due dates, and the dialog the editor opens, writing each
// instalment with its value, origin and a copy of the cost distribution.
#include "finance/api/install_windows.h"
#include "finance/common/instalment_dates.h"
#include "finance/payable/tf_gerar_parcelas_contas_pagar.h"
#include "finance/payable/tf_titulo_pagar_detalhe.h"
#include "finance/payable/titulo_pagar_texto.h"
#include "platform/ui/abort.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"
#include "platform/ui/radio_group.h"
#include "tests/finance/payable/titulo_pagar_fixture.h"
#include "tests/support/test_database.h"
#include <atomic>
#include <thread>

namespace {

using finance::TF_GerarParcelasContasPagar;
using finance::TF_Titulo_Pagar_Detalhe;

// Fixture that runs the instalment dialog from the editor and keeps the outcome in fields, because
// the editor is out of reach once geraParcelas returns.
class ParcelasPagarTest : public TitulosPagarTest {
protected:
    void SetUp() override
    {
        TitulosPagarTest::SetUp();
        // The cost rows are cleared after the base setup, so that the distributions a test
        // compares are the ones it made itself.
        exec(QStringLiteral("DELETE FROM talmo_fin.custo_titulo_pagar"));
        finance::installWindows();
    }
    // Opens the editor on the title and the instalment dialog from it; the handler fills the dialog and runs
    // "&OK" (the questions answered by the caller); the dialog is closed after.
    void geraParcelas(qint64 chave, const std::function<void(TF_GerarParcelasContasPagar&)>& preenche)
    {
        auto w = registroAberto();
        noTitulo(*w, chave, [&](TF_Titulo_Pagar_Detalhe& e) {
            // Registered before the click that opens the dialog, because that click returns only
            // after the dialog has closed. The caller's function therefore runs with the dialog
            // open, and the editor's own state is read after the click.
            session->modal.once(QStringLiteral("TF_GerarParcelasContasPagar"), [&](ui::Form& f) {
                auto& g = dynamic_cast<TF_GerarParcelasContasPagar&>(f);
                preenche(g);
                g.close();
            });
            e.b_parcelaClick();
            // The dialog object is read after it was closed, so the editor must keep it until
            // then. The value -1 sets apart an editor that has no dialog object.
            ultimaChave = e.F_GerarParcelas ? e.F_GerarParcelas->v_new_sequencial : -1;
            // the list read again on the last instalment made (or the title), in edit
            chaveLista = e.MainTable->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat();
            emEdicao = e.MainTable->state() == db::DatasetState::Edit;
            gerou = e.gerou_parcela;
        });
    }
    // Leaves out title 951, the source in these tests, so the result holds the instalments and
    // whatever other titles the test added. The order is by due date, which is why rival titles
    // are given dates hundreds of days ahead: they come last. The column list is pasted into the
    // SQL and may hold expressions such as to_char.
    static QStringList titulos(const char* colunas)
    {
        return tests::queryColumn(QStringLiteral("SELECT concat_ws(' ', %1) FROM talmo_fin.titulo_pagar"
                                                 " WHERE sequencial_titulo_pagar <> 951 ORDER BY data_vencimento, numero_titulo")
                                      .arg(QLatin1String(colunas)));
    }
    // Keys are kept as double because the dialog and the dataset hand them over that way. The
    // start values 0 and false differ from what a successful run leaves, so a run that never got
    // that far is noticed.
    double ultimaChave = 0, chaveLista = 0;
    bool emEdicao = false;
    int gerou = 0;
};

QString dataPagar(int ano, int mes, int dia) { return QDate(ano, mes, dia).toString(Qt::ISODate); }

} // namespace

TEST(ParcelasTituloPagar, NumbersFollowTheSourcesInstalmentPart)
{
    // The instalment part goes up by k and a total after a slash stays: NF7-1/3 with 2 gives
    // NF7-3/3. A text without a separator is taken as the instalment itself, so 123 gives -124.
    // With nothing after the dash counting starts at 1, so NF- gives NF-2, but NF--X starts at 0
    // and gives NF-1/X. Spaces around the part are dropped.
    const struct {
        const char* numero;
        int k;
        const char* parcela;
    } casos[] = {
        {"NF7-1", 1, "NF7-2"},   {"NF7-1", 3, "NF7-4"},  {"NF7-1/3", 1, "NF7-2/3"}, {"NF7-1/3", 2, "NF7-3/3"},
        {"123", 1, "-124"},      {"A/B", 1, "A-1"},      {"A/B", 2, "A-2"},         {"NF--X", 1, "NF-1/X"},
        {"NF- 4 -Z", 1, "NF-5/Z"}, {"-7", 1, "-8"},      {"NF-", 1, "NF-2"},        {"", 1, "-2"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(finance::NumeroParcela(QString::fromUtf8(c.numero), c.k), QString::fromUtf8(c.parcela))
            << c.numero << " " << c.k;
}

TEST(ParcelasTituloPagar, DueDatesByDaysByFixedDateAndByDayOfTheMonth)
{
    using finance::ModoVencimento;
    // Steps of 30 days from 10 January 2027: 9 February, 11 March and 10 April. The day of the
    // month drifts, unlike in the fixed-day mode.
    EXPECT_EQ(finance::vencimentosParcelas(QDate(2027, 1, 10), 3, ModoVencimento::ProjecaoDias, 30),
              QList<QDate>({QDate(2027, 2, 9), QDate(2027, 3, 11), QDate(2027, 4, 10)}));
    EXPECT_EQ(finance::vencimentosParcelas(QDate(2027, 1, 10), 3, ModoVencimento::Fixo),
              QList<QDate>({QDate(2027, 1, 10), QDate(2027, 1, 10), QDate(2027, 1, 10)}));
    // the base date's day; a month's last day stays the last day
    EXPECT_EQ(finance::vencimentosParcelas(QDate(2027, 1, 31), 2, ModoVencimento::DiaFixo),
              QList<QDate>({QDate(2027, 2, 28), QDate(2027, 3, 31)}));
    // 28 February 2027 is the last day of its month, so the following dates are month ends as
    // well, 31 March and 30 April, and not the 28th.
    EXPECT_EQ(finance::vencimentosParcelas(QDate(2027, 2, 28), 2, ModoVencimento::DiaFixo),
              QList<QDate>({QDate(2027, 3, 31), QDate(2027, 4, 30)}));
    // 30 January is not a month end. February of the leap year 2028 cuts it to 29, but March
    // returns to 30: the shortened day is not carried into the next month.
    EXPECT_EQ(finance::vencimentosParcelas(QDate(2028, 1, 30), 2, ModoVencimento::DiaFixo),
              QList<QDate>({QDate(2028, 2, 29), QDate(2028, 3, 30)}));
    // a typed day drives the dates; the month's last day when the month is shorter
    EXPECT_EQ(finance::vencimentosParcelas(QDate(2027, 1, 31), 2, ModoVencimento::DiaFixo, 0, 15),
              QList<QDate>({QDate(2027, 2, 15), QDate(2027, 3, 15)}));
    // Day 31 goes beyond February and is cut to 28, then is whole again in March. The 0 before it
    // is the step in days, which plays no part in this mode.
    EXPECT_EQ(finance::vencimentosParcelas(QDate(2027, 1, 10), 2, ModoVencimento::DiaFixo, 0, 31),
              QList<QDate>({QDate(2027, 2, 28), QDate(2027, 3, 31)}));
}

TEST_F(ParcelasPagarTest, EachInstalmentCopiesTheTitleAndItsCostRowsAddingUpToItsValue)
{
    // The fine and the origin are set so that the copy can be checked on columns other than
    // number, date and value.
    addTitulo(951, {{QStringLiteral("numero_titulo"), QStringLiteral("'NF7-1'")},
                    {QStringLiteral("valor"), QStringLiteral("250.00")},
                    {QStringLiteral("multa"), QStringLiteral("5.00")},
                    {QStringLiteral("origem"), QStringLiteral("'D'")},
                    {QStringLiteral("data_vencimento_original"), QStringLiteral("DATE '2027-01-10'")},
                    {QStringLiteral("data_vencimento"), QStringLiteral("DATE '2027-01-10'")}});
    // The two cost rows add up to 300, more than the title's 250, so a plain copy of them would
    // exceed each instalment and be noticed.
    exec(QStringLiteral("INSERT INTO talmo_fin.custo_titulo_pagar (id_custo_titulo_pagar, sequencial_titulo_pagar,"
                        " codigo_empenho, origem, valor) VALUES (9511, 951, 41, 'M', 200.00), (9512, 951, 42, 'M', 100.00)"));
    geraParcelas(951, [&](TF_GerarParcelasContasPagar& g) {
        EXPECT_EQ(g.Label7->caption(), QStringLiteral("250,00"));
        // The dialog opens on the projection by days: the days box is visible and the fixed date
        // hidden, though already filled with the title's due date.
        EXPECT_EQ(g.AdrockRadioGroup1->itemIndex(), 2); // "Projeção Dias"
        EXPECT_TRUE(g.Edit2->visible());
        EXPECT_FALSE(g.edtData->visible());
        EXPECT_EQ(g.edtData->date(), QDate(2027, 1, 10));
        g.Edit1->setText(QStringLiteral("3"));
        // The answers are queued in the order in which the dialog asks: first the confirmation,
        // then the message of success.
        session->dialogs.answer(ui::mrYes, QStringLiteral("Confirma a criação das parcelas?"));
        session->dialogs.answer(ui::mrOk, QStringLiteral("Parcelas geradas com sucesso !"));
        g.B_OKClick();
    });
    // The test never sets the number of days, so these dates also fix the dialog's own default:
    // from 10 January the steps are 30 days each. The creating user is the session user in upper
    // case.
    EXPECT_EQ(titulos("numero_titulo, to_char(data_vencimento, 'DD/MM/YYYY'), valor, origem, multa, usuario_criacao"),
              QStringList({"NF7-2 09/02/2027 250.00 D 5.00 " + value(QStringLiteral("SELECT upper(session_user)")),
                           "NF7-3 11/03/2027 250.00 D 5.00 " + value(QStringLiteral("SELECT upper(session_user)")),
                           "NF7-4 10/04/2027 250.00 D 5.00 " + value(QStringLiteral("SELECT upper(session_user)"))}));
    // rows 200 and 100 (the latter read last) on 250: 200 and 50, for every instalment
    EXPECT_EQ(tests::queryColumn(QStringLiteral(
                  "SELECT string_agg(c.codigo_empenho || ':' || c.valor, ' ' ORDER BY c.id_custo_titulo_pagar)"
                  " FROM talmo_fin.custo_titulo_pagar c WHERE c.sequencial_titulo_pagar <> 951"
                  " GROUP BY c.sequencial_titulo_pagar ORDER BY c.sequencial_titulo_pagar")),
              QStringList({"41:200.00 42:50.00", "41:200.00 42:50.00", "41:200.00 42:50.00"}));
    // The key kept by the dialog must be that of the last instalment, NF7-4, and not of the first
    // one or of the source title.
    EXPECT_EQ(ultimaChave, value(QStringLiteral("SELECT sequencial_titulo_pagar FROM talmo_fin.titulo_pagar"
                                                " WHERE numero_titulo = 'NF7-4'")).toDouble());
    // The editor moves on to that last instalment and is left ready for editing, with its flag for
    // made instalments set.
    EXPECT_EQ(chaveLista, ultimaChave);
    EXPECT_TRUE(emEdicao);
    EXPECT_EQ(gerou, 1);
}

// The invoice is worth 100 and the source title already counts towards it. The instalments take
// the title's value, except the last, which takes what is still missing from the invoice.
TEST_F(ParcelasPagarTest, TheLastInstalmentOfAnInvoiceTakesWhatTheInvoiceLacks)
{
    // With 25 the source and three instalments make exactly 100, so the last one is 25 as well.
    // With 30 the source and two instalments make 90, so the last one gets 10.
    for (const int valor : {25, 30}) {
        // Each pass starts again from an empty title table and a new invoice, otherwise the titles
        // of the first pass would count towards the invoice in the second. The titles go before
        // the invoice they refer to.
        exec(QStringLiteral("DELETE FROM talmo_fin.titulo_pagar; DELETE FROM talmo_mat.nota_entrada WHERE sequencial_nota_entrada = 951;"
                            "INSERT INTO talmo_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada, valor_total)"
                            " VALUES (951, 1, 951, 100.00)"));
        addTitulo(951, {{QStringLiteral("numero_titulo"), QStringLiteral("'NE951-1'")},
                        {QStringLiteral("valor"), QString::number(valor)},
                        {QStringLiteral("sequencial_nota_entrada"), QStringLiteral("951")}});
        QString rotulo;
        geraParcelas(951, [&](TF_GerarParcelasContasPagar& g) {
            g.Edit1->setText(QStringLiteral("3"));
            session->dialogs.answer(ui::mrYes, QStringLiteral("Confirma a criação das parcelas?"));
            session->dialogs.answer(ui::mrOk, QStringLiteral("Parcelas geradas com sucesso !"));
            g.B_OKClick();
            // The label is read while the dialog is still open and after the instalments were
            // made, so it shows the value of the last one.
            rotulo = g.Label7->caption();
        });
        EXPECT_EQ(titulos("valor"), valor == 25 ? QStringList({"25.00", "25.00", "25.00"})
                                                : QStringList({"30.00", "30.00", "10.00"}))
            << valor;
        // The caption follows the last instalment: it reads 10,00 in the second pass, although the
        // title itself is worth 30.
        EXPECT_EQ(rotulo, valor == 25 ? QStringLiteral("25,00") : QStringLiteral("10,00"));
    }
}

// Both stations would give their last instalment the remainder of the same invoice. The invoice
// row serves as the lock between them, so the second to read it must see what the first one wrote.
TEST_F(ParcelasPagarTest, TwoStationsMakingTheLastInstalmentsOfTwoTitlesOfOneInvoiceTakeItsRemainderOnce)
{
    // invoice of 100: this title 30; the other station makes the last instalment of another title of the
    // invoice, taking the 70 left, and commits while this station waits on the invoice
    exec(QStringLiteral("DELETE FROM talmo_mat.nota_entrada WHERE sequencial_nota_entrada = 952;"
                        "INSERT INTO talmo_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada, valor_total)"
                        " VALUES (952, 1, 952, 100.00)"));
    addTitulo(951, {{QStringLiteral("numero_titulo"), QStringLiteral("'NE952-1'")},
                    {QStringLiteral("valor"), QStringLiteral("30.00")},
                    {QStringLiteral("sequencial_nota_entrada"), QStringLiteral("952")}});
    std::atomic<bool> bloqueado{false};
    // The first list locks the invoice and inserts the rival title of 70; the COMMIT stands apart
    // in the second list, so the lock is still held when the dialog starts. FOR NO KEY UPDATE
    // stops another station that wants the same lock, but not the weaker lock taken by foreign key
    // checks. The due date 400 days ahead makes the rival sort last.
    std::thread estacao = outraEstacaoPagar(
        bloqueado,
        {QStringLiteral("BEGIN"),
         QStringLiteral("SELECT 1 FROM talmo_mat.nota_entrada WHERE sequencial_nota_entrada = 952 FOR NO KEY UPDATE"),
         QStringLiteral("INSERT INTO talmo_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local,"
                        " codigo_fornecedor, numero_titulo, sequencial_especie_titulo, data_emissao, data_vencimento,"
                        " data_vencimento_original, valor, codigo_indice, origem, sequencial_nota_entrada)"
                        " SELECT 959, codigo_empresa, codigo_empresa_local, codigo_fornecedor, 'NE952-9',"
                        " sequencial_especie_titulo, data_emissao, data_vencimento + 400, data_vencimento_original, 70.00,"
                        " codigo_indice, origem, 952 FROM talmo_fin.titulo_pagar WHERE sequencial_titulo_pagar = 951")},
        {QStringLiteral("COMMIT")}, 2000);
    // The dialog must not start before the other station holds the lock. If it read the invoice
    // first, it would find 100 - 30 = 70 missing and take that itself, and the test would no
    // longer show the wait.
    esperaPronto(bloqueado);
    geraParcelas(951, [&](TF_GerarParcelasContasPagar& g) {
        // With one instalment the first is also the last, so the rule of the remainder applies to
        // it at once.
        g.Edit1->setText(QStringLiteral("1"));
        session->dialogs.answer(ui::mrYes, QStringLiteral("Confirma a criação das parcelas?"));
        session->dialogs.answer(ui::mrOk, QStringLiteral("Parcelas geradas com sucesso !"));
        g.B_OKClick();
    });
    // Joined before the result is read, so the other station's work is finished. A std::thread
    // destroyed while still joinable would end the program.
    estacao.join();
    // nothing was left when this station read the invoice: its instalment is the title's value
    EXPECT_EQ(titulos("numero_titulo, valor"), QStringList({"NE952-2 30.00", "NE952-9 70.00"}));
}

// Two ways of stopping: a duplicate number found midway keeps what was made before it, while a
// forecast without a place of payment is refused before anything is written.
TEST_F(ParcelasPagarTest, ADuplicateNumberStopsAfterTheInstalmentsMadeAndAForecastNeedsItsPlace)
{
    addTitulo(951, {{QStringLiteral("numero_titulo"), QStringLiteral("'D-1'")}});
    // D-3 stands in the way of the second of three instalments. Its due date lies far ahead, so it
    // is listed after the new one.
    addTitulo(952, {{QStringLiteral("numero_titulo"), QStringLiteral("'D-3'")},
                    {QStringLiteral("data_vencimento"), QStringLiteral("current_date + 900")}});
    geraParcelas(951, [&](TF_GerarParcelasContasPagar& g) {
        g.Edit1->setText(QStringLiteral("3"));
        session->dialogs.answer(ui::mrYes, QStringLiteral("Confirma a criação das parcelas?"));
        // This message takes the place of the one of success. B_OKClick then returns normally,
        // unlike the refusal further down, which throws ui::Abort.
        session->dialogs.answer(ui::mrOk, QStringLiteral("Operação não permitida! Já existe um título a pagar com este mesmo número"));
        g.B_OKClick();
    });
    // D-4 is never reached, although its number is free, because the run ends at the first
    // duplicate.
    EXPECT_EQ(titulos("numero_titulo"), QStringList({"D-2", "D-3"})); // D-2 made, D-3 the one already there
    EXPECT_EQ(session->dialogs.messages().filter(QStringLiteral("Parcelas geradas")).size(), 0);
    // The last key is that of D-2, the last instalment really written, and not one meant for the
    // refused D-3.
    EXPECT_EQ(ultimaChave, value(QStringLiteral("SELECT sequencial_titulo_pagar FROM talmo_fin.titulo_pagar"
                                                " WHERE numero_titulo = 'D-2'")).toDouble());
    // a forecast without its place of payment: refused before a key is drawn
    const QString antes = value(QStringLiteral("SELECT last_value FROM talmo_fin.sq_titulo_pagar"));
    geraParcelas(951, [&](TF_GerarParcelasContasPagar& g) {
        g.Edit1->setText(QStringLiteral("1"));
        // Setting the index from code is followed by a direct call of the click handler, which
        // brings in the forecast's fields and proposes place 1. The place is then emptied to
        // provoke the refusal.
        g.cxRadioGroup1->setItemIndex(1);
        g.cxRadioGroup1Click();
        EXPECT_EQ(g.EditEmpresaLocal->text(), QStringLiteral("1"));
        g.EditEmpresaLocal->setText(QString());
        session->dialogs.answer(ui::mrYes, QStringLiteral("Confirma a criação das parcelas?"));
        session->dialogs.answer(ui::mrOk, QStringLiteral("É necessário informar a Empresa Local!  "));
        EXPECT_THROW(g.B_OKClick(), ui::Abort);
    });
    // A PostgreSQL sequence does not go back on a rollback, so an unchanged last_value proves that
    // no key was drawn, which a count of the rows could not show.
    EXPECT_EQ(value(QStringLiteral("SELECT last_value FROM talmo_fin.sq_titulo_pagar")), antes);
    EXPECT_EQ(titulos("numero_titulo"), QStringList({"D-2", "D-3"}));
}

// The number is unique per company, and the rival's row cannot be seen until it is committed. A
// duplicate check made only before the lock would find no E-2, so it has to run once the lock is
// granted.
TEST_F(ParcelasPagarTest, ASecondStationWritingTheSameNumberMakesTheInstalmentStopAsADuplicate)
{
    addTitulo(951, {{QStringLiteral("numero_titulo"), QStringLiteral("'E-1'")}});
    // the other station takes the number's lock, writes E-2 and commits later, when the dialog waits on the lock
    std::atomic<bool> bloqueado{false};
    // The advisory lock is built from the table's name and from company and number, here 1/E-2; it
    // only makes the dialog wait if the dialog asks for exactly the same pair. Being bound to the
    // transaction, it is released by the COMMIT. Unlike in the invoice test, the insert comes in
    // the second list, so the number is still free when the lock is taken.
    std::thread estacao = outraEstacaoPagar(
        bloqueado,
        {QStringLiteral("BEGIN"),
         QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('titulo_pagar'), hashtext('1' || '/' || 'E-2'))")},
        {QStringLiteral("INSERT INTO talmo_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local,"
                        " codigo_fornecedor, numero_titulo, sequencial_especie_titulo, data_emissao, data_vencimento,"
                        " data_vencimento_original, valor, codigo_indice, origem)"
                        " SELECT 959, codigo_empresa, codigo_empresa_local, codigo_fornecedor, 'E-2', sequencial_especie_titulo,"
                        " data_emissao, data_vencimento + 500, data_vencimento_original, valor, codigo_indice, origem"
                        " FROM talmo_fin.titulo_pagar WHERE sequencial_titulo_pagar = 951"),
         QStringLiteral("COMMIT")},
        2500);
    // Without this wait the dialog could take the lock first and write E-2 itself, and the rival
    // would be the duplicate.
    esperaPronto(bloqueado);
    geraParcelas(951, [&](TF_GerarParcelasContasPagar& g) {
        g.Edit1->setText(QStringLiteral("1"));
        session->dialogs.answer(ui::mrYes, QStringLiteral("Confirma a criação das parcelas?"));
        // The dialog asks for its lock after the confirmation and goes on when the rival commits;
        // only then does E-2 exist for it, and it stops with this message.
        session->dialogs.answer(ui::mrOk, QStringLiteral("Operação não permitida! Já existe um título a pagar com este mesmo número"));
        g.B_OKClick();
    });
    // Joined before the table is read; the one row expected there has key 959, the one given by
    // the other station.
    estacao.join();
    // only the other station's E-2
    EXPECT_EQ(titulos("numero_titulo, sequencial_titulo_pagar"), QStringList({"E-2 959"}));
}

TEST_F(ParcelasPagarTest, AForecastInstalmentTakesThePlaceAndIssueDateOfTheWindowOnAFixedDayOfTheMonth)
{
    // The base date is a month end, but the day typed below takes precedence, so the dates are the
    // 15th of the two months that follow.
    addTitulo(951, {{QStringLiteral("numero_titulo"), QStringLiteral("'F-1'")},
                    {QStringLiteral("data_vencimento_original"), QStringLiteral("DATE '2027-01-31'")}});
    geraParcelas(951, [&](TF_GerarParcelasContasPagar& g) {
        g.Edit1->setText(QStringLiteral("2"));
        g.AdrockRadioGroup1->setItemIndex(1); // "Dia Fixo"
        // The handler is called by hand after the index is set, and it swaps the boxes: the day
        // appears and the number of days disappears.
        g.AdrockRadioGroup1Click();
        EXPECT_TRUE(g.edtDia->visible());
        EXPECT_FALSE(g.Edit2->visible());
        g.edtDia->setText(QStringLiteral("15"));
        g.cxRadioGroup1->setItemIndex(1); // "Previsão"
        g.cxRadioGroup1Click();
        EXPECT_TRUE(g.pnlPrevisao->visible());
        g.EditEmpresaLocal->setText(QStringLiteral("2"));
        // Leaving the place's field looks up the company and shows its name, which proves that
        // code 2 was found.
        g.EditEmpresaLocalExit();
        EXPECT_EQ(g.lblNomeLocal->caption(), QStringLiteral("EMPRESA DOIS"));
        // The issue date is typed in the window so that it can be told from the source title's own
        // when the rows are read.
        g.edtEmissao->setDate(QDate(2027, 1, 20));
        session->dialogs.answer(ui::mrYes, QStringLiteral("Confirma a criação das parcelas?"));
        session->dialogs.answer(ui::mrOk, QStringLiteral("Parcelas geradas com sucesso !"));
        g.B_OKClick();
    });
    // Both instalments carry origin P, place 2 and the typed issue date, so these come from the
    // window and are not copied from the title.
    EXPECT_EQ(titulos("numero_titulo, to_char(data_vencimento, 'DD/MM/YYYY'), origem, codigo_empresa_local,"
                      " to_char(data_emissao, 'DD/MM/YYYY')"),
              QStringList({"F-2 15/02/2027 P 2 20/01/2027", "F-3 15/03/2027 P 2 20/01/2027"}));
}
