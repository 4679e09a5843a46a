// Freight payments of a CTe: the payment's checks, the sums that let its window close, the switch to cash,
// the bank and IPEF fields, instalment due dates, component descriptions and the delete of a payment
// with its rows; each through the editor's page and the payment window as a user runs them.
#include "cte/editor/dialogs/tf_comp_pag_frete_cte.h"
#include "cte/editor/dialogs/tf_info_pag_prazo_cte.h"
#include "cte/editor/dialogs/tf_pagamento_frete_cte_detalhe.h"
#include "frame/search/tf_pesquisa_global.h"
#include "platform/db/decimal.h"
#include "platform/db/errors.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/label.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/editor/cte_editor_fixture.h"
#include <QDir>
#include <QTemporaryDir>

using namespace ui::testing;
using cte::TF_PagamentoFreteCTe_Detalhe;

namespace {

// Bank 901 is inserted by SetUpTestSuite as BANCO DO TESTE. addPayment writes the same code as a
// literal in its SQL, so the two must change together.
constexpr int kBanco = 901;
// Its check digits are valid; the case table below changes the last digit to 2 to get an invalid
// CNPJ.
const QString kCnpjIpef = QStringLiteral("11222333000181");

// These texts are given to the queued answers and, in the table-driven tests, compared whole with
// the recorded messages, so they must match the editor's wording to the letter.
const QString kIpef = QStringLiteral("É necessário informar o CNPJ da IPEF. Por favor, verifique!");
const QString kComponentes =
    QStringLiteral("O Valor Total dos Componentes deve ser igual ao Valor do Contrato. Por favor, verifique!");
const QString kUmaParcela = QStringLiteral(
    "Quando o Tipo Pagamento for a Prazo é Necessário ter Pelo Menos uma Parcela. Por favor, verifique!");
const QString kSomaParcelas =
    QStringLiteral("Quando o Tipo Pagamento for a Prazo é Necessário que a Somatória do Valor Parcelas mais o "
                   "Adiantamento ser igual ao Valor do Contrato. Por favor, verifique!");
const QString kVencimento = QStringLiteral(
    "A Data de Vencimento da Parcela precisa ser Maior que o Vencimento Anterior. Por favor, verifique!");

class CteEditorFreightPaymentTest : public CteEditorTest {
public:
    // firstSetUp runs the shared setup before it answers, so the early return skips only this
    // suite's own rows.
    static void SetUpTestSuite()
    {
        if (!firstSetUp<CteEditorFreightPaymentTest>())
            return;
        // Only the bank insert tolerates rows that are already there. The entity insert has no ON
        // CONFLICT and counts on running once. Bank 902 and entity 131 are the rows that the
        // search test picks.
        tests::execSql(QStringLiteral("INSERT INTO talmo_fin.banco (codigo_banco, nome_banco) VALUES "
                                      "(901, 'BANCO DO TESTE'), (902, 'OUTRO BANCO') ON CONFLICT DO NOTHING;"
                                      "INSERT INTO talmo_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, "
                                      "tipo_pessoa, cpf_cnpj, id_cidade, cidade, uf, ativa) VALUES (131, 6031, "
                                      "'FRETES TERCEIRO LTDA', 'TERCEIRO', 'J', '60.456.789/0001-11', 1, "
                                      "'CAMPO GRANDE', 'MS', 1)"));
    }

protected:
    // A payment of the CTe (type 0 cash, 1 instalments) into bank 901, branch 0001, with its components and
    // instalments (due a day apart from 1 May 2026).
    static void addPayment(qint64 id, qint64 cte, int tipo, const QString& contrato, const QString& adiantamento,
                           const QStringList& componentes, const QStringList& parcelas)
    {
        // %5 fills both the freight total and the contract value, so the two are equal in every
        // payment made here. The rows go straight into the tables, which lets a test start from
        // sums that the window would refuse.
        exec(QStringLiteral("INSERT INTO talmo_fis.cte_pagamento_frete (id_cte_pagamento_frete, id_cte, "
                            "id_responsavel_pagamento, tipo_pagamento, valor_total_frete, codigo_banco, agencia, "
                            "valor_contrato, valor_adiantamento) VALUES (%1, %2, %3, %4, %5, 901, '0001', %5, %6)")
                 .arg(id)
                 .arg(cte)
                 .arg(fx::kEmitente1)
                 .arg(tipo)
                 .arg(contrato, adiantamento));
        // Child ids are id * 10 + n, counted from 1: the instalments of payment 9871 are 98711 and
        // 98712. An eleventh child would take the first id of payment id + 1.
        int n = 0;
        for (const QString& v : componentes)
            exec(QStringLiteral("INSERT INTO talmo_fis.cte_componentes_pag_frete (id_cte_componentes_pag, "
                                "id_cte_pagamento_frete, tipo_componente, valor_componente) VALUES (%1, %2, '01', %3)")
                     .arg(id * 10 + ++n)
                     .arg(id)
                     .arg(v));
        // Instalments have their own table, so the numbering restarts. The last arg(n) reads n
        // after the ++n earlier in the chain, which puts the first instalment on 2 May 2026 and
        // the second on 3 May.
        n = 0;
        for (const QString& v : parcelas)
            exec(QStringLiteral("INSERT INTO talmo_fis.cte_pagamento_prazo (id_cte_pagamento_prazo, "
                                "id_cte_pagamento_frete, data_vencimento, valor_contrato) VALUES (%1, %2, "
                                "DATE '2026-05-01' + %3, %4)")
                     .arg(id * 10 + ++n)
                     .arg(id)
                     .arg(n)
                     .arg(v));
    }
    // "Alterar" of the editor's payment page, with the payment window acted on.
    void openPayment(cte::TF_CteDetalhe& ed, const std::function<void(TF_PagamentoFreteCTe_Detalhe&)>& act)
    {
        // The handler has to be queued before the click, since act runs inside click() while the
        // window is up.
        session->modal.once<TF_PagamentoFreteCTe_Detalhe>(act);
        ed.B_ModPagFrete->click();
    }
    // The window's close as its close button runs it; false when it was refused.
    static bool closes(TF_PagamentoFreteCTe_Detalhe& w)
    {
        // FormClose reports a refusal by setting the action to None. Calling it directly runs the
        // checks without ending the window, so callers still have to finish with setModalResult,
        // on their own or through giveUp.
        ui::CloseAction action = ui::CloseAction::Hide;
        w.FormClose(action);
        return action != ui::CloseAction::None;
    }
    // Leaves the payment window without saving: the row made a cash payment of its stored components (so that
    // the close passes), the changes given up at the question.
    void giveUp(TF_PagamentoFreteCTe_Detalhe& w)
    {
        db::Query& q = *w.MainTable;
        // A refused close leaves the row in Edit already; edit() is needed only when the row is
        // still being browsed, as fields can't be set in that state.
        if (q.state() == db::DatasetState::Browse)
            q.edit();
        q.fieldByName(QStringLiteral("TIPO_PAGAMENTO")).setValue(0);
        // Type 0 takes the instalment checks out of play, and the contract becomes the sum of the
        // stored components: 1000 plus an added 50 gives 1050. Without components, coalesce gives
        // 0 instead of null.
        q.fieldByName(QStringLiteral("VALOR_CONTRATO"))
            .setAsString(value(QStringLiteral("SELECT coalesce(sum(valor_componente), 0) FROM "
                                              "talmo_fis.cte_componentes_pag_frete WHERE id_cte_pagamento_frete = %1")
                                   .arg(q.fieldByName(QStringLiteral("ID_CTE_PAGAMENTO_FRETE")).asString())));
        // The answer must be waiting before the modal result is set, because the question comes up
        // as the window closes. mrNo drops the two values written above along with the test's own
        // changes.
        session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados. Deseja gravar o registro?"));
        w.setModalResult(ui::mrCancel);
    }
    // The dialogs' messages pile up over the session. A test takes messageCount() before the step
    // it checks and passes it here, so that earlier messages stay out of the comparison.
    QStringList messagesSince(int from) const { return session->dialogs.messages().mid(from); }
    int messageCount() const { return int(session->dialogs.messages().size()); }
    // Reaches the payment through the editor's dataset even while the payment window is open: the
    // window's handlers work on the same row, so a value set here is what they see.
    static db::Field& pf(cte::TF_CteDetalhe& ed, const char* name)
    {
        return ed.Q_PagamentoFrete->fieldByName(QLatin1String(name));
    }
    QString picture(const QString& name)
    {
        // With CTE_TEST_PICTURES set, the picture goes to that directory, created if needed, and
        // is kept after the run. Otherwise it goes to the temporary directory.
        const QString kept = qEnvironmentVariable("CTE_TEST_PICTURES");
        if (!kept.isEmpty()) {
            QDir().mkpath(kept);
            return QDir(kept).filePath(name);
        }
        return pasta.filePath(name);
    }
    // QTemporaryDir deletes its directory when destroyed. It is a member, not a local of
    // picture(), so that the returned path stays usable until the test ends.
    QTemporaryDir pasta;
};

// Posts each case straight on the editor's payment dataset, without the payment window, so the
// messages come from the checks of the post itself. Every row is undone before the next case,
// which is why the table must hold none at the end.
TEST_F(CteEditorFreightPaymentTest, BeforePostChecksTheAccountTheIpefAndTheContract)
{
    addCte(9851);
    struct Case {
        const char* name;
        QMap<QString, QVariant> values; // over party, cash, total 100 and contract 100
        QString message;                // empty: posted
    };
    // The space at the end is part of the message and must stay, as the comparison is exact.
    const QString kBancoIpef = QStringLiteral("Atenção! O Campo \"CNPJ da IPEF\" só deverá ser informado quando os "
                                              "campo \"Banco\" e \"Agencia\" não forem informados. ");
    const QString kPix = QStringLiteral(
        "Atenção! Quando o campo \"CNPJ da IPEF\" for informado é necessário informar o campo \"Chave PIX\".");
    // Two complete destinations pass: bank with branch, or IPEF CNPJ with PIX key. Half of either
    // is refused, and so is a bank account together with a CNPJ. The invalid CNPJ comes with a PIX
    // key so that the missing key can't be what is refused.
    const std::vector<Case> cases{
        {"a PIX key alone", {{"CHAVE_PIX", "pix@transporte.com.br"}}, kIpef},
        {"IPEF and PIX, no bank", {{"CNPJ_EPEF", kCnpjIpef}, {"CHAVE_PIX", "pix@transporte.com.br"}}, {}},
        {"IPEF without PIX", {{"CNPJ_EPEF", kCnpjIpef}}, kPix},
        {"bank, branch and IPEF",
         {{"CODIGO_BANCO", kBanco}, {"AGENCIA", "0001"}, {"CNPJ_EPEF", kCnpjIpef}},
         kBancoIpef},
        {"an invalid CNPJ",
         {{"CNPJ_EPEF", "11222333000182"}, {"CHAVE_PIX", "pix"}},
         QStringLiteral("CNPJ Inválido. Por favor, verifique!")},
        {"contract 0",
         {{"CODIGO_BANCO", kBanco}, {"AGENCIA", "0001"}, {"VALOR_CONTRATO", 0}},
         QStringLiteral("É necessário que o Valor Contrato seja Maior que Zero. Por favor, verifique!")},
        {"a bank without branch",
         {{"CODIGO_BANCO", kBanco}},
         QStringLiteral("É obrigatório informar a Agência. Por favor, verifique!")},
        {"a branch without bank",
         {{"AGENCIA", "0001"}},
         QStringLiteral("É obrigatório informar o Código do Banco. Por favor, verifique!")},
        {"no type",
         {{"TIPO_PAGAMENTO", QVariant()}},
         QStringLiteral("É necessário informar o Tipo do Pagamento. Por favor, verifique!")},
        {"bank and branch, the CNPJ's mask alone",
         {{"CODIGO_BANCO", kBanco}, {"AGENCIA", "0001"}, {"CNPJ_EPEF", "../-"}},
         {}},
    };
    auto w = openRegister();
    altera(*w, 9851, [&](cte::TF_CteDetalhe& ed) {
        db::Query& q = *ed.Q_PagamentoFrete;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            q.append();
            // append() already fills in the party, so the cases don't have to give one.
            EXPECT_EQ(q.fieldByName(QStringLiteral("ID_RESPONSAVEL_PAGAMENTO")).asInteger(), fx::kEmitente1);
            q.fieldByName(QStringLiteral("TIPO_PAGAMENTO")).setValue(0);
            q.fieldByName(QStringLiteral("VALOR_TOTAL_FRETE")).setValue(100);
            q.fieldByName(QStringLiteral("VALOR_CONTRATO")).setValue(100);
            // The case's values go in last so that they replace the defaults: a contract of 0
            // overwrites the 100, and an empty QVariant takes the type away. QMap iterates by key,
            // so AGENCIA is set before CODIGO_BANCO whatever order the case lists them in.
            for (auto it = c.values.begin(); it != c.values.end(); ++it)
                q.fieldByName(it.key()).setValue(it.value());
            // Counted after the fields are filled, so that only messages raised by the post are
            // compared.
            const int before = messageCount();
            if (c.message.isEmpty()) {
                q.post();
                EXPECT_TRUE(messagesSince(before).isEmpty());
                // Of the cases that post, only the one with a PIX key has a real CNPJ. The other
                // sets just the mask's punctuation, "../-", which holds no digits and has to end
                // up as null.
                if (!c.values.contains(QStringLiteral("CHAVE_PIX")))
                    EXPECT_TRUE(q.fieldByName(QStringLiteral("CNPJ_EPEF")).isNull());
                // Takes back the posted row, so that it neither reaches the table nor is there
                // when the next case appends.
                q.cancelUpdates();
            } else {
                session->dialogs.answer(ui::mrOk, c.message);
                EXPECT_THROW(q.post(), ui::Abort);
                EXPECT_EQ(messagesSince(before), QStringList{c.message});
                // The aborted post leaves its row unposted, and it has to be discarded before the
                // next append.
                q.cancel();
            }
        }
        closeEditor(ed);
    });
    EXPECT_EQ(count(QStringLiteral("talmo_fis.cte_pagamento_frete WHERE id_cte = 9851")), 0);
}

// Opens one stored payment per case and asks the window to close. Cash payments are checked for
// components against contract; payments in instalments also for instalments plus advance against
// contract.
TEST_F(CteEditorFreightPaymentTest, TheWindowClosesOnlyWhenTheSumsAgreeToTheCent)
{
    struct Case {
        const char* name;
        int tipo;
        QString contrato, adiantamento;
        QStringList componentes, parcelas;
        QString refusal; // empty: closes
    };
    // One cent of difference is let through, two are not. Components of 999.99 for 1000.00 close,
    // and so do 60.00 + 40.01 = 100.01 for 100.00, but 999.98 is refused. Likewise 500.00 + 299.99
    // + 200.00 of advance makes 999.99 and closes, while 299.98 makes 999.98 and is refused.
    const std::vector<Case> cases{
        {"components 999.99 for 1000.00", 0, "1000.00", "0", {"999.99"}, {}, {}},
        {"components 100.01 for 100.00", 0, "100.00", "0", {"60.00", "40.01"}, {}, {}},
        {"components 999.98 for 1000.00", 0, "1000.00", "0", {"999.98"}, {}, kComponentes},
        {"cash without instalments", 0, "1000.00", "0", {"600.00", "400.00"}, {}, {}},
        {"instalments 800.00 and advance 200.00", 1, "1000.00", "200.00", {"1000.00"}, {"500.00", "300.00"}, {}},
        {"instalments 799.99 and advance 200.00", 1, "1000.00", "200.00", {"1000.00"}, {"500.00", "299.99"}, {}},
        {"instalments 799.98 and advance 200.00",
         1,
         "1000.00",
         "200.00",
         {"1000.00"},
         {"500.00", "299.98"},
         kSomaParcelas},
        {"instalments without any", 1, "1000.00", "200.00", {"1000.00"}, {}, kUmaParcela},
    };
    // Each case has its own CTe, from 9861 to 9868, and its payment takes the same number, so no
    // case works on rows left by another.
    int id = 9860;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        addCte(id);
        addPayment(id, id, c.tipo, c.contrato, c.adiantamento, c.componentes, c.parcelas);
        auto w = openRegister();
        altera(*w, id, [&](cte::TF_CteDetalhe& ed) {
            openPayment(ed, [&](TF_PagamentoFreteCTe_Detalhe& p) {
                EXPECT_EQ(p.tbsPrazo->tabVisible(), c.tipo == 1);
                const int before = messageCount();
                if (!c.refusal.isEmpty())
                    session->dialogs.answer(ui::mrOk, c.refusal);
                const bool fechou = closes(p);
                if (c.refusal.isEmpty()) {
                    EXPECT_TRUE(fechou);
                    EXPECT_TRUE(messagesSince(before).isEmpty());
                    // closes() only ran the handler, so the window is still up and has to be ended
                    // here. Nothing was changed in the row, so no answer is queued for a question
                    // about saving.
                    p.setModalResult(ui::mrCancel);
                    return;
                }
                EXPECT_FALSE(fechou);
                EXPECT_EQ(messagesSince(before), QStringList{c.refusal});
                // The refusal puts the payment in Edit, ready to be corrected; giveUp() relies on
                // this state to write its values.
                EXPECT_EQ(p.MainTable->state(), db::DatasetState::Edit);
                giveUp(p);
            });
            closeEditor(ed);
        });
    }
}

// Starts from 1000.00 in two instalments of 400.00 and an advance of 200.00. Setting a field
// doesn't run the control's event, so the test calls the close-up and exit handlers itself after
// each change.
TEST_F(CteEditorFreightPaymentTest, CashSwitchAsksAndBankAndIpefClearEachOther)
{
    addCte(9871);
    addPayment(9871, 9871, 1, "1000.00", "200.00", {"1000.00"}, {"400.00", "400.00"});
    const QString kPergunta = QStringLiteral("Deseja realmente Mudar o Tipo Pagamento?");
    auto w = openRegister();
    altera(*w, 9871, [&](cte::TF_CteDetalhe& ed) {
        openPayment(ed, [&](TF_PagamentoFreteCTe_Detalhe& p) {
            // No: still in instalments, with them
            pf(ed, "TIPO_PAGAMENTO").setValue(0);
            session->dialogs.answer(ui::mrNo, kPergunta);
            p.lcbTipoPagamentoCloseUp();
            // The field already held 0 when the question came up, so reading 1 shows that the
            // answer No put the former type back.
            EXPECT_EQ(pf(ed, "TIPO_PAGAMENTO").asInteger(), 1);
            EXPECT_TRUE(p.tbsPrazo->tabVisible());
            EXPECT_EQ(count(QStringLiteral("talmo_fis.cte_pagamento_prazo WHERE id_cte_pagamento_frete = 9871")), 2);
            EXPECT_EQ(pf(ed, "VALOR_ADIANTAMENTO").asDecimal(), db::Decimal(200));
            // Yes: the instalments go at once and the advance is zeroed
            pf(ed, "TIPO_PAGAMENTO").setValue(0);
            session->dialogs.answer(ui::mrYes, kPergunta);
            p.lcbTipoPagamentoCloseUp();
            EXPECT_EQ(pf(ed, "TIPO_PAGAMENTO").asInteger(), 0);
            EXPECT_FALSE(p.tbsPrazo->tabVisible());
            // Read from the table while the window is still open and before any save: the delete
            // does not wait for B_Grava.
            EXPECT_EQ(count(QStringLiteral("talmo_fis.cte_pagamento_prazo WHERE id_cte_pagamento_frete = 9871")), 0);
            EXPECT_TRUE(p.Q_InformacoesPagPrazo->isEmpty());
            EXPECT_TRUE(pf(ed, "VALOR_ADIANTAMENTO").asDecimal().isZero());
            EXPECT_FALSE(p.chkPermiteAnteciparAdiantamento->enabled());

            // an IPEF CNPJ clears bank, name, branch and digit and locks them
            pf(ed, "DIGITO_AGENCIA").setValue(QStringLiteral("7"));
            // The name is present before the CNPJ is typed, so the null checks below prove a
            // clearing and not a field that was empty all along. The branch digit is filled just
            // above for the same reason, as addPayment leaves it out.
            EXPECT_EQ(pf(ed, "NOME_BANCO").asString(), QStringLiteral("BANCO DO TESTE"));
            pf(ed, "CNPJ_EPEF").setValue(kCnpjIpef);
            p.edtCnpjIpefExit();
            for (const char* c : {"CODIGO_BANCO", "NOME_BANCO", "AGENCIA", "DIGITO_AGENCIA"})
                EXPECT_TRUE(pf(ed, c).isNull()) << c;
            EXPECT_FALSE(p.edtBanco->enabled());
            EXPECT_FALSE(p.B_Banco->enabled());
            // a bank typed after it clears the CNPJ and takes its name
            pf(ed, "CODIGO_BANCO").setValue(902);
            // The bank edit is locked at this point, so the code is set through the field. The
            // exit handler looks up the name for 902, clears the CNPJ and moves the lock over to
            // the CNPJ edit.
            p.edtBancoExit();
            EXPECT_TRUE(pf(ed, "CNPJ_EPEF").isNull());
            EXPECT_EQ(pf(ed, "NOME_BANCO").asString(), QStringLiteral("OUTRO BANCO"));
            EXPECT_FALSE(p.edtCnpjIpef->enabled());
            // an unknown bank is refused and cleared
            pf(ed, "CODIGO_BANCO").setValue(999);
            session->dialogs.answer(ui::mrOk, QStringLiteral("Banco não encontrado. Por favor, verifique!"));
            // An unknown bank aborts, unlike an unknown party, which is only reported. Code and
            // name have to be null by the time the exception comes out.
            EXPECT_THROW(p.edtBancoExit(), ui::Abort);
            EXPECT_TRUE(pf(ed, "CODIGO_BANCO").isNull());
            EXPECT_TRUE(pf(ed, "NOME_BANCO").isNull());
            giveUp(p);
        });
        closeEditor(ed);
    });
    // The switch to cash was given up with the window, so the stored payment keeps its type 1.
    EXPECT_EQ(value(QStringLiteral("SELECT tipo_pagamento FROM talmo_fis.cte_pagamento_frete "
                                   "WHERE id_cte_pagamento_frete = 9871")),
              QStringLiteral("1"));
}

TEST_F(CteEditorFreightPaymentTest, TheSearchesFillTheirFieldsAndUnknownCodesAreCleared)
{
    addCte(9875);
    addPayment(9875, 9875, 0, "100.00", "0", {"100.00"}, {});
    // chooses the row of the word search whose first column is `code`
    const auto choose = [this](qint64 code) {
        // code is captured by value because choose() returns before the search window opens; the
        // handler runs later, in the button click that follows.
        session->modal.once<frame::TF_PesquisaGlobal>([code](frame::TF_PesquisaGlobal& f) {
            // A row number counted from 0 along the query, which serves as the grid's row: a code
            // found in the third record gives 2.
            int linha = 0;
            for (f.Query->first(); !f.Query->eof() && f.Query->fields().front()->asInteger() != code; f.Query->next())
                ++linha;
            // Without a match the handler ends here, before B_OK could confirm a wrong row.
            ASSERT_FALSE(f.Query->eof());
            f.DBGrid1->setFocusedRow(linha);
            f.B_OK->click();
        });
    };
    auto w = openRegister();
    altera(*w, 9875, [&](cte::TF_CteDetalhe& ed) {
        openPayment(ed, [&](TF_PagamentoFreteCTe_Detalhe& p) {
            choose(131);
            p.B_EntidadeClick();
            EXPECT_EQ(pf(ed, "ID_RESPONSAVEL_PAGAMENTO").asInteger(), 131);
            // The label shows the entity's fantasia, TERCEIRO, and not its nome, FRETES TERCEIRO
            // LTDA.
            EXPECT_EQ(p.lblNomeResponsavel->caption(), QStringLiteral("TERCEIRO"));
            choose(902);
            p.B_BancoClick();
            EXPECT_EQ(pf(ed, "CODIGO_BANCO").asInteger(), 902);
            EXPECT_EQ(pf(ed, "NOME_BANCO").asString(), QStringLiteral("OUTRO BANCO"));
            // an unknown party is reported and cleared, without an abort
            pf(ed, "ID_RESPONSAVEL_PAGAMENTO").setValue(987654);
            session->dialogs.answer(ui::mrOk, QStringLiteral("Entidade não encontrada. Por favor, verifique!"));
            p.edtResponsavelExit();
            EXPECT_TRUE(pf(ed, "ID_RESPONSAVEL_PAGAMENTO").isNull());
            EXPECT_TRUE(p.lblNomeResponsavel->caption().isEmpty());
            giveUp(p);
        });
        closeEditor(ed);
    });
}

TEST_F(CteEditorFreightPaymentTest, InstalmentDueDatesAndComponentDescriptions)
{
    addCte(9881);
    addPayment(9881, 9881, 1, "1000.00", "0", {"1000.00"}, {});
    // Adds one instalment of 100 due on the given day. An empty refusal means that the save must
    // go through; otherwise the save must abort with that message.
    const auto parcela = [this](TF_PagamentoFreteCTe_Detalhe& p, const QDate& data, const QString& refusal) {
        // Capturing by reference works here, unlike in choose(): the click at the end of this
        // helper runs the handler before the arguments go out of scope.
        session->modal.once<cte::TF_InfoPagPrazoCTe>([&](cte::TF_InfoPagPrazoCTe& d) {
            db::Query& q = *d.MainTable;
            q.fieldByName(QStringLiteral("DATA_VENCIMENTO")).setValue(QDateTime(data, QTime(0, 0)));
            q.fieldByName(QStringLiteral("VALOR_CONTRATO")).setValue(100);
            if (refusal.isEmpty()) {
                d.B_Grava->click();
                return;
            }
            session->dialogs.answer(ui::mrOk, refusal);
            EXPECT_THROW(d.B_Grava->click(), ui::Abort);
            // The refused instalment is still unposted; it is dropped first so that the window
            // closes without saving it.
            q.cancel();
            d.close();
        });
        p.B_AddInfoPrazo->click();
    };
    auto w = openRegister();
    altera(*w, 9881, [&](cte::TF_CteDetalhe& ed) {
        openPayment(ed, [&](TF_PagamentoFreteCTe_Detalhe& p) {
            // There is no instalment yet, so there is nothing to alter; the button comes on once
            // some are stored.
            EXPECT_FALSE(p.B_ModPagPrazo->enabled());
            // A date equal to the latest one is accepted and only an earlier one is refused: 10
            // May goes in twice, 9 May is turned down, 12 May goes in, which leaves three rows.
            parcela(p, QDate(2026, 5, 10), {});
            parcela(p, QDate(2026, 5, 10), {});
            parcela(p, QDate(2026, 5, 9), kVencimento);
            parcela(p, QDate(2026, 5, 12), {});
            EXPECT_EQ(p.Q_InformacoesPagPrazo->recordCount(), 3);
            EXPECT_TRUE(p.B_ModPagPrazo->enabled());
            // the latest moved a day back: its own stored date is no earlier instalment
            p.Q_InformacoesPagPrazo->last();
            session->modal.once<cte::TF_InfoPagPrazoCTe>([&](cte::TF_InfoPagPrazoCTe& d) {
                // With a valid date, QDateTime takes an empty time as midnight, the same value
                // that QTime(0, 0) gives in the helper.
                d.MainTable->fieldByName(QStringLiteral("DATA_VENCIMENTO")).setValue(QDateTime(QDate(2026, 5, 11), {}));
                d.B_Grava->click();
            });
            p.B_ModPagPrazo->click();
            // The two of 10 May and the one moved from 12 to 11 May. The refused 9 May must not
            // show up here.
            EXPECT_EQ(value(QStringLiteral("SELECT string_agg(to_char(data_vencimento, 'DD/MM'), ',' ORDER BY "
                                           "data_vencimento) FROM talmo_fis.cte_pagamento_prazo WHERE "
                                           "id_cte_pagamento_frete = 9881")),
                      QStringLiteral("10/05,10/05,11/05"));

            // components: "99" needs a description; another type empties it
            session->modal.once<cte::TF_CompPagFreteCTe>([&](cte::TF_CompPagFreteCTe& d) {
                db::Query& q = *d.MainTable;
                q.fieldByName(QStringLiteral("TIPO_COMPONENTE")).setValue(QStringLiteral("99"));
                // The close-up handler is what switches the description edit, on for "99" and off
                // for other types, so it has to run after each change of type.
                d.lcbTipoCloseUp();
                EXPECT_TRUE(d.edtDescricao->enabled());
                q.fieldByName(QStringLiteral("VALOR_COMPONENTE")).setValue(50);
                session->dialogs.answer(ui::mrOk, QStringLiteral("É necessário informar a Descrição."));
                EXPECT_THROW(d.B_Grava->click(), ui::Abort);
                // Filled in so that the change to "02" has something to empty.
                q.fieldByName(QStringLiteral("DESCRICAO")).setValue(QStringLiteral("ESTADIA"));
                q.fieldByName(QStringLiteral("TIPO_COMPONENTE")).setValue(QStringLiteral("02"));
                d.lcbTipoCloseUp();
                EXPECT_TRUE(q.fieldByName(QStringLiteral("DESCRICAO")).isNull());
                EXPECT_FALSE(d.edtDescricao->enabled());
                // The aborted save left the window open with the same row, which now goes through
                // without a description.
                d.B_Grava->click();
            });
            p.B_AddCompPag->click();
            EXPECT_EQ(value(QStringLiteral("SELECT tipo_componente || '|' || coalesce(descricao, '-') FROM "
                                           "talmo_fis.cte_componentes_pag_frete WHERE id_cte_pagamento_frete = 9881 "
                                           "AND valor_componente = 50")),
                      QStringLiteral("02|-"));
            // 1050 of components for 1000 now
            session->dialogs.answer(ui::mrOk, kComponentes);
            // The instalments, 300 for 1000, don't add up either, yet the message answered here is
            // the one about the components.
            EXPECT_FALSE(closes(p));
            giveUp(p);
        });
        closeEditor(ed);
    });
}

// Deletes the same payment twice: first with a trigger that makes the delete fail halfway, then
// without it. Both clicks ask for confirmation, so each one needs its own queued answer.
TEST_F(CteEditorFreightPaymentTest, DeletingAPaymentTakesItsRowsAndAFailingDeleteKeepsAll)
{
    addCte(9891);
    addPayment(9891, 9891, 1, "1000.00", "0", {"600.00", "400.00"}, {"500.00", "500.00"});
    // Puts the counts of payment, components and instalments in one string, so a single comparison
    // covers the three tables: 1/2/2 at the start, 0/0/0 once all is gone.
    const auto rows = [] {
        return value(QStringLiteral(
            "SELECT (SELECT count(*) FROM talmo_fis.cte_pagamento_frete WHERE id_cte_pagamento_frete = 9891) || '/' "
            "|| (SELECT count(*) FROM talmo_fis.cte_componentes_pag_frete WHERE id_cte_pagamento_frete = 9891) || '/' "
            "|| (SELECT count(*) FROM talmo_fis.cte_pagamento_prazo WHERE id_cte_pagamento_frete = 9891)"));
    };
    // the payment's own delete fails after its rows were deleted
    exec(QStringLiteral("CREATE FUNCTION talmo_fis.falha_pagamento() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                        "IF EXISTS (SELECT 1 FROM talmo_fis.cte_pagamento_prazo WHERE id_cte_pagamento_frete = "
                        "OLD.id_cte_pagamento_frete) THEN RETURN OLD; END IF; "
                        "RAISE EXCEPTION 'pagamento em uso'; END $$;"
                        "CREATE TRIGGER falha_pagamento BEFORE DELETE ON talmo_fis.cte_pagamento_frete FOR EACH ROW "
                        "EXECUTE FUNCTION talmo_fis.falha_pagamento()"));
    auto w = openRegister();
    altera(*w, 9891, [&](cte::TF_CteDetalhe& ed) {
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
        // The trigger lets the delete pass while instalments exist and raises only once they are
        // gone. The error therefore proves that the instalments were deleted before the payment,
        // and the counts that follow prove that this was undone.
        EXPECT_THROW(ed.B_ExcluiPagFrete->click(), db::DatabaseError);
        EXPECT_EQ(rows(), QStringLiteral("1/2/2"));
        // The list on the page must still show the payment after the failure, with its delete
        // button on, or the second attempt could not be made.
        EXPECT_EQ(ed.Q_PagamentoFrete->recordCount(), 1);
        EXPECT_TRUE(ed.B_ExcluiPagFrete->enabled());
        // With the trigger gone, the same click has to succeed.
        exec(QStringLiteral("DROP TRIGGER falha_pagamento ON talmo_fis.cte_pagamento_frete; "
                            "DROP FUNCTION talmo_fis.falha_pagamento()"));
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
        ed.B_ExcluiPagFrete->click();
        EXPECT_EQ(rows(), QStringLiteral("0/0/0"));
        EXPECT_TRUE(ed.Q_PagamentoFrete->isEmpty());
        EXPECT_FALSE(ed.B_ModPagFrete->enabled());
        EXPECT_FALSE(ed.B_ExcluiPagFrete->enabled());
        closeEditor(ed);
    });
}

TEST_F(CteEditorFreightPaymentTest, APaymentIsTypedWithItsComponentAndStored)
{
    addCte(9895);
    auto w = openRegister();
    altera(*w, 9895, [&](cte::TF_CteDetalhe& ed) {
        // altera(), unlike novo(), does not make the CTe row saveable, so it is done here before a
        // payment is added to it.
        makeSaveable(*ed.MainTable);
        // openPayment() doesn't fit here because it clicks the alter button; this window is opened
        // by B_AddPagFrete, on a row that is already being inserted.
        session->modal.once<TF_PagamentoFreteCTe_Detalhe>([&](TF_PagamentoFreteCTe_Detalhe& p) {
            EXPECT_EQ(p.caption(), QStringLiteral("Detalhes Pagamento de Frete"));
            db::Query& q = *p.MainTable;
            EXPECT_EQ(q.state(), db::DatasetState::Insert);
            q.fieldByName(QStringLiteral("TIPO_PAGAMENTO")).setValue(0);
            p.lcbTipoPagamentoCloseUp();
            q.fieldByName(QStringLiteral("VALOR_TOTAL_FRETE")).setValue(QStringLiteral("1234.56"));
            q.fieldByName(QStringLiteral("VALOR_CONTRATO")).setValue(QStringLiteral("1234.56"));
            q.fieldByName(QStringLiteral("CODIGO_BANCO")).setValue(kBanco);
            p.edtBancoExit();
            q.fieldByName(QStringLiteral("AGENCIA")).setValue(QStringLiteral("0001"));
            // adding a component stores the payment first
            session->modal.once<cte::TF_CompPagFreteCTe>([&](cte::TF_CompPagFreteCTe& d) {
                // Counted with the component window open and the payment's own B_Grava not yet
                // clicked. The component needs the id of a stored payment to refer to.
                EXPECT_EQ(count(QStringLiteral("talmo_fis.cte_pagamento_frete WHERE id_cte = 9895")), 1);
                d.MainTable->fieldByName(QStringLiteral("TIPO_COMPONENTE")).setValue(QStringLiteral("01"));
                d.MainTable->fieldByName(QStringLiteral("VALOR_COMPONENTE")).setValue(QStringLiteral("1234.56"));
                d.B_Grava->click();
            });
            p.B_AddCompPag->click();
            EXPECT_EQ(p.Q_ComponentesPagFrete->fieldByName(QStringLiteral("DESCRITIVO")).asString(),
                      QStringLiteral("01 - Vale Pedágio"));
            // Checks only that something was drawn; the layout is not compared with anything.
            EXPECT_FALSE(isBlank(grab(&p, picture(QStringLiteral("cte_pagamento_frete.png")))));
            p.B_Grava->click();
        });
        ed.B_AddPagFrete->click();
        EXPECT_EQ(ed.Q_PagamentoFrete->recordCount(), 1);
        // NOME_BANCO was never typed: edtBancoExit took it from the code, and it must still be
        // there after the save.
        EXPECT_EQ(pf(ed, "NOME_BANCO").asString(), QStringLiteral("BANCO DO TESTE"));
        EXPECT_EQ(pf(ed, "DESC_PAGAMENTO").asString(), QStringLiteral("Pagamento a Vista"));
        EXPECT_TRUE(ed.B_ModPagFrete->enabled());
        closeEditor(ed);
    });
    // The advance and the two flags were never typed and must be stored as zeros. In SQL a null
    // makes the whole || chain null, so a missing value would fail the comparison; only cnpj_epef
    // may be null, hence its coalesce.
    EXPECT_EQ(value(QStringLiteral("SELECT id_responsavel_pagamento || '|' || valor_contrato || '|' || "
                                   "valor_adiantamento || '|' || transporte_alto_desempenho || '|' || "
                                   "antecipacao_parcela || '|' || coalesce(cnpj_epef, '-') FROM "
                                   "talmo_fis.cte_pagamento_frete WHERE id_cte = 9895")),
              QStringLiteral("%1|1234.56|0.00|0|0|-").arg(fx::kEmitente1));
}

} // namespace
