/*
 * Turns a SheetTable into a one-sheet .xlsx file: bold captions on row 0, data from row 1, then
 * the column widths. sheetCell decides what a value becomes, and write stores it as a number,
 * boolean or text while widths gathers the space its column needs. The sheet and the formats
 * belong to the libxlsxwriter workbook, so they can be used only until Workbook::close. That call
 * also puts the file on disk, which is why it comes last.
 */
#include "platform/sys/xlsx_writer.h"
#include "platform/sys/sheet_table.h"
#include "platform/sys/system_error.h"
#include <QFile>
#include <QHash>
#include <algorithm>
#include <xlsxwriter.h>

namespace sys {

namespace {

constexpr int xlsxMaxRows = 1048576;
constexpr int xlsxMaxColumns = 16384;
constexpr int xlsxMaxText = 32767;

// Owns the libxlsxwriter workbook. When an exception leaves write, the destructor closes the book
// and ignores the result.
class Workbook {
public:
    explicit Workbook(const QString& path)
    {
        lxw_workbook_options options{};
        options.use_zip64 = LXW_TRUE;
        book_ = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        if (!book_)
            throw SystemError(QStringLiteral("cannot create the spreadsheet %1").arg(path));
    }
    ~Workbook()
    {
        if (book_)
            workbook_close(book_);
    }
    lxw_workbook* get() const { return book_; }
    lxw_error close()
    {
        // workbook_close frees the workbook even when it reports an error, so the pointer is
        // cleared at once; otherwise the destructor would close it a second time.
        lxw_error e = workbook_close(book_);
        book_ = nullptr;
        return e;
    }

private:
    lxw_workbook* book_ = nullptr;
};

void check(lxw_error error, const QString& path)
{
    if (error != LXW_NO_ERROR)
        throw SystemError(
            QStringLiteral("cannot write the spreadsheet %1: %2").arg(path, QString::fromUtf8(lxw_strerror(error))));
}

} // namespace

void XlsxWriter::write(const SheetTable& table, const QString& path)
{
    // The added 1 is the caption row: 1048575 data rows still fit, 1048576 do not.
    if (table.rows.size() + 1 > size_t(xlsxMaxRows) || table.columns.size() > size_t(xlsxMaxColumns))
        throw SystemError(QStringLiteral("the grid has more rows or columns than a spreadsheet holds"));

    Workbook book(path);
    const QByteArray name = spreadsheetSheetName(table.sheetName).toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(book.get(), name.isEmpty() ? nullptr : name.constData());
    if (!sheet)
        throw SystemError(QStringLiteral("cannot write the spreadsheet %1").arg(path));

    lxw_format* captionFormat = workbook_add_format(book.get());
    format_set_bold(captionFormat);
    QHash<QString, lxw_format*> formats;
    // Answers one shared format per distinct number format, so a long column of dates adds one
    // format to the workbook and not one per cell. An empty string gives null, the default cell
    // format.
    auto formatFor = [&](const QString& numberFormat) -> lxw_format* {
        if (numberFormat.isEmpty())
            return nullptr;
        auto it = formats.find(numberFormat);
        if (it != formats.end())
            return *it;
        lxw_format* f = workbook_add_format(book.get());
        format_set_num_format(f, numberFormat.toUtf8().constData());
        formats.insert(numberFormat, f);
        return f;
    };

    std::vector<int> widths(table.columns.size(), 8);
    for (size_t c = 0; c < table.columns.size(); ++c) {
        const QString& caption = table.columns[c].caption;
        if (!caption.isEmpty())
            check(worksheet_write_string(sheet, 0, lxw_col_t(c), caption.left(xlsxMaxText).toUtf8().constData(),
                                         captionFormat),
                  path);
        widths[c] = std::max(widths[c], int(caption.size()));
    }
    for (size_t r = 0; r < table.rows.size(); ++r) {
        const QVariantList& row = table.rows[r];
        const lxw_row_t rowIndex = lxw_row_t(r + 1);
        // A row shorter than the column list leaves its last cells blank; values beyond the
        // columns are ignored.
        for (size_t c = 0; c < table.columns.size() && c < size_t(row.size()); ++c) {
            const SheetCell cell = sheetCell(row[int(c)], table.columns[c].displayFormat);
            const lxw_col_t col = lxw_col_t(c);
            switch (cell.kind) {
            case CellKind::Empty: break;
            case CellKind::Number:
                check(worksheet_write_number(sheet, rowIndex, col, cell.number, formatFor(cell.numberFormat)), path);
                widths[c] = std::max(widths[c], 12);
                break;
            // A date is stored as a number and only its format shows it as a date, so the format's
            // length sets the width: dd/mm/yyyy asks for 10.
            case CellKind::Date:
                check(worksheet_write_number(sheet, rowIndex, col, cell.number, formatFor(cell.numberFormat)), path);
                widths[c] = std::max(widths[c], int(cell.numberFormat.size()));
                break;
            case CellKind::Boolean:
                check(worksheet_write_boolean(sheet, rowIndex, col, cell.number != 0, nullptr), path);
                break;
            case CellKind::Text:
                check(
                    worksheet_write_string(sheet, rowIndex, col, cell.text.left(xlsxMaxText).toUtf8().constData(), nullptr),
                    path);
                widths[c] = std::max(widths[c], int(cell.text.size()));
                break;
            }
        }
    }
    // The widths end between 10 and 62: an untouched column gets 8 + 2, one with a text of 300
    // characters 60 + 2.
    for (size_t c = 0; c < widths.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::min(widths[c], 60) + 2, nullptr);
    check(book.close(), path);
}

} // namespace sys
