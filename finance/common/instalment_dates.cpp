#include "finance/common/instalment_dates.h"

namespace finance {

QDate vencimentoParcela(const QDate& base, int k, ModoVencimento modo, int dias)
{
    switch (modo) {
    case ModoVencimento::Fixo:
        return base;
    case ModoVencimento::ProjecaoDias:
        return base.addDays(qint64(k) * dias);
    }
    return base;
}

QList<QDate> vencimentosParcelas(const QDate& base, int quantidade, ModoVencimento modo, int dias)
{
    QList<QDate> datas;
    for (int k = 1; k <= quantidade; ++k)
        datas.append(vencimentoParcela(base, k, modo, dias));
    return datas;
}

} // namespace finance
