/*
 * Creates the shipped-products transfer through a creation point held in a function's static and
 * shows it as a modal window.
 */
#include "edoc/api/transferencia_expedicao.h"
#include "platform/ui/form.h"
#include <QScopeGuard>

namespace edoc {

frame::CreationPoint<TransferenciaExpedicao*, ui::Form*>& exportacaoProdutosExpedidosCreation()
{
    static frame::CreationPoint<TransferenciaExpedicao*, ui::Form*> point(QStringLiteral("TF_ExportacaoProdutosExpedidos"));
    return point;
}

void MostraExportacaoProdutosExpedidos()
{
    TransferenciaExpedicao* t = exportacaoProdutosExpedidosCreation().create(nullptr);
    // The guard frees the form even when showModal throws.
    const auto libera = qScopeGuard([t] { t->form()->free(); });
    t->form()->showModal();
}

} // namespace edoc
