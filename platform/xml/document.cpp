/*
 * Reads XML through light Node views over a libxml2 tree and cuts elements out of the source text
 * byte for byte. Document::parse builds the tree and Document owns it; a Node only points into it,
 * and a null Node gives empty results, so lookups can be chained. To recover markup, the tree
 * tells which occurrence of its qualified name an element is, a scan of the text counts start tags
 * up to that one and balances tags to its end. The namespaces in scope can then be written into
 * the start tag.
 */
#include "platform/xml/document.h"
#include "platform/xml/xml_error.h"
#include <QStringList>
#include <cstring>
#include <functional>
#include <libxml/parser.h>
#include <libxml/tree.h>

namespace xml {

namespace {

QString fromXml(const xmlChar* s) { return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString(); }

const xmlChar* toXml(const QByteArray& s) { return reinterpret_cast<const xmlChar*>(s.constData()); }

bool isElement(const xmlNode* n) { return n && n->type == XML_ELEMENT_NODE; }

// A namespace name as written in the declaration. libxml2 (when it does not replace entities) keeps an '&' of
// an attribute value, namespace declarations included, as the reference "&#38;"; whether it does is asked once.
QByteArray namespaceName(const xmlNs* ns)
{
    static const bool keepsReference = [] {
        const char probe[] = "<a xmlns:p=\"&amp;\"/>";
        xmlDocPtr doc = xmlReadMemory(probe, int(sizeof probe - 1), nullptr, nullptr, XML_PARSE_NONET);
        const xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
        const bool kept = root && root->nsDef && xmlStrEqual(root->nsDef->href, BAD_CAST "&#38;");
        xmlFreeDoc(doc);
        return kept;
    }();
    QByteArray name(ns && ns->href ? reinterpret_cast<const char*>(ns->href) : "");
    if (keepsReference)
        name.replace("&#38;", "&");
    return name;
}

} // namespace

QString Node::name() const { return node_ ? fromXml(node_->name) : QString(); }

QString Node::namespaceUri() const { return node_ && node_->ns ? QString::fromUtf8(namespaceName(node_->ns)) : QString(); }

QString Node::text() const
{
    if (!node_)
        return {};
    xmlChar* content = xmlNodeGetContent(node_);
    QString result = fromXml(content);
    xmlFree(content);
    return result;
}

QString Node::attribute(const QString& name) const
{
    if (!node_)
        return {};
    // xmlGetProp matches the local name whatever the attribute's namespace and returns an
    // allocated copy, which has to be freed once converted. A missing attribute gives null, which
    // both fromXml and xmlFree accept.
    xmlChar* value = xmlGetProp(node_, toXml(name.toUtf8()));
    QString result = fromXml(value);
    xmlFree(value);
    return result;
}

QString Node::attribute(const QString& namespaceUri, const QString& name) const
{
    if (!node_)
        return {};
    const QByteArray local = name.toUtf8();
    // With an empty URI only an attribute without a namespace matches: given p:id="1" and id="2",
    // asking for id gives 2.
    xmlChar* value = namespaceUri.isEmpty() ? xmlGetNoNsProp(node_, toXml(local))
                                            : xmlGetNsProp(node_, toXml(local), toXml(namespaceUri.toUtf8()));
    QString result = fromXml(value);
    xmlFree(value);
    return result;
}

int Node::line() const { return node_ ? int(xmlGetLineNo(node_)) : 0; }

QString Node::path() const
{
    QStringList parts;
    for (xmlNode* n = node_; isElement(n); n = n->parent)
        parts.prepend(fromXml(n->name));
    return parts.join('/');
}

Node Node::parent() const { return node_ && isElement(node_->parent) ? Node(node_->parent) : Node(); }

Node Node::firstChild() const
{
    if (!node_)
        return {};
    for (xmlNode* c = node_->children; c; c = c->next)
        if (isElement(c))
            return Node(c);
    return {};
}

Node Node::next() const
{
    if (!node_)
        return {};
    for (xmlNode* c = node_->next; c; c = c->next)
        if (isElement(c))
            return Node(c);
    return {};
}

Node Node::child(const QString& name) const
{
    for (Node c = firstChild(); c; c = c.next())
        if (c.name() == name)
            return c;
    return {};
}

Node Node::child(const QString& namespaceUri, const QString& name) const
{
    for (Node c = firstChild(); c; c = c.next())
        if (c.name() == name && c.namespaceUri() == namespaceUri)
            return c;
    return {};
}

std::vector<Node> Node::children(const QString& name) const
{
    std::vector<Node> result;
    for (Node c = firstChild(); c; c = c.next())
        if (name.isEmpty() || c.name() == name)
            result.push_back(c);
    return result;
}

// Depth first, an element before its children: when a holds b and then c, and b holds another c,
// find("c") from a gives the one inside b. A null Node comes back when no branch has a match.
Node Node::find(const QString& name) const
{
    if (!node_)
        return {};
    if (name == this->name())
        return *this;
    for (Node c = firstChild(); c; c = c.next())
        if (Node found = c.find(name))
            return found;
    return {};
}

QString Node::findText(const QString& name) const { return find(name).text(); }

Document::Document() = default;

Document::~Document()
{
    if (doc_)
        xmlFreeDoc(doc_);
}

// The tree itself does not move, so Nodes taken from other stay valid. other is set to null so
// that only one destructor frees the tree.
Document::Document(Document&& other) noexcept
    : doc_(other.doc_)
{
    other.doc_ = nullptr;
}

Document& Document::operator=(Document&& other) noexcept
{
    // Without this test, self-assignment would free the tree and then clear doc_. The old tree is
    // freed here, so Nodes into it must no longer be used.
    if (this != &other) {
        if (doc_)
            xmlFreeDoc(doc_);
        doc_ = other.doc_;
        other.doc_ = nullptr;
    }
    return *this;
}

void quietParser()
{
    // libxml2 would print parse errors to stderr; they are read back from the parser context instead.
    xmlSetStructuredErrorFunc(nullptr, [](void*, xmlErrorPtr) {});
}

Document Document::parse(const QByteArray& bytes, const QString& what)
{
    quietParser();
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        throw XmlError(QStringLiteral("Sem memória para ler %1").arg(what));
    Document d;
    d.doc_ = xmlCtxtReadMemory(ctxt, bytes.constData(), int(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
    // A namespace error (an unbound prefix) leaves a document whose names mean nothing: malformed too.
    if (!d.doc_ || !xmlDocGetRootElement(d.doc_) || !ctxt->nsWellFormed) {
        const xmlError* e = xmlCtxtGetLastError(ctxt);
        QString detail = e && e->message ? QString::fromUtf8(e->message).trimmed() : QStringLiteral("documento vazio");
        int line = e ? e->line : 0;
        xmlFreeParserCtxt(ctxt);
        throw XmlError(QStringLiteral("XML mal formado em %1, linha %2: %3").arg(what).arg(line).arg(detail));
    }
    xmlFreeParserCtxt(ctxt);
    return d;
}

Node Document::root() const { return doc_ ? Node(xmlDocGetRootElement(doc_)) : Node(); }

namespace {

// Position of the first start tag with that qualified name at or after from, skipping comments,
// processing instructions and CDATA sections; -1 when there is none.
qsizetype startTag(const QByteArray& bytes, const QByteArray& qname, qsizetype from)
{
    qsizetype i = from;
    while (i < bytes.size()) {
        qsizetype lt = bytes.indexOf('<', i);
        if (lt < 0)
            return -1;
        for (const auto& [open, close] :
             {std::pair<const char*, const char*>{"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}}) {
            const qsizetype openLength = qsizetype(strlen(open));
            if (lt + openLength <= bytes.size() && std::memcmp(bytes.constData() + lt, open, size_t(openLength)) == 0) {
                // The search goes on after the closing mark, so a tag written inside such a
                // section is not counted. An unclosed section ends the search.
                qsizetype end = bytes.indexOf(close, lt + openLength);
                if (end < 0)
                    return -1;
                i = end + qsizetype(strlen(close));
                goto next;
            }
        }
        // One byte more than the name is needed to see where the name stops: looking for a in
        // "<ab><a>", the tag at 0 is passed over because b follows, and 4 is returned. End tags do
        // not match, as a slash follows their '<'.
        if (lt + 1 + qname.size() < bytes.size()
            && std::memcmp(bytes.constData() + lt + 1, qname.constData(), size_t(qname.size())) == 0) {
            char after = bytes.at(lt + 1 + qname.size());
            if (after == '>' || after == '/' || after == ' ' || after == '\t' || after == '\r' || after == '\n')
                return lt;
        }
        i = lt + 1;
    next:;
    }
    return -1;
}

// Which occurrence (from 0, in document order) of its qualified name the element is.
int occurrenceOf(const xmlNode* node)
{
    int occurrence = 0;
    bool found = false;
    // Walks in document order, an element before its children, and stops at node itself, so only
    // earlier elements are counted: the third of its name gives 2.
    std::function<void(const xmlNode*)> walk = [&](const xmlNode* n) {
        for (; n && !found; n = n->next) {
            if (!isElement(n))
                continue;
            if (n == node) {
                found = true;
                return;
            }
            // Prefixes are compared and not namespace URIs, because the count has to agree with
            // startTag, which sees only the name as written.
            const xmlChar* p1 = n->ns ? n->ns->prefix : nullptr;
            const xmlChar* p2 = node->ns ? node->ns->prefix : nullptr;
            if (xmlStrEqual(n->name, node->name) && ((!p1 && !p2) || (p1 && p2 && xmlStrEqual(p1, p2))))
                ++occurrence;
            walk(n->children);
        }
    };
    walk(xmlDocGetRootElement(node->doc));
    return occurrence;
}

} // namespace

namespace {

QByteArray qualifiedName(const xmlNode* node)
{
    QByteArray qname(reinterpret_cast<const char*>(node->name));
    if (node->ns && node->ns->prefix)
        qname = QByteArray(reinterpret_cast<const char*>(node->ns->prefix)) + ':' + qname;
    return qname;
}

// End (one past the last byte) of the element whose start tag stands at start, balancing start and end tags
// of the same name; -1 when the text ends first.
qsizetype elementEnd(const QByteArray& bytes, const QByteArray& qname, qsizetype start)
{
    const QByteArray close = "</" + qname;
    qsizetype tagEnd = bytes.indexOf('>', start);
    if (tagEnd < 0)
        return -1;
    if (bytes.at(tagEnd - 1) == '/')
        return tagEnd + 1;
    int depth = 1;
    qsizetype i = tagEnd + 1;
    // Each turn takes whichever comes first, the next start tag or the next end tag of this name.
    // For an outer a holding an empty a and then an a with text, depth goes 1, 1, 2, 1, 0, and i
    // ends one past the outer end tag.
    while (depth > 0) {
        qsizetype nextOpen = startTag(bytes, qname, i);
        // The close tag of this very name: "</Viagem" is not the start of "</ViagemPrioritaria>".
        qsizetype nextClose = bytes.indexOf(close, i);
        while (nextClose >= 0 && nextClose + close.size() < bytes.size()
               && !std::strchr(">/ \t\r\n", bytes.at(nextClose + close.size())))
            nextClose = bytes.indexOf(close, nextClose + close.size());
        if (nextClose < 0)
            return -1;
        if (nextOpen >= 0 && nextOpen < nextClose) {
            qsizetype openEnd = bytes.indexOf('>', nextOpen);
            if (openEnd < 0)
                return -1;
            if (bytes.at(openEnd - 1) != '/')
                ++depth;
            i = openEnd + 1;
            continue;
        }
        qsizetype closeEnd = bytes.indexOf('>', nextClose);
        if (closeEnd < 0)
            return -1;
        --depth;
        i = closeEnd + 1;
    }
    return i;
}

// The element's own markup with the namespace declarations in scope at node added to its start tag.
QByteArray withScope(const QByteArray& own, xmlNode* node)
{
    if (own.isEmpty() || !node)
        return {};
    auto prefixOf = [](const xmlNs* ns) {
        return ns->prefix ? QByteArray(reinterpret_cast<const char*>(ns->prefix)) : QByteArray();
    };
    QList<QByteArray> declared;
    // Prefixes the start tag already declares are left out below: writing one twice would repeat
    // an attribute, which is not well-formed XML. The empty prefix stands for the default
    // namespace.
    for (const xmlNs* ns = node->nsDef; ns; ns = ns->next)
        declared << prefixOf(ns);
    QByteArray extra;
    bool defaultInScope = false;
    // The list has one entry per prefix, the nearest declaration winning, and is null when there
    // is none. Only the array is freed; its entries belong to the document.
    if (xmlNsPtr* list = xmlGetNsList(node->doc, node)) {
        for (xmlNsPtr* ns = list; *ns; ++ns) {
            const QByteArray prefix = prefixOf(*ns);
            defaultInScope = defaultInScope || prefix.isEmpty();
            if (declared.contains(prefix))
                continue;
            QByteArray value = namespaceName(*ns);
            // The ampersand goes first, otherwise the ampersands of the references added after it
            // would be escaped again.
            value.replace('&', "&amp;").replace('<', "&lt;").replace('"', "&quot;");
            extra += prefix.isEmpty() ? " xmlns=\"" + value + '"' : " xmlns:" + prefix + "=\"" + value + '"';
        }
        xmlFree(list);
    }
    if (!defaultInScope && !declared.contains(QByteArray()))
        extra += " xmlns=\"\"";
    // Position 0 is the '<'. The declarations go right behind the name, ahead of any attributes:
    // when own is "<b/>", nameEnd stops at 2 and extra lands between "<b" and "/>".
    qsizetype nameEnd = 1;
    while (nameEnd < own.size() && own.at(nameEnd) != '\0' && !std::strchr(" \t\r\n/>", own.at(nameEnd)))
        ++nameEnd;
    return own.left(nameEnd) + extra + own.mid(nameEnd);
}

// Start of the element in bytes, found by its occurrence among the elements of its name; -1 when not found.
qsizetype elementStart(const QByteArray& bytes, const xmlNode* node)
{
    const QByteArray qname = qualifiedName(node);
    qsizetype start = -1;
    // Runs once more than the occurrence number, each search starting one byte past the tag found
    // before: occurrence 2 takes three searches and keeps the third position.
    for (int n = occurrenceOf(node), from = 0; n >= 0; --n) {
        start = startTag(bytes, qname, from);
        if (start < 0)
            return -1;
        from = int(start) + 1;
    }
    return start;
}

} // namespace

QByteArray Document::elementBytes(const QByteArray& bytes, const Node& element)
{
    const xmlNode* node = element.get();
    if (!node)
        return {};
    const qsizetype start = elementStart(bytes, node);
    const qsizetype end = start < 0 ? -1 : elementEnd(bytes, qualifiedName(node), start);
    return end < 0 ? QByteArray() : bytes.mid(start, end - start);
}

QByteArray Document::elementInScope(const QByteArray& bytes, const Node& element)
{
    return withScope(elementBytes(bytes, element), element.get());
}

std::vector<QByteArray> Document::childrenInScope(const QByteArray& bytes, const Node& parent, const QString& name)
{
    // The children stand one after the other inside the parent: each is looked for from where the one before
    // it ended, so a parent of many children is read once, not once per child.
    std::vector<QByteArray> out;
    xmlNode* p = parent.get();
    if (!p)
        return out;
    qsizetype at = elementStart(bytes, p);
    if (at < 0)
        return out;
    // Moves past the parent's own start tag, so that the parent is not taken for a child of the
    // same name.
    at = bytes.indexOf('>', at);
    const QByteArray wanted = name.toUtf8();
    // Each child element is located, wanted or not, so that the position passes its whole content;
    // otherwise a grandchild could be taken for a later child of the same name. If one cannot be
    // located, the children collected so far are returned.
    for (xmlNode* c = p->children; c && at >= 0; c = c->next) {
        if (!isElement(c))
            continue;
        const QByteArray qname = qualifiedName(c);
        const qsizetype start = startTag(bytes, qname, at);
        const qsizetype end = start < 0 ? -1 : elementEnd(bytes, qname, start);
        if (end < 0)
            break;
        // Compares the local name only, whatever the prefix. An empty name matches no child here,
        // unlike in Node::children.
        if (wanted == reinterpret_cast<const char*>(c->name))
            out.push_back(withScope(bytes.mid(start, end - start), c));
        at = end;
    }
    return out;
}

QByteArray withoutDeclaration(const QByteArray& bytes)
{
    // Blanks go first because the byte order mark and the declaration are looked for at the very
    // start. A declaration without its end is left in place.
    QByteArray t = bytes.trimmed();
    if (t.startsWith("\xEF\xBB\xBF"))
        t = t.mid(3);
    if (t.startsWith("<?xml")) {
        qsizetype end = t.indexOf("?>");
        if (end >= 0)
            t = t.mid(end + 2).trimmed();
    }
    return t;
}

} // namespace xml
