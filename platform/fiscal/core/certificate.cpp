/*
 * Turns a password-protected PKCS#12 file into a key pair held in memory, with its expiry and
 * subject, and gives either half back as PEM text. Loading goes through fixed gates: the file
 * opens, the container decodes, the password fits, the parts parse, and the key matches the
 * certificate; the object is filled only after the last one. Up to that point the OpenSSL handles
 * are raw and each failure branch frees what it holds.
 */
#include "platform/fiscal/core/certificate.h"
#include "platform/fiscal/core/fiscal_error.h"
#include <QFile>
#include <mutex>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

namespace fiscal {

namespace {

// Runs once per process, and threads arriving meanwhile wait for it. The provider handles are
// dropped, so both providers stay loaded.
void loadProviders()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Loading one provider by name stops the default one from loading by itself: load both.
        OSSL_PROVIDER_load(nullptr, "default");
        OSSL_PROVIDER_load(nullptr, "legacy");
    });
}

// Takes over the BIO: it is freed here, so the caller must not touch it again. The text is copied
// out before the wipe.
QByteArray bioText(BIO* bio)
{
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    QByteArray out(data, int(size));
    // the buffer may hold a private key: wiped before it goes back to the heap
    OPENSSL_cleanse(data, std::size_t(size));
    BIO_free(bio);
    return out;
}

QDateTime asDateTime(const ASN1_TIME* time)
{
    // ASN1_TIME_to_tm reads a null time as the current time, hence the null test. Years count from
    // 1900 and months from 0: 9 March 2025 arrives as 125, 2, 9.
    struct tm t { };
    if (!time || ASN1_TIME_to_tm(time, &t) != 1)
        return {};
    return QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday), QTime(t.tm_hour, t.tm_min, t.tm_sec), Qt::UTC);
}

} // namespace

Certificate Certificate::load(const QString& path, const QString& password)
{
    if (path.isEmpty())
        throw FiscalError(QStringLiteral("Caminho do certificado digital não informado"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FiscalError(QStringLiteral("Certificado digital não encontrado ou ilegível: %1").arg(path));
    const QByteArray bytes = file.readAll();
    loadProviders();
    // The error queue belongs to the thread and hands out its oldest entry first, so leftovers
    // would be reported as this file's reason.
    ERR_clear_error();
    BIO* bio = BIO_new_mem_buf(bytes.constData(), int(bytes.size()));
    PKCS12* p12 = d2i_PKCS12_bio(bio, nullptr);
    BIO_free(bio);
    if (!p12)
        throw FiscalError(QStringLiteral("O arquivo %1 não é um certificado A1 (PKCS#12)").arg(path));
    QByteArray pass = password.toUtf8();
    // Testing the MAC before parsing lets a wrong password have its own message, apart from other
    // parse failures.
    if (!PKCS12_verify_mac(p12, pass.constData(), int(pass.size()))) {
        PKCS12_free(p12);
        pass.fill('\0');
        ERR_clear_error();
        throw FiscalError(QStringLiteral("Senha do certificado digital incorreta: %1").arg(path));
    }
    EVP_PKEY* pkey = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* chain = nullptr;
    const int parsed = PKCS12_parse(p12, pass.constData(), &pkey, &cert, &chain);
    PKCS12_free(p12);
    pass.fill('\0');
    if (chain)
        sk_X509_pop_free(chain, X509_free);
    // Either pointer may be null here; the OpenSSL free functions accept that.
    if (parsed != 1 || !pkey || !cert) {
        unsigned long error = ERR_get_error();
        char reason[256] = {0};
        ERR_error_string_n(error, reason, sizeof reason);
        ERR_clear_error();
        EVP_PKEY_free(pkey);
        X509_free(cert);
        throw FiscalError(
            QStringLiteral("O certificado digital %1 não pôde ser aberto: %2").arg(path, QString::fromLatin1(reason)));
    }
    if (X509_check_private_key(cert, pkey) != 1) {
        EVP_PKEY_free(pkey);
        X509_free(cert);
        throw FiscalError(QStringLiteral("A chave do certificado digital %1 não corresponde ao certificado").arg(path));
    }
    Certificate c;
    // From here the shared pointers own both handles, and copies of the Certificate share them.
    // The raw cert stays usable below because c holds it.
    c.key_.key = std::shared_ptr<EVP_PKEY>(pkey, EVP_PKEY_free);
    c.key_.certificate = std::shared_ptr<X509>(cert, X509_free);
    c.notAfter_ = asDateTime(X509_get0_notAfter(cert));
    char subject[512] = {0};
    X509_NAME_oneline(X509_get_subject_name(cert), subject, sizeof subject);
    c.subject_ = QString::fromUtf8(subject);
    return c;
}

QByteArray Certificate::certificatePem() const
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, key_.certificate.get());
    return bioText(bio);
}

QByteArray Certificate::privateKeyPem() const
{
    // A secure-memory buffer: the copies left behind as it grows are wiped too.
    BIO* bio = BIO_new(BIO_s_secmem());
    // The null cipher writes the key unencrypted, so the text can be read without a password.
    PEM_write_bio_PrivateKey(bio, key_.key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    return bioText(bio);
}

} // namespace fiscal
