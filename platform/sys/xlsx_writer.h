#pragma once
#include <QString>

namespace sys {

struct SheetTable;

// Writes a table as an Office Open XML workbook (.xlsx) of one sheet with libxlsxwriter.
class XlsxWriter {
public:
    // Replaces the file. Throws SystemError when the table does not fit a sheet or the file cannot be written.
    static void write(const SheetTable& table, const QString& path);
};

} // namespace sys
