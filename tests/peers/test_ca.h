#pragma once
// A certificate authority made in the test, for fakes that speak TLS: it issues server certificates
// (for 127.0.0.1 and localhost) and client certificates, signed with SHA-256.
#include <QString>
#include <string>
#include <vector>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace peers {

enum class KeyType { EcP256, Rsa2048 };

// A certificate with its private key. Owns both; the PEM texts are the same objects written out.
class Credential {
public:
    Credential(X509* certificate, EVP_PKEY* key);
    ~Credential();
    Credential(Credential&& other) noexcept;
    Credential& operator=(Credential&&) = delete;
    Credential(const Credential&) = delete;
    Credential& operator=(const Credential&) = delete;

    X509* certificate() const { return certificate_; } // still owned here
    EVP_PKEY* key() const { return key_; }
    std::string certificatePem() const;
    std::string keyPem() const;
    // Writes the certificate and the key (unencrypted PEM); throws std::runtime_error when it cannot.
    void writeFiles(const QString& certificatePath, const QString& keyPath) const;

private:
    X509* certificate_;
    EVP_PKEY* key_;
};

class TestCa {
public:
    explicit TestCa(const std::string& commonName = "CTe Test CA", KeyType keyType = KeyType::EcP256);

    const Credential& authority() const { return ca_; }
    // The CA certificate alone, PEM: what a client is given as its CA file.
    std::string certificatePem() const { return ca_.certificatePem(); }
    void writeCertificate(const QString& path) const;

    // A server certificate (extendedKeyUsage serverAuth) for the names and addresses given.
    Credential issueServer(const std::vector<std::string>& dnsNames = {"localhost"},
                           const std::vector<std::string>& ipAddresses = {"127.0.0.1"},
                           KeyType keyType = KeyType::EcP256) const;
    // A client certificate (extendedKeyUsage clientAuth) with the subject's common name, valid until
    // validSeconds from now (two days unless told).
    Credential issueClient(const std::string& commonName, KeyType keyType = KeyType::Rsa2048,
                           long validSeconds = 2 * 24 * 3600) const;

private:
    Credential ca_;
};

} // namespace peers
