#pragma once
// A stand-in for a mail submission server on 127.0.0.1 (ephemeral port), speaking ESMTP as a real one does:
// greeting, EHLO, STARTTLS (a server certificate for 127.0.0.1 issued by the given test CA), AUTH PLAIN and
// LOGIN offered only over TLS, MAIL FROM, RCPT TO, DATA with dot-unstuffing, RSET, NOOP, QUIT. It records each
// message that reached the end of DATA with its envelope and whether it came over TLS. On demand it refuses a
// recipient, does not offer STARTTLS, or stalls (accepts the connection and never greets).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace peers {

class TestCa;

struct ReceivedMail {
    QString from;
    QStringList recipients; // envelope, in the order given
    QByteArray data;        // the message as sent, without the final "."
    bool tls = false;
    QString user; // the login used, empty when none
};

class FakeSmtpServer {
public:
    // port 0: an ephemeral one.
    FakeSmtpServer(const TestCa& ca, const QString& user, const QString& password, int port = 0);
    ~FakeSmtpServer();
    FakeSmtpServer(const FakeSmtpServer&) = delete;
    FakeSmtpServer& operator=(const FakeSmtpServer&) = delete;

    int port() const;
    void setOfferStartTls(bool on);
    void setStall(bool on);
    void refuseRecipient(const QString& address);
    // Each message taken from now on is also written to FOLDER/mail-N.eml as it arrives, N following the
    // highest already there (a restarted server adds to the folder, never over a message).
    void keepMessagesIn(const QString& folder);

    std::vector<ReceivedMail> messages() const;
    // Commands seen, in order (AUTH lines and credentials as "AUTH ..." only, never their text).
    QStringList commands() const;
    int authAttempts() const;

private:
    struct State;
    std::unique_ptr<State> d_;
};

} // namespace peers
