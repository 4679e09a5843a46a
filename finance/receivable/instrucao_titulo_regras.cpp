/*
 * Holds decisions on instructions, amounts and search text as functions of their arguments,
 * without database or controls. The return functions read a state filled beforehand and pick a
 * code or format an amount. The search functions work as a pair: Predicado builds the condition
 * with its value to bind, and linhaPesquisa puts a checked column name in front of it.
 */
#include "finance/receivable/instrucao_titulo_regras.h"
#include <stdexcept>

namespace finance {

// Despite its name it rounds: 2.345 becomes 2.35 and -2.345 becomes -2.35.
db::Decimal Truncar(const db::Decimal& Valor) { return Valor.rounded(2, db::Decimal::Rounding::HalfAwayFromZero); }

QVariant instrucaoDaDevolucao(const DevolucaoEstado& d, bool cobrancaEletronica)
{
    const auto escolha = [cobrancaEletronica](const QVariant& comEnvio, const QVariant& semEnvio) {
        return cobrancaEletronica ? comEnvio : semEnvio;
    };
    QVariant codigo;
    const bool devolucaoOuRefaturamento = d.tipo == 0 || d.tipo == 1;
    // This test must come first: a type 0 return with quebraPeso set also fits the branches below,
    // but has to take the classification code. Type 1 ignores quebraPeso.
    if (d.tipo == 6 || (d.tipo == 0 && d.quebraPeso))
        codigo = escolha(d.classificacaoComEnvio, d.classificacaoSemEnvio);
    else if (devolucaoOuRefaturamento && d.extensao == 0)
        codigo = escolha(d.codigoInstrucaoParcial, d.instrucaoParcialDeposito);
    else if (devolucaoOuRefaturamento && d.extensao == 1)
        codigo = escolha(d.codigoInstrucaoIntegral, d.instrucaoIntegralDeposito);
    if (d.tipo == 8)
        codigo = escolha(d.devolucaoOutraVendaCEnvio, d.devolucaoOutraVendaSEnvio);
    return codigo;
}

QString complementoDaDevolucao(const DevolucaoEstado& d, const db::Decimal& valor, const db::Decimal& abatimento,
                               const db::Decimal& valorAberto)
{
    if (d.composicao == QLatin1String("O"))
        return Truncar(d.descontoSobrepreco).toDisplayString();
    if (d.pedidoAgrupado != 1) {
        // The result is the smaller of the open value and x: with 100.00 open and x = 120.00 it is
        // 100.00.
        if (d.extensao == 1 || d.tipo == 3 || d.tipo == 6) {
            const db::Decimal x = d.totalDesconto2 + d.totalValorIcmsSt;
            return valorAberto >= x ? x.format(QStringLiteral("#,##0.00")) : valorAberto.toDisplayString();
        }
        return d.totalGeral.toDisplayString();
    }
    // The discount is capped at what the abatement leaves of the value. With value 100, abatement
    // 30 and discount 80, y is 110, so the result is 70.
    const db::Decimal y = abatimento + d.totalDesconto;
    return valor < y ? (valor - abatimento).toDisplayString() : d.totalDesconto.toDisplayString();
}

MoraMulta moraMultaTrocaEspecie(const QString& origem, const QString& tipoEspecie, const QVariant& bancoTitulo,
                                const QVariant& bancoEspecie, const db::Decimal& valor,
                                const db::Decimal& percentualMoraDiaria, const db::Decimal& multa,
                                const QString& calculoMora, const QString& calculoMulta)
{
    MoraMulta r;
    // One missing bank against a known one counts as another bank, two missing ones as the same.
    // The null test comes first because a null converted to a number would read as 0.
    const bool outroBanco = bancoTitulo.isNull() != bancoEspecie.isNull()
                            || (!bancoTitulo.isNull() && bancoTitulo.toLongLong() != bancoEspecie.toLongLong());
    // Here altera stays false and both amounts are defaults, not the title's present charges, so
    // they must not be written back.
    if (origem != QLatin1String("D") || tipoEspecie != QLatin1String("CO") || !outroBanco)
        return r;
    const db::Decimal centesimo = db::Decimal::fromUnits(1, 2);
    const QString metodo = QStringLiteral("METODO_C");
    r.altera = true;
    // METODO_C works in opposite directions on these two lines. On a value of 1000, interest of
    // 0.2 stays 0.2 under METODO_C and otherwise gives 2, while a fine of 2 gives 20 under
    // METODO_C and otherwise stays 2.
    r.moraDiaria = calculoMora.trimmed().toUpper() == metodo ? percentualMoraDiaria : valor * percentualMoraDiaria * centesimo;
    r.multa = calculoMulta.trimmed().toUpper() == metodo ? valor * multa * centesimo : multa;
    return r;
}

CondicaoPesquisa Predicado(const QString& operador, const QString& valor, const QString& parametro)
{
    const QString p = QLatin1Char(':') + parametro;
    if (operador == QLatin1String("Contendo"))
        return {QStringLiteral(" LIKE ") + p, QLatin1Char('%') + valor + QLatin1Char('%')};
    if (operador == QLatin1String("Iniciado"))
        return {QStringLiteral(" LIKE ") + p, valor + QLatin1Char('%')};
    if (operador == QLatin1String("Finalizado"))
        return {QStringLiteral(" LIKE ") + p, QLatin1Char('%') + valor};
    // The operator is joined into the SQL text and cannot be bound like the value, so it has to be
    // one of this fixed list.
    static const QStringList comparacoes = {QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="),
                                            QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
    if (!comparacoes.contains(operador))
        throw std::runtime_error(QStringLiteral("Operador de pesquisa inválido: %1").arg(operador).toStdString());
    return {QLatin1Char(' ') + operador + QLatin1Char(' ') + p, valor};
}

QString linhaPesquisa(const QStringList& campos, const QString& coluna, const CondicaoPesquisa& condicao)
{
    // The name written is the query's own spelling, not the caller's, because a quoted identifier
    // is case-sensitive. A quote inside the name is doubled so that it does not end the identifier
    // early.
    for (const QString& campo : campos)
        if (campo.compare(coluna, Qt::CaseInsensitive) == 0)
            return QStringLiteral("WHERE \"") + QString(campo).replace(QLatin1Char('"'), QLatin1String("\"\""))
                   + QLatin1Char('"') + condicao.sql;
    throw std::runtime_error(QStringLiteral("A coluna de pesquisa \"%1\" não pertence à consulta dos títulos.")
                                 .arg(coluna)
                                 .toStdString());
}

} // namespace finance
