/*
 * Fills a DocumentServerSettings from the [DocumentServer] section of the installation's file or
 * of one given by path; the struct's initial timeouts go into the section reader and are replaced
 * by what it returns.
 */
#include "edoc/api/document_server_settings.h"
#include "frame/routines/installation_settings.h"

namespace edoc {

DocumentServerSettings DocumentServerSettings::fromFile(const QString& path)
{
    const frame::SettingsSection section(path, QStringLiteral("DocumentServer"));
    DocumentServerSettings settings;
    settings.https = section.flag(QStringLiteral("Https"), false, QStringLiteral("deve ser 0 (http) ou 1 (https)."));
    settings.caFile = section.file(QStringLiteral("CaFile"));
    settings.timeouts = section.timeouts(settings.timeouts);
    return settings;
}

DocumentServerSettings DocumentServerSettings::installation() { return fromFile(frame::installationSettingsFile()); }

} // namespace edoc
