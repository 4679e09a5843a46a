/*
 * Forwards a reclassification to the function assigned to a process-wide slot and returns its
 * answer, or throws when the slot is empty.
 */
#include "edoc/api/reclassificacao.h"
#include <stdexcept>

namespace edoc {

PostReclassificacao& postReclassificacao()
{
    static PostReclassificacao slot;
    return slot;
}

QString Post_Reclassificacao(const QString& AId_Reclassificacao, const QString& AOperacao,
                             const QString& ATipoReclassificacao, const QString& AJsonRetorno)
{
    // Bound by reference, so the call uses whatever is assigned at that moment.
    const PostReclassificacao& post = postReclassificacao();
    if (!post)
        throw std::runtime_error("O serviço de webhooks de reclassificação não está disponível.");
    return post(AId_Reclassificacao, AOperacao, ATipoReclassificacao, AJsonRetorno);
}

} // namespace edoc
