#pragma once
// A stand-in for the SOAP trip-monitoring service on 127.0.0.1 (plain or TLS): POST "/sivirafull/Service.asmx"
// only, content type text/xml, SOAP 1.1 document/literal, SOAPAction exactly the namespace (this address +
// "/sivirafull/Service.asmx") + "/ImportarViagem" or "/CancelarViagem", the operation in that namespace. A
// request that breaks one of these, that is not XML, or whose Viagem (or an Entrega, NotaFiscal, Item) holds
// its elements out of the published order, gets a SOAP Fault. A wrong login or password answers Id 0 with its
// message. Otherwise it answers by the trip's Identificador as scripted (accepted with the next Id by default).
// It keeps the trips it imported for its run (a stalled, dropped or HTML-answered one too) and refuses, with
// Id 0, an empty Viagem, one without Identificador, a weight or value that is not a decimal, a trip it holds
// ("Viagem X já importada (Id N)"), and the cancellation of an Id it never gave or already cancelled.
// Every request is recorded with the trip it carried.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <vector>

namespace peers {

class TestCa;

struct RavexSoapRequest {
    QString path, soapAction, contentType, operacao;
    QString login, senha, identificador;
    QByteArray body;
    QString problem; // why it was refused, empty when accepted
};

class FakeRavexSoap {
public:
    struct Answer {
        enum class Kind { Accept, Refuse, Fault, Stall, Drop, Html } kind = Kind::Accept;
        int id = 0;          // Accept: this Id (0: the next one)
        QString mensagem;
        static Answer accept(int id = 0, const QString& mensagem = QStringLiteral("Viagem importada"));
        static Answer refuse(const QString& mensagem);
        static Answer fault(const QString& texto);
        static Answer stall();
        static Answer drop();
        static Answer html();
    };

    static constexpr const char* kPath = "/sivirafull/Service.asmx";

    FakeRavexSoap(const QString& login, const QString& senha, const TestCa* ca = nullptr, int port = 0);
    ~FakeRavexSoap();
    FakeRavexSoap(const FakeRavexSoap&) = delete;
    FakeRavexSoap& operator=(const FakeRavexSoap&) = delete;

    QString address() const; // "http://127.0.0.1:port" (https with TLS)
    QString namespaceUri() const;

    void script(const QString& identificador, Answer answer);
    void setStall(std::chrono::milliseconds duration);
    std::vector<RavexSoapRequest> requests() const;
    // Holds a trip as imported earlier in the run; the Id it holds for one (0 for none or a cancelled one);
    // forgets every trip, as a new run would.
    void hold(const QString& identificador, int id);
    int tripId(const QString& identificador) const;
    void forget();
    // The accepted requests' Viagem elements as they arrived.
    std::vector<QByteArray> viagens() const;

private:
    struct State;
    std::unique_ptr<State> d_;
};

} // namespace peers
