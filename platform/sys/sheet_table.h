#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

class QDateTime;

namespace sys {

// One column of a sheet: its caption and the display format of its values (the formats of the
// dataset fields: "#,##0.00", ",0.00", "dd/mm/yyyy hh:nn"; empty: the value as it is).
struct SheetColumn {
    QString caption;
    QString displayFormat;
};

// A plain table to write as a spreadsheet: captions in the first row, then one row per entry of rows,
// each a list of values in column order. Numbers stay numbers, dates and times become dates, booleans
// booleans, an invalid variant an empty cell, anything else text.
struct SheetTable {
    QString sheetName; // empty: the writer's default
    std::vector<SheetColumn> columns;
    std::vector<QVariantList> rows;
};

// How a writer stores one value.
enum class CellKind { Empty, Number, Date, Boolean, Text };

struct SheetCell {
    CellKind kind = CellKind::Empty;
    double number = 0;    // Number, Date (the spreadsheet's day serial), Boolean (0/1)
    QString text;         // Text
    QString numberFormat; // spreadsheet number format for Number and Date; empty: General
};

// The cell for a value of a column with that display format.
SheetCell sheetCell(const QVariant& value, const QString& displayFormat);

// Spreadsheet day serial of a date and time (day 1 = 1900-01-01, with the spreadsheet's 1900 leap day);
// -1 before 1900.
double spreadsheetSerial(const QDateTime& value);
// A field display format written as spreadsheet number formats: for numbers and for dates and times.
QString spreadsheetNumberFormat(const QString& displayFormat);
QString spreadsheetDateFormat(const QString& displayFormat);

// A sheet name the spreadsheet formats accept (at most 31 characters, none of []:*?/\).
QString spreadsheetSheetName(const QString& name);

} // namespace sys
