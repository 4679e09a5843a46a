#include "finance/api/titulo_receber_novo_window.h"

namespace finance {

frame::CreationPoint<TituloReceberNovoWindow*, ui::Form*>& tituloReceberNovoCreation()
{
    static frame::CreationPoint<TituloReceberNovoWindow*, ui::Form*> point(QStringLiteral("TF_Titulo_Receber_Novo"));
    return point;
}

} // namespace finance
