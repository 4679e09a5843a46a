#pragma once
// What the window's provider files share about its queries: a column of the current row, and a query opened
// for the window's company and shipment.
#include "platform/db/field.h"
#include "platform/db/query.h"

namespace integrations::monitoramento {

// Empty when the query is closed or has no row.
inline QString campo(db::Query& q, const char* coluna)
{
    return q.active() && !q.isEmpty() ? q.fieldByName(QLatin1String(coluna)).asString() : QString();
}

inline void abrir(db::Query& q, int empresa, double romaneio)
{
    q.close();
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(empresa);
    q.paramByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).setAsInteger(qint64(romaneio));
    q.open();
}

} // namespace integrations::monitoramento
