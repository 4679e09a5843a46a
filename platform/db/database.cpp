/*
 * Keeps a process-wide list of named databases and hands out the libpq connection behind each
 * name. Parameter lines become a connection string only when a connection is opened. The
 * connection is either borrowed from the host (bound_) or owned here (own_), and connection()
 * prefers the borrowed one. Transaction calls go through it and ask it for the transaction state,
 * so no flag here can fall out of step. Registered datasets are closed before the connection is
 * let go.
 */
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include <QScopeGuard>
#include <algorithm>

namespace db {

namespace {

std::vector<Database*>& registry()
{
    // A function-local static is built on first use, so a Database constructed during static
    // initialisation already finds the list ready.
    static std::vector<Database*> r;
    return r;
}

// A value of a libpq connection string, quoted.
QString quoted(const QString& v)
{
    QString out = v;
    // Backslashes must be doubled before quotes are escaped; in the other order the backslash
    // added for a quote would be doubled too. The value a'b comes out as 'a\'b'.
    out.replace(u'\\', QLatin1String("\\\\"));
    out.replace(u'\'', QLatin1String("\\'"));
    return u'\'' + out + u'\'';
}

} // namespace

Database::Database(const QString& databaseName)
    : name_(databaseName)
{
    registry().push_back(this);
}

Database::~Database()
{
    // Datasets close first, while the connection they read from still exists; the name leaves the
    // registry last.
    closeDatasets();
    own_.reset();
    bound_ = nullptr;
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

Database* Database::find(const QString& databaseName)
{
    // With two databases of one name, the one registered first is found.
    for (Database* d : registry())
        if (d->name_.compare(databaseName, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

Database& Database::byName(const QString& databaseName)
{
    if (Database* d = find(databaseName))
        return *d;
    throw DatabaseError(QStringLiteral("Database '%1' not found").arg(databaseName));
}

void Database::setParams(const QStringList& lines)
{
    if (connected())
        throw DatabaseError(QStringLiteral("%1: Cannot perform this operation on an open database").arg(name_));
    params_.clear();
    for (QString l : lines) {
        while (l.endsWith(u'\r') || l.endsWith(u'\n'))
            l.chop(1);
        params_ << l;
    }
}

QString Database::param(const QString& pname) const
{
    for (const QString& l : params_) {
        // Only the key is trimmed: "PASSWORD= x" yields " x" with its space. A line without "="
        // counts as a key with no value.
        const qsizetype eq = l.indexOf(u'=');
        const QString key = eq < 0 ? l : l.left(eq);
        if (key.trimmed().compare(pname.trimmed(), Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString() : l.mid(eq + 1);
    }
    return {};
}

void Database::setParam(const QString& pname, const QString& value)
{
    if (connected())
        throw DatabaseError(QStringLiteral("%1: Cannot perform this operation on an open database").arg(name_));
    for (QString& l : params_) {
        const qsizetype eq = l.indexOf(u'=');
        const QString key = eq < 0 ? l : l.left(eq);
        if (key.trimmed().compare(pname.trimmed(), Qt::CaseInsensitive) == 0) {
            // Replaces the first matching line, the same one param() would read, and takes over
            // the caller's spelling of the name.
            l = pname + u'=' + value;
            return;
        }
    }
    params_ << pname + u'=' + value;
}

void Database::bindHandle(Connection* handle)
{
    // A handle that carries no session passes this check. Once accepted, a connection of our own
    // is dropped, so bound_ and own_ are not both set by this call.
    if (handle && handle->session() && handle->session() != session())
        throw DatabaseError(QStringLiteral("Database handle owned by a different session"));
    own_.reset();
    bound_ = handle;
}

void Database::open()
{
    if (connected())
        return;
    const QString server = param(QStringLiteral("SERVER NAME")).trimmed();
    const QString user = param(QStringLiteral("USER NAME")).trimmed();
    const QString password = param(QStringLiteral("PASSWORD"));
    QString conninfo;
    const bool uri =
        server.startsWith(QLatin1String("postgresql://")) || server.startsWith(QLatin1String("postgres://"));
    // Text with "=" is taken as a ready connection string, anything else as a database name: sales
    // becomes dbname='sales'. Keyword pairs cannot be appended to a URI, so with one the user and
    // password parameters are left out.
    if (uri || server.contains(u'='))
        conninfo = server;
    else if (!server.isEmpty())
        conninfo = QStringLiteral("dbname=") + quoted(server);
    if (!uri && !user.isEmpty())
        conninfo += QStringLiteral(" user=") + quoted(user);
    // The password goes to libpq as a parameter of its own, so the connection's text never holds it.
    auto c = std::make_unique<Connection>(conninfo.trimmed(), QString(), uri ? QString() : password);
    c->setSession(session());
    // Stored before the hook runs, so that a hook calling connection() gets this connection
    // instead of entering open() again.
    own_ = std::move(c);
    if (afterConnect) {
        // A connection its after-connect hook refuses is dropped.
        auto dropOnFailure = qScopeGuard([this] { own_.reset(); });
        afterConnect(*this);
        dropOnFailure.dismiss();
    }
}

void Database::openAs(const QString& user, const QString& password)
{
    if (connected())
        return;
    QString server = param(QStringLiteral("SERVER NAME")).trimmed();
    auto c = std::make_unique<Connection>(server, user, password);
    c->setSession(session());
    own_ = std::move(c);
}

void Database::close()
{
    closeDatasets();
    own_.reset();
    bound_ = nullptr;
}

bool Database::connected() const { return bound_ || own_; }

Connection& Database::connection()
{
    if (bound_)
        return *bound_;
    if (!own_)
        open();
    return *own_;
}

void Database::startTransaction()
{
    Connection& c = connection();
    if (c.inTransaction())
        throw DatabaseError(QStringLiteral("%1: A transaction is already active").arg(name_));
    c.execScript(QStringLiteral("BEGIN"));
}

void Database::commit()
{
    if (!connected())
        return;
    Connection& c = connection();
    if (c.inTransaction())
        c.commit();
}

void Database::rollback()
{
    if (!connected())
        return;
    Connection& c = connection();
    if (c.inTransaction())
        c.execScript(QStringLiteral("ROLLBACK"));
}

bool Database::inTransaction() const { return connected() && (bound_ ? bound_ : own_.get())->inTransaction(); }

void Database::closeDatasets()
{
    // Iterates over a copy, so datasets_ may change while the datasets close.
    const std::vector<Dataset*> copy = datasets_;
    for (Dataset* ds : copy)
        ds->close();
}

void Database::registerDataset(Dataset* ds)
{
    if (std::find(datasets_.begin(), datasets_.end(), ds) == datasets_.end())
        datasets_.push_back(ds);
}

void Database::unregisterDataset(Dataset* ds)
{
    datasets_.erase(std::remove(datasets_.begin(), datasets_.end(), ds), datasets_.end());
}

} // namespace db
