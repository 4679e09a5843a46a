/*
 * Holds the shared creation point that opens the refund title entry and answers with its key.
 */
#include "finance/api/titulo_pagar_devolucao.h"

namespace finance {

frame::CreationPoint<double, ui::Form*, double, double, double>& tituloPagarDevolucaoCreation()
{
    static frame::CreationPoint<double, ui::Form*, double, double, double> point(QStringLiteral("TF_Titulo_Pagar"));
    return point;
}

} // namespace finance
