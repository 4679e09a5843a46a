#pragma once
#include "platform/db/types.h"

namespace db {

// Type oids of the server's built-in types the layer converts.
namespace pgtype {
inline constexpr unsigned Bool = 16, Bytea = 17, Char = 18, Name = 19, Int8 = 20, Int2 = 21, Int4 = 23, Text = 25,
                          Oid = 26, Float4 = 700, Float8 = 701, Unknown = 705, BpChar = 1042, VarChar = 1043,
                          Date = 1082, Time = 1083, Timestamp = 1114, TimestampTz = 1184, Numeric = 1700;
}

class Decimal;

// A value of a column of that type from the server's text form (not null), as Result::value gives it.
QVariant valueOfServerText(unsigned oid, const char* s, int len);
// The exact decimal of a number column's text; false for other types.
bool decimalOfServerText(unsigned oid, const char* s, int len, Decimal& out);

// The field type a column of that type gets.
FieldType fieldTypeOfOid(unsigned oid);
// The type oid a value of that field type is bound with (0: let the server infer it, as for a literal).
unsigned oidOfFieldType(FieldType type);

} // namespace db
