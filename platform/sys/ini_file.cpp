/*
 * Loads an INI file into a list of lines in memory and rewrites the whole file from that list
 * after a change. The constructor parses each row into a Line that keeps the raw text beside the
 * section, key and value found in it. Lookups go through sectionLine, sectionEnd and keyLine,
 * whose results are indexes into lines_ and hold only until a line is inserted or erased. The
 * writers alter lines_ first and then call save, which joins the raw texts using the encoding and
 * line ending noted at load time.
 */
#include "platform/sys/ini_file.h"
#include "platform/sys/system_error.h"
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace sys {

namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString decodeWindows1252(const QByteArray& bytes)
{
    QStringDecoder decoder("windows-1252");
    return decoder.isValid() ? QString(decoder(bytes)) : QString::fromLatin1(bytes);
}

QByteArray encodeWindows1252(const QString& text)
{
    QStringEncoder encoder("windows-1252");
    return encoder.isValid() ? QByteArray(encoder(text)) : text.toLatin1();
}

} // namespace

IniFile::IniFile(const QString& path)
    : path_(path)
{
    QFile file(path);
    // A missing file is no error: the list stays empty, and the first write creates the file as
    // UTF-8 with "\n" line ends.
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.readAll();
    // The byte order mark has to go before the fallback below, where its three bytes would turn
    // into letters ahead of the first "[".
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // One invalid sequence is enough to decode the whole file again, from the original bytes, as
    // Windows-1252. The flag makes save encode the same way.
    if (utf8.hasError()) {
        utf8_ = false;
        text = decodeWindows1252(bytes);
    }
    // A single "\r\n" anywhere makes save end every line with "\r\n".
    crlf_ = text.contains(QLatin1String("\r\n"));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList rows = text.split(u'\n');
    // Text that ends in a line break splits into one extra empty row: "a=1\n" gives "a=1" and "".
    // As save adds a line end after each line, keeping that row would add a blank line to the
    // file.
    if (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    for (const QString& row : rows) {
        Line line;
        line.text = row;
        const QString t = row.trimmed();
        if (t.startsWith(u'[')) {
            // The name is what stands between the brackets, so "[ Main ] x" gives "Main". Without
            // a "]" the rest of the row is the name.
            const int close = t.indexOf(u']');
            line.section = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
            line.header = true;
        } else if (!t.startsWith(u';')) {
            const int eq = t.indexOf(u'=');
            // A row with no "=" or with nothing before it gets no key. It is kept as text for
            // save, and lookups pass over it.
            if (eq > 0) {
                line.key = t.left(eq).trimmed();
                QString value = t.mid(eq + 1).trimmed();
                // The size test stops a lone quote from counting as both ends. Trimming came
                // first, so blanks inside the quotes survive.
                if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
                    && value.back() == value.front())
                    value = value.mid(1, value.size() - 2);
                line.value = value;
            }
        }
        lines_.push_back(line);
    }
}

int IniFile::sectionLine(const QString& section) const
{
    // The first header of that name wins; lookups do not reach the keys of a later section with
    // the same name.
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].header && sameName(lines_[i].section, section))
            return int(i);
    return -1;
}

int IniFile::sectionEnd(int header) const
{
    // The result is one past the section's last line, either the next header or the size of the
    // list, so it also serves as an insert position.
    int i = header + 1;
    while (i < int(lines_.size()) && !lines_[i].header)
        ++i;
    return i;
}

int IniFile::keyLine(const QString& section, const QString& key) const
{
    const int header = sectionLine(section);
    if (header < 0)
        return -1;
    const int end = sectionEnd(header);
    // Blank and comment lines have an empty key, and without the first test a lookup for an empty
    // key would match them.
    for (int i = header + 1; i < end; ++i)
        if (!lines_[i].key.isEmpty() && sameName(lines_[i].key, key))
            return i;
    return -1;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const int i = keyLine(section, key);
    // A key that is present with an empty value gives the empty text, not the default.
    return i < 0 ? defaultValue : lines_[i].value;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const QString text = readString(section, key).trimmed();
    bool ok = false;
    int value = 0;
    // "$1F" and "0x1F" both give 31. A missing key arrives here as empty text, which fails to
    // convert and so gives the default, as does a number outside the range of int.
    if (text.startsWith(u'$'))
        value = text.mid(1).toInt(&ok, 16);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

QStringList IniFile::sections() const
{
    QStringList result;
    for (const Line& line : lines_)
        if (line.header)
            result << line.section;
    return result;
}

QStringList IniFile::sectionLines(const QString& section, bool withValues) const
{
    QStringList result;
    const int header = sectionLine(section);
    if (header < 0)
        return result;
    const int end = sectionEnd(header);
    // Pairs are rebuilt from the parsed parts, so a = "x" comes out as a=x. Repeated keys are
    // listed each time they occur.
    for (int i = header + 1; i < end; ++i)
        if (!lines_[i].key.isEmpty())
            result << (withValues ? lines_[i].key + u'=' + lines_[i].value : lines_[i].key);
    return result;
}

QStringList IniFile::keys(const QString& section) const { return sectionLines(section, false); }

QStringList IniFile::sectionValues(const QString& section) const { return sectionLines(section, true); }

bool IniFile::sectionExists(const QString& section) const { return sectionLine(section) >= 0; }

bool IniFile::valueExists(const QString& section, const QString& key) const { return keyLine(section, key) >= 0; }

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    Line line;
    line.key = key.trimmed();
    line.value = value;
    line.text = line.key + u'=' + value;
    const int existing = keyLine(section, key);
    if (existing >= 0) {
        // The spelling of the key already in the file is kept, whatever case the caller used.
        line.key = lines_[existing].key;
        line.text = line.key + u'=' + value;
        lines_[existing] = line;
    } else {
        int header = sectionLine(section);
        if (header < 0) {
            Line head;
            head.header = true;
            head.section = section;
            head.text = u'[' + section + u']';
            lines_.push_back(head);
            header = int(lines_.size()) - 1;
        }
        // With the header at 0, keys at 1 and 2, a blank line at 3 and the next header at 4, the
        // position moves from 4 to 3, right after the last key.
        int at = sectionEnd(header);
        while (at > header + 1 && lines_[at - 1].text.trimmed().isEmpty())
            --at; // before the blank lines that end the section
        lines_.insert(lines_.begin() + at, line);
    }
    save();
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    const int i = keyLine(section, key);
    if (i < 0)
        return;
    lines_.erase(lines_.begin() + i);
    save();
}

void IniFile::eraseSection(const QString& section)
{
    const int header = sectionLine(section);
    if (header < 0)
        return;
    // Comments and blank lines up to the next header go with the section.
    lines_.erase(lines_.begin() + header, lines_.begin() + sectionEnd(header));
    save();
}

void IniFile::save() const
{
    QString text;
    const QString eol = crlf_ ? QStringLiteral("\r\n") : QStringLiteral("\n");
    for (const Line& line : lines_)
        text += line.text + eol;
    // QSaveFile writes to a temporary file and replaces the real one in commit, so a failed save
    // leaves the old content in place. A write error is remembered and makes commit fail, which is
    // why the result of write needs no test of its own.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        throw SystemError(QStringLiteral("cannot write %1: %2").arg(path_, file.errorString()));
    file.write(utf8_ ? text.toUtf8() : encodeWindows1252(text));
    if (!file.commit())
        throw SystemError(QStringLiteral("cannot write %1: %2").arg(path_, file.errorString()));
}

} // namespace sys
