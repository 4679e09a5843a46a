/*
 * Locates the installation's settings file and reads single sections of it, as plug-in lists or as
 * checked values. SettingsSection opens the file in its constructor and its copies share that one
 * read-only object. Its readers all go through raw(), so a missing file yields empty text and the
 * callers' fallbacks apply. Values that break a rule leave through refuse(), which throws.
 */
#include "frame/routines/installation_settings.h"
#include "platform/db/value_conversion.h"
#include "platform/sys/ini_file.h"
#include "platform/sys/plugin_library.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <stdexcept>

namespace frame {

QString installationSettingsFile()
{
    const QString fromEnvironment = qEnvironmentVariable("CTE_INSTALLATION_SETTINGS");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    if (!QCoreApplication::instance())
        return {};
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("installation.ini"));
}

QStringList pluginLibrariesOf(const QString& path, const QString& section)
{
    QStringList libraries;
    if (path.isEmpty() || !QFileInfo::exists(path))
        return libraries;
    // The folder is made absolute so that relative library names do not depend on the current
    // directory.
    const QDir folder = QFileInfo(path).absoluteDir();
    const QString text = sys::IniFile(path).readString(section, QStringLiteral("Libraries"));
    // Trimming comes after the split, so a piece of blanks needs its own test: "a; ;b" gives two
    // libraries.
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
            // The failure is kept and the loop goes on; the joined messages are thrown once the
            // whole list has been tried.
            errors << QString::fromLocal8Bit(e.what());
        }
    }
    if (!errors.isEmpty())
        throw std::runtime_error(errors.join(QStringLiteral("; ")).toStdString());
}

SettingsSection::SettingsSection(const QString& path, QString section)
    : path_(path)
    , section_(std::move(section))
{
    if (!path.isEmpty() && QFileInfo::exists(path))
        file_ = std::make_shared<const sys::IniFile>(path);
}

SettingsSection SettingsSection::installation(const QString& section)
{
    return SettingsSection(installationSettingsFile(), section);
}

QString SettingsSection::raw(const QString& key) const { return file_ ? file_->readString(section_, key) : QString(); }

QString SettingsSection::text(const QString& key) const { return raw(key).trimmed(); }

QString SettingsSection::file(const QString& key) const
{
    const QString name = text(key);
    return name.isEmpty() ? QString() : QFileInfo(path_).absoluteDir().absoluteFilePath(name);
}

void SettingsSection::refuse(const QString& key, const QString& rule) const
{
    // The four texts are filled in by one arg() call, so a "%" followed by a digit in the path or
    // key is not taken for a place marker.
    throw std::invalid_argument(QStringLiteral("%1: %2/%3 %4").arg(path_, section_, key, rule).toStdString());
}

net::Timeouts SettingsSection::timeouts(net::Timeouts defaults) const
{
    const auto seconds = [&](const QString& key, std::chrono::milliseconds fallback) {
        const QString value = text(key);
        if (value.isEmpty())
            return fallback;
        double n = 0;
        // Written as !(n > 0) so that a NaN is refused too. The limit of 86400 also keeps the
        // product in milliseconds well within range; "0,5" becomes 500 ms.
        if (!db::parseNumber(value, n) || !(n > 0) || n > 86400)
            refuse(key, QStringLiteral("deve ser um número de segundos maior que zero."));
        return std::chrono::milliseconds(qint64(std::llround(n * 1000)));
    };
    defaults.connect = seconds(QStringLiteral("ConnectTimeout"), defaults.connect);
    defaults.reply = seconds(QStringLiteral("ReplyTimeout"), defaults.reply);
    return defaults;
}

bool SettingsSection::flag(const QString& key, bool fallback, const QString& rule) const
{
    const QString value = text(key);
    if (value.isEmpty())
        return fallback;
    // The test is on the text, not on a number: "true", "01" and "2" are all refused.
    if (value != QLatin1String("0") && value != QLatin1String("1"))
        refuse(key, rule);
    return value == QLatin1String("1");
}

} // namespace frame
