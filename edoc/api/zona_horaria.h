#pragma once
// The zone the database keeps its times in. The authority writes its times with their own offset; the
// reply readers (converterDataHoraISO) write them in this zone before anything stores them.
#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace edoc {

// Read from the session of "Data_Base" (its TimeZone; its current offset when the name is not one Qt knows).
void lerZonaHorariaBanco();
// Set directly; an invalid zone leaves the replies' times in their own offset.
void definirZonaHorariaBanco(const QTimeZone& zona);
QTimeZone zonaHorariaBanco();
// An ISO time with its offset ("…-03:00", "…Z") as the same instant in the database's zone; invalid for a
// text without an offset, or while the zone is unknown.
QDateTime instanteNoBanco(const QString& iso);

} // namespace edoc
