#include "tests/peers/fake_trip_monitoring.h"
#include "platform/sys/json.h"
#include "tests/peers/http_peer.h"
#include <QStringList>
#include <QUrlQuery>
#include <map>

namespace peers {

using Answer = FakeTripMonitoring::Answer;

Answer Answer::reply(int status, const QString& body) { return Answer{Kind::Reply, status, body}; }
Answer Answer::stall() { return Answer{Kind::Stall, 0, {}}; }
Answer Answer::drop() { return Answer{Kind::Drop, 0, {}}; }

struct FakeTripMonitoring::State : HttpListener {
    PathFindLogin pathfind;
    RavexLogin ravex;
    std::map<std::pair<QString, QString>, std::vector<Answer>> scripts;
    std::map<std::pair<QString, QString>, int> calls;
    std::vector<MonitoringRequest> requests;
    QStringList tokens;
    std::chrono::milliseconds stall{15000};

    static void json(httplib::Response& res, int status, const QString& body)
    {
        res.status = status;
        res.set_content(body.toStdString(), "application/json; charset=utf-8");
    }
    static QString erro(const QString& mensagem)
    {
        sys::json::Value v = sys::json::Value::object();
        v.insert(QStringLiteral("error"), sys::json::Value::string(mensagem));
        return QString::fromUtf8(sys::json::write(v));
    }
    QString emitir(const char* prefixo)
    {
        const QString t = QStringLiteral("%1-%2").arg(QLatin1String(prefixo)).arg(tokens.size() + 1);
        tokens << t;
        return t;
    }
    // A confirmation body: an array of objects with a text idRoute and an array of text pois.
    static bool confirmacaoValida(const sys::json::Value& v, QString& rota)
    {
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

    void handle(const httplib::Request& req, httplib::Response& res)
    {
        MonitoringRequest r;
        r.method = QString::fromStdString(req.method);
        r.path = QString::fromStdString(req.path);
        r.contentType = QString::fromStdString(req.get_header_value("Content-Type"));
        r.authorization = QString::fromStdString(req.get_header_value("Authorization"));
        r.body = QByteArray::fromStdString(req.body);
        const QStringList partes = r.path.split(u'/', Qt::SkipEmptyParts);

        std::unique_lock lock(mutex);
        const auto record = [&](int status) {
            r.status = status;
            requests.push_back(r);
        };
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
            padrao = QStringLiteral("{\"token\":\"%1\"}").arg(emitir("pf"));
        } else if (provedor == QLatin1String("ravex") && operacao == QLatin1String("token") && partes.size() == 2) {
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
                padrao = QStringLiteral("{\"message\":\"Carregamento confirmado\"}");
            } else if (operacao == QLatin1String("liberar") && comRota && r.method == QLatin1String("POST")) {
                statusPadrao = 202;
                padrao = QStringLiteral("{\"message\":\"Liberação solicitada\"}");
            } else if (operacao == QLatin1String("consultar") && comRota && r.method == QLatin1String("GET")) {
                padrao = QStringLiteral("{\"status\":\"DONE\"}");
            } else if (operacao == QLatin1String("reverter") && comRota && r.method == QLatin1String("POST")) {
                padrao = QStringLiteral("{\"status\":\"REVERTED\"}");
            } else {
                return recusa(404, QStringLiteral("Recurso não encontrado: %1 %2").arg(r.method, r.path));
            }
        } else {
            return recusa(404, QStringLiteral("Recurso não encontrado: %1").arg(r.path));
        }

        const std::pair<QString, QString> chave{operacao, r.route};
        auto script = scripts.find(chave);
        if (script == scripts.end())
            script = scripts.find({operacao, QString()});
        const int vez = calls[script == scripts.end() ? chave : script->first]++;
        const Answer answer = script == scripts.end() || script->second.empty()
                                  ? Answer::reply(statusPadrao, padrao)
                                  : script->second.at(std::min<size_t>(size_t(vez), script->second.size() - 1));
        switch (answer.kind) {
        case Answer::Kind::Reply: json(res, answer.status, answer.body); break;
        case Answer::Kind::Stall:
            record(0);
            wake.wait_for(lock, stall, [this] { return stopping; });
            return;
        case Answer::Kind::Drop:
            record(0);
            res.status = 200;
            res.set_content_provider(4096, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        record(res.status);
    }
};

FakeTripMonitoring::FakeTripMonitoring(PathFindLogin pathfind, RavexLogin ravex, const TestCa* ca, int port)
    : d_(std::make_unique<State>())
{
    d_->pathfind = std::move(pathfind);
    d_->ravex = std::move(ravex);
    d_->listen(ca, [this](const httplib::Request& req, httplib::Response& res) { d_->handle(req, res); },
               "trip-monitoring fake", port);
}

FakeTripMonitoring::~FakeTripMonitoring() { d_->close(); }

QString FakeTripMonitoring::address() const { return d_->address(); }

int FakeTripMonitoring::port() const { return d_->port; }

void FakeTripMonitoring::script(const QString& operation, const QString& route, const std::vector<Answer>& answers)
{
    std::lock_guard lock(d_->mutex);
    d_->scripts[{operation, route}] = answers;
    d_->calls[{operation, route}] = 0;
}

void FakeTripMonitoring::setStall(std::chrono::milliseconds duration)
{
    std::lock_guard lock(d_->mutex);
    d_->stall = duration;
}

std::vector<MonitoringRequest> FakeTripMonitoring::requests() const
{
    std::lock_guard lock(d_->mutex);
    return d_->requests;
}

int FakeTripMonitoring::count(const QString& operation) const
{
    std::lock_guard lock(d_->mutex);
    int n = 0;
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
