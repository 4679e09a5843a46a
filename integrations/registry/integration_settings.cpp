/*
 * Loads the settings that the integrations' clients share and builds SOAP endpoints from them.
 * soapEndpoint() joins a caller's address and path, then adds the time-outs and CA file read
 * through installation().
 */
#include "integrations/registry/integration_settings.h"
#include "frame/routines/installation_settings.h"
#include "platform/net/service_error.h"

namespace integrations {

IntegrationSettings IntegrationSettings::fromFile(const QString& path)
{
    const frame::SettingsSection section(path, QStringLiteral("Integrations"));
    IntegrationSettings settings;
    settings.caFile = section.file(QStringLiteral("CaFile"));
    // The defaults already in the struct are handed in as the fallback, so a missing key keeps its
    // default.
    settings.timeouts = section.timeouts(settings.timeouts);
    return settings;
}

IntegrationSettings IntegrationSettings::installation() { return fromFile(frame::installationSettingsFile()); }

net::soap::Endpoint soapEndpoint(const QString& service, const QString& address, const QString& setting,
                                 const QString& path)
{
    QString url = address.trimmed();
    // Tested after trimming, so an address made only of blanks is also reported as not configured.
    if (url.isEmpty())
        throw net::ServiceError(net::ServiceError::Kind::Configuration, service, {},
                                QStringLiteral("endereço não configurado; informe %1 no arquivo de configuração da "
                                               "instalação (%2)")
                                    .arg(setting, frame::installationSettingsFile()));
    // Removes every trailing slash, so the path must bring its own: "host:8080//" with "/ws"
    // becomes "host:8080/ws".
    while (url.endsWith(u'/'))
        url.chop(1);
    const IntegrationSettings settings = IntegrationSettings::installation();
    net::soap::Endpoint endpoint;
    endpoint.service = service;
    endpoint.url = url + path;
    endpoint.timeouts = settings.timeouts;
    endpoint.caFile = settings.caFile;
    return endpoint;
}

} // namespace integrations
