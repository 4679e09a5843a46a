#pragma once
#include "platform/db/dataset.h"
#include "platform/db/params.h"
#include <QStringList>

namespace db {

class Database;
class UpdateSql;
class DataSource;
class Connection;
class BindBuffer;
class Cursor;

// A dataset over a SQL text, with cached updates applied through an update object.
class Query : public Dataset {
public:
    explicit Query(const QString& name = {}, const QString& databaseName = QStringLiteral("Data_Base"));
    ~Query() override;

    QString databaseName; // found without regard to case when the query runs
    Database& database() const;

    // SQL lines. Changing them closes the query and re-parses the parameters, keeping the values of
    // parameters whose names remain. An unterminated quote or comment is reported when the parameters
    // are read or the query runs.
    const QStringList& sql() const { return sql_; }
    void setSql(const QStringList& lines);
    void setSql(const QString& text);
    void addSql(const QString& line);
    void clearSql();
    QString sqlText() const { return sql_.join(QLatin1Char('\n')); }

    // One parameter per occurrence. When a name occurs more than once, an occurrence without a value
    // takes the value of an assigned one of the same name (binding by name, as the server did).
    // Parameters with no value bind NULL.
    Params& params();
    Param& paramByName(const QString& name) { return params().paramByName(name); }
    int paramCount() const;

    // Master-detail: unassigned parameters take the same-named fields of the master's current record;
    // the query is reopened when the master scrolls.
    void setDataSource(DataSource* master);
    DataSource* dataSource() const { return master_; }

    void prepare();
    void unprepare();
    bool prepared() const { return prepared_; }
    void execSql(); // statements that return no rows
    qint64 rowsAffected() const { return rowsAffected_; }

    // Cached updates: edits stay in memory until applyUpdates runs the update object (or
    // onUpdateRecord) per pending record in the database's transaction (in one of its own when none is
    // open); commitUpdates clears the cache; cancelUpdates restores every record. A failed apply leaves
    // the cache, the records and the open transaction as they were before it.
    void setCachedUpdates(bool on);
    bool cachedUpdates() const { return cached_; }
    UpdateSql* updateObject = nullptr;
    void applyUpdates();
    void commitUpdates();
    void cancelUpdates();
    void revertRecord();
    bool updatesPending() const;
    UpdateStatus updateStatus() const override;

    // The handler sets the action to Applied when it wrote the record (Fail, the initial value, fails
    // the apply with "Update failed"; Skip leaves the record pending; Abort ends the apply silently).
    std::function<void(Dataset&, UpdateKind, UpdateAction&)> onUpdateRecord;
    // Asked when a record fails: Fail (initial) fails the apply, Abort ends it silently (ApplyAborted),
    // Skip leaves the record pending and goes on, Retry runs the record again.
    std::function<void(Dataset&, const DatabaseError&, UpdateKind, UpdateAction&)> onUpdateError;

    // Without cached updates a post or delete is applied at once through the update object; a query
    // without one is read-only.
    bool requestLive = false;

    void refresh() override;

    // The rest of the rows are read on the connection's reader (a read-only session of the layer's own), so
    // that the next statement of the connection never waits for them; for lists whose statement reads
    // nothing of the session's own (per-connection tables, temporary tables). Saves stay on the connection.
    bool readOnReader = false;

    // Rows read by the open before it returns; the rest are fetched as the dataset needs them.
    static constexpr int kFirstRows = 100;

    // Values computed for the fetched rows only: each part the query reads (the open's first rows, each
    // fetch after them) takes the columns of this second statement for that part's keys, read in the
    // cursor's session, where it is prepared once. The statement names the part's keys :PAGE_KEYS (an array
    // as text, to be cast) and takes the query's other parameters by name; its rows carry the key in a
    // column named `keyColumn`, as the query's rows do, and its other columns follow the query's in each row
    // (a key it does not return leaves them null). Empty lines: the query reads alone.
    void setPageValues(const QString& keyColumn, const QStringList& sql);
    bool hasPageValues() const { return bool(pageQuery_); }
    // A column of the page statement (known once a part was read).
    bool isPageColumn(const QString& name) const;

protected:
    void doOpen() override;
    void doClose() override;
    std::shared_ptr<Result> doFetch(int rows) override;
    void doPost(Record& rec, bool inserted) override;
    void doDelete(Record& rec) override;
    void checkCanModify() const override;

private:
    class MasterLink;
    friend class MasterLink;
    friend class UpdateSql;
    void parse() const;
    void checkParsed() const;
    void textChanged();
    void bindParams(BindBuffer& b);
    void refreshFromMaster();
    void applyRecord(Record& rec, Connection& c, bool savepoints);
    Result withPageValues(Result part, Connection& c);

    QStringList sql_;
    mutable Params params_;
    mutable bool parsed_ = true;
    mutable QString parseError_;
    mutable QByteArray statement_;         // the text with $n in place of the parameters
    mutable bool cursorStatement_ = false; // a cursor can read it
    DataSource* master_ = nullptr;
    std::unique_ptr<MasterLink> masterLink_;
    QVariantList masterValues_;      // master values the open used
    std::unique_ptr<Cursor> cursor_; // the rest of the open result, while rows remain
    bool prepared_ = false;
    bool cached_ = false;
    qint64 rowsAffected_ = 0;
    Database* registeredWith_ = nullptr;
    std::unique_ptr<Query> pageQuery_; // the page statement and its parameters
    QString pageKey_;
    QStringList pageColumns_;
};

} // namespace db
