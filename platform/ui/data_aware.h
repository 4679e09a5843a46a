#pragma once
#include <QString>

class QWidget;

namespace db {
class DataSource;
class Dataset;
class Field;
} // namespace db

namespace ui {

// What every data-aware control has: a data source and a field name. The control follows the data
// source (it implements db::DataLink through this class) and writes its pending text into the field
// on exit and before the dataset posts.
class DataAware {
public:
    DataAware();
    virtual ~DataAware();
    DataAware(const DataAware&) = delete;
    DataAware& operator=(const DataAware&) = delete;

    db::DataSource* dataSource() const { return source_; }
    void setDataSource(db::DataSource* source);
    QString dataField() const { return fieldName_; }
    void setDataField(const QString& fieldName);

    db::Dataset* dataSet() const;
    // The bound field, or nullptr while the dataset is closed or has no such field.
    db::Field* field() const;
    // Whether the dataset is in edit or insert state.
    bool editing() const;
    // Whether the field could be changed now (dataset open, field found and not read-only).
    bool canModify() const;

protected:
    // Puts the dataset in edit state through the data source (auto-edit); false when it cannot be
    // edited. The control's own dataChange is not run meanwhile.
    bool editField();
    // Shows the field again.
    virtual void dataChange() = 0;
    // Writes pending text into the field.
    virtual void updateData() { }
    virtual void stateChange() { }
    // Writes pending text now (the control's exit and the dataset's post).
    void updateRecord() { updateData(); }
    // editField for a user's keystroke, through the dispatcher; a refusal beeps.
    bool editFieldByUser();
    // Writes pending text as the control is left; when the field refuses the value, keepFocus gets the
    // focus back and the error goes on to the caller.
    void updateRecordOnExit(QWidget* keepFocus);

private:
    class Link;
    friend class Link;
    Link* link_;
    db::DataSource* source_ = nullptr;
    QString fieldName_;
    int editingNow_ = 0;
};

} // namespace ui
