#pragma once
// A stand-in for the trip-monitoring providers on 127.0.0.1 (plain or TLS), one server with a path prefix per
// provider:
//   /pathfind/token          POST {"operationCode","userCode","uuid"} (JSON) → {"token": …}; wrong values 401
//   /pathfind/confirmar      POST [{"idRoute": text, "pois": [text…]}…] → 200; another shape 400
//   /pathfind/liberar/ID     POST → 202; a route no confirmation named 409 "Rota ID não confirmada"
//   /pathfind/consultar/ID   GET → {"status":"DONE"}
//   /pathfind/reverter/ID    POST → {"status":"REVERTED"}
//   /ravex/token             POST form password, username, grant_type=password → {"access_token": …}; else 401
//   /trafegus/…              basic credentials (401 otherwise) and "X-App-Trafegus" equal to the code (403):
//     GET  veiculo|motorista|ajudante|transportador/KEY   the code registered for KEY ({"veiculo":{"codigo"}} for
//          a vehicle, {"codigo"} for the others) or {} when unknown
//     POST veiculo|motorista|ajudante|transportador       {"<kind>": [{…}]} with its members as texts → its code
//          member ("codigo_veiculo", "codigo_motorista", "codigo_embarcador", "codigo_transportador"); else 400
//          with an "error" array
//     PUT  veiculo|motorista|ajudante/KEY                 → 200 {"codigo": …}
//     POST viagem                                         the trip message (its members, every value a text, the
//          value with a point, the forecasts ISO 8601 with an offset) → {"cod_viagem": …}; else 400 "error"
//     GET  viagem/externo/SHIPMENT                       {"cod_viagem": …} of its active trip, {} when none
//     PUT  viagem/ID {"status_viagem": {"id_novo_status": 1}} → 201; viagem/ID/cancelamento with 2 → 201
//     It keeps what it registered: a second registration of one key is 409, a second trip of one shipment
//     (viag_codigo_externo) while the first is not cancelled 409, a second cancellation 409.
//     operations for scripts: busca-<kind>, <kind>, viagem, atualizar, cancelar (the route: the key or trip id)
//   /ravex/viagem…           the bearer token of /ravex/token (401 otherwise):
//     GET  viagem/IDENTIFICADOR, viagem/ID/entrega/PONTO   {"success": true, "data": id} or {"success": false}
//     POST viagem, viagem/ID/entrega, …/entrega/E/nota, …/nota/N/item   the body's members in their order and
//          types (weights and values texts of digits with a point) → {"success": true, "data": id}; else 400
//          {"success": false, "message": …}; a trip it does not know 404
//     PUT  viagem/ID/cancelar {"motivoId": number} → {"success": true}
//     operations for scripts: busca-viagem, viagem, busca-entrega, entrega, nota, item, cancelar (route: trip);
//     a stalled or dropped answer still keeps the trip, delivery, invoice, item or cancellation it made.
//     It refuses, each a row of its table: a body not sent as application/json 415; an empty identifier, a
//     forecast or CTe date not ISO 8601 400; a trip identifier it holds (not cancelled) 409 "Viagem X já
//     cadastrada (Id N)"; a delivery, invoice or item on a cancelled trip 400; an invoice (number/series) a
//     delivery holds, an item (sequence) an invoice holds, a second cancellation 409
//   /ravex/tipoveiculo, /ravex/veiculo (POST; PUT veiculo/ID), GET /ravex/transportadora/CNPJ ({"success", "id"}),
//     PUT /ravex/roteirizacao/ID/cancelar and …/ID/pedidos/cancelar (404 for route 0): the cargo and the routes;
//     operations tipoveiculo, busca-transportadora, veiculo, altera-veiculo, cancelar-rota, cancelar-pedidos
//   /ravex/estado/PAIS/UF and …/estado/ID/cidade/NOME (GET; the states SP 25, MS 12, SC 24 of "Brasil", the
//     cities SAO PAULO 3550, São José 4216, CAMPO GRANDE 5002), POST grupo-referencia, ponto-referencia (PUT
//     ponto-referencia/ID without cidadeId), produto, pedido, pedido/ID/item (members in order and type);
//     GET roteirizacao?pDataInicial=…&pDataFinal=… (both "yyyy-mm-ddThh:mm:ss.000Z", one day apart; else 400)
//     and roteirizacao/ID/pedidos → {"success": true, "data": []} unless scripted; operations estado, cidade,
//     grupo-referencia, ponto-referencia, altera-ponto-referencia, produto (route: code), pedido (route: number),
//     item-pedido (route: order id), rotas (route: the period's start), itens-rota (route: the route id)
// Every path but the token paths wants "Authorization: Bearer" with a token it issued (401 otherwise). Answers
// are scripted per operation ("confirmar", "liberar", "consultar", "reverter", "token") and route id (the
// first route of a confirmation), one after the other, the last repeating. Every request is recorded.
#include <QByteArray>
#include <QString>
#include <chrono>
#include <memory>
#include <vector>

namespace peers {

class TestCa;

struct MonitoringRequest {
    QString method, path, query, operation, route, contentType, authorization, appCode;
    QByteArray body;
    int status = 0; // what the fake answered (0: none, dropped or stalled)
    std::chrono::nanoseconds served{0}; // from its arrival to its answer, the latency included
};

class FakeTripMonitoring {
public:
    struct Answer {
        enum class Kind { Reply, Stall, Drop } kind = Kind::Reply;
        int status = 200;
        QString body;
        static Answer reply(int status, const QString& body);
        static Answer stall();
        static Answer drop();
    };
    struct PathFindLogin {
        QString operationCode, userCode, uuid;
    };
    struct RavexLogin {
        QString username, password;
    };
    struct TrafegusLogin {
        QString username, password, applicationCode;
        bool echoCredentials = false; // a 401 text naming what it was given, as a careless service would
    };

    FakeTripMonitoring(PathFindLogin pathfind, RavexLogin ravex, const TestCa* ca = nullptr, int port = 0);
    ~FakeTripMonitoring();
    FakeTripMonitoring(const FakeTripMonitoring&) = delete;
    FakeTripMonitoring& operator=(const FakeTripMonitoring&) = delete;

    QString address() const; // "http://127.0.0.1:port" (https with TLS)
    int port() const;

    void script(const QString& operation, const QString& route, const std::vector<Answer>& answers);
    void setStall(std::chrono::milliseconds duration);
    // Each answer waits this long first, as a service across a network does.
    void setLatency(std::chrono::milliseconds latency);
    void setTrafegus(TrafegusLogin login);
    // Forgets which shipment each Trafegus trip was for, as a new run would.
    void forgetTrafegusTrips();
    // A code the risk-management service already knows for a key of a kind ("veiculo", "motorista", …).
    void registerTrafegus(const QString& kind, const QString& key, const QString& code);
    // A route whose loading PathFind confirmed before (in an earlier run).
    void confirmPathFindRoute(const QString& route);
    // A carrier the route planner already knows by its CNPJ/CPF (kind "transportadora").
    void registerRavex(const QString& kind, const QString& key, const QString& id);
    std::vector<MonitoringRequest> requests() const;
    // Requests of an operation that passed the checks (counted whatever the scripted answer).
    int count(const QString& operation) const;
    // The tokens issued so far, in order.
    QStringList tokens() const;

private:
    struct State;
    std::unique_ptr<State> d_;
};

} // namespace peers
