/*
 * Answers questions about an account code as seen by one company. Both queries open through
 * abreConta, which binds the code and the company, and both end their conditions with the same
 * company filter. The check for financial accounts extends the statement that sqlContasFinanceiras
 * builds for selection lists, so a code passes the check under the same conditions that put it in
 * the list.
 */
#include "finance/common/conta_contabil.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/types.h"

namespace finance {

namespace {

// The text starts with AND, so it must follow an existing WHERE, and it ends in a line break so
// that more SQL can be added after it. The company parameter appears twice under one name and is
// set once.
const char* const kFiltroEmpresaConta =
    "   AND (CC.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "        OR CC.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM TALMO_FIS.FILIAL F\n"
    "                                  WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))\n";

QVariant numeroConta(const QVariant& v)
{
    // A missing or blank number becomes a null that still has an integer type. In SQL an equality
    // with null is not true, so such a code or company finds no account.
    if (db::isNull(v) || v.toString().trimmed().isEmpty())
        return QVariant(QMetaType(QMetaType::LongLong));
    return v.toLongLong();
}

void abreConta(db::Query& q, const QString& sql, const QVariant& codigo_empenho, const QVariant& codigo_empresa)
{
    q.setSql(sql);
    // Both parameters are set each time, so a statement passed here has to name both.
    q.params().setValue(QStringLiteral("CODIGO_EMPENHO"), numeroConta(codigo_empenho));
    q.params().setValue(QStringLiteral("CODIGO_EMPRESA"), numeroConta(codigo_empresa));
    q.open();
}

} // namespace

QString sqlContasFinanceiras(const char* marcador, const QString& colunas)
{
    // DISTINCT folds the rows of a code that has several matching accounts. The marker and the
    // columns are placed in the statement as text, so they must be SQL written by the program.
    return QStringLiteral("SELECT ") + QLatin1String(marcador) + QStringLiteral(" DISTINCT ") + colunas
           + QStringLiteral("\n  FROM TALMO_GER.EMPENHO EM\n"
                            "  JOIN TALMO_FIS.CONTA_CONTABIL CC ON CC.CONTA = EM.CODIGO_EMPENHO\n"
                            " WHERE PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0\n"
                            "   AND EM.ATIVO = 1 AND EM.TIPO_EMPENHO_FINANCEIRO = 1\n"
                            "   AND EXISTS (SELECT 1 FROM TALMO_GER.GRUPO_EMPENHO GE\n"
                            "                WHERE GE.CODIGO_GRUPO_EMPENHO = EM.CODIGO_GRUPO_EMPENHO AND GE.TIPO IN ('D', 'I'))\n")
           + QLatin1String(kFiltroEmpresaConta);
}

FatosContaContabil LeFatosContaContabil(const QVariant& codigo_empenho, const QVariant& codigo_empresa,
                                        const char* marcador)
{
    db::Query q(QStringLiteral("Q_ContaContabil"));
    // The lateral count gives one row even for an account without cost objects, so the join does
    // not drop that account. With the single object 12 the count is 1 and the code 12; with 12 and
    // 15 the count is 2, and the CASE turns the code and description to null instead of showing
    // the maximum, 15.
    abreConta(q,
              QStringLiteral("SELECT ") + QLatin1String(marcador)
                  + QStringLiteral(
                      " CC.POSSUI_CENTRO_CUSTO, O.POSSUI_OBJETO_CUSTO,\n"
                      "       CASE WHEN O.POSSUI_OBJETO_CUSTO = 1 THEN O.CODIGO_OBJETO_CUSTO END CODIGO_OBJETO_CUSTO,\n"
                      "       CASE WHEN O.POSSUI_OBJETO_CUSTO = 1 THEN (SELECT OC.DESCRICAO FROM TALMO_GER.OBJETO_CUSTO OC\n"
                      "                  WHERE OC.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO) END DESCRICAO,\n"
                      "       CC.CODIGO_CONTA_CONTABIL, CC.CONTA, EM.CODIGO_EMPENHO\n"
                      "  FROM TALMO_FIS.CONTA_CONTABIL CC\n"
                      "  JOIN TALMO_GER.EMPENHO EM ON EM.CODIGO_EMPENHO = CC.CONTA\n"
                      "  CROSS JOIN LATERAL (SELECT COUNT(*) POSSUI_OBJETO_CUSTO, MAX(CO.CODIGO_OBJETO_CUSTO) CODIGO_OBJETO_CUSTO\n"
                      "                        FROM TALMO_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO\n"
                      "                       WHERE CO.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL) O\n"
                      " WHERE CC.CONTA = :CODIGO_EMPENHO\n")
                  + QLatin1String(kFiltroEmpresaConta) + QStringLiteral(" ORDER BY CC.CODIGO_CONTA_CONTABIL"),
              codigo_empenho, codigo_empresa);
    FatosContaContabil f;
    if (q.isEmpty())
        return f;
    // When several accounts match, the facts come from the first row, the one with the lowest
    // CODIGO_CONTA_CONTABIL.
    f.achou = true;
    f.possui_centro_custo = int(q.fieldByName(QStringLiteral("POSSUI_CENTRO_CUSTO")).asInteger());
    f.possui_objeto_custo = int(q.fieldByName(QStringLiteral("POSSUI_OBJETO_CUSTO")).asInteger());
    f.codigo_objeto_custo = q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value();
    f.descricao = q.fieldByName(QStringLiteral("DESCRICAO")).value();
    f.codigo_conta_contabil = q.fieldByName(QStringLiteral("CODIGO_CONTA_CONTABIL")).asInteger();
    return f;
}

bool ContaContabilFinanceira(const QVariant& codigo_empenho, const QVariant& codigo_empresa, const char* marcador)
{
    db::Query q(QStringLiteral("Q_ContaFinanceira"));
    // The added condition narrows the list to the one code; any row left means that it qualifies.
    abreConta(q, sqlContasFinanceiras(marcador, QStringLiteral("EM.CODIGO_EMPENHO"))
                     + QStringLiteral("   AND EM.CODIGO_EMPENHO = :CODIGO_EMPENHO"),
              codigo_empenho, codigo_empresa);
    return !q.isEmpty();
}

} // namespace finance
