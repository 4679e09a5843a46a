/*
 * Returns by reference a creation point held in a local static, so callers share the same object.
 */
#include "cte/correction/correction_letter_window.h"

namespace cte {

frame::CreationPoint<CartaCorrecaoEletronicaCTeWindow*>& cartaCorrecaoEletronicaCTeCreation()
{
    static frame::CreationPoint<CartaCorrecaoEletronicaCTeWindow*> point(
        QStringLiteral("TF_CartaCorrecaoEletronicaCTe"));
    return point;
}

} // namespace cte
