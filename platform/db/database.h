#pragma once
#include "platform/db/connection.h"
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class Dataset;

// A named database (alias): the connection every query of that name runs on.
class Database {
public:
    explicit Database(const QString& databaseName = QStringLiteral("Data_Base"));
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Named databases are found without regard to case.
    static Database* find(const QString& databaseName);
    static Database& byName(const QString& databaseName); // throws naming it

    QString databaseName() const { return name_; }

    // Parameter lines "NAME=VALUE"; read by name without regard to case.
    const QStringList& params() const { return params_; }
    void setParams(const QStringList& lines); // refused while a handle is bound
    QString param(const QString& name) const;
    void setParam(const QString& name, const QString& value);

    // Binds the host's connection (nullptr unbinds). The after-connect hook does not run.
    // A connection of another session is refused: "Database handle owned by a different session".
    void bindHandle(Connection* handle);
    Connection* handle() const { return bound_; }

    // Opens a connection of its own from the parameters when no handle is bound
    // ("SERVER NAME" is a libpq connection string or database name; "USER NAME", "PASSWORD").
    void open();
    // Opens with the user and password given, which win over the parameters and over a user or password
    // inside "SERVER NAME"; the password is not stored. Runs no after-connect hook.
    void openAs(const QString& user, const QString& password);
    void close(); // closes its datasets and its own connection; a bound handle is unbound, left to its owner
    bool connected() const;
    Connection& connection(); // opens when needed

    std::function<void(Database&)> afterConnect;

    // Autocommit unless a transaction was started. The state is the server's: a transaction the host
    // opened on a bound handle counts too. Committing a transaction that failed on the server rolls it
    // back and throws.
    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    const std::vector<Dataset*>& datasets() const { return datasets_; }
    void closeDatasets();
    void registerDataset(Dataset* ds);
    void unregisterDataset(Dataset* ds);

    const void* session() const { return this; }

private:
    QString name_;
    QStringList params_;
    Connection* bound_ = nullptr;
    std::unique_ptr<Connection> own_;
    std::vector<Dataset*> datasets_;
};

} // namespace db
