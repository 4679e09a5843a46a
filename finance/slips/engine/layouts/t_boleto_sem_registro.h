#pragma once
#include "finance/slips/engine/layouts/t_boleto_layout.h"

namespace finance::slips {

// The slip layout of bank 399's unregistered collection: an instalment box, no CIP box.
class TBoletoSemRegistro : public TBoletoLayout {
public:
    TBoletoSemRegistro();
};

} // namespace finance::slips
