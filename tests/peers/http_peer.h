#pragma once
// What the fakes over cpp-httplib share: serving one handler on 127.0.0.1 on a thread of their own.
#include <httplib.h>
#include <thread>

namespace peers {

// Routes every method to the handler, one request per connection (nothing lingers when the fake stops),
// listens on 127.0.0.1 (port 0: any free one) and serves on the thread given. Answers the port; throws
// naming the fake when it cannot listen.
int serve(httplib::Server& server, std::thread& thread, const httplib::Server::Handler& handler, const char* fake,
          int port = 0);
// Stops the server and waits for its thread.
void stopServing(httplib::Server& server, std::thread& thread);

} // namespace peers
