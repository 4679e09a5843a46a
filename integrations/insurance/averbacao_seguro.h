#pragma once
// The cargo-insurance endorsement of one CTe: what its insurer needs (read from the CTe's insurance row
// for which the emitter is responsible), the call to the endorsement service and the reading of its answer.
// Writes nothing to the database; failures of the call are raised.
#include "edoc/api/averbacao_seguro.h"
#include <QString>
#include <memory>

namespace net {
class HttpTransport;
}

namespace integrations {

struct TEnvioAverbacao {
    bool utilizaWebService = false;
    QString usuario;
    QString senha;
    QString codAtm;
    QString xmlCte;
    QString xmlCteCancel;
    int retorno = -1; // 1 uses the web service, 0 does not, -1 no eligible row
};

// One query on "Data_Base": a normal CTe (type 0), an insurance row of responsible 4 whose endorsement
// situation (null read as "P") is not "C", its insurer; the first row.
TEnvioAverbacao CarregarDadosAverbacao(double id_cte);

// Reads one answer of the service. Raises xml::XmlError for an answer that is not XML and FalhaIntegracao
// when the root has no child of the classified element.
edoc::TXMLAverbacao InterpretarRetornoAverbacao(const QString& answer);

// kind 0 the CTe's own XML, 1 its cancellation XML. Raises the call's failures (net::ServiceError) and
// those of the answer's reading.
edoc::TXMLAverbacao AverbarCTe(int kind, double id_cte, std::shared_ptr<net::HttpTransport> transporte = {});

// Fills the managers' endorsement slot with AverbarCTe.
void instalarAverbacaoSeguro();

} // namespace integrations
