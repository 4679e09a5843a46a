#include "edoc/conexao/conexao_pdv.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include <memory>

namespace edoc {

db::Database& conexaoPDV()
{
    static std::unique_ptr<db::Database> own;
    db::Database* database = db::Database::find(kConexaoPDV);
    if (!database) {
        own = std::make_unique<db::Database>(kConexaoPDV);
        database = own.get();
        // As the library's connection sets itself up, without choosing a company: the point of sale's
        // statements name theirs.
        database->afterConnect = [](db::Database& d) {
            db::Query q(QString(), d.databaseName());
            q.setSql(QStringLiteral("SET ROLE talmo_user"));
            q.execSql();
            q.setSql(QStringLiteral("CALL talmo.set_nls_parameters()"));
            q.execSql();
        };
    }
    if (!database->connected()) {
        database->setParams(db::Database::byName(QStringLiteral("Data_Base")).params());
        database->open();
    }
    return *database;
}

} // namespace edoc
