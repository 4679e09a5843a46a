#pragma once
// A stand-in for the maker's postal-code service on 127.0.0.1 (ephemeral port): SOAP 1.1, RPC style with
// SOAP encoding, interface IKVRCep. It checks each request as the service would (path, method, content
// type, SOAPAction, namespaces, parameter names, order and xsi:types, the authorisation value), records it,
// and answers from its table of CEPs, inline or multi-referenced; on demand it stalls, answers HTML or a
// body that is not XML, a SOAP fault with HTTP 500, closes the connection mid-reply, or an HTTP status.
// A request that fails a check gets a Client fault and its problem is recorded.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

namespace peers {

class TestCa;

struct CepRow {
    QString cod_munic, cep, endereco, uf, nome_munic, bairro;
    QStringList nil; // members sent as xsi:nil
};

struct PostalRequest {
    QString method, path, contentType, soapAction;
    QString operation;
    std::vector<std::pair<QString, QString>> params; // name, value, in the order sent
    QStringList types;                               // xsi:type of each, as "{namespace}local"
    QByteArray body;
    QString problem; // empty when every check passed

    QString param(const QString& name) const;
    QStringList names() const;
};

class PostalCodeService {
public:
    enum class Mode { Inline, MultiRef, Stall, Html, NotXml, Fault, Close, Status };

    static constexpr const char* kPath = "/WS/ConsultaCepWS.dll/soap/IKVRCep";

    // Plain HTTP; with a CA, TLS with a server certificate for 127.0.0.1 and localhost issued by it.
    explicit PostalCodeService(const QString& hash = QStringLiteral("hash-de-teste"), const TestCa* ca = nullptr);
    ~PostalCodeService();
    PostalCodeService(const PostalCodeService&) = delete;
    PostalCodeService& operator=(const PostalCodeService&) = delete;

    QString address() const;  // "http://127.0.0.1:port" (https with TLS)
    QString endpoint() const; // address() + kPath
    int port() const;
    const QString& hash() const;

    void setMode(Mode mode);
    void setStall(std::chrono::milliseconds duration); // how long Mode::Stall waits before answering
    void setFault(const QString& code, const QString& text);
    void setStatus(int status, const QByteArray& contentType, const QByteArray& body);

    void addCep(const CepRow& row);
    void clearCeps();

    std::vector<PostalRequest> requests() const;
    int requestCount() const;
    void clearRequests();

private:
    struct State;
    std::unique_ptr<State> d_;
};

} // namespace peers
