/*
 * Polls the server's session list through its own connection until some session waits for a lock.
 */
#include "tests/support/lock_wait.h"
#include "platform/db/connection.h"
#include <chrono>
#include <thread>

namespace tests {

void esperaUmaSessaoBloqueada(const QString& conninfo, int timeoutMs)
{
    db::Connection observa(conninfo);
    // Adds up only the pauses, so query time comes on top; running out of time isn't reported.
    for (int esperado = 0; esperado < timeoutMs; esperado += 50) {
        const db::Result r = observa.exec(QStringLiteral(
            "SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND datname = current_database()"));
        if (QByteArray(r.rawValue(0, 0)) != "0")
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace tests
