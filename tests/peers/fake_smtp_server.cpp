/*
 * Plays the server side of an SMTP dialogue, with optional STARTTLS and login, and keeps the
 * messages it accepts. One background thread accepts connections in State::run and handles each to
 * its end in State::serve, so clients are served one after another. Connection hides whether the
 * bytes travel plain or encrypted. The switches, the recorded commands and the messages are shared
 * with the test's thread under State's mutex, while the credentials, the listening socket and the
 * TLS context are set before the thread starts and are read without it.
 */
#include "tests/peers/fake_smtp_server.h"
#include "tests/peers/test_ca.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace peers {

struct FakeSmtpServer::State {
    Credential credential;
    QString user, password;
    int listener = -1;
    int port = 0;
    SSL_CTX* ctx = nullptr;
    std::thread thread;
    // Checked by the loops in run and readLine, which wait at most 100 ms at a time, so that the
    // destructor can join the thread.
    std::atomic<bool> stop{false};
    mutable std::mutex mutex;
    bool offerStartTls = true;
    bool stall = false;
    QStringList refused;
    QString folder; // where each message is written, empty: none
    std::vector<ReceivedMail> messages;
    QStringList commands;
    int authAttempts = 0;

    explicit State(Credential c)
        : credential(std::move(c))
    {
    }
    void run();
    void serve(int fd);
    void keep(const QByteArray& data);
};

namespace {

// One client connection, plain or TLS.
class Connection {
public:
    // Takes over the descriptor and closes it on destruction; the stop flag must outlive the
    // object.
    Connection(int fd, const std::atomic<bool>& stop)
        : fd_(fd)
        , stop_(stop)
    {
    }
    ~Connection()
    {
        if (ssl_) {
            // The TLS closing notice has to go out while the socket is still open. SSL_free leaves
            // the descriptor alone, hence the close that follows.
            SSL_shutdown(ssl_);
            SSL_free(ssl_);
        }
        ::close(fd_);
    }

    bool startTls(SSL_CTX* ctx)
    {
        // ssl_ is set even when the handshake fails, so after a false result the connection can
        // only be dropped.
        ssl_ = SSL_new(ctx);
        SSL_set_fd(ssl_, fd_);
        return SSL_accept(ssl_) == 1;
    }
    bool tls() const { return ssl_ != nullptr; }

    bool send(const QByteArray& line)
    {
        const QByteArray out = line + "\r\n";
        // MSG_NOSIGNAL turns a write to a vanished client into an error instead of a SIGPIPE that
        // would end the test program. The dialogue ignores the result, as the next readLine
        // notices the loss.
        return ssl_ ? SSL_write(ssl_, out.constData(), int(out.size())) == int(out.size())
                    : ::send(fd_, out.constData(), size_t(out.size()), MSG_NOSIGNAL) == out.size();
    }

    // A line without its CR LF; false when the client went away or the server stops.
    bool readLine(QByteArray& line)
    {
        // One read may bring several lines or part of one, so the rest waits in buffer_: "NOOP" CR
        // LF "QU" returns "NOOP" and keeps "QU" for the next call.
        for (;;) {
            const qsizetype end = buffer_.indexOf("\r\n");
            if (end >= 0) {
                line = buffer_.left(end);
                buffer_.remove(0, end + 2);
                return true;
            }
            // Bytes that OpenSSL has already decrypted are invisible to poll; waiting for the
            // socket then could hang on data that has already arrived.
            if (!ssl_ || SSL_pending(ssl_) == 0) {
                pollfd p{fd_, POLLIN, 0};
                int r = 0;
                while (!stop_ && (r = ::poll(&p, 1, 100)) == 0) { }
                if (stop_ || r < 0)
                    return false;
            }
            char chunk[4096];
            const int n = ssl_ ? SSL_read(ssl_, chunk, sizeof chunk) : int(::recv(fd_, chunk, sizeof chunk, 0));
            // Zero means the client closed the connection, a negative value an error; an
            // unfinished line is discarded either way.
            if (n <= 0)
                return false;
            buffer_.append(chunk, n);
        }
    }

private:
    int fd_;
    SSL* ssl_ = nullptr;
    QByteArray buffer_;
    const std::atomic<bool>& stop_;
};

// Counts from 0: word("PLAIN abc", 1) is "abc". A missing word gives an empty array, which callers
// take as not supplied.
QByteArray word(const QByteArray& text, int n)
{
    const QList<QByteArray> words = text.split(' ');
    return n < words.size() ? words[n] : QByteArray();
}

QString address(const QByteArray& argument)
{
    const qsizetype open = argument.indexOf('<'), close = argument.indexOf('>');
    if (open < 0 || close < open)
        return {};
    return QString::fromUtf8(argument.mid(open + 1, close - open - 1));
}

} // namespace

void FakeSmtpServer::State::run()
{
    while (!stop) {
        pollfd p{listener, POLLIN, 0};
        // A timeout or an error leads back to the stop check.
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        bool stalled;
        {
            std::lock_guard lock(mutex);
            // Read once per connection, so a later change of the switch does not affect a client
            // already accepted.
            stalled = stall;
        }
        // The client is connected but gets no greeting. This lasts until the server stops, even if
        // the switch is turned off, and no other client is served meanwhile.
        if (stalled) {
            while (!stop)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ::close(fd);
            continue;
        }
        serve(fd);
    }
}

void FakeSmtpServer::State::serve(int fd)
{
    // Owns fd from here on, so each return below also closes the connection.
    Connection c(fd, stop);
    c.send("220 127.0.0.1 ESMTP fake ready");
    QByteArray line;
    QString authenticated;
    ReceivedMail mail;
    bool inMail = false;
    auto record = [&](const QString& command) {
        std::lock_guard lock(mutex);
        commands << command;
    };
    while (c.readLine(line)) {
        const QByteArray verb = word(line, 0).toUpper();
        const QByteArray argument = line.mid(verb.size()).trimmed();
        // For AUTH only the verb is recorded, which keeps credentials out of commands(). Login
        // answers and message lines are read elsewhere and are not recorded either.
        record(verb == "AUTH" ? QStringLiteral("AUTH") : QString::fromUtf8(line));
        bool startTls, refusedRcpt = false;
        {
            std::lock_guard lock(mutex);
            // Read again for each command, so the switch also works in the middle of a connection.
            startTls = offerStartTls;
        }
        if (verb == "EHLO" || verb == "HELO") {
            if (verb == "HELO") {
                c.send("250 127.0.0.1");
                continue;
            }
            c.send("250-127.0.0.1 greets you");
            // A hyphen after 250 announces a further line and a blank marks the last, so the
            // 8BITMIME line has to stay at the end. STARTTLS is listed only while the connection
            // is plain. AUTH is listed once it is encrypted, or at once when STARTTLS is switched
            // off.
            if (startTls && !c.tls())
                c.send("250-STARTTLS");
            if (c.tls() || !startTls)
                c.send("250-AUTH PLAIN LOGIN");
            c.send("250-SIZE 10485760");
            c.send("250 8BITMIME");
        } else if (verb == "STARTTLS") {
            if (!startTls || c.tls()) {
                c.send("502 5.5.1 STARTTLS not available");
                continue;
            }
            // This reply must leave unencrypted, before the handshake, because the client starts
            // TLS only after reading it.
            c.send("220 2.0.0 Ready to start TLS");
            if (!c.startTls(ctx))
                return;
            // What was agreed before encryption no longer counts: the client has to log in again
            // and start its mail anew.
            authenticated.clear();
            inMail = false;
        } else if (verb == "AUTH") {
            {
                std::lock_guard lock(mutex);
                // Counts failed logins and unknown mechanisms as well.
                ++authAttempts;
            }
            const QByteArray mechanism = word(argument, 0).toUpper();
            QByteArray initial = word(argument, 1);
            QString u, pw;
            if (mechanism == "PLAIN") {
                // The client may send its response along with the command; otherwise an empty
                // challenge asks for it.
                if (initial.isEmpty()) {
                    c.send("334 ");
                    if (!c.readLine(initial))
                        return;
                }
                const QList<QByteArray> parts = QByteArray::fromBase64(initial).split('\0');
                // The decoded response is identity, user and password separated by NUL, so NUL
                // "ana" NUL "x" splits into "", "ana" and "x". The first part is ignored, and
                // another number of parts leaves u and pw empty.
                if (parts.size() == 3) {
                    u = QString::fromUtf8(parts[1]);
                    pw = QString::fromUtf8(parts[2]);
                }
            } else if (mechanism == "LOGIN") {
                // LOGIN sends name and password as separate Base64 lines. The first prompt is
                // skipped when the name came with the command.
                QByteArray a = initial, b;
                if (a.isEmpty()) {
                    c.send("334 VXNlcm5hbWU6");
                    if (!c.readLine(a))
                        return;
                }
                c.send("334 UGFzc3dvcmQ6");
                if (!c.readLine(b))
                    return;
                u = QString::fromUtf8(QByteArray::fromBase64(a));
                pw = QString::fromUtf8(QByteArray::fromBase64(b));
            } else {
                c.send("504 5.5.4 Unrecognized authentication type");
                continue;
            }
            // A failed login leaves the connection open, so the client can try again.
            if (u == user && pw == password) {
                authenticated = u;
                c.send("235 2.7.0 Authentication successful");
            } else
                c.send("535 5.7.8 Username and Password not accepted");
        } else if (verb == "MAIL") {
            // With an empty user configured, mail is taken without a login.
            if (!user.isEmpty() && authenticated.isEmpty()) {
                c.send("530 5.7.0 Authentication required");
                continue;
            }
            // A new MAIL discards an envelope that was not finished. The TLS state and the login
            // are noted with the mail so that a test can check how it was sent.
            mail = ReceivedMail{};
            mail.from = address(argument);
            mail.tls = c.tls();
            mail.user = authenticated;
            inMail = true;
            c.send("250 2.1.0 OK");
        } else if (verb == "RCPT") {
            if (!inMail) {
                c.send("503 5.5.1 Need MAIL command");
                continue;
            }
            const QString to = address(argument);
            {
                std::lock_guard lock(mutex);
                // A refusal concerns this address only, compared without regard to case; the
                // envelope stays open for other recipients.
                refusedRcpt = refused.contains(to, Qt::CaseInsensitive);
            }
            if (refusedRcpt) {
                c.send("550 5.1.1 <" + to.toUtf8() + ">: Recipient address rejected: User unknown");
                continue;
            }
            mail.recipients << to;
            c.send("250 2.1.5 OK");
        } else if (verb == "DATA") {
            // If all recipients were refused the list is empty, and the message is turned down
            // here.
            if (!inMail || mail.recipients.isEmpty()) {
                c.send("503 5.5.1 Need RCPT command");
                continue;
            }
            c.send("354 End data with <CR><LF>.<CR><LF>");
            QByteArray data;
            for (;;) {
                if (!c.readLine(line))
                    return;
                // The end mark is tested before the leading dot is removed. The sender doubles a
                // dot at the start of a line, so ".." is a text line holding one dot, while "."
                // alone ends the message.
                if (line == ".")
                    break;
                if (line.startsWith('.'))
                    line.remove(0, 1);
                // readLine cut off the line ending, so it is put back to keep the message as it
                // was sent.
                data += line + "\r\n";
            }
            mail.data = data;
            {
                // Stored before the 250 goes out, so a client that has seen the acceptance can
                // count on messages() containing its mail. A client that leaves before the final
                // dot leaves no message.
                std::lock_guard lock(mutex);
                messages.push_back(mail);
                keep(mail.data);
            }
            // The next message on this connection needs its own MAIL, but the login remains.
            inMail = false;
            c.send("250 2.0.0 OK queued");
        } else if (verb == "RSET") {
            inMail = false;
            c.send("250 2.0.0 OK");
        } else if (verb == "NOOP") {
            c.send("250 2.0.0 OK");
        } else if (verb == "QUIT") {
            c.send("221 2.0.0 Bye");
            return;
        } else
            c.send("500 5.5.2 Command not recognized");
    }
}

// Under the lock: the message as the next mail-N.eml of the folder.
void FakeSmtpServer::State::keep(const QByteArray& data)
{
    if (folder.isEmpty())
        return;
    static const QRegularExpression nome(QStringLiteral("^mail-([0-9]+)\\.eml$"));
    const QDir dir(folder);
    int ultimo = 0;
    // The wildcard also lets names such as mail-x.eml through, so the expression picks out the
    // numbered ones. Comparing numbers and not text makes mail-2 and mail-10 lead to mail-11.
    for (const QString& f : dir.entryList({QStringLiteral("mail-*.eml")}, QDir::Files))
        if (const auto m = nome.match(f); m.hasMatch())
            ultimo = std::max(ultimo, m.captured(1).toInt());
    QFile eml(dir.filePath(QStringLiteral("mail-%1.eml").arg(ultimo + 1)));
    // NewOnly fails if the file exists, so nothing is overwritten. The message is in memory even
    // when the file cannot be created.
    if (eml.open(QIODevice::NewOnly))
        eml.write(data);
}

FakeSmtpServer::FakeSmtpServer(const TestCa& ca, const QString& user, const QString& password, int port)
    : d_(std::make_unique<State>(ca.issueServer()))
{
    d_->user = user;
    d_->password = password;
    d_->ctx = SSL_CTX_new(TLS_server_method());
    // These OpenSSL calls return 1 on success. The certificate comes from the given test CA, so a
    // client that trusts this CA can verify the server.
    if (!d_->ctx || SSL_CTX_use_certificate(d_->ctx, d_->credential.certificate()) != 1
        || SSL_CTX_use_PrivateKey(d_->ctx, d_->credential.key()) != 1)
        throw std::runtime_error("fake SMTP server: TLS set-up failed");
    // Not inherited by programs started meanwhile (a server they start would hold the port).
    d_->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    socklen_t len = sizeof a;
    // Lets a fixed port be bound again while old connections on it are still timing out.
    const int reuse = 1;
    if (d_->listener >= 0)
        ::setsockopt(d_->listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    // With port 0 the system picks a free port, and getsockname writes the real one back into a.
    if (d_->listener < 0 || ::bind(d_->listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
        || ::listen(d_->listener, 8) != 0 || ::getsockname(d_->listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("fake SMTP server: cannot listen on 127.0.0.1"
                                 + (port ? ":" + std::to_string(port) : std::string()));
    d_->port = ntohs(a.sin_port);
    // Started last, because run uses the listener and the TLS context at once.
    d_->thread = std::thread([s = d_.get()] { s->run(); });
}

FakeSmtpServer::~FakeSmtpServer()
{
    // The thread must have ended before the socket and the TLS context it uses are released.
    d_->stop = true;
    d_->thread.join();
    ::close(d_->listener);
    SSL_CTX_free(d_->ctx);
}

int FakeSmtpServer::port() const { return d_->port; }

void FakeSmtpServer::setOfferStartTls(bool on)
{
    std::lock_guard lock(d_->mutex);
    // Takes effect from the next command the server reads.
    d_->offerStartTls = on;
}

void FakeSmtpServer::setStall(bool on)
{
    std::lock_guard lock(d_->mutex);
    d_->stall = on;
}

void FakeSmtpServer::refuseRecipient(const QString& address)
{
    std::lock_guard lock(d_->mutex);
    d_->refused << address;
}

void FakeSmtpServer::keepMessagesIn(const QString& folder)
{
    // The folder is created before its name is set, so that keep finds it in place. Messages
    // received earlier are not written afterwards.
    QDir().mkpath(folder);
    std::lock_guard lock(d_->mutex);
    d_->folder = folder;
}

std::vector<ReceivedMail> FakeSmtpServer::messages() const
{
    std::lock_guard lock(d_->mutex);
    return d_->messages;
}

QStringList FakeSmtpServer::commands() const
{
    std::lock_guard lock(d_->mutex);
    // Holds the commands of all connections in one list, in the order they were read.
    return d_->commands;
}

int FakeSmtpServer::authAttempts() const
{
    std::lock_guard lock(d_->mutex);
    return d_->authAttempts;
}

} // namespace peers
