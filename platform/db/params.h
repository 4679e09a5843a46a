#pragma once
#include "platform/db/types.h"
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <vector>

namespace db {

// A parameter of a query or stored procedure.
class Param {
public:
    Param() = default;
    Param(const QString& name, ParamType pt = ParamType::Input)
        : name(name)
        , paramType(pt)
    {
    }

    QString name;
    ParamType paramType = ParamType::Input;
    FieldType dataType = FieldType::Unknown; // set by the typed setters; Unknown: from the value
    bool bound = false;                      // a value was assigned

    QVariant value() const { return value_; }
    void setValue(const QVariant& v);
    void clear() { setValue(QVariant()); }
    bool isNull() const { return db::isNull(value_); }
    void setAsString(const QString& s);
    void setAsInteger(qint64 v);
    void setAsFloat(double v);
    void setAsDateTime(const QDateTime& v);
    void setAsDate(const QDate& v);
    void setAsBoolean(bool v);
    void setAsBlob(const QByteArray& v);
    QString asString() const;
    qint64 asInteger() const;
    double asFloat() const;
    QDateTime asDateTime() const;
    bool asBoolean() const;

private:
    QVariant value_;
};

// Ordered parameter list: one entry per occurrence in the SQL text.
class Params {
public:
    int count() const { return int(items_.size()); }
    Param& operator[](int i) { return items_.at(i); }
    const Param& operator[](int i) const { return items_.at(i); }
    Param& paramByName(const QString& name); // first of that name (case-insensitive); throws naming it
    Param* findParam(const QString& name);
    // Sets every occurrence of the name.
    void setValue(const QString& name, const QVariant& v);
    void clear() { items_.clear(); }
    void add(const Param& p) { items_.push_back(p); }
    std::vector<Param>& items() { return items_; }
    const std::vector<Param>& items() const { return items_; }
    // Copies values of same-named parameters from another list (BDE keeps them when the SQL changes).
    void assignValues(const Params& other);

private:
    std::vector<Param> items_;
};

// Parameter names of a SQL text in order of appearance, one per occurrence. ":name" is a parameter;
// "::", quoted text ('...', "..."), "--" and "/* */" comments are not. Throws DatabaseError on an
// unterminated quote or comment.
std::vector<QString> parseParams(const QString& sql);
// The SQL text with each parameter replaced by $1, $2, ... in the same order.
QString substituteParams(const QString& sql);

} // namespace db
