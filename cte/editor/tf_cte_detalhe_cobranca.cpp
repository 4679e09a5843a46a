// The tab "Cobrança": the receivable titles of the CTe and the debt-certificate switches.
#include "cte/editor/tf_cte_detalhe.h"

namespace cte {

void TF_CteDetalhe::buildTabCobranca() { }

void TF_CteDetalhe::Desabilita_Validacao_CND() { }

} // namespace cte
