#pragma once
// A stand-in for the risk-management SMP service (a WCF basicHttpBinding service, contract ISMP) on 127.0.0.1,
// plain or TLS: POST "/ApisulLog.Integracao.SMP.svc" only (another path or method: 404), content type
// "text/xml; charset=utf-8" (else 415), SOAPAction exactly "http://tempuri.org/ISMP/" + the operation (else
// WCF's ActionNotSupported fault); InsereSMP, BuscaSMP and CancelaSMP read as WCF would: the operation and its
// token and parameter in the service namespace, the parameter's elements in their data-contract namespaces, in
// their type's order, valid for their type, nil only where nillable; anything else is a DeserializationFailed
// fault. Another token answers TransacaoOk false with one error.
// It keeps the SMPs it took for its run (a stalled or dropped answer's too), numbered from 1234 in the year of
// its clock, and refuses as the service does: a second SMP of the same shipper, truck and departure while the
// first is not cancelled ("SMP N/A já cadastrada para o veículo …"), an SMP without departure or shipper; a
// look-up or cancellation of an SMP it does not hold ("não encontrada"), a cancellation of a cancelled one
// ("já cancelada"). A look-up answers the SMP's status ("Em viagem" unless set). The send is scripted by the
// truck's plate: accepted with a success message (by default), with a success and a warning, without
// success message, refused with two errors, a fault, a stall, a dropped connection, a malformed answer.
// A cancellation may be scripted to answer SMPCancelada false (nothing changes). Every request is recorded.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <vector>

namespace peers {

class TestCa;

struct SmpRequest {
    QString path, soapAction, contentType, operacao;
    QString token;
    QString placa;          // InsereSMP: the truck's plate (the script's key)
    QString smp;            // BuscaSMP, CancelaSMP: "number/year"
    QByteArray body;
    QString problem;        // why it was refused (a fault or an error answer), empty when taken
};

class FakeApisulSmp {
public:
    struct Answer {
        enum class Kind { Accept, AcceptWarning, AcceptNoSuccess, Refuse, Fault, Stall, Drop, Malformed } kind = Kind::Accept;
        QString texto;
        bool once = false; // answered once, then the default
        static Answer accept() { return {Kind::Accept, {}}; }
        static Answer acceptWarning() { return {Kind::AcceptWarning, {}}; }
        static Answer acceptNoSuccess() { return {Kind::AcceptNoSuccess, {}}; }
        static Answer refuse() { return {Kind::Refuse, {}}; }
        static Answer fault(const QString& texto) { return {Kind::Fault, texto}; }
        static Answer stall() { return {Kind::Stall, {}}; }
        static Answer stallOnce() { return {Kind::Stall, {}, true}; }
        static Answer drop() { return {Kind::Drop, {}}; }
        static Answer malformed() { return {Kind::Malformed, {}}; }
    };
    struct Held {
        int numero = 0, ano = 0;
        QString status;
        QString placa, inicio, embarcador;
    };

    static constexpr const char* kPath = "/ApisulLog.Integracao.SMP.svc";

    FakeApisulSmp(int token, const TestCa* ca = nullptr, int port = 0);
    ~FakeApisulSmp();
    FakeApisulSmp(const FakeApisulSmp&) = delete;
    FakeApisulSmp& operator=(const FakeApisulSmp&) = delete;

    QString address() const; // "http://127.0.0.1:port" (https with TLS)

    void script(const QString& placa, Answer answer);
    // BuscaSMP and CancelaSMP scripted per SMP ("number/year"); an operation answering as a whole (fault,
    // stall, drop, malformed) for every SMP with an empty key.
    void scriptLookup(const QString& smp, Answer answer);
    void scriptCancellation(const QString& smp, Answer answer);
    void cancellationNotDone(const QString& smp); // SMPCancelada false
    void setStall(std::chrono::milliseconds duration);
    void setStatus(const QString& smp, const QString& status);
    void hold(const Held& smp);
    std::vector<Held> held() const;
    std::vector<SmpRequest> requests() const;
    std::vector<SmpRequest> requests(const QString& operacao) const;

private:
    struct State;
    std::unique_ptr<State> d_;
};

} // namespace peers
