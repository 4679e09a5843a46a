/*
 * Checks XML against schema files with libxml2 and turns faults into XmlError texts. schemaFor
 * parses a schema file once and shares it through a mutex-guarded cache. Document bytes go first
 * to CompactFeed, which makes SAX events straight from the text; a text outside the compact form
 * goes to libxml2's reader in validateStream. When validate sees a text fail, it parses it into a
 * tree, whose nodes give the report its element paths. PartCapture can listen to the same events
 * and build one subtree, which passWithPart checks against a second schema.
 */
#include "platform/xml/schema.h"
#include "platform/xml/compact_form.h"
#include "platform/xml/document.h"
#include "platform/xml/xml_error.h"
#include <QFileInfo>
#include <QStringList>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlschemas.h>
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace xml {

namespace {

// The outcome of one parse, good or bad: schema is null when the parse failed, and error then
// holds the text to throw.
struct ParsedSchema {
    xmlSchemaPtr schema = nullptr;
    QString error;
};

// Held over lookup, parse and insertion, so two threads asking for a new file do not parse it
// twice; the second waits and finds the entry.
std::mutex cacheMutex;

std::map<QString, ParsedSchema>& cache()
{
    static auto* schemas = new std::map<QString, ParsedSchema>(); // kept for the process's lifetime
    return *schemas;
}

// Called by libxml2 for each message of a schema parse; data is schemaFor's message list. The file
// name comes from the error itself, as the fault can lie in a schema that the requested one
// includes.
void collectParseError(void* data, const xmlError* error)
{
    auto* messages = static_cast<QStringList*>(data);
    if (error && error->message)
        *messages << QStringLiteral("%1, linha %2: %3")
                         .arg(QFileInfo(QString::fromUtf8(error->file ? error->file : "")).fileName())
                         .arg(error->line)
                         .arg(QString::fromUtf8(error->message).trimmed());
}

// Gives the parsed schema from the cache, or parses it now, and throws XmlError when there is
// none. The pointer belongs to the cache: callers put their own validation context on it and do
// not free it.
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
            // The context keeps the address of messages, so the list has to live until the parse
            // is over.
            xmlSchemaSetParserStructuredErrors(ctxt, reinterpret_cast<xmlStructuredErrorFunc>(collectParseError),
                                               &messages);
            parsed.schema = xmlSchemaParse(ctxt);
            xmlSchemaFreeParserCtxt(ctxt);
            if (!parsed.schema)
                parsed.error = QStringLiteral("Schema XML %1 não pôde ser lido: %2").arg(path, messages.join("; "));
        }
        // Failures are stored too: a file missing at the first request keeps giving the same error
        // for the rest of the process, even if it appears later.
        it = cache().emplace(path, parsed).first;
    }
    if (!it->second.schema)
        throw XmlError(it->second.error);
    return it->second.schema;
}

struct Faults {
    QStringList lines;
};

// Climbs from the node to the root and puts each name in front, so c inside b inside a gives
// a/b/c. The climb ends at the document node, which is not an element. Names carry no prefixes.
QString elementPath(const xmlNode* node)
{
    QStringList parts;
    for (const xmlNode* n = node; n && n->type == XML_ELEMENT_NODE; n = n->parent)
        parts.prepend(QString::fromUtf8(reinterpret_cast<const char*>(n->name)));
    return parts.join('/');
}

// Called by libxml2 for each fault; data is the Faults of the running check. A fault that comes
// without an element node is put down to the document as a whole.
void collectValidityError(void* data, const xmlError* error)
{
    auto* faults = static_cast<Faults*>(data);
    if (!error)
        return;
    const auto* node = static_cast<const xmlNode*>(error->node);
    QString where = node && node->type == XML_ELEMENT_NODE ? QStringLiteral("elemento %1").arg(elementPath(node))
                                                           : QStringLiteral("documento");
    // The place and the message go in with one arg call, so a percent sign and digit inside one of
    // them is not taken for a placeholder.
    faults->lines << QStringLiteral("linha %1, %2: %3")
                         .arg(error->line)
                         .arg(where, QString::fromUtf8(error->message ? error->message : "").trimmed());
}

// Joins the collected lines into one exception. Callers free their validation context first,
// because nothing after this call runs.
[[noreturn]] void fail(const Faults& faults, const QString& schemaFile, const QString& what)
{
    throw XmlError(QStringLiteral("Falha no schema XML de %1 (%2): %3")
                       .arg(what, QFileInfo(schemaFile).fileName(), faults.lines.join("; ")));
}

// The first child element of the first holder element, built as a tree while the validator reads the text.
struct PartCapture {
    // Local name to look for, in UTF-8; set by the caller and left alone by restart.
    QByteArray holder;
    // Number of open elements, counting the one now starting or ending; it goes on counting after
    // done.
    int depth = 0;
    // Depth at which the holder opened, -1 until then. With root a, holder b inside it and c
    // inside b, holderDepth becomes 2 and partDepth 3.
    int holderDepth = -1;
    int partDepth = -1;
    // Set when the part has closed, or the holder has closed without a child; later events then
    // change nothing but depth.
    bool done = false;
    // Owned here: created when the part starts, freed by restart, and null as long as no part was
    // met.
    xmlDocPtr doc = nullptr;
    // The open element of the part, which receives children and text; it belongs to doc.
    xmlNodePtr current = nullptr;

    ~PartCapture() { restart(); }

    // Back to the start (a read given up half way).
    void restart()
    {
        if (doc)
            xmlFreeDoc(doc);
        doc = nullptr;
        current = nullptr;
        depth = 0;
        holderDepth = partDepth = -1;
        done = false;
    }

    // Makes a tree node from one SAX2 start event and hangs it under current, or sets it as the
    // root of doc. The node is linked in before its namespaces are resolved, because xmlSearchNs
    // climbs through the parents.
    xmlNodePtr element(const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri, int namespaceCount,
                       const xmlChar** namespaces, int attributeCount, const xmlChar** attributes)
    {
        xmlNodePtr node = xmlNewDocNode(doc, nullptr, localname, nullptr);
        // The event gives pairs of prefix and URI, whereas xmlNewNs wants the URI first.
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
            // The nearest declaration of the prefix can be bound to another URI, so it is reused
            // only if the URI agrees; otherwise the node gets a declaration of its own.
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
            // xmlNewNsProp stores plain text and resolves no references, so one left in place
            // would stay in the tree as five literal characters.
            value.replace("&#38;", "&");
            // An attribute without a URI has no namespace, even where a default namespace is in
            // force.
            xmlNewNsProp(node, a[2] ? nsFor(a[2], a[1]) : nullptr, a[0], BAD_CAST value.constData());
        }
        return node;
    }

    // Start event: first finds the holder, then takes its first child as the part, then adds what
    // lies inside the part. The holder itself is not copied.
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
                // Local names alone are compared, so the holder's namespace plays no role.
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

    // End event, matched by depth and not by name. depth is lowered last, so during the tests it
    // is still that of the closing element.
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

    // Text ahead of the part, such as blanks inside the holder, is dropped. A run of text may
    // arrive in pieces, which are appended to current one after another.
    static void characters(void* data, const xmlChar* text, int length)
    {
        auto* c = static_cast<PartCapture*>(data);
        if (!c->done && c->partDepth >= 0)
            xmlNodeAddContentLen(c->current, text, length);
    }
};

// A receiver of SAX2 events: the validator's handler, or the part capture's.
struct Receiver {
    const xmlSAXHandler* sax;
    void* data;
};

// Passed means read to the end and valid. Failed means the validator met a fault, perhaps with
// text still unread. NotCompact is no verdict, even though events may already have gone out.
enum class Fed { Passed, Failed, NotCompact };

// The events libxml2's reader gives for a text in the compact form (see signCompact), made from the text itself
// and handed to the validator without a parser: the declaration or none, then the root and nothing after it;
// names without prefixes; attribute values in double quotes without references or controls, xmlns first and
// not empty; element text of valid UTF-8 XML characters with the writers' escapes and no literal '>' or
// carriage return. Any other text is NotCompact, for libxml2 to read; the run stops at the first fault.
class CompactFeed {
public:
    // The copy is not resized afterwards, so pointers into it, held by frames and handed to
    // receivers, stay valid as long as this object.
    explicit CompactFeed(const QByteArray& document)
        : b_(document.constData(), size_t(document.size())) // a copy: names end in NULs written into it
        , n_(b_.size())
    {
        stack_.reserve(32);
    }

    // Feeds the document once; p_ only moves forward, so an object serves for a single run. A
    // receiver must have startElementNs and endElementNs set, while characters may be null.
    Fed run(xmlSchemaValidCtxtPtr validator, const std::vector<Receiver>& to)
    {
        validator_ = validator;
        to_ = &to;
        static const char declaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        // sizeof counts the closing NUL, so 39 - 1 = 38 bytes are compared and skipped.
        if (n_ >= sizeof declaration - 1 && std::memcmp(b_.data(), declaration, sizeof declaration - 1) == 0)
            p_ = sizeof declaration - 1;
        if (p_ >= n_ || b_[p_] != '<')
            return Fed::NotCompact;
        while (p_ < n_) {
            bool read = false;
            if (b_[p_] != '<')
                read = !stack_.empty() && text();
            else if (p_ + 1 < n_ && b_[p_ + 1] == '/')
                read = endTag();
            else
                read = startTag();
            if (!read)
                return Fed::NotCompact;
            // xmlSchemaIsValid gives 1 as long as no fault is recorded; any other answer ends the
            // run.
            if (xmlSchemaIsValid(validator_) != 1)
                return Fed::Failed;
            if (stack_.empty())
                break;
        }
        // Whatever follows the root is left to libxml2: a root that closes at p_ = 40 in a text of
        // 41 bytes gives NotCompact, though no fault was found.
        if (!stack_.empty() || p_ != n_)
            return Fed::NotCompact;
        return Fed::Passed;
    }

private:
    // An open element. name and ns point into b_ and already end in NULs when the frame is pushed;
    // ns is the default namespace that child elements inherit, or null.
    struct Frame {
        const char* name;
        size_t size;
        const char* ns;
    };

    const xmlChar* at(size_t i) const { return reinterpret_cast<const xmlChar*>(b_.data() + i); }

    // Steps over a name and gives its length, leaving p_ just behind it; 0 when no name starts
    // here.
    size_t name()
    {
        const size_t start = p_;
        if (p_ >= n_ || !compact::nameStart(b_[p_]))
            return 0;
        while (p_ < n_ && compact::nameChar(b_[p_]))
            ++p_;
        return p_ - start;
    }

    // An XML character of valid UTF-8 at p_ (tab and line feed only where text allows them): its size, or 0.
    int character(bool value) const
    {
        const auto* c = reinterpret_cast<const unsigned char*>(b_.data() + p_);
        if (value && (*c == '\t' || *c == '\n'))
            return 0;
        return compact::characterLength(c, reinterpret_cast<const unsigned char*>(b_.data() + n_));
    }

    // Sends the text up to the next '<' as one event. The first pass checks the characters and
    // looks for an '&'; without one the bytes go out straight from b_, otherwise a second pass
    // decodes them into decoded_.
    bool text()
    {
        const size_t start = p_;
        bool escaped = false;
        while (p_ < n_ && b_[p_] != '<') {
            const char c = b_[p_];
            if (c == '&') {
                escaped = true;
                ++p_;
                continue;
            }
            if (c == '>')
                return false;
            const int size = character(false);
            if (size == 0)
                return false;
            p_ += size_t(size);
        }
        // Text that runs to the end of the document means an element was left open.
        if (p_ >= n_)
            return false;
        const xmlChar* chars = at(start);
        int size = int(p_ - start);
        if (escaped) {
            decoded_.clear();
            for (size_t i = start; i < p_;) {
                if (b_[i] != '&') {
                    decoded_ += b_[i++];
                    continue;
                }
                const auto& escapes = compact::textEscapes;
                const auto* e = std::find_if(std::begin(escapes), std::end(escapes), [&](const compact::Escape& x) {
                    const size_t size = std::strlen(x.text);
                    // The escape has to end inside this text: a five-byte one at i = 10 needs p_
                    // to be at least 15.
                    return i + size <= p_ && std::memcmp(b_.data() + i, x.text, size) == 0;
                });
                if (e == std::end(escapes))
                    return false;
                decoded_ += e->character;
                i += std::strlen(e->text);
            }
            // The next escaped text overwrites decoded_, so a receiver can use these characters
            // only during the call.
            chars = reinterpret_cast<const xmlChar*>(decoded_.data());
            size = int(decoded_.size());
        }
        for (const Receiver& r : *to_)
            if (r.sax->characters)
                r.sax->characters(r.data, chars, size);
        return true;
    }

    // Reads the whole tag before sending anything, so a tag refused for its form causes no event.
    // The NULs are written last because they overwrite delimiters that the reading still has to
    // check.
    bool startTag()
    {
        ++p_;
        const size_t nameAt = p_;
        const size_t nameSize = name();
        if (nameSize == 0)
            return false;
        const size_t nameEnd = p_;
        // Without an xmlns of its own the element takes its parent's namespace; a root without one
        // has none.
        const char* ns = stack_.empty() ? nullptr : stack_.back().ns;
        bool declares = false;
        attributes_.clear();
        ends_.clear();
        // One space must lead straight to an attribute name; a second space, or one before the
        // closing '>', makes the text NotCompact.
        while (p_ < n_ && b_[p_] == ' ') {
            ++p_;
            const size_t attributeAt = p_;
            const size_t attributeSize = name();
            if (attributeSize == 0 || p_ + 1 >= n_ || b_[p_] != '=' || b_[p_ + 1] != '"')
                return false;
            const size_t attributeEnd = p_;
            p_ += 2;
            const size_t valueAt = p_;
            while (p_ < n_ && b_[p_] != '"') {
                if (b_[p_] == '&' || b_[p_] == '<' || b_[p_] == '>')
                    return false;
                const int size = character(true);
                if (size == 0)
                    return false;
                p_ += size_t(size);
            }
            if (p_ >= n_)
                return false;
            const size_t valueEnd = p_++;
            // SAX2 reports xmlns as a namespace and not as an attribute, so it stays out of
            // attributes_. Its URI is passed as a string and needs a NUL, while ordinary values
            // are bounded by an end pointer.
            if (attributeSize == 5 && std::memcmp(b_.data() + attributeAt, "xmlns", 5) == 0) {
                if (declares || !attributes_.empty() || valueEnd == valueAt)
                    return false;
                declares = true;
                ns = b_.data() + valueAt;
                ends_.push_back(valueEnd);
                continue;
            }
            for (size_t a = 0; a < attributes_.size(); a += 5) {
                const auto* other = reinterpret_cast<const char*>(attributes_[a]); // ends at its '=' for now
                if (std::memcmp(other, b_.data() + attributeAt, attributeSize) == 0 && other[attributeSize] == '=')
                    return false; // the same attribute twice
            }
            attributes_.insert(attributes_.end(),
                               {at(attributeAt), nullptr, nullptr, at(valueAt), at(valueEnd)});
            ends_.push_back(attributeEnd);
        }
        const bool empty = p_ + 1 < n_ && b_[p_] == '/' && b_[p_ + 1] == '>';
        if (!empty && (p_ >= n_ || b_[p_] != '>'))
            return false;
        p_ += empty ? 2 : 1;
        // The tag is read: its names and the namespace end in NULs where their delimiters were.
        b_[nameEnd] = 0;
        for (size_t e : ends_)
            b_[e] = 0;
        const xmlChar* local = at(nameAt);
        const auto* uri = reinterpret_cast<const xmlChar*>(ns);
        // A single pair whose null prefix marks the default namespace; the count passed is 0 when
        // this tag declares none.
        const xmlChar* namespaces[2] = {nullptr, uri};
        for (const Receiver& r : *to_)
            r.sax->startElementNs(r.data, local, nullptr, uri, declares ? 1 : 0, namespaces,
                                  int(attributes_.size() / 5), 0, attributes_.data());
        // An empty element gets both events here and no frame, so an empty root leaves the stack
        // empty and ends run's loop.
        if (empty) {
            for (const Receiver& r : *to_)
                r.sax->endElementNs(r.data, local, nullptr, uri);
            return true;
        }
        stack_.push_back({b_.data() + nameAt, nameSize, ns});
        return true;
    }

    // The end tag has to repeat the innermost open name byte for byte and close right after it.
    // The event uses the frame's name, which ends in a NUL; the end tag's own text does not.
    bool endTag()
    {
        p_ += 2;
        const size_t nameAt = p_;
        const size_t nameSize = name();
        if (nameSize == 0 || stack_.empty() || nameSize != stack_.back().size
            || std::memcmp(b_.data() + nameAt, stack_.back().name, nameSize) != 0 || p_ >= n_ || b_[p_] != '>')
            return false;
        ++p_;
        const Frame f = stack_.back();
        stack_.pop_back();
        for (const Receiver& r : *to_)
            r.sax->endElementNs(r.data, reinterpret_cast<const xmlChar*>(f.name), nullptr,
                                reinterpret_cast<const xmlChar*>(f.ns));
        return true;
    }

    // Has to stay declared before n_, whose initial value is taken from it.
    std::string b_;
    size_t n_;
    size_t p_ = 0;
    xmlSchemaValidCtxtPtr validator_ = nullptr;
    const std::vector<Receiver>* to_ = nullptr;
    std::vector<Frame> stack_;
    std::vector<const xmlChar*> attributes_;
    // Offsets in b_ where startTag writes NULs once the tag is read.
    std::vector<size_t> ends_;
    std::string decoded_;
};

// The document fed to the schema's validator from its own text (and to the capture's handler, when given).
Fed validateCompact(xmlSchemaPtr schema, const QByteArray& document, const xmlSAXHandler* capture = nullptr,
                    void* data = nullptr)
{
    xmlSchemaValidCtxtPtr ctxt = xmlSchemaNewValidCtxt(schema);
    // No context means no verdict, so the caller turns to validateStream.
    if (!ctxt)
        return Fed::NotCompact;
    // Only the verdict counts here, so the empty handler drops the messages.
    xmlSchemaSetValidStructuredErrors(ctxt, [](void*, xmlErrorPtr) {}, nullptr);
    xmlSAXHandlerPtr sax = nullptr;
    void* validator = nullptr;
    // With no handler to wrap, the plug gives out the validator's own handler and data, for use
    // until it is unplugged.
    xmlSchemaSAXPlugPtr plug = xmlSchemaSAXPlug(ctxt, &sax, &validator);
    Fed result = Fed::NotCompact;
    if (plug) {
        std::vector<Receiver> to;
        // First in the list, the capture sees each event before the validator does.
        if (capture)
            to.push_back({capture, data});
        to.push_back({sax, validator});
        result = CompactFeed(document).run(ctxt, to);
        xmlSchemaSAXUnplug(plug);
        if (result == Fed::Passed && xmlSchemaIsValid(ctxt) != 1)
            result = Fed::Failed;
    }
    xmlSchemaFreeValidCtxt(ctxt);
    return result;
}

// Lets libxml2 parse and validate in one pass, with sax, if given, receiving the same events.
// Gives 0 for a valid document, a positive code for a fault and -1 when the check could not be
// run.
int validateStream(xmlSchemaPtr schema, const QByteArray& document, xmlSAXHandler* sax, void* data)
{
    quietParser();
    xmlSchemaValidCtxtPtr ctxt = xmlSchemaNewValidCtxt(schema);
    if (!ctxt)
        return -1;
    xmlSchemaSetValidStructuredErrors(ctxt, [](void*, xmlErrorPtr) {}, nullptr);
    // The validator takes the input over, so it is not freed here. Encoding NONE leaves the parser
    // to settle the encoding from the text.
    xmlParserInputBufferPtr input =
        xmlParserInputBufferCreateMem(document.constData(), int(document.size()), XML_CHAR_ENCODING_NONE);
    const int result = input ? xmlSchemaValidateStream(ctxt, input, XML_CHAR_ENCODING_NONE, sax, data) : -1;
    xmlSchemaFreeValidCtxt(ctxt);
    return result;
}

} // namespace

// Checks the whole document with the capture listening, then the captured part against its own
// schema. A schema file that cannot be read does not give false: schemaFor throws XmlError.
bool Schemas::passWithPart(const QByteArray& document, const QString& schemaFile, const QString& holder,
                           const std::function<QString(const QString& child)>& partSchema)
{
    xmlSchemaPtr schema = schemaFor(schemaFile);
    PartCapture capture;
    capture.holder = holder.toUtf8();
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    // libxml2 uses the namespace-aware callbacks only from a handler marked with this value.
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = PartCapture::start;
    sax.endElementNs = PartCapture::end;
    sax.characters = PartCapture::characters;
    // Fed from the text itself when it is compact; read by libxml2 otherwise.
    const Fed fed = validateCompact(schema, document, &sax, &capture);
    if (fed == Fed::Failed)
        return false;
    if (fed == Fed::NotCompact) {
        // The feed may have stopped with depths counted and half a tree built; without the reset
        // the second reading would go on from there.
        capture.restart();
        if (validateStream(schema, document, &sax, &capture) != 0)
            return false;
    }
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
    // A fault code and the internal error -1 both come out as false.
    const int result = xmlSchemaValidateOneElement(ctxt, part);
    xmlSchemaFreeValidCtxt(ctxt);
    return result == 0;
}

// The tree has the last word: if the second reading finds no fault, this returns without throwing.
void Schemas::validate(const QByteArray& document, const QString& schemaFile, const QString& what)
{
    // Checked as it is read, without a tree (from the text itself when it is compact); a text that fails is read
    // again into a tree for the report.
    xmlSchemaPtr schema = schemaFor(schemaFile);
    const Fed fed = validateCompact(schema, document);
    if (fed == Fed::Passed || (fed == Fed::NotCompact && validateStream(schema, document, nullptr, nullptr) == 0))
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
    // Freed before fail, whose exception would skip it.
    xmlSchemaFreeValidCtxt(ctxt);
    if (result != 0) {
        // A failure can come without a collected line, for example -1 for an internal error; the
        // code then keeps the report from being empty.
        if (faults.lines.isEmpty())
            faults.lines << QStringLiteral("erro interno do validador (%1)").arg(result);
        fail(faults, schemaFile, what);
    }
}

// Runs like the check of a document but starts at the element. Paths in the report still begin at
// the document's root, since elementPath climbs through the element's parents.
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
