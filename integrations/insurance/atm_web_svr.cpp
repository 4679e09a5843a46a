/*
 * Sends one CT-e document to the insurer's endorsement service over SOAP and hands back the answer
 * as raw text. The factory at the end builds the endpoint from the installation settings and gives
 * it, with the transport, to a proxy that callers see through the abstract port type. The proxy
 * keeps one SOAP client, and its operation packs the credentials and the XML into an RPC call.
 * Reading the answer is left to the caller.
 */
#include "integrations/insurance/atm_web_svr.h"
#include "frame/routines/installation_settings.h"
#include "integrations/insurance/insurance_endorsement_settings.h"
#include "integrations/registry/integration_settings.h"
#include "platform/net/service_error.h"
#include "platform/net/soap_client.h"

namespace integrations {

namespace {

const QString kNamespace = QStringLiteral("urn:ATMWebSvr");
const QString kServico = QStringLiteral("Serviço de averbação do seguro");

class ATMWebSvrProxy : public ATMWebSvrPortType {
public:
    ATMWebSvrProxy(net::soap::Endpoint endpoint, std::shared_ptr<net::HttpTransport> transporte)
        : client_(std::move(endpoint), std::move(transporte))
    {
    }

    QString averbaCTe20(const QString& usuario, const QString& senha, const QString& codatm,
                        const QString& xmlCTe) override
    {
        const net::soap::RpcCall call{kNamespace,
                                      QStringLiteral("averbaCTe20"),
                                      {net::soap::RpcParam::string(QStringLiteral("usuario"), usuario),
                                       net::soap::RpcParam::secretString(QStringLiteral("senha"), senha),
                                       net::soap::RpcParam::string(QStringLiteral("codatm"), codatm),
                                       net::soap::RpcParam::string(QStringLiteral("xmlCTe"), xmlCTe)}};
        // This comes out as "urn:ATMWebSvr#averbaCTe20", so it has to change together with the
        // operation name inside the call.
        return client_.callRpc(kNamespace + QStringLiteral("#averbaCTe20"), call).text;
    }

private:
    net::soap::Client client_;
};

} // namespace

std::unique_ptr<ATMWebSvrPortType> GetATMWebSvrPortType(std::shared_ptr<net::HttpTransport> transporte)
{
    net::soap::Endpoint endpoint = soapEndpoint(kServico, InsuranceEndorsementSettings::installation().address,
                                                QStringLiteral("[InsuranceEndorsement] Address"), kATMWebSvrPath);
    // Set before the endpoint is moved into the proxy, which offers no way to change it
    // afterwards.
    endpoint.charset = net::soap::Charset::Latin1;
    return std::make_unique<ATMWebSvrProxy>(std::move(endpoint), std::move(transporte));
}

} // namespace integrations
