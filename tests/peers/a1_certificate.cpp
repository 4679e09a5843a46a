#include "tests/peers/a1_certificate.h"
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <mutex>
#include <stdexcept>

namespace peers {

const char* const testCnpj = "11222333000181";

namespace {

std::shared_ptr<EVP_PKEY> newKey()
{
    EVP_PKEY* key = EVP_RSA_gen(2048);
    if (!key)
        throw std::runtime_error("RSA key generation failed");
    return std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free);
}

QByteArray bioText(BIO* bio)
{
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    QByteArray out(data, int(size));
    BIO_free(bio);
    return out;
}

void addExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

TestCertificate make(const QString& commonName, const TestCertificate* issuer, int kind /*0 CA, 1 client, 2 server*/)
{
    TestCertificate result;
    std::shared_ptr<EVP_PKEY> key = newKey();
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    static long serial = 1000;
    ASN1_INTEGER_set(X509_get_serialNumber(cert), ++serial);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    const long days = kind == 0 ? 3650 : 400;
    X509_gmtime_adj(X509_getm_notAfter(cert), days * 24 * 3600);
    X509_set_pubkey(cert, key.get());
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "C", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("BR"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Teste"), -1, -1, 0);
    const QByteArray cn = commonName.toUtf8();
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.constData()),
                               -1, -1, 0);
    X509* issuerCert = issuer ? issuer->pair.certificate.get() : cert;
    X509_set_issuer_name(cert, X509_get_subject_name(issuerCert));
    if (kind == 0) {
        addExtension(cert, issuerCert, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert, issuerCert, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(cert, issuerCert, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert, issuerCert, NID_key_usage, "critical,digitalSignature,nonRepudiation,keyEncipherment");
        addExtension(cert, issuerCert, NID_ext_key_usage, kind == 1 ? "clientAuth,emailProtection" : "serverAuth");
        if (kind == 2)
            addExtension(cert, issuerCert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    }
    addExtension(cert, issuerCert, NID_subject_key_identifier, "hash");
    X509_sign(cert, issuer ? issuer->pair.key.get() : key.get(), EVP_sha256());

    result.pair.key = key;
    result.pair.certificate = std::shared_ptr<X509>(cert, X509_free);
    BIO* certBio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(certBio, cert);
    result.certificatePem = bioText(certBio);
    BIO* keyBio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(keyBio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    result.keyPem = bioText(keyBio);
    ASN1_TIME* notAfter = X509_getm_notAfter(cert);
    struct tm t {};
    ASN1_TIME_to_tm(notAfter, &t);
    result.notAfter = QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday),
                                QTime(t.tm_hour, t.tm_min, t.tm_sec), Qt::UTC);
    return result;
}

} // namespace

const TestCertificate& testAuthority()
{
    static TestCertificate ca = make(QStringLiteral("AC de Teste"), nullptr, 0);
    return ca;
}

const TestCertificate& testClientCertificate()
{
    static TestCertificate client =
        make(QStringLiteral("EMPRESA DE TESTE LTDA:%1").arg(QString::fromLatin1(testCnpj)), &testAuthority(), 1);
    return client;
}

const TestCertificate& testServerCertificate()
{
    static TestCertificate server = make(QStringLiteral("localhost"), &testAuthority(), 2);
    return server;
}

QByteArray pkcs12(const TestCertificate& certificate, const QString& password, bool legacy)
{
    if (legacy) {
        static std::once_flag once;
        std::call_once(once, [] {
            OSSL_PROVIDER_load(nullptr, "legacy");
            OSSL_PROVIDER_load(nullptr, "default");
        });
    }
    const QByteArray pass = password.toUtf8();
    STACK_OF(X509)* chain = sk_X509_new_null();
    sk_X509_push(chain, X509_dup(testAuthority().pair.certificate.get()));
    PKCS12* p12 = PKCS12_create(pass.constData(), "certificado", certificate.pair.key.get(),
                                certificate.pair.certificate.get(), chain,
                                legacy ? NID_pbe_WithSHA1And3_Key_TripleDES_CBC : 0,
                                legacy ? NID_pbe_WithSHA1And40BitRC2_CBC : 0, 0, 0, 0);
    sk_X509_pop_free(chain, X509_free);
    if (!p12)
        throw std::runtime_error("PKCS#12 creation failed");
    BIO* bio = BIO_new(BIO_s_mem());
    i2d_PKCS12_bio(bio, p12);
    PKCS12_free(p12);
    return bioText(bio);
}

} // namespace peers
