#pragma once
// TX2 document text: the field lines of a tag query's row, and the text handed on.
#include <QString>
#include <QStringList>

namespace db {
class Dataset;
}

namespace edoc {

// Appends "name=value" for every column of the current row but the last (the row's key), in result order,
// under the name the result reports. A NULL column writes nothing; a value's lines are joined (JuntaLinhas)
// and trimmed, so a blank value writes "name=". A number column is written as its digits when integral,
// else with a decimal point and no grouping. The dataset is not moved.
void gerarLinhasTX2(QStringList& lines, const db::Dataset& query);

// The current row framed as a part: "INCLUIRPARTE=" + parte, its field lines, "SALVARPARTE=" + parte.
void gerarParteTX2(QStringList& lines, const QString& parte, const db::Dataset& query);

// The lines as one text, each followed by CR LF.
QString textoTX2(const QStringList& lines);

} // namespace edoc
