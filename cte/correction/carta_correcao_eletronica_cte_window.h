#pragma once
// What the CTe register uses of the correction-letter window TF_CartaCorrecaoEletronicaCTe: the
// window's own operations of IImplementsCCe. The window implements this contract and installs its
// creator in the creation point.
#include "edoc/api/implements_cce.h"
#include "frame/api/creation_point.h"

namespace ui {
class Form;
}

namespace cte {

class CartaCorrecaoEletronicaCTeWindow : public edoc::IImplementsCCe {
public:
    // The window itself (the register frees it after gerenciarCCE).
    virtual ui::Form& window() = 0;
};

// Created owned by the application object.
frame::CreationPoint<CartaCorrecaoEletronicaCTeWindow*>& cartaCorrecaoEletronicaCTeCreation();

} // namespace cte
