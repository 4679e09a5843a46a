#pragma once
// Section [SafeTrace] of the installation's settings file (frame/routines/installation_settings.h).
#include <QString>

namespace integrations {

// Library: the full path of the traceability library (empty: DLLSafeTrace.so in the program's folder).
struct SafeTraceSettings {
    QString library;

    static SafeTraceSettings fromFile(const QString& path);
    static SafeTraceSettings installation();
};

} // namespace integrations
