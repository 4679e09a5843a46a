#pragma once
// TX2 document text of any kind: the field lines of a tag query's row, the text handed on and stored, the
// CSRT hash its responsible-technician group carries, and the progress-log line a builder writes.
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Dataset;
}

namespace edoc {

// Appends "name=value" for every column of the current row but the last (the row's key), in result order,
// under the name the result reports. A NULL column writes nothing; a value's lines are joined (JuntaLinhas)
// and trimmed, so a blank value writes "name=". A number column is written as its digits when integral,
// else with a decimal point and no grouping. The dataset is not moved.
void gerarLinhasTX2(QStringList& lines, const db::Dataset& query);

// The field lines of the current row up to the column named fim (in any letter case; never written), each
// value passed through `valor` before its lines are joined and trimmed. A NULL column writes nothing.
void gerarLinhasTX2Ate(QStringList& lines, const db::Dataset& query, const QString& fim,
                       QString (*valor)(const QString&));

// The current row framed as a part: "INCLUIRPARTE=" + parte, its field lines, "SALVARPARTE=" + parte.
void gerarParteTX2(QStringList& lines, const QString& parte, const db::Dataset& query);

// The lines as one text, each followed by CR LF.
QString textoTX2(const QStringList& lines);

enum class CorLog { Preto, Vermelho };
// A line of the manager's progress log.
using EscreveLog = std::function<void(const QString& linha, CorLog cor)>;

// hashCSRT: Base64 of the SHA-1 of the CSRT followed by the access key.
QString hashCSRT(const QString& csrt, const QString& chave);
// The CSRT of a company: section [CSRT] of the installation's settings file, key the company code; empty
// when not set. A secret: never logged or shown.
QString csrtDaEmpresa(int codigoEmpresa);

// Stores a document's text in the arquivo_tx2 column of its row (table, key column, id). A failure is
// dropped; inside an open transaction it is undone to a savepoint, so the transaction goes on.
void gravarArquivoTX2(const QString& tabela, const QString& chave, qint64 id, const QStringList& lines);

} // namespace edoc
