#pragma once
#include "platform/db/types.h"
#include <QStringList>

namespace db {

class Dataset;
class Database;

// Insert, modify and delete statements applied per cached record: ":FIELD" is the new value,
// ":OLD_FIELD" the old value of the field.
class UpdateSql {
public:
    explicit UpdateSql(const QString& name = {}) : name(name) {}
    QString name;
    QStringList insertSql;
    QStringList modifySql;
    QStringList deleteSql;
    QStringList& sql(UpdateKind kind);

    // Runs the statement of that kind for the dataset's current record on the dataset's database.
    void apply(UpdateKind kind, Dataset& dataset);
    // Binds and runs a statement against an explicit record's values (used by the query's apply).
    int rowsAffected() const { return rowsAffected_; }

private:
    friend class Query;
    int rowsAffected_ = 0;
};

} // namespace db
