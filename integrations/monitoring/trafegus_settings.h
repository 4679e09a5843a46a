#pragma once
// Section [Trafegus] of the installation's settings file (frame/routines/installation_settings.h).
#include <QString>

namespace integrations {

// ApplicationCode: the code the risk-management service gave this system (three decimal digits, sent in every
// request's "X-App-Trafegus" header). Empty when not set.
struct TrafegusSettings {
    QString applicationCode;

    // True when the code is three decimal digits.
    bool valid() const;
    static TrafegusSettings fromFile(const QString& path);
    static TrafegusSettings installation();
};

} // namespace integrations
