#pragma once
#include <QString>

namespace frame {

// The database server's current instant as the fiscal layouts write a date-time ("2026-12-17T01:17:12-04:00"):
// in the offset Fuso ("-04:00", a state's zone) when it is one, otherwise in the session's own offset. The
// one routine for every event's dhEvento.
QString DataHoraEvento(const QString& Fuso);

} // namespace frame
