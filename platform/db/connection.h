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
    QVariant value(int row, int col) const;  // typed: numbers, dates, bytes; null = invalid QVariant
    const char* rawValue(int row, int col) const;
    int rawLength(int row, int col) const;
    qint64 rowsAffected() const;
    pg_result* raw() const { return res_; }

private:
    pg_result* res_ = nullptr;
};

// One live PostgreSQL session (libpq). The host owns its connection and hands the module a pointer to it.
class Connection {
public:
    // Connects with a libpq connection string; throws DatabaseError with the server's message.
    explicit Connection(const QString& conninfo);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs one statement with positional parameters ($1, $2, ...) bound as typed values;
    // an empty text binds NULL. Throws DatabaseError on failure.
    Result exec(const QString& sql, const QVariantList& params = {});
    // Several statements with no parameters (DDL scripts).
    void execScript(const QString& sql);

    bool inTransaction() const;   // a transaction block is open on the server
    int backendPid() const;
    QString conninfo() const { return conninfo_; }
    pg_conn* raw() const { return conn_; }

    // The session a handle belongs to; a database of another session refuses it.
    const void* session() const { return session_; }
    void setSession(const void* s) { session_ = s; }

private:
    pg_conn* conn_ = nullptr;
    QString conninfo_;
    const void* session_ = nullptr;
};

} // namespace db
