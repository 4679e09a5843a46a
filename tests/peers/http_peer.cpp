/*
 * Runs a cpp-httplib server on the loopback address in a background thread and shuts it down in an
 * order that cannot hang. listen() picks plain HTTP or TLS, binds, starts the thread and returns
 * once the server is running. close() releases waiting handlers before it stops the server and
 * joins.
 */
#include "tests/peers/http_peer.h"
#include "tests/peers/test_ca.h"
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <stdexcept>
#include <string>

namespace peers {

int serve(httplib::Server& server, std::thread& thread, const httplib::Server::Handler& handler, const char* fake,
          int port)
{
    server.set_keep_alive_max_count(1);
    // Posts read their body themselves: the library refuses a form body above 8 KB with 413 otherwise, and the
    // peers take bodies of any size (a batch of document texts).
    server.Post(".*", [handler](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        // The request is const and arrives without its body, so a copy is filled chunk by chunk;
        // the handler then finds the body in the same place as for the other methods.
        httplib::Request lido = req;
        lido.body.clear();
        reader([&lido](const char* data, size_t size) {
            lido.body.append(data, size);
            return true;
        });
        handler(lido, res);
    });
    server.Get(".*", handler);
    server.Put(".*", handler);
    server.Delete(".*", handler);
    server.Patch(".*", handler);
    // bind_to_port only tells success or failure, so it is mapped to the port or -1 to match
    // bind_to_any_port. A failure throws before the thread is started, leaving nothing to join.
    const int bound =
        port > 0 ? (server.bind_to_port("127.0.0.1", port) ? port : -1) : server.bind_to_any_port("127.0.0.1");
    if (bound <= 0)
        throw std::runtime_error(std::string(fake) + ": cannot listen on 127.0.0.1"
                                 + (port > 0 ? ":" + std::to_string(port) : std::string()));
    // The thread holds a reference to the server, which must therefore outlive it until
    // stopServing() has joined.
    thread = std::thread([&server] { server.listen_after_bind(); });
    // stop() before the loop runs would be lost, and the loop would never end.
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return bound;
}

void stopServing(httplib::Server& server, std::thread& thread)
{
    server.stop();
    if (thread.joinable())
        thread.join();
}

int closedPort()
{
    // The address keeps port 0, so the system picks a free port, which getsockname reads back
    // before the socket is closed.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

void HttpListener::listen(const TestCa* ca, const httplib::Server::Handler& handler, const char* fake, int at)
{
    if (ca) {
        const Credential credential = ca->issueServer();
        server = std::make_unique<httplib::SSLServer>(credential.certificate(), credential.key());
        tls = true;
    } else {
        server = std::make_unique<httplib::Server>();
    }
    port = serve(*server, thread, handler, fake, at);
}

void HttpListener::close()
{
    {
        std::lock_guard lock(mutex);
        // Set under the mutex so that a handler between testing the flag and falling asleep cannot
        // miss the wake-up.
        stopping = true;
    }
    wake.notify_all();
    // Runs after the lock is released: woken handlers need the mutex to finish, and joining while
    // holding it would deadlock. It needs a server, so listen() must have come first.
    stopServing(*server, thread);
}

QString HttpListener::address() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(tls ? QStringLiteral("https") : QStringLiteral("http")).arg(port);
}

} // namespace peers
