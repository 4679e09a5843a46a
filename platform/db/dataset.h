#pragma once
#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/db/row_store.h"
#include "platform/db/types.h"
#include <QHash>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class DataSource;
class DataLink;
class Result;
class Decimal;

// The common base of every dataset: BDE states, navigation, fields, editing and events.
// Events run in BDE's order:
//   open:   beforeOpen, (fields created), afterOpen, afterScroll (when not empty)
//   insert: beforeInsert, beforeScroll, onNewRecord, afterInsert, afterScroll
//   edit:   beforeEdit, afterEdit (an empty dataset inserts instead)
//   post:   (data links write pending text), beforePost, (required fields checked), afterPost
//   cancel: beforeCancel, afterCancel
//   delete: beforeDelete, beforeScroll, afterDelete, afterScroll (in insert state a delete cancels)
//   scroll: beforeScroll, afterScroll (a move in edit/insert state posts first, or cancels when
//           nothing was changed)
// Field changes: onValidate (may throw; the value is then undone), calculated fields, onChange, data links.
class Dataset {
public:
    using Event = std::function<void(Dataset&)>;

    explicit Dataset(const QString& name = {});
    virtual ~Dataset();
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    QString name;

    DatasetState state() const { return state_; }
    bool active() const { return state_ != DatasetState::Inactive; }
    // The current record is being changed (Edit or Insert).
    bool editing() const { return state_ == DatasetState::Edit || state_ == DatasetState::Insert; }
    void setActive(bool on) { on ? open() : close(); }
    void open();
    void close();
    virtual void refresh(); // reads the records again, keeping the current position where possible

    void first();
    void next();
    void prior();
    void last();
    int moveBy(int distance);
    bool eof() const;
    bool bof() const;
    int recNo() const; // 1-based, 0 when empty
    void setRecNo(int recNo);
    int recordCount() const; // reads every remaining row first
    bool isEmpty() const;

    // Fetch on demand: an open dataset holds the rows read so far; navigation, recordCount, locate and
    // lookups read more as they need them.
    bool allFetched() const { return fetchDone_; }
    int fetchedCount() const { return active() ? int(view_.size()) : 0; } // records shown so far
    int fetchMore(int rows); // reads up to `rows` more rows; returns the records the view gained
    void fetchAll();

    int fieldCount() const { return int(fieldPtrs_.size()); }
    Field& field(int index) const { return *fieldPtrs_.at(index); }
    Field& fieldByName(const QString& name) const; // throws DatabaseError naming the field
    Field* findField(const QString& name) const;   // case-insensitive; nullptr when absent
    const std::vector<Field*>& fields() const { return fieldPtrs_; }
    QVariant fieldValue(const QString& name) const { return fieldByName(name).value(); }
    // Fields defined before open (calculated and lookup fields, memory tables' columns).
    Field& addField(const QString& name, FieldType type, int size = 0, FieldKind kind = FieldKind::Data);
    void clearFieldDefs();
    // Value of a field in the record at a position (1-based, as recNo), without moving; for grids.
    QVariant valueAt(int recNo, int fieldIndex) const;
    UpdateStatus updateStatusAt(int recNo) const;

    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    // Back to browse state: a changed record is posted, an unchanged edit cancelled.
    void checkBrowseMode();
    void del();
    bool modified() const { return modified_; }
    // Runs every data link's updateData (controls write their pending text) without posting.
    void updateRecord();
    // Sets values of the current record in one call (edit/insert state required).
    void setFieldValues(const QStringList& names, const QVariantList& values);
    // The current record takes these values as if it had just been read: new and old values alike, an edit in
    // progress cancelled, a cached change of the record dropped; nothing is written and the fields not named
    // keep their values. A record not stored yet (being inserted, or inserted in the cache) is refused.
    void refreshCurrentRecord(const QStringList& names, const QVariantList& values);

    // Key fields separated by ';'. Moves to the first matching record; false leaves the position.
    bool locate(const QString& keyFields, const QVariant& keyValues, int options = 0);
    // Value(s) of resultFields (';'-separated: a QVariantList) of the first matching record; no move.
    QVariant lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields);

    Bookmark bookmark() const;
    void gotoBookmark(const Bookmark& b); // throws when the record is gone
    bool bookmarkValid(const Bookmark& b) const;

    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disableCount_ > 0; }

    // Cached-update status of the current record.
    virtual UpdateStatus updateStatus() const;

    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event beforeInsert, afterInsert, onNewRecord;
    Event beforeEdit, afterEdit, beforePost, afterPost;
    Event beforeCancel, afterCancel, beforeDelete, afterDelete;
    Event beforeScroll, afterScroll, onCalcFields;
    std::function<void(Dataset&, bool& accept)> onFilterRecord;
    // Records hidden by onFilterRecord while set; a change takes effect at the next move, or at once
    // (going to the first record) through setFiltered.
    bool filtered = false;
    void setFiltered(bool on);

    // Data links (controls, data sources) notified of changes.
    void addDataSource(DataSource* ds);
    void removeDataSource(DataSource* ds);

protected:
    // A record of the dataset. Values come from a row the dataset read (kept in its row store) until the
    // record is written; then `values` holds every field's value.
    struct Record {
        quint64 id = 0;
        int row = -1;                 // row of the store, -1: none
        std::vector<QVariant> values; // by field index; empty: read from the row
        std::vector<QVariant> old;    // before the first cached change (modified and deleted records)
        std::vector<QVariant> calc;   // calculated fields; empty: not computed yet
        UpdateStatus status = UpdateStatus::Unmodified;
        bool skipped = false; // left pending by an update-error handler in the last apply
    };

    // Subclasses fill the records when opened and write them when posted/deleted.
    virtual void doOpen() = 0; // create fields (unless defined) and load records
    virtual void doClose() { }
    // Before a posted record is stored; may throw (the dataset stays in edit/insert state).
    // The default keeps it in memory as unmodified.
    virtual void doPost(Record& rec, bool inserted);
    // Before a record is deleted; a record left with status Deleted stays (hidden), others are dropped.
    virtual void doDelete(Record& rec);
    virtual void doCancel(Record&) { }
    // Throws when the dataset cannot be changed.
    virtual void checkCanModify() const { }

    // Helpers for subclasses.
    Field& defineField(const QString& name, FieldType type, int size, FieldKind kind = FieldKind::Data);
    // Fields for the result's columns (same-named fields are kept), one record per row; the rows are copied
    // into the dataset's row store. `complete`: no more rows will come; otherwise doFetch gives the rest.
    void loadResult(std::shared_ptr<Result> result, bool complete = true);
    // The next rows of the result (every remaining one when `rows` < 0); nullptr or fewer rows than asked
    // when the result is exhausted.
    virtual std::shared_ptr<Result> doFetch(int rows);
    std::vector<Record>& records() { return records_; }
    Record* currentRecord();
    const Record* currentRecord() const;
    Record newRecord() const;
    void materialize(Record& rec) const;
    QVariant recordValue(const Record& rec, const Field& f) const;
    // The records changed: shows them again (filter applied), keeping the position where possible.
    void recordsChanged(bool toFirst);
    // While set, fields read and write this record (applying cached updates).
    void setApplyRecord(Record* rec) { applyRec_ = rec; }
    // Only fields kept out of the cache were changed since edit.
    bool onlyUncachedChanges() const { return anySet_ && !cacheTouched_; }
    bool fieldsDefined() const { return fieldsDefined_; }
    void checkActive() const;
    void notifyDataSetChanged();
    void notifyRecordChanged(Field* f);
    void notifyStateChanged();
    void setState(DatasetState s);

private:
    friend class Field;
    friend class DataSource;
    const Record* activeRecord() const;
    QVariant currentValue(const Field& f) const;
    QVariant currentOldValue(const Field& f) const;
    // The exact decimal of a numeric column in the current record while it is as fetched.
    bool currentDecimal(const Field& f, Decimal& out) const;
    void setCurrentValue(Field& f, const QVariant& v);
    void calcFields(Record& rec) const;
    void rebuildView();
    void syncFilter();
    void reindexFields();
    // Fields for the result's columns (same-named fields kept), then the fields defined before open.
    void makeFields(const Result& r);
    void notifyActive();
    bool matches(const Record& rec, const std::vector<Field*>& keys, const QVariantList& values, int options) const;
    int findRecord(const QString& keyFields, const QVariant& keyValues, int options) const;
    void scrollTo(int pos);
    // Reads rows until the view holds `count` records or the result is exhausted.
    void ensureView(int count) const;
    bool fetchChunk(int rows);
    void beginInsert(bool atEnd);

    DatasetState state_ = DatasetState::Inactive;
    std::vector<std::unique_ptr<Field>> fields_;
    std::vector<Field*> fieldPtrs_;
    QHash<QString, Field*> fieldsByName_;         // case-folded name → first field of that name
    std::vector<std::unique_ptr<Field>> retired_; // fields that left the dataset, kept for holders of pointers
    std::vector<Record> records_;
    std::vector<int> view_;                       // indexes into records_ of the records shown, in order
    RowStore stored_;                             // the rows read, as they arrived
    // the result columns the fields were last made for (name, type, modifier): a statement read again with
    // the same columns keeps its fields as they are
    struct LoadedColumn {
        QByteArray name;
        unsigned oid = 0;
        int modifier = 0;
    };
    std::vector<LoadedColumn> loadedColumns_;
    bool fetchDone_ = true;
    Record editBuffer_;
    int pos_ = -1;       // position in view_, -1 when empty
    int insertPos_ = -1; // view position the inserted record goes to
    int posBeforeInsert_ = -1;
    bool eof_ = true, bof_ = true;
    bool modified_ = false;
    bool anySet_ = false, cacheTouched_ = false;
    bool fieldsDefined_ = false;
    bool viewFiltered_ = false;
    bool hasCalc_ = false;
    int disableCount_ = 0;
    DatasetState stateWhenDisabled_ = DatasetState::Inactive;
    mutable quint64 nextId_ = 1;
    mutable const Record* readTarget_ = nullptr; // record read while calculating or filtering
    Record* applyRec_ = nullptr;
    std::vector<DataSource*> sources_;
};

} // namespace db
