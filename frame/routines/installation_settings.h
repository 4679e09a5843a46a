#pragma once
// The installation's own settings file (installation.ini): what an installation sets that the database
// does not hold. Each section belongs to the part that reads it and is read through SettingsSection:
// [TextScrambler] (frame/routines/text_scrambler.h), [PostalCodeService] (cte/editor/postal_code_settings.h),
// [DocumentServer] (edoc/api/document_server_settings.h), [Integrations] (integrations/registry/integration_settings.h), [InsuranceEndorsement] (integrations/insurance/insurance_endorsement_settings.h),
// [Trafegus] (integrations/monitoring/trafegus_settings.h), [PlugBoleto] (finance/slips/plugboleto/
// plug_boleto_settings.h), [CobreBemX] (finance/slips/cobrebemx_settings.h); plug-in libraries under
// [InspectionPrintRoutines], [DuplicatePrintRoutines] and [CobreBemX] (pluginLibrariesOf).
#include "platform/net/http_transport.h"
#include <QString>
#include <QStringList>
#include <memory>

namespace sys {
class IniFile;
}

namespace frame {

// $CTE_INSTALLATION_SETTINGS when set, else "installation.ini" in the host program's folder; empty when
// there is neither (no application object).
QString installationSettingsFile();

// The plug-in libraries a section names (key Libraries: files separated by ';', relative to the settings
// file's folder), in order; empty when the file, the section or the key is missing.
QStringList pluginLibrariesOf(const QString& path, const QString& section);
// Loads the plug-ins a section of the installation's settings file names, each once for the process
// (sys::loadPlugin), calling their entry with the context. A file that cannot be loaded does not stop the
// others; afterwards std::runtime_error names every such file.
void loadInstallationPlugins(const QString& section, const char* entry, void* context);

// One section of a settings file as its owner reads it (sections and keys found without regard to case): a
// missing file, section or key reads as empty. A value that breaks its rule raises std::invalid_argument
// naming the file, the section, the key and the rule.
class SettingsSection {
public:
    SettingsSection(const QString& path, QString section);
    // The section of the installation's file.
    static SettingsSection installation(const QString& section);

    // The value without the blanks around it; raw(), as written (a secret keeps them).
    QString text(const QString& key) const;
    QString raw(const QString& key) const;
    // A file named relative to the settings file's folder (an absolute name stays); empty when not given.
    QString file(const QString& key) const;
    // ConnectTimeout and ReplyTimeout in seconds (a decimal comma or point), each the default's when missing;
    // a value that is not a positive number of seconds (up to a day) is refused.
    net::Timeouts timeouts(net::Timeouts defaults) const;
    // 0 or 1, the fallback when missing; anything else is refused with the rule given.
    bool flag(const QString& key, bool fallback, const QString& rule) const;
    [[noreturn]] void refuse(const QString& key, const QString& rule) const;

private:
    QString path_;
    QString section_;
    std::shared_ptr<const sys::IniFile> file_; // null when there is no file
};

} // namespace frame
