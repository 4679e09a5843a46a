#pragma once
// What the cancellation dialogs use of the window that moves the shipped boxes of an order to another
// order (TF_ExportacaoProdutosExpedidos), reached through its creation point; the dialog creates one for
// each call, owned by itself, and releases it afterwards.
#include "frame/api/creation_point.h"

namespace ui {
class Form;
}

namespace edoc {

class TransferenciaExpedicao {
public:
    virtual ~TransferenciaExpedicao() = default;
    virtual ui::Form* form() = 0;
    // Lets the user move the shipped boxes of the origin order to the destination order.
    virtual void SetarPedidoOrigemDestino(double AOrigem, double ADestino) = 0;
    // Moves them back; false when that failed.
    virtual bool DesfazerTransferenciaPedidoOrigemDestino(double AOrigem, double ADestino) = 0;
    // Every box was moved (after SetarPedidoOrigemDestino).
    virtual bool vFinalizadaTransferencia() const = 0;
};

frame::CreationPoint<TransferenciaExpedicao*, ui::Form*>& exportacaoProdutosExpedidosCreation();

} // namespace edoc
