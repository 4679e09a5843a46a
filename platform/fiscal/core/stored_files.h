#pragma once
#include <QByteArray>
#include <QString>

namespace fiscal {

// Writes through a temporary file in the same folder and a rename: a reader never sees half a file.
// Throws FiscalError naming the file.
void writeAtomically(const QString& file, const QByteArray& bytes);
// The file's bytes; empty when it cannot be read.
QByteArray readAll(const QString& file);
// The DigestValue of a signed document's signature (the root's Signature); empty when it has none.
// Throws xml::XmlError when the bytes do not parse.
QString digestOf(const QByteArray& signedDocument, const QString& what);

} // namespace fiscal
