/*
 * Reads spreadsheet cells back into a ReadSheet so that tests can check what was written. The xlsx
 * path unpacks XML parts with the external unzip program and streams through them; the xls path
 * rebuilds the Workbook stream from the sectors of the compound file and walks its records. Both
 * gather shared strings and formats in lists, let the cells index into them, and key the result in
 * the form cellReference gives.
 */
#include "tests/frame/spreadsheet_reader.h"
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QXmlStreamReader>
#include <cstring>
#include <vector>

namespace tests {

// Column letters count in base 26 without a zero, hence the c - 1 in both the remainder and the
// division. Column 27 starts with c = 28: 27 % 26 = 1 gives B, then c = 27 / 26 = 1 gives A, so
// with row 0 the result is AB1.
QString cellReference(int row, int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar('A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

namespace {

QByteArray zipMember(const QString& path, const QString& member, QString& error)
{
    QProcess unzip;
    unzip.start("unzip", {"-p", path, member});
    // A timeout or a program that cannot start counts as a failure too. The message begins with
    // fixed text and the member's name, so it is not empty even when unzip printed nothing, and
    // readXlsx tests just that.
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0) {
        error = "unzip " + member + ": " + QString::fromLocal8Bit(unzip.readAllStandardError());
        return {};
    }
    return unzip.readAllStandardOutput();
}

// Format ids without a code in the file stay recognisable: 14 gives builtin:14, while 0, General,
// gives an empty string.
QString builtInFormat(int id) { return id == 0 ? QString() : QString("builtin:%1").arg(id); }

} // namespace

ReadSheet readXlsx(const QString& path)
{
    ReadSheet sheet;
    const QByteArray workbook = zipMember(path, "xl/workbook.xml", sheet.error);
    const QByteArray sheetXml = zipMember(path, "xl/worksheets/sheet1.xml", sheet.error);
    const QByteArray stylesXml = zipMember(path, "xl/styles.xml", sheet.error);
    // A workbook without text may lack this part, so its failure is not reported and the string
    // list simply stays empty.
    QString ignored;
    const QByteArray stringsXml = zipMember(path, "xl/sharedStrings.xml", ignored);
    if (!sheet.error.isEmpty())
        return sheet;

    for (QXmlStreamReader x(workbook); !x.atEnd();)
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"sheet" && sheet.name.isEmpty())
            sheet.name = x.attributes().value("name").toString();

    QStringList strings;
    for (QXmlStreamReader x(stringsXml); !x.atEnd();) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"si")
            strings << QString();
        else if (x.isStartElement() && x.name() == u"t")
            strings.last() += x.readElementText();
    }

    QHash<int, QString> formatCodes;
    QList<int> xfFormats;
    // Cells index into cellXfs alone. xf elements also occur in cellStyleXfs, and counting those
    // would shift the style numbers.
    bool inCellXfs = false;
    for (QXmlStreamReader x(stylesXml); !x.atEnd();) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"numFmt")
            formatCodes[x.attributes().value("numFmtId").toInt()] = x.attributes().value("formatCode").toString();
        else if (x.isStartElement() && x.name() == u"cellXfs")
            inCellXfs = true;
        else if (x.isEndElement() && x.name() == u"cellXfs")
            inCellXfs = false;
        else if (inCellXfs && x.isStartElement() && x.name() == u"xf")
            xfFormats << x.attributes().value("numFmtId").toInt();
    }

    for (QXmlStreamReader x(sheetXml); !x.atEnd();) {
        x.readNext();
        if (!x.isStartElement() || x.name() != u"c")
            continue;
        const QString ref = x.attributes().value("r").toString();
        const QString t = x.attributes().value("t").toString();
        const int style = x.attributes().value("s").toInt();
        QString v;
        while (!(x.isEndElement() && x.name() == u"c") && !x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"v")
                v = x.readElementText();
        }
        ReadCell cell;
        if (t == "s") {
            cell.type = 's';
            cell.text = strings.value(v.toInt());
        } else if (t == "b") {
            cell.type = 'b';
            cell.number = v.toDouble();
        } else {
            cell.type = 'n';
            cell.number = v.toDouble();
            const int fmt = xfFormats.value(style);
            cell.format = formatCodes.contains(fmt) ? formatCodes[fmt] : builtInFormat(fmt);
        }
        sheet.cells[ref] = cell;
    }
    return sheet;
}

namespace {

quint16 u16(const QByteArray& b, qsizetype at) { return quint16(uchar(b[at])) | quint16(uchar(b[at + 1])) << 8; }

quint32 u32(const QByteArray& b, qsizetype at) { return quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16; }

QString utf16(const QByteArray& b, qsizetype at, int chars, bool high)
{
    QString s;
    for (int i = 0; i < chars; ++i)
        s += high ? QChar(u16(b, at + 2 * i)) : QChar(uchar(b[at + i]));
    return s;
}

// The "Workbook" stream of a compound file (512-byte sectors, no mini stream needed for it).
QByteArray workbookStream(const QByteArray& file, QString& error)
{
    if (file.size() < 512 || !file.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))) {
        error = "not a compound file";
        return {};
    }
    // The header takes the first 512 bytes, so sector 0 starts at 512 and sector 3 at 2048.
    auto sector = [&](quint32 n) { return file.mid(512 + qsizetype(n) * 512, 512); };
    std::vector<quint32> fatSectors;
    const quint32 fatCount = u32(file, 44);
    for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(u32(file, 76 + 4 * i));
    // The header has room for 109 FAT sector numbers. Further ones sit in a chain of sectors with
    // 127 numbers each and, at byte 508, the number of the next sector.
    for (quint32 d = u32(file, 68); d != 0xFFFFFFFE && fatSectors.size() < fatCount;) {
        const QByteArray s = sector(d);
        for (int i = 0; i < 127 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(u32(s, 4 * i));
        d = u32(s, 508);
    }
    std::vector<quint32> fat;
    for (quint32 f : fatSectors) {
        const QByteArray s = sector(f);
        for (int i = 0; i < 128; ++i)
            fat.push_back(u32(s, 4 * i));
    }
    // fat[n] holds the sector that follows n, with 0xFFFFFFFE as the end. The bounds check of at()
    // throws on a number outside the table.
    auto chain = [&](quint32 start) {
        QByteArray data;
        for (quint32 n = start; n != 0xFFFFFFFE; n = fat.at(n))
            data += sector(n);
        return data;
    };
    const QByteArray directory = chain(u32(file, 48));
    for (qsizetype at = 0; at + 128 <= directory.size(); at += 128) {
        // The name length counts bytes including the closing zero: Workbook has 18, and 18 / 2 - 1
        // = 8 characters.
        const int nameBytes = u16(directory, at + 64);
        if (directory[at + 66] == 2 && utf16(directory, at, nameBytes / 2 - 1, true) == "Workbook")
            return chain(u32(directory, at + 116)).left(u32(directory, at + 120));
    }
    error = "no Workbook stream";
    return {};
}

} // namespace

ReadSheet readXls(const QString& path)
{
    ReadSheet sheet;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        sheet.error = f.errorString();
        return sheet;
    }
    const QByteArray stream = workbookStream(f.readAll(), sheet.error);
    if (!sheet.error.isEmpty())
        return sheet;

    QHash<int, QString> formats;
    QList<int> xfFormats;
    QStringList strings;
    // Shared strings: the SST record and its CONTINUE records read as one run; a text split across
    // records starts again with its flags byte.
    QList<QByteArray> sstParts;
    quint16 previous = 0;
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const quint16 type = u16(stream, at);
        const quint16 size = u16(stream, at + 2);
        const QByteArray d = stream.mid(at + 4, size);
        at += 4 + size;
        if (type == 0x00FC || (type == 0x003C && (previous == 0x00FC || previous == 0x003C)))
            sstParts << d;
        // A CONTINUE record leaves previous as it was, so several in a row still belong to the
        // SST, while one after another kind of record is not collected.
        if (type != 0x003C)
            previous = type;
        switch (type) {
        case 0x0085: sheet.name = utf16(d, 8, uchar(d[6]), d[7] & 1); break;
        case 0x041E: formats[u16(d, 0)] = utf16(d, 5, u16(d, 2), d[4] & 1); break;
        case 0x00E0: xfFormats << u16(d, 2); break;
        case 0x00FD: {
            ReadCell c;
            c.type = 's';
            c.text = QString::number(u32(d, 6)); // resolved below
            sheet.cells[cellReference(u16(d, 0), u16(d, 2))] = c;
            break;
        }
        case 0x0203: {
            ReadCell c;
            c.type = 'n';
            // The value is a double stored as two little-endian halves; memcpy moves the bits over
            // without converting the integer.
            const quint64 bits = quint64(u32(d, 6)) | quint64(u32(d, 10)) << 32;
            std::memcpy(&c.number, &bits, sizeof bits);
            const int fmt = xfFormats.value(u16(d, 4));
            c.format = formats.contains(fmt) ? formats[fmt] : builtInFormat(fmt);
            sheet.cells[cellReference(u16(d, 0), u16(d, 2))] = c;
            break;
        }
        case 0x0205: {
            ReadCell c;
            c.type = 'b';
            c.number = uchar(d[6]);
            sheet.cells[cellReference(u16(d, 0), u16(d, 2))] = c;
            break;
        }
        default: break;
        }
    }
    if (!sstParts.isEmpty()) {
        const quint32 unique = u32(sstParts[0], 4);
        int part = 0;
        qsizetype at = 8;
        for (quint32 i = 0; i < unique; ++i) {
            if (at >= sstParts[part].size()) {
                ++part;
                at = 0;
            }
            const int chars = u16(sstParts[part], at);
            bool high = sstParts[part][at + 2] & 1;
            at += 3;
            QString s;
            while (s.size() < chars) {
                if (at >= sstParts[part].size()) {
                    ++part;
                    high = sstParts[part][0] & 1;
                    at = 1;
                }
                // Takes what the current record still holds. With 10 characters wanted and 4
                // one-byte ones left, n is 4; the next record's flags may then switch to two
                // bytes, and the other 6 take 12 bytes from offset 1.
                const int room = int((sstParts[part].size() - at) / (high ? 2 : 1));
                const int n = std::min(room, chars - int(s.size()));
                s += utf16(sstParts[part], at, n, high);
                at += n * (high ? 2 : 1);
            }
            strings << s;
        }
    }
    // Until here text holds the index as digits. An index outside the list gives an empty text.
    for (ReadCell& c : sheet.cells)
        if (c.type == 's')
            c.text = strings.value(c.text.toInt());
    return sheet;
}

} // namespace tests
