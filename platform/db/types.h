#pragma once
#include <QString>
#include <QVariant>

namespace db {

enum class FieldType {
    Unknown,
    String,
    FixedChar,
    Integer,
    LargeInt,
    Float,
    Numeric,
    Boolean,
    Date,
    Time,
    DateTime,
    Memo,
    Blob
};
enum class FieldKind { Data, Calculated, Lookup };
enum class DatasetState { Inactive, Browse, Edit, Insert, CalcFields };
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };
enum class UpdateKind { Modify, Insert, Delete };
enum class UpdateAction { Fail, Abort, Skip, Retry, Applied };
enum class ParamType { Unknown, Input, Output, InputOutput, Result };

// Oracle's rule, kept by the layer: a null variant and an empty text are both null.
bool isNull(const QVariant& v);
inline bool isNull(const QString& s) { return s.isEmpty(); }

// Locate options (flags).
enum LocateOption { LocateCaseInsensitive = 1, LocatePartialKey = 2 };

struct Bookmark {
    quint64 id = 0;
    bool valid() const { return id != 0; }
    bool operator==(const Bookmark&) const = default;
};

} // namespace db
