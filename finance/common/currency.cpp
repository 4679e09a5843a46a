/*
 * Reads the value of an index for the current date and the symbol that goes with it, both from the
 * database.
 */
#include "finance/common/currency.h"
#include "frame/routines/database_routines.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/types.h"

namespace finance {

db::Decimal ValorIndiceHoje(const QVariant& indice)
{
    db::Query q(QStringLiteral("Q_ValorIndiceHoje"));
    q.setSql(QStringList{
        QStringLiteral("SELECT TALMO_FIN.VALOR_INDICE(:CODIGO_INDICE, CAST(CURRENT_DATE AS TIMESTAMP)) VALOR")});
    q.paramByName(QStringLiteral("CODIGO_INDICE")).setValue(indice.toLongLong());
    q.open();
    // No row gives the neutral factor 1, while a row with a null value gives 0, so callers can
    // tell a missing rate by the zero.
    if (q.isEmpty())
        return db::Decimal(1);
    if (q.field(0).isNull())
        return db::Decimal(0);
    return q.field(0).asDecimal();
}

QString CifraIndice(const QVariant& indice)
{
    // Without an index the symbol is empty and no look-up is made.
    if (db::isNull(indice) || indice.toString().isEmpty())
        return {};
    return frame::BuscaValorCampo(QStringLiteral("TALMO_FIN.INDICE"), QStringLiteral("CIFRA"),
                                  QStringLiteral("CODIGO_INDICE"), QString(), indice)
        .toString();
}

} // namespace finance
