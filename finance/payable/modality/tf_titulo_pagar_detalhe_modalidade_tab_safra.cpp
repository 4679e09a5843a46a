// The Safra tab (bank 422): launch form, value, favoured party and account.
// The tab is built from the table of the four tabs that read their launch forms from the bank's view.
#include "finance/payable/modality/tf_titulo_pagar_detalhe_modalidade.h"

namespace finance {

void TF_Titulo_Pagar_Detalhe_Modalidade::criaTabSafra() { tabSafra = criaAbaLista(422); }

} // namespace finance
