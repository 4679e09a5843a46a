#pragma once
#include "platform/net/http_transport.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace net {

struct MailAttachment {
    QString fileName; // as the receiver sees it
    QByteArray contentType;
    QByteArray data;
};

// One message for an SMTP server. Addresses are bare ("a@b.com"); the hidden copies go to the envelope only.
struct MailMessage {
    QString from;
    QStringList to, cc, bcc;
    QString subject;
    QString body; // plain text
    std::vector<MailAttachment> attachments;

    // The RFC 5322 text (MIME multipart, UTF-8, Base64 parts, no Bcc header).
    QByteArray toMime() const;
};

// How to reach the server. Port 465 is TLS from the start; any other port uses STARTTLS when the server offers
// it and requires it when a password is given (no password goes over a connection in clear). The server's
// certificate and host name are always verified, against caFile alone when given.
struct SmtpServer {
    QString host;
    int port = 587;
    QString user;
    QString password;
    Timeouts timeouts;
    QString caFile;
};

// Sends the message through libcurl. A refusal (of the login, of an address, of the message), a time-out or a
// TLS failure raises ServiceError naming the server and giving the server's last answer; the password never
// appears in it.
void sendMail(const SmtpServer& server, const MailMessage& message);

// "a@b.com; c@d.com, Fulano <e@f.com>" -> the addresses; throws ServiceError (Configuration) for one that is not an
// address.
QStringList splitAddresses(const QString& text);

} // namespace net
