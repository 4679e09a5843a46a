#include "integrations/registry/integration_settings.h"
#include "frame/routines/installation_settings.h"

namespace integrations {

IntegrationSettings IntegrationSettings::fromFile(const QString& path)
{
    const frame::SettingsSection section(path, QStringLiteral("Integrations"));
    IntegrationSettings settings;
    settings.caFile = section.file(QStringLiteral("CaFile"));
    settings.timeouts = section.timeouts(settings.timeouts);
    return settings;
}

IntegrationSettings IntegrationSettings::installation() { return fromFile(frame::installationSettingsFile()); }

} // namespace integrations
