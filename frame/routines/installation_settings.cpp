#include "frame/routines/installation_settings.h"
#include "platform/db/value_conversion.h"
#include "platform/sys/ini_file.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <stdexcept>

namespace frame {
namespace {

const QString kSection = QStringLiteral("PostalCodeService");

std::chrono::milliseconds seconds(const sys::IniFile& file, const QString& key, std::chrono::milliseconds fallback)
{
    const QString text = file.readString(kSection, key).trimmed();
    if (text.isEmpty())
        return fallback;
    double value = 0;
    if (!db::parseNumber(text, value) || !(value > 0) || value > 86400)
        throw std::invalid_argument(QStringLiteral("%1: %2/%3 deve ser um número de segundos maior que zero.")
                                        .arg(file.fileName(), kSection, key)
                                        .toStdString());
    return std::chrono::milliseconds(qint64(std::llround(value * 1000)));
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
    const QString caFile = file.readString(kSection, QStringLiteral("CaFile")).trimmed();
    if (!caFile.isEmpty())
        settings.caFile = QFileInfo(path).absoluteDir().absoluteFilePath(caFile);
    settings.timeouts.connect = seconds(file, QStringLiteral("ConnectTimeout"), settings.timeouts.connect);
    settings.timeouts.reply = seconds(file, QStringLiteral("ReplyTimeout"), settings.timeouts.reply);
    return settings;
}

PostalCodeServiceSettings PostalCodeServiceSettings::installation() { return fromFile(installationSettingsFile()); }

} // namespace frame
