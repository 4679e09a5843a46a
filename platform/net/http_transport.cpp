/*
 * Sends one blocking HTTP request through libcurl and turns the outcome into an HttpResponse or a
 * ServiceError. CurlTransport's post and get go through its send, which checks the request,
 * prepares the kept handle, sets the options and runs the transfer. Meanwhile writeReply gathers
 * the body in a Sink, and checkAbandon polls the flag that an AbandonScope has set for the thread.
 * A failed transfer goes to classify, which picks the error's kind and words. The free functions
 * prepare headers, form bodies and message texts, and downloadToFile stores a reply through
 * whichever transport it is given.
 */
#include "platform/net/http_transport.h"
#include "platform/net/service_error.h"
#include <QSaveFile>
#include <QUrl>
#include <cerrno>
#include <curl/curl.h>
#include <mutex>

namespace net {

// Threads that arrive together wait for the one running curl_global_init, so none goes on to
// create a handle before the set-up is finished.
void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

namespace {

using Kind = ServiceError::Kind;

// The flag tells a reply cut off for its size from other write failures, as libcurl reports both
// as CURLE_WRITE_ERROR.
struct Sink {
    QByteArray body;
    qint64 limit = 0;
    bool overflow = false;
};

// The size is tested before the bytes are appended, so the body can't outgrow the limit: with a
// limit of 100 and 90 bytes held, a block of 10 is taken and one of 11 ends the transfer.
size_t writeReply(char* data, size_t size, size_t count, void* userData)
{
    auto* sink = static_cast<Sink*>(userData);
    const size_t bytes = size * count;
    if (sink->body.size() + qint64(bytes) > sink->limit) {
        sink->overflow = true;
        return 0; // ends the transfer with CURLE_WRITE_ERROR
    }
    sink->body.append(data, qsizetype(bytes));
    return bytes;
}

// curl_slist_append copies the line, so a temporary may be passed to add. The list itself is not
// copied by libcurl and has to outlive the transfer that uses it.
struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    void add(const QByteArray& line) { list = curl_slist_append(list, line.constData()); }
};

// One pointer per thread, so a scope opened on one thread leaves the transfers of others alone.
// Null means that no scope is open.
thread_local const std::atomic<bool>* t_abandon = nullptr;

// A result other than 0 makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which classify reports
// as an abandoned query.
int checkAbandon(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return t_abandon && t_abandon->load() ? 1 : 0;
}

// The buffer holds the more specific text, but libcurl may leave it empty; the general words for
// the code then stand in.
QString detailOf(const char* buffer, CURLcode code)
{
    const QString detail = QString::fromUtf8(buffer).trimmed();
    return detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : detail;
}

// What went wrong, in the words of the error message.
std::pair<Kind, QString> classify(CURL* curl, CURLcode code, const QString& detail, const HttpRequest& request,
                                  const Timeouts& timeouts, bool overflow)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: {
        curl_off_t connected = 0;
        curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connected);
        // Both limits end in the same code. A connect time of 0 means no connection was made, yet
        // the shorter limit is the one that struck: with 10 s to connect and 30 s in all the
        // message names 10 s, with 40 s and 30 s it names the 30 s.
        if (connected == 0 && timeouts.connect < timeouts.reply)
            return {Kind::Timeout,
                    QStringLiteral("tempo de conexão esgotado após %1").arg(secondsText(timeouts.connect))};
        return {Kind::Timeout, QStringLiteral("tempo de resposta esgotado após %1").arg(secondsText(timeouts.reply))};
    }
    case CURLE_COULDNT_CONNECT: {
        long osError = 0;
        curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &osError);
        // libcurl gives one code for a refused and an unreachable server; the system's error
        // number tells them apart.
        if (osError == ECONNREFUSED)
            return {Kind::ConnectFailed, QStringLiteral("conexão recusada pelo servidor")};
        return {Kind::ConnectFailed, QStringLiteral("servidor inacessível (%1)").arg(detail)};
    }
    case CURLE_COULDNT_RESOLVE_HOST:
        return {Kind::ConnectFailed, QStringLiteral("servidor %1 não encontrado").arg(QUrl(request.url).host())};
    case CURLE_PEER_FAILED_VERIFICATION:
        return {Kind::Untrusted, QStringLiteral("certificado do servidor não confiável (%1)").arg(detail)};
    case CURLE_SSL_CACERT_BADFILE:
        return {Kind::Configuration,
                QStringLiteral("arquivo de autoridades certificadoras %1 ilegível").arg(request.caFile)};
    case CURLE_SSL_CERTPROBLEM:
        return {Kind::Configuration, QStringLiteral("o certificado do cliente não pôde ser usado (%1)").arg(detail)};
    case CURLE_SSL_CONNECT_ERROR: return {Kind::Network, QStringLiteral("falha na negociação TLS (%1)").arg(detail)};
    case CURLE_GOT_NOTHING: return {Kind::Network, QStringLiteral("o servidor encerrou a conexão sem responder")};
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: return {Kind::Network, QStringLiteral("a conexão foi encerrada antes do fim da resposta")};
    case CURLE_ABORTED_BY_CALLBACK: return {Kind::Network, QStringLiteral("a consulta foi abandonada")};
    case CURLE_WRITE_ERROR:
        if (overflow)
            return {Kind::BadReply,
                    QStringLiteral("resposta maior que o limite de %1 bytes").arg(request.maxReplyBytes)};
        return {Kind::Network, detail};
    default: return {Kind::Network, detail};
    }
}

} // namespace

// Keeps the flag's address, so the flag must outlive the scope. The earlier pointer is saved to
// let scopes nest: when the inner one ends, the outer flag counts again. They must therefore end
// in reverse order, on the thread that opened them.
AbandonScope::AbandonScope(const std::atomic<bool>& abandon)
    : previous_(t_abandon)
{
    t_abandon = &abandon;
}

AbandonScope::~AbandonScope() { t_abandon = previous_; }

HttpTransport::~HttpTransport() = default;

// Lets a transport that implements just post and get serve callers of send. A transport whose post
// or get calls send must override it, as CurlTransport does, or the calls would go round without
// end.
HttpResponse HttpTransport::send(const QByteArray& method, const HttpRequest& request)
{
    if (method == "POST")
        return post(request);
    if (method == "GET" && request.body.isEmpty())
        return get(request);
    throw ServiceError(Kind::Configuration, request.service, request.url,
                       QStringLiteral("método HTTP %1 não suportado por este transporte").arg(QString::fromLatin1(method)));
}

// The encoded value is masked along with the password, because it can be decoded back to it. With
// an empty password nothing joins the secrets.
void basicAuthorization(HttpRequest& request, const QString& user, const QString& password)
{
    const QByteArray credentials = (user + u':' + password).toUtf8().toBase64();
    request.headers.emplace_back("Authorization", "Basic " + credentials);
    if (!password.isEmpty())
        request.secrets << password << QString::fromLatin1(credentials);
}

void bearerAuthorization(HttpRequest& request, const QString& token)
{
    request.headers.emplace_back("Authorization", "Bearer " + token.toUtf8());
    if (!token.isEmpty())
        request.secrets << token;
}

// A space becomes "%20", not "+": the fields q = "a b" and n = "1&2" give "q=a%20b&n=1%262". No
// fields give an empty body.
QByteArray formBody(const std::vector<std::pair<QString, QString>>& fields)
{
    QByteArray body;
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

QString encodePathSegment(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

QString secondsText(std::chrono::milliseconds duration)
{
    const qint64 ms = duration.count();
    if (ms % 1000 == 0)
        return QStringLiteral("%1 s").arg(ms / 1000);
    // As many decimals as the value needs, up to three: 1500 ms gives "1,5 s", 250 ms "0,25 s" and
    // 1234 ms "1,234 s". Whole seconds have already returned above.
    QString text = QString::number(double(ms) / 1000.0, 'f', ms % 100 == 0 ? 1 : (ms % 10 == 0 ? 2 : 3));
    return text.replace(u'.', u',') + QStringLiteral(" s");
}

CurlTransport::CurlTransport() { initialiseCurl(); }

CurlTransport::~CurlTransport()
{
    if (handle_)
        curl_easy_cleanup(static_cast<CURL*>(handle_));
}

// The reply is held in memory in full before the file is opened, so with CurlTransport
// request.maxReplyBytes also bounds the size of the download.
void downloadToFile(HttpTransport& transport, const HttpRequest& request, const QString& path)
{
    const HttpResponse response = transport.get(request);
    // Tested before the file is touched, so a server's error page can't replace an earlier
    // download.
    if (response.status < 200 || response.status >= 300)
        throw ServiceError(ServiceError::Kind::HttpStatus, request.service, request.url,
                           QStringLiteral("resposta HTTP %1%2").arg(response.status).arg(httpStatusText(response.status)),
                           {response.status, {}, {}});
    QSaveFile file(path);
    // The steps stop at the first failure. Without a successful commit QSaveFile drops its
    // temporary file and leaves the one at path as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(response.body) != response.body.size() || !file.commit())
        throw ServiceError(ServiceError::Kind::Configuration, request.service, request.url,
                           QStringLiteral("o arquivo %1 não pôde ser gravado: %2").arg(path, file.errorString()));
}

// The leading blank lets callers append the result straight to the number: 503 reads "HTTP 503
// (serviço indisponível)", while 418 stays "HTTP 418".
QString httpStatusText(int status)
{
    switch (status) {
    case 400: return QStringLiteral(" (requisição inválida)");
    case 401: return QStringLiteral(" (não autorizado)");
    case 403: return QStringLiteral(" (acesso negado)");
    case 404: return QStringLiteral(" (endereço não encontrado no servidor)");
    case 405: return QStringLiteral(" (método não permitido)");
    case 500: return QStringLiteral(" (erro interno do servidor)");
    case 502: return QStringLiteral(" (gateway inválido)");
    case 503: return QStringLiteral(" (serviço indisponível)");
    case 504: return QStringLiteral(" (tempo esgotado no gateway)");
    default: return {};
    }
}

HttpResponse CurlTransport::post(const HttpRequest& request) { return send("POST", request); }

HttpResponse CurlTransport::get(const HttpRequest& request) { return send("GET", request); }

HttpResponse CurlTransport::send(const QByteArray& method, const HttpRequest& request)
{
    // The comparison is case-sensitive: "get" is refused.
    if (method != "GET" && method != "POST" && method != "PUT" && method != "DELETE" && method != "PATCH")
        throw ServiceError(Kind::Configuration, request.service, request.url,
                           QStringLiteral("método HTTP %1 não suportado").arg(QString::fromLatin1(method)));
    const QUrl url(request.url);
    const QString scheme = url.scheme().toLower();
    // The host test also catches an address without a scheme: in "servidor:8080" QUrl takes
    // "servidor" for the scheme and finds no host.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw ServiceError(Kind::Configuration, request.service, request.url,
                           QStringLiteral("endereço inválido; informe http:// ou https://, o servidor e a porta"));

    // A reset clears the options of the previous call, such as its method or client certificate,
    // but keeps the open connections, so the next call to the same server can reuse one.
    if (!handle_)
        handle_ = curl_easy_init();
    else
        curl_easy_reset(static_cast<CURL*>(handle_));
    CURL* curl = static_cast<CURL*>(handle_);
    if (!curl)
        throw ServiceError(Kind::Network, request.service, request.url,
                           QStringLiteral("não foi possível preparar a conexão"));

    // libcurl is given pointers to this buffer, the sink and the header list, so they must live
    // until the transfer has ended.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Sink sink;
    sink.limit = request.maxReplyBytes;
    HeaderList headers;
    // libcurl drops a header written with an empty value; "name;" sends it empty.
    for (const auto& [name, value] : request.headers)
        headers.add(value.trimmed().isEmpty() ? name + ";" : name + ": " + value);
    headers.add("Expect:"); // no 100-continue round trip

    const QByteArray urlBytes = request.url.toUtf8();
    const QByteArray caFile = request.caFile.toLocal8Bit();
    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed: the caller gets the 3xx status as the response, and the
    // request's headers go to no other address.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A body goes as POST's fields, under the method's own name when it is not POST.
    const bool withBody = method == "POST" || method == "PUT" || method == "PATCH" || !request.body.isEmpty();
    if (withBody) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The body is not copied, so request.body has to stay unchanged until the transfer ends.
        // The explicit size lets it hold zero bytes and sends an empty POST with length 0.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    // Renames the request where the option set above implies another method: PUT goes as a POST
    // named PUT, a DELETE without body as a GET named DELETE, and a GET with body as a POST named
    // GET. Plain GET and POST need no name.
    if (method != "POST" && (withBody || method != "GET"))
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);
    // A zero would mean no time-out to libcurl: a call always has one.
    Timeouts timeouts = request.timeouts;
    if (timeouts.connect.count() <= 0)
        timeouts.connect = Timeouts{}.connect;
    if (timeouts.reply.count() <= 0)
        timeouts.reply = Timeouts{}.reply;
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(timeouts.connect.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(timeouts.reply.count()));
    // Verification stays on: there is no option to turn it off.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 asks for a certificate that matches the host name; VERIFYPEER alone checks just
    // the chain of issuers.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    if (!request.clientCertificate.isNull()) {
        // In memory. libcurl reads the key from the caller's bytes (no copy of its own that nobody blanks);
        // the handle lets go of both once the call is over.
        curl_blob certificate{const_cast<char*>(request.clientCertificate.certificatePem.constData()),
                              size_t(request.clientCertificate.certificatePem.size()), CURL_BLOB_COPY};
        curl_blob key{const_cast<char*>(request.clientCertificate.keyPem.constData()),
                      size_t(request.clientCertificate.keyPem.size()), CURL_BLOB_NOCOPY};
        curl_easy_setopt(curl, CURLOPT_SSLCERT_BLOB, &certificate);
        curl_easy_setopt(curl, CURLOPT_SSLCERTTYPE, "PEM");
        curl_easy_setopt(curl, CURLOPT_SSLKEY_BLOB, &key);
        curl_easy_setopt(curl, CURLOPT_SSLKEYTYPE, "PEM");
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &writeReply);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // libcurl calls the progress function only while NOPROGRESS is 0, so both options are needed
    // for the flag to be seen.
    if (t_abandon) {
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &checkAbandon);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    }

    const CURLcode code = curl_easy_perform(curl);
    // The kept handle must not point at this call's buffers once it returns.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(curl, CURLOPT_SSLKEY_BLOB, nullptr);
    curl_easy_setopt(curl, CURLOPT_SSLCERT_BLOB, nullptr);
    if (code != CURLE_OK) {
        // The masking comes before classify, which puts the detail into the error's cause.
        // classify still reads the connect time and the system error from the handle, so the
        // handle must not be reset before this point.
        const QString detail = withoutSecrets(detailOf(errorBuffer, code), request.secrets);
        const auto [kind, cause] = classify(curl, code, detail, request, timeouts, sink.overflow);
        throw ServiceError(kind, request.service, request.url, cause);
    }

    HttpResponse response;
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    response.status = int(status);
    // The pointer belongs to the handle and is null when the server sent no Content-Type.
    // Assigning it to the QByteArray copies the text, so the response stays valid after the
    // handle's next use.
    const char* contentType = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &contentType);
    if (contentType)
        response.contentType = contentType;
    response.body = std::move(sink.body);
    return response;
}

} // namespace net
