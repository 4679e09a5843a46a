/*
 * Reads the service address from the Address key of section Apisul, in a given file or in the
 * installation's own.
 */
#include "integrations/apisul/apisul_settings.h"
#include "frame/routines/installation_settings.h"

namespace integrations {

ApisulSettings ApisulSettings::fromFile(const QString& path)
{
    return {frame::SettingsSection(path, QStringLiteral("Apisul")).text(QStringLiteral("Address"))};
}

ApisulSettings ApisulSettings::installation() { return fromFile(frame::installationSettingsFile()); }

} // namespace integrations
