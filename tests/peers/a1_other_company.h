#pragma once
// The A1 of another company than the tests' own.
#include "tests/peers/a1_certificate.h"
#include <QString>

namespace peers {

// An A1 of that CNPJ (in its subject, as the tests' own), issued by the test CA; made once per CNPJ. The
// tests' CNPJ gives the tests' own A1.
const TestCertificate& clientCertificateOf(const QString& cnpj);

} // namespace peers
