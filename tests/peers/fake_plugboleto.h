#pragma once
// A stand-in for the bank-slip web service (PlugBoleto) on 127.0.0.1, plain or TLS: one listener for the main
// host and one for the print-file host. It speaks the service's paths and reply shapes:
//   POST /api/v1/boletos/lote              inclusion of a JSON array of slips: {"_dados":{"_sucesso":[…],"_falha":[…]}}
//   GET  /api/v1/boletos?IdIntegracao=a,b  consultation (also "idIntegracao"): {"_dados":[{idintegracao, situacao, motivo…}]}
//   POST /api/v1/boletos/impressao/lote    print request {"TipoImpressao":n,"Boletos":[…]}: {"_dados":{"protocolo":…}}
//   GET  /api/v1/boletos/impressao/lote/P  (print-file host) the PDF of protocol P
//   POST /api/v1/boletos/descarta/lote     discard of a JSON array of identifiers
// and refuses what the service refuses: missing or wrong cnpj-sh/token-sh → 401; a body that is not UTF-8
// JSON → 400; a slip without CedenteContaNumero, CedenteContaCodigoBanco or CedenteConvenioNumero → 400; an
// account (bank and number) it does not know → 403; a slip without SacadoCPFCNPJ or TituloNossoNumero, or a
// nosso número already registered, goes to "_falha" (the latter with the registered slip's identifier).
// Unknown identifiers are left out of a consultation. Every request is recorded. A test can script a status,
// a stall or a dropped connection per path and call, mark a slip "FALHA", and make print replies say
// "PROCESSANDO".
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace peers {

class TestCa;

struct PlugBoletoRequest {
    QString host; // "principal" or "impressao"
    QString method, path, query;
    std::map<QString, QString> headers; // names in lower case
    QByteArray body;
    int status = 0; // what the fake answered (0: stalled or dropped)
};

class FakePlugBoleto {
public:
    enum class Answer {
        Normal, // as the service
        Status, // the scripted status and body
        Stall,  // no answer until the stall time passed (or the fake stops)
        Drop,   // the connection closes without an answer
    };

    FakePlugBoleto(const QString& cnpjSh, const QString& tokenSh, const TestCa* ca = nullptr, int port = 0,
                   int portImpressao = 0);
    ~FakePlugBoleto();
    FakePlugBoleto(const FakePlugBoleto&) = delete;
    FakePlugBoleto& operator=(const FakePlugBoleto&) = delete;

    // "127.0.0.1:port" of each host, as the installation's settings give them.
    QString host() const;
    QString hostImpressao() const;

    // An account the service knows (bank code and account number, as the slip sends them).
    void addConta(const QString& banco, const QString& conta);
    // The identifier the next inclusion of that nosso número gets (default "PB" and a counter).
    void setIdentificador(const QString& nossoNumero, const QString& id);
    // A slip registered beforehand (for consultations), with its situation.
    void registrarBoleto(const QString& id, const QString& nossoNumero, const QString& situacao = QStringLiteral("EMITIDO"));
    void marcarFalha(const QString& id, const QString& motivo);
    void setProcessando(bool on);
    QString situacao(const QString& id) const; // empty for an unknown one
    // The PDF the fake answers for a protocol of these identifiers.
    static QByteArray pdfDe(const QStringList& ids);

    // Answers for the calls of one path (by method and path, e.g. "POST /api/v1/boletos/lote"), call after
    // call, the last one repeating; Normal for a path without a script.
    struct Scripted {
        Answer answer = Answer::Normal;
        int status = 0;
        QByteArray body;
    };
    void setAnswers(const QString& methodAndPath, const std::vector<Scripted>& answers);
    void setStall(std::chrono::milliseconds duration);

    std::vector<PlugBoletoRequest> requests() const;
    int count(const QString& method, const QString& path) const;
    void clearRequests();

private:
    struct State;
    std::unique_ptr<State> d_;
};

} // namespace peers
