/*
 * Asks the database for three flags in one row and turns them into a plain struct.
 */
#include "frame/bases/user_rights.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"

namespace frame {

UserRights readUserRights()
{
    db::Query Q_Direitos(QStringLiteral("Q_Direitos"));
    // NVL turns a null answer into 0, so a right the package leaves undefined counts as allowed.
    // For example, null, 1, 0 forbids only the update.
    Q_Direitos.setSql(db::sqlLines(uR"sql(
        SELECT NVL(pkg_talmo.get_no_insert(),0) NO_INSERT,
               NVL(pkg_talmo.get_no_update(),0) NO_UPDATE,
               NVL(pkg_talmo.get_no_delete(),0) NO_DELETE
          from DUAL
        )sql"));
    Q_Direitos.open();
    UserRights r;
    r.NO_Insert = Q_Direitos.fieldByName(QStringLiteral("NO_INSERT")).asInteger() == 1;
    r.NO_Update = Q_Direitos.fieldByName(QStringLiteral("NO_UPDATE")).asInteger() == 1;
    r.NO_Delete = Q_Direitos.fieldByName(QStringLiteral("NO_DELETE")).asInteger() == 1;
    return r;
}

} // namespace frame
