/*
 * Reads two facts of the prolog straight from the libxml2 tree that Document holds; a Document
 * without a tree gives false and an empty string.
 */
#include "platform/xml/document_type.h"
#include "platform/xml/document.h"
#include <libxml/tree.h>

namespace xml {

bool hasDocumentType(const Document& document)
{
    const xmlDoc* doc = document.get();
    return doc && (doc->intSubset || doc->extSubset);
}

QString declaredEncoding(const Document& document)
{
    const xmlDoc* doc = document.get();
    return doc && doc->encoding ? QString::fromUtf8(reinterpret_cast<const char*>(doc->encoding)) : QString();
}

} // namespace xml
