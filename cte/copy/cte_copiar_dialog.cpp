/*
 * Returns one function-local static creation point, built on the first call and shared afterwards.
 */
#include "cte/copy/cte_copiar_dialog.h"

namespace cte {

frame::CreationPoint<CteCopiarDialog*, ui::Form*>& cteCopiarCreation()
{
    static frame::CreationPoint<CteCopiarDialog*, ui::Form*> point(QStringLiteral("TF_CteCopiar"));
    return point;
}

} // namespace cte
