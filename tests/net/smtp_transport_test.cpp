/*
 * Checks that a typed list of recipients is split into bare addresses and that a message is
 * written as MIME without letting its text add headers. Line breaks are handled in two ways: the
 * splitter refuses an address that holds one with a ServiceError, while the subject keeps its
 * words on a single line.
 */
#include "platform/net/service_error.h"
#include "platform/net/smtp_transport.h"
#include <gtest/gtest.h>

namespace {

struct AddressCase {
    const char* text;
    QStringList addresses; // empty with refused
    bool refused;
};

TEST(SmtpAddresses, ListsAsThePartsWriteThem)
{
    const std::vector<AddressCase> cases = {
        {"a@b.com", {"a@b.com"}, false},
        {"a@b.com; c@d.com,e@f.com", {"a@b.com", "c@d.com", "e@f.com"}, false},
        {" a@b.com ;; ; ", {"a@b.com"}, false},
        {"Fulano de Tal <fulano@b.com>; c@d.com", {"fulano@b.com", "c@d.com"}, false},
        {"", {}, false},
        {"fulano", {}, true},
        {"a@b.com\r\nBcc: x@y.com", {}, true},
        {"a b@c.com", {}, true},
        {"<a@b.com>", {"a@b.com"}, false},
    };
    for (const AddressCase& c : cases) {
        if (c.refused) {
            EXPECT_THROW(net::splitAddresses(QString::fromUtf8(c.text)), net::ServiceError) << c.text;
            continue;
        }
        EXPECT_EQ(net::splitAddresses(QString::fromUtf8(c.text)), c.addresses) << c.text;
    }
}

TEST(SmtpMessage, HeadersCannotBeInjectedThroughTheSubject)
{
    net::MailMessage m;
    m.from = "a@b.com";
    m.to = {"c@d.com"};
    m.subject = "Assunto\r\nBcc: intruso@x.com";
    const QByteArray mime = m.toMime();
    // The words may stay inside the subject; what must not appear is a line that begins with Bcc.
    EXPECT_FALSE(mime.contains("\r\nBcc:"));
    EXPECT_TRUE(mime.contains("Subject: Assunto Bcc: intruso@x.com\r\n"));
}

} // namespace
