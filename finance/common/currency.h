#pragma once
// The currencies (indexes) of the titles: today's value of an index and its symbol.
#include "platform/db/decimal.h"
#include <QString>
#include <QVariant>

namespace finance {

// TALMO_FIN.VALOR_INDICE of the index on the server's date: 1 when the server answers no row, 0 when it
// answers no value (the index has no rate yet).
db::Decimal ValorIndiceHoje(const QVariant& indice);
// CIFRA of the index in TALMO_FIN.INDICE; empty when it has none.
QString CifraIndice(const QVariant& indice);

} // namespace finance
