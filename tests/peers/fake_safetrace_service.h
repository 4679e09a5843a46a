#pragma once
// A stand-in for the SafeTrace meat-traceability service on 127.0.0.1: one order's XML ("pedido") by POST with
// basic credentials, read in the charset its Content-Type names (ISO-8859-1 when none). Answers as text, 200:
// "OK" for a taken order; "FALHA: usuário ou senha inválidos" (401) for other credentials; "FALHA: estrutura
// inválida" (400) for a body that is not well-formed or whose root is not "pedido"; scripted per order number
// (its "numeroPedido"): a lower-case "falha" answer, a stall, a dropped connection or a malformed answer. Other
// methods get 405. Every request is recorded.
// It keeps the orders it took for its run (a stalled, dropped or malformed answer included: the order was taken
// before the answer went wrong) and refuses, each as a row of its table:
//   a "pedido" without its "numeroPedido" (or an empty one)  400 "FALHA: estrutura inválida: numeroPedido ausente"
//   an order it already holds                               409 "FALHA: pedido <n> já recebido"
#include <QByteArray>
#include <QString>
#include <chrono>
#include <memory>
#include <vector>

namespace peers {

struct SafeTraceRequest {
    QString method, authorization, contentType, numeroPedido;
    QByteArray body; // as received
    int status = 0;  // 0: stalled or dropped
};

class FakeSafeTraceService {
public:
    enum class Answer {
        Ok,    // "OK"
        Falha, // "falha no processamento do pedido <n>: lote de abate não cadastrado"
        Stall, // no answer until the stall time has passed
        Drop,  // the headers, then the connection closes before the body
        Malformed, // 200 with a body that is not text (bytes 0xFF 0xFE and a NUL)
    };

    FakeSafeTraceService(const QString& user, const QString& password, int port = 0);
    ~FakeSafeTraceService();
    FakeSafeTraceService(const FakeSafeTraceService&) = delete;
    FakeSafeTraceService& operator=(const FakeSafeTraceService&) = delete;

    QString address() const; // "http://127.0.0.1:port/LeitorCarnesWS"
    int port() const;

    // Answers for one order's calls in order, the last repeating.
    void setAnswers(const QString& numeroPedido, const std::vector<Answer>& answers);
    void setStall(std::chrono::milliseconds duration);

    // The orders held, by number, with the body each was taken with.
    bool holds(const QString& numeroPedido) const;
    std::vector<QString> held() const;
    // The stand-in forgets an order (to try a send the service never took).
    void forget(const QString& numeroPedido);

    std::vector<SafeTraceRequest> requests() const;
    void clearRequests();

private:
    struct State;
    std::unique_ptr<State> d_;
};

} // namespace peers
