/*
 * Decides when a CTe's series and number are to be assigned again, and asks the database for a
 * number. numberingStep only reads the row and the trackers and returns the step for its caller to
 * carry out; sameValue serves its category comparison. manualNumber works independently of both
 * and takes part in whatever transaction is already open.
 */
#include "cte/editor/cte_numbering.h"
#include "cte/record/service_states.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_text.h"
#include "platform/db/transaction.h"
#include "platform/db/types.h"
#include <optional>

namespace cte {

bool sameValue(const QVariant& a, const QVariant& b)
{
    // Empty text counts as null, so a cleared field equals one that was never filled.
    const bool nullA = db::isNull(a) || a.toString().isEmpty();
    const bool nullB = db::isNull(b) || b.toString().isEmpty();
    if (nullA || nullB)
        return nullA == nullB;
    // Values that both convert to numbers compare as numbers, so "5" equals "5.0"; otherwise their
    // text decides.
    bool okA = false, okB = false;
    const double da = a.toDouble(&okA), dbl = b.toDouble(&okB);
    if (okA && okB)
        return da == dbl;
    return a.toString() == b.toString();
}

NumberingStep numberingStep(const db::Dataset& row, int outOfStateFlag, const NumberingTrackers& t)
{
    // With the flag set, the number and the trackers are not looked at: even a numbered CTe gets a
    // step.
    if (outOfStateFlag != 0)
        return whollyOutOfState(row) ? NumberingStep::OutOfState : NumberingStep::SeriesRule;
    const db::Field& numero = row.fieldByName(QStringLiteral("NUMERO_DOCUMENTO"));
    // Null and 0 both mean that no number was assigned yet.
    const bool semNumero = numero.isNull() || numero.asFloat() == 0;
    if (row.fieldByName(QStringLiteral("ID_CATEGORIA_CTE")).asFloat() > 0
        && row.fieldByName(QStringLiteral("EMITENTE_ID_ENTIDADE")).asFloat() > 0 && semNumero)
        return NumberingStep::SeriesRule;
    if (!sameValue(t.oldCategoria, t.newCategoria) || t.oldInicio != t.newInicio || t.oldFinal != t.newFinal)
        return NumberingStep::SeriesRule;
    return NumberingStep::None;
}

double manualNumber(const char* funcao, double vEntidade, double vSerie, const QString& vEspecie, double vIdCTe,
                    const QVariant& vNumero)
{
    db::Database& base = db::Database::byName(QStringLiteral("Data_Base"));
    // Stays empty inside a caller's transaction, so the commit below ends only a block opened
    // here.
    std::optional<db::Transaction> propria;
    if (!base.inTransaction())
        propria.emplace(base.connection());
    db::Query q;
    // The function name becomes part of the statement text, so pass only a fixed name. An invalid
    // vNumero leaves out the fifth argument; a valid but null one is still passed.
    q.setSql(
        db::sqlLines(QStringLiteral("select talmo_fis.%1(:p_entidade,:p_serie,:p_especie, :p_id_cte%2) numeracao\n"
                                    "  from dual")
                         .arg(QLatin1String(funcao), vNumero.isValid() ? QStringLiteral(", :p_numero") : QString())));
    q.paramByName(QStringLiteral("p_entidade")).setAsFloat(vEntidade);
    q.paramByName(QStringLiteral("p_serie")).setAsFloat(vSerie);
    q.paramByName(QStringLiteral("p_especie")).setAsString(vEspecie);
    q.paramByName(QStringLiteral("p_id_cte")).setAsFloat(vIdCTe);
    if (vNumero.isValid())
        q.paramByName(QStringLiteral("p_numero")).setValue(vNumero);
    q.open();
    const double numero = q.fieldByName(QStringLiteral("numeracao")).asFloat();
    q.close();
    if (propria)
        propria->commit();
    return numero;
}

} // namespace cte
