#pragma once
// What a connection has sent to the server: statements (every request, the layer's own ones included)
// and the fetches of its cursors, its reader session's added. For tests and benches.
#include <QtGlobal>

namespace db {

class Connection;

struct Traffic {
    quint64 statements = 0;
    quint64 fetches = 0;
    quint64 roundTrips() const { return statements + fetches; }
};

// Since the connection (and its reader) opened.
Traffic traffic(const Connection& connection);

} // namespace db
