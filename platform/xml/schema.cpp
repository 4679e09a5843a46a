#include "platform/xml/schema.h"
#include "platform/xml/document.h"
#include "platform/xml/xml_error.h"
#include <QFileInfo>
#include <QStringList>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlschemas.h>
#include <cstring>
#include <map>
#include <mutex>

namespace xml {

namespace {

struct ParsedSchema {
    xmlSchemaPtr schema = nullptr;
    QString error;
};

std::mutex cacheMutex;

std::map<QString, ParsedSchema>& cache()
{
    static auto* schemas = new std::map<QString, ParsedSchema>(); // kept for the process's lifetime
    return *schemas;
}

void collectParseError(void* data, const xmlError* error)
{
    auto* messages = static_cast<QStringList*>(data);
    if (error && error->message)
        *messages << QStringLiteral("%1, linha %2: %3")
                         .arg(QFileInfo(QString::fromUtf8(error->file ? error->file : "")).fileName())
                         .arg(error->line)
                         .arg(QString::fromUtf8(error->message).trimmed());
}

xmlSchemaPtr schemaFor(const QString& file)
{
    const QString path = QFileInfo(file).absoluteFilePath();
    std::lock_guard lock(cacheMutex);
    auto it = cache().find(path);
    if (it == cache().end()) {
        ParsedSchema parsed;
        if (!QFileInfo::exists(path)) {
            parsed.error = QStringLiteral("Schema XML não encontrado: %1").arg(path);
        } else {
            QStringList messages;
            const QByteArray native = path.toUtf8();
            xmlSchemaParserCtxtPtr ctxt = xmlSchemaNewParserCtxt(native.constData());
            xmlSchemaSetParserStructuredErrors(ctxt, reinterpret_cast<xmlStructuredErrorFunc>(collectParseError),
                                               &messages);
            parsed.schema = xmlSchemaParse(ctxt);
            xmlSchemaFreeParserCtxt(ctxt);
            if (!parsed.schema)
                parsed.error = QStringLiteral("Schema XML %1 não pôde ser lido: %2").arg(path, messages.join("; "));
        }
        it = cache().emplace(path, parsed).first;
    }
    if (!it->second.schema)
        throw XmlError(it->second.error);
    return it->second.schema;
}

struct Faults {
    QStringList lines;
};

QString elementPath(const xmlNode* node)
{
    QStringList parts;
    for (const xmlNode* n = node; n && n->type == XML_ELEMENT_NODE; n = n->parent)
        parts.prepend(QString::fromUtf8(reinterpret_cast<const char*>(n->name)));
    return parts.join('/');
}

void collectValidityError(void* data, const xmlError* error)
{
    auto* faults = static_cast<Faults*>(data);
    if (!error)
        return;
    const auto* node = static_cast<const xmlNode*>(error->node);
    QString where = node && node->type == XML_ELEMENT_NODE ? QStringLiteral("elemento %1").arg(elementPath(node))
                                                           : QStringLiteral("documento");
    faults->lines << QStringLiteral("linha %1, %2: %3")
                         .arg(error->line)
                         .arg(where, QString::fromUtf8(error->message ? error->message : "").trimmed());
}

[[noreturn]] void fail(const Faults& faults, const QString& schemaFile, const QString& what)
{
    throw XmlError(QStringLiteral("Falha no schema XML de %1 (%2): %3")
                       .arg(what, QFileInfo(schemaFile).fileName(), faults.lines.join("; ")));
}

// The first child element of the first holder element, built as a tree while the validator reads the text.
struct PartCapture {
    QByteArray holder;
    int depth = 0;
    int holderDepth = -1;
    int partDepth = -1;
    bool done = false;
    xmlDocPtr doc = nullptr;
    xmlNodePtr current = nullptr;

    ~PartCapture()
    {
        if (doc)
            xmlFreeDoc(doc);
    }

    xmlNodePtr element(const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri, int namespaceCount,
                       const xmlChar** namespaces, int attributeCount, const xmlChar** attributes)
    {
        xmlNodePtr node = xmlNewDocNode(doc, nullptr, localname, nullptr);
        for (int i = 0; i < namespaceCount; ++i)
            xmlNewNs(node, namespaces[2 * i + 1], namespaces[2 * i]);
        if (current)
            xmlAddChild(current, node);
        else
            xmlDocSetRootElement(doc, node);
        // The part's top element declares what it uses of the namespaces in scope above it.
        const auto nsFor = [&](const xmlChar* href, const xmlChar* p) -> xmlNsPtr {
            if (!href)
                return nullptr;
            for (xmlNsPtr ns = node->nsDef; ns; ns = ns->next)
                if (xmlStrEqual(ns->href, href) && xmlStrEqual(ns->prefix, p))
                    return ns;
            xmlNsPtr found = xmlSearchNs(doc, node, p);
            if (found && xmlStrEqual(found->href, href))
                return found;
            return xmlNewNs(node, href, p);
        };
        xmlSetNs(node, nsFor(uri, prefix));
        for (int i = 0; i < attributeCount; ++i) {
            const xmlChar** a = attributes + 5 * i; // local name, prefix, URI, value, end of value
            // The reader hands an '&' of a value on as "&#38;" (it replaces no entity), as the tree builder
            // would undo.
            QByteArray value(reinterpret_cast<const char*>(a[3]), int(a[4] - a[3]));
            value.replace("&#38;", "&");
            xmlNewNsProp(node, a[2] ? nsFor(a[2], a[1]) : nullptr, a[0], BAD_CAST value.constData());
        }
        return node;
    }

    static void start(void* data, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                      int namespaceCount, const xmlChar** namespaces, int attributeCount, int,
                      const xmlChar** attributes)
    {
        auto* c = static_cast<PartCapture*>(data);
        ++c->depth;
        if (c->done)
            return;
        if (c->partDepth < 0) {
            if (c->holderDepth < 0) {
                if (xmlStrEqual(localname, reinterpret_cast<const xmlChar*>(c->holder.constData())))
                    c->holderDepth = c->depth;
                return;
            }
            if (c->depth != c->holderDepth + 1)
                return;
            c->doc = xmlNewDoc(BAD_CAST "1.0");
            c->partDepth = c->depth;
        }
        c->current = c->element(localname, prefix, uri, namespaceCount, namespaces, attributeCount, attributes);
    }

    static void end(void* data, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        auto* c = static_cast<PartCapture*>(data);
        if (!c->done && c->partDepth >= 0) {
            if (c->depth == c->partDepth)
                c->done = true;
            else
                c->current = c->current->parent;
        } else if (!c->done && c->depth == c->holderDepth) {
            c->done = true; // a holder without a child element
        }
        --c->depth;
    }

    static void characters(void* data, const xmlChar* text, int length)
    {
        auto* c = static_cast<PartCapture*>(data);
        if (!c->done && c->partDepth >= 0)
            xmlNodeAddContentLen(c->current, text, length);
    }
};

int validateStream(xmlSchemaPtr schema, const QByteArray& document, xmlSAXHandler* sax, void* data)
{
    quietParser();
    xmlSchemaValidCtxtPtr ctxt = xmlSchemaNewValidCtxt(schema);
    if (!ctxt)
        return -1;
    xmlSchemaSetValidStructuredErrors(ctxt, [](void*, xmlErrorPtr) {}, nullptr);
    xmlParserInputBufferPtr input =
        xmlParserInputBufferCreateMem(document.constData(), int(document.size()), XML_CHAR_ENCODING_NONE);
    const int result = input ? xmlSchemaValidateStream(ctxt, input, XML_CHAR_ENCODING_NONE, sax, data) : -1;
    xmlSchemaFreeValidCtxt(ctxt);
    return result;
}

} // namespace

bool Schemas::passWithPart(const QByteArray& document, const QString& schemaFile, const QString& holder,
                           const std::function<QString(const QString& child)>& partSchema)
{
    xmlSchemaPtr schema = schemaFor(schemaFile);
    PartCapture capture;
    capture.holder = holder.toUtf8();
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = PartCapture::start;
    sax.endElementNs = PartCapture::end;
    sax.characters = PartCapture::characters;
    if (validateStream(schema, document, &sax, &capture) != 0)
        return false;
    if (!capture.doc)
        return capture.holderDepth < 0 || capture.done; // no holder, or one without a child element
    if (!capture.done)
        return false;
    xmlNodePtr part = xmlDocGetRootElement(capture.doc);
    const QString file = partSchema(QString::fromUtf8(reinterpret_cast<const char*>(part->name)));
    if (file.isEmpty())
        return false;
    xmlSchemaValidCtxtPtr ctxt = xmlSchemaNewValidCtxt(schemaFor(file));
    if (!ctxt)
        return false;
    xmlSchemaSetValidStructuredErrors(ctxt, [](void*, xmlErrorPtr) {}, nullptr);
    const int result = xmlSchemaValidateOneElement(ctxt, part);
    xmlSchemaFreeValidCtxt(ctxt);
    return result == 0;
}

void Schemas::validate(const QByteArray& document, const QString& schemaFile, const QString& what)
{
    // Checked as it is read, without a tree; a text that fails is read again into a tree for the report.
    if (validateStream(schemaFor(schemaFile), document, nullptr, nullptr) == 0)
        return;
    validate(Document::parse(document, what), schemaFile, what);
}

void Schemas::validate(const Document& doc, const QString& schemaFile, const QString& what)
{
    xmlSchemaPtr schema = schemaFor(schemaFile);
    xmlSchemaValidCtxtPtr ctxt = xmlSchemaNewValidCtxt(schema);
    Faults faults;
    xmlSchemaSetValidStructuredErrors(ctxt, reinterpret_cast<xmlStructuredErrorFunc>(collectValidityError), &faults);
    int result = xmlSchemaValidateDoc(ctxt, doc.get());
    xmlSchemaFreeValidCtxt(ctxt);
    if (result != 0) {
        if (faults.lines.isEmpty())
            faults.lines << QStringLiteral("erro interno do validador (%1)").arg(result);
        fail(faults, schemaFile, what);
    }
}

void Schemas::validateElement(const Node& element, const QString& schemaFile, const QString& what)
{
    if (element.isNull())
        throw XmlError(QStringLiteral("Falha no schema XML de %1: elemento ausente").arg(what));
    xmlSchemaPtr schema = schemaFor(schemaFile);
    xmlSchemaValidCtxtPtr ctxt = xmlSchemaNewValidCtxt(schema);
    Faults faults;
    xmlSchemaSetValidStructuredErrors(ctxt, reinterpret_cast<xmlStructuredErrorFunc>(collectValidityError), &faults);
    int result = xmlSchemaValidateOneElement(ctxt, element.get());
    xmlSchemaFreeValidCtxt(ctxt);
    if (result != 0) {
        if (faults.lines.isEmpty())
            faults.lines << QStringLiteral("erro interno do validador (%1)").arg(result);
        fail(faults, schemaFile, what);
    }
}

} // namespace xml
