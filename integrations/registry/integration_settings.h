#pragma once
// Section [Integrations] of the installation's settings file (frame/routines/installation_settings.h).
#include "platform/net/http_transport.h"
#include "platform/net/soap_client.h"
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

// The endpoint of a SOAP service at an address of the installation's settings (scheme, host and port; the
// service's path appended) with the CA file and time-outs of [Integrations]. An empty address raises a
// configuration net::ServiceError naming the setting (e.g. "[Apisul] Address").
net::soap::Endpoint soapEndpoint(const QString& service, const QString& address, const QString& setting,
                                 const QString& path);

} // namespace integrations
