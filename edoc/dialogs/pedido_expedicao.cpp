/*
 * Answers questions about a sales order from the local tables or, with remoto set, from the
 * central ones. Each order query is written once with local names; abrirPedido passes it through
 * sqlRemoto when needed, binds the order number and opens it, and the caller reads the result.
 * ligacaoMaster tells beforehand whether the central schema is there.
 */
#include "edoc/dialogs/pedido_expedicao.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/ui/edit.h"
#include <stdexcept>

namespace edoc {

qint64 numeroPedidoEdit(const ui::Edit* edit)
{
    const QString t = edit->text().trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    // The whole text has to be a number: "12a" or "1.5" throws instead of being read as 12 or 1.
    const qint64 v = t.toLongLong(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' não é um valor inteiro válido").arg(t).toStdString());
    return v;
}

bool ligacaoMaster()
{
    db::Query q(QStringLiteral("Q_LigacaoMaster"));
    // TO_REGCLASS gives NULL for a missing table, where naming it in a FROM would raise an error.
    q.setSql(QStringLiteral("SELECT CASE WHEN TO_REGCLASS('master.pedido') IS NULL THEN 0 ELSE 1 END EXISTE"));
    q.open();
    return q.fieldByName(QStringLiteral("EXISTE")).asInteger() == 1;
}

QString sqlRemoto(QString sql)
{
    // The match is case-sensitive and includes the point, so queries meant for this function keep
    // their schema names in capitals; TALMO_MAT is left as it is.
    sql.replace(QLatin1String("TALMO_VEN."), QLatin1String("MASTER."));
    sql.replace(QLatin1String("TALMO_FIN."), QLatin1String("MASTER."));
    sql.replace(QLatin1String("'LOCAL'"), QLatin1String("'REMOTO'"));
    return sql;
}

namespace {

db::Query& abrirPedido(db::Query& q, const char16_t* sql, double pedido, bool remoto)
{
    const QString texto = db::sqlText(sql);
    q.setSql(remoto ? sqlRemoto(texto) : texto);
    q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setValue(qint64(pedido));
    q.open();
    return q;
}

} // namespace

bool pedidoPossuiSimilar(double pedido, bool remoto)
{
    db::Query q(remoto ? QStringLiteral("Q_Verifica_Similar_DBLink") : QStringLiteral("Q_Verifica_Similar"));
    abrirPedido(q, uR"sql(
        SELECT /*PRG #6174*/ COUNT(*) TOTAL
          FROM TALMO_VEN.ITEM_PEDIDO IP
         WHERE IP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
           AND EXISTS (SELECT 1 FROM TALMO_VEN.GRUPO_PRODUTO G
                        WHERE IP.SEQUENCIAL_PRODUTO IN (G.SEQUENCIAL_PRODUTO, G.PRODUTO_SUBSTITUIDO))
        )sql", pedido, remoto);
    return q.fieldByName(QStringLiteral("TOTAL")).asInteger() > 0;
}

bool pedidoPossuiComposto(double pedido, bool remoto)
{
    db::Query q(remoto ? QStringLiteral("Q_Verifica_Composto_DBLink") : QStringLiteral("Q_Verifica_Composto"));
    abrirPedido(q, uR"sql(
        SELECT PR.SEQUENCIAL_PRODUTO, PR.ROMANEIO_COMPOSICAO,
               TALMO_MAT.COMPOSICAO_VIRTUAL(PR.CODIGO_MATERIAL) COMPOSICAO_VIRTUAL
          FROM TALMO_VEN.ITEM_PEDIDO IP
          JOIN TALMO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO
         WHERE IP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
         ORDER BY IP.SEQUENCIAL_ITEM_PEDIDO
        )sql", pedido, remoto);
    // The ORDER BY makes the row read here the order's first item; an order without items answers
    // false before a field is touched.
    return !q.isEmpty()
           && (q.fieldByName(QStringLiteral("ROMANEIO_COMPOSICAO")).asInteger() == 1
               || q.fieldByName(QStringLiteral("COMPOSICAO_VIRTUAL")).asInteger() == 1);
}

} // namespace edoc
