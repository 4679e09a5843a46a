#include "platform/net/soap_envelope.h"

namespace net::soap {

QString envelopeNamespace(Version version)
{
    switch (version) {
    case Version::Soap12: return kSoap12EnvelopeNs;
    case Version::Soap11: break;
    }
    return kSoap11EnvelopeNs;
}

QByteArray buildEnvelope(Version version, const QByteArray& bodyFragment)
{
    const QByteArray ns = envelopeNamespace(version).toUtf8();
    QByteArray document = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    document += "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"" + ns + "\"><SOAP-ENV:Body>";
    document += bodyFragment;
    document += "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
    return document;
}

std::vector<std::pair<QByteArray, QByteArray>> requestHeaders(Version version, const QString& soapAction)
{
    switch (version) {
    case Version::Soap12:
        return {{"Content-Type", "application/soap+xml; charset=utf-8; action=\"" + soapAction.toUtf8() + '"'}};
    case Version::Soap11: break;
    }
    return {{"Content-Type", "text/xml; charset=utf-8"}, {"SOAPAction", '"' + soapAction.toUtf8() + '"'}};
}

Reply readEnvelope(Version version, const QByteArray& document)
{
    XmlElement root;
    try {
        root = parseXml(document);
    } catch (const XmlError& e) {
        throw MalformedReply(std::string("a resposta não é XML (") + e.what() + ")");
    }
    const QString ns = envelopeNamespace(version);
    if (!root.is(ns, QStringLiteral("Envelope")))
        throw MalformedReply(
            QStringLiteral("a resposta não é um envelope SOAP (elemento %1)").arg(root.name).toStdString());
    const XmlElement* body = root.child(ns, QStringLiteral("Body"));
    if (!body)
        throw MalformedReply("o envelope SOAP da resposta não tem Body");
    Reply reply;
    reply.body = *body;
    const XmlElement* fault = body->child(ns, QStringLiteral("Fault"));
    if (fault && version == Version::Soap12) {
        // SOAP 1.2: Code/Value (and Subcode/Value), Reason/Text, Detail, in the envelope's namespace.
        Fault f;
        if (const XmlElement* code = fault->child(ns, QStringLiteral("Code"))) {
            if (const XmlElement* value = code->child(ns, QStringLiteral("Value")))
                f.code = value->text.trimmed();
            if (const XmlElement* sub = code->child(ns, QStringLiteral("Subcode")))
                if (const XmlElement* value = sub->child(ns, QStringLiteral("Value")))
                    f.code += QStringLiteral(" / ") + value->text.trimmed();
        }
        if (const XmlElement* reason = fault->child(ns, QStringLiteral("Reason")))
            if (const XmlElement* text = reason->child(ns, QStringLiteral("Text")))
                f.text = text->text.trimmed();
        if (const XmlElement* detail = fault->child(ns, QStringLiteral("Detail")))
            f.detail = detail->text.trimmed();
        reply.fault = f;
    } else if (fault) {
        // SOAP 1.1: faultcode, faultstring and detail, unqualified.
        Fault f;
        if (const XmlElement* c = fault->child({}, QStringLiteral("faultcode")))
            f.code = c->text.trimmed();
        if (const XmlElement* c = fault->child({}, QStringLiteral("faultstring")))
            f.text = c->text.trimmed();
        if (const XmlElement* c = fault->child({}, QStringLiteral("detail")))
            f.detail = c->text.trimmed();
        reply.fault = f;
    }
    return reply;
}

} // namespace net::soap
