/*
 * Guards a settlement of receivable titles in two steps: it reads the work rows, then locks the
 * titles they name and compares what is open now with what the rows take. Rows read from the work
 * table get no open amount from the selection, so for them the whole gross must still be open; a
 * caller wanting the lower limit fills abertoNaSelecao itself. The row locks end with the
 * transaction, so check and settlement must share one.
 */
#include "finance/receivable/trava_liquidacao.h"
#include "platform/db/connection.h"
#include <QStringList>
#include <map>

namespace finance {

std::vector<TituloLiquidado> titulosDoTrabalho(db::Connection& con)
{
    const db::Result r = con.exec(QStringLiteral("SELECT SEQUENCIAL_TITULO_RECEBER, VALOR_BRUTO FROM TALMO_FIN.WORK_RECEBIMENTO"));
    std::vector<TituloLiquidado> titulos;
    for (int i = 0; i < r.rowCount(); ++i) {
        TituloLiquidado t;
        t.chave = r.value(i, 0).toLongLong();
        r.decimalValue(i, 1, t.bruto);
        titulos.push_back(t);
    }
    return titulos;
}

QString travaTitulosReceber(db::Connection& con, const std::vector<TituloLiquidado>& titulos,
                            ConferenciaAberto conferencia)
{
    // by key: the lock order; a title twice takes the sum
    std::map<qint64, db::Decimal> brutos, exigidos;
    for (const TituloLiquidado& t : titulos) {
        brutos[t.chave] += t.bruto;
        // The condition is the whole of && and <, so a title without a selection amount requires
        // its gross. Gross 120 with 100 open at the selection requires 100; a second row of 30 for
        // the same title, without a selection amount, raises that to 130, while brutos reaches
        // 150.
        exigidos[t.chave] += t.abertoNaSelecao && *t.abertoNaSelecao < t.bruto ? *t.abertoNaSelecao : t.bruto;
    }
    if (brutos.empty())
        return {};
    QStringList chaves;
    for (const auto& [chave, bruto] : brutos)
        chaves << QString::number(chave);
    // FOR UPDATE hands back each row as the station that held it left it
    const db::Result r = con.exec(
        QStringLiteral("SELECT SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, DATA_BAIXA IS NOT NULL,\n"
                       "       COALESCE(VALOR, 0) - COALESCE(VALOR_RECEBIDO, 0) - COALESCE(ABATIMENTO, 0)\n"
                       "  FROM TALMO_FIN.TITULO_RECEBER\n"
                       " WHERE SEQUENCIAL_TITULO_RECEBER = ANY (string_to_array($1, ',')::bigint[])\n"
                       " ORDER BY SEQUENCIAL_TITULO_RECEBER FOR UPDATE"),
        {chaves.join(QLatin1Char(','))});
    QStringList liquidados, menores;
    std::map<qint64, bool> lidos;
    for (int i = 0; i < r.rowCount(); ++i) {
        const qint64 chave = r.value(i, 0).toLongLong();
        lidos[chave] = true;
        const QString numero = r.isNull(i, 1) ? QString::number(chave) : r.value(i, 1).toString().trimmed();
        db::Decimal aberto;
        r.decimalValue(i, 3, aberto);
        // The settlement date is tested first, so a title that has one is never listed for its
        // amount as well.
        if (r.value(i, 2).toBool())
            liquidados << numero;
        else if (conferencia == ConferenciaAberto::Integral ? aberto != brutos[chave] : aberto < exigidos[chave])
            menores << numero;
    }
    // A key the query did not return has no title number to show, so the key itself is named.
    for (const auto& [chave, bruto] : brutos)
        if (!lidos.count(chave))
            liquidados << QString::number(chave);
    if (!liquidados.isEmpty())
        return QStringLiteral("Título(s) já liquidado(s): %1 !\rProcessamento Cancelado.")
            .arg(liquidados.join(QStringLiteral(", ")));
    if (!menores.isEmpty())
        return (conferencia == ConferenciaAberto::Integral
                    ? QStringLiteral("O valor em aberto do(s) título(s) mudou desde a seleção: %1 !\rProcessamento Cancelado.")
                    : QStringLiteral("O valor em aberto do(s) título(s) é menor que o da baixa: %1 !\rProcessamento Cancelado."))
            .arg(menores.join(QStringLiteral(", ")));
    return {};
}

} // namespace finance
