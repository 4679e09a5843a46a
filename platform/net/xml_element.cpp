/*
 * Parses an XML document with libxml2 and copies it into a tree of XmlElement values. parseXml
 * owns the libxml2 objects and convert copies names, namespaces, attributes and text out of them
 * recursively, so the result stays usable after they are freed. The lookup methods then work on
 * the copied tree alone.
 */
#include "platform/net/xml_element.h"
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <memory>
#include <mutex>

namespace net {
namespace {

QString fromXml(const xmlChar* text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

XmlElement convert(const xmlNode* node, int depth)
{
    // The root is depth 0, so 256 levels below it are accepted and the next one throws, which
    // bounds the recursion.
    if (depth > 256)
        throw XmlError("XML aninhado em excesso");
    XmlElement element;
    element.name = fromXml(node->name);
    if (node->ns)
        element.ns = fromXml(node->ns->href);
    for (const xmlAttr* a = node->properties; a; a = a->next) {
        XmlAttribute attribute;
        attribute.name = fromXml(a->name);
        if (a->ns)
            attribute.ns = fromXml(a->ns->href);
        // libxml2 allocates this string and the caller must free it, so it is copied first. It can
        // be null for an empty attribute, which fromXml turns into an empty string.
        xmlChar* value = xmlNodeListGetString(node->doc, a->children, 1);
        attribute.value = fromXml(value);
        xmlFree(value);
        element.attributes.push_back(std::move(attribute));
    }
    for (const xmlNode* c = node->children; c; c = c->next) {
        // Text is joined across child elements: x, a child b, then z gives the text "xz", and b's
        // own text stays in b. Comments and processing instructions are skipped.
        if (c->type == XML_ELEMENT_NODE)
            element.children.push_back(convert(c, depth + 1));
        else if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE)
            element.text += fromXml(c->content);
    }
    return element;
}

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct CtxtFree {
    void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};

} // namespace

const XmlAttribute* XmlElement::findAttribute(const QString& namespaceUri, const QString& localName) const
{
    for (const XmlAttribute& a : attributes)
        if (a.name == localName && a.ns == namespaceUri)
            return &a;
    return nullptr;
}

// A missing attribute and an empty one look alike here; findAttribute tells them apart.
QString XmlElement::attribute(const QString& namespaceUri, const QString& localName) const
{
    const XmlAttribute* a = findAttribute(namespaceUri, localName);
    return a ? a->value : QString();
}

const XmlElement* XmlElement::child(const QString& namespaceUri, const QString& localName) const
{
    // Looks at direct children only and answers the first match, as a pointer into children.
    for (const XmlElement& c : children)
        if (c.is(namespaceUri, localName))
            return &c;
    return nullptr;
}

XmlElement parseXml(const QByteArray& document)
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
    std::unique_ptr<xmlParserCtxt, CtxtFree> ctxt(xmlNewParserCtxt());
    if (!ctxt)
        throw XmlError("sem memória para ler o XML");
    // External resources are not fetched over the network, and libxml2 prints no messages of its
    // own; the error is read from the context instead.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    std::unique_ptr<xmlDoc, DocFree> doc(
        xmlCtxtReadMemory(ctxt.get(), document.constData(), int(document.size()), nullptr, nullptr, options));
    if (!doc) {
        // The error belongs to the context, so its message has to be copied before ctxt is
        // released.
        const xmlError* error = xmlCtxtGetLastError(ctxt.get());
        const QString message =
            error && error->message ? QString::fromUtf8(error->message).trimmed() : QStringLiteral("documento vazio");
        throw XmlError(message.toStdString());
    }
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root)
        throw XmlError("documento sem elemento");
    return convert(root, 0);
}

} // namespace net
