#include "cte/editor/cte_numbering.h"
#include "cte/record/service_states.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/db/types.h"

namespace cte {

bool sameValue(const QVariant& a, const QVariant& b)
{
    const bool nullA = db::isNull(a) || a.toString().isEmpty();
    const bool nullB = db::isNull(b) || b.toString().isEmpty();
    if (nullA || nullB)
        return nullA == nullB;
    bool okA = false, okB = false;
    const double da = a.toDouble(&okA), dbl = b.toDouble(&okB);
    if (okA && okB)
        return da == dbl;
    return a.toString() == b.toString();
}

NumberingStep numberingStep(const db::Dataset& row, int outOfStateFlag, const NumberingTrackers& t)
{
    if (outOfStateFlag != 0)
        return whollyOutOfState(row) ? NumberingStep::OutOfState : NumberingStep::SeriesRule;
    const db::Field& numero = row.fieldByName(QStringLiteral("NUMERO_DOCUMENTO"));
    const bool semNumero = numero.isNull() || numero.asFloat() == 0;
    if (row.fieldByName(QStringLiteral("ID_CATEGORIA_CTE")).asFloat() > 0
        && row.fieldByName(QStringLiteral("EMITENTE_ID_ENTIDADE")).asFloat() > 0 && semNumero)
        return NumberingStep::SeriesRule;
    if (!sameValue(t.oldCategoria, t.newCategoria) || t.oldInicio != t.newInicio || t.oldFinal != t.newFinal)
        return NumberingStep::SeriesRule;
    return NumberingStep::None;
}

} // namespace cte
