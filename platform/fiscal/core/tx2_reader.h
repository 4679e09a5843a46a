#pragma once
#include <QString>
#include <QStringList>
#include <vector>

namespace fiscal {

// TX2 text read into groups. Group words ("incluirX" opens X, "salvarX" closes it) and field names are
// matched without regard to case; a field line splits at its first "=".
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
    std::vector<Tx2Field> settings; // field lines outside any group ("Formato=tx2")
    std::vector<Tx2Group> groups;
};

// Throws FiscalError naming the line for a line that is neither field nor group word, a closing word that
// does not match the open group, and a group left open.
Tx2Text readTx2(const QString& text);

bool sameName(const QString& a, const QString& b);
// Lines split at CR LF, CR or LF.
QStringList splitLines(const QString& text);

} // namespace fiscal
