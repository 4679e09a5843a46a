#pragma once
#include "platform/db/types.h"
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

// Brazilian format settings of the process: "." groups thousands, "," separates decimals, dates "dd/mm/yyyy".
inline constexpr QChar kDecimalSeparator = u',';
inline constexpr QChar kThousandSeparator = u'.';

// Delphi's FloatToStr: up to 15 significant digits, decimal comma, no grouping ("1234,5").
QString floatToString(double v);
// Number typed by a user or read from a text: "1234,5", "1.234,50" (decimal comma) or "1234.5".
bool parseNumber(const QString& text, double& out);
bool parseInteger(const QString& text, qint64& out);
// "dd/mm/yyyy", with " hh:nn:ss" when the time is not midnight.
QString dateTimeToString(const QDateTime& v);
// "dd/mm/yyyy[ hh:nn[:ss]]" or ISO "yyyy-mm-dd[ hh:mm[:ss[.zzz]]]"; invalid when neither.
QDateTime parseDateTime(const QString& text);

// Canonical value of a field type: QString, qint64, double, bool, QDate, QDateTime, QTime or QByteArray
// (a db::Decimal stays one for a numeric field); an empty text and an invalid variant give the null
// (invalid) variant. Throws DatabaseError naming the
// field when the value cannot be read as that type.
QVariant toFieldType(const QVariant& v, FieldType type, const QString& fieldName);
// Text of a value as a field shows it (asString): numbers with decimal comma, dates "dd/mm/yyyy".
QString variantToText(const QVariant& v);

} // namespace db
