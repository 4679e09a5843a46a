/*
 * Holds the single creation point, built on first call, through which the return wizard is made.
 */
#include "finance/api/devolucao_mercadoria.h"

namespace finance {

frame::CreationPoint<ui::Form*, ui::Form*, DevolucaoMercadoriaHost&>& devolucaoAssistenteCreation()
{
    static frame::CreationPoint<ui::Form*, ui::Form*, DevolucaoMercadoriaHost&> point(
        QStringLiteral("TF_DevolucaoMercadoriaAssistente"));
    return point;
}

} // namespace finance
