#pragma once
#include "finance/slips/engine/layouts/t_boleto_layout.h"

namespace finance::slips {

// The slip layout of bank 021: its logo, the ASBACE key in the instructions.
class TBoleto021 : public TBoletoLayout {
public:
    TBoleto021();
};

} // namespace finance::slips
