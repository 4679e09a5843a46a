/*
 * Builds throwaway X.509 certificates and keys in memory with OpenSSL and hands each pair out as a
 * Credential, which frees both. Each certificate takes the same path: generate a key, fill in the
 * unsigned certificate, add extensions, then sign. Signing comes last because the signature covers
 * the extensions too. The authority signs itself once in the TestCa constructor, and its
 * certificate and key then serve as issuer and signer for the server and client certificates. The
 * checked OpenSSL steps and file writes report failure as std::runtime_error.
 */
#include "tests/peers/test_ca.h"
#include <algorithm>
#include <QFile>
#include <functional>
#include <memory>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace peers {
namespace {

[[noreturn]] void fail(const char* what) { throw std::runtime_error(std::string("test CA: ") + what); }

EVP_PKEY* newKey(KeyType type)
{
    EVP_PKEY* key = type == KeyType::Rsa2048 ? EVP_RSA_gen(2048) : EVP_EC_gen("P-256");
    if (!key)
        fail("key generation failed");
    return key;
}

// Builds the extension from OpenSSL's configuration syntax, where a leading "critical," sets the
// critical flag.
void addExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Values such as "hash" and "keyid:always" are computed from these two certificates, so the
    // subject's public key must be set before this is called.
    X509V3_set_ctx(&ctx, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        fail("bad extension");
    // X509_add_ext stores its own copy at the end of the list (-1), so ext is still ours to free.
    X509_add_ext(certificate, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for key, valid from an hour ago (or before its end) until validSeconds from now, named as
// issued by issuer (itself when null).
X509* newCertificate(const std::string& commonName, EVP_PKEY* key, X509* issuer, long validSeconds = 2 * 24 * 3600)
{
    X509* certificate = X509_new();
    // The field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(certificate, 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit keeps the serial to 127 random bits, so it encodes as a positive
    // integer in 16 bytes.
    serial[0] &= 0x7F;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(certificate));
    BN_free(bn);
    // The start always precedes the end by at least an hour. Two days gives min(-3600, 169200) =
    // -3600; a validSeconds of -60 gives -3660, a well-formed certificate that has already
    // expired.
    X509_gmtime_adj(X509_getm_notBefore(certificate), std::min(-3600L, validSeconds - 3600));
    X509_gmtime_adj(X509_getm_notAfter(certificate), validSeconds);
    // The certificate takes its own reference, so the caller still owns key and passes it on to
    // the Credential.
    X509_set_pubkey(certificate, key);
    // This points into the certificate, so the entries added below change its subject directly.
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("CTe tests"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                               -1, -1, 0);
    // The name is copied, so for a self-issued certificate the subject has to be complete by now.
    X509_set_issuer_name(certificate, issuer ? X509_get_subject_name(issuer) : name);
    return certificate;
}

void sign(X509* certificate, EVP_PKEY* key)
{
    // X509_sign returns the signature's length, hence the test for zero or less rather than for 1.
    if (X509_sign(certificate, key, EVP_sha256()) <= 0)
        fail("signing failed");
}

std::string pemOf(const std::function<int(BIO*)>& write)
{
    // The smart pointer frees the BIO also when fail() throws.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (write(bio.get()) != 1)
        fail("PEM output failed");
    char* data = nullptr;
    // data points into the BIO's own buffer, so the text is copied out before the BIO goes.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, std::size_t(size));
}

void writeText(const QString& path, const std::string& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(text.data(), qint64(text.size())) != qint64(text.size()))
        throw std::runtime_error("test CA: cannot write " + path.toStdString());
}

Credential makeAuthority(const std::string& commonName, KeyType keyType)
{
    EVP_PKEY* key = newKey(keyType);
    X509* certificate = newCertificate(commonName, key, nullptr);
    addExtension(certificate, certificate, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(certificate, certificate, NID_key_usage, "critical,keyCertSign,cRLSign");
    // Issued certificates copy this identifier through "keyid:always"; without it on the
    // authority, adding theirs would fail.
    addExtension(certificate, certificate, NID_subject_key_identifier, "hash");
    sign(certificate, key);
    return Credential(certificate, key);
}

} // namespace

Credential::Credential(X509* certificate, EVP_PKEY* key)
    : certificate_(certificate)
    , key_(key)
{
}

Credential::~Credential()
{
    X509_free(certificate_);
    EVP_PKEY_free(key_);
}

Credential::Credential(Credential&& other) noexcept
    : certificate_(other.certificate_)
    , key_(other.key_)
{
    // Both free functions ignore null, so the emptied source can be destroyed without freeing the
    // pair twice.
    other.certificate_ = nullptr;
    other.key_ = nullptr;
}

std::string Credential::certificatePem() const
{
    return pemOf([this](BIO* bio) { return PEM_write_bio_X509(bio, certificate_); });
}

std::string Credential::keyPem() const
{
    // A null cipher and no passphrase leave the key unencrypted.
    return pemOf(
        [this](BIO* bio) { return PEM_write_bio_PrivateKey(bio, key_, nullptr, nullptr, 0, nullptr, nullptr); });
}

void Credential::writeFiles(const QString& certificatePath, const QString& keyPath) const
{
    writeText(certificatePath, certificatePem());
    writeText(keyPath, keyPem());
}

TestCa::TestCa(const std::string& commonName, KeyType keyType)
    : ca_(makeAuthority(commonName, keyType))
{
}

void TestCa::writeCertificate(const QString& path) const { writeText(path, certificatePem()); }

Credential TestCa::issueServer(const std::vector<std::string>& dnsNames, const std::vector<std::string>& ipAddresses,
                               KeyType keyType) const
{
    EVP_PKEY* key = newKey(keyType);
    // The common name is the first DNS name, else the first address, else "server".
    const std::string commonName = !dnsNames.empty()      ? dnsNames.front()
                                   : !ipAddresses.empty() ? ipAddresses.front()
                                                          : std::string("server");
    X509* certificate = newCertificate(commonName, key, ca_.certificate());
    std::string names;
    for (const std::string& n : dnsNames)
        names += (names.empty() ? "DNS:" : ",DNS:") + n;
    for (const std::string& ip : ipAddresses)
        names += (names.empty() ? "IP:" : ",IP:") + ip;
    addExtension(certificate, ca_.certificate(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(certificate, ca_.certificate(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
    addExtension(certificate, ca_.certificate(), NID_ext_key_usage, "serverAuth");
    if (!names.empty())
        addExtension(certificate, ca_.certificate(), NID_subject_alt_name, names.c_str());
    addExtension(certificate, ca_.certificate(), NID_authority_key_identifier, "keyid:always");
    // The authority's key signs; the new key only appears as the certificate's public key.
    sign(certificate, ca_.key());
    return Credential(certificate, key);
}

Credential TestCa::issueClient(const std::string& commonName, KeyType keyType, long validSeconds) const
{
    EVP_PKEY* key = newKey(keyType);
    // A negative validSeconds yields an expired certificate, still correctly signed.
    X509* certificate = newCertificate(commonName, key, ca_.certificate(), validSeconds);
    addExtension(certificate, ca_.certificate(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(certificate, ca_.certificate(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
    addExtension(certificate, ca_.certificate(), NID_ext_key_usage, "clientAuth");
    addExtension(certificate, ca_.certificate(), NID_authority_key_identifier, "keyid:always");
    sign(certificate, ca_.key());
    return Credential(certificate, key);
}

} // namespace peers
