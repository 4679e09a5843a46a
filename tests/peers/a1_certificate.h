// A1 certificates made at run time by the test CA (never a real one), as the PKCS#12 files a company
// installs, and the server certificate of the fake authorities.
#pragma once
#include "platform/xml/signature.h"
#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace peers {

struct TestCertificate {
    xml::SigningKey pair; // key and certificate
    QByteArray certificatePem;
    QByteArray keyPem;  // unencrypted, for test servers only
    QDateTime notAfter; // UTC
};

// The test CA of this process (made once).
const TestCertificate& testAuthority();

// A certificate issued by the test CA. client: for TLS client authentication (and signing), with the CNPJ
// in its subject; otherwise a server certificate for 127.0.0.1 and localhost. Keys are made once per
// process and kind.
const TestCertificate& testClientCertificate();
const TestCertificate& testServerCertificate();
// A new A1 of the company (another key at each call) whose key is never written out as text: keyPem is empty.
TestCertificate freshClientCertificate();
// A new A1 of the company (key text kept) that expires validSeconds from now (before now when negative).
TestCertificate clientCertificateExpiringIn(long validSeconds);
// An A1 of the same CNPJ issued by another CA, which the fake authorities do not accept.
const TestCertificate& foreignClientCertificate();

// The client certificate as a PKCS#12 file protected by the password; legacy uses the old RC2/3DES
// encryption that OpenSSL 3 reads only with its legacy provider.
QByteArray pkcs12(const TestCertificate& certificate, const QString& password, bool legacy = false);

// CNPJ in the test client certificate's subject.
extern const char* const testCnpj;

} // namespace peers
