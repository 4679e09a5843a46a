/*
 * Builds the settings from the Library text of one section, read either from a given path or from
 * the installation's settings file.
 */
#include "integrations/traceability/safetrace_settings.h"
#include "frame/routines/installation_settings.h"

namespace integrations {

SafeTraceSettings SafeTraceSettings::fromFile(const QString& path)
{
    return {frame::SettingsSection(path, QStringLiteral("SafeTrace")).text(QStringLiteral("Library"))};
}

SafeTraceSettings SafeTraceSettings::installation() { return fromFile(frame::installationSettingsFile()); }

} // namespace integrations
