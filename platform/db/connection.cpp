/*
 * Runs SQL over a libpq session, wraps the answers in owning results and raises failures as
 * DatabaseError. Ordinary statements first pass settle(), are counted per session by sent(), and
 * end in check(). Outside a caller's transaction, openCursor() reads lists through server cursors
 * in a transaction block of the connection's own, marked by ownBlock_, which lasts until its last
 * cursor closes or settle() commits it. Cursors and their connection point at each other, and each
 * side cuts the link when it goes. A second, read-only session, the reader, can hold the cursors
 * so that statements here do not disturb them.
 */
#include "platform/db/connection.h"
#include "platform/db/bind_buffer.h"
#include "platform/db/decimal.h"
#include "platform/db/pg_types.h"
#include "platform/db/sql_scanner.h"
#include "platform/db/traffic.h"
#include <QDateTime>
#include <QScopeGuard>
#include <algorithm>
#include <charconv>
#include <libpq-fe.h>
#include <mutex>
#include <unordered_map>

namespace db {

// ---- Result

Result::Result(pg_result* res)
    : res_(res)
{
}

Result::~Result()
{
    if (res_)
        PQclear(res_);
}

Result::Result(Result&& o) noexcept
    : res_(o.res_)
    , skippedRows_(o.skippedRows_)
{
    // The source gives up its pointer; otherwise both destructors would free the same pg_result.
    o.res_ = nullptr;
}

Result& Result::operator=(Result&& o) noexcept
{
    // Assigning a result to itself would otherwise free it and keep the dangling pointer.
    if (this != &o) {
        if (res_)
            PQclear(res_);
        res_ = o.res_;
        skippedRows_ = o.skippedRows_;
        o.res_ = nullptr;
    }
    return *this;
}

// A result with no pg_result behind it: it has no rows or columns, but rowsAffected() answers the
// given number. exec() returns it for a statement that it does not send.
Result Result::skipped(qint64 rows)
{
    Result r;
    r.skippedRows_ = rows;
    return r;
}

int Result::rowCount() const { return res_ ? PQntuples(res_) : 0; }
int Result::columnCount() const { return res_ ? PQnfields(res_) : 0; }
QString Result::columnName(int col) const { return QString::fromUtf8(PQfname(res_, col)); }
unsigned Result::columnType(int col) const { return PQftype(res_, col); }
int Result::columnModifier(int col) const { return PQfmod(res_, col); }
FieldType Result::fieldType(int col) const { return fieldTypeOfOid(columnType(col)); }
bool Result::isNull(int row, int col) const { return PQgetisnull(res_, row, col); }
// The pointer leads into the pg_result, so it is valid only as long as the Result that owns it.
const char* Result::rawValue(int row, int col) const { return PQgetvalue(res_, row, col); }
int Result::rawLength(int row, int col) const { return PQgetlength(res_, row, col); }

qint64 Result::rowsAffected() const
{
    if (!res_)
        return skippedRows_;
    // libpq gives the count as text, and an empty text for commands that count nothing, such as
    // CREATE TABLE; from_chars then leaves n at 0.
    const char* t = PQcmdTuples(res_);
    qint64 n = 0;
    std::from_chars(t, t + std::strlen(t), n);
    return n;
}

QString Result::commandStatus() const { return res_ ? QString::fromUtf8(PQcmdStatus(res_)) : QString(); }

namespace {

// The caller must make sure that n digits stand at s; nothing is checked here.
inline int digits(const char* s, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + (s[i] - '0');
    return v;
}

// "yyyy-mm-dd"; false for BC dates and infinities.
bool parseDate(const char* s, int len, QDate& out)
{
    // "infinity" has 8 characters and fails on the length; the five-digit year of 10000-01-01 puts
    // a digit at index 4 and fails there. valueOfServerText() turns both into an empty variant.
    if (len < 10 || s[4] != '-' || s[7] != '-')
        return false;
    if (len > 10 && s[10] != ' ' && s[10] != 'T')
        return false; // "... BC"
    out = QDate(digits(s, 4), digits(s + 5, 2), digits(s + 8, 2));
    return out.isValid();
}

// "hh:mm:ss[.ffffff]" from s; returns the characters read.
int parseTime(const char* s, int len, QTime& out)
{
    if (len < 8 || s[2] != ':' || s[5] != ':')
        return 0;
    int ms = 0, i = 8;
    if (i < len && s[i] == '.') {
        ++i;
        // The first three fraction digits weigh 100, 10 and 1 milliseconds. Further digits are
        // dropped but still read, so that the returned count leads to a zone behind them. In
        // "10:00:00.0456" the result is 0 + 40 + 5 = 45 ms, with 13 characters read.
        int scale = 100, k = 0;
        while (i < len && s[i] >= '0' && s[i] <= '9') {
            if (k < 3)
                ms += (s[i] - '0') * scale;
            scale /= 10;
            ++k;
            ++i;
        }
    }
    out = QTime(digits(s, 2), digits(s + 3, 2), digits(s + 6, 2), ms);
    return i;
}

} // namespace

QVariant Result::value(int row, int col) const
{
    if (PQgetisnull(res_, row, col))
        return {};
    return valueOfServerText(PQftype(res_, col), PQgetvalue(res_, row, col), PQgetlength(res_, row, col));
}

// Parses the server's text itself, where value() would pass through a double and could lose digits
// of a long numeric. A null, or a column of a type that is not a number, gives false and leaves
// out untouched.
bool Result::decimalValue(int row, int col, Decimal& out) const
{
    if (!res_ || PQgetisnull(res_, row, col))
        return false;
    return decimalOfServerText(PQftype(res_, col), PQgetvalue(res_, row, col), PQgetlength(res_, row, col), out);
}

// Expects the server's text format, which the statements in this file get. Dates must be in ISO
// style, which setUp() sets for the session; parseDate() refuses a form like 31/12/2024, and the
// value would read as null.
QVariant valueOfServerText(unsigned oid, const char* s, int len)
{
    switch (oid) {
    case pgtype::Int2:
    case pgtype::Int4:
    case pgtype::Int8:
    case pgtype::Oid: {
        qint64 v = 0;
        std::from_chars(s, s + len, v);
        return QVariant(v);
    }
    case pgtype::Float4:
    case pgtype::Float8:
    case pgtype::Numeric: {
        double v = 0;
        // from_chars takes a point as the decimal sign whatever the process's locale is.
        std::from_chars(s, s + len, v);
        return QVariant(v);
    }
    case pgtype::Bool: return QVariant(s[0] == 't');
    case pgtype::Date: {
        QDate d;
        return parseDate(s, len, d) ? QVariant(d) : QVariant();
    }
    case pgtype::Timestamp: {
        QDate d;
        QTime t;
        if (!parseDate(s, len, d) || len < 19 || !parseTime(s + 11, len - 11, t))
            return {};
        return QVariant(QDateTime(d, t));
    }
    case pgtype::TimestampTz: {
        QDate d;
        QTime t;
        if (!parseDate(s, len, d) || len < 19)
            return {};
        const int used = parseTime(s + 11, len - 11, t);
        if (!used)
            return {};
        // The zone follows the time as +hh, +hh:mm or +hh:mm:ss. In "2024-03-01 10:00:00-03:30"
        // the time used 8 characters, so i is 19; h is 3, m is 30, and the offset is -(3 * 3600 +
        // 30 * 60) = -12600 seconds.
        int i = 11 + used;
        int offset = 0;
        if (i < len && (s[i] == '+' || s[i] == '-')) {
            const int sign = s[i] == '-' ? -1 : 1;
            ++i;
            int h = len - i >= 2 ? digits(s + i, 2) : 0;
            i += 2;
            int m = 0, sec = 0;
            if (i < len && s[i] == ':') {
                m = digits(s + i + 1, 2);
                i += 3;
            }
            if (i < len && s[i] == ':')
                sec = digits(s + i + 1, 2);
            offset = sign * (h * 3600 + m * 60 + sec);
        }
        // The instant stays the same but is expressed in the process's local zone. BindBuffer
        // sends such a value back as a plain timestamp, because its time spec is then local.
        return QVariant(QDateTime(d, t, Qt::OffsetFromUTC, offset).toLocalTime());
    }
    case pgtype::Time: {
        QTime t;
        return parseTime(s, len, t) ? QVariant(t) : QVariant();
    }
    case pgtype::Bytea:
        if (len >= 2 && s[0] == '\\' && s[1] == 'x')
            return QVariant(QByteArray::fromHex(QByteArray::fromRawData(s + 2, len - 2)));
        return QVariant(QByteArray(s, len));
    default: return QVariant(QString::fromUtf8(s, len));
    }
}

bool decimalOfServerText(unsigned oid, const char* s, int len, Decimal& out)
{
    switch (oid) {
    case pgtype::Int2:
    case pgtype::Int4:
    case pgtype::Int8:
    case pgtype::Oid:
    case pgtype::Float4:
    case pgtype::Float8:
    case pgtype::Numeric: return Decimal::parseServerText(s, len, out);
    default: return false;
    }
}

// ---- Connection

namespace {
// Installed so that libpq does not print the server's notices to stderr, as it does by default.
void ignoreNotice(void*, const char*) { }

// The requests of each live session (by its libpq handle), counted as they are sent.
struct TrafficTable {
    // Guards counts, since the one table serves all connections of the process.
    std::mutex mutex;
    std::unordered_map<const pg_conn*, Traffic> counts;
};
TrafficTable& trafficTable()
{
    static TrafficTable table;
    return table;
}
void sent(const pg_conn* conn, bool fetch = false)
{
    TrafficTable& t = trafficTable();
    std::lock_guard lock(t.mutex);
    Traffic& c = t.counts[conn];
    ++(fetch ? c.fetches : c.statements);
}
Traffic trafficOf(const pg_conn* conn)
{
    TrafficTable& t = trafficTable();
    std::lock_guard lock(t.mutex);
    const auto it = t.counts.find(conn);
    return it == t.counts.end() ? Traffic() : it->second;
}
void finish(pg_conn* conn)
{
    {
        // The entry is erased before the handle is freed. Once freed, its address may be given to
        // a new session, whose counts would then mix with the old ones or be erased with them.
        TrafficTable& t = trafficTable();
        std::lock_guard lock(t.mutex);
        t.counts.erase(conn);
    }
    PQfinish(conn);
}

QString trimmed(const char* s) { return QString::fromUtf8(s).trimmed(); }
} // namespace

Connection::Connection(const QString& conninfo)
    : conninfo_(conninfo)
{
    conn_ = PQconnectdb(conninfo.toUtf8().constData());
    setUp();
}

Connection::Connection(const QString& conninfo, const QString& user, const QString& password)
{
    // Keywords after the expanded dbname override those inside it.
    const QByteArray info = conninfo.toUtf8(), u = user.toUtf8(), pw = password.toUtf8();
    const char* keys[] = {"dbname", "user", "password", nullptr};
    // libpq skips a keyword whose value is null, so an empty user or password leaves in force what
    // conninfo says. The final 1 in the call below makes it expand dbname as a whole connection
    // string.
    const char* values[] = {info.constData(), u.isEmpty() ? nullptr : u.constData(),
                            pw.isEmpty() ? nullptr : pw.constData(), nullptr};
    conn_ = PQconnectdbParams(keys, values, 1);
    // Only the user is added to the kept text; readyReader() takes the password from the live
    // session instead.
    conninfo_ = user.isEmpty() ? conninfo : conninfo + QStringLiteral(" user=") + user;
    setUp();
}

void Connection::setUp()
{
    if (!conn_)
        throw DatabaseError(QStringLiteral("Out of memory connecting to the database"));
    if (PQstatus(conn_) != CONNECTION_OK) {
        // Copied before finish(), because the message lies in the memory of the handle.
        const QString msg = trimmed(PQerrorMessage(conn_));
        finish(conn_);
        conn_ = nullptr;
        throw DatabaseError(msg, QStringLiteral("08001"));
    }
    PQsetNoticeProcessor(conn_, ignoreNotice, nullptr);
    PQsetClientEncoding(conn_, "UTF8");
    // A connection that cannot be set up is closed again.
    auto closeOnFailure = qScopeGuard([this] {
        finish(conn_);
        conn_ = nullptr;
    });
    // ISO gives dates as yyyy-mm-dd, which parseDate() needs, and DMY makes the server read
    // 03/04/2024 as 3 April. If this throws, the constructor fails and the destructor never runs,
    // so the guard above is what closes the session.
    execScript(QStringLiteral("SET search_path = \"$user\", public, oracle; SET datestyle = 'ISO, DMY'"));
    closeOnFailure.dismiss();
}

bool Connection::usedPassword() const { return conn_ && PQconnectionUsedPassword(conn_) == 1; }

Connection::~Connection()
{
    // Cursors may outlive their connection. With conn_ null, close() does nothing and fetch()
    // raises the text set here instead of using a freed handle. The reader is a Connection too and
    // does the same for its own cursors.
    for (Cursor* c : cursors_) {
        c->conn_ = nullptr;
        c->broken_ = QStringLiteral("The connection of the dataset was closed before all of its rows were read");
    }
    if (conn_)
        finish(conn_);
}

// Takes over res: a success moves it into the returned Result, a failure frees it here and throws.
// Callers must not clear it afterwards.
Result Connection::check(pg_result* res) const
{
    // libpq returns no result at all when it is out of memory or could not send the command, so
    // the message can only come from the connection.
    if (!res)
        throw DatabaseError(trimmed(PQerrorMessage(conn_)), QStringLiteral("08006"));
    switch (PQresultStatus(res)) {
    case PGRES_COMMAND_OK:
    case PGRES_TUPLES_OK:
    case PGRES_EMPTY_QUERY: return Result(res);
    default: {
        // The error fields point into res, so they are copied into strings before PQclear().
        QString msg = QString::fromUtf8(PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY));
        if (msg.isEmpty())
            msg = trimmed(PQresultErrorMessage(res));
        if (msg.isEmpty())
            msg = trimmed(PQerrorMessage(conn_));
        const QString state = QString::fromLatin1(PQresultErrorField(res, PG_DIAG_SQLSTATE));
        const QString detail = QString::fromUtf8(PQresultErrorField(res, PG_DIAG_MESSAGE_DETAIL));
        PQclear(res);
        throw DatabaseError(msg, state, detail);
    }
    }
}

bool Connection::isNoopStatement(const QString& sql)
{
    // A cheap test first, as exec() brings each statement through here; only a short text that
    // mentions dual is worth normalising.
    if (sql.size() > 200 || !sql.contains(QLatin1String("dual"), Qt::CaseInsensitive))
        return false;
    QString n;
    try {
        n = normalizedSql(sql);
    } catch (const DatabaseError&) {
        // A text that the scanner cannot read is not a no-op: it goes to the server, which reports
        // the error.
        return false;
    }
    // With the tail cut and the spaces around the equals sign removed, "DUMMY = DUMMY ;" and
    // "DUMMY=DUMMY" compare equal.
    while (n.endsWith(u';') || n.endsWith(u' '))
        n.chop(1);
    n.replace(QLatin1String(" = "), QLatin1String("="));
    return n == QLatin1String("UPDATE DUAL SET DUMMY=DUMMY");
}

bool Connection::isEmptyStatement(const QString& sql)
{
    try {
        QString n = normalizedSql(sql);
        n.remove(u';');
        return n.trimmed().isEmpty();
    } catch (const DatabaseError&) {
        return false;
    }
}

Result Connection::exec(const QString& sql, const QVariantList& params)
{
    // Nothing is sent, and the caller sees one row affected, as an update of Oracle's one-row DUAL
    // would report.
    if (isNoopStatement(sql))
        return Result::skipped(1);
    settle();
    BindBuffer b;
    b.reserve(int(params.size()));
    for (const QVariant& v : params)
        b.add(v);
    return execParams(sql.toUtf8(), b);
}

Result Connection::execParams(const QByteArray& sql, const BindBuffer& p)
{
    settle();
    sent(conn_);
    return check(PQexecParams(conn_, sql.constData(), p.count(), p.types(), p.values(), p.lengths(), p.formats(), 0));
}

void Connection::prepare(const QByteArray& name, const QByteArray& sql, const BindBuffer& paramTypes)
{
    settle();
    sent(conn_);
    // Only the types of paramTypes matter here; its values are not sent.
    check(PQprepare(conn_, name.constData(), sql.constData(), paramTypes.count(), paramTypes.types()));
}

Result Connection::execPrepared(const QByteArray& name, const BindBuffer& p)
{
    settle();
    sent(conn_);
    return check(PQexecPrepared(conn_, name.constData(), p.count(), p.values(), p.lengths(), p.formats(), 0));
}

void Connection::deallocate(const QByteArray& name)
{
    settle();
    sent(conn_);
    // The quotes keep the name's case: PQprepare took it as written, while SQL folds an unquoted
    // name to lower case.
    check(PQexec(conn_, ("DEALLOCATE \"" + name + "\"").constData()));
}

void Connection::execScript(const QString& sql)
{
    settle();
    sent(conn_);
    // PQexec accepts several statements separated by semicolons, which PQexecParams refuses. It
    // returns the result of the last one, or of the one that failed.
    check(PQexec(conn_, sql.toUtf8().constData()));
}

bool Connection::inTransaction() const
{
    // The cursors' own block is not a transaction of the caller, although libpq reports one as
    // open.
    if (ownBlock_)
        return false;
    const auto st = PQtransactionStatus(conn_);
    return st == PQTRANS_INTRANS || st == PQTRANS_INERROR || st == PQTRANS_ACTIVE;
}

void Connection::commit()
{
    // A failed transaction is never reported as committed.
    if (transactionFailed()) {
        execScript(QStringLiteral("ROLLBACK"));
        throw DatabaseError(QStringLiteral("The transaction had failed and was rolled back"), QStringLiteral("25P02"));
    }
    // PostgreSQL answers the COMMIT of a failed transaction with the tag ROLLBACK and no error, so
    // check() lets it pass and the tag has to be compared.
    const Result r = exec(QStringLiteral("COMMIT"));
    if (r.commandStatus() == QLatin1String("ROLLBACK"))
        throw DatabaseError(QStringLiteral("The transaction had failed and was rolled back"), QStringLiteral("25P02"));
}

bool Connection::transactionFailed() const { return !ownBlock_ && PQtransactionStatus(conn_) == PQTRANS_INERROR; }

// ---- cursors

namespace {

QString resultMessage(pg_conn* conn, pg_result* r)
{
    QString msg = r ? QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)) : QString();
    if (msg.isEmpty())
        msg = trimmed(PQerrorMessage(conn));
    return msg;
}

// An empty query does not count as success here, unlike in check().
bool commandOk(pg_result* r)
{
    const bool ok = r && (PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK);
    return ok;
}

// Runs an internal statement; false (and the server's message) when it failed.
bool run(pg_conn* conn, const QByteArray& sql, QString* error = nullptr)
{
    // This does not go through settle(), because settle() and abandonBlock() themselves use it to
    // end the block.
    sent(conn);
    pg_result* r = PQexec(conn, sql.constData());
    const bool ok = commandOk(r);
    if (!ok && error)
        *error = resultMessage(conn, r);
    PQclear(r);
    return ok;
}

} // namespace

bool Connection::isCursorStatement(const QString& sql)
{
    QString n;
    try {
        n = normalizedSql(sql);
    } catch (const DatabaseError&) {
        return false;
    }
    // Opening brackets are skipped, so that "(SELECT 1) UNION (SELECT 2)" is recognised by its
    // first word.
    qsizetype i = 0;
    while (i < n.size() && (n[i] == u'(' || n[i] == u' '))
        ++i;
    const QStringView head = QStringView(n).mid(i);
    const bool select = head.startsWith(QLatin1String("SELECT")) || head.startsWith(QLatin1String("VALUES"));
    const bool with = head.startsWith(QLatin1String("WITH"));
    if (!select && !with)
        return false;
    // quoted texts keep their case, so these words are the statement's own
    for (const char* w : {"FOR UPDATE", "FOR SHARE", "FOR NO KEY UPDATE", "FOR KEY SHARE", " INTO "})
        if (n.contains(QLatin1String(w)))
            return false;
    // A WITH can carry a change, as in WITH t AS (DELETE ... RETURNING *) SELECT, and PostgreSQL
    // refuses that in a cursor. The test looks for words only, so a reading statement that happens
    // to contain one is turned down as well.
    if (with)
        for (const char* w : {"INSERT ", "UPDATE ", "DELETE ", "MERGE "})
            if (n.contains(QLatin1String(w)))
                return false;
    return true;
}

bool Connection::blockHasCursors() const
{
    for (const Cursor* c : cursors_)
        if (c->inBlock_)
            return true;
    return false;
}

// Rolls back the cursors' own block after a failure. Its cursors no longer exist on the server, so
// each gets the reason: fetch() raises it, and close() sends nothing. Held cursors from a block
// committed earlier are left as they are.
void Connection::abandonBlock(const QString& reason)
{
    if (!ownBlock_)
        return;
    ownBlock_ = false;
    readerState_.clear(); // settings given inside the block went with it
    run(conn_, "ROLLBACK");
    for (Cursor* c : cursors_)
        if (c->inBlock_) {
            c->inBlock_ = false;
            c->broken_ = reason;
        }
}

// Clears the way for a statement that is not a cursor's. Committing the block turns its WITH HOLD
// cursors into stored rows that can still be fetched, and the statement then runs in a transaction
// of its own instead of theirs. A block that has already failed is rolled back.
void Connection::settle()
{
    if (ownBlock_) {
        if (PQtransactionStatus(conn_) == PQTRANS_INERROR) {
            abandonBlock(QStringLiteral("The rest of the rows could not be read"));
        } else {
            // the server keeps the rest of each held cursor's rows from here on
            QString error;
            ownBlock_ = false;
            // This COMMIT computes the remaining rows of the held cursors and can fail on one of
            // them. Then none of them survives, and each keeps the error for its next fetch().
            const bool ok = run(conn_, "COMMIT", &error);
            for (Cursor* c : cursors_)
                if (c->inBlock_) {
                    c->inBlock_ = false;
                    if (!ok)
                        c->broken_ = error;
                }
        }
    }
    // These are closes that Cursor::close() had to put off. They wait for an idle session and go
    // in one request, such as "CLOSE db_cursor_3;CLOSE db_cursor_5;".
    if (!pendingClose_.empty() && PQtransactionStatus(conn_) == PQTRANS_IDLE) {
        QByteArray sql;
        for (const QByteArray& n : pendingClose_)
            sql += "CLOSE " + n + ';';
        pendingClose_.clear();
        run(conn_, sql);
    }
}

namespace {
QStringList& readerSettingNames()
{
    static QStringList names;
    return names;
}
} // namespace

// The list is one for the whole process. A connection picks up a change only when readyReader()
// next reads its state again, which takes a statement sent on that session since the last read.
void Connection::setReaderSettings(const QStringList& names) { readerSettingNames() = names; }
QStringList Connection::readerSettings() { return readerSettingNames(); }

// Returns the session that holds the cursors, opened when first needed and given the role and
// settings of this one. Null means that it could not be opened or set up, and openCursor() then
// uses this session; a failure to pass on the role or settings raises.
Connection* Connection::readyReader()
{
    if (reader_ && PQstatus(reader_->conn_) != CONNECTION_OK)
        reader_.reset(); // the server ended it; its cursors know
    // the role and the reader settings of this session, which the reader's statements must see too (the
    // per-connection token is not one: the reader is a session of its own); read again only when this session
    // sent anything since the last read, as only its own statements change them
    if (ownState_.isEmpty() || trafficOf(conn_).roundTrips() != ownStateAt_) {
        // a name the session never set reads as null and is left as it is
        QStringList names; // an array's elements, quoted
        for (QString n : readerSettingNames())
            names << u'"' + n.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\"")) + u'"';
        // The server writes the statements for the reader itself, with %L quoting each value. A
        // setting app.x with the value 7 gives SELECT set_config('app.x', '7', false), where false
        // makes it last beyond the transaction. With no setting to copy the third column is null.
        const Result r = exec(QStringLiteral(
                                  "SELECT current_user, session_user, (SELECT string_agg(format('SELECT set_config(%L, "
                                  "%L, false)', n, v), '; ' ORDER BY n) FROM (SELECT n, current_setting(n, true) v "
                                  "FROM unnest($1::text[]) n) s WHERE v IS NOT NULL)"),
                              {u'{' + names.join(u',') + u'}'});
        const QByteArray role = r.value(0, 0).toString().toUtf8();
        QByteArray state = "RESET ROLE";
        // The two users differ only while a SET ROLE is in force. Otherwise RESET ROLE stays,
        // which also undoes a role that the reader was given earlier.
        if (role != r.value(0, 1).toString().toUtf8()) {
            char* quoted = PQescapeIdentifier(conn_, role.constData(), size_t(role.size()));
            state = QByteArray("SET ROLE ") + quoted;
            PQfreemem(quoted);
        }
        if (!r.isNull(0, 2))
            state += "; " + r.value(0, 2).toString().toUtf8();
        ownState_ = state;
        // Taken after the query, which counts as a round trip itself; a number from before it
        // would make the state look outdated at the next call.
        ownStateAt_ = trafficOf(conn_).roundTrips();
    }
    const QByteArray& state = ownState_;
    if (!reader_) {
        // the same server, database, user and password as this session
        std::unique_ptr<Connection> reader(new Connection);
        // These are the options the live session is using, so they include values that came from
        // the environment or from defaults.
        PQconninfoOption* options = PQconninfo(conn_);
        std::vector<const char*> keys, values;
        for (PQconninfoOption* o = options; o && o->keyword; ++o)
            if (o->val && *o->val) {
                keys.push_back(o->keyword);
                values.push_back(o->val);
            }
        keys.push_back(nullptr);
        values.push_back(nullptr);
        reader->conn_ = PQconnectdbParams(keys.data(), values.data(), 0);
        // The collected keywords and values point into options, so it is freed only after the
        // connection attempt has used them.
        PQconninfoFree(options);
        try {
            reader->setUp();
            // The low cursor_tuple_fraction tells the planner to expect that only 1% of a cursor's
            // rows are fetched, which favours plans that deliver the first rows early.
            reader->execScript(QStringLiteral(
                "SET default_transaction_read_only = on; SET cursor_tuple_fraction = 0.01; SET jit = off; "
                // its cursors are planned at every declaration whatever this says; the statements run beside
                // them (a list's per-page values) are planned once
                "SET plan_cache_mode = force_generic_plan"));
        } catch (const DatabaseError&) {
            return nullptr;
        }
        // Makes openCursor() declare plain cursors through declarePrepared(). They end with their
        // block, so on the reader that block must stay open for as long as one of them is read.
        reader->holdCursors_ = false;
        reader->conninfo_ = conninfo_;
        reader_ = std::move(reader);
    }
    // Sent only when the text differs from what the reader last received. With cursors open on the
    // reader it runs inside their block, and a rollback of that block takes the settings back.
    if (state != reader_->readerState_) {
        QString error;
        if (!run(reader_->conn_, state, &error))
            throw DatabaseError(error);
        reader_->readerState_ = state;
    }
    return reader_.get();
}

// Returns null when the caller has a transaction open, as the cursors need a block of their own.
// The first cursor begins that block and later ones join it.
std::unique_ptr<Cursor> Connection::openCursor(const QByteArray& sql, const BindBuffer& p, CursorSite site)
{
    if (inTransaction())
        return nullptr;
    // The cursor then belongs to the reader, and settle() on this session does not touch it.
    if (site == CursorSite::Reader)
        if (Connection* reader = readyReader())
            return reader->openCursor(sql, p);
    if (!pendingClose_.empty())
        settle(); // idle here: only closes
    const bool shared = ownBlock_ && blockHasCursors();
    if (!ownBlock_) {
        QString error;
        if (!run(conn_, "BEGIN", &error))
            throw DatabaseError(error, QStringLiteral("08006"));
        ownBlock_ = true;
    }
    // a failing statement must not take the block's other cursors with it
    if (shared)
        run(conn_, "SAVEPOINT db_cursor");
    QByteArray name;
    pg_result* r = nullptr;
    // WITH HOLD lets the cursor outlive the COMMIT sent by settle(). The counter only grows, so a
    // new name cannot meet one that is still held.
    if (holdCursors_) {
        name = "db_cursor_" + QByteArray::number(++nextCursor_);
        const QByteArray declare = "DECLARE " + name + " NO SCROLL CURSOR WITH HOLD FOR " + sql;
        sent(conn_);
        r = PQexecParams(conn_, declare.constData(), p.count(), p.types(), p.values(), p.lengths(), p.formats(), 0);
    } else {
        r = declarePrepared(sql, p, name);
    }
    if (!commandOk(r)) {
        // With other cursors in the block only the savepoint is undone and they read on; otherwise
        // nothing needs the block and it ends. r holds its own copy of the error, so check() can
        // still report it after these statements.
        if (shared) {
            run(conn_, "ROLLBACK TO SAVEPOINT db_cursor; RELEASE SAVEPOINT db_cursor");
        } else {
            ownBlock_ = false;
            run(conn_, "ROLLBACK");
        }
        check(r); // throws with the server's message
        throw DatabaseError(resultMessage(conn_, nullptr));
    }
    PQclear(r);
    if (shared)
        run(conn_, "RELEASE SAVEPOINT db_cursor");
    std::unique_ptr<Cursor> c(new Cursor(this, name));
    // The caller owns the cursor and this list only points to it; Cursor::close(), which the
    // destructor runs, takes the pointer out.
    cursors_.push_back(c.get());
    return c;
}

// A prepared DECLARE has its cursor name fixed in it and cannot run again while that cursor
// exists. Closed and broken cursors are gone from the server, so their names are free.
bool Connection::cursorOpen(const QByteArray& name) const
{
    for (const Cursor* c : cursors_)
        if (c->name_ == name && !c->closed_ && c->broken_.isEmpty())
            return true;
    return false;
}

// Prepares the DECLARE once for each SQL text and set of parameter types, then executes it again
// for later cursors. If the same list is opened twice at the same time, the second gets a
// declaration and a cursor name of its own. The caller frees the returned result, which may be
// that of a failed prepare.
pg_result* Connection::declarePrepared(const QByteArray& sql, const BindBuffer& p, QByteArray& cursor)
{
    constexpr size_t kKept = 16; // declarations kept: a few windows' lists
    const std::vector<unsigned> types(p.types(), p.types() + p.count());
    Declaration* d = nullptr;
    for (Declaration& k : declarations_)
        if (k.sql == sql && k.types == types && !cursorOpen(k.cursor)) {
            d = &k;
            break;
        }
    if (!d) {
        if (declarations_.size() >= kKept) {
            // the one used longest ago, its cursor closed, makes room
            auto oldest = declarations_.end();
            // A declaration whose cursor is open is passed over. If all of them are open, nothing
            // is removed and the list grows beyond kKept.
            for (auto it = declarations_.begin(); it != declarations_.end(); ++it)
                if (!cursorOpen(it->cursor) && (oldest == declarations_.end() || it->used < oldest->used))
                    oldest = it;
            if (oldest != declarations_.end()) {
                run(conn_, "DEALLOCATE " + oldest->statement);
                declarations_.erase(oldest);
            }
        }
        const QByteArray n = QByteArray::number(++nextCursor_);
        Declaration k{sql, types, "db_declare_" + n, "db_cursor_" + n};
        const QByteArray declare = "DECLARE " + k.cursor + " NO SCROLL CURSOR FOR " + sql;
        sent(conn_);
        pg_result* r = PQprepare(conn_, k.statement.constData(), declare.constData(), p.count(), p.types());
        if (!commandOk(r))
            return r;
        PQclear(r);
        // Kept only after the prepare succeeded. A ROLLBACK does not undo prepared statements, so
        // the entry stays usable when the block is abandoned.
        declarations_.push_back(std::move(k));
        d = &declarations_.back();
    }
    // The counter also serves as a clock: the smallest value marks the declaration used longest
    // ago.
    d->used = ++nextCursor_;
    cursor = d->cursor;
    sent(conn_);
    return PQexecPrepared(conn_, d->statement.constData(), p.count(), p.values(), p.lengths(), p.formats(), 0);
}

Cursor::~Cursor() { close(); }

Result Cursor::execBeside(const QByteArray& sql, const BindBuffer& params)
{
    if (!conn_)
        throw DatabaseError(QStringLiteral("The cursor's session is gone"));
    // conn_ is the session that holds the cursor, so for a cursor on the reader the statement runs
    // there, under the same role and settings.
    return conn_->execKept(sql, params);
}

// Prepares a statement at its first use and executes the prepared one from then on. Entries are
// not removed from kept_, so values that change from call to call belong in p and not in the SQL
// text.
Result Connection::execKept(const QByteArray& sql, const BindBuffer& p)
{
    // inside the cursors' own block, so that nothing ends it (a held cursor would compute the rest of its rows)
    if (!ownBlock_ || PQtransactionStatus(conn_) == PQTRANS_INERROR)
        settle();
    const std::vector<unsigned> types(p.types(), p.types() + p.count());
    const Kept* k = nullptr;
    // The types are part of the key because a prepared statement fixes them: BindBuffer sends 5 as
    // int8 and 2.5 as numeric, so the same SQL gets an entry for each.
    for (const Kept& e : kept_)
        if (e.sql == sql && e.types == types) {
            k = &e;
            break;
        }
    if (!k) {
        Kept e{sql, types, "db_kept_" + QByteArray::number(++nextCursor_)};
        sent(conn_);
        check(PQprepare(conn_, e.statement.constData(), sql.constData(), p.count(), p.types()));
        kept_.push_back(std::move(e));
        k = &kept_.back();
    }
    sent(conn_);
    pg_result* r = PQexecPrepared(conn_, k->statement.constData(), p.count(), p.values(), p.lengths(), p.formats(), 0);
    if (!commandOk(r) && ownBlock_ && PQtransactionStatus(conn_) == PQTRANS_INERROR)
        abandonBlock(resultMessage(conn_, r)); // the block's cursors went with it
    return check(r);
}

// Reads up to the given number of rows, or all that remain when rows is negative. A failure marks
// the cursor as broken, and later calls raise the same reason again.
Result Cursor::fetch(int rows)
{
    if (!broken_.isEmpty())
        throw DatabaseError(broken_, brokenState_);
    // A cursor that was read to its end gives a Result without rows, so a caller can fetch until
    // none come.
    if (closed_ || !conn_)
        return Result();
    const QByteArray sql =
        rows < 0 ? "FETCH ALL FROM " + name_ : "FETCH FORWARD " + QByteArray::number(rows) + " FROM " + name_;
    sent(conn_->conn_, true);
    pg_result* r = PQexec(conn_->conn_, sql.constData());
    if (!commandOk(r)) {
        QString reason = resultMessage(conn_->conn_, r);
        // This tells a lost session from a failed statement. The cursor records the loss and
        // leaves the list itself, and abandonBlock() then passes the reason on to the other
        // cursors of the block.
        if (PQstatus(conn_->conn_) == CONNECTION_BAD) {
            // the session is gone, and the cursor with it
            PQclear(r);
            // Keeps the first line without its severity: "FATAL:  terminating connection due to
            // administrator command" becomes "terminating connection due to administrator
            // command".
            QString why = reason.section(u'\n', 0, 0).trimmed();
            if (why.startsWith(QLatin1String("FATAL:")))
                why = why.mid(6).trimmed();
            reason = QStringLiteral("The server ended the session that was reading the rest of the rows (%1); the "
                                    "rows read so far stay, and reading the list again reads the rest")
                         .arg(why);
            broken_ = reason;
            brokenState_ = QStringLiteral("08006");
            closed_ = true;
            conn_->cursors_.erase(std::remove(conn_->cursors_.begin(), conn_->cursors_.end(), this),
                                  conn_->cursors_.end());
            conn_->abandonBlock(reason);
            throw DatabaseError(reason, QStringLiteral("08006"));
        }
        if (inBlock_)
            conn_->abandonBlock(reason); // the block died with the statement; the connection is clean again
        else
            broken_ = reason;
        conn_->check(r); // throws with the server's message and state
        throw DatabaseError(reason);
    }
    Result res(r);
    // Fewer rows than asked for means the end: 20 of 50 closes the cursor now and can end the
    // block. Exactly 50 leaves it open, and the next call gets 0 rows and closes it.
    if (rows < 0 || res.rowCount() < rows)
        close();
    return res;
}

void Cursor::close()
{
    if (closed_ || !conn_)
        return;
    closed_ = true;
    Connection& c = *conn_;
    // Taken out of the list first, so that blockHasCursors() below sees only the other cursors.
    c.cursors_.erase(std::remove(c.cursors_.begin(), c.cursors_.end(), this), c.cursors_.end());
    if (!broken_.isEmpty())
        return; // gone with its block
    if (inBlock_) {
        inBlock_ = false;
        // nothing more is computed for it; the block ends with its last cursor
        if (c.blockHasCursors()) {
            run(c.conn_, "CLOSE " + name_);
        } else {
            // CLOSE comes before COMMIT, because the COMMIT would otherwise compute and store the
            // rest of a held cursor's rows.
            c.ownBlock_ = false;
            run(c.conn_, "CLOSE " + name_ + "; COMMIT");
        }
        return;
    }
    if (PQtransactionStatus(c.conn_) == PQTRANS_INERROR)
        c.pendingClose_.push_back(name_); // the caller's failed transaction refuses it until it ends
    else
        run(c.conn_, "CLOSE " + name_);
}

int Connection::backendPid() const { return PQbackendPID(conn_); }

// Adds the reader's requests to those of the session itself. When a reader is replaced its counts
// go with it, as finish() erases them, so the sum can fall.
Traffic traffic(const Connection& connection)
{
    Traffic t = trafficOf(connection.raw());
    if (const Connection* reader = connection.reader()) {
        const Traffic r = trafficOf(reader->raw());
        t.statements += r.statements;
        t.fetches += r.fetches;
    }
    return t;
}

} // namespace db
