#pragma once
// Section [DocumentServer] of the installation's settings file (frame/routines/installation_settings.h), read
// by both managers and the correction letters.
#include "platform/net/http_transport.h"
#include <QString>

namespace edoc {

// How the document server is reached (its host, port and account are the company's parameters in the
// database): ConnectTimeout and ReplyTimeout in seconds (10 and 60 when missing); Https 1 for "https://" (0,
// the default, plain "http://"); CaFile (optional PEM file of the CAs, relative to the settings file's folder;
// the server's certificate is always verified, against the system's bundle when there is none).
struct DocumentServerSettings {
    bool https = false;
    QString caFile;
    net::Timeouts timeouts{std::chrono::milliseconds(10'000), std::chrono::milliseconds(60'000)};

    // From a settings file. Raises std::invalid_argument for a time-out that is not a positive number of
    // seconds or an Https that is neither 0 nor 1.
    static DocumentServerSettings fromFile(const QString& path);
    static DocumentServerSettings installation();
};

} // namespace edoc
