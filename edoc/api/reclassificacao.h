#pragma once
// The reclassification webhook an invoicing undo posts: the slot through which the outside-service
// integrations publish a reclassification document.
#include <QString>
#include <functional>

namespace edoc {

// Publishes the reclassification of that id and type ("OP", "NF", "FAT", "EP") under the operation letter;
// "OK", or the failure's text.
using PostReclassificacao = std::function<QString(const QString& AId_Reclassificacao, const QString& AOperacao,
                                                  const QString& ATipoReclassificacao, const QString& AJsonRetorno)>;

// The slot the integrations fill; empty until then.
PostReclassificacao& postReclassificacao();

// Through the slot; without one it raises "O serviço de webhooks de reclassificação não está disponível.".
QString Post_Reclassificacao(const QString& AId_Reclassificacao, const QString& AOperacao,
                             const QString& ATipoReclassificacao, const QString& AJsonRetorno);

} // namespace edoc
