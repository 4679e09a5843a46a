/*
 * Computes instalment due dates, each one from the base date and not from the previous instalment,
 * so a short month does not shift the later ones.
 */
#include "finance/common/instalment_dates.h"

namespace finance {

QDate vencimentoParcela(const QDate& base, int k, ModoVencimento modo, int dias, int dia)
{
    switch (modo) {
    case ModoVencimento::Fixo:
        return base;
    case ModoVencimento::ProjecaoDias:
        return base.addDays(qint64(k) * dias);
    case ModoVencimento::DiaFixo: {
        // Months are added to day 1, which exists in every month. With dia 30 and a January 2023
        // base, k = 1 gives 28 February and k = 2 gives 30 March.
        const QDate mes = QDate(base.year(), base.month(), 1).addMonths(k);
        const bool ultimoDia = dia <= 0 && base.day() == base.daysInMonth();
        const int d = ultimoDia ? mes.daysInMonth() : qMin(dia > 0 ? dia : base.day(), mes.daysInMonth());
        return QDate(mes.year(), mes.month(), d);
    }
    }
    return base;
}

QList<QDate> vencimentosParcelas(const QDate& base, int quantidade, ModoVencimento modo, int dias, int dia)
{
    QList<QDate> datas;
    for (int k = 1; k <= quantidade; ++k)
        datas.append(vencimentoParcela(base, k, modo, dias, dia));
    return datas;
}

} // namespace finance
