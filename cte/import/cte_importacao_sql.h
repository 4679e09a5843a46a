#pragma once
// What the import's writers share: inserts built from a list of columns and values, and work done in a
// transaction of its own or under a savepoint of the caller's.
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/decimal.h"
#include "platform/db/transaction.h"
#include <QString>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

namespace cte::importacao {

inline QVariant dec(const db::Decimal& d) { return QVariant::fromValue(d); }
// An empty text is null, as the server that kept these rows stored it.
inline QVariant textoOuNulo(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

using Valores = std::vector<std::pair<QString, QVariant>>;
// The SQL expression of a column's value (its parameter is ":" + the column); empty: the plain parameter.
using Expressoes = std::function<QString(const QString& coluna)>;

// One insert of the columns and values given, in that order.
void insere(const QString& tabela, const Valores& valores, const Expressoes& expressoes = {});

// Runs work on "Data_Base" in a transaction of its own, or under a savepoint (an SQL name) of the caller's.
template <class Work>
void numaTransacao(const char* savepoint, Work&& work)
{
    db::Connection& c = db::Database::byName(QStringLiteral("Data_Base")).connection();
    if (c.inTransaction()) {
        db::Savepoint s(c, savepoint);
        work();
        s.release();
    } else {
        db::Transaction t(c);
        work();
        t.commit();
    }
}

} // namespace cte::importacao
