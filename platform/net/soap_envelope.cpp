#include "platform/net/soap_envelope.h"

namespace net::soap {

QString envelopeNamespace(Version version)
{
    switch (version) {
    case Version::Soap11:
        break;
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
    case Version::Soap11:
        break;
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
        throw MalformedReply(QStringLiteral("a resposta não é um envelope SOAP (elemento %1)")
                                 .arg(root.name).toStdString());
    const XmlElement* body = root.child(ns, QStringLiteral("Body"));
    if (!body)
        throw MalformedReply("o envelope SOAP da resposta não tem Body");
    Reply reply;
    reply.body = *body;
    if (const XmlElement* fault = body->child(ns, QStringLiteral("Fault"))) {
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
