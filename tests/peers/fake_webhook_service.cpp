/*
 * Turns each HTTP request into a recorded entry and an answer chosen from fixed checks, a script
 * and the set of documents already taken. A request meets the echo path first, then the path,
 * method, credential, content-type and JSON checks, and leaves at the first one that settles it.
 * What gets through takes its turn in the script before the duplicate check decides whether the
 * document is kept. Tests steer and inspect all this from their own threads, sharing the state
 * with the handler under one mutex. A path has to be added before its requests arrive, or they get
 * 404.
 */
#include "tests/peers/fake_webhook_service.h"
#include "platform/sys/json.h"
#include "tests/peers/http_peer.h"
#include <algorithm>
#include <map>
#include <QStringList>
#include <set>
#include <tuple>

namespace peers {

using Answer = FakeWebhookService::Answer;

// State shared by the serving threads and the test, guarded by the inherited mutex. The user and
// password are the exception: they are set before listening starts and not changed afterwards, so
// they need no lock.
struct FakeWebhookService::State : HttpListener {
    QString user, password;
    std::set<QString> paths;
    std::map<std::pair<QString, QString>, std::vector<Answer>> scripts;
    // Turns used per path and key, kept apart from `requests` so that clearing the record does not
    // rewind a script.
    std::map<std::pair<QString, QString>, int> calls;
    std::vector<WebhookRequest> requests;
    std::chrono::milliseconds stall{5000};
    std::set<std::tuple<QString, QString, QString, QString>> recebidos; // path, documento, operacao, id_integracao

    // What the endpoint refuses of a document, each a row: the status and message, or 0 when it takes it.
    std::pair<int, QString> recusa(const QString& path, const sys::json::Value& d) const
    {
        static const QStringList operacoes{QStringLiteral("insert"), QStringLiteral("update"), QStringLiteral("delete")};
        // Runs first because the checks below, and chaveDe, dereference find() without testing for
        // null.
        for (const char* membro : {"documento", "operacao", "id_integracao"})
            if (!d.find(QLatin1String(membro)))
                return {400, QStringLiteral("Membro obrigatório ausente: %1").arg(QLatin1String(membro))};
        if (!d.find(QStringLiteral("documento"))->isString() || d.find(QStringLiteral("documento"))->text().isEmpty())
            return {400, QStringLiteral("documento deve ser um texto")};
        if (!d.find(QStringLiteral("operacao"))->isString() || !operacoes.contains(d.find(QStringLiteral("operacao"))->text()))
            return {400, QStringLiteral("operacao deve ser insert, update ou delete")};
        if (!d.find(QStringLiteral("id_integracao"))->isNumber())
            return {400, QStringLiteral("id_integracao deve ser um número")};
        // The operation and the path are part of the key, so an insert and then an update of the
        // same document and id are both taken; only an exact repeat on the same path gives 409.
        if (recebidos.count(chaveDe(path, d)))
            return {409, QStringLiteral("Documento já recebido: %1 %2 %3")
                             .arg(d.find(QStringLiteral("documento"))->text(), d.find(QStringLiteral("operacao"))->text(),
                                  d.find(QStringLiteral("id_integracao"))->text())};
        return {0, {}};
    }
    // Needs all three members present, so call it only on a document that got past the
    // missing-member check of recusa. A GET query matches only if its parameters spell the same
    // texts.
    static std::tuple<QString, QString, QString, QString> chaveDe(const QString& path, const sys::json::Value& d)
    {
        return {path, d.find(QStringLiteral("documento"))->text(), d.find(QStringLiteral("operacao"))->text(),
                d.find(QStringLiteral("id_integracao"))->text()};
    }

    // The name of the message member varies: the plain Ok answer passes "mensagem", while refusals
    // and the replies to a GET keep the default "message".
    static void json(httplib::Response& res, int status, const QString& situacao, const QString& mensagem,
                     const char* chaveMensagem = "message")
    {
        sys::json::Value v = sys::json::Value::object();
        v.insert(QStringLiteral("status"), sys::json::Value::string(situacao));
        v.insert(QString::fromLatin1(chaveMensagem), sys::json::Value::string(mensagem));
        res.status = status;
        res.set_content(sys::json::write(v).toStdString(), "application/json; charset=utf-8");
    }

    bool authorised(const QString& header) const
    {
        if (!header.startsWith(QLatin1String("Basic ")))
            return false;
        // Drops the six characters of "Basic " and compares the whole pair instead of splitting at
        // a colon, so a password holding one still matches: user "ana" with "a:b" must decode to
        // "ana:a:b".
        const QByteArray decoded = QByteArray::fromBase64(header.mid(6).toLatin1());
        return decoded == (user + u':' + password).toUtf8();
    }

    void handle(const httplib::Request& req, httplib::Response& res)
    {
        WebhookRequest r;
        r.method = QString::fromStdString(req.method);
        r.path = QString::fromStdString(req.path);
        r.contentType = QString::fromStdString(req.get_header_value("Content-Type"));
        r.authorization = QString::fromStdString(req.get_header_value("Authorization"));
        r.body = QByteArray::fromStdString(req.body);

        // A unique_lock rather than a lock_guard, because the Stall answer has to release the
        // mutex while it waits. The request was copied into `r` beforehand, outside the lock.
        std::unique_lock lock(mutex);
        // Each way out of the handler calls this once, with the mutex held. It stores a copy of
        // `r`, so `chave` is empty in the entries of requests that leave before the body is
        // parsed.
        const auto record = [&](int status) {
            r.status = status;
            requests.push_back(r);
        };
        // Tested before the configured paths, so the echo works without addPath and takes no turn
        // in a script.
        if (r.path == QLatin1String(kEcoPath)) {
            res.status = 200;
            res.set_header("X-Metodo", req.method);
            res.set_header("X-Authorization", req.get_header_value("Authorization"));
            res.set_content(req.body, "application/octet-stream");
            record(200);
            return;
        }
        if (!paths.count(r.path)) {
            json(res, 404, QStringLiteral("Erro"), QStringLiteral("Recurso não encontrado: %1").arg(r.path));
            record(404);
            return;
        }
        // A query leaves here without touching `calls` or `chave`, so asking about a document
        // neither advances its script nor raises its callCount.
        if (r.method == QLatin1String("GET") && authorised(r.authorization)) {
            // Asks whether a document was received: ?documento=…&operacao=…&id_integracao=…
            const std::tuple<QString, QString, QString, QString> pergunta{
                r.path, QString::fromStdString(req.get_param_value("documento")),
                QString::fromStdString(req.get_param_value("operacao")),
                QString::fromStdString(req.get_param_value("id_integracao"))};
            if (recebidos.count(pergunta))
                json(res, 200, QStringLiteral("OK"), QStringLiteral("Documento recebido"));
            else
                json(res, 404, QStringLiteral("Erro"), QStringLiteral("Documento não recebido"));
            record(res.status);
            return;
        }
        if (r.method != QLatin1String("POST") && r.method != QLatin1String("PUT") && r.method != QLatin1String("DELETE")) {
            res.set_header("Allow", "GET, POST, PUT, DELETE");
            json(res, 405, QStringLiteral("Erro"), QStringLiteral("Método não permitido"));
            record(405);
            return;
        }
        if (!authorised(r.authorization)) {
            res.set_header("WWW-Authenticate", "Basic realm=\"webhooks\", charset=\"UTF-8\"");
            json(res, 401, QStringLiteral("Erro"), QStringLiteral("Credenciais inválidas"));
            record(401);
            return;
        }
        // Compares only the media type: "Application/JSON; charset=utf-8" is cut at the semicolon
        // and lowered to "application/json", which passes.
        if (r.contentType.section(u';', 0, 0).trimmed().toLower() != QLatin1String("application/json")) {
            json(res, 415, QStringLiteral("Erro"), QStringLiteral("Tipo de conteúdo não suportado: %1").arg(r.contentType));
            record(415);
            return;
        }
        sys::json::Value documento;
        try {
            documento = sys::json::parse(r.body);
        } catch (const sys::json::ParseError& e) {
            json(res, 400, QStringLiteral("Erro"), e.message());
            record(400);
            return;
        }
        if (!documento.isObject()) {
            json(res, 400, QStringLiteral("Erro"), QStringLiteral("O documento deve ser um objeto JSON"));
            record(400);
            return;
        }
        // Set before the members are validated, so a document that is refused later is still
        // recorded and counted under its key.
        if (const sys::json::Value* id = documento.find(QStringLiteral("id_integracao")))
            r.chave = id->text();

        const std::pair<QString, QString> chave{r.path, r.chave};
        // The turn is used up even if the document is then refused with 400 or 409; requests
        // stopped by the earlier checks use none. It is counted under the document's own key even
        // when the empty-key script answers, so each key walks that shared script from its start.
        const int vez = calls[chave]++;
        auto script = scripts.find(chave);
        if (script == scripts.end())
            script = scripts.find({r.path, QString()});
        // With three scripted answers, turns 0, 1, 2 and 3 pick indexes 0, 1, 2 and 2. The empty()
        // test must come first: size() - 1 would wrap around on an empty list and at() would
        // throw.
        const Answer answer = script == scripts.end() || script->second.empty()
                                  ? Answer::Ok
                                  : script->second.at(std::min<size_t>(size_t(vez), script->second.size() - 1));
        // An answer that takes the document (a lost one too) first passes the endpoint's refusals.
        if (answer == Answer::Ok || answer == Answer::NoStatus || answer == Answer::Stall || answer == Answer::Drop
            || answer == Answer::Malformed) {
            if (const auto [status, mensagem] = recusa(r.path, documento); status) {
                json(res, status, QStringLiteral("Erro"), mensagem);
                record(status);
                return;
            }
            // Kept before the answer goes out, so a client that saw a stall, a drop or cut JSON
            // and sends the document again gets 409, as if only the reply had been lost.
            recebidos.insert(chaveDe(r.path, documento));
        }
        switch (answer) {
        case Answer::Malformed:
            res.status = 200;
            res.set_content("{\"status\":\"OK\",\"mensagem\":", "application/json");
            break;
        case Answer::Ok: json(res, 200, QStringLiteral("OK"), QStringLiteral("Documento recebido"), "mensagem"); break;
        case Answer::Erro:
            json(res, 200, QStringLiteral("ERRO"), QStringLiteral("Documento recusado: %1").arg(r.chave));
            break;
        case Answer::Forbidden: res.status = 403; break;
        case Answer::ForbiddenText: res.status = 403; res.set_content("Usuário sem acesso ao recurso", "text/plain; charset=utf-8"); break;
        case Answer::ServerError: res.status = 500; break;
        case Answer::NoStatus:
            res.status = 200;
            res.set_content("{\"message\":\"recebido\"}", "application/json");
            break;
        case Answer::EchoCredentials:
            res.status = 500;
            res.set_content(QStringLiteral("Falha ao autenticar %1 com a senha %2 (Authorization: %3)")
                                .arg(user, password, r.authorization)
                                .toStdString(),
                            "text/plain; charset=utf-8");
            break;
        case Answer::Stall:
            // Recorded before the wait, since wait_for releases the mutex: the test can already
            // see the stalled request, and other requests are served meanwhile. Closing the
            // listener ends the wait early through `stopping`.
            record(0);
            wake.wait_for(lock, stall, [this] { return stopping; });
            return;
        case Answer::Drop:
            record(0);
            res.status = 200;
            res.body.clear();
            // Announces 4096 bytes and then has the provider fail at once, so the client gets the
            // headers but not the promised body.
            res.set_content_provider(4096, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        record(res.status);
    }
};

FakeWebhookService::FakeWebhookService(const QString& user, const QString& password, const TestCa* ca, int port)
    : d_(std::make_unique<State>())
{
    // Credentials go in before listen(), because a request may be handled as soon as the serving
    // thread runs.
    d_->user = user;
    d_->password = password;
    d_->listen(ca, [this](const httplib::Request& req, httplib::Response& res) { d_->handle(req, res); },
               "webhook fake", port);
}

// Joins the serving thread while State still exists, as its handler works on d_.
FakeWebhookService::~FakeWebhookService() { d_->close(); }

QString FakeWebhookService::address() const { return d_->address(); }

int FakeWebhookService::port() const { return d_->port; }

void FakeWebhookService::addPath(const QString& path)
{
    std::lock_guard lock(d_->mutex);
    d_->paths.insert(path);
}

void FakeWebhookService::setAnswers(const QString& path, const QString& chave, const std::vector<Answer>& answers)
{
    std::lock_guard lock(d_->mutex);
    d_->scripts[{path, chave}] = answers;
    // Restarts the script for this path and key, so the next call gets the first of the new
    // answers wherever the old script stood.
    d_->calls[{path, chave}] = 0;
}

void FakeWebhookService::setStall(std::chrono::milliseconds duration)
{
    std::lock_guard lock(d_->mutex);
    d_->stall = duration;
}

// Returns a copy made under the lock, so the caller can go through it while further requests
// arrive.
std::vector<WebhookRequest> FakeWebhookService::requests() const
{
    std::lock_guard lock(d_->mutex);
    return d_->requests;
}

// Counts recorded requests, whatever their status, so refused and unanswered documents are
// included. It starts again from zero after clearRequests().
int FakeWebhookService::callCount(const QString& path, const QString& chave) const
{
    std::lock_guard lock(d_->mutex);
    int count = 0;
    for (const WebhookRequest& r : d_->requests)
        if (r.path == path && r.chave == chave)
            ++count;
    return count;
}

int FakeWebhookService::received(const QString& path) const
{
    std::lock_guard lock(d_->mutex);
    return int(std::count_if(d_->recebidos.begin(), d_->recebidos.end(),
                             [&](const auto& k) { return std::get<0>(k) == path; }));
}

// Drops only the held documents: one sent again is taken instead of getting 409, while scripts,
// their turns and the recorded requests stay as they are.
void FakeWebhookService::forget()
{
    std::lock_guard lock(d_->mutex);
    d_->recebidos.clear();
}

// Script turns and held documents are untouched, so a script goes on from where it was.
void FakeWebhookService::clearRequests()
{
    std::lock_guard lock(d_->mutex);
    d_->requests.clear();
}

} // namespace peers
