#pragma once
#include "platform/db/types.h"
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

namespace db {

class Dataset;
class Decimal;

// One column of a dataset. Reads and writes go to the dataset's current record buffer.
class Field {
public:
    Field(Dataset* dataset, const QString& name, FieldType type, int size = 0, FieldKind kind = FieldKind::Data);
    virtual ~Field() = default;

    Dataset* dataSet() const { return dataset_; }
    const QString& fieldName() const { return name_; }
    // The column's name as the result reports it: a second column of one name is NAME_1 here and NAME there.
    // The field name for a field that is no result column.
    const QString& resultName() const { return resultName_.isEmpty() ? name_ : resultName_; }
    FieldType dataType() const { return type_; }
    FieldKind fieldKind() const { return kind_; }
    int size() const { return size_; }
    int precision = 0; // numeric precision, 0 when unknown
    int index() const { return index_; }

    // Value of the current record (the new value while editing).
    QVariant value() const;
    void setValue(const QVariant& v); // dataset must be in edit/insert (or calc fields) state
    QVariant oldValue() const;        // value before the edit (as fetched / last applied)
    QVariant newValue() const { return value(); }
    QVariant asVariant() const { return value(); }
    void setAsVariant(const QVariant& v) { setValue(v); }

    QString asString() const; // null gives ""
    qint64 asInteger() const; // null gives 0
    qint64 asLargeInt() const { return asInteger(); }
    double asFloat() const; // null gives 0
    // Exact: a numeric column's value as the server sent it, without passing through a double; null gives 0.
    Decimal asDecimal() const;
    QDateTime asDateTime() const; // null gives an invalid date-time
    QDate asDate() const { return asDateTime().date(); }
    bool asBoolean() const;
    QByteArray asBytes() const;
    void setAsString(const QString& s); // converted to the field's type; empty text is null
    // What a control writes: onSetText when bound, otherwise setAsString.
    void setText(const QString& s);
    void setAsInteger(qint64 v) { setValue(QVariant(v)); }
    void setAsFloat(double v) { setValue(QVariant(v)); }
    void setAsDecimal(const Decimal& v); // a numeric field keeps it exactly
    void setAsDateTime(const QDateTime& v) { setValue(QVariant(v)); }
    void setAsBoolean(bool v);
    bool isNull() const;
    void clear() { setValue(QVariant()); }

    // Text for display with the display format (",0.00", "0.00, ;-0.00", "dd/mm/yyyy") applied.
    QString displayText() const;
    // The display format applied to a value of this field read from another record (no onGetText).
    QString displayTextOf(const QVariant& v) const;
    // Text for editing (no thousands separators; editFormat when set).
    QString text() const;

    QString displayFormat;
    QString editFormat;
    QString editMask;
    QString displayLabel; // empty: the field name
    bool visible = true;
    bool readOnly = false;
    bool required = false;
    // Provider flags used to build update statements.
    bool inUpdate = true;
    bool inWhere = true;
    bool inKey = false;
    // Kept out of the update cache: changing it never makes a record pending.
    bool noCache = false;
    bool blobModified = false;

    // Lookup fields: keyFields of this dataset matched against lookupKeyFields of lookupDataSet.
    QString keyFields;
    Dataset* lookupDataSet = nullptr;
    QString lookupKeyFields;
    QString lookupResultField;

    std::function<void(Field&)> onChange;
    std::function<void(Field&)> onValidate; // may throw to refuse the value
    std::function<void(Field&, QString& text, bool displayText)> onGetText;
    std::function<void(Field&, const QString& text)> onSetText;

    QString displayName() const { return displayLabel.isEmpty() ? name_ : displayLabel; }

private:
    friend class Dataset;
    Dataset* dataset_;
    QString name_;
    FieldType type_;
    int size_;
    FieldKind kind_;
    int index_ = -1;       // position in the dataset's fields; -1 once the field left the dataset
    int srcColumn_ = -1;   // column of the dataset's result, -1: none
    QString resultName_;   // the result's name of that column
    bool defined_ = false; // defined before open (kept across opens)
};

// Formats a number with a Delphi display format (",0.00", "0.00, ;-0.00", "#,##0.00", "000") using the
// Brazilian separators ("." thousands, "," decimals) of the process's format settings.
QString formatFloat(const QString& format, double value);

} // namespace db
