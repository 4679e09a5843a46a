#pragma once
// A stand-in for the insurers' endorsement service ATMWebSvr on 127.0.0.1 (plain or TLS): POST
// "/index.soap" only, SOAP 1.1 RPC/encoded, SOAPAction "urn:ATMWebSvr#averbaCTe20", the operation in the
// namespace "urn:ATMWebSvr" with usuario, senha, codatm and xmlCTe, the request in ISO-8859-1. A request
// that breaks one of these, or is not XML, gets a SOAP Fault. A wrong user, password or code, and an
// xmlCTe that is neither an authorised CTe (cteProc) nor a cancellation event, get an <ERRO> answer with
// the service's own code. Otherwise it answers by the CTe's key as scripted (endorsed by default), in
// ISO-8859-1, the answer document as the operation's string return value. It keeps what it endorsed and
// cancelled for its run (a dropped or stalled answer too): an endorsement of a CTe it holds is answered
// <ERRO> "001" with the earlier protocol, one of a cancelled CTe "903", a cancellation of a CTe it never
// endorsed "904", a second cancellation "001" with the cancellation's protocol. Calls are recorded and
// counted per key.
#include <QByteArray>
#include <QString>
#include <chrono>
#include <memory>
#include <vector>

namespace peers {

class TestCa;

struct InsurerRequest {
    QString path, soapAction, contentType;
    QString usuario, senha, codatm, xmlCTe;
    QString chave;          // the CTe's key, when the XML is one the service reads
    bool cancelamento = false;
    QByteArray body;
    QString problem;        // why it was refused, empty when accepted
};

class FakeInsurer {
public:
    enum class Answer {
        Averbado,              // <Retorno><AVERBADO>… with PROTOCOLO
        AverbadoSemProtocolo,  // <AVERBADO> without PROTOCOLO
        Teste,                 // <TESTE>… with PROTOCOLO
        Erro,                  // <ERRO> with ERRODETALHE code "702"
        Erro001,               // <ERRO> with code "001" and a PROTOCOLO under ERRODETALHE
        Minusculo,             // <averbado> in lower case only
        SemElemento,           // a root holding neither AVERBADO, TESTE nor ERRO but the marker in a comment
        FaultEcoSenha,         // a SOAP Fault whose text echoes the password received
        Stall,                 // no answer until the stall time has passed
        Drop,                  // the headers, then the connection closes
        Malformed,             // a cut envelope (what was sent is kept)
    };

    static constexpr const char* kPath = "/index.soap";

    FakeInsurer(const QString& usuario, const QString& senha, const QString& codatm, const TestCa* ca = nullptr,
                int port = 0);
    ~FakeInsurer();
    FakeInsurer(const FakeInsurer&) = delete;
    FakeInsurer& operator=(const FakeInsurer&) = delete;

    QString address() const; // "http://127.0.0.1:port" (https with TLS)
    int port() const;
    // Keeps its endorsements and the last number it gave in a file, read back now when it exists and written
    // after each request: a restart on the same file goes on from there.
    void keepStateIn(const QString& file);

    void setAnswer(const QString& chave, Answer answer);
    void setStall(std::chrono::milliseconds duration);
    // The protocol number the next endorsed answers carry (a counter is appended when empty).
    void setProtocolo(const QString& protocolo);

    // Holds an endorsement (and its cancellation, when given) as if taken earlier in the run.
    void hold(const QString& chave, const QString& protocolo, const QString& cancelamento = {});
    // The protocol it gave the CTe's endorsement or cancellation, empty when it holds none.
    QString endorsement(const QString& chave, bool cancelamento = false) const;

    std::vector<InsurerRequest> requests() const;
    int callCount(const QString& chave) const;
    void clearRequests();

private:
    struct State;
    std::unique_ptr<State> d_;
};

} // namespace peers
