/*
 * Answers posted order documents with scripted replies while keeping a table of the orders taken.
 * State::handle checks path, method, credentials, document and order number in that sequence, then
 * refuses an order already held, and only after that picks the scripted answer. The setters and
 * the queries lock the same mutex as the handler, so a test can change scripts or look at orders
 * while requests arrive.
 */
#include "tests/peers/fake_safetrace_service.h"
#include "tests/peers/http_peer.h"
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <map>

namespace peers {

using Answer = FakeSafeTraceService::Answer;

namespace {

const char* const kPath = "/LeitorCarnesWS";

// The order number of a "pedido" document read in the charset given; empty when it is not one.
bool lerPedido(const QByteArray& body, const QByteArray& charset, QString& numeroPedido)
{
    // The charset passed here overrides the one in the XML declaration, so the Content-Type
    // decides how the bytes are read.
    xmlDocPtr doc = xmlReadMemory(body.constData(), int(body.size()), "pedido.xml",
                                  charset.isEmpty() ? "ISO-8859-1" : charset.constData(),
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return false;
    bool ok = false;
    xmlNodePtr root = xmlDocGetRootElement(doc);
    if (root && xmlStrEqual(root->name, BAD_CAST "pedido")) {
        ok = true;
        // Only direct children of the root are looked at, and the first match wins. Without one
        // the document is still valid and the number stays empty, which handle refuses with its
        // own message.
        for (xmlNodePtr c = root->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, BAD_CAST "numeroPedido")) {
                xmlChar* t = xmlNodeGetContent(c);
                // libxml2 returns text as UTF-8 whatever the document's charset was.
                numeroPedido = QString::fromUtf8(reinterpret_cast<const char*>(t));
                xmlFree(t);
                break;
            }
    }
    xmlFreeDoc(doc);
    return ok;
}

} // namespace

struct FakeSafeTraceService::State : HttpListener {
    QString user, password;
    std::map<QString, std::vector<Answer>> scripts;
    // Counts the requests that got as far as the script, per order; it is the index of the next
    // answer.
    std::map<QString, int> calls;
    std::map<QString, QByteArray> held;
    std::vector<SafeTraceRequest> requests;
    std::chrono::milliseconds stall{5000};

    static void text(httplib::Response& res, int status, const QString& body)
    {
        res.status = status;
        // The accented letters must go out as Latin-1 bytes to match the charset declared beside
        // them.
        res.set_content(body.toLatin1().toStdString(), "text/plain; charset=ISO-8859-1");
    }

    void handle(const httplib::Request& req, httplib::Response& res)
    {
        SafeTraceRequest r;
        r.method = QString::fromStdString(req.method);
        r.authorization = QString::fromStdString(req.get_header_value("Authorization"));
        r.contentType = QString::fromStdString(req.get_header_value("Content-Type"));
        r.body = QByteArray::fromStdString(req.body);

        // A unique_lock, because the stall below has to release the mutex while it waits.
        std::unique_lock lock(mutex);
        // Stores a copy of r as it is at the call, so a request refused before parsing is recorded
        // without an order number.
        const auto record = [&](int status) {
            r.status = status;
            requests.push_back(r);
        };
        if (req.path != kPath) {
            text(res, 404, QStringLiteral("FALHA: recurso não encontrado"));
            record(404);
            return;
        }
        if (r.method != QLatin1String("POST")) {
            res.set_header("Allow", "POST");
            text(res, 405, QStringLiteral("FALHA: método não permitido"));
            record(405);
            return;
        }
        // User "a" with password "b" gives "Basic YTpi"; the header must match exactly.
        const QByteArray esperado = "Basic " + (user + u':' + password).toUtf8().toBase64();
        if (r.authorization.toUtf8() != esperado) {
            res.set_header("WWW-Authenticate", "Basic realm=\"SafeTrace\"");
            text(res, 401, QStringLiteral("FALHA: usuário ou senha inválidos"));
            record(401);
            return;
        }
        QByteArray charset;
        const int i = r.contentType.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
        if (i >= 0)
            charset = r.contentType.mid(i + 8).section(u';', 0, 0).trimmed().toLatin1();
        if (!lerPedido(r.body, charset, r.numeroPedido)) {
            text(res, 400, QStringLiteral("FALHA: estrutura inválida"));
            record(400);
            return;
        }
        if (r.numeroPedido.trimmed().isEmpty()) {
            text(res, 400, QStringLiteral("FALHA: estrutura inválida: numeroPedido ausente"));
            record(400);
            return;
        }
        // Tested before the script, so a repeated order uses up no scripted answer.
        if (held.count(r.numeroPedido)) {
            text(res, 409, QStringLiteral("FALHA: pedido %1 já recebido").arg(r.numeroPedido));
            record(409);
            return;
        }
        // The index starts at 0 and is capped at the last answer: with a script of two, the fourth
        // call has vez 3 and gets answer 1. No script, or an empty one, means Ok.
        const int vez = calls[r.numeroPedido]++;
        const auto script = scripts.find(r.numeroPedido);
        const Answer answer = script == scripts.end() || script->second.empty()
                                  ? Answer::Ok
                                  : script->second.at(std::min<size_t>(size_t(vez), script->second.size() - 1));
        // The order is held before the answer is sent, so a client that retries after a stall, a
        // drop or a malformed reply gets 409. Falha holds nothing, and a retry moves on to the
        // next answer.
        if (answer != Answer::Falha)
            held[r.numeroPedido] = r.body;
        switch (answer) {
        case Answer::Ok: text(res, 200, QStringLiteral("OK")); break;
        case Answer::Malformed:
            res.status = 200;
            // The explicit length keeps the final NUL, at which a plain C string would end.
            res.set_content(std::string("\xff\xfe\0", 3), "text/plain");
            break;
        case Answer::Falha:
            text(res, 200, QStringLiteral("falha no processamento do pedido %1: lote de abate não cadastrado").arg(r.numeroPedido));
            break;
        case Answer::Stall:
            // Recorded before the wait, so a test can see the request while it is still stalled.
            // The wait releases the mutex and ends early when the listener stops.
            record(0);
            wake.wait_for(lock, stall, [this] { return stopping; });
            return;
        case Answer::Drop:
            record(0);
            res.status = 200;
            // Announces 4096 bytes and then provides none, so the client sees the headers and a
            // body cut short.
            res.set_content_provider(4096, "text/plain", [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        record(res.status);
    }
};

FakeSafeTraceService::FakeSafeTraceService(const QString& user, const QString& password, int port)
    : d_(std::make_unique<State>())
{
    // The credentials are in place before listen, after which the handler may read them.
    d_->user = user;
    d_->password = password;
    d_->listen(nullptr, [this](const httplib::Request& req, httplib::Response& res) { d_->handle(req, res); },
               "SafeTrace fake", port);
}

// The listener is closed before d_ is destroyed, because the handler works on State.
FakeSafeTraceService::~FakeSafeTraceService() { d_->close(); }

QString FakeSafeTraceService::address() const { return d_->address() + QLatin1String(kPath); }

int FakeSafeTraceService::port() const { return d_->port; }

void FakeSafeTraceService::setAnswers(const QString& numeroPedido, const std::vector<Answer>& answers)
{
    std::lock_guard lock(d_->mutex);
    d_->scripts[numeroPedido] = answers;
    // A new script starts again from its first answer.
    d_->calls[numeroPedido] = 0;
}

void FakeSafeTraceService::setStall(std::chrono::milliseconds duration)
{
    std::lock_guard lock(d_->mutex);
    d_->stall = duration;
}

bool FakeSafeTraceService::holds(const QString& numeroPedido) const
{
    std::lock_guard lock(d_->mutex);
    return d_->held.count(numeroPedido) > 0;
}

std::vector<QString> FakeSafeTraceService::held() const
{
    std::lock_guard lock(d_->mutex);
    std::vector<QString> r;
    for (const auto& [numero, corpo] : d_->held)
        r.push_back(numero);
    return r;
}

void FakeSafeTraceService::forget(const QString& numeroPedido)
{
    std::lock_guard lock(d_->mutex);
    // The script and its call count stay, so the next send of this order gets the answer after the
    // last one used.
    d_->held.erase(numeroPedido);
}

std::vector<SafeTraceRequest> FakeSafeTraceService::requests() const
{
    std::lock_guard lock(d_->mutex);
    return d_->requests;
}

void FakeSafeTraceService::clearRequests()
{
    std::lock_guard lock(d_->mutex);
    d_->requests.clear();
}

} // namespace peers
