// The Sofisa tab (bank 637): launch form, value, favoured party and account.
// The tab is built from the table of the four tabs that read their launch forms from the bank's view.
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"

namespace finance {

void TF_Titulo_Pagar_Detalhe_Modalidade::criaTabSofisa() { tabSofisa = criaAbaLista(637); }

} // namespace finance
