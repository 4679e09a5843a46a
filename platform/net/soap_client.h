#pragma once
#include "platform/net/http_transport.h"
#include "platform/net/soap_envelope.h"
#include "platform/net/soap_rpc.h"
#include <memory>

namespace net::soap {

// Where a service lives and how long a call may take.
struct Endpoint {
    QString service; // the service's name in messages
    QString url;
    Timeouts timeouts;
    QString caFile;                      // empty: the system's CA bundle
    ClientCertificate clientCertificate; // for servers that ask for one (in memory)
    Charset charset = Charset::Utf8;     // of the requests
};

// Posts SOAP requests to one endpoint and reads the replies; every failure is a net::ServiceError.
// Without a transport of the caller's it makes a CurlTransport of its own, which lives as long as the
// client.
class Client {
public:
    explicit Client(Endpoint endpoint, std::shared_ptr<HttpTransport> transport = {});

    const Endpoint& endpoint() const { return endpoint_; }

    // An RPC/encoded call (SOAP 1.1); answers the return value.
    RpcValue callRpc(const QString& soapAction, const RpcCall& call);

    // Any body fragment in an envelope of the version; answers the reply (its Body in body). A fault, in any HTTP
    // status, raises ServiceError::Kind::Fault; another status than 200 without a fault raises HttpStatus;
    // a reply that is not an envelope raises BadReply. Secrets are blanked out of every error text.
    Reply post(Version version, const QString& soapAction, const QByteArray& bodyFragment,
               const QStringList& secrets = {});
    // The same checks; answers the reply document as it arrived, for callers that hand on part of it
    // without writing it anew (signed replies, replies kept as sent).
    QByteArray postForDocument(Version version, const QString& soapAction, const QByteArray& bodyFragment,
                               const QStringList& secrets = {});

private:
    struct Exchange;
    Exchange exchange(Version version, const QString& soapAction, const QByteArray& bodyFragment,
                      const QStringList& secrets);

    Endpoint endpoint_;
    std::shared_ptr<HttpTransport> transport_;
};

} // namespace net::soap
