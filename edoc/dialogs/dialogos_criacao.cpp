#include "edoc/api/transferencia_expedicao.h"

namespace edoc {

frame::CreationPoint<TransferenciaExpedicao*, ui::Form*>& exportacaoProdutosExpedidosCreation()
{
    static frame::CreationPoint<TransferenciaExpedicao*, ui::Form*> point(QStringLiteral("TF_ExportacaoProdutosExpedidos"));
    return point;
}

} // namespace edoc
