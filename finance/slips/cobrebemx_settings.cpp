/*
 * Fills a new settings object from one section of a settings file; the installation variant only
 * chooses the path.
 */
#include "finance/slips/cobrebemx_settings.h"
#include "frame/routines/installation_settings.h"

namespace finance::slips {

CobreBemXSettings CobreBemXSettings::fromFile(const QString& path)
{
    const frame::SettingsSection section(path, QStringLiteral("CobreBemX"));
    CobreBemXSettings settings;
    // An empty server name leaves the "localhost" default in place. The other fields default to
    // empty, so they take whatever the section gives.
    if (const QString servidor = section.text(QStringLiteral("SmtpServidor")); !servidor.isEmpty())
        settings.smtpServidor = servidor;
    settings.smtpUsuario = section.text(QStringLiteral("SmtpUsuario"));
    settings.smtpSenha = section.raw(QStringLiteral("SmtpSenha"));
    settings.urlImagensCodigoBarras = section.text(QStringLiteral("UrlImagensCodigoBarras"));
    settings.urlLogotipo = section.text(QStringLiteral("UrlLogotipo"));
    return settings;
}

CobreBemXSettings CobreBemXSettings::installation() { return fromFile(frame::installationSettingsFile()); }

} // namespace finance::slips
