#pragma once
// "The row changed under you", for every editor that saves a row it read: the version of the stored row (an
// md5 of the columns that matter) is taken when the editor reads the row and compared, with the row locked, in
// the save's transaction; another station's change since the read refuses the save with the editor's text and
// nothing is written (the editor keeps the user's values).
#include <QString>
#include <QStringList>
#include "platform/db/types.h"
#include <QVariant>
#include <functional>
#include <map>

namespace db {
class Connection;
class Dataset;
} // namespace db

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

// The rows an editor read, each with its version.
class LinhasLidas {
public:
    LinhasLidas(VersaoLinha versao, QString recusa);

    // Reads the stored row's version and its covered columns in one statement: the dataset's current record
    // takes the stored values of the covered columns it has, so that what the editor shows is what the version
    // covers. False (and nothing kept) for a row that is gone.
    bool le(db::Dataset& registro, qint64 chave);

    // In the save's transaction, before the row is written: locks it and refuses (the text given) when its
    // version is not the one read. A row never read here is not compared.
    void confere(db::Connection& con, qint64 chave);

    // After the row was written, in the same transaction: its version now. Until a later save finds it stored
    // (the transaction committed) the version read still counts too (it rolled back).
    void gravada(db::Connection& con, qint64 chave);
    void esquece(qint64 chave) { versoes_.erase(chave); }

    // A register's update handler around the row's statement (escreve): a change compared first, then the
    // version the row has after the insert or change; a deleted row forgotten.
    void aplica(db::Connection& con, db::UpdateKind kind, qint64 chave, const std::function<void()>& escreve);

private:
    struct Versoes {
        QString lida;    // as read, or as a committed save left it
        QString gravada; // as the last save wrote it, its transaction not known to have ended
    };
    VersaoLinha versao_;
    QString recusa_;
    std::map<qint64, Versoes> versoes_;
};

} // namespace finance
