/*
 * Works out what a title costs on the given day from plain values, with no database access and no
 * state kept. Charges for lateness hang on a reference date that may move from a weekend to
 * Monday, while the daily discount counts to the due date as stored.
 */
#include "finance/payable/valor_liquido_titulo.h"

namespace finance {

db::Decimal CalculaValorLiquidoTitulo(const ValoresTitulo& v, const QDate& hoje)
{
    const db::Decimal zero;
    if (v.liquidado)
        return zero;
    // A zero or negative abatement counts as none, and then both discounts may apply below.
    const bool abatimento = v.abatimento > zero;
    const db::Decimal base = abatimento ? v.valor - v.abatimento : v.valor;
    // the reference date: a weekend due date is paid on the Monday after it without charges
    QDate referencia = v.vencimentoOriginal.isValid() ? v.vencimentoOriginal : QDate(1899, 12, 30);
    // Due Saturday the 1st and paid Monday the 3rd, the reference becomes the 3rd, so the title is
    // not overdue.
    if (hoje.dayOfWeek() == Qt::Monday) {
        if (referencia.dayOfWeek() == Qt::Saturday)
            referencia = referencia.addDays(2);
        else if (referencia.dayOfWeek() == Qt::Sunday)
            referencia = referencia.addDays(1);
    }
    const bool vencido = hoje > referencia;
    const db::Decimal multa = vencido && v.multa > zero ? v.multa : zero;
    const db::Decimal mora = vencido && v.moraDiaria > zero ? db::Decimal(referencia.daysTo(hoje)) * v.moraDiaria : zero;
    const db::Decimal juros = v.valorJuros > zero ? v.valorJuros : zero;
    db::Decimal desconto = zero;
    if (v.dataDesconto.isValid() && v.dataDesconto >= hoje && v.desconto > zero)
        desconto = v.tipoDesconto == QLatin1String("%") ? v.desconto * db::Decimal::fromUnits(1, 2) * v.valor
                                                        : v.desconto;
    db::Decimal diario = zero;
    if (v.vencimentoOriginal.isValid() && v.vencimentoOriginal > hoje && v.descontoDiario > zero)
        diario = v.descontoDiario * db::Decimal(hoje.daysTo(v.vencimentoOriginal));
    db::Decimal total = base + multa + mora + juros;
    if (!abatimento)
        total = total - desconto - diario;
    else if (desconto > zero)
        total = total - desconto;
    else
        total = total - diario;
    return total + v.taxaBoleto;
}

} // namespace finance
