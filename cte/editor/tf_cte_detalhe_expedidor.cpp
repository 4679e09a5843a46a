// The tab "Expedidor": the dispatcher and its address.
#include "cte/editor/tf_cte_detalhe.h"

namespace cte {

void TF_CteDetalhe::buildTabExpedidor()
{
}

void TF_CteDetalhe::rdgExpedidorEndTipoPropertiesChange()
{
}

} // namespace cte
