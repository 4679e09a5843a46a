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
        return client_.callRpc(kNamespace + QStringLiteral("#averbaCTe20"), call).text;
    }

private:
    net::soap::Client client_;
};

} // namespace

std::unique_ptr<ATMWebSvrPortType> GetATMWebSvrPortType(std::shared_ptr<net::HttpTransport> transporte)
{
    const InsuranceEndorsementSettings endereco = InsuranceEndorsementSettings::installation();
    if (endereco.address.isEmpty())
        throw net::ServiceError(net::ServiceError::Kind::Configuration, kServico, {},
                                QStringLiteral("endereço não configurado; informe [InsuranceEndorsement] Address no "
                                               "arquivo de configuração da instalação (%1)")
                                    .arg(frame::installationSettingsFile()));
    const IntegrationSettings settings = IntegrationSettings::installation();
    QString url = endereco.address;
    while (url.endsWith(u'/'))
        url.chop(1);
    net::soap::Endpoint endpoint;
    endpoint.service = kServico;
    endpoint.url = url + kATMWebSvrPath;
    endpoint.timeouts = settings.timeouts;
    endpoint.caFile = settings.caFile;
    endpoint.charset = net::soap::Charset::Latin1;
    return std::make_unique<ATMWebSvrProxy>(std::move(endpoint), std::move(transporte));
}

} // namespace integrations
