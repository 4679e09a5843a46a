#pragma once
// When the editor assigns a CTe's series and number again, decided from the row and the editor's trackers.
#include <QVariant>

namespace db {
class Dataset;
}

namespace cte {

enum class NumberingStep {
    None,       // nothing to assign
    SeriesRule, // the series of the category and carrier
    OutOfState, // the carrier's series for a service wholly outside its state
};

// Category on entering and leaving the category field; start and end city codes last used for numbering
// (old) and last typed (new), 0 for no city.
struct NumberingTrackers {
    QVariant oldCategoria, newCategoria;
    double oldInicio = 0, newInicio = 0;
    double oldFinal = 0, newFinal = 0;
};

// Two values compared with null as a value of its own (null = null, null <> 5).
bool sameValue(const QVariant& a, const QVariant& b);

// outOfStateFlag is the carrier's utiliza_serie_tran_fora_estado (0 for no carrier). With the flag, the
// service states fall back to the parties' states, then to EMITENTE_UF; a service that neither starts nor
// ends in the emitter's state takes the out-of-state series, any other the series rule. Without it, the
// series rule runs for a CTe with category and emitter and no number yet, or when a tracker pair differs.
NumberingStep numberingStep(const db::Dataset& row, int outOfStateFlag, const NumberingTrackers& t);

// One of the database's manual-number functions of emitter, series, species and CTe (and the number shown,
// when given): gerar_numero_cte_manual draws, proximo_numero_cte_manual only tells, reservar_numero_cte_manual
// takes the number shown when it is free. Outside a transaction of "Data_Base" the call runs in a block of its
// own that ends with it (a counter lock is free for the other stations at once, no cursor block stays open);
// inside one it belongs to that transaction.
double manualNumber(const char* function, double emitente, double serie, const QString& especie, double idCte,
                    const QVariant& numero = {});

} // namespace cte
