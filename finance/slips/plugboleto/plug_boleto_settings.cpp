/*
 * Fills one settings object from the [PlugBoleto] section of a settings file. Each call constructs
 * a new section reader from the path, and installation() is the same read applied to the
 * installation's own file, so both go through the same checks.
 */
#include "finance/slips/plugboleto/plug_boleto_settings.h"
#include "frame/routines/installation_settings.h"

namespace finance::slips {

PlugBoletoSettings PlugBoletoSettings::fromFile(const QString& path)
{
    const frame::SettingsSection section(path, QStringLiteral("PlugBoleto"));
    const auto texto = [&](const char* key) { return section.text(QString::fromLatin1(key)); };
    PlugBoletoSettings settings;
    settings.hostProducao = texto("HostProducao");
    settings.hostHomologacao = texto("HostHomologacao");
    settings.hostImpressaoProducao = texto("HostImpressaoProducao");
    settings.hostImpressaoHomologacao = texto("HostImpressaoHomologacao");
    settings.https = section.flag(QStringLiteral("Https"), true, QStringLiteral("deve ser 0 (http) ou 1 (https)."));
    settings.caFile = section.file(QStringLiteral("CaFile"));
    settings.cnpjSoftwareHouse = texto("CnpjSoftwareHouse");
    settings.tokenSoftwareHouse = texto("TokenSoftwareHouse");
    settings.cnpjCedentePadrao = texto("CnpjCedentePadrao");
    // The time-outs the struct starts with are handed in and replaced by the result, so no default
    // is repeated here.
    settings.timeouts = section.timeouts(settings.timeouts);
    return settings;
}

PlugBoletoSettings PlugBoletoSettings::installation() { return fromFile(frame::installationSettingsFile()); }

} // namespace finance::slips
