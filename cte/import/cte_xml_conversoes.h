#pragma once
// How the texts of an imported CTe XML become column values. A strict mark (N, V, D, DT) raises
// frame::ConversionError naming the text and where it came from; the others never fail.
#include "platform/db/decimal.h"
#include <QDate>
#include <QDateTime>
#include <QString>

namespace cte::conversao {

// N: the text as a number; not a number (an empty text included) raises.
db::Decimal N(const QString& texto, const QString& origem = {});
// N0: the text as a number; 0 when it is not one.
db::Decimal N0(const QString& texto);
// The same with another default: padrao when the text is not a number.
db::Decimal N0(const QString& texto, const db::Decimal& padrao);
// V: a decimal value written with "." (or ","); not a number raises.
db::Decimal V(const QString& texto, const QString& origem = {});
// V0: as V, 0 when not a number or empty.
db::Decimal V0(const QString& texto);
// Tn: the first n characters.
QString T(const QString& texto, int n);
// D: the day of a layout date ("2019-03-05" or "2019-03-05T10:20:30-03:00"); time and zone dropped.
QDate D(const QString& texto, const QString& origem = {});
// DT: date and time of a layout date-time, the zone dropped ("2019-03-05T10:20:30-03:00" is 10:20:30).
QDateTime DT(const QString& texto, const QString& origem = {});
// CEP: "99999-999" for a code of more than 6 characters (its first 8), else the text unchanged.
QString CEP(const QString& texto);

} // namespace cte::conversao
