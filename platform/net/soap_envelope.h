#pragma once
// The SOAP envelope, apart from what goes inside its Body: the body encodings (soap_rpc.h for RPC/encoded)
// hand it a finished fragment and read the Body it gives back.
#include "platform/xml/document.h"
#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace net::soap {

// SOAP 1.1 (RPC/encoded bodies, soap_rpc.h) and SOAP 1.2 (document/literal bodies, given as they are).
enum class Version { Soap11, Soap12 };

inline const QString kSoap11EnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
inline const QString kSoap12EnvelopeNs = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
inline const QString kSoapEncodingNs = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
inline const QString kXsdNs = QStringLiteral("http://www.w3.org/2001/XMLSchema");
inline const QString kXsiNs = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// The character set a request is written in: UTF-8, or ISO-8859-1 for services that read only that (a
// character outside it is written as a character reference, never dropped).
enum class Charset { Utf8, Latin1 };

QString envelopeNamespace(Version version);

// The request document: XML declaration, Envelope and Body around the fragment, which goes in as given
// (UTF-8, one or more elements that declare the namespaces they use), in the character set.
QByteArray buildEnvelope(Version version, const QByteArray& bodyFragment, Charset charset = Charset::Utf8);

// The HTTP headers of a request of the version: SOAP 1.1 the content type and the quoted SOAPAction;
// SOAP 1.2 the content type application/soap+xml carrying the action.
std::vector<std::pair<QByteArray, QByteArray>> requestHeaders(Version version, const QString& soapAction,
                                                              Charset charset = Charset::Utf8);

struct Fault {
    QString code;
    QString text;
    QString detail;
};

struct Reply {
    xml::Document document;     // the parsed reply
    xml::Node body;             // its Body element (valid while document lives)
    std::optional<Fault> fault; // when the Body holds a Fault
};

// A reply that is not an envelope of the version (not XML, another root, no Body).
class MalformedReply : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Reply readEnvelope(Version version, const QByteArray& document);

} // namespace net::soap
