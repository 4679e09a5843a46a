// The tab "Destinatário": the recipient and its delivery place.
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/register/tf_cte.h"

namespace cte {

using namespace editor_detail;

void TF_CteDetalhe::buildTabDestinatario()
{
    pcDestinatario = pages(tbsDestinatario, "pcDestinatario");
    tbsDadosDestinatario = page(pcDestinatario, "tbsDadosDestinatario", "Destinatário");
    rdgDestinatarioEndTipo =
        addressKind(tbsDadosDestinatario, "rdgDestinatarioEndTipo", F_Cte.DS_MainTable, "DESTINATARIO_TIPO_ENDERECO");
    tbsLocalEntregaDestinatario =
        page(pcDestinatario, "tbsLocalEntregaDestinatario", "Local Entrega Diferente Endereço Destinatário");
}

void TF_CteDetalhe::rdgDestinatarioEndTipoPropertiesChange() { }

} // namespace cte
