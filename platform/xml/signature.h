#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

struct evp_pkey_st;
struct x509_st;

namespace xml {

// A private key and its certificate (OpenSSL objects, shared).
struct SigningKey {
    std::shared_ptr<evp_pkey_st> key;
    std::shared_ptr<x509_st> certificate;
    bool isNull() const { return !key || !certificate; }
};

// Signs the element whose attribute Id has that value with an enveloped XML signature (C14N 2001-03-15,
// RSA-SHA1, SHA-1 digest, the two transforms enveloped and C14N, the certificate in KeyInfo). The Id is
// registered as an ID; the Signature is appended as the last child of the signed element's parent.
// Returns the signed document: the declaration and the root, without blanks between tags.
QByteArray signEnveloped(const QByteArray& document, const QString& id, const SigningKey& key);
// The same for the first element with that local name (its Id attribute is the reference).
QByteArray signElement(const QByteArray& document, const QString& elementName, const SigningKey& key);

// Both take the text as it stands when it is written compactly (as the writers here and libxml2 write it; see
// signCompact), and the parsed tree through xmlsec otherwise: the same bytes either way.
// The signature over the text itself, of the element of that local name (elementName) or of that Id (id), when
// the text is compact; nothing when it is not (then only the parsed road can tell what is wrong).
std::optional<QByteArray> signCompact(const QByteArray& document, const QString& elementName, const QString& id,
                                      const SigningKey& key);
// signEnveloped and signElement always through the parsed tree and xmlsec.
QByteArray signEnvelopedParsed(const QByteArray& document, const QString& id, const SigningKey& key);
QByteArray signElementParsed(const QByteArray& document, const QString& elementName, const SigningKey& key);

// Whether every Signature of the document verifies against the certificate in its own KeyInfo (the
// certificate's chain is not judged here). Attributes named Id are taken as IDs. On failure why tells.
bool verifySignatures(const QByteArray& document, QString* why = nullptr);

// RSA-SHA1 signature of data with the key, as OpenSSL makes it (no XML).
QByteArray rsaSha1(const QByteArray& data, const SigningKey& key);

// Prepares libxml2 and xmlsec once per process (called by the routines above).
void ensureSecurityLibraries();

} // namespace xml
