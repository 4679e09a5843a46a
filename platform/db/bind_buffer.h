#pragma once
#include "platform/db/types.h"
#include <QByteArray>
#include <QVariant>
#include <vector>

namespace db {

// Positional parameters ready for libpq: type oids, values as C-locale text (bytes in binary), formats.
// Integral numbers go as int8 whatever holds them (integer, double, Decimal), so that the server never casts
// an integer column to compare it; other numbers as numeric. Dates go as date/timestamp, booleans as bool,
// bytes as bytea; texts go untyped, so that the server reads them as it reads a literal; an empty text and
// a null are NULL.
class BindBuffer {
public:
    void reserve(int n);
    void clear();
    // Appends a value; `type` (when not Unknown) converts it first and fixes the oid even for a null.
    void add(const QVariant& value, FieldType type = FieldType::Unknown);
    // Appends a value with an explicit type oid (stored procedure arguments).
    void addWithOid(const QVariant& value, unsigned oid);

    int count() const { return int(types_.size()); }
    const unsigned* types() const { return types_.data(); }
    const char* const* values() const;
    const int* lengths() const { return lengths_.data(); }
    const int* formats() const { return formats_.data(); }

private:
    void push(unsigned oid, QByteArray data, bool isNull, int format);
    std::vector<unsigned> types_;
    std::vector<QByteArray> data_;
    std::vector<char> null_;
    std::vector<int> lengths_;
    std::vector<int> formats_;
    mutable std::vector<const char*> pointers_;
};

} // namespace db
