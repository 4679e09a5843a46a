#pragma once
// Section [PostalCodeService] of the installation's settings file (frame/routines/installation_settings.h).
#include "platform/net/http_transport.h"
#include <QString>

namespace cte {

// Address (scheme, host and port of the postal-code service; the service's path is appended), HashAut (the
// authorisation value: a secret, never logged, shown or put in a message), CaFile (optional PEM file of the
// CAs the server's certificate must chain to, relative to the settings file's folder; else the system's
// bundle), ConnectTimeout and ReplyTimeout in seconds (10 and 30 when missing). A missing file or section
// gives empty texts and the default time-outs.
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

} // namespace cte
