/*
 * Reads the endorsement service's address from one section of a settings file, which the caller
 * names or the installation supplies, and keeps nothing between calls.
 */
#include "integrations/insurance/insurance_endorsement_settings.h"
#include "frame/routines/installation_settings.h"

namespace integrations {

InsuranceEndorsementSettings InsuranceEndorsementSettings::fromFile(const QString& path)
{
    return {frame::SettingsSection(path, QStringLiteral("InsuranceEndorsement")).text(QStringLiteral("Address"))};
}

InsuranceEndorsementSettings InsuranceEndorsementSettings::installation()
{
    return fromFile(frame::installationSettingsFile());
}

} // namespace integrations
