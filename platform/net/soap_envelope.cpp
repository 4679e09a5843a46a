/*
 * Wraps a finished body fragment in an envelope of the chosen SOAP version, gives the matching
 * HTTP headers and reads the answering envelope back. The version selects the envelope namespace,
 * both for writing and for checking a reply. The charset name has to agree between the XML
 * declaration, the Content-Type header and the actual bytes, so a caller passes the same version
 * and charset to buildEnvelope and requestHeaders, and the same version again to readEnvelope.
 */
#include "platform/net/soap_envelope.h"
#include "platform/xml/xml_error.h"
#include <QList>

namespace net::soap {

QString envelopeNamespace(Version version)
{
    switch (version) {
    case Version::Soap12: return kSoap12EnvelopeNs;
    case Version::Soap11: break;
    }
    return kSoap11EnvelopeNs;
}

namespace {

const char* charsetName(Charset charset) { return charset == Charset::Latin1 ? "ISO-8859-1" : "utf-8"; }

// UTF-8 markup in ISO-8859-1: each character above U+00FF becomes a character reference (the markup's
// names are ASCII, so only text and attribute values hold such characters).
QByteArray toLatin1(const QByteArray& utf8)
{
    // Works on whole code points, so a surrogate pair yields one reference and not two. U+00E9
    // becomes the single byte E9, while U+20AC becomes &#8364;, seven bytes where UTF-8 took
    // three, so the reserved size is only a first guess.
    const QList<uint> codes = QString::fromUtf8(utf8).toUcs4();
    QByteArray out;
    out.reserve(utf8.size());
    for (const uint code : codes) {
        if (code <= 0xFF)
            out += char(code);
        else
            out += "&#" + QByteArray::number(code) + ';';
    }
    return out;
}

} // namespace

QByteArray buildEnvelope(Version version, const QByteArray& bodyFragment, Charset charset)
{
    const QByteArray ns = envelopeNamespace(version).toUtf8();
    QByteArray document = QByteArray("<?xml version=\"1.0\" encoding=\"") + charsetName(charset) + "\"?>";
    document += "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"" + ns + "\"><SOAP-ENV:Body>";
    document += bodyFragment;
    document += "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
    // The conversion comes last because it reads UTF-8: declaration, namespace and fragment are
    // all still in that form here.
    return charset == Charset::Latin1 ? toLatin1(document) : document;
}

std::vector<std::pair<QByteArray, QByteArray>> requestHeaders(Version version, const QString& soapAction,
                                                              Charset charset)
{
    const QByteArray name = charsetName(charset);
    switch (version) {
    case Version::Soap12:
        return {{"Content-Type", "application/soap+xml; charset=" + name + "; action=\"" + soapAction.toUtf8() + '"'}};
    case Version::Soap11: break;
    }
    return {{"Content-Type", "text/xml; charset=" + name}, {"SOAPAction", '"' + soapAction.toUtf8() + '"'}};
}

Reply readEnvelope(Version version, const QByteArray& document)
{
    Reply reply;
    try {
        reply.document = xml::Document::parse(document, QStringLiteral("resposta"));
    } catch (const xml::XmlError& e) {
        throw MalformedReply(std::string("a resposta não é XML (") + e.what() + ")");
    }
    const xml::Node root = reply.document.root();
    const QString ns = envelopeNamespace(version);
    // The namespace tells the versions apart, so a SOAP 1.1 envelope answering a 1.2 request is
    // refused here, even when it carries a fault.
    if (root.name() != QLatin1String("Envelope") || root.namespaceUri() != ns)
        throw MalformedReply(
            QStringLiteral("a resposta não é um envelope SOAP (elemento %1)").arg(root.name()).toStdString());
    reply.body = root.child(ns, QStringLiteral("Body"));
    if (!reply.body)
        throw MalformedReply("o envelope SOAP da resposta não tem Body");
    const xml::Node fault = reply.body.child(ns, QStringLiteral("Fault"));
    const auto text = [](const xml::Node& n) { return n.text().trimmed(); };
    if (fault && version == Version::Soap12) {
        // SOAP 1.2: Code/Value (and Subcode/Value), Reason/Text, Detail, in the envelope's namespace.
        Fault f;
        if (const xml::Node code = fault.child(ns, QStringLiteral("Code"))) {
            f.code = text(code.child(ns, QStringLiteral("Value")));
            // A subcode is appended to the main code: env:Sender with the subcode m:Timeout gives
            // "env:Sender / m:Timeout".
            if (const xml::Node value = code.child(ns, QStringLiteral("Subcode")).child(ns, QStringLiteral("Value")))
                f.code += QStringLiteral(" / ") + text(value);
        }
        f.text = text(fault.child(ns, QStringLiteral("Reason")).child(ns, QStringLiteral("Text")));
        f.detail = text(fault.child(ns, QStringLiteral("Detail")));
        reply.fault = f;
    } else if (fault) {
        // SOAP 1.1: faultcode, faultstring and detail, unqualified.
        Fault f;
        // The empty namespace is deliberate: the Fault element is in the envelope's namespace, but
        // these children are in none and would not be found under ns.
        f.code = text(fault.child({}, QStringLiteral("faultcode")));
        f.text = text(fault.child({}, QStringLiteral("faultstring")));
        f.detail = text(fault.child({}, QStringLiteral("detail")));
        reply.fault = f;
    }
    // A fault is handed back as data, not thrown; Client::exchange turns it into a ServiceError.
    return reply;
}

} // namespace net::soap
