/*
 * Reads a signer's identity out of the certificates an XML signature carries and then judges their
 * chain. signerCertificate decodes them in document order, takes the first as the signer and fills
 * subject and CNPJ from it, trying the alternative name before the common name. The trusted folder
 * is loaded after that, so an empty folder or a refused chain still returns the identity, with
 * chainError telling why. A missing or undecodable certificate ends in an XmlError instead.
 */
#include "platform/xml/signer_certificate.h"
#include "platform/xml/document.h"
#include "platform/xml/xml_error.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <memory>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <vector>

namespace xml {

namespace {

using X509Ptr = std::unique_ptr<X509, decltype(&X509_free)>;

X509Ptr fromBase64(const QString& text)
{
    const QByteArray der = QByteArray::fromBase64(text.toLatin1());
    // d2i_X509 advances the pointer it is given, so it gets this copy. Bytes that do not parse
    // give a null pointer, which signerCertificate turns into an XmlError.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    return X509Ptr(d2i_X509(nullptr, &p, long(der.size())), X509_free);
}

QString digits(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (c.isDigit())
            out += c;
    return out;
}

// ICP-Brasil: the company's CNPJ in the subject alternative name's otherName 2.16.76.1.3.3.
QString cnpjOfOtherName(X509* certificate)
{
    auto* names = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr));
    if (!names)
        return {};
    QString found;
    ASN1_OBJECT* cnpjOid = OBJ_txt2obj("2.16.76.1.3.3", 1);
    // An entry without digits lets the search go on. The first one with digits ends it, and if
    // these are not 14 the result is empty and the caller turns to the common name.
    for (int i = 0; i < sk_GENERAL_NAME_num(names) && found.isEmpty(); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(names, i);
        if (name->type != GEN_OTHERNAME || OBJ_cmp(name->d.otherName->type_id, cnpjOid) != 0)
            continue;
        const ASN1_TYPE* value = name->d.otherName->value;
        const ASN1_STRING* s = value->type == V_ASN1_OCTET_STRING || value->type == V_ASN1_UTF8STRING
                                       || value->type == V_ASN1_PRINTABLESTRING || value->type == V_ASN1_IA5STRING
                                   ? value->value.asn1_string
                                   : nullptr;
        if (s)
            found = digits(QString::fromLatin1(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)),
                                               ASN1_STRING_length(s)));
    }
    ASN1_OBJECT_free(cnpjOid);
    GENERAL_NAMES_free(names);
    return found.size() == 14 ? found : QString();
}

QString commonName(X509* certificate)
{
    char buffer[512] = {};
    const int n = X509_NAME_get_text_by_NID(X509_get_subject_name(certificate), NID_commonName, buffer, sizeof buffer);
    return n > 0 ? QString::fromUtf8(buffer, n) : QString();
}

QString oneLine(X509* certificate)
{
    // With a null buffer OpenSSL allocates the text itself, so it is freed here once it has been
    // copied.
    char* text = X509_NAME_oneline(X509_get_subject_name(certificate), nullptr, 0);
    const QString out = text ? QString::fromUtf8(text) : QString();
    OPENSSL_free(text);
    return out;
}

std::vector<X509Ptr> trustedRoots(const QString& folder)
{
    std::vector<X509Ptr> out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray pem = f.readAll();
        BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
        // One file may hold several blocks. Reading stops at the first null, which means the end
        // or a block that does not parse, so a file without PEM adds nothing.
        while (X509* c = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr))
            out.emplace_back(c, X509_free);
        BIO_free(bio);
    }
    return out;
}

} // namespace

SignerCertificate signerCertificate(const Node& signature, const QString& trustedFolder)
{
    std::vector<X509Ptr> carried;
    const Node data = signature.child(QStringLiteral("KeyInfo")).child(QStringLiteral("X509Data"));
    for (const Node& c : data.children(QStringLiteral("X509Certificate"))) {
        X509Ptr certificate = fromBase64(c.text().simplified().remove(QLatin1Char(' ')));
        if (!certificate)
            throw XmlError(QStringLiteral("O certificado da assinatura não pôde ser lido"));
        carried.push_back(std::move(certificate));
    }
    if (carried.empty())
        throw XmlError(QStringLiteral("A assinatura não traz o certificado do signatário (KeyInfo/X509Data)"));
    X509* signer = carried.front().get();

    SignerCertificate out;
    out.subject = oneLine(signer);
    out.cnpj = cnpjOfOtherName(signer);
    if (out.cnpj.isEmpty()) {
        const QString cn = commonName(signer);
        // For "EMPRESA:12345678000195" the last section gives the 14 digits. Without a colon,
        // section returns the whole name, so the contains test keeps out digits that merely stand
        // somewhere in it.
        const QString last = digits(cn.section(QLatin1Char(':'), -1));
        if (cn.contains(QLatin1Char(':')) && last.size() == 14)
            out.cnpj = last;
    }

    const std::vector<X509Ptr> roots = trustedRoots(trustedFolder);
    if (roots.empty()) {
        out.chainError = QStringLiteral("nenhum certificado confiável na pasta %1").arg(trustedFolder);
        return out;
    }
    X509_STORE* store = X509_STORE_new();
    for (const X509Ptr& r : roots)
        X509_STORE_add_cert(store, r.get());
    STACK_OF(X509)* untrusted = sk_X509_new_null();
    // Index 0 is the signer itself. The stack borrows the others from carried, so sk_X509_free
    // below releases the stack alone and carried must outlive the verification.
    for (std::size_t i = 1; i < carried.size(); ++i)
        sk_X509_push(untrusted, carried[i].get());
    X509_STORE_CTX* ctx = X509_STORE_CTX_new();
    X509_STORE_CTX_init(ctx, store, signer, untrusted);
    X509_VERIFY_PARAM_set_flags(X509_STORE_CTX_get0_param(ctx), X509_V_FLAG_NO_CHECK_TIME);
    out.chainTrusted = X509_verify_cert(ctx) == 1;
    if (!out.chainTrusted)
        out.chainError = QString::fromUtf8(X509_verify_cert_error_string(X509_STORE_CTX_get_error(ctx)));
    X509_STORE_CTX_free(ctx);
    sk_X509_free(untrusted);
    X509_STORE_free(store);
    return out;
}

} // namespace xml
