#pragma once
#include <QDateTime>
#include <QString>

namespace db {

// Delphi's FormatDateTime: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz am/pm c, "/" and ":"
// separators, quoted literals; "m" right after an hour is minutes. Portuguese month and day names.
QString formatDateTime(const QString& format, const QDateTime& value);

// formatFloat (declared with Field) lives here too.

} // namespace db
