#pragma once
#include "platform/db/errors.h"
#include "platform/db/types.h"
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

struct pg_conn;
struct pg_result;

namespace db {

class BindBuffer;
class Decimal;

// The outcome of one statement. Values are converted from the server's text lazily.
class Result {
public:
    Result() = default;
    explicit Result(pg_result* res);
    ~Result();
    Result(Result&&) noexcept;
    Result& operator=(Result&&) noexcept;
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    int rowCount() const;
    int columnCount() const;
    QString columnName(int col) const;   // as the server names it
    unsigned columnType(int col) const;  // type oid
    int columnModifier(int col) const;
    FieldType fieldType(int col) const;
    bool isNull(int row, int col) const;
    // Typed: int2/4/8 qint64, numeric and float double, bool, date QDate, timestamp QDateTime (local),
    // time QTime, bytea QByteArray, every other type QString; null = invalid QVariant.
    QVariant value(int row, int col) const;
    // The exact decimal of a number column (integers, numeric, float); false for null and other types.
    bool decimalValue(int row, int col, Decimal& out) const;
    const char* rawValue(int row, int col) const;
    int rawLength(int row, int col) const;
    qint64 rowsAffected() const;
    // The command tag ("INSERT 0 1", "UPDATE 3", "SELECT 2"); empty for a statement the layer skipped.
    QString commandStatus() const;
    pg_result* raw() const { return res_; }

    // A result for a statement that did not reach the server, reporting `rows` affected rows.
    static Result skipped(qint64 rows);

private:
    pg_result* res_ = nullptr;
    qint64 skippedRows_ = 0;
};

// One live PostgreSQL session (libpq). The host owns its connection and hands the module a pointer to it.
// Every connection gets search_path "$user", public, oracle, client encoding UTF8 and ISO dates
// (day before month when reading texts such as '15/12/2024').
class Connection {
public:
    // Connects with a libpq connection string; throws DatabaseError with the server's message.
    explicit Connection(const QString& conninfo);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs one statement with positional parameters ($1, $2, ...) bound as typed values;
    // an empty text binds NULL. Throws DatabaseError on failure.
    // "UPDATE DUAL SET DUMMY = DUMMY" (the harmless statement that lets a cache apply) does not reach the
    // server and reports one affected row.
    Result exec(const QString& sql, const QVariantList& params = {});
    // Several statements with no parameters (DDL scripts).
    void execScript(const QString& sql);

    // Lower level: a UTF-8 statement with prepared parameters; named server-side prepared statements.
    Result execParams(const QByteArray& sql, const BindBuffer& params);
    void prepare(const QByteArray& name, const QByteArray& sql, const BindBuffer& paramTypes);
    Result execPrepared(const QByteArray& name, const BindBuffer& params);
    void deallocate(const QByteArray& name);

    // True for a statement the layer answers without the server ("UPDATE DUAL SET DUMMY = DUMMY").
    static bool isNoopStatement(const QString& sql);
    // True for a text holding nothing but blanks and comments.
    static bool isEmptyStatement(const QString& sql);

    // COMMIT of the open transaction; a failed one is rolled back and raises DatabaseError (25P02).
    void commit();
    bool inTransaction() const;   // a transaction block is open on the server (also a failed one)
    bool transactionFailed() const;   // the open transaction block failed and only rolls back
    int backendPid() const;
    QString conninfo() const { return conninfo_; }
    pg_conn* raw() const { return conn_; }

    // The session a handle belongs to; a database of another session refuses it.
    const void* session() const { return session_; }
    void setSession(const void* s) { session_ = s; }

private:
    Result check(pg_result* res) const;
    pg_conn* conn_ = nullptr;
    QString conninfo_;
    const void* session_ = nullptr;
};

} // namespace db
