/*
 * Hands out the creation point of the correction-letter window, a function-local static built on
 * the first call.
 */
#include "cte/correction/carta_correcao_eletronica_cte_window.h"

namespace cte {

frame::CreationPoint<CartaCorrecaoEletronicaCTeWindow*>& cartaCorrecaoEletronicaCTeCreation()
{
    static frame::CreationPoint<CartaCorrecaoEletronicaCTeWindow*> point(
        QStringLiteral("TF_CartaCorrecaoEletronicaCTe"));
    return point;
}

} // namespace cte
