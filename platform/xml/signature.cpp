/*
 * Puts enveloped RSA-SHA1 signatures into XML documents, verifies them with xmlsec, and signs
 * plain bytes with OpenSSL. Signing tries signCompact first; if that gives nothing, the document
 * is parsed, the target element is found by Id or by name, and signTarget adds the signature and
 * writes the tree out again. Verification registers the Id attributes, gathers the signatures and
 * checks them in document order until one fails. ensureSecurityLibraries has to run before xmlsec
 * is used. Calls share a key cache, a keys manager and a per-thread list of xmlsec messages.
 */
#include "platform/xml/signature.h"
#include "platform/xml/document.h"
#include "platform/xml/xml_error.h"
#include <QStringList>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <mutex>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

namespace xml {

namespace {

// The callback only appends, so signTarget and verifySignatures clear the list before they start;
// otherwise a report would carry messages of an earlier call on the same thread.
thread_local QStringList xmlsecErrors;

// Receives xmlsec's errors. With subject sha1 and message failed the entry reads "sha1: failed";
// without a subject it is the message alone.
void collectXmlsecError(const char* file, int line, const char* func, const char* errorObject, const char* errorSubject,
                        int reason, const char* msg)
{
    QString subject = errorSubject ? QString::fromUtf8(errorSubject) : QString();
    QString message = msg ? QString::fromUtf8(msg) : QString();
    xmlsecErrors << (subject.isEmpty() ? message : subject + ": " + message);
}

// Frees the document when the scope is left, also by an exception. Nodes added to the tree, such
// as the signature, go with it.
struct DocGuard {
    xmlDocPtr doc = nullptr;
    ~DocGuard()
    {
        if (doc)
            xmlFreeDoc(doc);
    }
};

// Destroying the context also destroys a key still set as its signKey, which matters for the
// cached keys in signTarget.
struct DSigCtxGuard {
    xmlSecDSigCtxPtr ctx = nullptr;
    ~DSigCtxGuard()
    {
        if (ctx)
            xmlSecDSigCtxDestroy(ctx);
    }
};

// Gives a document with a root element, owned by the caller, or throws XmlError with libxml2's
// last message. NONET keeps the parser off the network; blank text nodes are kept, since they are
// part of the content that gets signed.
xmlDocPtr parse(const QByteArray& bytes, const char* what)
{
    quietParser();
    xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!doc || !xmlDocGetRootElement(doc)) {
        const xmlError* e = xmlGetLastError();
        QString detail = e && e->message ? QString::fromUtf8(e->message).trimmed() : QString();
        if (doc)
            xmlFreeDoc(doc);
        throw XmlError(QStringLiteral("XML mal formado em %1, linha %2: %3")
                           .arg(QString::fromUtf8(what))
                           .arg(e ? e->line : 0)
                           .arg(detail));
    }
    return doc;
}

// Searches a node, what is inside it and its following siblings, depth first, and gives the first
// element whose Id matches, or null. xmlGetProp allocates the value, hence the free before either
// way on.
xmlNodePtr findById(xmlNodePtr node, const xmlChar* id)
{
    for (xmlNodePtr n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        xmlChar* value = xmlGetProp(n, BAD_CAST "Id");
        bool same = value && xmlStrEqual(value, id);
        xmlFree(value);
        if (same)
            return n;
        if (xmlNodePtr found = findById(n->children, id))
            return found;
    }
    return nullptr;
}

// Makes the Id attributes known to libxml2 as IDs. Without a DTD it does not treat them so, and a
// reference such as #x1 would find no element.
void registerIds(xmlDocPtr doc, xmlNodePtr node)
{
    for (xmlNodePtr n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (xmlAttrPtr attr = xmlHasProp(n, BAD_CAST "Id")) {
            xmlChar* value = xmlNodeListGetString(doc, attr->children, 1);
            // A value already registered is skipped, so of two equal Ids the first in document
            // order is the one kept.
            if (value && !xmlGetID(doc, value))
                xmlAddID(nullptr, doc, value, attr);
            xmlFree(value);
        }
        registerIds(doc, n->children);
    }
}

// Gathers the Signature elements of the XML signature namespace in document order. It does not go
// inside one it has found, so a signature nested in another is not listed.
void collectSignatures(xmlNodePtr node, std::vector<xmlNodePtr>& out)
{
    for (xmlNodePtr n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (xmlSecCheckNodeName(n, xmlSecNodeSignature, xmlSecDSigNs)) {
            out.push_back(n);
            continue;
        }
        collectSignatures(n->children, out);
    }
}

// Drops the blank text nodes that the template functions put between tags, and blanks around base64 texts.
void dropBlanks(xmlNodePtr node)
{
    for (xmlNodePtr n = node->children; n;) {
        // Taken before the node may be freed, because the loop goes on from it.
        xmlNodePtr next = n->next;
        if (n->type == XML_TEXT_NODE && xmlIsBlankNode(n)) {
            xmlUnlinkNode(n);
            xmlFreeNode(n);
        } else if (n->type == XML_ELEMENT_NODE) {
            dropBlanks(n);
        }
        n = next;
    }
    // Only an element whose single child is a text gets trimmed. The trimmed copy is separate from
    // the node's content, so it survives the replacement of that content.
    if (node->children && !node->children->next && node->children->type == XML_TEXT_NODE) {
        QByteArray text(reinterpret_cast<const char*>(node->children->content));
        QByteArray trimmed = text.trimmed();
        if (trimmed.size() != text.size())
            xmlNodeSetContentLen(node->children, BAD_CAST trimmed.constData(), int(trimmed.size()));
    }
}

// Writes the root element behind a fixed declaration; comments or instructions outside the root
// are not carried over. No formatting is asked for, as added blanks would change the signed
// content.
QByteArray serialise(xmlDocPtr doc)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_AS_XML);
    xmlSaveTree(save, xmlDocGetRootElement(doc));
    // Closing flushes the pending output, so it has to come before the buffer is read.
    xmlSaveClose(save);
    QByteArray out = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
                     + QByteArray(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return out;
}

// Makes an xmlsec key holding the private key and the certificate. Ownership moves up step by
// step: the key data adopts pkey, the key takes the key data, and the X509 data inside the key
// adopts the certificates. A failure therefore frees what has not yet been handed on.
xmlSecKeyPtr newKey(const SigningKey& signingKey)
{
    EVP_PKEY* pkey = xmlSecOpenSSLEvpKeyDup(signingKey.key.get());
    xmlSecKeyDataPtr keyData = pkey ? xmlSecOpenSSLEvpKeyAdopt(pkey) : nullptr;
    if (!keyData) {
        if (pkey)
            EVP_PKEY_free(pkey);
        throw XmlError(QStringLiteral("A chave privada do certificado não pôde ser usada na assinatura"));
    }
    xmlSecKeyPtr key = xmlSecKeyCreate();
    if (!key || xmlSecKeySetValue(key, keyData) < 0) {
        xmlSecKeyDataDestroy(keyData);
        if (key)
            xmlSecKeyDestroy(key);
        throw XmlError(QStringLiteral("A chave privada do certificado não pôde ser usada na assinatura"));
    }
    xmlSecKeyDataPtr x509 = xmlSecKeyEnsureData(key, xmlSecOpenSSLKeyDataX509Id);
    // Two copies, because each adopting call takes over the one it is given: the first as the
    // key's own certificate, the second for the list of certificates.
    X509* keyCert = X509_dup(signingKey.certificate.get());
    X509* listCert = X509_dup(signingKey.certificate.get());
    if (!x509 || xmlSecOpenSSLKeyDataX509AdoptKeyCert(x509, keyCert) < 0
        || xmlSecOpenSSLKeyDataX509AdoptCert(x509, listCert) < 0) {
        xmlSecKeyDestroy(key);
        throw XmlError(QStringLiteral("O certificado não pôde ser posto na assinatura"));
    }
    return key;
}

// xmlsec keys made from a signing key are kept for the process (making one copies key and certificate).
struct CachedKey {
    // Holding the shared pointers keeps these objects alive, so their addresses cannot be reused
    // by another key and match this entry by mistake.
    std::shared_ptr<evp_pkey_st> key;
    std::shared_ptr<x509_st> certificate;
    xmlSecKeyPtr xmlsecKey = nullptr;
};
// Guards the key list and also the use of a key taken from it, since a later call to cachedKey may
// destroy the keys it holds.
std::mutex keyMutex;

// To be called with keyMutex held, and the key used before it is released. Entries match by the
// identity of the key and certificate objects, not by content, so the same certificate loaded
// twice makes two entries.
xmlSecKeyPtr cachedKey(const SigningKey& signingKey)
{
    static std::vector<CachedKey> keys;
    for (const CachedKey& k : keys)
        if (k.key == signingKey.key && k.certificate == signingKey.certificate)
            return k.xmlsecKey;
    // Up to 17 entries are kept; a new key after that empties the list first.
    if (keys.size() > 16) {
        for (CachedKey& k : keys)
            xmlSecKeyDestroy(k.xmlsecKey);
        keys.clear();
    }
    // newKey runs before the list grows, so when it throws no entry is added.
    keys.push_back({signingKey.key, signingKey.certificate, newKey(signingKey)});
    return keys.back().xmlsecKey;
}

// Gives the first element with this local name, depth first and in whatever namespace, or null.
xmlNodePtr findByName(xmlNodePtr node, const xmlChar* name)
{
    for (xmlNodePtr n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(n->name, name))
            return n;
        if (xmlNodePtr found = findByName(n->children, name))
            return found;
    }
    return nullptr;
}

QByteArray signTarget(xmlDocPtr doc, xmlNodePtr target, const SigningKey& signingKey);

} // namespace

// Starts libxml2, then xmlsec, then its crypto layer; the || chain stops at the first step that
// fails. An exception leaves the once flag unset, so the next call tries again.
void ensureSecurityLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        if (xmlSecInit() < 0 || xmlSecCheckVersion() != 1 || xmlSecCryptoAppInit(nullptr) < 0 || xmlSecCryptoInit() < 0)
            throw XmlError(QStringLiteral("A biblioteca de assinatura XML (xmlsec) não pôde ser iniciada"));
        // Set after the start-up, so errors of the start-up itself do not reach xmlsecErrors.
        xmlSecErrorsSetCallback(collectXmlsecError);
        xmlSecBase64SetDefaultLineSize(1 << 20); // no line breaks inside base64 texts
    });
}

QByteArray signEnveloped(const QByteArray& document, const QString& id, const SigningKey& signingKey)
{
    // The empty element name leaves the Id to pick the target; signElement does the reverse.
    if (std::optional<QByteArray> done = signCompact(document, {}, id, signingKey))
        return *done;
    return signEnvelopedParsed(document, id, signingKey);
}

QByteArray signElement(const QByteArray& document, const QString& elementName, const SigningKey& signingKey)
{
    if (std::optional<QByteArray> done = signCompact(document, elementName, {}, signingKey))
        return *done;
    return signElementParsed(document, elementName, signingKey);
}

QByteArray signEnvelopedParsed(const QByteArray& document, const QString& id, const SigningKey& signingKey)
{
    if (signingKey.isNull())
        throw XmlError(QStringLiteral("Nenhum certificado para assinar o documento"));
    ensureSecurityLibraries();
    DocGuard guard;
    guard.doc = parse(document, "documento a assinar");
    const QByteArray idBytes = id.toUtf8();
    xmlNodePtr target = findById(xmlDocGetRootElement(guard.doc), BAD_CAST idBytes.constData());
    if (!target)
        throw XmlError(QStringLiteral("Elemento com Id \"%1\" não encontrado no documento a assinar").arg(id));
    return signTarget(guard.doc, target, signingKey);
}

// Takes the first element with the name. If that one has no Id the call throws, even when a later
// one has an Id, because the signature's reference is built from it.
QByteArray signElementParsed(const QByteArray& document, const QString& elementName, const SigningKey& signingKey)
{
    if (signingKey.isNull())
        throw XmlError(QStringLiteral("Nenhum certificado para assinar o documento"));
    ensureSecurityLibraries();
    DocGuard guard;
    guard.doc = parse(document, "documento a assinar");
    const QByteArray name = elementName.toUtf8();
    xmlNodePtr target = findByName(xmlDocGetRootElement(guard.doc), BAD_CAST name.constData());
    if (!target || !xmlHasProp(target, BAD_CAST "Id"))
        throw XmlError(
            QStringLiteral("Elemento %1 com atributo Id não encontrado no documento a assinar").arg(elementName));
    return signTarget(guard.doc, target, signingKey);
}

namespace {

// Expects a target with an Id, which both callers have made sure of. Builds an empty signature
// template in the tree, lets xmlsec fill in digest, signature value and certificate, and gives the
// whole document as text.
QByteArray signTarget(xmlDocPtr doc, xmlNodePtr target, const SigningKey& signingKey)
{
    xmlsecErrors.clear();
    xmlChar* idValue = xmlGetProp(target, BAD_CAST "Id");
    const QByteArray idBytes(reinterpret_cast<const char*>(idValue));
    xmlFree(idValue);
    const QString id = QString::fromUtf8(idBytes);
    xmlAttrPtr idAttr = xmlHasProp(target, BAD_CAST "Id");
    // xmlsec looks the reference up in the document's ID table, so the target has to be in it
    // before signing.
    if (!xmlGetID(doc, BAD_CAST idBytes.constData()))
        xmlAddID(nullptr, doc, BAD_CAST idBytes.constData(), idAttr);

    xmlNodePtr signature = xmlSecTmplSignatureCreate(doc, xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
    if (!signature)
        throw XmlError(QStringLiteral("Modelo de assinatura não pôde ser criado"));
    // The signature becomes the last child of the target's parent, and so follows the target. A
    // target that is the root takes it inside itself, where the enveloped transform leaves it out
    // of the digest.
    xmlNodePtr parent = target->parent && target->parent->type == XML_ELEMENT_NODE ? target->parent : target;
    xmlAddChild(parent, signature);
    // An Id of x1 gives the reference #x1.
    const QByteArray uri = '#' + idBytes;
    xmlNodePtr reference =
        xmlSecTmplSignatureAddReference(signature, xmlSecTransformSha1Id, nullptr, BAD_CAST uri.constData(), nullptr);
    if (!reference || !xmlSecTmplReferenceAddTransform(reference, xmlSecTransformEnvelopedId)
        || !xmlSecTmplReferenceAddTransform(reference, xmlSecTransformInclC14NId))
        throw XmlError(QStringLiteral("Referência da assinatura não pôde ser criada"));
    xmlNodePtr keyInfo = xmlSecTmplSignatureEnsureKeyInfo(signature, nullptr);
    xmlNodePtr x509Data = keyInfo ? xmlSecTmplKeyInfoAddX509Data(keyInfo) : nullptr;
    if (!x509Data || !xmlSecTmplX509DataAddCertificate(x509Data))
        throw XmlError(QStringLiteral("KeyInfo da assinatura não pôde ser criado"));
    // Has to happen before signing: blanks inside SignedInfo are covered by the signature value,
    // and removing them later would make it wrong.
    dropBlanks(signature);

    DSigCtxGuard ctx;
    ctx.ctx = xmlSecDSigCtxCreate(nullptr);
    if (!ctx.ctx)
        throw XmlError(QStringLiteral("Contexto de assinatura não pôde ser criado"));
    {
        // Held until signing is over, so another thread cannot empty the cache while this key is
        // in use.
        std::lock_guard lock(keyMutex);
        ctx.ctx->signKey = cachedKey(signingKey);
        const int signedOk = xmlSecDSigCtxSign(ctx.ctx, signature);
        ctx.ctx->signKey = nullptr; // kept in the cache, not freed with the context
        // Thrown only after signKey has been cleared, since the guard then destroys the context.
        if (signedOk < 0)
            throw XmlError(QStringLiteral("Falha ao assinar o elemento %1: %2").arg(id, xmlsecErrors.join("; ")));
    }
    // Only texts outside SignedInfo are touched here (the signature value and the certificate).
    for (xmlNodePtr n = signature->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && !xmlSecCheckNodeName(n, xmlSecNodeSignedInfo, xmlSecDSigNs))
            dropBlanks(n);
    return serialise(doc);
}

} // namespace

// True when the document has at least one signature and those gathered all match. A malformed
// document gives false with a reason and not an exception; why may be null and is written only on
// failure.
bool verifySignatures(const QByteArray& document, QString* why)
{
    ensureSecurityLibraries();
    xmlsecErrors.clear();
    auto fail = [&](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    DocGuard guard;
    try {
        guard.doc = parse(document, "documento assinado");
    } catch (const XmlError& e) {
        return fail(e.message());
    }
    registerIds(guard.doc, xmlDocGetRootElement(guard.doc));
    std::vector<xmlNodePtr> signatures;
    collectSignatures(xmlDocGetRootElement(guard.doc), signatures);
    if (signatures.empty())
        return fail(QStringLiteral("O documento não tem assinatura"));
    // One keys manager for the process (its default set-up reads the system's certificate store once).
    static std::mutex managerMutex;
    // Made on the first call. If that fails, the null stays for the rest of the process and later
    // calls give false.
    static xmlSecKeysMngrPtr manager = [] {
        xmlSecKeysMngrPtr m = xmlSecKeysMngrCreate();
        if (m && xmlSecCryptoAppDefaultKeysMngrInit(m) < 0) {
            xmlSecKeysMngrDestroy(m);
            m = nullptr;
        }
        return m;
    }();
    if (!manager)
        return fail(QStringLiteral("Gerenciador de chaves não pôde ser criado"));
    std::lock_guard lock(managerMutex);
    bool ok = true;
    for (xmlNodePtr signature : signatures) {
        DSigCtxGuard ctx;
        ctx.ctx = xmlSecDSigCtxCreate(manager);
        // The certificate's chain is not checked. A true result speaks for the match between
        // content and signature, not for the certificate's issuer.
        ctx.ctx->keyInfoReadCtx.flags |= XMLSEC_KEYINFO_FLAGS_X509DATA_DONT_VERIFY_CERTS;
        // References may name the whole document or an Id within it; with other kinds of URI the
        // verification fails.
        ctx.ctx->enabledReferenceUris = xmlSecTransformUriTypeEmpty | xmlSecTransformUriTypeSameDocument;
        // A negative result means the check could not be carried out; a mismatch comes back as a
        // normal return, with the outcome in status.
        if (xmlSecDSigCtxVerify(ctx.ctx, signature) < 0) {
            ok = fail(QStringLiteral("A assinatura não pôde ser conferida: %1").arg(xmlsecErrors.join("; ")));
            break;
        }
        if (ctx.ctx->status != xmlSecDSigStatusSucceeded) {
            ok = fail(QStringLiteral("A assinatura não confere com o conteúdo assinado"));
            break;
        }
    }
    return ok;
}

// Signs the bytes as given and returns the raw binary signature, not base64. An empty result
// stands for failure until the context is freed, and only then is the exception thrown.
QByteArray rsaSha1(const QByteArray& data, const SigningKey& key)
{
    if (key.isNull())
        throw XmlError(QStringLiteral("Nenhum certificado para assinar"));
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    std::size_t size = 0;
    QByteArray out;
    // The first EVP_DigestSign has no output buffer and just reports the room needed, for example
    // 256 bytes with a 2048-bit RSA key. The second call writes the signature and sets size to the
    // length used.
    if (md && EVP_DigestSignInit(md, nullptr, EVP_sha1(), nullptr, key.key.get()) == 1
        && EVP_DigestSign(md, nullptr, &size, reinterpret_cast<const unsigned char*>(data.constData()),
                          std::size_t(data.size()))
               == 1) {
        out.resize(qsizetype(size));
        if (EVP_DigestSign(md, reinterpret_cast<unsigned char*>(out.data()), &size,
                           reinterpret_cast<const unsigned char*>(data.constData()), std::size_t(data.size()))
            != 1)
            out.clear();
        else
            out.resize(qsizetype(size));
    }
    EVP_MD_CTX_free(md);
    if (out.isEmpty())
        throw XmlError(QStringLiteral("Falha na assinatura RSA-SHA1"));
    return out;
}

} // namespace xml
