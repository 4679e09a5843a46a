// The tab "Tomador": who takes the service, the taker's data and address.
#include "cte/editor/tf_cte_detalhe.h"

namespace cte {

void TF_CteDetalhe::buildTabTomador()
{
}

void TF_CteDetalhe::rdgTomadorEndTipoPropertiesChange()
{
}

void TF_CteDetalhe::rdgPapelTomadorPropertiesChange()
{
}

} // namespace cte
