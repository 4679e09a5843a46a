#pragma once
#include "finance/slips/engine/layouts/t_boleto_layout.h"

namespace finance::slips {

// The slip layout of bank 104: its logo in every section, the typed line on the payer's receipt, no CIP box.
class TBoleto104 : public TBoletoLayout {
public:
    TBoleto104();
};

} // namespace finance::slips
