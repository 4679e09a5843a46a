/*
 * Keeps the database's time zone behind a mutex and uses it to turn ISO instants into database
 * time; lerZonaHorariaBanco has to run, or a zone be set, before instanteNoBanco gives a result.
 */
#include "edoc/api/zona_horaria.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include <mutex>

namespace edoc {

namespace {

std::mutex guarda;
QTimeZone zona;

} // namespace

void definirZonaHorariaBanco(const QTimeZone& z)
{
    std::lock_guard lock(guarda);
    zona = z;
}

QTimeZone zonaHorariaBanco()
{
    std::lock_guard lock(guarda);
    return zona;
}

QDateTime instanteNoBanco(const QString& iso)
{
    const QTimeZone z = zonaHorariaBanco();
    const QDateTime instante = QDateTime::fromString(iso.trimmed(), Qt::ISODate);
    // Text without an offset is refused because it names no instant: "2024-05-01T10:00:00" gives
    // an empty result, while the same text ending in "-03:00" is converted.
    if (!z.isValid() || !instante.isValid()
        || (instante.timeSpec() != Qt::OffsetFromUTC && instante.timeSpec() != Qt::UTC))
        return {};
    return instante.toTimeZone(z);
}

void lerZonaHorariaBanco()
{
    db::Query q(QStringLiteral("Q_ZonaHoraria"), QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("SELECT CURRENT_SETTING('TimeZone') ZONA, CAST(EXTRACT(TIMEZONE FROM CURRENT_TIMESTAMP) AS "
                            "INTEGER) DESLOCAMENTO FROM DUAL"));
    q.open();
    QTimeZone z(q.fieldByName(QStringLiteral("ZONA")).asString().toUtf8());
    // The fallback offset is in seconds: -10800 makes a fixed zone of UTC-03:00.
    if (!z.isValid())
        z = QTimeZone(int(q.fieldByName(QStringLiteral("DESLOCAMENTO")).asInteger()));
    definirZonaHorariaBanco(z);
}

} // namespace edoc
