#pragma once
// The client of the risk-management SMP service's contract ISMP (WCF, SOAP 1.1 document/literal wrapped,
// UTF-8): the operation element in the service namespace with its token and its parameter, SOAPAction the
// service namespace + "ISMP/" + the operation, one POST. A transport failure, an HTTP error, a fault or an
// answer that cannot be read raises net::ServiceError (a fault's faultText() is the fault string); no answer
// is handed out then. The token is each call's secret: no error text shows it.
#include "integrations/apisul/smp_mensagens.h"
#include "platform/net/http_transport.h"
#include <functional>
#include <memory>

namespace integrations::apisul {

class ISMP {
public:
    virtual ~ISMP() = default;
    // Answers RetornoInsereSMP, RetornoBuscaSMP and RetornoCancelaSMP; the parameters are SMPModeloIntegracao,
    // BuscaSMPModeloIntegracao and CancelaSMPModeloIntegracao.
    virtual Mensagem InsereSMP(int token, const Mensagem& smp) = 0;
    virtual Mensagem BuscaSMP(int token, const Mensagem& buscaSMPModeloIntegracao) = 0;
    virtual Mensagem CancelaSMP(int token, const Mensagem& cancelaSMPModeloIntegracao) = 0;
};

inline const QString kSMPPath = QStringLiteral("/ApisulLog.Integracao.SMP.svc");

// The SOAPAction of an operation.
QString acaoSMP(const QString& operacao);

// A proxy bound to the installation's [Apisul] Address (plus kSMPPath), with the CA file and time-outs of
// [Integrations]; a missing address raises a configuration net::ServiceError naming the setting. Without a
// transport, one of its own over libcurl, living as long as the proxy.
std::unique_ptr<ISMP> GetISMP(std::shared_ptr<net::HttpTransport> transporte = {});

// A transport that hands each outgoing request (the operation named by its SOAPAction, and the request text)
// to a hook before sending it over libcurl.
class TransporteComCopia : public net::HttpTransport {
public:
    using Gancho = std::function<void(const QString& metodo, const QByteArray& requisicao)>;
    explicit TransporteComCopia(Gancho antesDeEnviar);
    net::HttpResponse post(const net::HttpRequest& request) override;
    net::HttpResponse get(const net::HttpRequest& request) override;

private:
    Gancho antesDeEnviar_;
    net::CurlTransport curl_;
};

} // namespace integrations::apisul
