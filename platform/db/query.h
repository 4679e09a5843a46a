#pragma once
#include "platform/db/dataset.h"
#include "platform/db/params.h"
#include <QStringList>

namespace db {

class Database;
class UpdateSql;
class DataSource;

// A dataset over a SQL text, with cached updates applied through an update object.
class Query : public Dataset {
public:
    explicit Query(const QString& name = {}, const QString& databaseName = QStringLiteral("Data_Base"));
    ~Query() override;

    QString databaseName;            // found without regard to case when the query runs
    Database& database() const;

    // SQL lines. Changing them closes the query and re-parses the parameters, keeping the values of
    // parameters whose names remain.
    const QStringList& sql() const { return sql_; }
    void setSql(const QStringList& lines);
    void setSql(const QString& text);
    void addSql(const QString& line);
    void clearSql();
    QString sqlText() const { return sql_.join(QLatin1Char('\n')); }

    Params& params() { return params_; }
    Param& paramByName(const QString& name) { return params_.paramByName(name); }
    int paramCount() const { return params_.count(); }

    // Master-detail: unassigned parameters take the same-named fields of the master's current record;
    // the query is reopened when the master scrolls.
    void setDataSource(DataSource* master);
    DataSource* dataSource() const { return master_; }

    void prepare();
    void unprepare();
    bool prepared() const { return prepared_; }
    void execSql();                  // statements that return no rows
    qint64 rowsAffected() const { return rowsAffected_; }

    // Cached updates: edits stay in memory until applyUpdates runs the update object (or
    // onUpdateRecord) per pending record in the database's transaction; commitUpdates clears the
    // cache; cancelUpdates restores every record. A failed apply leaves the cache and the records as they were.
    void setCachedUpdates(bool on);
    bool cachedUpdates() const { return cached_; }
    UpdateSql* updateObject = nullptr;
    void applyUpdates();
    void commitUpdates();
    void cancelUpdates();
    void revertRecord();
    bool updatesPending() const;
    UpdateStatus updateStatus() const override;

    std::function<void(Dataset&, UpdateKind, UpdateAction&)> onUpdateRecord;
    std::function<void(Dataset&, const DatabaseError&, UpdateKind, UpdateAction&)> onUpdateError;

    // Without cached updates a post or delete is applied at once through the update object; a query
    // without one is read-only.
    bool requestLive = false;

protected:
    void doOpen() override;
    void doClose() override;
    void doPost(Record& rec, bool inserted) override;
    void doDelete(Record& rec) override;

private:
    QStringList sql_;
    Params params_;
    DataSource* master_ = nullptr;
    bool prepared_ = false;
    bool cached_ = false;
    qint64 rowsAffected_ = 0;
    std::vector<Record> deleted_;
};

} // namespace db
