#pragma once
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace net {

struct ServiceErrorDetails {
    int httpStatus = 0;
    QString faultCode;
    QString faultText;
};

// The one failure of a call to an outside service. Its message, in Portuguese, names the service, the
// address (without user, password, query or fragment) and the cause; it never holds the request body.
// Whoever puts text from outside into the cause or the details (a fault's text, a parser's or the
// library's words) passes it through withoutSecrets first, since a server may echo a secret back.
class ServiceError : public std::runtime_error {
public:
    enum class Kind {
        Configuration, // no usable address, CA file, settings
        Timeout,       // connect or reply time-out
        ConnectFailed, // refused, unreachable, unknown host
        Untrusted,     // the server's certificate (or host name) did not verify
        Network,       // the connection broke, TLS failed, anything else on the wire
        HttpStatus,    // an HTTP status other than success, with no fault in it
        Fault,         // the service answered a fault
        BadReply,      // the reply is not the expected envelope or value
    };

    using Details = ServiceErrorDetails;

    ServiceError(Kind kind, const QString& service, const QString& address, const QString& cause,
                 const Details& details = {});

    Kind kind() const { return kind_; }
    const QString& service() const { return service_; }
    const QString& address() const { return address_; } // as shown
    const QString& cause() const { return cause_; }
    const QString& message() const { return message_; }
    int httpStatus() const { return details_.httpStatus; }
    const QString& faultCode() const { return details_.faultCode; }
    const QString& faultText() const { return details_.faultText; }

private:
    Kind kind_;
    QString service_, address_, cause_, message_;
    Details details_;
};

// An address as messages show it: scheme, host, port and path only.
QString displayAddress(const QString& url);
// The text with every non-empty secret replaced by "***".
QString withoutSecrets(QString text, const QStringList& secrets);

} // namespace net
