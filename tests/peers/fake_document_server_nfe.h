#pragma once
// The document server's notes sent as a batch (kind "nfe"), as the fake document server takes them: the text's
// "NumLote=" and "Formato=tx2" lines, then one "INCLUIR" … "SALVAR" group per note. Every note is read and
// checked before any is taken; the whole request is refused for a note without a well-formed key in ID_A03
// ("NFe" + 44 digits), a key given twice, or a key the server holds already (unless it was rejected), naming
// its situation and protocol. Then each note is taken as the point of sale's single document is (its batch
// number, the authority's outcome for its key, a wrong check digit rejected), and the reply holds one line
// per note. A text of one note is the point of sale's send unchanged.
#include "tests/peers/fake_document_server.h"

namespace peers {

// The batch send of "nfe"; one note goes to umaNota as it came.
QString enviaLoteNFe(FakeDocumentServer::Envio& envio, const FakeDocumentServer::EnviaDocument& umaNota);

// The cancellation a note's "cancela" registered, as the server keeps it ("xmlcancdestinatario"): the request
// with its justification (escaped) and the authority's answer.
QString xmlCancelamentoNFe(const QString& chave, const QString& protocoloAutorizacao, const QString& protocolo,
                           const QString& justificativa, const QString& recebimento);

} // namespace peers
