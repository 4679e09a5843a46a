#pragma once
// Section [InsuranceEndorsement] of the installation's settings file (frame/routines/installation_settings.h).
#include <QString>

namespace integrations {

// Address: scheme, host and port of the cargo-insurance endorsement service (its path is appended). Empty
// when not set.
struct InsuranceEndorsementSettings {
    QString address;

    static InsuranceEndorsementSettings fromFile(const QString& path);
    static InsuranceEndorsementSettings installation();
};

} // namespace integrations
