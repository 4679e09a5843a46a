#pragma once
// A stand-in for the document server that fronts a terminal's SAT device, on 127.0.0.1. It keeps every CF-e
// it took by its integration id (key, number, emission time, state, the text) and answers with "|" between
// fields:
// - POST nfce/envia, the whole body the CF-e text percent-encoded: "protocol|key|06000|text" and the coupon
//   kept; an id it holds already is refused ("protocol||06098|…", nothing kept); a scripted refusal answers
//   its status and text and keeps nothing.
// - GET nfce/consultaoffline?consulta=sat&filtro=idintegracao=ID: the 11-field line (key, -, status,
//   -, yyyy-mm-dd, hh:mm:ss, number, -, -, text, -); "Nenhum registro foi encontrado" for an unknown id.
// - POST nfce/cancela, body "chavenota=KEY" percent-encoded whole: "protocol|07000|text" and the coupon
//   cancelled; an unknown key ("07007") and a cancelled one ("07001") are refused.
// - GET nfce/imprime?ChaveNota=KEY&Url=0&ModoImpressao=impressora[&Impressora=P]&quantidade=1: printed (kept);
//   Url=1&ModoImpressao=PDF: the address of the coupon's PDF on this server (GET /pdf/KEY.pdf).
// A cookie other than the account's is an EXCEPTION reply. Each operation can be scripted once: an
// EXCEPTION reply, a plain reply, a stall or a drop (both after the operation took effect). Every request is
// recorded.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <vector>

namespace peers {

struct SatAccount {
    QString cnpj, grupo, usuario, senha;
};

struct SatRequest {
    QString method, operation, query, cookie;
    QString body; // decoded
};

class FakeSatServer {
public:
    struct Script {
        enum class Kind { Reply, Exception, Stall, Drop } kind = Kind::Reply;
        QString body;
        std::chrono::milliseconds stall{5000};
        static Script reply(const QString& body);
        static Script exception(const QString& text);
        static Script stallFor(std::chrono::milliseconds duration);
        static Script drop();
    };
    struct Cupom {
        QString id, chave, numero, estado, texto; // estado "06000" authorised, "07000" cancelled
        QDateTime emissao;
        int impressoes = 0;
    };

    explicit FakeSatServer(SatAccount account);
    ~FakeSatServer();
    FakeSatServer(const FakeSatServer&) = delete;
    FakeSatServer& operator=(const FakeSatServer&) = delete;

    int port() const;
    // The next request of the operation ("envia", "consultaoffline", "cancela", "imprime") answers this.
    void script(const QString& operation, const Script& s);
    // The next send is refused with this status and text (nothing kept).
    void refuseNextSend(const QString& status, const QString& text);
    // A coupon the SAT holds already (as if sent before).
    void addCupom(const Cupom& c);
    // The coupon of this id (an empty one when unknown).
    Cupom cupom(const QString& id) const;
    // The key it gives the coupon of that number (numbers are 1, 2, … in the order of the sends it keeps).
    static QString keyOf(const QString& number);
    int count(const QString& operation) const;
    std::vector<SatRequest> requests() const;
    void clearRequests();

private:
    struct State;
    std::unique_ptr<State> d_;
};

} // namespace peers
