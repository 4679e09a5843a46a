#pragma once
// Section [Apisul] of the installation's settings file (frame/routines/installation_settings.h).
#include <QString>

namespace integrations {

// Address: scheme, host and port of the risk-management SMP service (its path is appended). Empty when not set.
struct ApisulSettings {
    QString address;

    static ApisulSettings fromFile(const QString& path);
    static ApisulSettings installation();
};

} // namespace integrations
