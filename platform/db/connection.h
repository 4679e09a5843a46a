#pragma once
#include "platform/db/errors.h"
#include "platform/db/types.h"
#include <QString>
#include <QStringList>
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
    QString columnName(int col) const;  // as the server names it
    unsigned columnType(int col) const; // type oid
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

class Connection;

// Where a cursor is read: on the connection itself, or on its reader, a read-only session of the layer's own
// with the same server, user and role, so that the connection's next statement never waits for the cursor.
enum class CursorSite { Connection, Reader };

// A server cursor over a query, for reading its rows in parts. Opened in autocommit, it is declared WITH HOLD
// in a transaction block of the connection's own, which callers never see: the block is committed before
// any other statement of the connection runs (the server then keeps the rest of the result for later
// fetches), so that statement runs in autocommit as it would have. Closing ends the block when no other
// cursor is in it. A cursor on a connection's reader (CursorSite::Reader) is a plain cursor in the reader's
// read-only block, which stays open while the reader has cursors: nothing is kept or computed ahead.
class Cursor {
public:
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // The next rows (every remaining one when `rows` < 0); fewer than asked when the result is exhausted,
    // which closes the cursor. Throws DatabaseError when the rows can no longer be read.
    Result fetch(int rows);
    bool exhausted() const { return closed_; }
    void close();
    // A statement run in the cursor's session, inside the cursors' own block while it is open (nothing is
    // committed, so no held cursor computes the rest of its rows), prepared there once per session and text; a
    // reader plans it once (generic plan), so a list's per-part statement is not planned at each part.
    Result execBeside(const QByteArray& sql, const BindBuffer& params);

private:
    friend class Connection;
    Cursor(Connection* c, QByteArray name)
        : conn_(c)
        , name_(std::move(name))
    {
    }
    Connection* conn_;
    QByteArray name_;
    bool inBlock_ = true; // declared in the connection's own block, not committed yet
    bool closed_ = false;
    QString broken_; // why the rest of the rows are gone
    QString brokenState_;
};

// One live PostgreSQL session (libpq). The host owns its connection and hands the module a pointer to it.
// Every connection gets search_path "$user", public, oracle, client encoding UTF8 and ISO dates
// (day before month when reading texts such as '15/12/2024').
class Connection {
public:
    // Connects with a libpq connection string; throws DatabaseError with the server's message.
    explicit Connection(const QString& conninfo);
    // Connects with a connection string or URI (or a database name) and a user and password that win over
    // any given inside it. The password is not kept: conninfo() holds the text and the user only.
    Connection(const QString& conninfo, const QString& user, const QString& password);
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

    // A cursor over a query for fetching its rows on demand (the caller has checked isCursorStatement);
    // nullptr when a transaction of the caller is open (the rows are then read at once). On the reader, the
    // statement sees what was committed when the cursor opened; when the reader cannot connect, the cursor
    // is this connection's.
    std::unique_ptr<Cursor> openCursor(const QByteArray& sql, const BindBuffer& params,
                                       CursorSite site = CursorSite::Connection);
    // The reader session while it is open (nullptr before the first cursor on it). It runs with this
    // connection's role and reader settings (below; taken again at each open), a planner told that the first
    // rows matter (cursor_tuple_fraction) and no JIT compilation; it is closed with this connection.
    Connection* reader() const { return reader_.get(); }
    // The custom settings ("prefix.name", made with set_config) that every reader takes from its connection,
    // for the whole process. The server lists no such setting in pg_settings, so they are named here.
    static void setReaderSettings(const QStringList& names);
    static QStringList readerSettings();
    // True for a statement a cursor can read: SELECT, WITH or VALUES without FOR UPDATE/SHARE or INTO.
    static bool isCursorStatement(const QString& sql);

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
    // A transaction block of the caller is open on the server (also a failed one); the cursors' own block
    // does not count.
    bool inTransaction() const;
    bool transactionFailed() const; // the open transaction block failed and only rolls back
    int backendPid() const;
    // The server asked for a password and was given one (false for trust or peer logins).
    bool usedPassword() const;
    QString conninfo() const { return conninfo_; }
    pg_conn* raw() const { return conn_; }

    // The session a handle belongs to; a database of another session refuses it.
    const void* session() const { return session_; }
    void setSession(const void* s) { session_ = s; }

private:
    friend class Cursor;
    Connection() = default;
    void setUp();
    // The reader, connected (again, when the server ended it) and in step with this session; nullptr when
    // it cannot connect.
    Connection* readyReader();
    Result check(pg_result* res) const;
    // Before a statement of the caller: the cursors' own block is committed, cursors left open by a
    // failed transaction are closed.
    void settle();
    // The own block failed: rolled back, its cursors marked with the reason.
    void abandonBlock(const QString& reason);
    bool blockHasCursors() const;
    pg_conn* conn_ = nullptr;
    bool ownBlock_ = false;        // a transaction block opened for cursors
    std::vector<Cursor*> cursors_; // open cursors of this connection
    std::vector<QByteArray> pendingClose_;
    quint64 nextCursor_ = 0;
    bool holdCursors_ = true;            // false on a reader: its block stays open while it has cursors
    std::unique_ptr<Connection> reader_; // the session of CursorSite::Reader cursors
    QByteArray readerState_;             // on a reader: the role and settings it was last given
    QByteArray ownState_;                // this session's role and settings, as a reader is given them
    quint64 ownStateAt_ = 0;             // the requests this session had sent when they were read
    // On a reader: its cursors' declarations, prepared once per statement and parameter types (the server
    // parses a register's long list at the first open only); each names a cursor of its own, used again
    // once that cursor is closed.
    struct Declaration {
        QByteArray sql;
        std::vector<unsigned> types;
        QByteArray statement, cursor;
        quint64 used = 0;
    };
    std::vector<Declaration> declarations_;
    // Statements run beside cursors, prepared once per session: text and parameter types, and their names.
    struct Kept {
        QByteArray sql;
        std::vector<unsigned> types;
        QByteArray statement;
    };
    std::vector<Kept> kept_;
    Result execKept(const QByteArray& sql, const BindBuffer& params);
    // Declares a cursor over `sql` on a reader through a prepared declaration; the server's answer, and
    // the cursor's name.
    pg_result* declarePrepared(const QByteArray& sql, const BindBuffer& params, QByteArray& cursor);
    bool cursorOpen(const QByteArray& name) const;
    QString conninfo_;
    const void* session_ = nullptr;
};

} // namespace db
