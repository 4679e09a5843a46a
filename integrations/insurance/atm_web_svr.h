#pragma once
// The insurers' cargo-insurance endorsement service ATMWebSvr (SOAP 1.1, RPC/encoded, namespace
// "urn:ATMWebSvr", requests in ISO-8859-1): the one operation the endorsement calls.
#include <QString>
#include <memory>

namespace net {
class HttpTransport;
}

namespace integrations {

class ATMWebSvrPortType {
public:
    virtual ~ATMWebSvrPortType() = default;
    // The service's answer text. The password goes as a secret: no error text holds it.
    virtual QString averbaCTe20(const QString& usuario, const QString& senha, const QString& codatm,
                                const QString& xmlCTe) = 0;
};

inline const QString kATMWebSvrPath = QStringLiteral("/index.soap");

// A proxy bound to the address of the installation's [InsuranceEndorsement] (plus kATMWebSvrPath), with
// the CA file and time-outs of [Integrations]; a missing address raises a configuration
// net::ServiceError naming the setting. Without a transport, one over libcurl.
std::unique_ptr<ATMWebSvrPortType> GetATMWebSvrPortType(std::shared_ptr<net::HttpTransport> transporte = {});

} // namespace integrations
