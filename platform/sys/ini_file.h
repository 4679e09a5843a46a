#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace sys {

// An INI file read and written as Windows does: sections and keys found without regard to case, the
// first of repeated keys wins, blanks around keys and values dropped, one pair of quotes around a
// value removed, lines starting with ';' are comments. Writing keeps every other line as it was and
// saves at once. Files that are not UTF-8 are read and written as Windows-1252.
class IniFile {
public:
    explicit IniFile(const QString& path);

    const QString& fileName() const { return path_; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // A decimal or "$"/"0x" hexadecimal integer; the default when missing or not a number.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    // An integer that is not 0 is true; the default when missing or not a number.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    QStringList sections() const;
    QStringList keys(const QString& section) const;
    QStringList sectionValues(const QString& section) const; // "key=value" lines
    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;

    // Each change is saved at once; throws SystemError when the file cannot be written.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

private:
    struct Line {
        QString text;
        bool header = false;
        QString section; // name, on a section header line
        QString key;     // set on a key line
        QString value;
    };
    int sectionLine(const QString& section) const;
    int sectionEnd(int header) const;
    int keyLine(const QString& section, const QString& key) const;
    QStringList sectionLines(const QString& section, bool withValues) const;
    void save() const;

    QString path_;
    bool utf8_ = true;
    bool crlf_ = false;
    std::vector<Line> lines_;
};

} // namespace sys
