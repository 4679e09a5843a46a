// The tab "Remetente": the sender and the documents whose goods the CTe carries.
#include "cte/editor/tf_cte_detalhe.h"
#include "cte/editor/tf_cte_detalhe_support.h"
#include "cte/register/tf_cte.h"

namespace cte {

using namespace editor_detail;

void TF_CteDetalhe::buildTabRemetente()
{
    pcRementente = pages(tbsRementente, "pcRementente");
    tbsDadosRementente = page(pcRementente, "tbsDadosRementente", "Remetente");
    rgRementeTipoEndereco =
        addressKind(tbsDadosRementente, "rgRementeTipoEndereco", F_Cte.DS_MainTable, "REMETENTE_TIPO_ENDERECO");
    tbsDocumentos = page(pcRementente, "tbsDocumentos", "Documentos");
    buildDocumentModelBox();
    pcDocumentos = pages(tbsDocumentos, "pcDocumentos");
    tbsNfe = page(pcDocumentos, "tbsNfe", "NF-e");
    tbsNotaFiscal = page(pcDocumentos, "tbsNotaFiscal", "Nota Fiscal ou Nota Produtor");
    tbsOutros = page(pcDocumentos, "tbsOutros", "Declaração, Dutoviário ou Outros");
}

void TF_CteDetalhe::rdgRemetenteEndTipoPropertiesChange() { }

} // namespace cte
