#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <utility>
#include <vector>

namespace net {

// How long a call may wait: for the connection (TCP and TLS) and for the whole exchange.
struct Timeouts {
    std::chrono::milliseconds connect{10'000};
    std::chrono::milliseconds reply{30'000};
};

// A TLS client certificate and its private key, PEM, handed to the TLS layer in memory (never written to
// a file).
struct ClientCertificate {
    QByteArray certificatePem;
    QByteArray keyPem;
    bool isNull() const { return certificatePem.isEmpty() || keyPem.isEmpty(); }
};

// One blocking request (its query is part of url; a GET or DELETE sends its body only when it has one). TLS always verifies the server's certificate and host name, against the system's
// CA bundle or, when caFile is given, against the certificates of that PEM file alone.
struct HttpRequest {
    QString service; // name for messages ("Serviço de CEP")
    QString url;     // http or https; messages show it without user, password, query or fragment
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    Timeouts timeouts;
    QString caFile;
    ClientCertificate clientCertificate; // presented when the server asks for one
    QStringList secrets;                 // values no error text may show
    qint64 maxReplyBytes = 16 * 1024 * 1024;
};

struct HttpResponse {
    int status = 0;
    QByteArray contentType; // as sent, empty when none
    QByteArray body;
};

// Carries requests to a server. Transport failures (time-outs, refused connections, untrusted
// certificates, broken connections) raise net::ServiceError; any HTTP status is a response.
class HttpTransport {
public:
    virtual ~HttpTransport();
    virtual HttpResponse post(const HttpRequest& request) = 0;
    virtual HttpResponse get(const HttpRequest& request) = 0;
    // Any of "GET", "POST", "PUT", "DELETE", "PATCH". This one carries POST and GET (a GET without body);
    // another method is a Configuration ServiceError unless the transport overrides it.
    virtual HttpResponse send(const QByteArray& method, const HttpRequest& request);
};

// The transport over libcurl (initialised once per process). One instance keeps its connection for the
// next call to the same server; it is not for use by two threads at once.
class CurlTransport : public HttpTransport {
public:
    CurlTransport();
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    HttpResponse post(const HttpRequest& request) override;
    HttpResponse get(const HttpRequest& request) override;
    HttpResponse send(const QByteArray& method, const HttpRequest& request) override;

private:
    void* handle_ = nullptr;
};

// GETs the request's address and writes the reply's body to the file (through a temporary file renamed
// when complete, so an earlier file is never left half written). A status other than 2xx and a file that
// cannot be written are ServiceErrors (HttpStatus, Configuration); transport failures are the transport's.
void downloadToFile(HttpTransport& transport, const HttpRequest& request, const QString& path);

// While it lives, the transfers this thread makes end as soon as the flag is set (within a second, the
// connection closed): a Network ServiceError "a consulta foi abandonada". For a wait the user may give up
// (a window closed while its query waits).
class AbandonScope {
public:
    explicit AbandonScope(const std::atomic<bool>& abandon);
    ~AbandonScope();
    AbandonScope(const AbandonScope&) = delete;
    AbandonScope& operator=(const AbandonScope&) = delete;

private:
    const std::atomic<bool>* previous_;
};

// "Authorization: Basic" of user and password (UTF-8, RFC 7617) added to the request; the password and the
// header's value join the request's secrets.
void basicAuthorization(HttpRequest& request, const QString& user, const QString& password);
// "Authorization: Bearer" of the token (RFC 6750); the token joins the request's secrets.
void bearerAuthorization(HttpRequest& request, const QString& token);
// An application/x-www-form-urlencoded body: each name and value percent-encoded (UTF-8), joined by "=" and "&".
QByteArray formBody(const std::vector<std::pair<QString, QString>>& fields);
// A value percent-encoded (UTF-8) for a path segment or a query value: only unreserved characters stay.
QString encodePathSegment(const QString& value);

// libcurl's global set-up, once per process (every transport calls it before its first handle).
void initialiseCurl();

// " (erro interno do servidor)": the words messages add to an HTTP status; empty for other statuses.
QString httpStatusText(int status);

// "30 s", "0,5 s": a time-out as messages give it.
QString secondsText(std::chrono::milliseconds duration);

} // namespace net
