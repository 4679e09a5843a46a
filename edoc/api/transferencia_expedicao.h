#pragma once
// What the callers use of the window that moves the shipped boxes of an order to another order
// (TF_ExportacaoProdutosExpedidos), reached through its creation point: the cancellation dialogs and the
// merchandise-return wizard. Each caller creates one per use, owned by itself, and releases it afterwards.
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

    // The return wizard's use: no invoiced-origin refusal and no refresh of the origin's items.
    virtual void setExecutandoDevolucao(bool on) = 0;
    // The order edits (nedtPedOrigem, nedtPedDestino) and their exit steps, which load the order and its boxes.
    virtual void setPedidoOrigem(double pedido) = 0;
    virtual void setPedidoDestino(double pedido) = 0;
    virtual void sairPedidoOrigem() = 0;
    virtual void sairPedidoDestino() = 0;
    // Shows the window and hides it at once, so that its show set-up runs.
    virtual void mostrarEOcultar() = 0;
    // ">>" (btnOrigemDestinoTodos): every box of the origin order to the destination, asked first outside a
    // cancellation.
    virtual void transferirTodosOrigemDestino() = 0;
};

frame::CreationPoint<TransferenciaExpedicao*, ui::Form*>& exportacaoProdutosExpedidosCreation();
// The window opened by a user (normal mode), modally, and freed afterwards.
void MostraExportacaoProdutosExpedidos();

} // namespace edoc
