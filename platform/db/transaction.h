#pragma once
// Scope guards for transaction blocks and savepoints. A guard left without its commit or release undoes its
// work, also when an exception leaves the scope; undoing never throws (a lost connection has nothing left
// to undo).
#include <QByteArray>
#include <optional>

namespace db {

class Connection;

// A transaction block of its own: BEGIN now, COMMIT on commit(), ROLLBACK when left uncommitted.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    bool active() const { return active_; }

private:
    Connection& connection_;
    bool active_ = false;
};

// A savepoint inside the open transaction. release() keeps what ran since it was set; rollback(), or leaving
// the scope unreleased, undoes only that and the transaction goes on, as Oracle undoes a failed statement.
class Savepoint {
public:
    enum class When {
        Always,        // the caller knows a transaction is open
        InTransaction, // a guard that does nothing when no transaction is open (autocommit undoes itself)
    };

    // name: an SQL identifier of the program's own.
    explicit Savepoint(Connection& connection, const char* name = "db_savepoint", When when = When::Always);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    void release();
    void rollback();
    bool active() const { return active_; }

private:
    Connection& connection_;
    QByteArray name_;
    bool active_ = false;
};

// A block that ends only what it began: a transaction of its own when none is open, else a savepoint in the
// caller's transaction, which goes on. commit() commits or releases; rollback(), or leaving the scope without
// commit, undoes this block alone.
class NestedTransaction {
public:
    explicit NestedTransaction(Connection& connection, const char* name = "nested_transaction");
    NestedTransaction(const NestedTransaction&) = delete;
    NestedTransaction& operator=(const NestedTransaction&) = delete;

    void commit();
    void rollback();
    // true when this block began the transaction (and so commit() ends it)
    bool own() const { return transaction_.has_value(); }

private:
    std::optional<Transaction> transaction_;
    std::optional<Savepoint> savepoint_;
};

} // namespace db
