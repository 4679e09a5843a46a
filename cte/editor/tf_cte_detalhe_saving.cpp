// Saving the CTe from the editor: the observations in the row's transaction, and the save that comes before
// a detail row.
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/register/tf_cte.h"
#include "frame/bases/editor_saving.h"
#include "platform/db/query.h"

namespace cte {

void TF_CteDetalhe::gravaObservacoes(bool Excluindo)
{
    if (Excluindo)
        return;
    db::Query& obs = *F_Cte.Q_Observacoes;
    if (!obs.active())
        return;
    if (obs.state() == db::DatasetState::Edit)
        obs.post(); // its after-post applies the update
    else if (obs.updatesPending())
        obs.applyUpdates(); // posted by a save that failed afterwards
}

void TF_CteDetalhe::saveCteFirst()
{
    if (!frame::isEditing(F_Cte.MainTable))
        return;
    Grava();
    F_Cte.MainTable->edit();
}

} // namespace cte
