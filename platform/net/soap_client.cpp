/*
 * Posts a SOAP envelope over the transport and turns the answer into either a result or a
 * ServiceError. callRpc goes through post, and post and postForDocument both go through exchange,
 * which builds the request, sends it and checks the answer; those two differ only in which half of
 * the exchange they keep. Text taken from the server's answer has the caller's secrets blanked out
 * before it enters an error raised here.
 */
#include "platform/net/soap_client.h"
#include "platform/net/service_error.h"

namespace net::soap {
namespace {

using Kind = ServiceError::Kind;

// A missing content type counts as XML, so an unlabelled error answer is still searched for a
// fault.
bool looksLikeXml(const QByteArray& contentType)
{
    const QByteArray type = contentType.toLower();
    return type.isEmpty() || type.contains("xml");
}

} // namespace

Client::Client(Endpoint endpoint, std::shared_ptr<HttpTransport> transport)
    : endpoint_(std::move(endpoint))
    , transport_(transport ? std::move(transport) : std::make_shared<CurlTransport>())
{
}

// Keeps the bytes as received beside the parsed reply, so that one round trip serves both post and
// postForDocument.
struct Client::Exchange {
    QByteArray document;
    Reply reply;
};

Reply Client::post(Version version, const QString& soapAction, const QByteArray& bodyFragment,
                   const QStringList& secrets)
{
    return std::move(exchange(version, soapAction, bodyFragment, secrets).reply);
}

QByteArray Client::postForDocument(Version version, const QString& soapAction, const QByteArray& bodyFragment,
                                   const QStringList& secrets)
{
    return exchange(version, soapAction, bodyFragment, secrets).document;
}

Client::Exchange Client::exchange(Version version, const QString& soapAction, const QByteArray& bodyFragment,
                                  const QStringList& secrets)
{
    HttpRequest request;
    request.service = endpoint_.service;
    request.url = endpoint_.url;
    request.headers = requestHeaders(version, soapAction, endpoint_.charset);
    request.body = buildEnvelope(version, bodyFragment, endpoint_.charset);
    request.timeouts = endpoint_.timeouts;
    request.caFile = endpoint_.caFile;
    request.clientCertificate = endpoint_.clientCertificate;
    request.secrets = secrets;
    const HttpResponse response = transport_->post(request);

    const auto error = [&](Kind kind, const QString& cause, const ServiceError::Details& details = {}) {
        return ServiceError(kind, endpoint_.service, endpoint_.url, cause, details);
    };
    const bool success = response.status >= 200 && response.status < 300;
    std::optional<Reply> reply;
    QString malformed;
    // A successful status is parsed whatever its content type, an error status only when it may be
    // XML. So 500 with text/xml is searched for a fault, 500 with text/html is not and ends as
    // HttpStatus, and 200 with text/html is still tried, which lets a mislabelled envelope
    // through.
    if (looksLikeXml(response.contentType) || success) {
        try {
            reply = readEnvelope(version, response.body);
        } catch (const MalformedReply& e) {
            // Kept instead of thrown, because an error status must still be reported as
            // HttpStatus; the text is used only after a successful one.
            malformed = withoutSecrets(QString::fromUtf8(e.what()), secrets);
        }
    }
    // Tested before the status, since a fault commonly arrives with HTTP 500 and would otherwise
    // be reported as a bare status.
    if (reply && reply->fault) {
        Fault f = *reply->fault;
        f.code = withoutSecrets(f.code, secrets);
        f.text = withoutSecrets(f.text, secrets);
        ServiceError::Details details{response.status, f.code, f.text};
        const QString cause = f.code.isEmpty()
                                  ? QStringLiteral("o serviço respondeu com falha: %1").arg(f.text)
                                  : QStringLiteral("o serviço respondeu com falha (%1): %2").arg(f.code, f.text);
        throw error(Kind::Fault, cause, details);
    }
    // Even a readable envelope is refused under a status outside 200 to 299.
    if (!success)
        throw error(Kind::HttpStatus,
                    QStringLiteral("resposta HTTP %1%2").arg(response.status).arg(httpStatusText(response.status)),
                    {response.status, {}, {}});
    if (!reply && response.contentType.toLower().contains("html"))
        throw error(Kind::BadReply,
                    QStringLiteral("o serviço respondeu com uma página HTML (%1) em vez do envelope SOAP (HTTP %2)")
                        .arg(withoutSecrets(QString::fromUtf8(response.contentType), secrets))
                        .arg(response.status),
                    {response.status, {}, {}});
    if (!reply) {
        const QString type = response.contentType.isEmpty()
                                 ? QStringLiteral("sem tipo")
                                 : withoutSecrets(QString::fromUtf8(response.contentType), secrets);
        throw error(Kind::BadReply,
                    QStringLiteral("resposta que não é o envelope SOAP esperado (%1; %2)").arg(type, malformed));
    }
    return {response.body, std::move(*reply)};
}

RpcValue Client::callRpc(const QString& soapAction, const RpcCall& call)
{
    QStringList secrets;
    for (const RpcParam& p : call.params)
        if (p.secret)
            secrets << p.value;
    // The reply must outlive the decoding, because its body node is valid only while its document
    // is.
    const Reply reply = post(Version::Soap11, soapAction, encodeRpcRequest(call), secrets);
    try {
        return decodeRpcResult(reply.body);
    } catch (const MalformedReply& e) {
        // The envelope itself was fine, so exchange raised nothing; a bad return value inside it
        // becomes BadReply here.
        throw ServiceError(Kind::BadReply, endpoint_.service, endpoint_.url,
                           QStringLiteral("resposta que não é o envelope SOAP esperado (%1)")
                               .arg(withoutSecrets(QString::fromUtf8(e.what()), secrets)));
    }
}

} // namespace net::soap
