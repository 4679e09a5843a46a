/*
 * Puts an invoice back to situation 'D' with one bound update, rewording a failure for the user.
 */
#include "edoc/control/nfe_setters.h"
#include "platform/db/query.h"
#include <QString>
#include <stdexcept>

namespace edoc {

void setarSituacaoNFeDigitacao(int id_nota_fiscal)
{
    try {
        db::Query q(QStringLiteral("Q_SetterNFe"));
        q.setSql(QStringLiteral("UPDATE TALMO_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = :ID_NOTA_FISCAL"));
        q.paramByName(QStringLiteral("ID_NOTA_FISCAL")).setAsInteger(id_nota_fiscal);
        // The affected row count is not checked, so an unknown id changes nothing and raises no
        // error.
        q.execSql();
    } catch (const std::exception& e) {
        throw std::runtime_error(
            (QStringLiteral("Problemas ao setar a NFe em digitação\r") + QString::fromUtf8(e.what())).toStdString());
    }
}

} // namespace edoc
