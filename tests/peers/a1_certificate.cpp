/*
 * Issues certificates through one CA kept for the process and hands them out as OpenSSL handles
 * together with PEM text and expiry. Accessors that return a reference keep the certificate in a
 * static, so repeated calls give the same key, while functions that return by value issue a new
 * one at each call. The issued credential goes through from() into the shared form, which pkcs12()
 * then packs with the key and the CA certificate.
 */
#include "tests/peers/a1_certificate.h"
#include "tests/peers/a1_other_company.h"
#include "tests/peers/test_ca.h"
#include <map>
#include <mutex>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace peers {

const char* const testCnpj = "11222333000181";

namespace {

// The test CA of the process: it issues the servers' and the A1 certificates.
const TestCa& authority()
{
    static TestCa ca("AC de Teste", KeyType::Rsa2048);
    return ca;
}

// Takes ownership of the BIO. The data pointer leads into the BIO's own buffer, so the bytes are
// copied before it is freed.
QByteArray bioText(BIO* bio)
{
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    QByteArray out(data, int(size));
    BIO_free(bio);
    return out;
}

// The broken-down time counts years from 1900 and months from 0: tm_year 125 with tm_mon 0 becomes
// January 2025.
QDateTime asDateTime(const ASN1_TIME* time)
{
    struct tm t { };
    ASN1_TIME_to_tm(time, &t);
    return QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday), QTime(t.tm_hour, t.tm_min, t.tm_sec), Qt::UTC);
}

TestCertificate from(const Credential& credential, bool keyText = true)
{
    TestCertificate result;
    // Each shared_ptr below gives back one reference when it is done, so one is taken first; the
    // credential may then go away, as the temporary in freshClientCertificate does.
    X509_up_ref(credential.certificate());
    EVP_PKEY_up_ref(credential.key());
    result.pair.certificate = std::shared_ptr<X509>(credential.certificate(), X509_free);
    result.pair.key = std::shared_ptr<EVP_PKEY>(credential.key(), EVP_PKEY_free);
    result.certificatePem = QByteArray::fromStdString(credential.certificatePem());
    if (keyText)
        result.keyPem = QByteArray::fromStdString(credential.keyPem());
    result.notAfter = asDateTime(X509_get0_notAfter(credential.certificate()));
    return result;
}

} // namespace

const TestCertificate& testAuthority()
{
    static TestCertificate ca = from(authority().authority());
    return ca;
}

const TestCertificate& testClientCertificate()
{
    // An A1 of the company: RSA (the layout signs with RSA-SHA1), the CNPJ in the subject.
    static const Credential credential =
        authority().issueClient(std::string("EMPRESA DE TESTE LTDA:") + testCnpj, KeyType::Rsa2048);
    static TestCertificate client = from(credential);
    return client;
}

const TestCertificate& foreignClientCertificate()
{
    static const TestCa other("Outra AC", KeyType::Rsa2048);
    static const Credential credential =
        other.issueClient(std::string("EMPRESA DE TESTE LTDA:") + testCnpj, KeyType::Rsa2048);
    static TestCertificate client = from(credential);
    return client;
}

const TestCertificate& clientCertificateOf(const QString& cnpj)
{
    if (cnpj == QLatin1String(testCnpj))
        return testClientCertificate();
    static std::mutex mutex;
    static std::map<QString, TestCertificate> made;
    // Held over search, issue and insertion, so two threads asking for one CNPJ cannot make two
    // keys. The returned reference stays good after the unlock: a std::map does not move its
    // entries on insertion, and nothing is erased here.
    std::lock_guard lock(mutex);
    auto it = made.find(cnpj);
    if (it == made.end())
        it = made.emplace(cnpj, from(authority().issueClient("EMPRESA " + cnpj.toStdString() + " LTDA:" + cnpj.toStdString(),
                                                             KeyType::Rsa2048)))
                 .first;
    return it->second;
}

TestCertificate freshClientCertificate()
{
    return from(authority().issueClient(std::string("EMPRESA DE TESTE LTDA:") + testCnpj, KeyType::Rsa2048), false);
}

TestCertificate clientCertificateExpiringIn(long validSeconds)
{
    return from(authority().issueClient(std::string("EMPRESA DE TESTE LTDA:") + testCnpj, KeyType::Rsa2048, validSeconds));
}

const TestCertificate& testServerCertificate()
{
    // RSA, as the authorities' certificates: it also signs the fake authority's protocols (RSA-SHA1).
    static const Credential credential = authority().issueServer({"localhost"}, {"127.0.0.1"}, KeyType::Rsa2048);
    static TestCertificate server = from(credential);
    return server;
}

QByteArray pkcs12(const TestCertificate& certificate, const QString& password, bool legacy)
{
    if (legacy) {
        static std::once_flag once;
        // Once a provider is loaded explicitly, OpenSSL no longer loads the default one by itself,
        // so it has to be loaded along with the legacy one.
        std::call_once(once, [] {
            OSSL_PROVIDER_load(nullptr, "legacy");
            OSSL_PROVIDER_load(nullptr, "default");
        });
    }
    const QByteArray pass = password.toUtf8();
    STACK_OF(X509)* chain = sk_X509_new_null();
    // The stack holds a duplicate, so sk_X509_pop_free releases it without touching the shared CA
    // certificate.
    sk_X509_push(chain, X509_dup(testAuthority().pair.certificate.get()));
    // Zero for an algorithm or iteration count leaves the choice to OpenSSL's defaults.
    PKCS12* p12 = PKCS12_create(
        pass.constData(), "certificado", certificate.pair.key.get(), certificate.pair.certificate.get(), chain,
        legacy ? NID_pbe_WithSHA1And3_Key_TripleDES_CBC : 0, legacy ? NID_pbe_WithSHA1And40BitRC2_CBC : 0, 0, 0, 0);
    sk_X509_pop_free(chain, X509_free);
    if (!p12)
        throw std::runtime_error("PKCS#12 creation failed");
    BIO* bio = BIO_new(BIO_s_mem());
    i2d_PKCS12_bio(bio, p12);
    PKCS12_free(p12);
    return bioText(bio);
}

} // namespace peers
