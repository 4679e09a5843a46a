#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace fiscal {

// TX2 text read into groups. Group words ("incluirX" opens X, "salvarX" closes it) and field names are
// matched without regard to case; a field line splits at its first "=". Names and values are read in place:
// they point into the text the Tx2Text keeps, so a copy of one is valid while a Tx2Text of that text lives
// (a change to one copies it, as with any QString).
struct Tx2Field {
    QString name;
    QString value; // trimmed
    int line = 0;
};

struct Tx2Group {
    QString name; // as written after "incluir" (may be empty: "INCLUIR")
    int line = 0; // of the opening word
    std::vector<Tx2Field> fields;
    std::vector<Tx2Group> groups;
};

struct Tx2Text {
    QString source;                 // the text the names and values point into
    std::vector<Tx2Field> settings; // field lines outside any group ("Formato=tx2")
    std::vector<Tx2Group> groups;
};

// Throws FiscalError naming the line for a line that is neither field nor group word, a closing word that
// does not match the open group, and a group left open.
Tx2Text readTx2(const QString& text);

bool sameName(const QString& a, const QString& b);

// A layout table's names (ASCII, as the table writes them) and what each stands for, found by the exact name
// without a conversion or an allocation; other cases are the table's own concern.
class Tx2NameIndex {
public:
    void add(const char* name, const void* item);
    const void* find(QStringView name) const;

private:
    struct Slot {
        const char* name = nullptr;
        qsizetype size = 0;
        const void* item = nullptr;
    };
    std::vector<Slot> slots_;
    size_t count_ = 0;
};
// Lines split at CR LF, CR or LF.
QStringList splitLines(const QString& text);

} // namespace fiscal
