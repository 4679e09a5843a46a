#pragma once
#include <QString>

namespace sys {

struct SheetTable;

// Writes a table as an old-format spreadsheet (.xls: a BIFF8 workbook of one sheet in a compound
// file). The format holds at most 65536 rows (captions included) and 256 columns.
class XlsWriter {
public:
    // Replaces the file. Throws SystemError when the table does not fit or the file cannot be written.
    static void write(const SheetTable& table, const QString& path);
};

} // namespace sys
