/*
 * Answers two independent yes/no questions about a commitment by reading the database: whether its
 * group is of a revenue kind, and whether its code is a usable ledger account for a company.
 * Neither shows a message, so the caller words its own refusal.
 */
#include "finance/receivable/empenho_receita.h"
#include "frame/routines/database_routines.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"

namespace finance {

bool EmpenhoDeReceita(const QVariant& codigoEmpenho)
{
    // The table argument carries a whole join, which lets a single-value lookup reach the type
    // held on the group. A null result turns into an empty text and so into false.
    const QString tipo = frame::BuscaValorCampo(QStringLiteral("TALMO_GER.EMPENHO E JOIN TALMO_GER.GRUPO_EMPENHO G"
                                                               " ON G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO"),
                                                QStringLiteral("G.TIPO"), QStringLiteral("E.CODIGO_EMPENHO"), QString(),
                                                codigoEmpenho)
                             .toString();
    return tipo == QLatin1String("R") || tipo == QLatin1String("I");
}

bool ContaContabilDoEmpenhoValida(qint64 codigoEmpenho, qint64 codigoEmpresa)
{
    // The commitment's code itself is matched with the account's CONTA. $2 serves twice, for the
    // company's own accounts and for those of a company that lists it as a branch. POSSUI_FILHOS =
    // 0 leaves only accounts at the lowest level.
    const db::Result r = db::Database::byName(QStringLiteral("Data_Base"))
                             .connection()
                             .exec(QStringLiteral(
                                       "SELECT /*PRG #4049*/ 1\n"
                                       "  FROM TALMO_GER.EMPENHO E\n"
                                       "  JOIN TALMO_FIS.CONTA_CONTABIL CC ON CC.CONTA = E.CODIGO_EMPENHO\n"
                                       " WHERE E.CODIGO_EMPENHO = $1\n"
                                       "   AND E.ATIVO = 1\n"
                                       "   AND E.TIPO_EMPENHO_FINANCEIRO = 1\n"
                                       "   AND (CC.CODIGO_EMPRESA = $2\n"
                                       "        OR CC.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM TALMO_FIS.FILIAL F\n"
                                       "                                  WHERE F.CODIGO_EMPRESA_FILIAL = $2))\n"
                                       "   AND PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0"),
                                   {codigoEmpenho, codigoEmpresa});
    return r.rowCount() > 0;
}

} // namespace finance
