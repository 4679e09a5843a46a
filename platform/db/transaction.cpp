/*
 * Opens and closes transaction blocks and savepoints by sending SQL through a Connection. Each
 * guard sends its opening statement in the constructor; its destructor calls rollback() while
 * active_ is still set and swallows DatabaseError, since it may run while another exception
 * unwinds. NestedTransaction fills one of its two optional guards and leaves the cleanup to that
 * guard's destructor.
 */
#include "platform/db/transaction.h"
#include "platform/db/connection.h"
#include "platform/db/errors.h"

namespace db {

Transaction::Transaction(Connection& connection)
    : connection_(connection)
{
    connection_.execScript(QStringLiteral("BEGIN"));
    active_ = true;
}

Transaction::~Transaction()
{
    if (active_) {
        try {
            rollback();
        } catch (const DatabaseError&) {
        }
    }
}

void Transaction::commit()
{
    // Cleared before the call, so a COMMIT that throws is not followed by a ROLLBACK from the
    // destructor.
    active_ = false;
    connection_.commit();
}

void Transaction::rollback()
{
    active_ = false;
    if (connection_.inTransaction())
        connection_.execScript(QStringLiteral("ROLLBACK"));
}

Savepoint::Savepoint(Connection& connection, const char* name, When when)
    : connection_(connection)
    , name_(name)
{
    // active_ stays false here, so release(), rollback() and the destructor send nothing.
    if (when == When::InTransaction && !connection_.inTransaction())
        return;
    connection_.execScript(QStringLiteral("SAVEPOINT ") + QString::fromLatin1(name_));
    active_ = true;
}

Savepoint::~Savepoint()
{
    if (active_) {
        try {
            rollback();
        } catch (const DatabaseError&) {
        }
    }
}

void Savepoint::release()
{
    if (!active_)
        return;
    active_ = false;
    connection_.execScript(QStringLiteral("RELEASE SAVEPOINT ") + QString::fromLatin1(name_));
}

void Savepoint::rollback()
{
    if (!active_)
        return;
    active_ = false;
    if (connection_.inTransaction()) {
        const QString name = QString::fromLatin1(name_);
        // Rolling back to a savepoint leaves it defined, so it is released as well; arg() fills
        // both places of %1.
        connection_.execScript(QStringLiteral("ROLLBACK TO SAVEPOINT %1; RELEASE SAVEPOINT %1").arg(name));
    }
}

NestedTransaction::NestedTransaction(Connection& connection, const char* name)
{
    if (connection.inTransaction())
        savepoint_.emplace(connection, name);
    else
        transaction_.emplace(connection);
}

void NestedTransaction::commit()
{
    if (transaction_)
        transaction_->commit();
    else
        savepoint_->release();
}

void NestedTransaction::rollback()
{
    if (transaction_)
        transaction_->rollback();
    else
        savepoint_->rollback();
}

} // namespace db
