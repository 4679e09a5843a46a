#pragma once
// The database side of a title's instalments: how the source title's number splits into prefix and
// instalment, and the write of one instalment as a copy of the source.
#include <QDate>
#include <QString>

namespace db {
class Connection;
}

namespace finance {

struct NumeracaoParcela {
    QString prefixo;        // the number before the company's instalment separator
    QString parcela;        // the instalment part as read ("1" when empty)
    QString sufixo;         // what follows a second separator
    int proxima = 1;        // the first new instalment: parcela + 1, or 1 when parcela is no whole number
    double codigoEmpresa = 0;
};

// The source title's number read with its company's separator and format.
NumeracaoParcela numeracaoParcela(db::Connection& c, double sequencialTitulo);

// Serialises the writers of one title number of a company until the caller's transaction ends.
void bloqueiaNumeroTitulo(db::Connection& c, double codigoEmpresa, const QString& numeroTitulo);

// Writes one instalment of the source title in a transaction of its own: false, writing nothing, when the
// company already holds a title of that number with the source's client, species and emission date.
// The new key joins list 33 of TALMO.CLAUSULA_IN.
bool gravaParcela(db::Connection& c, double origem, double novaChave, const QString& numeroTitulo,
                  const QDate& vencimento);

} // namespace finance
