/*
 * Writes an RPC call as an encoded body fragment and reads the return value out of the answering
 * Body. Decoding takes two passes: collectIds indexes the elements that carry an id, then resolve
 * walks the return value and follows href references through that index. The index has to be
 * complete first, because a reference may point at an element further on in the Body.
 */
#include "platform/net/soap_rpc.h"
#include "platform/net/soap_envelope.h"
#include <QHash>
#include <QXmlStreamWriter>

namespace net::soap {
namespace {

// Bounds the recursion of resolve, which would not end on an element whose child refers back to
// it. The return value is depth 0, so depth 64 is still read and 65 throws.
constexpr int kMaxDepth = 64;

void collectIds(const xml::Node& element, QHash<QString, xml::Node>& ids)
{
    const QString id = element.attribute({}, QStringLiteral("id"));
    // When an id is repeated, the first element in document order keeps it.
    if (!id.isEmpty() && !ids.contains(id))
        ids.insert(id, element);
    for (xml::Node c = element.firstChild(); c; c = c.next())
        collectIds(c, ids);
}

RpcValue resolve(const xml::Node& accessor, const QHash<QString, xml::Node>& ids, int depth)
{
    if (depth > kMaxDepth)
        throw MalformedReply("referências da resposta aninhadas em excesso");
    RpcValue value;
    // The name stays the accessor's even when the content comes from elsewhere: a return element
    // with href "#id1" is still named return, with the text or items of the element whose id is
    // id1.
    value.name = accessor.name();
    xml::Node content = accessor;
    const QString href = accessor.attribute({}, QStringLiteral("href"));
    if (!href.isEmpty()) {
        if (!href.startsWith(u'#'))
            throw MalformedReply(QStringLiteral("referência externa %1 na resposta").arg(href).toStdString());
        // An unknown id gives a default-constructed node, which the next test catches.
        content = ids.value(href.mid(1));
        if (!content)
            throw MalformedReply(
                QStringLiteral("a referência %1 da resposta não tem elemento").arg(href).toStdString());
    }
    const QString nil = content.attribute(kXsiNs, QStringLiteral("nil"));
    if (nil == QLatin1String("true") || nil == QLatin1String("1")) {
        value.nil = true;
        return value;
    }
    if (!content.firstChild()) {
        value.text = content.text();
        return value;
    }
    // A value with items keeps its own text empty, so memberText on a struct member answers the
    // same as on a missing one.
    for (xml::Node c = content.firstChild(); c; c = c.next())
        value.items.push_back(resolve(c, ids, depth + 1));
    return value;
}

} // namespace

const RpcValue* RpcValue::member(const QString& memberName) const
{
    // The first match wins; further items of the same name are reached only through items. The
    // pointer goes into that vector and is lost when it changes.
    for (const RpcValue& item : items)
        if (item.name == memberName)
            return &item;
    return nullptr;
}

QString RpcValue::memberText(const QString& memberName) const
{
    const RpcValue* m = member(memberName);
    return m ? m->text : QString();
}

QByteArray encodeRpcRequest(const RpcCall& call)
{
    QByteArray fragment;
    QXmlStreamWriter w(&fragment);
    // Namespaces written before the start element are declared on it. xsd needs this in
    // particular: it occurs only inside the xsi:type values, which the writer treats as plain
    // text.
    w.writeNamespace(call.interfaceNamespace, QStringLiteral("NS1"));
    w.writeNamespace(kSoap11EnvelopeNs, QStringLiteral("SOAP-ENV"));
    w.writeNamespace(kXsdNs, QStringLiteral("xsd"));
    w.writeNamespace(kXsiNs, QStringLiteral("xsi"));
    w.writeStartElement(call.interfaceNamespace, call.operation);
    w.writeAttribute(kSoap11EnvelopeNs, QStringLiteral("encodingStyle"), kSoapEncodingNs);
    for (const RpcParam& p : call.params) {
        w.writeStartElement(p.name);
        w.writeAttribute(kXsiNs, QStringLiteral("type"),
                         p.type == RpcParam::Type::Int ? QStringLiteral("xsd:int") : QStringLiteral("xsd:string"));
        w.writeCharacters(p.value);
        w.writeEndElement();
    }
    w.writeEndElement();
    return fragment;
}

RpcValue decodeRpcResult(const xml::Node& body)
{
    QHash<QString, xml::Node> ids;
    collectIds(body, ids);
    xml::Node response;
    for (xml::Node c = body.firstChild(); c; c = c.next())
        if (c.attribute({}, QStringLiteral("id")).isEmpty()) {
            response = c;
            break;
        }
    if (!response)
        throw MalformedReply("o Body da resposta não tem o elemento de resposta");
    if (!response.firstChild())
        throw MalformedReply(
            QStringLiteral("a resposta %1 não tem valor de retorno").arg(response.name()).toStdString());
    return resolve(response.firstChild(), ids, 0);
}

} // namespace net::soap
