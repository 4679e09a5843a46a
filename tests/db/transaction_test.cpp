/*
 * Checks how the scope objects for transactions and savepoints end: by an explicit commit, release
 * or rollback, or by leaving the scope, which undoes the work. The tests insert numbered rows into
 * a table rebuilt by the fixture, provoke errors with duplicate keys, and compare the rows that
 * remain. NestedTransaction is tried both alone and inside a caller's transaction.
 */
#include "platform/db/errors.h"
#include "platform/db/transaction.h"
#include "tests/db/db_fixture.h"
#include <stdexcept>

namespace {

class TransactionTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        exec("drop table if exists tx_rows; create table tx_rows (n integer primary key)");
    }
    // Gives the keys in ascending order, such as "1,2,5"; coalesce turns the NULL of an empty
    // table into an empty string.
    QString rows() { return value("select coalesce(string_agg(n::text, ',' order by n), '') from tx_rows"); }
};

TEST_F(TransactionTest, CommitKeepsAndLeavingUncommittedRollsBack)
{
    {
        db::Transaction tx(*conn);
        exec("insert into tx_rows values (1)");
        tx.commit();
    }
    try {
        db::Transaction tx(*conn);
        exec("insert into tx_rows values (2)");
        // Unwinding destroys tx without a commit, which must roll row 2 back.
        throw std::runtime_error("leaves the scope");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(rows(), "1");
}

TEST_F(TransactionTest, CommitOfAFailedTransactionRaisesAndKeepsNothing)
{
    db::Transaction tx(*conn);
    exec("insert into tx_rows values (3)");
    EXPECT_THROW(exec("insert into tx_rows values (3)"), db::DatabaseError);
    // PostgreSQL answers COMMIT in a failed transaction with a rollback and no error, so commit
    // has to notice this and throw; otherwise the loss of row 3 would pass as success.
    EXPECT_THROW(tx.commit(), db::DatabaseError);
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(rows(), "");
}

TEST_F(TransactionTest, SavepointUndoesOnlyItsOwnPartAndTheTransactionGoesOn)
{
    db::Transaction tx(*conn);
    exec("insert into tx_rows values (1)");
    {
        db::Savepoint kept(*conn);
        exec("insert into tx_rows values (2)");
        kept.release();
    }
    {
        db::Savepoint failed(*conn, "failing_statement");
        // The duplicate key blocks further statements until a rollback to the savepoint, done as
        // the scope ends; without it the next savepoint would fail.
        EXPECT_THROW(exec("insert into tx_rows values (1)"), db::DatabaseError);
    }
    {
        db::Savepoint undone(*conn);
        exec("insert into tx_rows values (4)");
        undone.rollback();
    }
    exec("insert into tx_rows values (5)");
    tx.commit();
    EXPECT_EQ(rows(), "1,2,5");
}

TEST_F(TransactionTest, SavepointOnlyInTransactionDoesNothingInAutocommit)
{
    db::Savepoint point(*conn, "db_savepoint", db::Savepoint::When::InTransaction);
    EXPECT_FALSE(point.active());
    exec("insert into tx_rows values (7)");
    // With no savepoint set this has nothing to undo, and row 7 was already committed by its own
    // statement.
    point.rollback();
    EXPECT_EQ(rows(), "7");
    EXPECT_THROW(db::Savepoint{*conn}, db::DatabaseError); // SAVEPOINT outside a transaction block
}

TEST_F(TransactionTest, NestedTransactionEndsOnlyWhatItBegan)
{
    // alone: a transaction of its own, committed or undone
    {
        db::NestedTransaction alone(*conn);
        EXPECT_TRUE(alone.own());
        exec("insert into tx_rows values (1)");
        alone.commit();
    }
    EXPECT_FALSE(conn->inTransaction());
    {
        db::NestedTransaction alone(*conn);
        // No commit follows, so leaving the scope undoes row 2.
        exec("insert into tx_rows values (2)");
    }
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(rows(), "1");

    // inside the caller's: commit leaves the caller's transaction open, failure undoes only the block
    db::Transaction outer(*conn);
    exec("insert into tx_rows values (3)");
    {
        db::NestedTransaction kept(*conn);
        EXPECT_FALSE(kept.own());
        exec("insert into tx_rows values (4)");
        kept.commit();
    }
    EXPECT_TRUE(conn->inTransaction());
    {
        db::NestedTransaction failed(*conn);
        exec("insert into tx_rows values (5)");
        // Row 1 was committed above, so this fails and takes row 5 with it, while 3 and 4 stay
        // pending.
        EXPECT_THROW(exec("insert into tx_rows values (1)"), db::DatabaseError);
    }
    EXPECT_TRUE(conn->inTransaction());
    // Succeeds only if the outer transaction is usable again after the failed block.
    exec("insert into tx_rows values (6)");
    outer.rollback();
    EXPECT_EQ(rows(), "1") << "the caller undoes the committed block with its own";
}

} // namespace
