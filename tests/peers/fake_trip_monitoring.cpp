/*
 * Answers over HTTP as three services, told apart by the first path segment: pathfind, ravex and
 * trafegus. For each request, handle checks the credentials, judges the body and the route against
 * what is held in memory and composes the service's own answer; a scripted answer for the same
 * operation and route then takes its place. What a Trafegus request or a Ravex registration would
 * store waits in a callback until the answer to send is known. The public methods set logins,
 * scripts and held data, or read the recorded requests, under the same mutex as the handler; the
 * latency is an atomic instead.
 */
#include "tests/peers/fake_trip_monitoring.h"
#include "platform/sys/json.h"
#include "tests/peers/http_peer.h"
#include <QStringList>
#include <QDateTime>
#include <QRegularExpression>
#include <QUrlQuery>
#include <functional>
#include <atomic>
#include <map>
#include <thread>

namespace peers {

using Answer = FakeTripMonitoring::Answer;

// The two lost kinds carry status 0 and no body because handle reads status and body only for a
// Reply; for a stall or a drop it works from the service's own answer.
Answer Answer::reply(int status, const QString& body) { return Answer{Kind::Reply, status, body}; }
Answer Answer::stall() { return Answer{Kind::Stall, 0, {}}; }
Answer Answer::drop() { return Answer{Kind::Drop, 0, {}}; }

// The listener with all that the three services remember. The provider methods run inside handle
// with the mutex held, so they touch the maps without locking; a new caller has to hold it too.
// The two callbacks belong to the request in hand and must be empty again when it ends.
struct FakeTripMonitoring::State : HttpListener {
    PathFindLogin pathfind;
    RavexLogin ravex;
    TrafegusLogin trafegus;
    // Trafegus kinds are the path words (veiculo, motorista, ajudante, transportador). Ravex
    // shares the map with its kinds prefixed, as in "ravex-transportadora", so that one service's
    // carriers don't answer for the other's.
    std::map<QString, std::map<QString, QString>> cadastros; // kind → key → code
    // Taken as soon as a registration passes its checks, before the script is looked up. A
    // scripted refusal therefore uses up a code: with 55 refused by a script, the next
    // registration gets 56.
    int proximoCodigo = 55;
    // Only grows: a cancelled trip stays here and is listed in canceladas as well. The next trip
    // code is derived from this list's size, so removing entries would give a code out twice.
    QStringList viagens;
    std::map<QString, QString> viagensExternas; // Trafegus: the shipment (external code) → its trip
    QStringList canceladas;
    // What the request being answered does (a Trafegus request, a Ravex cancellation), kept with its answer.
    std::function<void()> efetivarTrafegus;
    // Ravex: trip identifier → trip id; trip id → reference point → delivery id; the ids it gave.
    std::map<QString, QString> viagensRavex;
    std::map<QString, std::map<QString, QString>> entregasRavex;
    // Ravex: the trips cancelled; "trip/delivery" → "number/series" → invoice id; "trip/delivery/invoice" →
    // item sequence → item id.
    QStringList canceladasRavex;
    // PathFind: the routes confirmed (a release wants one).
    QStringList rotasConfirmadas;
    std::map<QString, std::map<QString, QString>> notasRavex, itensRavex;
    // One counter for every id the route planner gives, so a trip, its delivery and its invoice
    // made in a row get 15, 16 and 17. An id is spent even when a script answers with another.
    int proximoIdRavex = 15;
    // What a Ravex registration stores once its answer, scripted or not, accepts it with an id.
    std::function<void(const QString& id)> registrarRavex;
    // Keyed by operation and route; an entry with an empty route serves each route of that
    // operation that has no entry of its own. An empty list of answers leaves the service's own
    // answer in force.
    std::map<std::pair<QString, QString>, std::vector<Answer>> scripts;
    // How many requests each script has answered, under the script's own key; it picks the next
    // answer of the list. Requests without a script are counted under their operation and route.
    std::map<std::pair<QString, QString>, int> calls;
    std::vector<MonitoringRequest> requests;
    QStringList tokens;
    std::chrono::milliseconds stall{15000};
    // Atomic because handle reads it before it takes the mutex.
    std::atomic<int> latenciaMs{0};

    static void json(httplib::Response& res, int status, const QString& body)
    {
        res.status = status;
        res.set_content(body.toStdString(), "application/json; charset=utf-8");
    }
    static QString erro(const QString& mensagem)
    {
        // Built through the JSON writer, so a message that quotes request text, such as a path
        // with quotation marks, still gives a well-formed body.
        sys::json::Value v = sys::json::Value::object();
        v.insert(QStringLiteral("error"), sys::json::Value::string(mensagem));
        return QString::fromUtf8(sys::json::write(v));
    }
    QString emitir(const char* prefixo)
    {
        // The number comes from the list shared by both token services: a first PathFind token is
        // "pf-1" and a Ravex one given next is "rx-2". Tokens are not removed, so an earlier one
        // goes on being accepted after a new login.
        const QString t = QStringLiteral("%1-%2").arg(QLatin1String(prefixo)).arg(tokens.size() + 1);
        tokens << t;
        return t;
    }
    // A confirmation body: an array of objects with a text idRoute and an array of text pois.
    static bool confirmacaoValida(const sys::json::Value& v, QString& rota)
    {
        // An empty array is refused, while an empty pois list passes. rota receives the first
        // object's route as soon as that object is found good, so a body refused for a later
        // object is still recorded under the first route.
        if (!v.isArray() || v.size() == 0)
            return false;
        for (int i = 0; i < v.size(); ++i) {
            const sys::json::Value& item = v.at(i);
            const sys::json::Value* id = item.find(QStringLiteral("idRoute"));
            const sys::json::Value* pois = item.find(QStringLiteral("pois"));
            if (!id || !id->isString() || id->text().isEmpty() || !pois || !pois->isArray())
                return false;
            for (int j = 0; j < pois->size(); ++j)
                if (!pois->at(j).isString())
                    return false;
            if (i == 0)
                rota = id->text();
        }
        return true;
    }

    // Every member a text, every array and object made of texts, all the way down.
    static bool soTextos(const sys::json::Value& v)
    {
        // A number, a boolean or a null at any depth makes the whole value fail. Empty arrays and
        // objects pass, since there is nothing in them to contradict the rule.
        if (v.isString())
            return true;
        if (!v.isArray() && !v.isObject())
            return false;
        for (int i = 0; i < v.size(); ++i)
            if (!soTextos(v.at(i)))
                return false;
        return true;
    }
    static bool dataIso(const QString& s)
    {
        static const QRegularExpression re(
            QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}(Z|[+-]\d{2}:\d{2})$)"));
        // The pattern fixes the shape (three digits of milliseconds and a zone are required) and
        // the parse refuses dates that don't exist: "2024-13-01T00:00:00.000Z" fits the pattern
        // but has no month 13.
        return re.match(s).hasMatch() && QDateTime::fromString(s, Qt::ISODateWithMs).isValid();
    }
    static QString viagemInvalida(const sys::json::Value& v)
    {
        // Gives the first fault as text, or an empty string when each trip is good. The order of
        // the checks matters: presence comes first because the later lines use the result of find
        // without testing it for null.
        const sys::json::Value* lista = v.isObject() ? v.find(QStringLiteral("viagem")) : nullptr;
        if (!lista || !lista->isArray())
            return QStringLiteral("viagem: lista esperada");
        if (lista->size() == 0)
            return QStringLiteral("viagem: nenhuma viagem informada");
        static const char* const membros[] = {"viag_codigo_externo", "viag_ttra_codigo", "viag_pgpg_codigo",
                                              "documento_transportador", "viag_valor_carga", "veiculos", "motoristas",
                                              "viag_previsao_inicio", "viag_previsao_fim", "coordenadas", "origem",
                                              "locais", "destino"};
        for (int i = 0; i < lista->size(); ++i) {
            const sys::json::Value& viagem = lista->at(i);
            if (!viagem.isObject())
                return QStringLiteral("viagem: objeto esperado");
            for (const char* m : membros)
                if (!viagem.contains(QLatin1String(m)))
                    return QStringLiteral("%1 obrigatório").arg(QLatin1String(m));
            if (!soTextos(viagem))
                return QStringLiteral("todos os valores devem ser textos");
            // Exactly two decimals after a point and no thousands separator: "1500.00" passes,
            // while "1500", "1500.5" and "1.500,00" are refused.
            static const QRegularExpression valor(QStringLiteral(R"(^\d+\.\d{2}$)"));
            if (!valor.match(viagem.find(QStringLiteral("viag_valor_carga"))->text()).hasMatch())
                return QStringLiteral("viag_valor_carga: número com ponto esperado");
            for (const char* d : {"viag_previsao_inicio", "viag_previsao_fim"})
                if (!dataIso(viagem.find(QLatin1String(d))->text()))
                    return QStringLiteral("%1: data ISO 8601 esperada").arg(QLatin1String(d));
            const QString ttra = viagem.find(QStringLiteral("viag_ttra_codigo"))->text();
            if (ttra != QLatin1String("1") && ttra != QLatin1String("2"))
                return QStringLiteral("viag_ttra_codigo: 1 ou 2");
            // soTextos accepts a text wherever an array or object is expected, so the shape of
            // these three members needs a test of its own.
            if (!viagem.find(QStringLiteral("origem"))->isObject() || !viagem.find(QStringLiteral("destino"))->isObject()
                || !viagem.find(QStringLiteral("locais"))->isArray())
                return QStringLiteral("origem, destino e locais mal formados");
        }
        return {};
    }
    // A request of the risk-management service past its credentials: false with the refusal's status and text.
    bool trafegusPedido(MonitoringRequest& r, const QStringList& partes, QString& resposta, int& status, QString& erro)
    {
        // partes holds the path's segments with the provider at index 0, so the resource is at 1
        // and its key at 2. value gives an empty string when the segment is missing, and the
        // request then falls through to the 404 at the end.
        const QString tipo = partes.value(1);
        const bool cadastro = tipo == QLatin1String("veiculo") || tipo == QLatin1String("motorista")
                              || tipo == QLatin1String("ajudante") || tipo == QLatin1String("transportador");
        r.operation = tipo;
        // Decoded after the path was split, so a key with an encoded slash stays one segment:
        // "AB%2F1" becomes "AB/1" without shifting the segments behind it.
        r.route = partes.size() >= 3 ? QUrl::fromPercentEncoding(partes.at(2).toUtf8()) : QString();
        status = 200;
        // Turns a parse failure into a 400 with the parser's message, so that the exception
        // doesn't leave the handler. The caller only has to return false.
        const auto corpo = [&](sys::json::Value& v) {
            try {
                v = sys::json::parse(r.body);
                return true;
            } catch (const sys::json::ParseError& e) {
                erro = e.message();
                status = 400;
                return false;
            }
        };
        if (cadastro && partes.size() <= 3 && r.method == QLatin1String("GET")) {
            // The prefix keeps a lookup apart from the registration of the same kind: a script or
            // a count for "veiculo" does not take in "busca-veiculo". An unknown key is no error
            // here; it gets 200 with an empty object.
            r.operation = QStringLiteral("busca-") + tipo;
            const auto& lista = cadastros[tipo];
            const auto achado = lista.find(r.route);
            if (achado == lista.end())
                resposta = QStringLiteral("{}");
            else if (tipo == QLatin1String("veiculo"))
                resposta = QStringLiteral("{\"veiculo\":{\"placa\":\"%1\",\"codigo\":\"%2\"}}").arg(r.route, achado->second);
            else
                resposta = QStringLiteral("{\"codigo\":\"%1\"}").arg(achado->second);
            return true;
        }
        if (cadastro && partes.size() == 2 && r.method == QLatin1String("POST")) {
            // For each kind, the members the body must have and the name under which the new code
            // is answered. The first member of each list is the key the record is held under, so
            // its position matters. The lookup with at can't fail, because cadastro is true for
            // just these four kinds.
            static const std::map<QString, std::pair<QStringList, QString>> formas{
                {QStringLiteral("veiculo"), {{QStringLiteral("placa"), QStringLiteral("tipo_veiculo")}, QStringLiteral("codigo_veiculo")}},
                {QStringLiteral("motorista"), {{QStringLiteral("cpf_motorista"), QStringLiteral("nome")}, QStringLiteral("codigo_motorista")}},
                {QStringLiteral("ajudante"), {{QStringLiteral("cpf_ajudante"), QStringLiteral("nome")}, QStringLiteral("codigo_embarcador")}},
                {QStringLiteral("transportador"),
                 {{QStringLiteral("documento_transportador"), QStringLiteral("tipo_pessoa"), QStringLiteral("nome"),
                   QStringLiteral("razao_social")},
                  QStringLiteral("codigo_transportador")}}};
            sys::json::Value v;
            if (!corpo(v))
                return false;
            const auto& [campos, membroCodigo] = formas.at(tipo);
            const sys::json::Value* lista = v.isObject() ? v.find(tipo) : nullptr;
            if (!lista || !lista->isArray() || lista->size() != 1 || !lista->at(0).isObject()) {
                erro = tipo + QStringLiteral(": lista de um objeto esperada");
                status = 400;
                return false;
            }
            for (const QString& c : campos) {
                const sys::json::Value* m = lista->at(0).find(c);
                // Each member must be a text and not empty, save tipo_veiculo, which has to be
                // there but may be an empty text.
                if (!m || !m->isString() || (c != QLatin1String("tipo_veiculo") && m->text().isEmpty())) {
                    erro = c + QStringLiteral(" obrigatório");
                    status = 400;
                    return false;
                }
            }
            const QString chave = lista->at(0).find(campos.at(0))->text();
            // The path of a registration has no key, so the route is taken from the body. Scripts
            // can then be aimed at one plate or one document.
            r.route = chave;
            if (const auto ja = cadastros[tipo].find(chave); ja != cadastros[tipo].end()) {
                erro = QStringLiteral("%1 %2 já cadastrado (código %3)").arg(tipo, chave, ja->second);
                status = 409;
                return false;
            }
            const QString codigo = QString::number(proximoCodigo++);
            // Stored later by handle, once it knows whether the service's own answer is the one
            // that goes out. Storing here would keep a record that a scripted refusal told the
            // client was not made. The values are captured by copy because this method has
            // returned by then.
            efetivarTrafegus = [this, tipo, chave, codigo] { cadastros[tipo][chave] = codigo; };
            resposta = QStringLiteral("{\"%1\":\"%2\"}").arg(membroCodigo, codigo);
            return true;
        }
        if (cadastro && partes.size() == 3 && r.method == QLatin1String("PUT")) {
            r.operation = QStringLiteral("atualiza-") + tipo;
            // Nothing is changed and the body is not read. The answer gives the code held for the
            // key, or repeats the key itself when none is held, as when the client already
            // addressed the record by its code.
            resposta = QStringLiteral("{\"codigo\":\"%1\"}").arg(cadastros[tipo].count(r.route) ? cadastros[tipo][r.route] : r.route);
            return true;
        }
        if (tipo == QLatin1String("viagem") && partes.size() == 2 && r.method == QLatin1String("POST")) {
            sys::json::Value v;
            if (!corpo(v))
                return false;
            erro = viagemInvalida(v);
            if (!erro.isEmpty()) {
                status = 400;
                return false;
            }
            // One active trip per shipment (its external code).
            const QString externo = v.find(QStringLiteral("viagem"))->at(0).find(QStringLiteral("viag_codigo_externo"))->text();
            // A cancelled trip does not block its shipment: after the cancellation the same
            // external code may be registered again, and the map then points at the newer trip.
            if (const auto ja = viagensExternas.find(externo); ja != viagensExternas.end() && !canceladas.contains(ja->second)) {
                erro = QStringLiteral("Viagem com código externo %1 já cadastrada (cod_viagem %2)").arg(externo, ja->second);
                status = 409;
                return false;
            }
            // The first trip is 9001, the second 9002. The list grows only when the effect is
            // kept, so a number composed for an answer that a script replaced is used again for
            // the next trip.
            const QString nova = QString::number(9000 + viagens.size() + 1);
            efetivarTrafegus = [this, externo, nova] {
                viagens << nova;
                viagensExternas[externo] = nova;
            };
            resposta = QStringLiteral("{\"cod_viagem\":\"%1\",\"mensagem\":[\"Viagem incluída\"]}").arg(nova);
            return true;
        }
        if (tipo == QLatin1String("viagem") && partes.size() == 4 && partes.at(2) == QLatin1String("externo")
            && r.method == QLatin1String("GET")) {
            r.operation = QStringLiteral("busca-viagem");
            r.route = QUrl::fromPercentEncoding(partes.at(3).toUtf8());
            const auto achada = viagensExternas.find(r.route);
            // A cancelled trip is answered like an unknown one, with an empty object and 200, in
            // step with the registration above, which also treats its external code as free.
            resposta = achada == viagensExternas.end() || canceladas.contains(achada->second)
                           ? QStringLiteral("{}")
                           : QStringLiteral("{\"cod_viagem\":\"%1\"}").arg(achada->second);
            return true;
        }
        const bool cancela = partes.size() == 4 && partes.at(3) == QLatin1String("cancelamento");
        if (tipo == QLatin1String("viagem") && (partes.size() == 3 || cancela) && r.method == QLatin1String("PUT")) {
            r.operation = cancela ? QStringLiteral("cancelar") : QStringLiteral("atualizar");
            sys::json::Value v;
            if (!corpo(v))
                return false;
            const sys::json::Value* s = v.isObject() ? v.find(QStringLiteral("status_viagem")) : nullptr;
            const sys::json::Value* novo = s && s->isObject() ? s->find(QStringLiteral("id_novo_status")) : nullptr;
            // The new status has to agree with the path: 2 at ".../cancelamento", 1 at the trip
            // itself. It must be a JSON number; the text "2" is refused, although the trip
            // registration wants texts throughout.
            if (!novo || !novo->isNumber() || novo->text() != (cancela ? QLatin1String("2") : QLatin1String("1"))) {
                erro = QStringLiteral("status_viagem.id_novo_status inválido");
                status = 400;
                return false;
            }
            // Existence is tested before cancellation, so a code never registered gets 404, and
            // 409 is kept for a trip that was held and has since been cancelled.
            if (!viagens.contains(r.route)) {
                erro = QStringLiteral("viagem %1 não encontrada").arg(r.route);
                status = 404;
                return false;
            }
            if (canceladas.contains(r.route)) {
                erro = QStringLiteral("viagem %1 já cancelada").arg(r.route);
                status = 409;
                return false;
            }
            // Only the cancellation leaves something behind. A plain update passes the same checks
            // and gets the same 201, but changes nothing that is held.
            if (cancela)
                efetivarTrafegus = [this, viagem = r.route] { canceladas << viagem; };
            status = 201;
            resposta = QStringLiteral("{\"mensagem\":[\"Status alterado\"]}");
            return true;
        }
        erro = QStringLiteral("Recurso não encontrado: %1 %2").arg(r.method, r.path);
        status = 404;
        return false;
    }

    // A Ravex body: its members in this order with these types ('s' text, 'n' number, 'b' true/false, 'z'
    // null, 'd' a text of digits with an optional point); the CTe's three may be left out together.
    static QString corpoRavexInvalido(const sys::json::Value& v, const char* forma)
    {
        if (!v.isObject())
            return QStringLiteral("objeto esperado");
        // forma lists "name:type" items separated by spaces, with "?" after the type for a member
        // that may be missing. j walks the body's members while the loop walks the form, so a
        // member out of its order is refused even when its name is known.
        const QStringList membros = QString::fromLatin1(forma).split(u' ');
        static const QRegularExpression decimal(QStringLiteral(R"(^-?\d+(\.\d+)?$)"));
        int j = 0;
        for (const QString& m : membros) {
            const QString nome = m.section(u':', 0, 0);
            const QChar tipo = m.section(u':', 1, 1).at(0);
            const bool opcional = m.endsWith(u'?');
            // A missing optional member is passed over without moving j. When an invoice leaves
            // out numeroCte, dataEmissaoCte and valorCte, j stays at 14 for all three, and
            // remetenteId is then found at index 14. Each is skipped on its own. The bound on j
            // comes first, so a body that ends early is not read past its end.
            if (j >= v.size() || v.nameAt(j) != nome) {
                if (opcional)
                    continue;
                return QStringLiteral("esperado %1 na posição %2").arg(nome).arg(j + 1);
            }
            const sys::json::Value& x = v.at(j++);
            // The letter 'z' has no branch of its own: whatever is not s, d, n or b ends in the
            // null test, so a new type letter needs a branch before it.
            const bool ok = tipo == u's'   ? x.isString()
                            : tipo == u'd' ? x.isString() && decimal.match(x.text()).hasMatch()
                            : tipo == u'n' ? x.isNumber()
                            : tipo == u'b' ? x.isBool()
                                           : x.isNull();
            if (!ok)
                return QStringLiteral("%1: tipo inválido").arg(nome);
        }
        // The loop ends with the form, so members left over in the body show up only here; the
        // first of them is named.
        if (j != v.size())
            return QStringLiteral("membro inesperado: %1").arg(v.nameAt(j));
        return {};
    }
    // A request of the route planner past its token: false with the refusal's status and text.
    bool ravexPedido(MonitoringRequest& r, const QStringList& partes, QString& resposta, int& status, QString& erro)
    {
        static const char* const kViagem =
            "identificador:s estimativaInicio:s estimativaFim:s temperaturaMinima:s temperaturaMaxima:s produto:s "
            "observacoes:s tipo:s pesoBrutoTotal:d pesoLiquidoTotal:d valor:d numeroOrdemCarregamento:s kmEstimado:s "
            "quantidadeCaixas:d possuiOrdemEspecial:b divisaoEmpresarial:s computarIndicador:b origemId:s destinoId:s "
            "tabelaFreteId:s motoristaId:s embarcadorId:s unidadeId:s cooperativaId:s transportadoraId:s veiculoId:s "
            "viagemPlanejadaId:s projetoId:s";
        static const char* const kEntrega =
            "sequencia:s quantidadeEstimadaNotasFiscais:s latitude:s longitude:s dataEstimadaInicioEntrega:z "
            "dataEstimadaFimEntrega:z pesoBruto:d pesoLiquido:d cubagem:n tipoCliente:s cidade:s bairro:s "
            "pontoReferenciaId:s agendamentoDataHora:z";
        static const char* const kNota =
            "sequencia:s numero:s serie:s tipoOperacao:s estimativaInicio:z estimativaFim:z pesoBruto:d pesoLiquido:d "
            "cubagem:n valor:d quantidadeCaixas:d observacoes:z numeroOrdem:z ordemEspecial:b numeroCte:s? "
            "dataEmissaoCte:s? valorCte:d? remetenteId:s quantidadeEstimadaItens:d gerenteId:n supervisorId:n "
            "vendedorId:n numeroPedido:s";
        static const char* const kItem =
            "sequencia:s referenciaItem:s descricaoItem:s unidade:s valorUnitario:d quantidade:d pesoBruto:d "
            "pesoLiquido:d prioridade:s validoAte:z dataFabricacao:z produtoId:s";
        // The third segment, decoded. It is the trip's id or identifier on the trip paths, but the
        // same variable serves as the carrier's document, the vehicle's id or the planned route's
        // id for the other resources.
        const QString viagem = partes.size() >= 3 ? QUrl::fromPercentEncoding(partes.at(2).toUtf8()) : QString();
        r.route = viagem;
        status = 200;
        // Sets the refusal and returns false, so that a check can be written as one return
        // statement.
        const auto recusar = [&](int s, const QString& texto) {
            erro = texto;
            status = s;
            return false;
        };
        const auto corpo = [&](const char* forma) {
            // Tested before the body is parsed, so a wrong type gives 415 even when the JSON is
            // good. Only the start is compared, so "application/json; charset=utf-8" passes.
            if (!r.contentType.startsWith(QLatin1String("application/json"), Qt::CaseInsensitive))
                return recusar(415, QStringLiteral("Content-Type não suportado: %1").arg(r.contentType));
            sys::json::Value v;
            try {
                v = sys::json::parse(r.body);
            } catch (const sys::json::ParseError& e) {
                erro = e.message();
                status = 400;
                return false;
            }
            erro = corpoRavexInvalido(v, forma);
            // The test compares pointers, not text: it holds only for a call made with kViagem
            // itself. The trip's registration relies on it to read the identifier from r.route, so
            // passing a copy of the form would leave the route empty and the trip refused.
            if (erro.isEmpty() && forma == kViagem)
                r.route = v.find(QStringLiteral("identificador"))->text();
            status = erro.isEmpty() ? 200 : 400;
            return erro.isEmpty();
        };
        const auto novo = [this] { return QString::number(proximoIdRavex++); };
        const auto viagemConhecida = [&] {
            // The map is keyed by identifier, so an id has to be searched among its values. When a
            // cancelled trip's identifier is registered again, the new id replaces the old: if "A"
            // goes from 15 to 16, requests for trip 15 get 404 from then on.
            for (const auto& [identificador, id] : viagensRavex)
                if (id == viagem)
                    return true;
            erro = QStringLiteral("Viagem %1 não encontrada").arg(viagem);
            status = 404;
            return false;
        };
        // A trip it holds and has not cancelled (a delivery, invoice or item goes only to such a trip).
        const auto viagemAberta = [&] {
            // Sorts two refusals: 404 for a trip it does not hold, 400 for one it holds as
            // cancelled.
            if (!viagemConhecida())
                return false;
            if (canceladasRavex.contains(viagem))
                return recusar(400, QStringLiteral("Viagem %1 cancelada").arg(viagem));
            return true;
        };
        // Looser than the State's function of the same name, which it hides here: the milliseconds
        // are optional and the calendar is not checked. The zone is still required, so
        // "2024-05-01T08:00:00" is refused.
        static const QRegularExpression dataIso(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3})?(Z|[+-]\d\d:\d\d)$)"));
        const auto dataValida = [&](const sys::json::Value& v, const char* membro) {
            // A member that is absent or not a text passes. An invoice without its CTe members
            // therefore gets through, while an empty text is refused because it does not fit the
            // pattern.
            const sys::json::Value* x = v.find(QString::fromLatin1(membro));
            if (x && x->isString() && !dataIso.match(x->text()).hasMatch())
                return recusar(400, QStringLiteral("%1: data inválida").arg(QLatin1String(membro)));
            return true;
        };
        // The cargo: fleet type, carrier by CNPJ/CPF, vehicle; a route-planner return's cancellation.
        static const char* const kTipoVeiculo = "nome:s peso:s cubagem:s tara:s descricao:s ehCavalo:b";
        static const char* const kVeiculo =
            "transportadoraId:s tipoVeiculoId:s frota:s placa:s peso:s cubagem:s tara:s eixos:s spot:b estrangeiro:b";
        static const char* const kVeiculoAlterado = "tipoVeiculoId:s frota:s peso:s cubagem:s tara:s spot:b";
        const QString recurso = partes.value(1);
        if (recurso == QLatin1String("tipoveiculo") && partes.size() == 2 && r.method == QLatin1String("POST")) {
            r.operation = QStringLiteral("tipoveiculo");
            if (!corpo(kTipoVeiculo))
                return false;
            // A fresh id is given but no callback is set, so nothing is remembered: sending the
            // same vehicle type twice gives two ids. The vehicle, reference, product and order
            // registrations below work the same way.
            resposta = QStringLiteral(R"({"success":true,"data":%1})").arg(novo());
            return true;
        }
        if (recurso == QLatin1String("transportadora") && partes.size() == 3 && r.method == QLatin1String("GET")) {
            r.operation = QStringLiteral("busca-transportadora");
            // Only registerRavex fills this kind. An unknown document is answered with 200 and
            // success false, and a known one under "id", where the registrations use "data".
            const auto& conhecidas = cadastros[QStringLiteral("ravex-transportadora")];
            const auto achada = conhecidas.find(viagem);
            resposta = achada == conhecidas.end() ? QStringLiteral(R"({"success":false})")
                                                  : QStringLiteral(R"({"success":true,"id":%1})").arg(achada->second);
            return true;
        }
        if (recurso == QLatin1String("veiculo") && partes.size() == 2 && r.method == QLatin1String("POST")) {
            r.operation = QStringLiteral("veiculo");
            if (!corpo(kVeiculo))
                return false;
            resposta = QStringLiteral(R"({"success":true,"data":%1})").arg(novo());
            return true;
        }
        if (recurso == QLatin1String("veiculo") && partes.size() == 3 && r.method == QLatin1String("PUT")) {
            r.operation = QStringLiteral("altera-veiculo");
            if (!corpo(kVeiculoAlterado))
                return false;
            resposta = QStringLiteral(R"({"success":true,"data":%1})").arg(viagem);
            return true;
        }
        if (recurso == QLatin1String("roteirizacao") && r.method == QLatin1String("PUT")
            && ((partes.size() == 4 && partes.at(3) == QLatin1String("cancelar"))
                || (partes.size() == 5 && partes.at(3) == QLatin1String("pedidos") && partes.at(4) == QLatin1String("cancelar")))) {
            r.operation = partes.size() == 4 ? QStringLiteral("cancelar-rota") : QStringLiteral("cancelar-pedidos");
            // No planned routes are held, so an id can't be looked up. "0" serves as the route
            // that does not exist; other ids are accepted and repeated in the answer.
            if (viagem == QLatin1String("0") || viagem.isEmpty()) {
                erro = QStringLiteral("roteirização inexistente");
                status = 404;
                return false;
            }
            resposta = QStringLiteral(R"({"success":true,"data":%1})").arg(viagem);
            return true;
        }
        // The orders' registration: states and cities by name, customer types, reference points, products,
        // orders and their items; the routes planned for a period and a route's orders.
        static const char* const kCliente =
            "codigo:s tipoPessoa:s cnPjCpf:s numeroIdentificacao:s nome:s telefone:s email:s contato:s endereco:s "
            "complemento:s bairro:s cep:s latitude:s longitude:s grupoReferenciaId:s";
        static const char* const kPedido =
            "numero:s estimativaEntrega:s dataPedido:s pesoBruto:d pesoLiquido:d valorPedido:d observacoes:s unidadeId:s "
            "pontoReferenciaId:s";
        const auto segmento = [&partes](int i) { return QUrl::fromPercentEncoding(partes.value(i).toUtf8()); };
        const auto aceito = [&](const QString& id) { resposta = QStringLiteral(R"({"success":true,"data":%1})").arg(id); };
        if (recurso == QLatin1String("estado") && partes.size() == 4 && r.method == QLatin1String("GET")) {
            r.operation = QStringLiteral("estado");
            r.route = segmento(3);
            static const std::map<QString, QString> estados{{QStringLiteral("SP"), QStringLiteral("25")},
                                                            {QStringLiteral("MS"), QStringLiteral("12")},
                                                            {QStringLiteral("SC"), QStringLiteral("24")}};
            // A country other than "Brasil" is sent straight to the not-found answer, which is a
            // 200 with success false rather than a 404.
            const auto achado = segmento(2) == QLatin1String("Brasil") ? estados.find(r.route) : estados.end();
            resposta = achado == estados.end() ? QStringLiteral(R"({"success":false,"message":"Estado não encontrado"})")
                                               : QStringLiteral(R"({"success":true,"data":{"id":%1,"sigla":"%2"}})")
                                                     .arg(achado->second, r.route);
            return true;
        }
        if (recurso == QLatin1String("estado") && partes.size() == 5 && partes.at(3) == QLatin1String("cidade")
            && r.method == QLatin1String("GET")) {
            r.operation = QStringLiteral("cidade");
            r.route = segmento(4);
            // Keyed by the state's id, as the state lookup gives it, and the city's name. The
            // match is exact in case and accents: "SAO PAULO" is found under 25, "São Paulo" is
            // not.
            static const std::map<std::pair<QString, QString>, QString> cidades{
                {{QStringLiteral("25"), QStringLiteral("SAO PAULO")}, QStringLiteral("3550")},
                {{QStringLiteral("24"), QStringLiteral("São José")}, QStringLiteral("4216")},
                {{QStringLiteral("12"), QStringLiteral("CAMPO GRANDE")}, QStringLiteral("5002")}};
            const auto achada = cidades.find({segmento(2), r.route});
            resposta = achada == cidades.end() ? QStringLiteral(R"({"success":false,"message":"Cidade não encontrada"})")
                                               : QStringLiteral(R"({"success":true,"data":{"id":%1}})").arg(achada->second);
            return true;
        }
        if (recurso == QLatin1String("grupo-referencia") && partes.size() == 2 && r.method == QLatin1String("POST")) {
            r.operation = recurso;
            if (!corpo("nome:s"))
                return false;
            aceito(novo());
            return true;
        }
        if (recurso == QLatin1String("ponto-referencia") && partes.size() == 2 && r.method == QLatin1String("POST")) {
            r.operation = recurso;
            // The registration takes the customer's form with cidadeId as its last member, where
            // the alteration below takes it without. The joined text is a temporary that lives
            // until the whole condition is evaluated, so the pointer is good for this call but
            // must not be stored.
            if (!corpo((QByteArray(kCliente) + " cidadeId:s").constData()))
                return false;
            aceito(novo());
            return true;
        }
        if (recurso == QLatin1String("ponto-referencia") && partes.size() == 3 && r.method == QLatin1String("PUT")) {
            r.operation = QStringLiteral("altera-ponto-referencia");
            if (!corpo(kCliente))
                return false;
            resposta = QStringLiteral(R"({"success":true,"id":%1})").arg(segmento(2));
            return true;
        }
        if (recurso == QLatin1String("produto") && partes.size() == 2 && r.method == QLatin1String("POST")) {
            r.operation = recurso;
            if (!corpo("codigo:s descricao:s unidade:s pesoLiquido:s pesoBruto:s"))
                return false;
            // Parsed a second time because corpo keeps its value to itself. Neither the parse nor
            // the find can fail here: corpo has just accepted the same bytes against a form that
            // requires codigo as a text.
            r.route = sys::json::parse(r.body).find(QStringLiteral("codigo"))->text();
            aceito(novo());
            return true;
        }
        if (recurso == QLatin1String("pedido") && partes.size() == 2 && r.method == QLatin1String("POST")) {
            r.operation = recurso;
            if (!corpo(kPedido))
                return false;
            r.route = sys::json::parse(r.body).find(QStringLiteral("numero"))->text();
            aceito(novo());
            return true;
        }
        if (recurso == QLatin1String("pedido") && partes.size() == 4 && partes.at(3) == QLatin1String("item")
            && r.method == QLatin1String("POST")) {
            r.operation = QStringLiteral("item-pedido");
            r.route = segmento(2);
            if (r.route.isEmpty() || !corpo("quantidade:s valorUnitario:d produtoId:s"))
                return false;
            aceito(novo());
            return true;
        }
        if (recurso == QLatin1String("roteirizacao") && partes.size() == 2 && r.method == QLatin1String("GET")) {
            r.operation = QStringLiteral("rotas");
            const QUrlQuery periodo(r.query);
            const QString de = periodo.queryItemValue(QStringLiteral("pDataInicial"), QUrl::FullyDecoded);
            const QString ate = periodo.queryItemValue(QStringLiteral("pDataFinal"), QUrl::FullyDecoded);
            static const QRegularExpression forma(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.000Z$)"));
            const QDateTime inicio = QDateTime::fromString(de, Qt::ISODateWithMs);
            // The period must be exactly one day, both ends in UTC with ".000Z":
            // 2024-05-01T00:00:00.000Z to 2024-05-02T00:00:00.000Z passes, and an end on
            // 2024-05-03 is refused. The start's validity is tested before the comparison, so two
            // impossible dates are refused without being compared.
            if (!forma.match(de).hasMatch() || !forma.match(ate).hasMatch() || !inicio.isValid()
                || QDateTime::fromString(ate, Qt::ISODateWithMs) != inicio.addDays(1)) {
                erro = QStringLiteral("Período inválido: %1 a %2").arg(de, ate);
                status = 400;
                return false;
            }
            r.route = de;
            resposta = QStringLiteral(R"({"success":true,"data":[]})");
            return true;
        }
        if (recurso == QLatin1String("roteirizacao") && partes.size() == 4 && partes.at(3) == QLatin1String("pedidos")
            && r.method == QLatin1String("GET")) {
            r.operation = QStringLiteral("itens-rota");
            resposta = QStringLiteral(R"({"success":true,"data":[]})");
            return true;
        }
        // Needed before the trip routes: they look at the number of segments and the later ones,
        // not at the resource. Without it a POST to an unknown resource with two segments would be
        // handled as a trip registration.
        if (partes.value(1) != QLatin1String("viagem")) {
            erro = QStringLiteral("Recurso não encontrado: %1").arg(r.path);
            status = 404;
            return false;
        }
        if (partes.size() == 3 && r.method == QLatin1String("GET")) {
            r.operation = QStringLiteral("busca-viagem");
            // Looked up by identifier, and the cancelled list is not consulted: a cancelled trip
            // is still found here with its id, unlike in the Trafegus lookup.
            const auto achada = viagensRavex.find(viagem);
            resposta = achada == viagensRavex.end() ? QStringLiteral(R"({"success":false,"message":"Viagem não encontrada"})")
                                                    : QStringLiteral(R"({"success":true,"data":%1})").arg(achada->second);
            return true;
        }
        if (partes.size() == 2 && r.method == QLatin1String("POST")) {
            r.operation = QStringLiteral("viagem");
            if (!corpo(kViagem))
                return false;
            // corpo has just put the body's identifier into r.route. It is copied because the
            // callback below needs it after this method has returned.
            const QString identificador = r.route;
            const sys::json::Value v = sys::json::parse(r.body);
            if (identificador.trimmed().isEmpty())
                return recusar(400, QStringLiteral("identificador: vazio"));
            if (!dataValida(v, "estimativaInicio") || !dataValida(v, "estimativaFim"))
                return false;
            // Refused only while the trip held under the identifier is not cancelled; after a
            // cancellation the identifier can be used again.
            if (const auto tida = viagensRavex.find(identificador);
                tida != viagensRavex.end() && !canceladasRavex.contains(tida->second))
                return recusar(409, QStringLiteral("Viagem %1 já cadastrada (Id %2)").arg(identificador, tida->second));
            // The id is a parameter because it comes from the answer that is really sent. A script
            // answering success with data 77 makes 77 the trip's id, and later deliveries must use
            // that one.
            registrarRavex = [this, identificador](const QString& id) { viagensRavex[identificador] = id; };
            resposta = QStringLiteral(R"({"success":true,"data":%1})").arg(novo());
            return true;
        }
        if (partes.size() == 5 && partes.at(3) == QLatin1String("entrega") && r.method == QLatin1String("GET")) {
            r.operation = QStringLiteral("busca-entrega");
            const QString ponto = QUrl::fromPercentEncoding(partes.at(4).toUtf8());
            const auto& entregas = entregasRavex[viagem];
            const auto achada = entregas.find(ponto);
            resposta = achada == entregas.end() ? QStringLiteral(R"({"success":false})")
                                                : QStringLiteral(R"({"success":true,"data":%1})").arg(achada->second);
            return true;
        }
        if (partes.size() == 4 && partes.at(3) == QLatin1String("entrega") && r.method == QLatin1String("POST")) {
            r.operation = QStringLiteral("entrega");
            // The body is judged before the trip, so a malformed delivery for an unknown trip gets
            // 400, not 404.
            if (!corpo(kEntrega) || !viagemAberta())
                return false;
            const QString ponto = sys::json::parse(r.body).find(QStringLiteral("pontoReferenciaId"))->text();
            // Held under the reference point, with no test for a repeat: a second delivery to the
            // same point of a trip replaces the first one's id, and the lookup above then gives
            // the newer.
            registrarRavex = [this, viagem, ponto](const QString& id) { entregasRavex[viagem][ponto] = id; };
            resposta = QStringLiteral(R"({"success":true,"data":%1})").arg(novo());
            return true;
        }
        if (partes.size() == 6 && partes.at(5) == QLatin1String("nota") && r.method == QLatin1String("POST")) {
            r.operation = QStringLiteral("nota");
            if (!corpo(kNota) || !viagemAberta() || !dataValida(sys::json::parse(r.body), "dataEmissaoCte"))
                return false;
            const sys::json::Value v = sys::json::parse(r.body);
            // The ids are joined into one key, so an invoice is unique within its delivery:
            // invoice 123 of series 1 in delivery 16 of trip 15 is "123/1" under "15/16", and the
            // same invoice may be registered in another delivery.
            const QString entrega = viagem + u'/' + QUrl::fromPercentEncoding(partes.at(4).toUtf8());
            const QString nota = v.find(QStringLiteral("numero"))->text() + u'/' + v.find(QStringLiteral("serie"))->text();
            if (const auto tida = notasRavex[entrega].find(nota); tida != notasRavex[entrega].end())
                return recusar(409, QStringLiteral("Nota %1 já cadastrada na entrega (Id %2)").arg(nota, tida->second));
            registrarRavex = [this, entrega, nota](const QString& id) { notasRavex[entrega][nota] = id; };
            resposta = QStringLiteral(R"({"success":true,"data":%1})").arg(novo());
            return true;
        }
        if (partes.size() == 8 && partes.at(7) == QLatin1String("item") && r.method == QLatin1String("POST")) {
            r.operation = QStringLiteral("item");
            if (!corpo(kItem) || !viagemAberta())
                return false;
            // One level deeper than the invoice's key: trip 15, delivery 16 and invoice 17 give
            // "15/16/17", under which an item's sequence may appear once. Only the trip is looked
            // up; the delivery and invoice ids are taken from the path as sent.
            const QString nota = viagem + u'/' + QUrl::fromPercentEncoding(partes.at(4).toUtf8()) + u'/'
                                 + QUrl::fromPercentEncoding(partes.at(6).toUtf8());
            const QString sequencia = sys::json::parse(r.body).find(QStringLiteral("sequencia"))->text();
            if (const auto tido = itensRavex[nota].find(sequencia); tido != itensRavex[nota].end())
                return recusar(409, QStringLiteral("Item %1 já cadastrado na nota (Id %2)").arg(sequencia, tido->second));
            registrarRavex = [this, nota, sequencia](const QString& id) { itensRavex[nota][sequencia] = id; };
            resposta = QStringLiteral(R"({"success":true,"data":%1})").arg(novo());
            return true;
        }
        if (partes.size() == 4 && partes.at(3) == QLatin1String("cancelar") && r.method == QLatin1String("PUT")) {
            r.operation = QStringLiteral("cancelar");
            sys::json::Value v;
            // The cancellation does not go through corpo: its body has no fixed form and its
            // content type is not tested. Only a numeric motivoId is required, and other members
            // are ignored.
            try {
                v = sys::json::parse(r.body);
            } catch (const sys::json::ParseError& e) {
                erro = e.message();
                status = 400;
                return false;
            }
            const sys::json::Value* motivo = v.isObject() ? v.find(QStringLiteral("motivoId")) : nullptr;
            if (!motivo || !motivo->isNumber()) {
                erro = QStringLiteral("motivoId: número esperado");
                status = 400;
                return false;
            }
            if (!viagemConhecida())
                return false;
            if (canceladasRavex.contains(viagem))
                return recusar(409, QStringLiteral("Viagem %1 já cancelada").arg(viagem));
            // kept with the service's own answer, or a lost one, as a Trafegus request's effect is
            efetivarTrafegus = [this, viagem] { canceladasRavex << viagem; };
            // The answer carries no id, and a callback in registrarRavex is run only with an id
            // read from the answer. That is why the cancellation waits in the other callback,
            // which runs without one.
            resposta = QStringLiteral(R"({"success":true,"data":null})");
            return true;
        }
        erro = QStringLiteral("Recurso não encontrado: %1 %2").arg(r.method, r.path);
        status = 404;
        return false;
    }

    void handle(const httplib::Request& req, httplib::Response& res)
    {
        // Taken before the latency is slept off, so the served time recorded with the request
        // includes it.
        const auto chegada = std::chrono::steady_clock::now();
        // Slept before the mutex is taken: requests that arrive together wait side by side, and
        // the setters are not held up meanwhile.
        if (const int ms = latenciaMs.load(); ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        MonitoringRequest r;
        r.method = QString::fromStdString(req.method);
        // The path as sent, each segment still encoded (an encoded "/" stays inside its segment).
        r.path = req.target.empty() ? QString::fromStdString(req.path) : QString::fromStdString(req.target).section(u'?', 0, 0);
        r.query = QString::fromStdString(req.target).section(u'?', 1);
        r.contentType = QString::fromStdString(req.get_header_value("Content-Type"));
        r.authorization = QString::fromStdString(req.get_header_value("Authorization"));
        r.body = QByteArray::fromStdString(req.body);
        const QStringList partes = r.path.split(u'/', Qt::SkipEmptyParts);

        // Held to the end, so choosing an answer, applying its effect and recording the request
        // are one step for other threads. It is a unique_lock because the stall has to release it
        // while waiting.
        std::unique_lock lock(mutex);
        // Stores a copy of r, so the operation and the route must be final when it is called. Each
        // way out of handle below this point calls it once.
        const auto record = [&](int status) {
            r.status = status;
            r.served = std::chrono::steady_clock::now() - chegada;
            requests.push_back(r);
        };
        // A refusal leaves before the scripts are looked up, so bad credentials or a malformed
        // body don't use up a scripted answer.
        const auto recusa = [&](int status, const QString& mensagem) {
            json(res, status, erro(mensagem));
            record(status);
        };
        const QString provedor = partes.value(0), operacao = partes.value(1);
        r.operation = operacao;
        QString padrao;
        int statusPadrao = 200;
        if (provedor == QLatin1String("pathfind") && operacao == QLatin1String("token") && partes.size() == 2) {
            if (r.method != QLatin1String("POST"))
                return recusa(405, QStringLiteral("Método não permitido"));
            sys::json::Value v;
            try {
                v = sys::json::parse(r.body);
            } catch (const sys::json::ParseError& e) {
                return recusa(400, e.message());
            }
            const auto texto = [&v](const char* nome) {
                const sys::json::Value* m = v.find(QLatin1String(nome));
                return m && m->isString() ? m->text() : QString();
            };
            if (texto("operationCode") != pathfind.operationCode || texto("userCode") != pathfind.userCode
                || texto("uuid") != pathfind.uuid)
                return recusa(401, QStringLiteral("Credenciais inválidas"));
            // The token is entered in the list here, before a script can replace the answer. A
            // token that appears only in a scripted body is not in the list, and requests that
            // carry it get 401.
            padrao = QStringLiteral("{\"token\":\"%1\"}").arg(emitir("pf"));
        } else if (provedor == QLatin1String("ravex") && operacao == QLatin1String("token") && partes.size() == 2) {
            // In a form body "+" stands for a space, which QUrlQuery leaves as it is, so it is
            // replaced before the fields are split. A real plus arrives as "%2B" and is decoded
            // afterwards: "a+b%2Bc" is read as "a b+c".
            const QUrlQuery campos(QString::fromUtf8(r.body).replace(u'+', u' '));
            const auto campo = [&campos](const char* nome) {
                return campos.queryItemValue(QLatin1String(nome), QUrl::FullyDecoded);
            };
            if (r.method != QLatin1String("POST") || !r.contentType.startsWith(QLatin1String("application/x-www-form-urlencoded")))
                return recusa(400, QStringLiteral("Pedido de token inválido"));
            if (campo("grant_type") != QLatin1String("password") || campo("username") != ravex.username
                || campo("password") != ravex.password)
                return recusa(401, QStringLiteral("invalid_grant"));
            padrao = QStringLiteral("{\"access_token\":\"%1\",\"token_type\":\"bearer\",\"expires_in\":3600}").arg(emitir("rx"));
        } else if (provedor == QLatin1String("ravex")) {
            if (!r.authorization.startsWith(QLatin1String("Bearer ")) || !tokens.contains(r.authorization.mid(7)))
                return recusa(401, QStringLiteral("Token inválido"));
            QString erroRavex;
            // A false return has set no callback, since the provider methods set theirs only once
            // the checks have passed. Leaving early here therefore can't carry an effect into the
            // next request.
            if (!ravexPedido(r, partes, padrao, statusPadrao, erroRavex)) {
                sys::json::Value v = sys::json::Value::object();
                v.insert(QStringLiteral("success"), sys::json::Value::boolean(false));
                v.insert(QStringLiteral("message"), sys::json::Value::string(erroRavex));
                json(res, statusPadrao, QString::fromUtf8(sys::json::write(v)));
                record(statusPadrao);
                return;
            }
        } else if (provedor == QLatin1String("pathfind")) {
            if (!r.authorization.startsWith(QLatin1String("Bearer ")) || !tokens.contains(r.authorization.mid(7)))
                return recusa(401, QStringLiteral("Token inválido"));
            const bool comRota = partes.size() == 3;
            r.route = comRota ? QUrl::fromPercentEncoding(partes.at(2).toUtf8()) : QString();
            if (operacao == QLatin1String("confirmar") && partes.size() == 2 && r.method == QLatin1String("POST")) {
                sys::json::Value v;
                try {
                    v = sys::json::parse(r.body);
                } catch (const sys::json::ParseError& e) {
                    return recusa(400, e.message());
                }
                if (!confirmacaoValida(v, r.route))
                    return recusa(400, QStringLiteral("Esperado: [{\"idRoute\": texto, \"pois\": [texto]}]"));
                // The routes count as confirmed at once, whatever answer a script then gives;
                // PathFind does not use the callbacks. r.route names only the first, so a script
                // for the confirmation is matched by that one.
                for (int i = 0; i < v.size(); ++i)
                    if (const sys::json::Value* id = v.at(i).find(QStringLiteral("idRoute")))
                        rotasConfirmadas << id->text();
                padrao = QStringLiteral("{\"message\":\"Carregamento confirmado\"}");
            } else if (operacao == QLatin1String("liberar") && comRota && r.method == QLatin1String("POST")) {
                // A route must have been confirmed through the service or by confirmPathFindRoute.
                // Being a 409, this refusal is still counted by count.
                if (!rotasConfirmadas.contains(r.route))
                    return recusa(409, QStringLiteral("Rota %1 não confirmada").arg(r.route));
                statusPadrao = 202;
                padrao = QStringLiteral("{\"message\":\"Liberação solicitada\"}");
            } else if (operacao == QLatin1String("consultar") && comRota && r.method == QLatin1String("GET")) {
                // Neither the status query nor the reversal below looks at the confirmed routes:
                // an unknown route gets the same answer, and a reverted one stays confirmed. A
                // sequence of states has to be scripted.
                padrao = QStringLiteral("{\"status\":\"DONE\"}");
            } else if (operacao == QLatin1String("reverter") && comRota && r.method == QLatin1String("POST")) {
                padrao = QStringLiteral("{\"status\":\"REVERTED\"}");
            } else {
                return recusa(404, QStringLiteral("Recurso não encontrado: %1 %2").arg(r.method, r.path));
            }
        } else if (provedor == QLatin1String("trafegus")) {
            r.appCode = QString::fromStdString(req.get_header_value("X-App-Trafegus"));
            // Skips the six characters of "Basic ". The prefix itself is tested in the next
            // condition, so a header of another scheme is refused whatever its remainder decodes
            // to.
            const QString basico = QString::fromLatin1(QByteArray::fromBase64(r.authorization.mid(6).toLatin1()));
            // An empty username refuses each request, so the service stays closed until
            // setTrafegus gives a login that has one.
            if (!r.authorization.startsWith(QLatin1String("Basic "))
                || basico != trafegus.username + u':' + trafegus.password || trafegus.username.isEmpty()) {
                r.operation = operacao;
                return recusa(401, trafegus.echoCredentials ? QStringLiteral("Credenciais recusadas: ") + basico
                                                            : QStringLiteral("Credenciais recusadas"));
            }
            if (r.appCode != trafegus.applicationCode)
                return recusa(403, QStringLiteral("Aplicação não autorizada"));
            QString erroTrafegus;
            // This provider's refusals carry an array of texts under "error", where PathFind's
            // carry one text.
            if (!trafegusPedido(r, partes, padrao, statusPadrao, erroTrafegus)) {
                sys::json::Value lista = sys::json::Value::array();
                lista.append(sys::json::Value::string(erroTrafegus));
                sys::json::Value v = sys::json::Value::object();
                v.insert(QStringLiteral("error"), std::move(lista));
                json(res, statusPadrao, QString::fromUtf8(sys::json::write(v)));
                record(statusPadrao);
                return;
            }
        } else {
            return recusa(404, QStringLiteral("Recurso não encontrado: %1").arg(r.path));
        }

        const std::pair<QString, QString> chave{r.operation, r.route};
        // The script for the exact route wins over the one with an empty route, which serves as
        // the operation's general script.
        auto script = scripts.find(chave);
        if (script == scripts.end())
            script = scripts.find({r.operation, QString()});
        // Counted under the key of the script found, so a general script moves on with each
        // request it answers, whatever the route. The old count is the index of this request's
        // answer, starting at 0.
        const int vez = calls[script == scripts.end() ? chave : script->first]++;
        // The last answer repeats once the list runs out: with two answers, the first request
        // takes index 0, the second 1 and the third min(2, 1) = 1. The test for an empty list must
        // come first, because size() - 1 would wrap round on an unsigned zero.
        const Answer answer = script == scripts.end() || script->second.empty()
                                  ? Answer::reply(statusPadrao, padrao)
                                  : script->second.at(std::min<size_t>(size_t(vez), script->second.size() - 1));
        // What a Trafegus request did is kept when the service's own answer goes, or is lost on the way.
        if (efetivarTrafegus) {
            // A scripted reply drops the effect even when it reports success. Only the service's
            // own answer, or one lost on the way, leaves the registration or the cancellation in
            // memory.
            if (script == scripts.end() || script->second.empty() || answer.kind != Answer::Kind::Reply)
                efetivarTrafegus();
            efetivarTrafegus = {};
        }
        if (registrarRavex) {
            // A lost answer (stalled, dropped) still keeps what the service did: its own answer's id.
            const bool perdida = answer.kind != Answer::Kind::Reply;
            const QString corpoFeito = perdida ? padrao : answer.body;
            // A reply with a status other than 200 stores nothing, even if its body says success.
            if (perdida || answer.status == 200) {
                try {
                    sys::json::Value v = sys::json::parse(corpoFeito.toUtf8());
                    // The members may stand at the top or inside a "result" object:
                    // {"result":{"success":true,"data":77}} stores 77 just as the flat form does.
                    // A scripted body that is not JSON stores nothing and is sent all the same.
                    const sys::json::Value* dentro = v.isObject() ? v.find(QStringLiteral("result")) : nullptr;
                    const sys::json::Value& a = dentro && dentro->isObject() ? *dentro : v;
                    const sys::json::Value* ok = a.isObject() ? a.find(QStringLiteral("success")) : nullptr;
                    const sys::json::Value* id = a.isObject() ? a.find(QStringLiteral("data")) : nullptr;
                    if (ok && ok->isBool() && ok->toBool() && id && !id->text().isEmpty())
                        registrarRavex(id->text());
                } catch (const sys::json::ParseError&) {
                }
            }
            // Cleared whether it ran or not; otherwise the next request of any provider would
            // store this one's record.
            registrarRavex = {};
        }
        switch (answer.kind) {
        case Answer::Kind::Reply: json(res, answer.status, answer.body); break;
        case Answer::Kind::Stall:
            // Recorded with status 0 before the wait, so requests() shows the stalled request
            // while the client is still waiting. The wait releases the mutex, so other requests
            // are served meanwhile, and it ends early when the listener is stopping.
            record(0);
            wake.wait_for(lock, stall, [this] { return stopping; });
            return;
        case Answer::Kind::Drop:
            record(0);
            res.status = 200;
            res.body.clear();
            // Announces 4096 bytes and then fails at the first call for data, so the client gets a
            // 200 with its headers and loses the connection before the body is complete.
            res.set_content_provider(4096, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        record(res.status);
    }
};

FakeTripMonitoring::FakeTripMonitoring(PathFindLogin pathfind, RavexLogin ravex, const TestCa* ca, int port)
    : d_(std::make_unique<State>())
{
    // The logins are set before listen, because requests may arrive as soon as the port is open
    // and the handler would read them. The port passed is the one to listen on; port() gives the
    // listener's own.
    d_->pathfind = std::move(pathfind);
    d_->ravex = std::move(ravex);
    d_->listen(ca, [this](const httplib::Request& req, httplib::Response& res) { d_->handle(req, res); },
               "trip-monitoring fake", port);
}

// Closed here, while the State is still whole, because the handler works on its maps and its
// mutex.
FakeTripMonitoring::~FakeTripMonitoring() { d_->close(); }

QString FakeTripMonitoring::address() const { return d_->address(); }

int FakeTripMonitoring::port() const { return d_->port; }

void FakeTripMonitoring::script(const QString& operation, const QString& route, const std::vector<Answer>& answers)
{
    std::lock_guard lock(d_->mutex);
    // Replaces the earlier script for the same key and starts it from the first answer; without
    // resetting the count, requests already made would skip answers. An empty route makes it the
    // operation's general script, and an empty list brings back the service's own answer.
    d_->scripts[{operation, route}] = answers;
    d_->calls[{operation, route}] = 0;
}

void FakeTripMonitoring::forgetTrafegusTrips()
{
    std::lock_guard lock(d_->mutex);
    // The shipments' links and the cancellations go, but the trip codes stay: updates by code
    // still work, a cancelled trip counts as open again, and new codes go on from the old count
    // instead of starting again at 9001.
    d_->viagensExternas.clear();
    d_->canceladas.clear();
}

void FakeTripMonitoring::setTrafegus(TrafegusLogin login)
{
    std::lock_guard lock(d_->mutex);
    d_->trafegus = std::move(login);
}

void FakeTripMonitoring::registerTrafegus(const QString& kind, const QString& key, const QString& code)
{
    std::lock_guard lock(d_->mutex);
    // Stores at once, without the checks or the callback of a request, and replaces a code already
    // held. The kind must be the path word, such as "veiculo", and the key must be in its decoded
    // form, since that is how lookups compare it.
    d_->cadastros[kind][key] = code;
}

// Takes no lock because the value is atomic. It applies to requests that arrive afterwards, and
// zero or less means no delay.
void FakeTripMonitoring::setLatency(std::chrono::milliseconds latency) { d_->latenciaMs = int(latency.count()); }

void FakeTripMonitoring::confirmPathFindRoute(const QString& route)
{
    std::lock_guard lock(d_->mutex);
    d_->rotasConfirmadas << route;
}

void FakeTripMonitoring::registerRavex(const QString& kind, const QString& key, const QString& id)
{
    std::lock_guard lock(d_->mutex);
    // Adds the prefix that the route planner's lookup expects, so callers pass "transportadora"
    // alone.
    d_->cadastros[QStringLiteral("ravex-") + kind][key] = id;
}

void FakeTripMonitoring::setStall(std::chrono::milliseconds duration)
{
    std::lock_guard lock(d_->mutex);
    // Applies to stalls that begin afterwards; one already waiting keeps the duration it started
    // with.
    d_->stall = duration;
}

std::vector<MonitoringRequest> FakeTripMonitoring::requests() const
{
    std::lock_guard lock(d_->mutex);
    // Returns a copy made under the mutex, in the order the requests were recorded, so the caller
    // can go through it while the listener goes on adding.
    return d_->requests;
}

int FakeTripMonitoring::count(const QString& operation) const
{
    std::lock_guard lock(d_->mutex);
    int n = 0;
    // Leaves out the requests answered 400, 401 or 404, scripted ones included. Other refusals
    // count, such as a 409 for a duplicate, and so do stalled and dropped requests, whose status
    // is 0: the client did send them.
    for (const MonitoringRequest& r : d_->requests)
        if (r.operation == operation && r.status != 401 && r.status != 400 && r.status != 404)
            ++n;
    return n;
}

QStringList FakeTripMonitoring::tokens() const
{
    std::lock_guard lock(d_->mutex);
    return d_->tokens;
}

} // namespace peers
