/*
 * Sends one message to a tax authority's SOAP service and returns the reply element as bytes that
 * parse on their own. callAuthority() wraps the message in its namespaced element, compressed by
 * gzip() when the call asks for it, posts it with the client certificate and then cuts the reply
 * out of the envelope through standalone(). Network and XML errors leave it as FiscalError, whose
 * second argument tells the caller whether the request may already have gone out.
 */
#include "platform/fiscal/core/authority_service.h"
#include "platform/fiscal/core/certificate.h"
#include "platform/fiscal/core/component_config.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/net/service_error.h"
#include "platform/net/soap_client.h"
#include "platform/xml/document.h"
#include "platform/xml/xml_error.h"
#include <QScopeGuard>
#include <zlib.h>

namespace fiscal {

namespace {

// Whether bytes are the element on their own: they parse, under the element's namespace.
bool readsAlone(const QByteArray& bytes, const xml::Node& element)
{
    try {
        // Comparing namespaces matters because an element that inherited a default namespace still
        // parses once cut out, but then belongs to none. An undeclared prefix makes the parse
        // itself fail.
        return !bytes.isEmpty()
               && xml::Document::parse(bytes, QStringLiteral("resposta")).root().namespaceUri() == element.namespaceUri();
    } catch (const xml::XmlError&) {
        return false;
    }
}

// The reply element as it stands in the document; when it leans on a namespace declared further out (on the
// envelope or the body), a copy that declares what is in scope.
QByteArray standalone(const QByteArray& document, const xml::Node& element)
{
    const QByteArray bytes = xml::Document::elementBytes(document, element);
    if (readsAlone(bytes, element))
        return bytes;
    const QByteArray inScope = xml::Document::elementInScope(document, element);
    // The copy is checked as well; an empty result tells callAuthority() that the element could
    // not be separated.
    return readsAlone(inScope, element) ? inScope : QByteArray();
}

} // namespace

QByteArray gzip(const QByteArray& data)
{
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // format.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw FiscalError(QStringLiteral("Compactação GZip indisponível"));
    QByteArray out;
    // deflateBound() gives the largest possible output, so one deflate() call with Z_FINISH can
    // complete the stream and no loop is needed.
    out.resize(qsizetype(deflateBound(&z, uLong(data.size()))) + 32);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    // Frees zlib's state before the result is checked, so the throw below does not leak it.
    deflateEnd(&z);
    if (rc != Z_STREAM_END)
        throw FiscalError(QStringLiteral("Falha na compactação GZip da mensagem"));
    return out;
}

QByteArray callAuthority(const ServiceCall& call, const ComponentConfig& config, const Certificate& certificate)
{
    const QString ns = QStringLiteral("http://www.portalfiscal.inf.br/%1/wsdl/%2").arg(call.kind, call.service);
    // Gzip output is binary and needs Base64 to travel as XML text. An uncompressed message is
    // embedded as XML, where a declaration is not allowed after the start of the document.
    const QByteArray content = call.compressed ? gzip(call.message).toBase64() : xml::withoutDeclaration(call.message);
    // A kind of "abc" gives the element abcDadosMsg.
    const QByteArray element = call.kind.toLatin1() + "DadosMsg";
    const QByteArray fragment = "<" + element + " xmlns=\"" + ns.toUtf8() + "\">" + content + "</" + element + ">";

    net::soap::Endpoint endpoint;
    endpoint.service = call.service;
    endpoint.url = call.url;
    endpoint.timeouts.connect = std::chrono::seconds(config.tempoLimiteConexao);
    endpoint.timeouts.reply = std::chrono::seconds(config.tempoLimiteResposta);
    endpoint.caFile = config.arquivoCertificadosAC;
    endpoint.clientCertificate.certificatePem = certificate.certificatePem();
    QByteArray document;
    {
        // The exported key is blanked on every way out, once the client (which shares its bytes) is gone.
        endpoint.clientCertificate.keyPem = certificate.privateKeyPem();
        // Declared before the client, so it runs after the client's destructor. While the bytes
        // were still shared, fill() would detach and blank only a new copy.
        const auto blank = qScopeGuard([&] { endpoint.clientCertificate.keyPem.fill('\0'); });
        try {
            net::soap::Client client(endpoint);
            document = client.postForDocument(net::soap::Version::Soap12, ns + '/' + call.method, fragment);
        } catch (const net::ServiceError& e) {
            using Kind = net::ServiceError::Kind;
            // After these kinds the authority may have received the message even though no usable
            // reply came back, so the caller cannot assume it was not processed. Other kinds pass
            // false.
            const bool enviada = e.kind() == Kind::Timeout || e.kind() == Kind::Network || e.kind() == Kind::BadReply;
            throw FiscalError(e.message(), enviada);
        }
    }

    const QString where = QStringLiteral("%1 em %2").arg(call.service, net::displayAddress(call.url));
    // A reply has arrived by this point, so the failures raised from here on carry true.
    try {
        xml::Document doc = xml::Document::parse(document, QStringLiteral("resposta do serviço %1").arg(where));
        // The search is confined to the envelope's Body, so an element of the same name in the
        // header is not picked up.
        xml::Node reply = doc.root().child(QStringLiteral("Body")).find(call.replyElement);
        if (!reply)
            throw FiscalError(
                QStringLiteral("A resposta do serviço %1 não traz o elemento %2").arg(where, call.replyElement), true);
        const QByteArray bytes = standalone(document, reply);
        if (bytes.isEmpty())
            throw FiscalError(
                QStringLiteral("O elemento %1 da resposta do serviço %2 não pôde ser separado do envelope")
                    .arg(call.replyElement, where),
                true);
        return bytes;
    } catch (const xml::XmlError& e) {
        throw FiscalError(e.message(), true);
    }
}

} // namespace fiscal
