/*
 * Writes and reads documents kept on disk, and joins a kept signed document with the protocol a
 * later query brings. The link between the two is the digest: the DigestValue in the kept
 * signature must equal the protocol's digVal before the caller's guardar is run to store the pair.
 */
#include "platform/fiscal/core/stored_files.h"
#include "platform/fiscal/core/fiscal_error.h"
#include "platform/fiscal/core/xml_failure.h"
#include "platform/xml/document.h"
#include <QFile>
#include <QSaveFile>

namespace fiscal {

// QSaveFile writes to a temporary file and puts it in place at commit, so a failure at any of the
// three steps leaves an existing file as it was.
void writeAtomically(const QString& file, const QByteArray& bytes)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw FiscalError(QStringLiteral("Não foi possível gravar %1: %2").arg(file, out.errorString()));
}

// A missing or unreadable file gives empty bytes, the same as an empty file.
QByteArray readAll(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// Takes the digest written in the signature; it does not compute one. The Signature must be a
// direct child of the root.
QString digestOf(const QByteArray& signedDocument, const QString& what)
{
    return xml::Document::parse(signedDocument, what)
        .root()
        .child(QStringLiteral("Signature"))
        .findText(QStringLiteral("DigestValue"))
        .trimmed();
}

// An empty result means that guardar has run or that the reply held no protocol; other text
// explains why the pair was not stored.
QString pairKeptWithProtocol(const QByteArray& reply, const QString& keptFile, const QString& key, const QString& what,
                             const QString& mismatch,
                             const std::function<xml::Node(const xml::Node& root, const QString& key)>& protocolo,
                             const std::function<void(const QByteArray& kept, const xml::Node& protocol)>& guardar)
{
    return asFiscalError([&]() -> QString {
        xml::Document doc = xml::Document::parse(reply, QStringLiteral("resposta da consulta do ") + what);
        const xml::Node prot = protocolo(doc.root(), key);
        // Only status 217 removes the kept file. With another status it stays, so a later query
        // can still be paired with it.
        if (!prot) {
            // The authority never had the key: what was kept of an unanswered send did not arrive.
            if (doc.root().child(QStringLiteral("cStat")).text().trimmed() == QLatin1String("217"))
                QFile::remove(keptFile);
            return {};
        }
        const QByteArray kept = readAll(keptFile);
        QString digest;
        // A parse error in the kept file becomes the returned text, while one in the reply leaves
        // the lambda as an exception.
        try {
            digest = digestOf(kept, keptFile);
        } catch (const xml::XmlError& e) {
            return e.message();
        }
        const QString digVal = prot.findText(QStringLiteral("digVal")).trimmed();
        // The empty test matters: an absent digest and an absent digVal would otherwise compare as
        // equal and be stored.
        if (digest.isEmpty() || digest != digVal)
            return QStringLiteral("O %1 guardado em %2 não é o que a SEFAZ autorizou com a chave %3 "
                                  "(DigestValue %4, digVal do protocolo %5)%6; nada foi gravado")
                .arg(what, keptFile, key, digest, digVal.isEmpty() ? QStringLiteral("ausente") : digVal, mismatch);
        guardar(kept, prot);
        return {};
    });
}

} // namespace fiscal
