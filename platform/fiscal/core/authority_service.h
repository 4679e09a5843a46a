#pragma once
#include <QByteArray>
#include <QString>

namespace fiscal {

class Certificate;
struct ComponentConfig;

// One call of a tax authority's web service: SOAP 1.2, the message inside <kind>DadosMsg of the namespace
// "http://www.portalfiscal.inf.br/<kind>/wsdl/" + service (kind "cte" or "nfe"), action = namespace + "/" +
// method, no header element, TLS with the A1 as client certificate and the server checked against the
// configured CA bundle, the configured time-outs, no retry.
struct ServiceCall {
    QString kind = QStringLiteral("cte");
    QString service;      // CTeRecepcaoSincV4, CTeConsultaV4, CTeStatusServicoV4, CTeRecepcaoEventoV4
    QString method;       // cteRecepcao, cteConsultaCT, cteStatusServicoCT, cteRecepcaoEvento
    QString replyElement; // retCTe, retConsSitCTe, retConsStatServCTe, retEventoCTe
    QString url;
    QByteArray message;      // the XML message
    bool compressed = false; // GZip + Base64 (the reception)
};

// The authority's reply element as it was sent, taken from the SOAP body. Throws FiscalError naming the
// service, the address and what went wrong (time-out, certificate, HTTP status, SOAP fault, HTML or a
// truncated or foreign reply).
QByteArray callAuthority(const ServiceCall& call, const ComponentConfig& config, const Certificate& certificate);

QByteArray gzip(const QByteArray& data);

} // namespace fiscal
