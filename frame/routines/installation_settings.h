#pragma once
// The installation's own settings file (installation.ini): what an installation sets that the database
// does not hold. Sections: [TextScrambler] (text_scrambler.h), [PostalCodeService], [DocumentServer],
// [Integrations], [InsuranceEndorsement], [PlugBoleto], [Trafegus] and [CobreBemX] (below); plug-in
// libraries under [InspectionPrintRoutines] and [CobreBemX] (pluginLibrariesOf).
#include "platform/net/http_transport.h"
#include <QString>
#include <QStringList>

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

// Section [PostalCodeService]: Address (scheme, host and port of the postal-code service; the service's
// path is appended), HashAut (the authorisation value: a secret, never logged, shown or put in a message),
// CaFile (optional PEM file of the CAs the server's certificate must chain to, relative to the settings
// file's folder; else the system's bundle), ConnectTimeout and ReplyTimeout in seconds (10 and 30 when
// missing). A missing file or section gives empty texts and the default time-outs.
struct PostalCodeServiceSettings {
    QString address;
    QString hashAut;
    QString caFile;
    net::Timeouts timeouts;

    // From a settings file. Raises std::invalid_argument for a time-out that is not a positive number
    // of seconds.
    static PostalCodeServiceSettings fromFile(const QString& path);
    static PostalCodeServiceSettings installation();
};

// Section [DocumentServer], how the managers reach the document server (its host, port and account are
// the company's parameters in the database): ConnectTimeout and ReplyTimeout in seconds (10 and 60 when
// missing); Https 1 for "https://" (0, the default, plain "http://"); CaFile as for the postal-code service
// (the server's certificate is always verified, against the system's bundle when there is none).
struct DocumentServerSettings {
    bool https = false;
    QString caFile;
    net::Timeouts timeouts{std::chrono::milliseconds(10'000), std::chrono::milliseconds(60'000)};

    // From a settings file. Raises std::invalid_argument for a time-out that is not a positive number of
    // seconds or an Https that is neither 0 nor 1.
    static DocumentServerSettings fromFile(const QString& path);
    static DocumentServerSettings installation();
};

// Section [Integrations], what every REST and SOAP client of the outside-service integrations shares (their
// addresses and credentials are rows of the integration registry or settings of their own): CaFile as
// for the postal-code service, ConnectTimeout and ReplyTimeout in seconds (10 and 30 when missing).
struct IntegrationSettings {
    QString caFile;
    net::Timeouts timeouts;

    static IntegrationSettings fromFile(const QString& path);
    static IntegrationSettings installation();
};

// Section [InsuranceEndorsement]: Address (scheme, host and port of the cargo-insurance endorsement
// service; its path is appended). Empty when not set.
struct InsuranceEndorsementSettings {
    QString address;

    static InsuranceEndorsementSettings fromFile(const QString& path);
    static InsuranceEndorsementSettings installation();
};

// Section [SafeTrace]: Library, the full path of the traceability library (empty: DLLSafeTrace.so in the
// program's folder).
struct SafeTraceSettings {
    QString library;

    static SafeTraceSettings fromFile(const QString& path);
    static SafeTraceSettings installation();
};

// Section [PlugBoleto], the bank-slip web service: HostProducao, HostHomologacao (main host, with its port
// when not the scheme's), HostImpressaoProducao, HostImpressaoHomologacao (the print-file host), Https (1,
// the default: "https://"; 0 plain "http://"), CaFile as for the postal-code service, CnpjSoftwareHouse,
// TokenSoftwareHouse (a secret: never logged, shown, put in a message or in the history), CnpjCedentePadrao
// (the beneficiary sent when a request names none), ConnectTimeout and ReplyTimeout in seconds (10 and 30).
struct PlugBoletoSettings {
    QString hostProducao;
    QString hostHomologacao;
    QString hostImpressaoProducao;
    QString hostImpressaoHomologacao;
    bool https = true;
    QString caFile;
    QString cnpjSoftwareHouse;
    QString tokenSoftwareHouse;
    QString cnpjCedentePadrao;
    net::Timeouts timeouts;

    // From a settings file. Raises std::invalid_argument for a time-out that is not a positive number of
    // seconds or an Https that is neither 0 nor 1.
    static PlugBoletoSettings fromFile(const QString& path);
    static PlugBoletoSettings installation();
};

// Section [Trafegus]: ApplicationCode, the code the risk-management service gave this system (three
// decimal digits, sent in every request's "X-App-Trafegus" header). Empty when not set.
struct TrafegusSettings {
    QString applicationCode;

    // True when the code is three decimal digits.
    bool valid() const;
    static TrafegusSettings fromFile(const QString& path);
    static TrafegusSettings installation();
};

// Section [CobreBemX], what the outside boleto component is given for its e-mails: SmtpServidor ("localhost"
// when missing; port 25), SmtpUsuario, SmtpSenha (a secret: never logged, shown or put in a message),
// UrlImagensCodigoBarras and UrlLogotipo (scheme and host of the image services; the paths "/imagenscbe/" and
// "/banners/BannerCBE.gif" are appended).
struct CobreBemXSettings {
    QString smtpServidor = QStringLiteral("localhost");
    QString smtpUsuario;
    QString smtpSenha;
    QString urlImagensCodigoBarras;
    QString urlLogotipo;

    static CobreBemXSettings fromFile(const QString& path);
    static CobreBemXSettings installation();
};

} // namespace frame
