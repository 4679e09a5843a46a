#include "finance/common/versao_linha.h"
#include "platform/db/connection.h"
#include <QRegularExpression>

namespace finance {

QString expressaoVersao(const VersaoLinha& v, const QString& alias)
{
    QStringList c;
    for (const QString& coluna : v.colunas)
        c << (alias.isEmpty() ? coluna : alias + QLatin1Char('.') + coluna);
    return QStringLiteral("MD5(CAST(ROW(%1) AS TEXT))").arg(c.join(QStringLiteral(", ")));
}

QString leVersao(db::Connection& con, const VersaoLinha& v, const QVariant& chave, bool trava)
{
    const db::Result r = con.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = $1%4")
                                      .arg(expressaoVersao(v), v.tabela, v.chave,
                                           trava ? QStringLiteral(" FOR UPDATE") : QString()),
                                  {chave});
    return r.rowCount() ? r.value(0, 0).toString() : QString();
}

QStringList colunasDoUpdate(const QStringList& sql)
{
    static const QRegularExpression atribuicao(QStringLiteral("^\\s*(?:SET\\s+)?([A-Za-z_][A-Za-z0-9_]*)\\s*=(?!=)"));
    QStringList colunas;
    bool noSet = false;
    for (const QString& linha : sql) {
        const QString t = linha.trimmed();
        if (t.startsWith(QLatin1String("SET "), Qt::CaseInsensitive))
            noSet = true;
        else if (t.startsWith(QLatin1String("WHERE "), Qt::CaseInsensitive))
            noSet = false;
        if (!noSet)
            continue;
        const QRegularExpressionMatch m = atribuicao.match(t);
        if (m.hasMatch())
            colunas << m.captured(1).toUpper();
    }
    return colunas;
}

} // namespace finance
