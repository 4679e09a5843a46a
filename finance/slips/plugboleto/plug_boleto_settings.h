#pragma once
// Section [PlugBoleto] of the installation's settings file (frame/routines/installation_settings.h).
#include "platform/net/http_transport.h"
#include <QString>

namespace finance::slips {

// The bank-slip web service: HostProducao, HostHomologacao (main host, with its port when not the scheme's),
// HostImpressaoProducao, HostImpressaoHomologacao (the print-file host), Https (1, the default: "https://";
// 0 plain "http://"), CaFile (optional PEM file of the CAs, relative to the settings file's folder),
// CnpjSoftwareHouse, TokenSoftwareHouse (a secret: never logged, shown, put in a message or in the history),
// CnpjCedentePadrao (the beneficiary sent when a request names none), ConnectTimeout and ReplyTimeout in
// seconds (10 and 30).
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

} // namespace finance::slips
