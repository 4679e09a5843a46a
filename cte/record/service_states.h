#pragma once
// The start and end states of a CTe's service, from the row's columns.
#include <QString>

namespace db {
class Dataset;
}

namespace cte {

struct ServiceStates {
    QString inicio;
    QString fim;
};

// Start: CIDADE_INICIO_PRESTACAO_UF, else EXPEDIDOR_UF, else REMETENTE_UF; end: CIDADE_FINAL_PRESTACAO_UF,
// else RECEBEDOR_UF, else DESTINATARIO_UF (the first that is not empty). With emissionFallback, EMITENTE_UF
// comes last for both.
ServiceStates serviceStates(const db::Dataset& row, bool emissionFallback = false);

// The service neither starts nor ends in the emitter's state (EMITENTE_UF), the states taken with the
// emission fallback: a state that is not known counts as the emitter's.
bool whollyOutOfState(const db::Dataset& row);

} // namespace cte
