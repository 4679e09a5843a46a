#pragma once
// The certificate a signature's KeyInfo carries, as the signer's identity: its CNPJ and whether its chain
// reaches a root the installation trusts.
#include <QString>

namespace xml {

class Node;

struct SignerCertificate {
    QString subject;    // one line, for messages
    QString cnpj;       // 14 digits: ICP-Brasil otherName 2.16.76.1.3.3, or the digits after the CN's last ":"
    bool chainTrusted = false;
    QString chainError; // why the chain was refused (empty when trusted)
};

// The first X509Certificate of the Signature's KeyInfo (the others help build the chain), its CNPJ and its
// chain checked against every certificate (PEM, one or more per file) in the files of trustedFolder. The
// validity dates are not judged: an old file's certificate has often expired since, and nothing in the
// file proves when it was signed. Throws XmlError when the signature has no certificate or it cannot be read.
SignerCertificate signerCertificate(const Node& signature, const QString& trustedFolder);

} // namespace xml
