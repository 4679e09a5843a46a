/*
 * Writes a table as a binary .xls workbook with one sheet. XlsWriter::write checks the size
 * limits, Biff::build makes the workbook stream, and compoundFile wraps that stream in the sector
 * container that is saved. Inside Biff the cells are built first, because xfFor and stringIndex
 * collect the formats, cell records and texts that globals and sharedStrings write out afterwards,
 * although the globals stand ahead of the sheet in the stream. What a Biff object has collected is
 * not reset, so each write uses a new one.
 */
#include "platform/sys/xls_writer.h"
#include "platform/sys/sheet_table.h"
#include "platform/sys/system_error.h"
#include <QByteArray>
#include <QHash>
#include <QSaveFile>
#include <algorithm>
#include <cstring>

namespace sys {

namespace {

constexpr int maxRows = 65536;
constexpr int maxColumns = 256;
constexpr int maxText = 32767;
// The most data one record may carry, not counting its four header bytes; longer data goes on in
// CONTINUE records.
constexpr int maxRecordData = 8224;

// The highest 32-bit values are marks in the sector tables and never real sector numbers.
constexpr quint32 endOfChain = 0xFFFFFFFE;
constexpr quint32 freeSector = 0xFFFFFFFF;
constexpr quint32 fatSector = 0xFFFFFFFD;
constexpr quint32 difatSector = 0xFFFFFFFC;
constexpr quint32 noStream = 0xFFFFFFFF;
constexpr int sectorSize = 512;

// The file stores the low byte first whatever the machine's own order: 0x0809 goes out as 09 08.
void put16(QByteArray& b, quint16 v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

void put32(QByteArray& b, quint32 v)
{
    put16(b, quint16(v & 0xFFFF));
    put16(b, quint16(v >> 16));
}

void putDouble(QByteArray& b, double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    put32(b, quint32(bits & 0xFFFFFFFF));
    put32(b, quint32(bits >> 32));
}

// Writes neither a length nor a terminator. The caller stores the count in UTF-16 units, so a
// surrogate pair counts as two, as in QString::size().
void putUtf16(QByteArray& b, const QString& s)
{
    for (QChar c : s)
        put16(b, c.unicode());
}

// The length field has 16 bits and data must stay within maxRecordData; sharedStrings is the one
// place that splits what it writes.
void record(QByteArray& stream, quint16 type, const QByteArray& data)
{
    put16(stream, type);
    put16(stream, quint16(data.size()));
    stream.append(data);
}

// BIFF8 workbook stream: globals, then the one sheet.
class Biff {
public:
    QByteArray build(const SheetTable& table);

private:
    quint16 xfFor(const QString& numberFormat, bool bold);
    quint32 stringIndex(const QString& text);
    QByteArray globals(quint32 sheetOffset, const QString& sheetName) const;
    QByteArray sharedStrings(quint32 streamOffset) const;

    // The hash finds the id of a known format and the vector keeps the order in which globals
    // writes them, so both must grow together. The same holds for xfIds_ with xfs_ and stringIds_
    // with strings_.
    QHash<QString, quint16> formatIds_;
    std::vector<QString> formats_;
    struct Xf {
        quint16 font;
        quint16 format;
    };
    std::vector<Xf> xfs_;
    QHash<QString, quint16> xfIds_;
    QHash<QString, quint32> stringIds_;
    std::vector<QString> strings_;
    quint32 stringUses_ = 0;
};

constexpr quint16 firstCellXf = 16; // 15 style records and the default cell record come first
constexpr quint16 boldFont = 5;     // font index 4 does not exist in the format

quint16 Biff::xfFor(const QString& numberFormat, bool bold)
{
    quint16 format = 0;
    if (!numberFormat.isEmpty()) {
        auto it = formatIds_.find(numberFormat);
        if (it == formatIds_.end()) {
            // A file's own formats are numbered from 164: the first is 164, the second 165.
            // globals works out the same ids again from the positions in formats_.
            it = formatIds_.insert(numberFormat, quint16(164 + formats_.size()));
            formats_.push_back(numberFormat);
        }
        format = *it;
    }
    // Plain text in the General format needs no record of its own: 15 is the default cell record.
    if (format == 0 && !bold)
        return 15;
    // One record serves all cells with the same format and weight: format 164 has the key "164b"
    // in bold and "164n" otherwise.
    const QString key = QString::number(format) + (bold ? u'b' : u'n');
    auto it = xfIds_.find(key);
    if (it != xfIds_.end())
        return *it;
    xfs_.push_back({bold ? boldFont : quint16(0), format});
    const quint16 id = quint16(firstCellXf + xfs_.size() - 1);
    xfIds_.insert(key, id);
    return id;
}

// Counts every use but stores each text once: A, B, A give the indexes 0, 1, 0 with three uses and
// two texts.
quint32 Biff::stringIndex(const QString& text)
{
    ++stringUses_;
    auto it = stringIds_.find(text);
    if (it != stringIds_.end())
        return *it;
    const quint32 id = quint32(strings_.size());
    strings_.push_back(text);
    stringIds_.insert(text, id);
    return id;
}

QByteArray fontRecord(bool bold)
{
    QByteArray d;
    put16(d, 200);          // 10 points
    put16(d, bold ? 1 : 0); // older readers take bold from here, newer from the weight
    put16(d, 0x7FFF);       // automatic colour
    put16(d, bold ? 700 : 400);
    put16(d, 0);       // no super/subscript
    d.append(char(0)); // no underline
    d.append(char(0)); // family
    d.append(char(0)); // character set
    d.append(char(0));
    const QString name = QStringLiteral("Arial");
    d.append(char(name.size()));
    d.append(char(1)); // UTF-16 characters
    putUtf16(d, name);
    return d;
}

QByteArray xfRecord(quint16 font, quint16 format, bool style)
{
    QByteArray d;
    put16(d, font);
    put16(d, format);
    put16(d, style ? 0xFFF5 : 0x0001); // style: locked, style flag, no parent; cell: locked, parent 0
    d.append(char(0x20));              // bottom aligned
    d.append(char(0));
    d.append(char(0));
    d.append(char(style ? 0xF4 : (format || font ? 0x0C : 0)));
    put32(d, 0);
    put32(d, 0);
    put16(d, 0x20C0); // default pattern colours
    return d;
}

QByteArray Biff::sharedStrings(quint32 streamOffset) const
{
    // The table of texts, split over CONTINUE records (a text split across records repeats its flags),
    // then the index of every bucket's first text (EXTSST).
    const quint16 perBucket = quint16(std::max<size_t>(8, (strings_.size() + 127) / 128));
    // The bucket size keeps the index to at most 128 entries, well inside one record: 10000 texts
    // make buckets of 79, 127 in all.
    QByteArray index;
    put16(index, perBucket);
    QByteArray out;
    QByteArray current;
    put32(current, stringUses_);
    put32(current, quint32(strings_.size()));
    bool first = true;
    // Ends the record being filled: the first goes out as the text table itself, later ones as
    // CONTINUE.
    auto flush = [&] {
        record(out, first ? 0x00FC : 0x003C, current);
        first = false;
        current.clear();
    };
    for (size_t n = 0; n < strings_.size(); ++n) {
        const QString& s = strings_[n];
        // A text's three leading bytes and its first character must share a record, so five bytes
        // have to be free.
        if (current.size() + 3 + 2 > maxRecordData)
            flush();
        if (n % perBucket == 0) {
            // The text's position in the whole stream, then within its record; the 4 is the header
            // that flush will put before current. The first text follows two 32-bit counts, so it
            // lies 12 bytes into its record. This must come after the flush above, which changes
            // both positions.
            put32(index, streamOffset + quint32(out.size() + 4 + current.size()));
            put16(index, quint16(4 + current.size()));
            put16(index, 0);
        }
        put16(current, quint16(s.size()));
        current.append(char(1));
        int i = 0;
        while (i < s.size()) {
            // A text of 5000 characters at the head of the table finds 11 bytes used and room for
            // 4106; the other 894 go into the next record.
            const int room = (maxRecordData - current.size()) / 2;
            if (room <= 0) {
                flush();
                current.append(char(1));
                continue;
            }
            const int take = std::min(room, int(s.size()) - i);
            putUtf16(current, s.mid(i, take));
            i += take;
        }
    }
    flush();
    record(out, 0x00FF, index);
    return out;
}

// build calls this twice, so it must not change what was collected. Fonts and XF records are
// referred to by position, so their number and order here must agree with xfFor.
QByteArray Biff::globals(quint32 sheetOffset, const QString& sheetName) const
{
    QByteArray g;
    QByteArray d;
    put16(d, 0x0600);
    put16(d, 0x0005);
    put16(d, 0x0DBB);
    put16(d, 0x07CC);
    put32(d, 0);
    put32(d, 0x06);
    record(g, 0x0809, d); // BOF, workbook globals

    d.clear();
    put16(d, 1200);
    record(g, 0x0042, d); // CODEPAGE: UTF-16

    d.clear();
    put16(d, 0);
    put16(d, 0);
    put16(d, 0x3A5C);
    put16(d, 0x23BE);
    put16(d, 0x0038);
    put16(d, 0);
    put16(d, 0);
    put16(d, 1);
    put16(d, 0x0258);
    record(g, 0x003D, d); // WINDOW1

    for (int i = 0; i < 4; ++i)
        record(g, 0x0031, fontRecord(false)); // FONT 0-3
    record(g, 0x0031, fontRecord(true));      // FONT 5

    for (size_t i = 0; i < formats_.size(); ++i) {
        d.clear();
        put16(d, quint16(164 + i));
        put16(d, quint16(formats_[i].size()));
        d.append(char(1));
        putUtf16(d, formats_[i]);
        record(g, 0x041E, d); // FORMAT
    }

    // Cells name their XF record by its place in this list: 0 to 14 are styles, 15 is the default
    // and 16 onwards are those of xfs_. One record more or less before xfs_ would give cells the
    // wrong format.
    for (int i = 0; i < 15; ++i)
        record(g, 0x00E0, xfRecord(0, 0, true)); // style XF
    record(g, 0x00E0, xfRecord(0, 0, false));    // default cell XF
    for (const Xf& xf : xfs_)
        record(g, 0x00E0, xfRecord(xf.font, xf.format, false));

    d.clear();
    put16(d, 0x8000);
    d.append(char(0));
    d.append(char(0xFF));
    record(g, 0x0293, d); // STYLE: Normal

    d.clear();
    put32(d, sheetOffset);
    d.append(char(0));
    d.append(char(0));
    // The length has one byte, which the limit of 31 characters in spreadsheetSheetName respects.
    d.append(char(sheetName.size()));
    d.append(char(1));
    putUtf16(d, sheetName);
    record(g, 0x0085, d); // BOUNDSHEET

    // The globals open the stream, so the size so far is also the position of the text table that
    // its index needs.
    if (!strings_.empty())
        g.append(sharedStrings(quint32(g.size())));
    record(g, 0x000A, {}); // EOF
    return g;
}

QByteArray Biff::build(const SheetTable& table)
{
    const int columns = int(table.columns.size());
    // Row 0 holds the captions, so the data starts at row 1 and rows is one more than the number
    // of data rows.
    const int rows = int(table.rows.size()) + 1;
    QByteArray cells;
    std::vector<int> widths(size_t(columns), 8);

    // The cell holds only an index into the shared texts. Text beyond maxText characters is cut
    // before it is looked up, so the table never holds a longer one.
    auto label = [&](int row, int col, quint16 xf, const QString& text) {
        QByteArray d;
        put16(d, quint16(row));
        put16(d, quint16(col));
        put16(d, xf);
        put32(d, stringIndex(text.left(maxText)));
        record(cells, 0x00FD, d); // LABELSST
    };
    for (int c = 0; c < columns; ++c) {
        if (!table.columns[size_t(c)].caption.isEmpty())
            label(0, c, xfFor({}, true), table.columns[size_t(c)].caption);
        widths[size_t(c)] = std::max(widths[size_t(c)], int(table.columns[size_t(c)].caption.size()));
    }
    for (int r = 1; r < rows; ++r) {
        const QVariantList& row = table.rows[size_t(r - 1)];
        // A row shorter than the columns leaves its last cells out; values beyond the last column
        // are ignored.
        for (int c = 0; c < columns && c < row.size(); ++c) {
            const SheetCell cell = sheetCell(row[c], table.columns[size_t(c)].displayFormat);
            QByteArray d;
            switch (cell.kind) {
            case CellKind::Empty: break;
            case CellKind::Number:
            case CellKind::Date:
                put16(d, quint16(r));
                put16(d, quint16(c));
                put16(d, xfFor(cell.numberFormat, false));
                putDouble(d, cell.number);
                record(cells, 0x0203, d); // NUMBER
                // The length of the formatted number is not known here, so numbers and dates get a
                // fixed least width of 12.
                widths[size_t(c)] = std::max(widths[size_t(c)], 12);
                break;
            case CellKind::Boolean:
                put16(d, quint16(r));
                put16(d, quint16(c));
                put16(d, 15);
                d.append(char(cell.number != 0 ? 1 : 0));
                // The second byte tells a truth value (0) from an error code.
                d.append(char(0));
                record(cells, 0x0205, d); // BOOLERR
                break;
            case CellKind::Text:
                label(r, c, 15, cell.text);
                widths[size_t(c)] = std::max(widths[size_t(c)], int(cell.text.size()));
                break;
            }
        }
    }

    QByteArray sheet;
    QByteArray d;
    put16(d, 0x0600);
    put16(d, 0x0010);
    put16(d, 0x0DBB);
    put16(d, 0x07CC);
    put32(d, 0);
    put32(d, 0x06);
    record(sheet, 0x0809, d); // BOF, worksheet
    for (int c = 0; c < columns; ++c) {
        d.clear();
        put16(d, quint16(c));
        put16(d, quint16(c));
        // The width is in 1/256 of a character. The cap of 60 keeps it in 16 bits: (60 + 2) * 256
        // is 15872.
        put16(d, quint16((std::min(widths[size_t(c)], 60) + 2) * 256));
        put16(d, 15);
        put16(d, 0);
        put16(d, 0);
        record(sheet, 0x007D, d); // COLINFO
    }
    d.clear();
    put32(d, 0);
    // The ends of the used range are one past the last row and column, so the counts fit as they
    // are.
    put32(d, quint32(rows));
    put16(d, 0);
    put16(d, quint16(columns));
    put16(d, 0);
    record(sheet, 0x0200, d); // DIMENSIONS
    sheet.append(cells);
    d.clear();
    put16(d, 0x06B6);
    put16(d, 0);
    put16(d, 0);
    put16(d, 0x0040);
    put16(d, 0);
    put16(d, 0);
    put16(d, 0);
    put32(d, 0);
    record(sheet, 0x023E, d);  // WINDOW2
    record(sheet, 0x000A, {}); // EOF

    QString name = spreadsheetSheetName(table.sheetName);
    if (name.isEmpty())
        name = QStringLiteral("Sheet1");
    // The sheet begins right after the globals, but its position is written inside them. A first
    // pass with 0 measures them and the second writes the real offset.
    const quint32 offset = quint32(globals(0, name).size()); // the offset does not change the size
    return globals(offset, name) + sheet;
}

// The compound file holding one stream named "Workbook": stream sectors, directory, FAT, DIFAT.
QByteArray compoundFile(QByteArray stream)
{
    // Streams under 4096 bytes would have to live in a mini stream, so a short one is filled up
    // with zeros.
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0')); // larger streams need no mini stream
    // Taken before the padding to whole sectors: 5000 bytes are recorded as 5000 but take up 10
    // sectors, or 5120 bytes.
    const quint32 streamSize = quint32(stream.size());
    stream.append(QByteArray((sectorSize - stream.size() % sectorSize) % sectorSize, '\0'));
    const quint32 streamSectors = quint32(stream.size() / sectorSize);

    quint32 fatSectors = 1;
    quint32 difatSectors = 0;
    // The FAT has one entry per sector, 128 to a sector, and must cover its own sectors too, so
    // the counts are worked out again until they hold still. With 127 stream sectors one FAT
    // sector leads to 129 entries, hence two; 130 entries still fit in two. Beyond the 109 FAT
    // sectors listed in the header, each DIFAT sector lists 127 more.
    for (;;) {
        const quint32 needed = streamSectors + 1 + fatSectors + difatSectors;
        const quint32 fat = (needed + 127) / 128;
        const quint32 difat = fat > 109 ? (fat - 109 + 126) / 127 : 0;
        if (fat == fatSectors && difat == difatSectors)
            break;
        fatSectors = fat;
        difatSectors = difat;
    }
    const quint32 directorySector = streamSectors;
    const quint32 firstFat = directorySector + 1;
    const quint32 firstDifat = firstFat + fatSectors;

    // An entry gives the next sector of its chain, and the last one ends it. Entries past the used
    // sectors stay free.
    std::vector<quint32> fat(size_t(fatSectors) * 128, freeSector);
    for (quint32 i = 0; i < streamSectors; ++i)
        fat[i] = i + 1 < streamSectors ? i + 1 : endOfChain;
    fat[directorySector] = endOfChain;
    for (quint32 i = 0; i < fatSectors; ++i)
        fat[firstFat + i] = fatSector;
    for (quint32 i = 0; i < difatSectors; ++i)
        fat[firstDifat + i] = difatSector;

    // The header must fill exactly 512 bytes, 76 of fields and 109 FAT positions, because sector 0
    // starts right behind it.
    QByteArray header;
    header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(QByteArray(16, '\0'));
    put16(header, 0x003E);
    put16(header, 0x0003);
    put16(header, 0xFFFE);
    put16(header, 9);
    put16(header, 6);
    header.append(QByteArray(6, '\0'));
    put32(header, 0);
    put32(header, fatSectors);
    put32(header, directorySector);
    put32(header, 0);
    put32(header, 4096);
    put32(header, endOfChain);
    put32(header, 0);
    put32(header, difatSectors ? firstDifat : endOfChain);
    put32(header, difatSectors);
    for (quint32 i = 0; i < 109; ++i)
        put32(header, i < fatSectors ? firstFat + i : freeSector);

    // One directory entry of 128 bytes. The name field has 64 bytes, and its stored length counts
    // the closing zero: "Workbook" gives 18.
    auto entry = [](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        putUtf16(e, name);
        e.append(QByteArray(64 - e.size(), '\0'));
        put16(e, quint16(name.isEmpty() ? 0 : (name.size() + 1) * 2));
        e.append(char(type));
        e.append(char(1)); // black
        put32(e, noStream);
        put32(e, noStream);
        put32(e, child);
        e.append(QByteArray(16 + 4 + 16, '\0'));
        put32(e, start);
        put32(e, size);
        put32(e, 0);
        return e;
    };
    QByteArray directory;
    // The root's child is entry 1, the stream. It has no start sector of its own because there is
    // no mini stream, and two blank entries fill the directory's single sector.
    directory += entry(QStringLiteral("Root Entry"), 5, 1, endOfChain, 0);
    directory += entry(QStringLiteral("Workbook"), 2, noStream, 0, streamSize);
    directory += entry({}, 0, noStream, 0, 0);
    directory += entry({}, 0, noStream, 0, 0);

    // The parts must follow in the order of the sector numbers given out above: stream, directory,
    // FAT, DIFAT.
    QByteArray file = header + stream + directory;
    for (quint32 v : fat)
        put32(file, v);
    for (quint32 i = 0; i < difatSectors; ++i) {
        for (quint32 k = 0; k < 127; ++k) {
            // The header has listed the first 109, so the first DIFAT sector begins at 109 and the
            // second at 236. The 128th slot links to the next DIFAT sector.
            const quint32 index = 109 + i * 127 + k;
            put32(file, index < fatSectors ? firstFat + index : freeSector);
        }
        put32(file, i + 1 < difatSectors ? firstDifat + i + 1 : endOfChain);
    }
    return file;
}

} // namespace

void XlsWriter::write(const SheetTable& table, const QString& path)
{
    // The caption row takes one of the 65536, which leaves 65535 for data. Checked before
    // building, as cells store their row and column in 16 bits.
    if (table.rows.size() + 1 > size_t(maxRows) || table.columns.size() > size_t(maxColumns))
        throw SystemError(QStringLiteral("the grid has more rows or columns than an .xls spreadsheet holds"));
    Biff biff;
    const QByteArray file = compoundFile(biff.build(table));
    // QSaveFile writes to a temporary file and puts it in place only at commit, so a failed write
    // leaves an existing spreadsheet as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size() || !out.commit())
        throw SystemError(QStringLiteral("cannot write the spreadsheet %1: %2").arg(path, out.errorString()));
}

} // namespace sys
