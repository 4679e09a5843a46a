/*
 * Reads the postal-code service's section of a settings file into a plain struct; the installation
 * variant only supplies the path.
 */
#include "cte/editor/postal_code_settings.h"
#include "frame/routines/installation_settings.h"

namespace cte {

PostalCodeServiceSettings PostalCodeServiceSettings::fromFile(const QString& path)
{
    const frame::SettingsSection section(path, QStringLiteral("PostalCodeService"));
    PostalCodeServiceSettings settings;
    settings.address = section.text(QStringLiteral("Address"));
    settings.hashAut = section.raw(QStringLiteral("HashAut"));
    settings.caFile = section.file(QStringLiteral("CaFile"));
    // The struct's initial time-outs go in as the fallback for missing keys.
    settings.timeouts = section.timeouts(settings.timeouts);
    return settings;
}

PostalCodeServiceSettings PostalCodeServiceSettings::installation() { return fromFile(frame::installationSettingsFile()); }

} // namespace cte
