// Reads back the first sheet of .xlsx and .xls files, as the published layouts describe them.
#pragma once
#include <QMap>
#include <QString>

namespace tests {

struct ReadCell {
    char type = 0;     // 's' text, 'n' number, 'b' boolean
    QString text;      // text of 's'
    double number = 0; // value of 'n' and 'b'
    QString format;    // number format code of 'n' ("" when General)
};

struct ReadSheet {
    QString name;
    QMap<QString, ReadCell> cells; // by reference, "A1"
    QString error;                 // why the file could not be read
};

QString cellReference(int row, int column); // 0-based -> "A1"
ReadSheet readXlsx(const QString& path);
ReadSheet readXls(const QString& path);

} // namespace tests
