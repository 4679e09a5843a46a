#pragma once
// Section [Integrations] of the installation's settings file (frame/routines/installation_settings.h).
#include "platform/net/http_transport.h"
#include <QString>

namespace integrations {

// What every REST and SOAP client of the outside-service integrations shares (their addresses and
// credentials are rows of the integration registry or settings of their own): CaFile (optional PEM file of
// the CAs, relative to the settings file's folder), ConnectTimeout and ReplyTimeout in seconds (10 and 30
// when missing).
struct IntegrationSettings {
    QString caFile;
    net::Timeouts timeouts;

    static IntegrationSettings fromFile(const QString& path);
    static IntegrationSettings installation();
};

} // namespace integrations
