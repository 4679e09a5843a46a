#pragma once
// What the parser saw of a document's prolog: a document type declaration and the encoding it read.
#include <QString>

namespace xml {

class Document;

// Whether the document carries a document type declaration (an internal or an external subset).
bool hasDocumentType(const Document& document);
// The encoding the document's declaration names ("UTF-16", "ISO-8859-1"); empty when it names none.
QString declaredEncoding(const Document& document);

} // namespace xml
