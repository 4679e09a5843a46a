#pragma once
#include "platform/db/types.h"
#include <QByteArray>
#include <QStringList>
#include <memory>
#include <vector>

namespace db {

class Dataset;
class Database;
class Connection;
class Field;

// Insert, modify and delete statements applied per cached record: ":FIELD" is the new value,
// ":OLD_FIELD" the old value of the field (a name matching no field binds NULL). A statement holding
// only comments does nothing; "UPDATE DUAL SET DUMMY = DUMMY" does nothing and counts as one row.
// An INSERT, UPDATE or DELETE that touches no row fails with "Update failed" (the record it was
// meant for is gone or changed).
class UpdateSql {
public:
    explicit UpdateSql(const QString& name = {});
    ~UpdateSql();
    QString name;
    QStringList insertSql;
    QStringList modifySql;
    QStringList deleteSql;
    QStringList& sql(UpdateKind kind);

    // Runs the statement of that kind for the dataset's current record on the dataset's database.
    void apply(UpdateKind kind, Dataset& dataset);
    int rowsAffected() const { return rowsAffected_; }

private:
    friend class Query;
    struct Statement;
    void run(UpdateKind kind, Dataset& dataset, Connection& c);
    void beginApply();
    void endApply(Connection& c);
    std::unique_ptr<Statement> statements_[3];
    bool inApply_ = false;
    int rowsAffected_ = 0;
};

} // namespace db
