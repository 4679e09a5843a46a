/*
 * Builds one parameterised INSERT from a list of columns and values, then binds and runs it: a
 * column's value is either its own parameter or an SQL expression that may or may not use that
 * parameter.
 */
#include "cte/import/cte_importacao_sql.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include <QStringList>

namespace cte::importacao {

void insere(const QString& tabela, const Valores& valores, const Expressoes& expressoes)
{
    QStringList colunas, valoresSql;
    for (const auto& [coluna, valor] : valores) {
        colunas << coluna;
        const QString e = expressoes ? expressoes(coluna) : QString();
        // UF gives :UF unless an expression replaces it.
        valoresSql << (e.isEmpty() ? u':' + coluna : e);
    }
    db::Query q;
    q.setSql(QStringList{QStringLiteral("insert into %1 (%2)").arg(tabela, colunas.join(QStringLiteral(", "))),
                         QStringLiteral("values (%1)").arg(valoresSql.join(QStringLiteral(", ")))});
    for (const auto& [coluna, valor] : valores)
        if (q.params().findParam(coluna)) // an expression may stand without its parameter
            q.params().setValue(coluna, valor);
    q.execSql();
}

} // namespace cte::importacao
