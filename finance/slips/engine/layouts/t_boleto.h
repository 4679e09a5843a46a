#pragma once
#include "finance/slips/engine/layouts/t_boleto_layout.h"

namespace finance::slips {

// The slip layout of every bank without a layout of its own, and the slip pictures.
class TBoleto : public TBoletoLayout {
public:
    TBoleto();
};

} // namespace finance::slips
