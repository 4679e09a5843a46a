#pragma once
#include <QByteArray>
#include <QString>
#include <stdexcept>
#include <vector>

namespace net {

struct XmlAttribute {
    QString ns;   // namespace URI, empty for an unqualified attribute
    QString name; // local name
    QString value;
};

// An element of a parsed document, by namespace URI and local name. text is the element's own character
// data (text and CDATA directly inside it, joined).
struct XmlElement {
    QString ns;
    QString name;
    std::vector<XmlAttribute> attributes;
    QString text;
    std::vector<XmlElement> children;

    bool is(const QString& namespaceUri, const QString& localName) const
    {
        return name == localName && ns == namespaceUri;
    }
    const XmlAttribute* findAttribute(const QString& namespaceUri, const QString& localName) const;
    QString attribute(const QString& namespaceUri, const QString& localName) const;
    const XmlElement* child(const QString& namespaceUri, const QString& localName) const;
};

class XmlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses a whole document with libxml2: nothing is fetched from the network, no DTD is loaded and no
// external entity is read. Throws XmlError with the parser's message when the text is not well-formed XML.
XmlElement parseXml(const QByteArray& document);

} // namespace net
