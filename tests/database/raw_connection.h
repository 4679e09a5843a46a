#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

struct pg_conn;

namespace tests {

// A libpq connection of its own to a database (by default this executable's), for what one connection
// must not see of another and for reading the server's error messages.
class RawConnection {
public:
    explicit RawConnection(const QString& conninfo = {});
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    pg_conn* handle() const { return conn_; }
    // Runs SQL with text parameters $1, $2 ... (an invalid QString binds null); a failure fails the test.
    void exec(const QString& sql, const QStringList& params = {}) const;
    // Runs SQL; the server's error message when it fails, empty when it succeeds.
    QString error(const QString& sql, const QStringList& params = {}) const;
    // First column of the first row as text; empty for no row or null.
    QString value(const QString& sql, const QStringList& params = {}) const;
    // The first row by column name.
    QHash<QString, QString> row(const QString& sql, const QStringList& params = {}) const;

private:
    pg_conn* conn_ = nullptr;
};

} // namespace tests
