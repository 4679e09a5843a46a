// A stand-in for a tax authority's CTe 4.00 web services: a TLS server on 127.0.0.1 (ephemeral port) that
// requires a client certificate of the test CA and answers in SOAP 1.2 envelopes as the real services do.
// It checks what a real one checks on the wire (content type and action, namespace, GZip + Base64 body of the
// reception, the signature of CTe and events), records every fault it finds, counts requests, and answers
// with the scripted status codes or misbehaves on request.
#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

namespace peers {

class FakeTaxAuthority {
public:
    enum class Misbehaviour { None, Stall, Html, Truncate, SoapFault, Http500 };
    enum class Query { Authorised, Cancelled, Unknown };

    FakeTaxAuthority();
    ~FakeTaxAuthority();
    FakeTaxAuthority(const FakeTaxAuthority&) = delete;
    FakeTaxAuthority& operator=(const FakeTaxAuthority&) = delete;

    QString baseUrl() const; // https://127.0.0.1:<port>
    int port() const;

    void setReceptionStatus(int cStat); // 100 (with protCTe), 103, 104, 204, 539, 678, 215
    void setStatusService(int cStat);   // 107, 108
    void setQuery(Query answer);
    void setEventStatus(int cStat);       // 135, or a refusal
    void setMisbehaviour(Misbehaviour m); // for every service

    // Requests that reached the service, by service name ("CTeRecepcaoSincV4" ...), and in all.
    int requests(const QString& service = {}) const;
    // What the service found wrong in the requests (empty when everything was as the layout asks).
    QStringList faults() const;
    // The XML of the last message (cteDadosMsg decoded) and the last reply element sent, by service.
    QByteArray lastMessage(const QString& service) const;
    QByteArray lastReply(const QString& service) const;
    // The path of the last request (which server of the list was used).
    QString lastPath() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace peers
