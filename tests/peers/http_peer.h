#pragma once
// What the fakes over cpp-httplib share: serving one handler on 127.0.0.1 on a thread of their own.
#include <QString>
#include <condition_variable>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <thread>

namespace peers {

// Routes every method to the handler, one request per connection (nothing lingers when the fake stops),
// listens on 127.0.0.1 (port 0: any free one) and serves on the thread given. Answers the port; throws
// naming the fake when it cannot listen.
int serve(httplib::Server& server, std::thread& thread, const httplib::Server::Handler& handler, const char* fake,
          int port = 0);
// Stops the server and waits for its thread.
void stopServing(httplib::Server& server, std::thread& thread);
// A port of 127.0.0.1 where nothing listens (one just let go of).
int closedPort();

class TestCa;

// A fake's listener: plain HTTP, or TLS with a server certificate of the CA given; its serving thread;
// and the stop flag with the wake-up that stalled answers wait on (both under `mutex`).
struct HttpListener {
    bool tls = false;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;

    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;

    void listen(const TestCa* ca, const httplib::Server::Handler& handler, const char* fake, int port = 0);
    // Sets the stop flag, wakes the stalled answers, stops the server and waits for its thread.
    void close();
    QString address() const;
};

} // namespace peers
