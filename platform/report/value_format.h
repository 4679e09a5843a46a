#pragma once
#include <QString>
#include <QVariant>

namespace db {
class Field;
}

namespace report {

// Display formats of data texts, in the notation the layouts were written in: numbers as ",0.00",
// "#,##0.00", "0.00;-0.00" (Brazilian separators), dates and times as "dd/mm/yyyy hh:nn:ss".
class ValueFormat {
public:
    // value shown with format; an empty format gives the plain text of the value, a null value "".
    static QString format(const QVariant& value, const QString& format);
    // A field shown with format, or with the field's own display text when format is empty.
    static QString fieldText(const db::Field& field, const QString& format);
    // Date/time with a Delphi-style format ("dd/mm/yyyy", "hh:nn", "dd 'de' mmmm 'de' yyyy").
    static QString formatDateTime(const QDateTime& dt, const QString& format);
};

} // namespace report
