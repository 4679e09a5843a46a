/*
 * Drives the editor windows of the newer base (TF_PessoaDetalhe5) and the older one
 * (TF_PessoaDetalhe2) as a user would. A test stores rows, opens an EditedTable, creates an editor
 * on its data source and queues a script in session->modal; the script runs while NovoRegistro,
 * AlteraRegistro or ConsultaRegistro shows the window. Scripts and dialog answers must therefore
 * be queued before that call. Results are checked on two sides: t.q shows the cached row, and
 * tests::queryValue shows what another session can read, that is, what was committed.
 */
#include "platform/ui/lang_dispatcher.h"
#include "platform/ui/menu_item.h"
#include "platform/ui/testing/user_actions.h"
#include "tests/frame/bases/register_windows.h"

using namespace ui::testing;

namespace {

// The editor's query over bt_pessoa and the data source its edits are bound to.
struct EditedTable {
    // The query is opened here, so rows a test wants to edit must be stored before the EditedTable
    // is made, or be fetched with reopen().
    EditedTable()
    {
        BaseWindowTest::setUpPessoa(q, upd);
        ds.setDataSet(&q);
        q.open();
    }
    // Reads the rows from the database again, so that a check afterwards sees stored values and
    // not what the cache still held.
    void reopen()
    {
        q.close();
        q.open();
    }
    QString nome() const { return q.fieldByName(QStringLiteral("nome")).asString(); }

    // Members are destroyed in reverse order: the data source goes first, while the query it
    // points to still exists.
    db::Query q{QStringLiteral("Q_Pessoa")};
    db::UpdateSql upd;
    db::DataSource ds{QStringLiteral("DS_Pessoa")};
};

// A commit hook that writes an item of the saved person (a description over 10 characters fails).
std::function<void(bool)> writesItem(db::Query& q, const QString& descricao)
{
    // The query is captured by reference and must outlive the hook; the description is copied. A
    // delete writes no item.
    return [&q, descricao](bool excluindo) {
        if (excluindo)
            return;
        // A separate query leaves the row being saved in q untouched.
        db::Query ins;
        ins.setSql(
            QStringLiteral("insert into bt_pessoa_item (id_pessoa, seq, descricao) values (:id, 1, :descricao)"));
        // The id is read when the hook runs, not when it is made, so an id typed in the editor is
        // seen. The item's foreign key needs the person's row to be written already, which ties
        // the hook to the time between writing the row and committing.
        ins.paramByName(QStringLiteral("id")).setValue(q.fieldByName(QStringLiteral("id")).value());
        ins.paramByName(QStringLiteral("descricao")).setAsString(descricao);
        ins.execSql();
    };
}

} // namespace

class EditorWindowTest : public BaseWindowTest { };

TEST_F(EditorWindowTest, FailingCommitHookRollsTheRowBackAndTheEditorStaysInEditWithTheTypedValues)
{
    EditedTable t;
    ui::FormPtr<TF_PessoaDetalhe5> ed(ui::createForm<TF_PessoaDetalhe5>(&t.ds));
    // 22 characters against a varchar(10): the insert of the item fails after the person's row has
    // been written.
    ed->OnCommit = writesItem(t.q, QStringLiteral("descrição longa demais"));
    session->errorsExpected = true;
    // This runs inside NovoRegistro below; the window is still open while the checks are made.
    session->modal.once(QStringLiteral("TF_PessoaDetalhe5"), [&](ui::Form&) {
        EXPECT_TRUE(ed->edtId->focused()); // the design-time first field
        typeText(ed->edtId, QStringLiteral("501"));
        typeText(ed->edtNome, QStringLiteral("Ana"));
        click(ed->B_Grava);
        ASSERT_EQ(session->errors.size(), 1);
        EXPECT_TRUE(session->errors.first().contains(QStringLiteral("too long")));
        EXPECT_FALSE(ed->modalEnded());
        EXPECT_EQ(ed->modalResult(), ui::mrNone);
        // The window began with an inserted row, yet after the failure the row is in Edit: it is
        // taken up again from the cache with the values typed so far.
        EXPECT_EQ(t.q.state(), db::DatasetState::Edit);
        EXPECT_EQ(t.q.fieldByName(QStringLiteral("id")).asInteger(), 501);
        EXPECT_EQ(t.nome(), QStringLiteral("Ana"));
        EXPECT_EQ(ed->edtNome->text(), QStringLiteral("Ana"));
        // The transaction of the failed save must be closed, or the next attempt would start
        // inside a broken one.
        EXPECT_FALSE(database->inTransaction());
        EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT count(*) FROM bt_pessoa WHERE id = 501")),
                  QStringLiteral("0"));

        // Corrected, the same row is saved with its item.
        ed->OnCommit = writesItem(t.q, QStringLiteral("curta"));
        // The row must still go out as an insert: id 501 is not in the table, so an update would
        // find nothing to change.
        click(ed->B_Grava);
    });
    ed->NovoRegistro(&t.q);
    // Zero pending scripts proves that the window was shown; without this the checks inside the
    // script could be skipped unnoticed.
    EXPECT_EQ(session->modal.pending(), 0);
    EXPECT_EQ(t.q.state(), db::DatasetState::Browse);
    EXPECT_FALSE(t.q.updatesPending());
    EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT nome || '/' || i.descricao FROM bt_pessoa p "
                                               "JOIN bt_pessoa_item i ON i.id_pessoa = p.id WHERE p.id = 501")),
              QStringLiteral("Ana/curta"));
}

TEST_F(EditorWindowTest, ReadOnlyChangeAndTheFollowingNovoRestoreEveryControl)
{
    addPessoa(7, QStringLiteral("Gil"), 3);
    EditedTable t;
    ui::FormPtr<TF_PessoaDetalhe5> ed(ui::createForm<TF_PessoaDetalhe5>(&t.ds));
    // The update right is taken away after the editor was created, so the rights have to be read
    // when the record is opened.
    setRights(0, 1, 0);
    // One script serves both read-only openings, which must look the same.
    auto readOnlyView = [&](ui::Form&) {
        EXPECT_FALSE(ed->B_Novo->enabled());
        EXPECT_FALSE(ed->B_Grava->enabled());
        EXPECT_FALSE(ed->Novo1->enabled());
        EXPECT_FALSE(ed->Grava1->enabled());
        EXPECT_FALSE(ed->Adiciona1->enabled());
        EXPECT_TRUE(ed->B_Sair->enabled());
        EXPECT_TRUE(ed->Sair1->enabled());
        EXPECT_TRUE(ed->gridItens->readOnly());
        EXPECT_FALSE(ed->edtNome->readOnly()); // edits stay editable, nothing can be saved
        // The show handler is taken off for the read-only view, so these openings do not add to
        // ed->shows.
        EXPECT_FALSE(bool(ed->onShow));
        typeText(ed->edtNome, QStringLiteral("Mudado"));
        click(ed->B_Sair); // no question
    };
    session->modal.once(QStringLiteral("TF_PessoaDetalhe5"), readOnlyView);
    ed->AlteraRegistro(&t.q);
    EXPECT_EQ(t.q.state(), db::DatasetState::Browse);
    // The typed "Mudado" is dropped from the cached row too: the name is read here without
    // reopening the query.
    EXPECT_EQ(t.nome(), QStringLiteral("Gil"));
    EXPECT_FALSE(t.q.updatesPending());

    // A second read-only change keeps the real former states in the saved list.
    session->modal.once(QStringLiteral("TF_PessoaDetalhe5"), readOnlyView);
    ed->AlteraRegistro(&t.q);
    // Still 9 and not 18 after the second opening: the controls are not saved again while they are
    // disabled, which would record the disabled state as the former one.
    EXPECT_EQ(ed->SavedObjectsCount, 9); // 4 speed buttons, 4 menu items, 1 grid

    // Taken after the read-only openings, so that the next normal opening counts as exactly one
    // more.
    const int shows = ed->shows;
    session->modal.once(QStringLiteral("TF_PessoaDetalhe5"), [&](ui::Form&) {
        EXPECT_TRUE(ed->B_Novo->enabled());
        EXPECT_TRUE(ed->B_Grava->enabled());
        EXPECT_TRUE(ed->Novo1->enabled());
        EXPECT_TRUE(ed->Grava1->enabled());
        EXPECT_TRUE(ed->Adiciona1->enabled());
        // Restoring means going back to the saved state, not enabling everything: this button was
        // disabled before the read-only view and stays so.
        EXPECT_FALSE(ed->btnBusca->enabled()); // its own former state
        EXPECT_FALSE(ed->gridItens->readOnly());
        EXPECT_EQ(ed->shows, shows + 1); // the show handler is back
        EXPECT_EQ(t.q.state(), db::DatasetState::Insert);
        click(ed->B_Sair);
    });
    ed->NovoRegistro(&t.q);
    // The list is emptied once the states are back, ready for another read-only opening.
    EXPECT_EQ(ed->SavedObjectsCount, 0);
    EXPECT_EQ(t.q.state(), db::DatasetState::Browse);
    // Leaving the untouched new row drops it; only Gil remains.
    EXPECT_EQ(t.q.recordCount(), 1);
}

TEST_F(EditorWindowTest, CloseQuestionRunsTheEditsExitOnceFirstAndFollowsTheAnswer)
{
    // The answer and failingSave go in; closes tells whether the first attempt ends the window,
    // and stored is the name left in the table at the end.
    struct CloseCase {
        const char* name;
        int answer;
        bool failingSave;
        bool closes;
        const char* stored;
    };
    const CloseCase cases[] = {
        {"yes saves and closes", ui::mrYes, false, true, "Beatriz"},
        {"no discards and closes", ui::mrNo, false, true, "Ana"},
        {"cancel keeps the window open", ui::mrCancel, false, false, "Ana"},
        {"yes with a failing save keeps the window open", ui::mrYes, true, false, "Ana"},
    };
    // Every case starts from a fresh row, query and editor, so one answer cannot influence the
    // next.
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        tests::execSql(QStringLiteral("DELETE FROM bt_pessoa"));
        addPessoa(1, QStringLiteral("Ana"), 1);
        EditedTable t;
        ui::FormPtr<TF_PessoaDetalhe5> ed(ui::createForm<TF_PessoaDetalhe5>(&t.ds));
        if (c.failingSave)
            ed->OnCommit = writesItem(t.q, QStringLiteral("longa demais para caber"));
        int exits = 0;
        // Minus one stands for an exit that did not run, which keeps it apart from the expected 0.
        int questionsBeforeExit = -1;
        // The list of shown dialogs grows over the cases, so the count so far is subtracted.
        const int shownBefore = int(session->dialogs.shown().size());
        // On the first exit it notes how many questions have been shown in this case. 0 means that
        // the typed text reached the row before the user was asked; otherwise a changed row could
        // pass for an unchanged one.
        ed->edtNome->onExit = [&] {
            if (++exits == 1)
                questionsBeforeExit = int(session->dialogs.shown().size()) - shownBefore;
        };
        // Only the failing save may raise an error message; in the other cases one would be
        // unexpected.
        session->errorsExpected = c.failingSave;
        session->modal.once(QStringLiteral("TF_PessoaDetalhe5"), [&](ui::Form&) {
            typeText(ed->edtNome, QStringLiteral("Beatriz")); // typed, the edit not left
            session->dialogs.answer(c.answer, QStringLiteral("Dados alterados. Deseja gravar o registro?"));
            click(ed->B_Sair);
            EXPECT_EQ(ed->closeModal(), c.closes);
            EXPECT_EQ(exits, 1);
            EXPECT_EQ(questionsBeforeExit, 0);
            // Cancel and the failed save leave the typed name in the row under edit. The script
            // must still end the window itself, so it answers No the second time, which is why
            // both cases store "Ana".
            if (!c.closes) {
                EXPECT_TRUE(ed->isVisible());
                EXPECT_EQ(t.q.state(), db::DatasetState::Edit);
                EXPECT_EQ(t.nome(), QStringLiteral("Beatriz"));
                session->dialogs.answer(ui::mrNo);
                click(ed->B_Sair);
                EXPECT_TRUE(ed->closeModal());
            }
        });
        ed->AlteraRegistro(&t.q);
        // Every queued answer was used: one in the cases that close at once, two in the others.
        EXPECT_EQ(session->dialogs.pending(), 0);
        EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT nome FROM bt_pessoa WHERE id = 1")),
                  QString::fromUtf8(c.stored));
        EXPECT_FALSE(t.q.updatesPending());
        EXPECT_EQ(t.q.state(), db::DatasetState::Browse);
    }
}

TEST_F(EditorWindowTest, DeletingAsksOrTakesTheGivenAnswerAndRollsBackAFailure)
{
    addPessoa(1, QStringLiteral("Ana"), 1);
    addPessoa(2, QStringLiteral("Beto"), 2);
    EditedTable t;
    ui::FormPtr<TF_PessoaDetalhe5> ed(ui::createForm<TF_PessoaDetalhe5>(&t.ds));

    // The second argument asks for the question; the answer No leaves both rows.
    session->dialogs.answer(ui::mrNo, QStringLiteral("Deseja excluir registro?"));
    ed->ExcluiRegistro(&t.q, true, ui::mrNo);
    EXPECT_EQ(t.q.recordCount(), 2);

    // Without the question the third argument decides. The current row is the first by id, Ana, so
    // Beto remains.
    ed->ExcluiRegistro(&t.q, false, ui::mrYes); // no question
    EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT string_agg(nome, ',') FROM bt_pessoa")), QStringLiteral("Beto"));
    EXPECT_FALSE(t.q.updatesPending());

    // Fails on deletes only, which puts the error after the row's deletion has been sent and
    // before it is committed.
    ed->OnCommit = [](bool excluindo) {
        if (excluindo)
            throw db::DatabaseError(QStringLiteral("registro em uso"));
    };
    // Here the error reaches the caller as an exception, after the rollback; a failing save in the
    // editor window is reported there instead.
    EXPECT_THROW(ed->ExcluiRegistro(&t.q, false, ui::mrYes), db::DatabaseError);
    EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT count(*) FROM bt_pessoa")), QStringLiteral("1"));
    EXPECT_EQ(t.q.recordCount(), 1); // the cache was discarded: the row is back
    EXPECT_FALSE(t.q.updatesPending());
    EXPECT_FALSE(database->inTransaction());

    // The old base always asks, in Portuguese.
    ui::FormPtr<TF_PessoaDetalhe2> ed2(ui::createForm<TF_PessoaDetalhe2>(&t.ds));
    // Language 3 turns the newer base's question into English, while the older base keeps its
    // Portuguese text.
    ui::LangDispatcher::instance().setLanguage(3);
    session->dialogs.answer(ui::mrNo, QStringLiteral("Deseja excluir registro?"));
    ed2->ExcluiRegistro(&t.q);
    session->dialogs.answer(ui::mrNo, QStringLiteral("Do you delete record?"));
    // The given answer is Yes but the dialog says No, and the row stays: when the question is
    // asked, its answer counts and not the argument.
    ed->ExcluiRegistro(&t.q, true, ui::mrYes);
    // The dispatcher is shared by the whole program, so the language is put back for the tests
    // that follow.
    ui::LangDispatcher::instance().setLanguage(1);
    EXPECT_EQ(t.q.recordCount(), 1);
}

TEST_F(EditorWindowTest, OldBaseSavesThroughItsVirtualGravaWithThePendingEditWritten)
{
    addPessoa(1, QStringLiteral("Ana"), 1);
    EditedTable t;
    ui::FormPtr<TF_PessoaDetalhe2> ed(ui::createForm<TF_PessoaDetalhe2>(&t.ds));
    // In this window the test names the first field itself, and the focus check below depends on
    // it.
    ed->FirstTabField = ed->edtNome;
    int exits = 0;
    // Counts the exits of the edit that still has the focus when the save is clicked.
    ed->edtValor->onExit = [&] { ++exits; };
    session->modal.once(QStringLiteral("TF_PessoaDetalhe2"), [&](ui::Form&) {
        EXPECT_TRUE(ed->edtNome->focused());
        // The decimal comma is that of the user's input; the column, numeric(12,2), gives back
        // 2.50.
        typeText(ed->edtValor, QStringLiteral("2,5"));
        click(ed->B_Grava);
    });
    ed->AlteraRegistro(&t.q);
    EXPECT_EQ(ed->gravas, 1);
    // One exit: the save writes the pending edit, and closing the window afterwards does not run
    // it again.
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT valor FROM bt_pessoa WHERE id = 1")), QStringLiteral("2.50"));

    // "&Novo" saves, inserts and runs the show handler again.
    const int shows = ed->shows;
    session->modal.once(QStringLiteral("TF_PessoaDetalhe2"), [&](ui::Form&) {
        typeText(ed->edtId, QStringLiteral("2"));
        typeText(ed->edtNome, QStringLiteral("Beto"));
        click(ed->B_Novo);
        // One show for the opening and one for the new row that follows the save.
        EXPECT_EQ(ed->shows, shows + 2);
        EXPECT_EQ(t.q.state(), db::DatasetState::Insert);
        click(ed->B_Sair); // a fresh row: nothing to ask
    });
    ed->NovoRegistro(&t.q);
    // One save from the first window and one from "&Novo", which goes through the same Grava as
    // the button.
    EXPECT_EQ(ed->gravas, 2);
    EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT nome FROM bt_pessoa WHERE id = 2")), QStringLiteral("Beto"));
    // Ana and Beto: the second new row, left empty, was not kept.
    EXPECT_EQ(t.q.recordCount(), 2);
}

TEST_F(EditorWindowTest, ViewingDisablesNovoAndGravaAndEachBasePutsThemBackItsOwnWay)
{
    addPessoa(1, QStringLiteral("Ana"), 1);
    EditedTable t;
    ui::FormPtr<TF_PessoaDetalhe5> ed5(ui::createForm<TF_PessoaDetalhe5>(&t.ds));
    ui::FormPtr<TF_PessoaDetalhe2> ed2(ui::createForm<TF_PessoaDetalhe2>(&t.ds));
    // Disabled beforehand in both windows, so that putting back the former state can be told from
    // simply enabling the button.
    ed5->B_Novo->setEnabled(false);
    ed2->B_Novo->setEnabled(false);
    // The returned script refers to the editor pointer of the test, not to a copy, so that pointer
    // must outlive the call that shows the window.
    auto viewed = [](auto& ed) {
        return [&ed](ui::Form&) {
            EXPECT_FALSE(ed->B_Grava->enabled());
            EXPECT_FALSE(ed->Grava1->enabled());
            EXPECT_FALSE(ed->Novo1->enabled());
            click(ed->B_Sair);
        };
    };
    session->modal.once(QStringLiteral("TF_PessoaDetalhe5"), viewed(ed5));
    ed5->ConsultaRegistro(&t.q);
    session->modal.once(QStringLiteral("TF_PessoaDetalhe2"), viewed(ed2));
    ed2->ConsultaRegistro(&t.q);
    EXPECT_FALSE(ed5->B_Novo->enabled()); // its state from before the show
    EXPECT_TRUE(ed5->B_Grava->enabled());
    EXPECT_TRUE(ed2->B_Novo->enabled()); // the old base enables all four
    EXPECT_TRUE(ed2->Novo1->enabled());
}

TEST_F(EditorWindowTest, SavingInTheCallersTransactionCommitsNothingAndAFailureKeepsTheTransaction)
{
    addPessoa(1, QStringLiteral("Ana"), 1);
    EditedTable t;
    ui::FormPtr<TF_PessoaDetalhe2> ed(ui::createForm<TF_PessoaDetalhe2>(&t.ds));
    // With this set the editor saves only inside a transaction the caller has begun, and leaves
    // the commit to the caller.
    ed->SaveInOpenTransaction = true;
    // what this session sees, inside its transaction
    const auto nestaSessao = [this](const char* sql) { return conn->exec(QString::fromLatin1(sql)).value(0, 0).toString(); };
    // without the caller's transaction the save is refused and nothing is written
    session->errorsExpected = true;
    session->modal.once(QStringLiteral("TF_PessoaDetalhe2"), [&](ui::Form&) {
        typeText(ed->edtNome, QStringLiteral("Bia"));
        click(ed->B_Grava);
        EXPECT_EQ(session->errors.size(), 1);
        EXPECT_EQ(ed->modalResult(), ui::mrNone);
        ed->close();
    });
    // Queued before AlteraRegistro because the close inside the script asks the question: the
    // refused save left the row changed.
    session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados"));
    ed->AlteraRegistro(&t.q);
    // The query is read again so that the check sees the table rather than the cached row.
    t.reopen();
    EXPECT_EQ(t.nome(), QStringLiteral("Ana"));

    // From here the caller owns the transaction; every save and delete below must leave it open.
    database->startTransaction();
    ed->OnCommit = writesItem(t.q, QStringLiteral("descrição longa demais"));
    session->modal.once(QStringLiteral("TF_PessoaDetalhe2"), [&](ui::Form&) {
        typeText(ed->edtNome, QStringLiteral("Bia"));
        click(ed->B_Grava);
        // the failing hook undid only this save: the caller's transaction goes on
        EXPECT_EQ(session->errors.size(), 2);
        EXPECT_TRUE(database->inTransaction());
        EXPECT_EQ(t.q.state(), db::DatasetState::Edit);
        ed->OnCommit = writesItem(t.q, QStringLiteral("curta"));
        // PostgreSQL refuses further statements after an error until there is a rollback, so this
        // save can succeed only if the failed one was undone on its own, back to a point inside
        // the caller's transaction.
        click(ed->B_Grava);
    });
    ed->AlteraRegistro(&t.q);
    EXPECT_TRUE(database->inTransaction());
    // The same row read from both sides: Bia within this session's transaction, still Ana for any
    // other session.
    EXPECT_EQ(nestaSessao("SELECT nome FROM bt_pessoa WHERE id = 1"), QStringLiteral("Bia"));
    EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT nome FROM bt_pessoa WHERE id = 1")), QStringLiteral("Ana"))
        << "another session sees nothing committed";
    // the delete goes the same way; the caller's rollback undoes both
    session->dialogs.answer(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
    // The delete also removes the item through the cascade, still without a commit.
    ed->ExcluiRegistro(&t.q);
    EXPECT_EQ(nestaSessao("SELECT count(*) FROM bt_pessoa"), QStringLiteral("0"));
    EXPECT_TRUE(database->inTransaction());
    // Takes back the save, its item and the delete together, hence "Ana" with 0 items.
    database->rollback();
    EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT nome || ':' || (SELECT count(*) FROM bt_pessoa_item)"
                                               " FROM bt_pessoa WHERE id = 1")),
              QStringLiteral("Ana:0"));
}

TEST_F(EditorWindowTest, AnOrdinarySaveInsideTheCallersTransactionEndsOnlyItsOwnPart)
{
    // a window handed over by another that keeps its transaction open saves as usual: nothing is committed
    // (and a failure undoes only that save) unless the save began the transaction itself
    struct Caso {
        // Tells whether the test begins a transaction before the window opens; falha makes the
        // save's hook fail.
        bool transacaoDoChamador;
        bool falha;
        const char* outraSessao; // what another session sees after the save
    };
    // Alone, a save is committed and others see Bia. Inside the caller's transaction others still
    // see Ana, whether the save worked or failed.
    for (const Caso& c : {Caso{false, false, "Bia"}, Caso{true, false, "Ana"}, Caso{true, true, "Ana"}}) {
        SCOPED_TRACE(testing::Message() << c.transacaoDoChamador << c.falha);
        tests::execSql(QStringLiteral("DELETE FROM bt_pessoa_item; DELETE FROM bt_pessoa"));
        addPessoa(1, QStringLiteral("Ana"), 1);
        EditedTable t;
        ui::FormPtr<TF_PessoaDetalhe2> ed(ui::createForm<TF_PessoaDetalhe2>(&t.ds));
        if (c.transacaoDoChamador) {
            database->startTransaction();
            // Work of the caller's own in the same transaction: it must survive a failed save. The
            // edited query was opened before this and does not hold the row.
            conn->exec(QStringLiteral("INSERT INTO bt_pessoa (id, nome, valor) VALUES (2, 'Caio', 2)"));
        }
        ed->OnCommit = writesItem(t.q, c.falha ? QStringLiteral("descrição longa demais") : QStringLiteral("curta"));
        session->errorsExpected = c.falha;
        session->modal.once(QStringLiteral("TF_PessoaDetalhe2"), [&](ui::Form&) {
            typeText(ed->edtNome, QStringLiteral("Bia"));
            click(ed->B_Grava);
            // After a failure the window stays open, so the script closes it; the answer No queued
            // below discards the typed name.
            if (c.falha) {
                EXPECT_EQ(t.q.state(), db::DatasetState::Edit);
                ed->close();
            }
        });
        if (c.falha)
            session->dialogs.answer(ui::mrNo, QStringLiteral("Dados alterados"));
        ed->AlteraRegistro(&t.q);
        // The save ends the transaction it began and leaves open the one it found.
        EXPECT_EQ(database->inTransaction(), c.transacaoDoChamador);
        EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT nome FROM bt_pessoa WHERE id = 1")), QLatin1String(c.outraSessao));
        if (c.transacaoDoChamador) {
            EXPECT_EQ(conn->exec(QStringLiteral("SELECT nome FROM bt_pessoa WHERE id = 1")).value(0, 0).toString(),
                      c.falha ? QStringLiteral("Ana") : QStringLiteral("Bia"));
            // The caller's commit makes its part final: "Bia,Caio" after a good save, "Ana,Caio"
            // after a failed one. It also shows that the transaction was still usable after the
            // failure.
            database->commit();
            EXPECT_EQ(tests::queryValue(QStringLiteral("SELECT string_agg(nome, ',' ORDER BY id) FROM bt_pessoa")),
                      c.falha ? QStringLiteral("Ana,Caio") : QStringLiteral("Bia,Caio"))
                << "the caller's own work is kept";
        }
    }
}
