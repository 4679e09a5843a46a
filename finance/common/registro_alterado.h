#pragma once
// A title saved by a modify statement that matches, beside the key, the values read with the row: no row
// touched means another station changed the title meanwhile.
#include "platform/db/errors.h"
#include "platform/db/types.h"
#include "platform/db/update_sql.h"
#include <QString>

namespace finance {

// For a register's update-error hook: a modify that touched no row (the platform reports it without a
// server state) becomes the refusal `texto`; any other error goes on as it is.
inline void RecusaRegistroAlterado(const db::UpdateSql& upd, const db::DatabaseError& e, db::UpdateKind kind,
                                   const QString& texto)
{
    if (kind == db::UpdateKind::Modify && upd.rowsAffected() == 0 && e.sqlState().isEmpty())
        throw db::DatabaseError(texto);
}

} // namespace finance
