#include "cte/record/service_states.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"

namespace cte {

namespace {

QString firstState(const db::Dataset& row, std::initializer_list<const char*> columns)
{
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
    const char* last = emissionFallback ? "EMITENTE_UF" : "CIDADE_INICIO_PRESTACAO_UF";
    return {firstState(row, {"CIDADE_INICIO_PRESTACAO_UF", "EXPEDIDOR_UF", "REMETENTE_UF", last}),
            firstState(row, {"CIDADE_FINAL_PRESTACAO_UF", "RECEBEDOR_UF", "DESTINATARIO_UF",
                             emissionFallback ? "EMITENTE_UF" : "CIDADE_FINAL_PRESTACAO_UF"})};
}

} // namespace cte
