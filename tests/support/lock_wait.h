#pragma once
// Two-station tests: one station's statement waits for the other's lock.
#include <QString>

namespace tests {

// Returns once a session of the database of conninfo waits for a lock (row or advisory), or after
// timeoutMs; on a connection of its own, so it can run beside the waiting one.
void esperaUmaSessaoBloqueada(const QString& conninfo, int timeoutMs = 20000);

} // namespace tests
