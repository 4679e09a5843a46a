/*
 * Runs an HTTP checkout service inside the test process: it issues bearer tokens, stores payment
 * links and orders, and applies captures and voids to them. The listener passes each request to
 * handle(), which serves the token path first, then demands a live token, then splits the path
 * into segments and picks the link or the order branch. Tests prepare links, orders and scripted
 * answers through the public methods and read the request log afterwards. Both sides share one
 * State, guarded by its mutex. A scripted order can carry out an operation and still lose or
 * garble the answer.
 */
#include "tests/peers/fake_checkout_service.h"
#include "platform/sys/json.h"
#include "tests/peers/http_peer.h"
#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>
#include <map>
#include <optional>

namespace peers {

using sys::json::Value;
using Special = FakeCheckoutService::Special;

namespace {

Value texto(const QString& s) { return Value::string(s); }

// The + needs at least one digit, so an empty string fails, as do "-5" and "1.50".
bool digitos(const QString& s)
{
    static const QRegularExpression so(QStringLiteral("^[0-9]+$"));
    return so.match(s).hasMatch();
}

// The offset is in seconds and may be negative: agoraIso(-3600) is one hour ago, in UTC.
QString agoraIso(qint64 deslocamento = 0)
{
    return QDateTime::currentDateTimeUtc().addSecs(deslocamento).toString(Qt::ISODateWithMs);
}

} // namespace

struct FakeCheckoutService::State : HttpListener {
    QString clientId, clientSecret;
    // In seconds. The token answer reports the same number that sets the lapse time, so the client
    // and bearerOk work from one value.
    int expiresIn = 1200;
    std::map<QString, QDateTime> tokens; // issued token → lapses at (UTC)
    // The price stands apart from the body because addLink and setLinkSpecial make links that have
    // no body.
    struct Link {
        QString price;
        Value body;
        Special special = Special::None;
    };
    // Keyed by link id, in its decoded form, as segmentos yields it.
    std::map<QString, Link> links;
    std::map<QString, Order> orders;
    std::vector<CheckoutRequest> requests;
    // The longest a stalled request waits; especial ends the wait sooner once the listener is
    // stopping.
    std::chrono::milliseconds stall{5000};

    static void json(httplib::Response& res, int status, const Value& v)
    {
        res.status = status;
        res.set_content(sys::json::write(v).toStdString(), "application/json; charset=utf-8");
    }
    // The body repeats the HTTP status as its code, so a 404 carries "code": 404 beside the
    // message.
    static void erro(httplib::Response& res, int status, const QString& mensagem)
    {
        Value v = Value::object();
        v.insert(QStringLiteral("code"), Value::number(qint64(status)));
        v.insert(QStringLiteral("message"), texto(mensagem));
        json(res, status, v);
    }

    // Decodes the header and compares it whole with "id:secret", so nothing has to be split at the
    // colon. For id "a" and secret "b" the header must be "Basic YTpi".
    bool basicOk(const QString& header) const
    {
        if (!header.startsWith(QLatin1String("Basic ")))
            return false;
        return QByteArray::fromBase64(header.mid(6).toLatin1()) == (clientId + u':' + clientSecret).toUtf8();
    }
    // The caller must hold the mutex, as tokens is read here. The comparison is strict: a token
    // issued with a lifetime of 0 seconds has lapsed by the time it is first used.
    bool bearerOk(const QString& header) const
    {
        if (!header.startsWith(QLatin1String("Bearer ")))
            return false;
        const auto it = tokens.find(header.mid(7));
        return it != tokens.end() && QDateTime::currentDateTimeUtc() < it->second;
    }

    // The link members and their types, as the service takes them.
    static QString corpoInvalido(const Value& v)
    {
        // The checks run from shape to content, and the first one that fails gives the message.
        if (!v.isObject())
            return QStringLiteral("body must be an object");
        // This loop must stay ahead of the checks on Type, price, weight, name and description:
        // they dereference find() without testing it, relying on the member being present and a
        // string.
        for (const char* nome : {"Type", "name", "description", "price", "weight", "SoftDescriptor"}) {
            const Value* m = v.find(QLatin1String(nome));
            if (!m || !m->isString())
                return QStringLiteral("%1 must be a string").arg(QLatin1String(nome));
        }
        if (v.find(QStringLiteral("Type"))->text() != QLatin1String("Asset"))
            return QStringLiteral("Type must be Asset");
        for (const char* nome : {"price", "weight"})
            if (!digitos(v.find(QLatin1String(nome))->text()))
                return QStringLiteral("%1 must be digits").arg(QLatin1String(nome));
        // Optional, but when present it must be the text "true" or "false"; a JSON boolean is
        // refused.
        if (const Value* s = v.find(QStringLiteral("showDescription"));
            s && (!s->isString() || (s->text() != QLatin1String("true") && s->text() != QLatin1String("false"))))
            return QStringLiteral("showDescription must be \"true\" or \"false\"");
        // Required, unlike showDescription. The type inside may be any string.
        const Value* frete = v.find(QStringLiteral("shipping"));
        if (!frete || !frete->isObject() || !frete->find(QStringLiteral("type"))
            || !frete->find(QStringLiteral("type"))->isString())
            return QStringLiteral("shipping.type must be a string");
        // The limits are inclusive: a name of 128 UTF-16 units passes, one of 129 does not.
        if (v.find(QStringLiteral("name"))->text().size() > 128 || v.find(QStringLiteral("description"))->text().size() > 512)
            return QStringLiteral("name or description too long");
        return {};
    }

    // The link body of a request, or none after answering 400.
    static std::optional<Value> corpoDoLink(const QByteArray& corpo, httplib::Response& res)
    {
        Value v;
        // Text that does not parse becomes a 400 with the parser's own message, so the exception
        // does not leave the handler.
        try {
            v = sys::json::parse(corpo);
        } catch (const sys::json::ParseError& e) {
            erro(res, 400, e.message());
            return std::nullopt;
        }
        if (const QString invalido = corpoInvalido(v); !invalido.isEmpty()) {
            erro(res, 400, invalido);
            return std::nullopt;
        }
        return v;
    }

    Value respostaLink(const QString& id, const Link& l) const
    {
        Value v = Value::object();
        v.insert(QStringLiteral("id"), texto(id));
        v.insert(QStringLiteral("shortUrl"), texto(QStringLiteral("https://checkout.demo/l/") + id));
        v.insert(QStringLiteral("type"), texto(QStringLiteral("Asset")));
        // A link registered by addLink has no object as its body, so isObject() is asked before
        // find() and the name is left out.
        if (const Value* n = l.body.isObject() ? l.body.find(QStringLiteral("name")) : nullptr)
            v.insert(QStringLiteral("name"), *n);
        // The price is empty for a link that setLinkSpecial created by itself; it is then answered
        // as 0.
        v.insert(QStringLiteral("price"), Value::number(l.price.isEmpty() ? QStringLiteral("0") : l.price));
        return v;
    }

    // Scans all orders for those that point to this link. They come out in the map's order, sorted
    // by order number, and a link without orders gets an empty array.
    Value pagamentosLink(const QString& id) const
    {
        Value pedidos = Value::array();
        for (const auto& [numero, o] : orders) {
            if (o.linkId != id)
                continue;
            Value pagamento = Value::object();
            pagamento.insert(QStringLiteral("$id"), texto(QStringLiteral("3")));
            // Price and instalments are sent as text here, whereas respostaPedido sends them as
            // JSON numbers; a client has to read both forms.
            pagamento.insert(QStringLiteral("price"), texto(o.unitPrice));
            pagamento.insert(QStringLiteral("numberOfPayments"), texto(QStringLiteral("1")));
            // Dates are reckoned from the moment of the answer, so two look-ups of the same order
            // give different ones.
            pagamento.insert(QStringLiteral("createdDate"), texto(agoraIso(-3600)));
            pagamento.insert(QStringLiteral("status"), texto(o.statusWord));
            Value pedido = Value::object();
            pedido.insert(QStringLiteral("$id"), texto(QStringLiteral("2")));
            pedido.insert(QStringLiteral("orderNumber"), texto(numero));
            pedido.insert(QStringLiteral("createdDate"), texto(agoraIso(-3600)));
            pedido.insert(QStringLiteral("payment"), pagamento);
            pedidos.append(pedido);
        }
        Value v = Value::object();
        v.insert(QStringLiteral("$id"), texto(QStringLiteral("1")));
        v.insert(QStringLiteral("productId"), texto(id));
        v.insert(QStringLiteral("createdDate"), texto(agoraIso(-7200)));
        v.insert(QStringLiteral("orders"), pedidos);
        return v;
    }

    // Shows the order as it stands now: after a capture or a void the status word is the one
    // handle() stored.
    Value respostaPedido(const Order& o) const
    {
        Value item = Value::object();
        item.insert(QStringLiteral("name"), texto(QStringLiteral("Pedido")));
        item.insert(QStringLiteral("unitPrice"), Value::number(o.unitPrice));
        item.insert(QStringLiteral("quantity"), Value::number(qint64(1)));
        Value itens = Value::array();
        itens.append(item);
        Value carrinho = Value::object();
        carrinho.insert(QStringLiteral("items"), itens);
        Value pagamento = Value::object();
        pagamento.insert(QStringLiteral("status"), texto(o.statusWord));
        pagamento.insert(QStringLiteral("createdDate"), texto(agoraIso(-3600)));
        pagamento.insert(QStringLiteral("finishedDate"), texto(agoraIso()));
        pagamento.insert(QStringLiteral("brand"), texto(o.brand));
        pagamento.insert(QStringLiteral("authorizationCode"), texto(o.authorizationCode));
        pagamento.insert(QStringLiteral("numberOfPayments"), Value::number(qint64(1)));
        Value v = Value::object();
        v.insert(QStringLiteral("merchantId"), texto(QStringLiteral("00000000-0000-0000-0000-000000000450")));
        v.insert(QStringLiteral("orderNumber"), texto(o.orderNumber));
        v.insert(QStringLiteral("cart"), carrinho);
        v.insert(QStringLiteral("payment"), pagamento);
        return v;
    }

    // What the service refuses of a capture or a void, each a row: empty when it takes it.
    static QString recusaTransacao(const Order& o, bool captura, const QString& quantia)
    {
        // Upper case is for comparing only; the refusal quotes the word as the order holds it.
        const QString situacao = o.statusWord.toUpper();
        static const QStringList finalizadas = {QStringLiteral("CANCELED"), QStringLiteral("CANCELADO"),
                                                QStringLiteral("VOIDED"),   QStringLiteral("ANULADO"),
                                                QStringLiteral("DENIED"),   QStringLiteral("NEGADO"),
                                                QStringLiteral("EXPIRED"),  QStringLiteral("EXPIRADO"),
                                                QStringLiteral("CHARGEBACK")};
        // The first row that applies gives the message, so their order matters. An order voided
        // here has both the flag and the word VOIDED, and is refused as "already voided" by the
        // first row. The row on capturedAmount looks only at captures, so a captured order can
        // still be voided. With a unit price of 1000, an amount of 1000 passes and 1001 is
        // refused.
        const struct {
            bool recusa;
            QString texto;
        } linhas[] = {
            {o.voided, QStringLiteral("Transaction already voided")},
            {finalizadas.contains(situacao), QStringLiteral("Transaction is %1").arg(o.statusWord)},
            {captura && !o.capturedAmount.isEmpty(), QStringLiteral("Transaction already captured")},
            {captura && (situacao == QLatin1String("PENDING") || situacao == QLatin1String("PENDENTE")),
             QStringLiteral("Transaction not authorized")},
            {quantia.toLongLong() > o.unitPrice.toLongLong(), QStringLiteral("Amount above the authorized amount")},
        };
        for (const auto& l : linhas)
            if (l.recusa)
                return l.texto;
        return {};
    }

    // Answers a scripted special; true when it did.
    bool especial(Special s, httplib::Response& res, std::unique_lock<std::mutex>& lock, CheckoutRequest& r)
    {
        // The caller holds the mutex through lock. When this returns true the request is already
        // recorded, so the caller must return without calling fim().
        switch (s) {
        case Special::None: return false;
        // Status only, with no JSON body for the client to parse.
        case Special::NotFoundEmpty: res.status = 404; break;
        case Special::ServerError: erro(res, 500, QStringLiteral("Internal server error")); break;
        case Special::EchoAuthorization:
            erro(res, 500, QStringLiteral("Falha com a credencial %1").arg(r.authorization));
            break;
        // Not answered here: the order branch applies these two after the operation. On a link
        // they have no effect.
        case Special::DropAnswer:
        case Special::Malformed: return false;
        case Special::Stall:
            // Recorded with status 0 before the wait. Waiting releases the mutex, so a test can
            // see the request in the log while it is still stalled, and other requests go on being
            // served.
            r.status = 0;
            requests.push_back(r);
            wake.wait_for(lock, stall, [this] { return stopping; });
            return true;
        }
        r.status = res.status;
        requests.push_back(r);
        return true;
    }

    // Each path through here records the request once: through fim(), through especial(), or in
    // responder() for a dropped answer. A new branch must do the same.
    void handle(const httplib::Request& req, httplib::Response& res)
    {
        CheckoutRequest r;
        r.method = QString::fromStdString(req.method);
        const QString alvo = QString::fromStdString(req.target);
        // The path stays percent-encoded; decoding it here would turn "%2F" into a separator
        // before the segments are split.
        r.path = alvo.section(u'?', 0, 0);
        // Takes everything after the first question mark, later ones included.
        r.query = alvo.contains(u'?') ? alvo.section(u'?', 1) : QString();
        r.authorization = QString::fromStdString(req.get_header_value("Authorization"));
        r.contentType = QString::fromStdString(req.get_header_value("Content-Type"));
        r.body = QByteArray::fromStdString(req.body);

        // Held to the end of the request, except during a stall. A check and the change that
        // follows it are therefore one step for concurrent requests.
        std::unique_lock lock(mutex);
        // Copies the status from res, so it must run after the answer has been written.
        const auto fim = [&] {
            r.status = res.status;
            requests.push_back(r);
        };

        // Comes before the bearer check because this path takes Basic credentials: a client has no
        // token yet.
        if (r.path == QLatin1String(kTokenPath)) {
            if (r.method != QLatin1String("POST")) {
                erro(res, 405, QStringLiteral("Method not allowed"));
            } else if (!basicOk(r.authorization)) {
                res.set_header("WWW-Authenticate", "Basic realm=\"checkout\"");
                erro(res, 401, QStringLiteral("Invalid client credentials"));
            } else {
                const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces).remove(u'-');
                // The lapse time is fixed at issue, so a later setExpiresIn does not touch tokens
                // already given out.
                tokens[token] = QDateTime::currentDateTimeUtc().addSecs(expiresIn);
                Value v = Value::object();
                v.insert(QStringLiteral("access_token"), texto(token));
                v.insert(QStringLiteral("token_type"), texto(QStringLiteral("Bearer")));
                v.insert(QStringLiteral("expires_in"), Value::number(qint64(expiresIn)));
                json(res, 201, v);
            }
            return fim();
        }
        // Applies to unknown paths too: without a valid token they get 401, not 404.
        if (!bearerOk(r.authorization)) {
            res.set_header("WWW-Authenticate", "Bearer realm=\"checkout\", error=\"invalid_token\"");
            erro(res, 401, QStringLiteral("Invalid or expired token"));
            return fim();
        }

        // Segments after the base path, each decoded on its own ("%2F" stays inside its segment).
        const auto segmentos = [&](const char* base) -> std::optional<QStringList> {
            // Gives an empty list for the base path itself and none for a path outside it. With
            // base "/x", "/x/a%2Fb/payments" yields "a/b" and "payments", while "/xy" does not
            // match because the slash is part of the test.
            const QString b = QLatin1String(base);
            if (r.path == b)
                return QStringList();
            if (!r.path.startsWith(b + u'/'))
                return std::nullopt;
            QStringList partes = r.path.mid(b.size() + 1).split(u'/');
            for (QString& p : partes)
                p = QUrl::fromPercentEncoding(p.toUtf8());
            return partes;
        };

        if (const auto s = segmentos(kLinkPath)) {
            if (s->isEmpty()) {
                if (r.method != QLatin1String("POST")) {
                    erro(res, 405, QStringLiteral("Method not allowed"));
                    return fim();
                }
                const std::optional<Value> corpo = corpoDoLink(r.body, res);
                if (!corpo)
                    return fim();
                const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                // corpoDoLink has already checked that the price is present and a string, so it is
                // read without a test.
                links[id] = {corpo->find(QStringLiteral("price"))->text(), *corpo, Special::None};
                json(res, 201, respostaLink(id, links[id]));
                return fim();
            }
            const auto link = links.find(s->at(0));
            // The look-up is tested first. Beyond the id, only the single segment "payments" is
            // known.
            if (link == links.end() || s->size() > 2 || (s->size() == 2 && s->at(1) != QLatin1String("payments"))) {
                erro(res, 404, QStringLiteral("Link not found"));
                return fim();
            }
            // Runs before the method is looked at, so a scripted link gives its answer to GET, PUT
            // and DELETE alike.
            if (especial(link->second.special, res, lock, r))
                return;
            if (s->size() == 2) {
                if (r.method != QLatin1String("GET"))
                    erro(res, 405, QStringLiteral("Method not allowed"));
                else
                    json(res, 200, pagamentosLink(link->first));
                return fim();
            }
            if (r.method == QLatin1String("GET")) {
                json(res, 200, respostaLink(link->first, link->second));
            } else if (r.method == QLatin1String("DELETE")) {
                // The erase invalidates the iterator, so nothing after it may use link. Orders
                // that refer to the id stay.
                links.erase(link);
                res.status = 204;
            } else if (r.method == QLatin1String("PUT")) {
                // Validated before anything is assigned: a refused body leaves the stored link as
                // it was.
                const std::optional<Value> corpo = corpoDoLink(r.body, res);
                if (!corpo)
                    return fim();
                link->second.body = *corpo;
                link->second.price = corpo->find(QStringLiteral("price"))->text();
                json(res, 200, respostaLink(link->first, link->second));
            } else {
                erro(res, 405, QStringLiteral("Method not allowed"));
            }
            return fim();
        }

        // The bare base path gives an empty list and falls through to the final 404.
        if (const auto s = segmentos(kOrderPath); s && !s->isEmpty()) {
            const auto ordem = orders.find(s->at(0));
            if (ordem == orders.end() || s->size() > 2) {
                erro(res, 404, QStringLiteral("Order not found"));
                return fim();
            }
            const Special depois = ordem->second.special;
            // These two are held back until the operation has run; the others answer at once and
            // leave the order unchanged.
            if (depois != Special::DropAnswer && depois != Special::Malformed && especial(depois, res, lock, r))
                return;
            // What the operation did is kept; the scripted answer then replaces what it said.
            const auto responder = [&] {
                // A 200 whose JSON breaks off in the middle, so the client sees success in the
                // status but cannot read the result.
                if (depois == Special::Malformed) {
                    res.status = 200;
                    res.set_content("{\"status\": 2, \"returnMessage\": ", "application/json");
                } else if (depois == Special::DropAnswer) {
                    // Recorded by hand with status 0, since fim() would copy the 200 that is set
                    // just below.
                    r.status = 0;
                    requests.push_back(r);
                    res.status = 200;
                    res.body.clear();
                    // Announces 4096 bytes, then the provider returns false without writing any,
                    // which makes the library abandon the response. The client gets headers but no
                    // complete body.
                    res.set_content_provider(4096, "application/json",
                                             [](size_t, size_t, httplib::DataSink&) { return false; });
                    return;
                }
                fim();
            };
            if (s->size() == 1) {
                if (r.method != QLatin1String("GET"))
                    erro(res, 405, QStringLiteral("Method not allowed"));
                else
                    json(res, 200, respostaPedido(ordem->second));
                // Reads go through responder() as well, so a scripted drop or malformed answer
                // also hits a plain GET of the order.
                return responder();
            }
            const QString acao = s->at(1);
            if (acao != QLatin1String("capture") && acao != QLatin1String("void")) {
                erro(res, 404, QStringLiteral("Unknown operation"));
                // Refusals on the action path end in fim(), not responder(): a scripted drop or
                // malformed answer does not replace them.
                return fim();
            }
            if (r.method != QLatin1String("PUT")) {
                erro(res, 405, QStringLiteral("Method not allowed"));
                return fim();
            }
            // Without a query the whole unit price is taken.
            QString quantia = ordem->second.unitPrice;
            if (!r.query.isEmpty()) {
                // "amount=500" splits into two parts and gives 500. "amount=500&x=1" splits into
                // three and is refused, and "amount=" fails the digit check.
                const QStringList par = r.query.split(u'=');
                if (par.size() != 2 || par.at(0) != QLatin1String("amount") || !digitos(par.at(1))) {
                    erro(res, 400, QStringLiteral("amount must be digits"));
                    return fim();
                }
                quantia = par.at(1);
            }
            // A reference, so the changes below land in the stored order.
            Order& o = ordem->second;
            const bool captura = acao == QLatin1String("capture");
            // Must precede the changes below, so that a refused operation leaves the order as it
            // was.
            if (const QString recusa = recusaTransacao(o, captura, quantia); !recusa.isEmpty()) {
                erro(res, 400, recusa);
                return fim();
            }
            const int codigo = captura ? o.captureStatus : o.voidStatus;
            // Only codes 2 and 7 change the order. With any other captureStatus the answer is
            // still a 200 carrying that code, but nothing is captured and a later capture is not
            // refused as a repeat.
            if (captura && (codigo == 2 || codigo == 7)) {
                // Being non-empty is what marks the order as captured, so a partial capture also
                // blocks a second one: after 400 of 1000, the remaining 600 cannot be captured.
                o.capturedAmount = quantia;
                o.statusWord = QStringLiteral("PAID");
            } else if (!captura && codigo == 5) {
                // Needs code 5; with another voidStatus the order keeps its state and can be
                // voided again.
                o.voided = true;
                o.statusWord = QStringLiteral("VOIDED");
            }
            Value v = Value::object();
            v.insert(QStringLiteral("success"), Value::boolean(true));
            v.insert(QStringLiteral("status"), Value::number(qint64(codigo)));
            v.insert(QStringLiteral("returnCode"), texto(QStringLiteral("6")));
            v.insert(QStringLiteral("returnMessage"), texto(QStringLiteral("Operation Successful")));
            json(res, 200, v);
            // The order has already changed. If this answer is dropped, a client that repeats the
            // capture gets a 400, "Transaction already captured".
            return responder();
        }
        erro(res, 404, QStringLiteral("Resource not found"));
        fim();
    }
};

FakeCheckoutService::FakeCheckoutService(const QString& clientId, const QString& clientSecret, const TestCa* ca,
                                         int port)
    : d_(std::make_unique<State>())
{
    // Set before listen(), because the handler reads the credentials without further set-up once
    // requests can arrive.
    d_->clientId = clientId;
    d_->clientSecret = clientSecret;
    // The handler reaches the State through this, so the fake must outlive the listener.
    d_->listen(ca, [this](const httplib::Request& req, httplib::Response& res) { d_->handle(req, res); },
               "checkout fake", port);
}

// Closes the listener while State is still whole, since running handlers use its maps and mutex.
FakeCheckoutService::~FakeCheckoutService() { d_->close(); }

QString FakeCheckoutService::address() const { return d_->address(); }

int FakeCheckoutService::port() const { return d_->port; }

void FakeCheckoutService::setExpiresIn(int seconds)
{
    std::lock_guard lock(d_->mutex);
    d_->expiresIn = seconds;
}

// An unknown id creates a link with an empty price, so a script can be set without addLink.
void FakeCheckoutService::setLinkSpecial(const QString& linkId, Special special)
{
    std::lock_guard lock(d_->mutex);
    d_->links[linkId].special = special;
}

// Sets only the price: an existing link keeps its body and its script.
void FakeCheckoutService::addLink(const QString& linkId, const QString& price)
{
    std::lock_guard lock(d_->mutex);
    d_->links[linkId].price = price;
}

// Replaces an order of the same number entirely, including its capture, its void and its script.
void FakeCheckoutService::addOrder(const Order& order)
{
    std::lock_guard lock(d_->mutex);
    d_->orders[order.orderNumber] = order;
}

// Unlike setLinkSpecial, this needs the order to exist: at() throws std::out_of_range for an
// unknown number.
void FakeCheckoutService::setOrderSpecial(const QString& orderNumber, Special special)
{
    std::lock_guard lock(d_->mutex);
    d_->orders.at(orderNumber).special = special;
}

// Returns a copy taken under the lock, or a default Order when the number is unknown; a test must
// not take that for a stored one.
FakeCheckoutService::Order FakeCheckoutService::order(const QString& orderNumber) const
{
    std::lock_guard lock(d_->mutex);
    const auto it = d_->orders.find(orderNumber);
    return it == d_->orders.end() ? Order{} : it->second;
}

// Affects stalls that begin afterwards; a wait already running keeps its duration.
void FakeCheckoutService::setStall(std::chrono::milliseconds duration)
{
    std::lock_guard lock(d_->mutex);
    d_->stall = duration;
}

// A copy, so the caller can go through it while requests still arrive.
std::vector<CheckoutRequest> FakeCheckoutService::requests() const
{
    std::lock_guard lock(d_->mutex);
    return d_->requests;
}

// Counts requests to the token path whatever their outcome, refused ones included, since the last
// clearRequests().
int FakeCheckoutService::tokenRequests() const
{
    std::lock_guard lock(d_->mutex);
    int n = 0;
    for (const CheckoutRequest& r : d_->requests)
        if (r.path == QLatin1String(kTokenPath))
            ++n;
    return n;
}

// Empties only the log; tokens, links and orders remain, so a client can go on with the token it
// holds.
void FakeCheckoutService::clearRequests()
{
    std::lock_guard lock(d_->mutex);
    d_->requests.clear();
}

} // namespace peers
