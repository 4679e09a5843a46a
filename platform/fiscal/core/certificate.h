#pragma once
#include "platform/xml/signature.h"
#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace fiscal {

// An A1 digital certificate: a PKCS#12 file read by OpenSSL (with its legacy provider, for files made with
// the old RC2/3DES encryption). The key stays in memory.
class Certificate {
public:
    // Throws FiscalError for a missing or unreadable file or a wrong password; the password is never part
    // of a message.
    static Certificate load(const QString& path, const QString& password);

    const xml::SigningKey& key() const { return key_; }
    QDateTime notAfter() const { return notAfter_; } // UTC
    QString subject() const { return subject_; }
    // Certificate and key as PEM text (for handing to the TLS layer in memory).
    QByteArray certificatePem() const;
    QByteArray privateKeyPem() const;

private:
    xml::SigningKey key_;
    QDateTime notAfter_;
    QString subject_;
};

} // namespace fiscal
