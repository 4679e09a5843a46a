#include "platform/xml/schema.h"
#include "platform/xml/document.h"
#include "platform/xml/xml_error.h"
#include <QFileInfo>
#include <QStringList>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlschemas.h>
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

} // namespace

void Schemas::validate(const QByteArray& document, const QString& schemaFile, const QString& what)
{
    xmlSchemaPtr schema = schemaFor(schemaFile);
    // Checked as it is read, without a tree; a text that fails is read again into a tree for the report.
    quietParser();
    xmlSchemaValidCtxtPtr ctxt = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(ctxt, [](void*, xmlErrorPtr) {}, nullptr);
    xmlParserInputBufferPtr input =
        xmlParserInputBufferCreateMem(document.constData(), int(document.size()), XML_CHAR_ENCODING_NONE);
    const int result = input ? xmlSchemaValidateStream(ctxt, input, XML_CHAR_ENCODING_NONE, nullptr, nullptr) : -1;
    xmlSchemaFreeValidCtxt(ctxt);
    if (result == 0)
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
