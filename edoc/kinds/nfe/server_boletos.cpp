// The document server's slips of the notes: a return invoice takes slips only when the company says so
// (DEVOLUCAO_ENTRADA_BOLETO); the rest of the slip steps is the base's.
#include "edoc/server/tf_edoc.h"
#include "platform/db/dataset.h"

namespace edoc {

TF_eDoc::RegraDevolucao TF_eDoc::regraDevolucaoBoletos(db::Dataset& selecao)
{
    return utilizaDevolucaoEntradaBoleto(selecao.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value()) ? RegraDevolucao::comBoletos : RegraDevolucao::semBoletos;
}

} // namespace edoc
