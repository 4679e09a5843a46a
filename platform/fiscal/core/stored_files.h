#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

namespace xml {
class Node;
}

namespace fiscal {

// Writes through a temporary file in the same folder and a rename: a reader never sees half a file.
// Throws FiscalError naming the file.
void writeAtomically(const QString& file, const QByteArray& bytes);
// The file's bytes; empty when it cannot be read.
QByteArray readAll(const QString& file);
// The DigestValue of a signed document's signature (the root's Signature); empty when it has none.
// Throws xml::XmlError when the bytes do not parse.
QString digestOf(const QByteArray& signedDocument, const QString& what);

// A query's answer set against the signed copy kept (keptFile) from a send left unanswered: the answer's
// authorising protocol of key (protocolo); none and the authority never had the key (217): the kept file goes;
// the kept copy's DigestValue equal to the protocol's digVal: guardar(kept, protocol). Returns why nothing was
// stored when the copy cannot be read or is not the authorised one (mismatch ends the message's first part);
// empty otherwise. what names the kind ("CTe", "MDFe"). Throws FiscalError when the answer does not parse.
QString pairKeptWithProtocol(const QByteArray& reply, const QString& keptFile, const QString& key, const QString& what,
                             const QString& mismatch,
                             const std::function<xml::Node(const xml::Node& root, const QString& key)>& protocolo,
                             const std::function<void(const QByteArray& kept, const xml::Node& protocol)>& guardar);

} // namespace fiscal
