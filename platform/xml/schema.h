#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

namespace xml {

class Document;
class Node;

// XML Schema checks. Each schema file is parsed once per process and kept; checking is then cheap.
// A failure throws XmlError whose message gives the schema file, and for each fault the line, the
// element's path and libxml2's description.
class Schemas {
public:
    // Checks the whole document against the schema file.
    static void validate(const QByteArray& document, const QString& schemaFile, const QString& what);
    static void validate(const Document& document, const QString& schemaFile, const QString& what);
    // Checks one element (and what is inside it) of an already parsed document against a schema whose
    // top-level declarations include that element (used for content a schema leaves unchecked).
    static void validateElement(const Node& element, const QString& schemaFile, const QString& what);
    // Whether the document passes the schema file, read once without a tree, and the first child element of
    // its first element named holder (content the schema leaves unchecked) passes the schema that partSchema
    // names for the child's local name (built as a tree of its own while the rest is read). False on any
    // failure, an empty partSchema included: the caller then reads the document into a tree to tell why.
    static bool passWithPart(const QByteArray& document, const QString& schemaFile, const QString& holder,
                             const std::function<QString(const QString& child)>& partSchema);
};

} // namespace xml
