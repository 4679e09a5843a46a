#pragma once
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace xml {

// One element of a parsed document (a view: valid while its Document lives).
class Node {
public:
    Node() = default;
    explicit Node(_xmlNode* node)
        : node_(node)
    {
    }

    bool isNull() const { return node_ == nullptr; }
    explicit operator bool() const { return node_ != nullptr; }
    QString name() const; // local name
    QString namespaceUri() const;
    QString text() const; // the text content
    QString attribute(const QString& name) const;
    // The attribute of that namespace URI (empty: no namespace) and local name.
    QString attribute(const QString& namespaceUri, const QString& name) const;
    int line() const;
    // Local names from the root down to this element, joined by "/".
    QString path() const;

    Node parent() const;
    Node firstChild() const;               // first child element
    Node next() const;                     // next sibling element
    Node child(const QString& name) const; // first child element with that local name
    Node child(const QString& namespaceUri, const QString& name) const; // ... and that namespace URI
    std::vector<Node> children(const QString& name = {}) const;
    // First element with that local name at or below this one, in document order.
    Node find(const QString& name) const;
    // Text of the first element with that local name at or below this one; empty when there is none.
    QString findText(const QString& name) const;

    _xmlNode* get() const { return node_; }

private:
    _xmlNode* node_ = nullptr;
};

// A parsed XML document. Parsing keeps line numbers, loads no outside entity or DTD and reaches no network.
class Document {
public:
    Document();
    ~Document();
    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;

    // Throws XmlError naming what (e.g. "resposta do serviço") and the line when the text is not well formed,
    // a prefix without its namespace declaration included.
    static Document parse(const QByteArray& bytes, const QString& what);

    Node root() const;
    _xmlDoc* get() const { return doc_; }

    // The element's markup as it stands in bytes (the text the document was parsed from), found by its
    // position: used to hand on an element without writing it anew. Empty when it cannot be located.
    static QByteArray elementBytes(const QByteArray& bytes, const Node& element);
    // The same markup with the namespace declarations in scope where it stood added to its start tag (and
    // xmlns="" where no default namespace was in scope), so that it means the same wherever it is put and
    // an inclusive canonical form of it, and of what is inside it, stays the same. Empty as above.
    static QByteArray elementInScope(const QByteArray& bytes, const Node& element);
    // elementInScope of each child of parent with that name, in order, the parent's text read once.
    static std::vector<QByteArray> childrenInScope(const QByteArray& bytes, const Node& parent, const QString& name);

private:
    _xmlDoc* doc_ = nullptr;
};

// Keeps libxml2 from printing its errors on this thread (they are reported through exceptions).
void quietParser();

// The text without a leading XML declaration (and without blanks around it).
QByteArray withoutDeclaration(const QByteArray& bytes);

} // namespace xml
