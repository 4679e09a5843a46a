/*
 * Reads the application code from a settings file and checks its form; reading accepts whatever
 * the file holds, so valid() has to be asked separately.
 */
#include "integrations/monitoring/trafegus_settings.h"
#include "frame/routines/installation_settings.h"
#include <algorithm>

namespace integrations {

bool TrafegusSettings::valid() const
{
    // Only ASCII digits count: "012" passes, "12" and "12a" do not.
    return applicationCode.size() == 3
           && std::all_of(applicationCode.begin(), applicationCode.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

TrafegusSettings TrafegusSettings::fromFile(const QString& path)
{
    return {frame::SettingsSection(path, QStringLiteral("Trafegus")).text(QStringLiteral("ApplicationCode"))};
}

TrafegusSettings TrafegusSettings::installation() { return fromFile(frame::installationSettingsFile()); }

} // namespace integrations
