#include "finance/banks/tipo_codbar.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/types.h"

namespace finance {

qint64 TipoCodBarPadraoBanco(const QVariant& CodigoBanco)
{
    bool ok = false;
    const qint64 banco = CodigoBanco.toLongLong(&ok);
    if (db::isNull(CodigoBanco) || !ok)
        return 0;
    const db::Result r = db::Database::byName(QStringLiteral("Data_Base"))
                             .connection()
                             .exec(QStringLiteral(R"SQL(
SELECT /*PRG #6018 */ TC.ID_TIPO_CODBAR
  FROM TALMO_FIN.TIPO_CODBAR TC
 WHERE TC.CODIGO_BANCO = $1
   AND TC.CODIGO_BARRA_PADRAO = 1
)SQL"),
                                   {banco});
    return r.rowCount() == 0 ? 0 : r.value(0, 0).toLongLong();
}

} // namespace finance
