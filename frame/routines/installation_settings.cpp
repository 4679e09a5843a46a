#include "frame/routines/installation_settings.h"
#include "platform/db/value_conversion.h"
#include "platform/sys/ini_file.h"
#include "platform/sys/plugin_library.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace frame {
namespace {

const QString kSection = QStringLiteral("PostalCodeService");
const QString kDocumentServer = QStringLiteral("DocumentServer");

[[noreturn]] void refuse(const sys::IniFile& file, const QString& section, const QString& key, const QString& rule)
{
    throw std::invalid_argument(
        QStringLiteral("%1: %2/%3 %4").arg(file.fileName(), section, key, rule).toStdString());
}

std::chrono::milliseconds seconds(const sys::IniFile& file, const QString& section, const QString& key,
                                  std::chrono::milliseconds fallback)
{
    const QString text = file.readString(section, key).trimmed();
    if (text.isEmpty())
        return fallback;
    double value = 0;
    if (!db::parseNumber(text, value) || !(value > 0) || value > 86400)
        refuse(file, section, key, QStringLiteral("deve ser um número de segundos maior que zero."));
    return std::chrono::milliseconds(qint64(std::llround(value * 1000)));
}

// CaFile, relative to the settings file's folder; empty when not given.
QString caFileOf(const sys::IniFile& file, const QString& path, const QString& section)
{
    const QString caFile = file.readString(section, QStringLiteral("CaFile")).trimmed();
    return caFile.isEmpty() ? QString() : QFileInfo(path).absoluteDir().absoluteFilePath(caFile);
}

net::Timeouts timeoutsOf(const sys::IniFile& file, const QString& section, net::Timeouts timeouts)
{
    timeouts.connect = seconds(file, section, QStringLiteral("ConnectTimeout"), timeouts.connect);
    timeouts.reply = seconds(file, section, QStringLiteral("ReplyTimeout"), timeouts.reply);
    return timeouts;
}

} // namespace

QString installationSettingsFile()
{
    const QString fromEnvironment = qEnvironmentVariable("CTE_INSTALLATION_SETTINGS");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    if (!QCoreApplication::instance())
        return {};
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("installation.ini"));
}

PostalCodeServiceSettings PostalCodeServiceSettings::fromFile(const QString& path)
{
    PostalCodeServiceSettings settings;
    if (path.isEmpty() || !QFileInfo::exists(path))
        return settings;
    const sys::IniFile file(path);
    settings.address = file.readString(kSection, QStringLiteral("Address")).trimmed();
    settings.hashAut = file.readString(kSection, QStringLiteral("HashAut"));
    settings.caFile = caFileOf(file, path, kSection);
    settings.timeouts = timeoutsOf(file, kSection, settings.timeouts);
    return settings;
}

QStringList pluginLibrariesOf(const QString& path, const QString& section)
{
    QStringList libraries;
    if (path.isEmpty() || !QFileInfo::exists(path))
        return libraries;
    const QDir folder = QFileInfo(path).absoluteDir();
    const QString text = sys::IniFile(path).readString(section, QStringLiteral("Libraries"));
    for (const QString& name : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (const QString file = name.trimmed(); !file.isEmpty())
            libraries << QDir::cleanPath(folder.absoluteFilePath(file));
    return libraries;
}

void loadInstallationPlugins(const QString& section, const char* entry, void* context)
{
    QStringList errors;
    for (const QString& library : pluginLibrariesOf(installationSettingsFile(), section)) {
        try {
            sys::loadPlugin(library, entry, context);
        } catch (const std::exception& e) {
            errors << QString::fromLocal8Bit(e.what());
        }
    }
    if (!errors.isEmpty())
        throw std::runtime_error(errors.join(QStringLiteral("; ")).toStdString());
}

PostalCodeServiceSettings PostalCodeServiceSettings::installation() { return fromFile(installationSettingsFile()); }

DocumentServerSettings DocumentServerSettings::fromFile(const QString& path)
{
    DocumentServerSettings settings;
    if (path.isEmpty() || !QFileInfo::exists(path))
        return settings;
    const sys::IniFile file(path);
    const QString https = file.readString(kDocumentServer, QStringLiteral("Https")).trimmed();
    if (!https.isEmpty() && https != QLatin1String("0") && https != QLatin1String("1"))
        refuse(file, kDocumentServer, QStringLiteral("Https"), QStringLiteral("deve ser 0 (http) ou 1 (https)."));
    settings.https = https == QLatin1String("1");
    settings.caFile = caFileOf(file, path, kDocumentServer);
    settings.timeouts = timeoutsOf(file, kDocumentServer, settings.timeouts);
    return settings;
}

DocumentServerSettings DocumentServerSettings::installation() { return fromFile(installationSettingsFile()); }

IntegrationSettings IntegrationSettings::fromFile(const QString& path)
{
    IntegrationSettings settings;
    if (path.isEmpty() || !QFileInfo::exists(path))
        return settings;
    const sys::IniFile file(path);
    const QString section = QStringLiteral("Integrations");
    settings.caFile = caFileOf(file, path, section);
    settings.timeouts = timeoutsOf(file, section, settings.timeouts);
    return settings;
}

IntegrationSettings IntegrationSettings::installation() { return fromFile(installationSettingsFile()); }

InsuranceEndorsementSettings InsuranceEndorsementSettings::fromFile(const QString& path)
{
    InsuranceEndorsementSettings settings;
    if (path.isEmpty() || !QFileInfo::exists(path))
        return settings;
    const sys::IniFile file(path);
    settings.address = file.readString(QStringLiteral("InsuranceEndorsement"), QStringLiteral("Address")).trimmed();
    return settings;
}

InsuranceEndorsementSettings InsuranceEndorsementSettings::installation()
{
    return fromFile(installationSettingsFile());
}

SafeTraceSettings SafeTraceSettings::fromFile(const QString& path)
{
    SafeTraceSettings settings;
    if (path.isEmpty() || !QFileInfo::exists(path))
        return settings;
    const sys::IniFile file(path);
    settings.library = file.readString(QStringLiteral("SafeTrace"), QStringLiteral("Library")).trimmed();
    return settings;
}

SafeTraceSettings SafeTraceSettings::installation()
{
    return fromFile(installationSettingsFile());
}

PlugBoletoSettings PlugBoletoSettings::fromFile(const QString& path)
{
    PlugBoletoSettings settings;
    if (path.isEmpty() || !QFileInfo::exists(path))
        return settings;
    const sys::IniFile file(path);
    const QString section = QStringLiteral("PlugBoleto");
    const auto texto = [&](const char* key) { return file.readString(section, QString::fromLatin1(key)).trimmed(); };
    settings.hostProducao = texto("HostProducao");
    settings.hostHomologacao = texto("HostHomologacao");
    settings.hostImpressaoProducao = texto("HostImpressaoProducao");
    settings.hostImpressaoHomologacao = texto("HostImpressaoHomologacao");
    const QString https = texto("Https");
    if (!https.isEmpty() && https != QLatin1String("0") && https != QLatin1String("1"))
        refuse(file, section, QStringLiteral("Https"), QStringLiteral("deve ser 0 (http) ou 1 (https)."));
    settings.https = https != QLatin1String("0");
    settings.caFile = caFileOf(file, path, section);
    settings.cnpjSoftwareHouse = texto("CnpjSoftwareHouse");
    settings.tokenSoftwareHouse = texto("TokenSoftwareHouse");
    settings.cnpjCedentePadrao = texto("CnpjCedentePadrao");
    settings.timeouts = timeoutsOf(file, section, settings.timeouts);
    return settings;
}

PlugBoletoSettings PlugBoletoSettings::installation() { return fromFile(installationSettingsFile()); }

bool TrafegusSettings::valid() const
{
    return applicationCode.size() == 3
           && std::all_of(applicationCode.begin(), applicationCode.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

TrafegusSettings TrafegusSettings::fromFile(const QString& path)
{
    TrafegusSettings settings;
    if (path.isEmpty() || !QFileInfo::exists(path))
        return settings;
    const sys::IniFile file(path);
    settings.applicationCode = file.readString(QStringLiteral("Trafegus"), QStringLiteral("ApplicationCode")).trimmed();
    return settings;
}

TrafegusSettings TrafegusSettings::installation() { return fromFile(installationSettingsFile()); }

CobreBemXSettings CobreBemXSettings::fromFile(const QString& path)
{
    CobreBemXSettings settings;
    if (path.isEmpty() || !QFileInfo::exists(path))
        return settings;
    const sys::IniFile file(path);
    const QString section = QStringLiteral("CobreBemX");
    const auto texto = [&](const char* key) { return file.readString(section, QString::fromLatin1(key)).trimmed(); };
    if (const QString servidor = texto("SmtpServidor"); !servidor.isEmpty())
        settings.smtpServidor = servidor;
    settings.smtpUsuario = texto("SmtpUsuario");
    settings.smtpSenha = file.readString(section, QStringLiteral("SmtpSenha"));
    settings.urlImagensCodigoBarras = texto("UrlImagensCodigoBarras");
    settings.urlLogotipo = texto("UrlLogotipo");
    return settings;
}

CobreBemXSettings CobreBemXSettings::installation() { return fromFile(installationSettingsFile()); }

} // namespace frame
