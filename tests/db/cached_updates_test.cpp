/*
 * Tests how a query keeps edits in memory and writes them to PostgreSQL later through an update
 * object. Each test edits the rows of a small table, then compares three views: the query's own
 * records, the table as its session sees it and the table as committed. The usual path is post,
 * applyUpdates, which runs the statements, and commitUpdates, which clears the pending state once
 * the data is stored. Until that last call the cache survives errors and rollbacks and can be
 * applied again.
 */
#include "db_fixture.h"
#include "platform/db/query.h"
#include "platform/db/update_sql.h"

namespace {

// Gives each test a fresh three-row table and an open query with cached updates, tied to its own
// insert, update and delete statements.
class CachedUpdates : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The table is built anew each time because tests commit to it. The sel column appears in
        // none of the update statements, so what a test puts there stays in memory.
        exec("drop table if exists cu_cte; create table cu_cte (id bigint primary key, nome varchar(30), "
             "valor numeric(12,2), sel varchar(1)); "
             "insert into cu_cte values (1, 'Um', 1.5, null), (2, 'Dois', 2, null), (3, 'Tres', 3, null)");
        // A plain parameter such as :ID takes the field's current value, and :OLD_ID the value as
        // it was read. The update sets all three columns whichever one was edited.
        upd.insertSql = QStringList{"insert into cu_cte (id, nome, valor)", "values (:ID, :NOME, :VALOR)"};
        upd.modifySql = QStringList{"update cu_cte set id = :ID, nome = :NOME, valor = :VALOR", "where id = :OLD_ID"};
        upd.deleteSql = QStringList{"delete from cu_cte where id = :OLD_ID"};
        q.setSql(QStringLiteral("select id, nome, valor, sel from cu_cte order by id"));
        q.setCachedUpdates(true);
        q.updateObject = &upd;
        q.open();
    }
    void TearDown() override
    {
        q.close();
        DbTest::TearDown();
    }
    // The table as another session sees it: "id:nome:valor" per row.
    static QString committed()
    {
        // Missing values print as a dash. The numeric(12,2) column returns two decimals, so the
        // 1.5 inserted reads back as 1.50.
        return tests::queryColumn("select id || ':' || coalesce(nome, '-') || ':' || coalesce(valor::text, '-') "
                                  "from cu_cte order by id")
            .join(' ');
    }
    // The rows as this session sees them.
    QString seen()
    {
        // Runs on the fixture's own connection, so it includes changes of an open transaction that
        // committed() cannot show yet.
        const db::Result r = conn->exec("select string_agg(id || ':' || coalesce(nome, '-') || ':' || "
                                        "coalesce(valor::text, '-'), ' ' order by id) from cu_cte");
        return r.value(0, 0).toString();
    }
    QString rows()
    {
        QStringList out;
        // The walk moves the cursor, so the position is saved and restored to leave the caller's
        // current record alone. The bookmark is checked first, as its record may be gone.
        const db::Bookmark b = q.bookmark();
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName("ID").asString() + ':' + q.fieldByName("NOME").asString();
        if (b.valid() && q.bookmarkValid(b))
            q.gotoBookmark(b);
        return out.join(' ');
    }
    // One change of each kind: modifies row 1, appends row 4 and deletes row 3. Row 2 stays
    // untouched, which leaves it free for tests that provoke a duplicate key.
    void makeThreeChanges()
    {
        q.locate("ID", 1);
        q.edit();
        q.fieldByName("NOME").setAsString("Um!");
        q.post();
        q.append();
        q.fieldByName("ID").setAsInteger(4);
        q.fieldByName("NOME").setAsString("Quatro");
        q.fieldByName("VALOR").setAsFloat(4.25);
        q.post();
        q.locate("ID", 3);
        q.del();
    }

    // Declared before the query that points to it, so it is destroyed after it.
    db::UpdateSql upd{QStringLiteral("UPD_MainTable")};
    db::Query q{QStringLiteral("MainTable")};
};

TEST_F(CachedUpdates, EditsStayInMemoryUntilAppliedAndCommitted)
{
    makeThreeChanges();
    EXPECT_TRUE(q.updatesPending());
    // The query already shows the edits, with row 3 gone and row 4 at the end, while the table
    // still has its first values.
    EXPECT_EQ(rows(), QStringLiteral("1:Um! 2:Dois 4:Quatro"));
    EXPECT_EQ(committed(), QStringLiteral("1:Um:1.50 2:Dois:2.00 3:Tres:3.00"));
    q.locate("ID", 1);
    EXPECT_EQ(q.updateStatus(), db::UpdateStatus::Modified);
    // Field names are found without regard to case: nome here, NOME where the value was set.
    EXPECT_EQ(q.fieldByName("nome").oldValue().toString(), QStringLiteral("Um"));
    EXPECT_EQ(q.fieldByName("nome").newValue().toString(), QStringLiteral("Um!"));
    q.locate("ID", 4);
    EXPECT_EQ(q.updateStatus(), db::UpdateStatus::Inserted);

    q.applyUpdates(); // no transaction open: applies in one of its own and commits it
    EXPECT_FALSE(database->inTransaction());
    EXPECT_EQ(committed(), QStringLiteral("1:Um!:1.50 2:Dois:2.00 4:Quatro:4.25"));
    EXPECT_TRUE(q.updatesPending()); // until the cache is committed
    // Makes the current values the new baseline: the status returns to Unmodified and the old
    // value of NOME becomes Um!, so a later edit is compared with what is now stored.
    q.commitUpdates();
    EXPECT_FALSE(q.updatesPending());
    EXPECT_EQ(q.recordCount(), 3);
    q.locate("ID", 1);
    EXPECT_EQ(q.updateStatus(), db::UpdateStatus::Unmodified);
    EXPECT_EQ(q.fieldByName("nome").oldValue().toString(), QStringLiteral("Um!"));
}

TEST_F(CachedUpdates, ModifyIsKeyedOnTheOldValues)
{
    q.locate("ID", 2);
    q.edit();
    // The key itself changes from 2 to 20. The where clause must look for 2, the value as read;
    // searching for 20 would find no row.
    q.fieldByName("ID").setAsInteger(20);
    q.fieldByName("VALOR").clear();
    q.post();
    q.applyUpdates();
    q.commitUpdates();
    EXPECT_EQ(committed(), QStringLiteral("1:Um:1.50 3:Tres:3.00 20:Dois:-"));
}

TEST_F(CachedUpdates, FailedApplyRollsBackItsOwnTransactionAndKeepsTheCache)
{
    makeThreeChanges();
    q.append();
    q.fieldByName("ID").setAsInteger(2); // duplicate key: fails after the first three applied
    q.fieldByName("NOME").setAsString("Dup");
    q.post();
    try {
        q.applyUpdates();
        FAIL() << "apply succeeded";
    } catch (const db::DatabaseError& e) {
        // 23505 is PostgreSQL's code for a unique violation; the message names the primary key
        // that was hit.
        EXPECT_EQ(e.sqlState(), QStringLiteral("23505"));
        EXPECT_TRUE(e.message().contains("cu_cte_pkey")) << e.message().toStdString();
    }
    EXPECT_FALSE(conn->inTransaction());
    // The three changes that had gone through before the duplicate are undone with it.
    EXPECT_EQ(committed(), QStringLiteral("1:Um:1.50 2:Dois:2.00 3:Tres:3.00"));
    EXPECT_TRUE(q.updatesPending());
    EXPECT_EQ(rows(), QStringLiteral("1:Um! 2:Dois 4:Quatro 2:Dup"));
    // The failed apply must not mark any record as written: row 1 is still Modified and still
    // knows its old value.
    q.locate("ID", 1);
    EXPECT_EQ(q.updateStatus(), db::UpdateStatus::Modified);
    EXPECT_EQ(q.fieldByName("NOME").oldValue().toString(), QStringLiteral("Um"));

    // fixed and applied again: every change arrives once
    q.last();
    // The cursor is on the rejected record, which was appended last. Changing its ID from 2 to 5
    // removes the conflict, and the next apply sends all four changes again.
    q.edit();
    q.fieldByName("ID").setAsInteger(5);
    q.post();
    q.applyUpdates();
    q.commitUpdates();
    EXPECT_EQ(committed(), QStringLiteral("1:Um!:1.50 2:Dois:2.00 4:Quatro:4.25 5:Dup:-"));
}

TEST_F(CachedUpdates, FailedApplyInsideTheCallersTransactionLeavesItUsable)
{
    database->startTransaction();
    // Written before the apply and not part of the cache, so it shows whether a failed apply
    // undoes more than its own work.
    exec("insert into cu_cte values (9, 'Antes', 9, null)");
    makeThreeChanges();
    q.append();
    q.fieldByName("ID").setAsInteger(9); // collides with the row inserted in the transaction
    q.post();
    EXPECT_THROW(q.applyUpdates(), db::DatabaseError);
    ASSERT_TRUE(database->inTransaction());
    // An error normally leaves a PostgreSQL transaction refusing further statements until a
    // rollback. Here the caller must be able to carry on and commit.
    EXPECT_FALSE(conn->transactionFailed());
    // The applied part of the cache is gone, with 1, 2 and 3 back to their first values, but the
    // caller's row 9 remains.
    EXPECT_EQ(seen(), QStringLiteral("1:Um:1.50 2:Dois:2.00 3:Tres:3.00 9:Antes:9.00"));
    database->commit();
    EXPECT_EQ(committed(), QStringLiteral("1:Um:1.50 2:Dois:2.00 3:Tres:3.00 9:Antes:9.00"));
    // The commit stored the caller's row alone, so the cached changes are still waiting.
    EXPECT_TRUE(q.updatesPending());
}

TEST_F(CachedUpdates, ApplyJoinsTheOpenTransaction)
{
    database->startTransaction();
    makeThreeChanges();
    // With a transaction already open, the apply leaves the commit to its owner; other sessions
    // see no change yet.
    q.applyUpdates();
    EXPECT_TRUE(database->inTransaction());
    EXPECT_EQ(committed(), QStringLiteral("1:Um:1.50 2:Dois:2.00 3:Tres:3.00"));
    database->rollback();
    EXPECT_EQ(committed(), QStringLiteral("1:Um:1.50 2:Dois:2.00 3:Tres:3.00"));
    // the window's save after a rollback: the cache still holds everything
    database->startTransaction();
    q.applyUpdates();
    database->commit();
    // Comes after the database commit. Clearing the cache before it would lose the edits if the
    // commit failed.
    q.commitUpdates();
    EXPECT_EQ(committed(), QStringLiteral("1:Um!:1.50 2:Dois:2.00 4:Quatro:4.25"));
}

TEST_F(CachedUpdates, ModifyOfAVanishedRowFails)
{
    q.locate("ID", 2);
    q.edit();
    q.fieldByName("NOME").setAsString("Novo");
    q.post();
    // Removes the row behind the query's back, so the update keyed on id 2 matches nothing. The
    // server does not treat that as an error; the update object has to notice that no row changed.
    tests::execSql("delete from cu_cte where id = 2");
    try {
        q.applyUpdates();
        FAIL();
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Update failed"));
    }
    EXPECT_TRUE(q.updatesPending());
}

TEST_F(CachedUpdates, CancelUpdatesRestoresEveryRecord)
{
    makeThreeChanges();
    q.cancelUpdates();
    EXPECT_FALSE(q.updatesPending());
    EXPECT_EQ(rows(), QStringLiteral("1:Um 2:Dois 3:Tres"));
    // The cancelled delete has brought row 3 back, so it can be found and edited again.
    q.locate("ID", 3);
    q.edit();
    q.fieldByName("NOME").setAsString("X");
    q.post();
    // Undoes the current record alone. It was the one pending change, so nothing is left to apply.
    q.revertRecord();
    EXPECT_EQ(q.fieldByName("NOME").asString(), QStringLiteral("Tres"));
    EXPECT_FALSE(q.updatesPending());
}

TEST_F(CachedUpdates, UpdateErrorHandlerSkipsRetriesOrAborts)
{
    makeThreeChanges(); // modify 1, insert 4, delete 3
    q.append();
    q.fieldByName("ID").setAsInteger(2);
    q.post();
    // Skip: the failing insert stays pending, the others are applied
    QStringList asked;
    // Called when a statement fails, with the dataset on the failing record. The action it sets
    // decides whether the apply goes on, tries again or stops.
    q.onUpdateError = [&](db::Dataset& ds, const db::DatabaseError& e, db::UpdateKind kind, db::UpdateAction& a) {
        asked << ds.fieldByName("ID").asString() + (kind == db::UpdateKind::Insert ? ":insert" : ":other") + ':'
                     + e.sqlState();
        a = db::UpdateAction::Skip;
    };
    q.applyUpdates();
    q.commitUpdates();
    // Asked once, for the duplicate alone; the other three changes raised no error.
    EXPECT_EQ(asked, QStringList{"2:insert:23505"});
    EXPECT_EQ(committed(), QStringLiteral("1:Um!:1.50 2:Dois:2.00 4:Quatro:4.25"));
    // commitUpdates settles the applied records and leaves the skipped one pending, still as an
    // insert.
    EXPECT_TRUE(q.updatesPending());
    q.last();
    EXPECT_EQ(q.updateStatus(), db::UpdateStatus::Inserted);

    // Retry after the handler removed the obstacle
    int calls = 0;
    // The handler's delete runs after a failed statement, so the connection must already be usable
    // again when it is called.
    q.onUpdateError = [&](db::Dataset&, const db::DatabaseError&, db::UpdateKind, db::UpdateAction& a) {
        ++calls;
        exec("delete from cu_cte where id = 2");
        a = db::UpdateAction::Retry;
    };
    q.applyUpdates();
    q.commitUpdates();
    EXPECT_EQ(calls, 1);
    // The new row 2 has dashes because its record was given nothing but an ID.
    EXPECT_EQ(committed(), QStringLiteral("1:Um!:1.50 2:-:- 4:Quatro:4.25"));
    EXPECT_FALSE(q.updatesPending());

    // Abort: nothing of the apply stays
    q.first();
    q.edit();
    q.fieldByName("NOME").setAsString("Abortado");
    q.post();
    q.append();
    // Row 4 is stored by now, so this insert fails after the change to row 1 has been sent.
    q.fieldByName("ID").setAsInteger(4);
    q.post();
    q.onUpdateError = [](db::Dataset&, const db::DatabaseError&, db::UpdateKind, db::UpdateAction& a) {
        a = db::UpdateAction::Abort;
    };
    // An abort raises its own exception type, so a caller can tell it from a database error. The
    // change to row 1 is undone as well.
    EXPECT_THROW(q.applyUpdates(), db::ApplyAborted);
    EXPECT_EQ(committed(), QStringLiteral("1:Um!:1.50 2:-:- 4:Quatro:4.25"));
    EXPECT_TRUE(q.updatesPending());
}

TEST_F(CachedUpdates, UpdateRecordHandlerAppliesThroughTheUpdateObject)
{
    makeThreeChanges();
    QStringList kinds;
    // Takes over the writing of each pending record. It passes the record on to the update object
    // and must then report Applied, or the record counts as failed.
    q.onUpdateRecord = [&](db::Dataset& ds, db::UpdateKind kind, db::UpdateAction& a) {
        kinds << QString::number(int(kind)) + ':' + ds.fieldByName("ID").asString();
        upd.apply(kind, ds);
        a = db::UpdateAction::Applied;
    };
    q.applyUpdates();
    q.commitUpdates();
    // The changes arrive in record order, 1, 3, 4: the deleted row keeps its place among the rows
    // read, and the appended one comes last.
    EXPECT_EQ(kinds, (QStringList{QString::number(int(db::UpdateKind::Modify)) + ":1",
                                  QString::number(int(db::UpdateKind::Delete)) + ":3",
                                  QString::number(int(db::UpdateKind::Insert)) + ":4"}));
    EXPECT_EQ(committed(), QStringLiteral("1:Um!:1.50 2:Dois:2.00 4:Quatro:4.25"));

    q.first();
    q.edit();
    q.fieldByName("NOME").setAsString("Z");
    q.post();
    // The action starts out as Fail, so a handler that does nothing makes the apply throw instead
    // of dropping the change unnoticed.
    q.onUpdateRecord = [](db::Dataset&, db::UpdateKind, db::UpdateAction&) {}; // leaves Fail
    EXPECT_THROW(q.applyUpdates(), db::DatabaseError);
    EXPECT_EQ(committed(), QStringLiteral("1:Um!:1.50 2:Dois:2.00 4:Quatro:4.25"));
}

TEST_F(CachedUpdates, HarmlessStatementsLetTheCacheApply)
{
    // Statements that succeed without touching cu_cte. They let a window use editable records that
    // are not meant to be stored by this query.
    upd.modifySql = QStringList{"UPDATE DUAL SET DUMMY = DUMMY"};
    // A statement made of a comment alone returns no row count and must still pass as applied.
    upd.insertSql = QStringList{"/* inserido para permitir inserir */"};
    q.first();
    q.edit();
    q.fieldByName("NOME").setAsString("So na tela");
    q.post();
    q.append();
    q.fieldByName("ID").setAsInteger(7);
    q.post();
    q.applyUpdates();
    q.commitUpdates();
    EXPECT_FALSE(q.updatesPending());
    EXPECT_EQ(committed(), QStringLiteral("1:Um:1.50 2:Dois:2.00 3:Tres:3.00"));
    q.first();
    // The cache took the edit as done, so the record keeps a text that the table does not have.
    EXPECT_EQ(q.fieldByName("NOME").asString(), QStringLiteral("So na tela"));
}

TEST_F(CachedUpdates, EmptyTextIsPostedAsNull)
{
    q.first();
    q.edit();
    // The value turns null when it is posted, so the insert and update statements write null and
    // not an empty string.
    q.fieldByName("NOME").setAsString(QString());
    q.post();
    EXPECT_TRUE(q.fieldByName("NOME").isNull());
    q.applyUpdates();
    q.commitUpdates();
    EXPECT_EQ(tests::queryValue("select count(*) from cu_cte where id = 1 and nome is null"), QStringLiteral("1"));
}

TEST_F(CachedUpdates, FieldKeptOutOfTheCacheChangesInBrowseState)
{
    db::Field& sel = q.fieldByName("SEL");
    // The value bypasses the cache: it can be set without edit(), does not mark the record as
    // changed and stays with the record when the cursor moves away and back.
    sel.noCache = true;
    q.locate("ID", 2);
    sel.setAsString("S");
    EXPECT_EQ(q.state(), db::DatasetState::Browse);
    EXPECT_FALSE(q.updatesPending());
    EXPECT_EQ(q.updateStatus(), db::UpdateStatus::Unmodified);
    q.first();
    q.locate("ID", 2);
    EXPECT_EQ(sel.asString(), QStringLiteral("S"));
    // in edit state alone it does not make the record pending either
    q.edit();
    sel.setAsString("N");
    q.post();
    EXPECT_FALSE(q.updatesPending());
    // a real change does; cancelling the cache keeps the selection
    q.edit();
    q.fieldByName("NOME").setAsString("Dois!");
    q.post();
    EXPECT_TRUE(q.updatesPending());
    // Brings NOME back to Dois but leaves the N in SEL, as the cache holds no earlier value for
    // that field.
    q.cancelUpdates();
    q.locate("ID", 2);
    EXPECT_EQ(q.fieldByName("NOME").asString(), QStringLiteral("Dois"));
    EXPECT_EQ(sel.asString(), QStringLiteral("N"));
    // other fields still refuse browse-state changes
    EXPECT_THROW(q.fieldByName("NOME").setAsString("x"), db::DatabaseError);
}

TEST_F(CachedUpdates, OldAndNewValuesInEditAndInsertState)
{
    q.first();
    q.edit();
    // The reference follows the query's current record, so it stays good through the edits and the
    // insert below.
    db::Field& nome = q.fieldByName("NOME");
    nome.setAsString("Primeiro");
    EXPECT_EQ(nome.oldValue().toString(), QStringLiteral("Um"));
    EXPECT_EQ(nome.value().toString(), QStringLiteral("Primeiro"));
    q.post();
    q.edit(); // a second edit of a pending record: old stays the value as read
    nome.setAsString("Segundo");
    EXPECT_EQ(nome.oldValue().toString(), QStringLiteral("Um"));
    // Drops the unposted Segundo and returns to the posted Primeiro, not to the Um that was read.
    q.cancel();
    EXPECT_EQ(nome.value().toString(), QStringLiteral("Primeiro"));
    q.insert();
    nome.setAsString("Novo");
    // A record being inserted was not read from the table, so its old value is invalid rather than
    // empty text.
    EXPECT_FALSE(nome.oldValue().isValid());
    EXPECT_EQ(nome.newValue().toString(), QStringLiteral("Novo"));
    q.cancel();
}

// Uses the same fixture under another suite name; its test turns the cache off itself.
class ImmediateUpdates : public CachedUpdates { };

TEST_F(ImmediateUpdates, WithoutCacheEveryPostAndDeleteIsWrittenAtOnce)
{
    // The query is closed while the mode changes, then reads its rows again.
    q.close();
    q.setCachedUpdates(false);
    q.open();
    q.locate("ID", 2);
    q.edit();
    q.fieldByName("VALOR").setAsFloat(22.75);
    q.post();
    // Seen by another session with no apply or commit call: the post alone has stored it.
    EXPECT_EQ(committed(), QStringLiteral("1:Um:1.50 2:Dois:22.75 3:Tres:3.00"));
    q.append();
    q.fieldByName("ID").setAsInteger(8);
    q.post();
    q.locate("ID", 1);
    q.del();
    EXPECT_EQ(committed(), QStringLiteral("2:Dois:22.75 3:Tres:3.00 8:-:-"));
    EXPECT_FALSE(q.updatesPending());
    // a failing post stays in edit state with the typed values
    q.locate("ID", 8);
    q.edit();
    q.fieldByName("ID").setAsInteger(2);
    // Row 2 exists, so the server refuses the new key. The record stays open with the 2 that was
    // typed, so the user can correct it or cancel back to 8.
    EXPECT_THROW(q.post(), db::DatabaseError);
    EXPECT_EQ(q.state(), db::DatasetState::Edit);
    EXPECT_EQ(q.fieldByName("ID").asInteger(), 2);
    q.cancel();
    EXPECT_EQ(q.fieldByName("ID").asInteger(), 8);
}

} // namespace

TEST_F(CachedUpdates, RefreshedRecordTakesTheValuesAsReadAndWritesNothing)
{
    ASSERT_TRUE(q.locate(QStringLiteral("ID"), 2));
    // a change typed and one posted to the cache: both give way to what was read
    q.edit();
    q.fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Digitado"));
    q.post();
    ASSERT_TRUE(q.updatesPending());
    q.edit();
    q.fieldByName(QStringLiteral("VALOR")).setValue(99);
    // Names and values are paired by position: Lido goes to NOME and 7.25 to VALOR. The values
    // also become the old values, so the record counts as unchanged and the open edit ends.
    q.refreshCurrentRecord({QStringLiteral("NOME"), QStringLiteral("VALOR")}, {QStringLiteral("Lido"), 7.25});
    EXPECT_EQ(q.state(), db::DatasetState::Browse);
    EXPECT_FALSE(q.updatesPending());
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Lido"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).oldValue().toString(), QStringLiteral("Lido"));
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("VALOR")).asFloat(), 7.25);
    EXPECT_EQ(q.fieldByName(QStringLiteral("ID")).asInteger(), 2); // not named: kept
    // Nothing is pending, so the table keeps Dois and 2.00 even though the query shows other
    // values.
    q.applyUpdates();
    EXPECT_EQ(committed(), QStringLiteral("1:Um:1.50 2:Dois:2.00 3:Tres:3.00"));
    // a later change is keyed and written from the refreshed values
    q.edit();
    // Changing VALOR alone also stores Lido, because the update statement writes every listed
    // column from the current values.
    q.fieldByName(QStringLiteral("VALOR")).setValue(8);
    q.post();
    q.applyUpdates();
    q.commitUpdates();
    EXPECT_EQ(committed(), QStringLiteral("1:Um:1.50 2:Lido:8.00 3:Tres:3.00"));
    // a record not stored yet is refused
    q.append();
    q.fieldByName(QStringLiteral("ID")).setValue(4);
    // Refused while the insert is open, and again once it is posted but not applied. The post in
    // between still works, so the refusal leaves the new record in place.
    EXPECT_THROW(q.refreshCurrentRecord({QStringLiteral("NOME")}, {QStringLiteral("x")}), db::DatabaseError);
    q.post();
    EXPECT_THROW(q.refreshCurrentRecord({QStringLiteral("NOME")}, {QStringLiteral("x")}), db::DatabaseError);
    q.cancelUpdates();
}
