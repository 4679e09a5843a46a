// The tab "Tomador": who takes the service, the taker's data and address.
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/register/tf_cte.h"

namespace cte {

void TF_CteDetalhe::buildTabTomador()
{
    rdgTomadorEndTipo =
        editor_detail::addressKind(tbsTomador, "rdgTomadorEndTipo", F_Cte.DS_MainTable, "TOMADOR_TIPO_ENDERECO");
}

void TF_CteDetalhe::rdgTomadorEndTipoPropertiesChange() { }

void TF_CteDetalhe::rdgPapelTomadorPropertiesChange() { }

} // namespace cte
