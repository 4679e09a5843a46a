/*
 * Derives the start and end states of a CTe's service from its row, trying columns in a fixed
 * order, and compares both with the emitter's state.
 */
#include "cte/record/service_states.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include <QList>

namespace cte {

namespace {

QString firstState(const db::Dataset& row, QList<const char*> columns, bool emissionFallback)
{
    if (emissionFallback)
        columns << "EMITENTE_UF";
    for (const char* c : columns) {
        const QString uf = row.fieldByName(QLatin1String(c)).asString().trimmed();
        if (!uf.isEmpty())
            return uf;
    }
    return {};
}

} // namespace

ServiceStates serviceStates(const db::Dataset& row, bool emissionFallback)
{
    return {firstState(row, {"CIDADE_INICIO_PRESTACAO_UF", "EXPEDIDOR_UF", "REMETENTE_UF"}, emissionFallback),
            firstState(row, {"CIDADE_FINAL_PRESTACAO_UF", "RECEBEDOR_UF", "DESTINATARIO_UF"}, emissionFallback)};
}

bool whollyOutOfState(const db::Dataset& row)
{
    const QString emissao = row.fieldByName(QStringLiteral("EMITENTE_UF")).asString().trimmed();
    const ServiceStates uf = serviceStates(row, true);
    // Emitter SP, start SP, end RJ gives false; start MG, end RJ gives true. With all the columns
    // blank both sides are empty, so the result is false.
    return emissao != uf.inicio && emissao != uf.fim;
}

} // namespace cte
