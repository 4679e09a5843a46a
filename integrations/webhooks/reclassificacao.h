#pragma once
// The reclassification webhook: a stock reclassification document (products changing code between origin
// and destination, by warehouse, with quantity and weight) read from the database and published to the API
// "BrevantoWebhooks" under the resource "Reclassificacao". Document types: "OP" reclassification production
// table, "NF" inbound invoice with its product receipt, "FAT" the orders of a shipment, "EP" deboning.
#include <QString>
#include <memory>

namespace net {
class HttpTransport;
}

namespace integrations {

class TReclassificacao {
public:
    // Without a transport, the webhook connection's own.
    explicit TReclassificacao(std::shared_ptr<net::HttpTransport> transporte = {});

    // "OK" when published or when there is nothing to publish (resource off, document not found); the
    // failure's text otherwise. Always sent by POST; AOperacao is the log letter and gives "operacao".
    // A failure to open the webhook connection or to read the registry is raised.
    QString Post_Reclassificacao(const QString& AId_Reclassificacao, const QString& AOperacao,
                                 const QString& ATipoReclassificacao, const QString& AJsonRetorno);

private:
    std::shared_ptr<net::HttpTransport> transporte_;
};

// Fills the managers' reclassification slot with this module.
void instalarReclassificacao();

} // namespace integrations
