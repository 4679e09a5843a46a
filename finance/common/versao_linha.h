#pragma once
// The version of a stored row as an editor read it: an md5 of the columns its save writes. The save locks the
// row and reads the version again inside its transaction; another station's change since the read refuses
// the save and nothing is written (the editor keeps the user's values).
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {
class Connection;
}

namespace finance {

struct VersaoLinha {
    QString tabela;      // e.g. "TALMO_FIN.TITULO_RECEBER"
    QString chave;       // its key column
    QStringList colunas; // what the version covers
};

// The version as an SQL expression over the table's columns (qualified by alias when given).
QString expressaoVersao(const VersaoLinha& v, const QString& alias = {});

// The row's version now; empty for a row that is gone. With trava the row is locked first (FOR UPDATE), in
// the caller's transaction.
QString leVersao(db::Connection& con, const VersaoLinha& v, const QVariant& chave, bool trava);

// The columns an UPDATE statement's SET clause writes, one "COLUMN = ..." a line.
QStringList colunasDoUpdate(const QStringList& sql);

} // namespace finance
