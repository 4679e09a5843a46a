#pragma once
// A stand-in for a webhook endpoint of the integration registry on 127.0.0.1 (plain or TLS): JSON
// documents by POST, PUT and DELETE on its configured paths, basic authentication with its one user and
// password (401 otherwise), application/json only (415 otherwise), a body that is not a JSON object
// refused with 400 and {"status":"Erro","message":…}. Answers are scripted per path and business key
// (the body's "id_integracao"), one after the other, the last one repeating; without a script a call is
// answered {"status":"OK","mensagem":…}. It keeps the documents it took for its run (by path, "documento",
// "operacao" and "id_integracao"; a stalled, dropped or malformed answer too) and refuses a document
// without one of those members or with one of the wrong type (400) and one it already holds (409); a GET
// of the path with those three as query parameters answers 200 when it holds the document, 404 otherwise.
// Every request is recorded and counted. The path kEcoPath
// answers any method with the body it received, its method in the header X-Metodo and its
// Authorization header in X-Authorization, without checks.
#include <QByteArray>
#include <QString>
#include <chrono>
#include <memory>
#include <vector>

namespace peers {

class TestCa;

struct WebhookRequest {
    QString method, path, contentType, authorization, chave;
    QByteArray body;
    int status = 0; // what the fake answered (0: no answer, dropped or stalled)
};

class FakeWebhookService {
public:
    enum class Answer {
        Ok,              // 200 {"status":"OK","mensagem":"Documento recebido"}
        Erro,            // 200 {"status":"ERRO","message":"Documento recusado: <chave>"}
        Forbidden,       // 403 with no body
        ForbiddenText,   // 403 "Usuário sem acesso ao recurso"
        ServerError,     // 500 with no body
        NoStatus,        // 200 {"message":"recebido"}
        EchoCredentials, // 500 with a text holding the user, the password and the Authorization header
        Stall,           // no answer until the stall time has passed
        Drop,            // the headers, then the connection closes before the body
        Malformed,       // 200 with cut JSON
    };

    static constexpr const char* kEcoPath = "/eco";

    // Port 0: any free one.
    FakeWebhookService(const QString& user, const QString& password, const TestCa* ca = nullptr, int port = 0);
    ~FakeWebhookService();
    FakeWebhookService(const FakeWebhookService&) = delete;
    FakeWebhookService& operator=(const FakeWebhookService&) = delete;

    QString address() const; // "http://127.0.0.1:port" (https with TLS)
    int port() const;

    void addPath(const QString& path); // "/reclassificacao"
    // Answers for the calls of one key on one path, in order (an empty key: any key without its own).
    void setAnswers(const QString& path, const QString& chave, const std::vector<Answer>& answers);
    void setStall(std::chrono::milliseconds duration);

    std::vector<WebhookRequest> requests() const;
    int callCount(const QString& path, const QString& chave) const;
    void clearRequests();
    // How many documents it holds on a path; forgets them all, as a new run would.
    int received(const QString& path) const;
    void forget();

private:
    struct State;
    std::unique_ptr<State> d_;
};

} // namespace peers
