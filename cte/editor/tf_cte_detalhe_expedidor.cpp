// The tab "Expedidor": the dispatcher and its address.
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/register/tf_cte.h"

namespace cte {

void TF_CteDetalhe::buildTabExpedidor()
{
    db::DataSource* row = F_Cte.DS_MainTable;
    edtExpedidorEntidade =
        editor_detail::dbEdit(tbsxpedidor, "edtExpedidorEntidade", row, "EXPEDIDOR_CODIGO_ENTIDADE", 70);
    cxDBRadioGroup2 = editor_detail::addressKind(tbsxpedidor, "cxDBRadioGroup2", row, "EXPEDIDOR_TIPO_ENDERECO");
}

void TF_CteDetalhe::rdgExpedidorEndTipoPropertiesChange() { }

} // namespace cte
