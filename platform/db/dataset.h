#pragma once
#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/db/types.h"
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class DataSource;
class DataLink;

// The common base of every dataset: BDE states, navigation, fields, editing and events.
// Events run in BDE's order:
//   open:   beforeOpen, (fields created), afterOpen, afterScroll
//   insert: beforeInsert, beforeScroll, onNewRecord, afterInsert, afterScroll
//   edit:   beforeEdit, afterEdit
//   post:   (data links write pending text), beforePost, (field onValidate of required), afterPost
//   cancel: beforeCancel, afterCancel
//   delete: beforeDelete, afterDelete, afterScroll
//   scroll: beforeScroll, afterScroll (a move in edit/insert state posts first)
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
    void setActive(bool on) { on ? open() : close(); }
    void open();
    void close();
    virtual void refresh();   // close and open, keeping the current record by bookmark where possible

    void first();
    void next();
    void prior();
    void last();
    int moveBy(int distance);
    bool eof() const;
    bool bof() const;
    int recNo() const;             // 1-based, 0 when empty
    void setRecNo(int recNo);
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }

    int fieldCount() const { return int(fields_.size()); }
    Field& field(int index) const { return *fields_.at(index); }
    Field& fieldByName(const QString& name) const;   // throws DatabaseError naming the field
    Field* findField(const QString& name) const;     // case-insensitive; nullptr when absent
    const std::vector<Field*>& fields() const { return fieldPtrs_; }
    QVariant fieldValue(const QString& name) const { return fieldByName(name).value(); }
    // Fields defined before open (calculated and lookup fields, memory tables' columns).
    Field& addField(const QString& name, FieldType type, int size = 0, FieldKind kind = FieldKind::Data);
    void clearFieldDefs();

    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    void del();
    bool modified() const { return modified_; }
    // Runs every data link's updateData (controls write their pending text) without posting.
    void updateRecord();
    // Sets values of the current record in one call (edit/insert state required).
    void setFieldValues(const QStringList& names, const QVariantList& values);

    // Key fields separated by ';'. Moves to the first matching record; false leaves the position.
    bool locate(const QString& keyFields, const QVariant& keyValues, int options = 0);
    // Value(s) of resultFields (';'-separated: a QVariantList) of the first matching record; no move.
    QVariant lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields);

    Bookmark bookmark() const;
    void gotoBookmark(const Bookmark& b);   // throws when the record is gone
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
    bool filtered = false;

    // Data links (controls, data sources) notified of changes.
    void addDataSource(DataSource* ds);
    void removeDataSource(DataSource* ds);

protected:
    // A record of the dataset: values in field order, the values before edit, the update status.
    struct Record {
        quint64 id = 0;
        std::vector<QVariant> values;
        std::vector<QVariant> old;
        UpdateStatus status = UpdateStatus::Unmodified;
    };

    // Subclasses fill the records when opened and write them when posted/deleted.
    virtual void doOpen() = 0;                 // create fields (unless defined) and load records
    virtual void doClose() {}
    virtual void doPost(Record& rec, bool inserted);   // default: keeps the record in memory
    virtual void doDelete(Record& rec);                // default: drops it
    virtual void doCancel(Record&) {}

    // Helpers for subclasses.
    Field& defineField(const QString& name, FieldType type, int size, FieldKind kind = FieldKind::Data);
    std::vector<Record>& records() { return records_; }
    Record* currentRecord();
    const Record* currentRecord() const;
    Record newRecord() const;
    void notifyDataSetChanged();
    void notifyRecordChanged(Field* f);
    void notifyStateChanged();
    void setState(DatasetState s);

private:
    friend class Field;
    friend class DataSource;
    QVariant currentValue(const Field& f) const;
    QVariant currentOldValue(const Field& f) const;
    void setCurrentValue(Field& f, const QVariant& v);
    void calcFields(Record& rec);
    void checkBrowseMove();

    DatasetState state_ = DatasetState::Inactive;
    std::vector<std::unique_ptr<Field>> fields_;
    std::vector<Field*> fieldPtrs_;
    std::vector<Record> records_;
    Record editBuffer_;
    int current_ = -1;       // index into records_, -1 when empty
    int insertAt_ = -1;
    bool eof_ = true, bof_ = true;
    bool modified_ = false;
    bool fieldsDefined_ = false;
    int disableCount_ = 0;
    quint64 nextId_ = 1;
    std::vector<DataSource*> sources_;
};

} // namespace db
