// The insurance and sub-contracting lists of the editor as they are read: every holder code named, and an
// expense whose category gave no commission species or expense type still listed.
#include "cte/editor/dialogs/tf_cte_detalhe_seguro.h"
#include "cte/register/tf_cte.h"
#include "frame/search/tf_pesquisa_global5.h"
#include "frame/windows/tf_login.h"
#include "platform/db/query.h"
#include "platform/ui/abort.h"
#include "platform/ui/color_names.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/db_radio_group.h"
#include "platform/ui/db_text.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/keys.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tab_sheet.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/cte/editor/cte_editor_fixture.h"
#include <QRadioButton>

namespace {

// Adds nothing to the base fixture. Each test here seeds its own CT-e and only reads the lists of
// an opened editor, so the insurer contracts that the posting tests set up further down are not
// needed.
class CteEditorInsuranceTest : public CteEditorTest { };

TEST_F(CteEditorInsuranceTest, TheInsuranceListNamesEveryHolder)
{
    addCte(9851);
    // generate_series(0, 5) gives six rows, ids 98510 to 98515, whose holder codes run from 0 to
    // 5. ON CONFLICT DO NOTHING keeps the insert from failing when insurer 9851 already exists.
    exec(QStringLiteral("INSERT INTO talmo_fis.seguradora (id_seguradora, nome) VALUES (9851, 'SEGURADORA T') "
                        "ON CONFLICT DO NOTHING;"
                        "INSERT INTO talmo_fis.cte_seguro (id_cte_seguro, id_cte, responsavel_seguro, id_seguradora) "
                        "SELECT 98510 + h, 9851, h, 9851 FROM generate_series(0, 5) h"));
    // The position of a name is its holder code: index 0 is Remetente, index 5 Tomador de Serviço.
    // The comparison is of whole lists, so a missing row, an empty name or another row order fails
    // it too.
    const QStringList expected{QStringLiteral("Remetente"),        QStringLiteral("Expedidor"),
                               QStringLiteral("Recebedor"),        QStringLiteral("Destinatário"),
                               QStringLiteral("Emitente do CT-e"), QStringLiteral("Tomador de Serviço")};
    auto w = openRegister();
    altera(*w, 9851, [&](cte::TF_CteDetalhe& ed) {
        QStringList names;
        // The insert stored only the numeric holder, so the names read here have to be produced
        // when the list is read.
        for (ed.Q_CteSeguro->first(); !ed.Q_CteSeguro->eof(); ed.Q_CteSeguro->next())
            names << ed.Q_CteSeguro->fieldByName(QStringLiteral("DESCRICAO_RESPONSAVEL")).asString();
        EXPECT_EQ(names, expected);
        closeEditor(ed);
    });
}

TEST_F(CteEditorInsuranceTest, AnExpenseWithoutSpeciesOrExpenseTypeIsStillListed)
{
    addCte(9852);
    // The entity is the issuer of the CT-e just added, looked up by the nested query and put in
    // place of %1. No species or expense type is given, which is the situation under test.
    exec(QStringLiteral("INSERT INTO talmo_ven.conta_corrente_entidade (id_conta_corrente_entidade, id_entidade, "
                        "valor, id_cte, origem, tipo) VALUES (98521, %1, 150.25, 9852, 'G', 'FV')")
             .arg(value(QStringLiteral("SELECT emitente_id_entidade FROM talmo_fis.cte WHERE id_cte = 9852"))));
    auto w = openRegister();
    altera(*w, 9852, [&](cte::TF_CteDetalhe& ed) {
        // An inner join to the species or expense type would drop this row and give a count of 0.
        // It is an ASSERT because the field checks below need a current row.
        ASSERT_EQ(ed.Q_SubContratacao->recordCount(), 1);
        EXPECT_EQ(ed.Q_SubContratacao->fieldByName(QStringLiteral("ID_CONTA_CORRENTE_ENTIDADE")).asInteger(), 98521);
        EXPECT_TRUE(ed.Q_SubContratacao->fieldByName(QStringLiteral("NOME_ESPECIE_COMISSAO")).isNull());
        EXPECT_TRUE(ed.Q_SubContratacao->fieldByName(QStringLiteral("DESC_TIPO_DESPESA")).isNull());
        closeEditor(ed);
    });
}

} // namespace

namespace {

// Prepares CT-e 9860 together with one valid and one expired carrier contract, with the cargo one
// cent above the valid contract's limit. The later suites are aliases of this class, so a change
// to these values alters their expected warnings and authorisations as well.
class CteEditorInsurancePostTest : public CteEditorTest {
protected:
    void SetUp() override
    {
        CteEditorTest::SetUp();
        // Old contracts are deleted so that only these two can match carrier 70101. Insurer 9861
        // is valid up to and including today with a limit of 1500.00. Insurer 9862 ended yesterday
        // but has a limit of 999999, so a refusal can only come from its date, not from the
        // amount.
        exec(QStringLiteral(
            "INSERT INTO talmo_fis.seguradora (id_seguradora, nome) VALUES (9861, 'COM CONTRATO'), (9862, 'SEM CONTRATO') "
            "ON CONFLICT DO NOTHING;"
            "UPDATE talmo_ven.transportadora SET sequencial_transportadora = 70101 WHERE id_entidade = 101;"
            "DELETE FROM talmo_ven.transportadora_seguro;"
            "INSERT INTO talmo_ven.transportadora_seguro (id_transportadora_seguro, sequencial_transportadora, "
            " id_seguradora, data_validade, valor_limite_apolice) VALUES "
            " (1, 70101, 9861, current_date, 1500.00), (2, 70101, 9862, current_date - 1, 999999)"));
        // 1500.01 against the limit of 1500.00 is the smallest excess, so holder 4 with insurer
        // 9861 is warned unless a test lowers the cargo first.
        addCte(9860, {{QStringLiteral("valor_total_carga"), QStringLiteral("1500.01")}});
    }
    static int rows() { return count(QStringLiteral("talmo_fis.cte_seguro WHERE id_cte = 9860")); }
    // The argument is pasted into the SELECT, so it may be a whole SQL expression such as several
    // columns joined with '|'. A NULL in any joined part makes the entire result NULL. The query
    // filters by CT-e only, so it suits tests that have a single insurance row.
    static QString stored(const char* column)
    {
        return value(QStringLiteral("SELECT %1 FROM talmo_fis.cte_seguro WHERE id_cte = 9860").arg(column));
    }
    // A new row of the list as its dialog posts it.
    static void postRow(cte::TF_CteDetalhe& ed, const QVariant& holder, int insurer)
    {
        db::Query& q = *ed.Q_CteSeguro;
        q.append();
        // An invalid QVariant leaves the holder as append() set it, which is how a test sees the
        // default. A QVariant holding 0 is valid and would be written explicitly.
        if (holder.isValid())
            q.fieldByName(QStringLiteral("RESPONSAVEL_SEGURO")).setValue(holder);
        // 0 means that no insurer is entered and the field stays untouched.
        if (insurer)
            q.fieldByName(QStringLiteral("ID_SEGURADORA")).setValue(insurer);
        // The checks on holder and insurer run during this call and may throw ui::Abort. A caller
        // that expects this must cancel the dataset before adding another row.
        q.post();
    }
};

TEST_F(CteEditorInsurancePostTest, AnUnchangedHolderIsTheSenderAuthorisedAndTheRowIsStoredOnce)
{
    auto w = openRegister();
    altera(*w, 9860, [&](cte::TF_CteDetalhe& ed) {
        // Insurer 9862 has only an expired contract, yet the post passes without a dialog: the
        // contract is not demanded when the holder is the default sender.
        postRow(ed, {}, 9862);
        // The row is in the table straight after post(), before any applyUpdates().
        EXPECT_EQ(rows(), 1);
        // Reads as holder 0, authorised 1 and origin M, none of which postRow set.
        EXPECT_EQ(stored("responsavel_seguro || '|' || autorizado || '|' || origem_averbacao"), "0|1|M");
        EXPECT_EQ(ed.Q_CteSeguro->fieldByName(QStringLiteral("DESCRICAO_RESPONSAVEL")).asString(), "Remetente");
        ed.Q_CteSeguro->applyUpdates(); // a dialog's save afterwards writes nothing again
        EXPECT_EQ(rows(), 1);
        closeEditor(ed);
    });
}

TEST_F(CteEditorInsurancePostTest, TheCarrierAsHolderNeedsAValidContractAndIsWarnedOverItsLimit)
{
    auto w = openRegister();
    altera(*w, 9860, [&](cte::TF_CteDetalhe& ed) {
        // Answers are queued before the action that raises the dialog. The text is a fragment of
        // the message: the limit warning, for instance, is expected under several different
        // excerpts in these tests.
        session->dialogs.answer(ui::mrOk, QStringLiteral("É Necessário Informar a Seguradora!"));
        EXPECT_THROW(postRow(ed, 4, 0), ui::Abort);
        // Discards the refused row, so that the next append starts from a clean state and rows()
        // can show that nothing was stored.
        ed.Q_CteSeguro->cancel();
        session->dialogs.answer(ui::mrOk, QStringLiteral("Não existe nenhum Contrato de Seguro vigente"));
        EXPECT_THROW(postRow(ed, 4, 9862), ui::Abort); // its contract expired yesterday
        ed.Q_CteSeguro->cancel();
        EXPECT_EQ(rows(), 0);

        // Exceeding the limit is only a warning: post() does not throw and the row is stored, but
        // with autorizado 0. The amount in the message is the contract's limit of 1500.00, not the
        // cargo value.
        session->dialogs.answer(ui::mrOk, QStringLiteral("limite de garantia do seguro 1.500,00! Para manifestar"));
        postRow(ed, 4, 9861);
        // Zero pending answers proves that the warning really appeared. Without this check, a
        // dialog that was never shown would go unnoticed here.
        EXPECT_EQ(session->dialogs.pending(), 0);
        EXPECT_EQ(rows(), 1);
        EXPECT_EQ(stored("autorizado"), "0");
        closeEditor(ed);
    });
}

TEST_F(CteEditorInsurancePostTest, TheCarrierAsHolderWithinItsLimitIsAuthorised)
{
    // Lowers the cargo to exactly the limit before the editor opens. 1500.00 against 1500.00 is
    // not an excess, so the row is authorised and no dialog is scripted.
    exec(QStringLiteral("UPDATE talmo_fis.cte SET valor_total_carga = 1500.00 WHERE id_cte = 9860"));
    auto w = openRegister();
    altera(*w, 9860, [&](cte::TF_CteDetalhe& ed) {
        postRow(ed, 4, 9861);
        EXPECT_EQ(stored("autorizado"), "1");
        closeEditor(ed);
    });
}

} // namespace

namespace {

using CteEditorInsuranceAuthorisationTest = CteEditorInsurancePostTest;

// The confirmation window as a confirmed user leaves it.
void confirmedAs(UiSession& session, const QString& user)
{
    // The handler runs later, when the login window opens, so the user name is captured by value.
    // It fills in the result fields directly instead of typing credentials.
    session.modal.once<frame::TF_Login>([user](frame::TF_Login& f) {
        // While the window is open the global pointer refers to it; the tests check that it is
        // null again after the click.
        EXPECT_EQ(frame::F_Login, &f);
        f.conectou = true;
        f.current_user = user;
        f.MrResult = 6;
        f.setModalResult(ui::mrOk);
    });
}

TEST_F(CteEditorInsuranceAuthorisationTest, AnEntitledConfirmedUserAuthorisesTheRowOnce)
{
    // One row per outcome of the authorisation button. The answer and the warning are independent:
    // a case may expect the question, the warning, both or neither.
    struct Case {
        const char* what;
        QString entitledRow; // usuario of the entitled row for company 1 (empty: none)
        int permite;
        int answer; // to "Deseja Autorizar o Seguro?" (0: not asked)
        bool alreadyAuthorised;
        QString expectedWarning;
        bool authorised;
    };
    const QString confirmed = QStringLiteral("conferente");
    // The confirmed user is "conferente" while the entitled rows hold "CONFERENTE" or "
    // Conferente ", so the match must ignore case and surrounding blanks. A row with permission 0
    // and no row at all end in the same warning, without the question being asked. The already
    // authorised case expects the question as well as the warning.
    const std::vector<Case> cases{
        {"entitled", QStringLiteral("CONFERENTE"), 1, ui::mrYes, false, {}, true},
        {"name in other case and blanks", QStringLiteral("  Conferente "), 1, ui::mrYes, false, {}, true},
        {"unentitled", QStringLiteral("CONFERENTE"), 0, 0, false,
         QStringLiteral("Usuário sem permissão para autorizar o seguro! Verifique!"), false},
        {"no row", {}, 0, 0, false, QStringLiteral("Usuário sem permissão para autorizar o seguro! Verifique!"), false},
        {"No", QStringLiteral("CONFERENTE"), 1, ui::mrNo, false, {}, false},
        {"already authorised", QStringLiteral("CONFERENTE"), 1, ui::mrYes, true,
         QStringLiteral("Atenção! Seguro já autorizado! "), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case inserts insurance row 98600 again and its own entitlement, so the leftovers
        // of the previous case have to go first.
        exec(QStringLiteral("DELETE FROM talmo_fis.cte_seguro WHERE id_cte = 9860;"
                            "DELETE FROM talmo_ven.parametros_usuario_fecham_via;"));
        if (!c.entitledRow.isEmpty())
            exec(QStringLiteral("INSERT INTO talmo_ven.parametros_usuario_fecham_via VALUES ('%1', 1, %2)")
                     .arg(c.entitledRow)
                     .arg(c.permite));
        // Inserting by SQL bypasses the checks made on posting, so the authorisation state is
        // exactly what the case asks for. data_autorizacao is left NULL even for the authorised
        // row, which lets the date check below show whether this click wrote it.
        exec(QStringLiteral(
                 "INSERT INTO talmo_fis.cte_seguro (id_cte_seguro, id_cte, responsavel_seguro, id_seguradora, "
                 "origem_averbacao, autorizado, usuario_autorizacao) VALUES (98600, 9860, 4, 9861, 'M', %1, %2)")
                 .arg(c.alreadyAuthorised ? 1 : 0)
                 .arg(c.alreadyAuthorised ? QStringLiteral("'ANTES'") : QStringLiteral("NULL")));
        // The register is opened inside the loop, after the insert, so that each editor reads the
        // row of its own case.
        auto w = openRegister();
        altera(*w, 9860, [&](cte::TF_CteDetalhe& ed) {
            confirmedAs(*session, confirmed);
            // When nothing is scripted, a question would be unexpected, so an answer of 0 also
            // checks that an unentitled user is not asked.
            if (c.answer)
                session->dialogs.answer(c.answer, QStringLiteral("Deseja Autorizar o Seguro?"));
            if (!c.expectedWarning.isEmpty())
                session->dialogs.answer(ui::mrOk, c.expectedWarning);
            // A refusal with a warning leaves the handler through ui::Abort. Answering No is not a
            // refusal in this sense: the handler returns normally and the row stays unauthorised.
            if (!c.expectedWarning.isEmpty())
                EXPECT_THROW(ed.btnAutorizarSeguroClick(), ui::Abort);
            else
                ed.btnAutorizarSeguroClick();
            EXPECT_EQ(session->dialogs.pending(), 0);
            EXPECT_EQ(frame::F_Login, nullptr); // released
            EXPECT_EQ(rows(), 1);
            EXPECT_EQ(stored("autorizado"), c.authorised ? "1" : "0");
            // An earlier authorisation keeps its user 'ANTES'. A new one stores the name from the
            // login window, so in the second case it is "conferente" and not the "  Conferente "
            // of the entitlement row.
            const QString by = c.alreadyAuthorised ? QStringLiteral("ANTES") : c.authorised ? confirmed : QString();
            EXPECT_EQ(stored("usuario_autorizacao"), by);
            // The date is expected only when this click gave the authorisation. The already
            // authorised row was inserted without one and must stay so.
            EXPECT_EQ(stored("CASE WHEN data_autorizacao IS NULL THEN 0 ELSE 1 END"),
                      !c.alreadyAuthorised && c.authorised ? "1" : "0");
            // A click that did not complete may leave the row being edited. Cancelling returns the
            // list to browsing before the editor closes.
            if (ed.Q_CteSeguro->state() != db::DatasetState::Browse)
                ed.Q_CteSeguro->cancel();
            closeEditor(ed);
        });
    }
}

TEST_F(CteEditorInsuranceAuthorisationTest, NoConfirmedUserEndsSilently)
{
    exec(QStringLiteral("INSERT INTO talmo_fis.cte_seguro (id_cte_seguro, id_cte, responsavel_seguro, id_seguradora, "
                        "autorizado) VALUES (98601, 9860, 4, 9861, 0)"));
    auto w = openRegister();
    altera(*w, 9860, [&](cte::TF_CteDetalhe& ed) {
        // Cancelling the login gives no confirmed user. The handler then returns without ui::Abort
        // and without a dialog, and leaves the row as it was.
        session->modal.once<frame::TF_Login>([](frame::TF_Login& f) { f.B_CancelClick(); });
        ed.btnAutorizarSeguroClick();
        EXPECT_EQ(stored("autorizado"), "0");
        EXPECT_EQ(frame::F_Login, nullptr);
        closeEditor(ed);
    });
}

} // namespace

namespace {

using namespace ui::testing;
using CteEditorPreviousDocumentsTest = CteEditorInsurancePostTest;

// Exactly 44 characters, the most the grid accepts, so that anything typed after it has to be cut
// off.
const QString kChave = QStringLiteral("50241203456789000101570010000000011000000010");

// Counts in the database and not in the editor's dataset, so a key that is only held in memory
// does not count.
int keys()
{
    return tests::queryValue(QStringLiteral("SELECT count(*) FROM talmo_fis.cte_docanterior WHERE id_cte = 9860"))
        .toInt();
}

TEST_F(CteEditorPreviousDocumentsTest, AKeyIsStoredOnceAcrossALaterSaveAndItsDeletionAsksNothing)
{
    auto w = openRegister();
    altera(*w, 9860, [&](cte::TF_CteDetalhe& ed) {
        ed.btinseredocClick();
        ASSERT_EQ(ed.Q_documentoAnterior->state(), db::DatasetState::Insert);
        ed.Q_documentoAnterior->fieldByName(QStringLiteral("CHAVE_ACESSO")).setAsString(kChave);
        ed.Q_documentoAnterior->post();
        // The key is written by its own post(), before the CT-e itself is saved.
        EXPECT_EQ(keys(), 1);
        EXPECT_EQ(ed.Q_documentoAnterior->recordCount(), 1); // reopened
        // Storing a key also puts the CT-e into edit. The save below therefore runs with the key
        // already in the table and must not insert it a second time.
        EXPECT_EQ(w->MainTable->state(), db::DatasetState::Edit);
        click(ed.B_Grava);
    });
    EXPECT_EQ(keys(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT chave_acesso FROM talmo_fis.cte_docanterior WHERE id_cte = 9860")), kChave);

    // A second editor loads the key from the database, so the deletion is tested on a stored row
    // and not on one just entered.
    altera(*w, 9860, [&](cte::TF_CteDetalhe& ed) {
        ASSERT_EQ(ed.Q_documentoAnterior->recordCount(), 1);
        ed.btdeletedocClick(); // no dialog is scripted: a question would fail the test
        // Like the insert, the deletion reaches the table at once, without waiting for the save.
        EXPECT_EQ(keys(), 0);
        ed.btdeletedocClick(); // nothing left: nothing happens
        click(ed.B_Grava);
    });
    EXPECT_EQ(keys(), 0);
}

// The page as a user works it: the key typed in the grid (no more than 44 characters), the issuer picked.
TEST_F(CteEditorPreviousDocumentsTest, TheKeyIsTypedInTheGridAndTheIssuerIsWrittenIntoTheCte)
{
    // Has to be set before the editor reads the CT-e. Both tests that go through the page use
    // service type 1; the one above calls the handlers directly and leaves the type alone.
    exec(QStringLiteral("UPDATE talmo_fis.cte SET tipo_servico = 1 WHERE id_cte = 9860"));
    auto w = openRegister();
    altera(*w, 9860, [&](cte::TF_CteDetalhe& ed) {
        selectPage(ed.tbsDados);
        selectPage(ed.tabSheetDocAnterior);
        processEvents();
        // a CTe without an issuer shows the sender, and nothing is written for it
        EXPECT_EQ(ed.rgEmissorDocAnterior->itemIndex(), 0);
        // The group shows index 0 only as a display default. The field stays null until the user
        // picks an entry, so opening the page does not change the CT-e.
        EXPECT_TRUE(field(ed, "EMISSOR_DOC_ANTERIOR_PAPEL").isNull());
        const QList<QRadioButton*> items = ed.rgEmissorDocAnterior->findChildren<QRadioButton*>();
        ASSERT_EQ(items.size(), 5);
        EXPECT_EQ(items[4]->text(), QStringLiteral("Outros"));
        // The button at index 3 must write the value 3: what is stored is the position in the
        // group, not the caption.
        items[3]->click();
        EXPECT_EQ(field(ed, "EMISSOR_DOC_ANTERIOR_PAPEL").asInteger(), 3);

        click(ed.btinseredoc);
        ASSERT_EQ(ed.Q_documentoAnterior->state(), db::DatasetState::Insert);
        clickCell(ed.grdDocAnterior, 0, ed.grdDocAnterior->column(0));
        // 47 characters are typed and the last three, "999", must be dropped, leaving kChave.
        typeText(ed.grdDocAnterior, kChave + QStringLiteral("999"));
        // Leaving the grid hands the typed text over to the field, which is read on the next line.
        leave();
        EXPECT_EQ(ed.Q_documentoAnterior->fieldByName(QStringLiteral("CHAVE_ACESSO")).asString(), kChave);
        // The new key was not posted separately, so this save has to store both the key and the
        // chosen issuer.
        click(ed.B_Grava);
    });
    EXPECT_EQ(keys(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT chave_acesso FROM talmo_fis.cte_docanterior WHERE id_cte = 9860")), kChave);
    EXPECT_EQ(value(QStringLiteral("SELECT emissor_doc_anterior_papel FROM talmo_fis.cte WHERE id_cte = 9860")), "3");
}

TEST_F(CteEditorPreviousDocumentsTest, AReleasedCteKeepsItsKeysAsTheyAre)
{
    // fechado = 1 is what releases the CT-e. The key is inserted by SQL because the page is
    // expected to refuse changes in this state.
    exec(QStringLiteral("UPDATE talmo_fis.cte SET tipo_servico = 1, fechado = 1 WHERE id_cte = 9860;"
                        "INSERT INTO talmo_fis.cte_docanterior (id_cte_docanterior, chave_acesso, id_cte) "
                        "VALUES (98609, '%1', 9860)")
             .arg(kChave));
    auto w = openRegister();
    altera(*w, 9860, [&](cte::TF_CteDetalhe& ed) {
        selectPage(ed.tbsDados);
        selectPage(ed.tabSheetDocAnterior);
        processEvents();
        EXPECT_FALSE(ed.btinseredoc->enabled());
        EXPECT_FALSE(ed.btdeletedoc->enabled());
        EXPECT_FALSE(ed.rgEmissorDocAnterior->enabled());
        // The clicks and typing that follow go beyond the disabled look: the dataset must stay in
        // Browse and keep the key, which shows that the grid does not start an edit either.
        click(ed.btdeletedoc);
        clickCell(ed.grdDocAnterior, 0, ed.grdDocAnterior->column(0));
        typeText(ed.grdDocAnterior, QStringLiteral("1234"));
        leave();
        EXPECT_EQ(ed.Q_documentoAnterior->state(), db::DatasetState::Browse);
        EXPECT_EQ(ed.Q_documentoAnterior->fieldByName(QStringLiteral("CHAVE_ACESSO")).asString(), kChave);
        closeEditor(ed);
    });
    EXPECT_EQ(value(QStringLiteral("SELECT chave_acesso FROM talmo_fis.cte_docanterior WHERE id_cte = 9860")), kChave);
}

} // namespace

namespace {

using namespace ui::testing;
using CteEditorInsuranceDialogTest = CteEditorInsurancePostTest;

// The insurance page of the editor, as a user reaches it.
void showInsurancePage(cte::TF_CteDetalhe& ed)
{
    // The pages are nested, so the outer ones are selected first. Processing the events lets the
    // page settle before its controls are checked or clicked.
    selectPage(ed.tbsDados);
    selectPage(ed.tbsCteNormal);
    selectPage(ed.tbsSeguro);
    processEvents();
}

// Returns whether the authorise button is visible and checks on the way that the three
// authorisation columns agree with it. A column that differs is reported by name without ending
// the test.
bool authorisationShown(cte::TF_CteDetalhe& ed)
{
    const bool button = ed.btnAutorizarSeguro->visible();
    for (const char* f : {"AUTORIZADO", "DATA_AUTORIZACAO", "USUARIO_AUTORIZACAO"})
        EXPECT_EQ(ed.grdSeguro->columnByField(QLatin1String(f))->visible(), button) << f;
    return button;
}

TEST_F(CteEditorInsuranceDialogTest, TheDialogStoresEachRowOnceAndTheCarrierAsHolderShowsTheAuthorisation)
{
    auto w = openRegister();
    altera(*w, 9860, [&](cte::TF_CteDetalhe& ed) {
        showInsurancePage(ed);
        EXPECT_FALSE(authorisationShown(ed)); // an empty list

        // a new row: the insurer typed, the holder left as it came
        session->modal.once<cte::TF_CteDetalheSeguro>([](cte::TF_CteDetalheSeguro& d) {
            EXPECT_EQ(d.caption(), QStringLiteral("Detalhes CT-e Seguro"));
            typeAndLeave(d.edtSeguradora, QStringLiteral("9862"));
            EXPECT_EQ(d.txtNomeSeguradora->caption(), QStringLiteral("SEM CONTRATO"));
            typeAndLeave(d.edtNumeroAverbacao, QStringLiteral("av-77"));
            click(d.B_Grava);
        });
        click(ed.btnInserirSeguro);
        EXPECT_EQ(rows(), 1);
        // The holder was not touched, so the row gets 0 and is authorised. "av-77" comes back as
        // "AV-77", so the number is stored in upper case.
        EXPECT_EQ(
            stored("responsavel_seguro || '|' || autorizado || '|' || nome_seguradora || '|' || numero_averbacao"),
            QStringLiteral("0|1|SEM CONTRATO|AV-77"));
        // Nothing may be left waiting after the dialog's save, or a later save of the editor could
        // write the row again.
        EXPECT_FALSE(ed.Q_CteSeguro->updatesPending());
        EXPECT_EQ(ed.grdSeguro->rowCount(), 1);
        // The row is authorised, yet the button and columns stay hidden, because its holder is the
        // sender and not the carrier.
        EXPECT_FALSE(authorisationShown(ed));

        // altered by a double click: the carrier as holder, an insurer whose limit the cargo passes
        session->modal.once<cte::TF_CteDetalheSeguro>([this](cte::TF_CteDetalheSeguro& d) {
            // vOldResponsavel starts with the stored holder 0 and follows the pick to 4, so a
            // later pick is compared with the latest choice and not with the one loaded.
            EXPECT_EQ(d.vOldResponsavel, 0);
            pickEntry(d.lcbResponsavel, QStringLiteral("Emitente do CT-e"));
            EXPECT_EQ(d.vOldResponsavel, 4);
            typeAndLeave(d.edtSeguradora, QStringLiteral("9861"));
            session->dialogs.answer(ui::mrOk, QStringLiteral("ultrapassou o limite de garantia do seguro 1.500,00!"));
            click(d.B_Grava);
        });
        doubleClickCell(ed.grdSeguro, 0, ed.grdSeguro->column(0));
        EXPECT_EQ(session->dialogs.pending(), 0);
        EXPECT_EQ(rows(), 1);
        // The same row goes from authorised to unauthorised: holder 4 with insurer 9861 brings in
        // the limit check, and 1500.01 exceeds 1500.00.
        EXPECT_EQ(stored("responsavel_seguro || '|' || autorizado || '|' || nome_seguradora"),
                  QStringLiteral("4|0|COM CONTRATO"));
        EXPECT_FALSE(ed.Q_CteSeguro->updatesPending());
        processEvents();
        EXPECT_TRUE(authorisationShown(ed));
        EXPECT_EQ(ed.grdSeguro->rowText(0, ed.grdSeguro->column(0)), QStringLiteral("Emitente do CT-e"));
        // The picture is kept only when the environment variable names a folder; the blank check
        // below runs either way.
        if (const QString kept = qEnvironmentVariable("CTE_TEST_PICTURES"); !kept.isEmpty())
            grab(&ed, kept + QStringLiteral("/cte_editor_seguro.png"));
        EXPECT_FALSE(isBlank(grab(&ed)));

        // the delete asks first
        session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
        click(ed.btnExcluirSeguro);
        EXPECT_EQ(rows(), 0);
        closeEditor(ed);
    });
}

TEST_F(CteEditorInsuranceDialogTest, AnAuthorisedCarrierRowOpensLockedAndAnotherHolderTakesTheAuthorisationBack)
{
    // The two rows differ in their holder, 4 for the carrier and 5 for the taker. Both are already
    // authorised, so any difference in locking comes from the holder alone.
    exec(QStringLiteral(
        "INSERT INTO talmo_fis.cte_seguro (id_cte_seguro, id_cte, responsavel_seguro, id_seguradora, nome_seguradora, "
        " origem_averbacao, autorizado, usuario_autorizacao, data_autorizacao) VALUES "
        " (98600, 9860, 4, 9861, 'COM CONTRATO', 'M', 1, 'ANTES', localtimestamp(0)),"
        " (98601, 9860, 5, 9861, 'COM CONTRATO', 'M', 1, 'ANTES', localtimestamp(0))"));
    // Reads by row id because the CT-e has two rows here. coalesce turns an empty user or number
    // into '-', since a NULL would blank the whole joined text; the date is reduced to whether it
    // is NULL.
    const auto storedOf = [](int id) {
        return value(
            QStringLiteral("SELECT responsavel_seguro || '|' || autorizado || '|' || "
                           "coalesce(usuario_autorizacao, '-') || '|' || (data_autorizacao IS NULL) || '|' || "
                           "coalesce(numero_averbacao, '-') FROM talmo_fis.cte_seguro WHERE id_cte_seguro = %1")
                .arg(id));
    };
    const QColor buttonFace = ui::colorFromName(QStringLiteral("clBtnFace"));
    auto w = openRegister();
    altera(*w, 9860, [&](cte::TF_CteDetalhe& ed) {
        showInsurancePage(ed);
        ASSERT_EQ(ed.Q_CteSeguro->recordCount(), 2);
        EXPECT_TRUE(authorisationShown(ed));

        // the authorised carrier's row: only the endorsement number is open (Enter on the grid alters)
        session->modal.once<cte::TF_CteDetalheSeguro>([&](cte::TF_CteDetalheSeguro& d) {
            EXPECT_FALSE(d.lcbResponsavel->enabled());
            EXPECT_FALSE(d.edtSeguradora->enabled());
            EXPECT_EQ(d.edtSeguradora->color(), buttonFace);
            EXPECT_FALSE(d.btnPesquisaSeguradora->enabled());
            EXPECT_FALSE(d.edtNumeroApolice->enabled());
            EXPECT_TRUE(d.edtNumeroAverbacao->enabled());
            d.btnPesquisaSeguradoraClick(); // no search opens
            typeAndLeave(d.edtNumeroAverbacao, QStringLiteral("x1"));
            if (const QString kept = qEnvironmentVariable("CTE_TEST_PICTURES"); !kept.isEmpty())
                grab(&d, kept + QStringLiteral("/cte_editor_seguro_dialogo.png"));
            click(d.B_Grava);
        });
        focus(ed.grdSeguro);
        pressKey(ui::VK_RETURN);
        // Only the endorsement number changed, to upper case. The authorisation survives although
        // the cargo is still above the limit, and no warning was scripted, so this save does not
        // repeat the limit check.
        EXPECT_EQ(storedOf(98600), QStringLiteral("4|1|ANTES|false|X1"));

        // the taker's authorised row is open; the carrier chosen instead loses the authorisation
        ed.Q_CteSeguro->next();
        processEvents();
        // Moving to the taker's row hides the authorisation although autorizado is 1 there too:
        // visibility follows the holder of the current row.
        EXPECT_FALSE(authorisationShown(ed));
        if (const QString kept = qEnvironmentVariable("CTE_TEST_PICTURES"); !kept.isEmpty())
            grab(&ed, kept + QStringLiteral("/cte_editor_seguro_tomador.png"));
        session->modal.once<cte::TF_CteDetalheSeguro>([&](cte::TF_CteDetalheSeguro& d) {
            EXPECT_TRUE(d.lcbResponsavel->enabled());
            EXPECT_TRUE(d.edtSeguradora->enabled());
            EXPECT_EQ(d.edtSeguradora->color(), ui::colorFromName(QStringLiteral("clWhite")));
            EXPECT_TRUE(d.btnPesquisaSeguradora->enabled());
            EXPECT_TRUE(d.edtNumeroApolice->enabled());
            pickEntry(d.lcbResponsavel, QStringLiteral("Tomador de Serviço")); // the same holder: nothing
            EXPECT_EQ(d.MainTable->fieldByName(QStringLiteral("AUTORIZADO")).asInteger(), 1);
            pickEntry(d.lcbResponsavel, QStringLiteral("Emitente do CT-e"));
            // The authorisation, its user and its date are cleared as soon as another holder is
            // picked, before the dialog is saved.
            EXPECT_EQ(d.MainTable->fieldByName(QStringLiteral("AUTORIZADO")).asInteger(), 0);
            EXPECT_TRUE(d.MainTable->fieldByName(QStringLiteral("USUARIO_AUTORIZACAO")).isNull());
            EXPECT_TRUE(d.MainTable->fieldByName(QStringLiteral("DATA_AUTORIZACAO")).isNull());
            session->dialogs.answer(ui::mrOk, QStringLiteral("limite de garantia"));
            click(d.B_Grava);
        });
        click(ed.btnAlterarSeguro);
        // Reads as holder 4, not authorised, no user, date NULL and no endorsement number. The
        // save warned about the limit, so the new holder did not regain the authorisation.
        EXPECT_EQ(storedOf(98601), QStringLiteral("4|0|-|true|-"));
        EXPECT_EQ(rows(), 2);
        closeEditor(ed);
    });
}

TEST_F(CteEditorInsuranceDialogTest, TheInsurerFieldTakesTheNameOfAKnownCodeAndEmptiesAnUnknownOne)
{
    auto w = openRegister();
    altera(*w, 9860, [&](cte::TF_CteDetalhe& ed) {
        session->modal.once<cte::TF_CteDetalheSeguro>([this](cte::TF_CteDetalheSeguro& d) {
            db::Query& q = *d.MainTable;
            // A null field reads as empty text, so "|" means that both the code and the name were
            // emptied.
            const auto row = [&q] {
                return q.fieldByName(QStringLiteral("ID_SEGURADORA")).asString() + u'|'
                       + q.fieldByName(QStringLiteral("NOME_SEGURADORA")).asString();
            };
            typeAndLeave(d.edtSeguradora, QStringLiteral("9861"));
            EXPECT_EQ(row(), QStringLiteral("9861|COM CONTRATO"));

            session->dialogs.answer(ui::mrOk, QStringLiteral("Seguradora não Cadastrada no Sistema!"));
            // An unknown code is reported, both fields are emptied and the focus goes back to the
            // insurer field, so the user cannot move on with it.
            typeAndLeave(d.edtSeguradora, QStringLiteral("98699"));
            EXPECT_EQ(row(), QStringLiteral("|"));
            EXPECT_EQ(d.activeControl(), d.edtSeguradora);
            session->dialogs.answer(ui::mrOk, QStringLiteral("Seguradora não Cadastrada no Sistema!"));
            // Sets the code directly and calls the exit handler itself, because the ui::Abort it
            // throws does not come out of typeAndLeave above.
            q.fieldByName(QStringLiteral("ID_SEGURADORA")).setValue(98699);
            EXPECT_THROW(d.edtSeguradoraExit(), ui::Abort);
            EXPECT_EQ(row(), QStringLiteral("|"));
            q.fieldByName(QStringLiteral("ID_SEGURADORA")).setValue(0);
            EXPECT_NO_THROW(d.edtSeguradoraExit()); // 0 is no insurer: nothing is looked up

            // F3 in the field: the insurers' search, the choice looked up
            session->modal.once<frame::TF_PesquisaGlobal5>([](frame::TF_PesquisaGlobal5& s) {
                EXPECT_TRUE(s.Query->sqlText().contains(QStringLiteral("TALMO_FIS.SEGURADORA")));
                // Leaves the cursor on insurer 9862, as B_OKClick takes the current row of the
                // search. The ASSERT that follows stops the handler if the insurer was not found.
                for (s.Query->first(); !s.Query->eof(); s.Query->next())
                    if (s.Query->field(0).asInteger() == 9862)
                        break;
                ASSERT_FALSE(s.Query->eof());
                s.B_OKClick();
            });
            focus(d.edtSeguradora);
            pressKey(ui::VK_F3);
            EXPECT_EQ(row(), QStringLiteral("9862|SEM CONTRATO"));
            EXPECT_EQ(session->dialogs.pending(), 0);
            // Drops the new row before closing, so that the dialog has nothing to store and the
            // table stays empty.
            q.cancel();
            d.close();
        });
        click(ed.btnInserirSeguro);
        EXPECT_EQ(rows(), 0);
        closeEditor(ed);
    });
}

} // namespace
