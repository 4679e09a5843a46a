/*
 * Imitates a coupon server: it takes coupon texts, keeps them in memory by integration id, and
 * answers queries, cancellations and print requests from that table. State::handle records the
 * request, checks address, cookie and form, takes the next script of the operation if there is
 * one, and then calls envia, consulta, cancela or imprime. These four expect the mutex to be held
 * already and return the reply text. A test prepares the state through the public methods and
 * later reads back coupons and requests as copies.
 */
#include "tests/peers/fake_sat_server.h"
#include "frame/routines/check_digits.h"
#include "tests/peers/http_peer.h"
#include <QUrl>
#include <QUrlQuery>
#include <deque>
#include <map>

namespace peers {

using Script = FakeSatServer::Script;

Script Script::reply(const QString& body)
{
    Script s;
    s.body = body;
    return s;
}
// Differs from reply in its kind only; handle sends the body of both in place of running the
// operation.
Script Script::exception(const QString& text)
{
    Script s;
    s.kind = Kind::Exception;
    s.body = text;
    return s;
}
// The operation still runs; only its reply is held back for this long.
Script Script::stallFor(std::chrono::milliseconds duration)
{
    Script s;
    s.kind = Kind::Stall;
    s.stall = duration;
    return s;
}
Script Script::drop()
{
    Script s;
    s.kind = Kind::Drop;
    return s;
}

namespace {

// A form body percent-encoded as a whole ("+" a blank).
QString decodificado(const std::string& corpo)
{
    QByteArray b = QByteArray::fromStdString(corpo);
    // Plus signs are replaced before the percent decoding, so that an encoded plus survives:
    // "a+b%2Bc" becomes "a b+c".
    b.replace('+', ' ');
    return QUrl::fromPercentEncoding(b);
}

} // namespace

struct FakeSatServer::State : HttpListener {
    SatAccount account;
    std::map<QString, Cupom> cupons; // by integration id
    // One queue per operation; each request that reaches the queue takes one script from the
    // front.
    std::map<QString, std::deque<Script>> scripts;
    std::vector<SatRequest> requests;
    // A refusal waiting for the next valid send; an empty status means there is none.
    QString recusaStatus, recusaTexto;
    int proximoNumero = 1;
    // Raised before use, so the first reply carries 900001. Refused sends and cancellations use up
    // a number too.
    int protocolo = 900000;

    QString cookieEsperado() const
    {
        // Compared with the whole Cookie header as plain text, so the field order and the closing
        // semicolon matter.
        return QStringLiteral("ManagerAPIWeb=cnpj=") + account.cnpj + QStringLiteral("&grupo=") + account.grupo
               + QStringLiteral("&usuario=") + account.usuario + QStringLiteral("&senha=") + account.senha + u';';
    }

    // Searches all coupons, as the map is ordered by id and not by key. The pointer leads into the
    // map and is for use under the lock; it is null when no coupon has the key.
    const Cupom* porChave(const QString& chave) const
    {
        for (const auto& [id, c] : cupons)
            if (c.chave == chave)
                return &c;
        return nullptr;
    }

    QString chaveNova(const QString& numero) const { return FakeSatServer::keyOf(numero); }

    QString envia(const SatRequest& r)
    {
        QString id;
        // With several IdIntegracao lines the last one counts; 13 is the length of
        // "IdIntegracao=".
        for (const QString& linha : r.body.split(QStringLiteral("\r\n")))
            if (linha.startsWith(QLatin1String("IdIntegracao=")))
                id = linha.mid(13);
        const QString p = QString::number(++protocolo);
        if (id.isEmpty() || !r.body.startsWith(QLatin1String("Formato=tx2\r\n")) || !r.body.endsWith(QLatin1String("SALVAR\r\n")))
            return p + QStringLiteral("||06097|Arquivo do CFe invalido");
        // Comes after the format check, so a malformed send leaves the refusal waiting, and before
        // the duplicate check, so it also applies to an id already held. The exchange clears it,
        // which makes it work once.
        if (!recusaStatus.isEmpty()) {
            const QString s = std::exchange(recusaStatus, QString());
            return p + QStringLiteral("||") + s + u'|' + std::exchange(recusaTexto, QString());
        }
        // The reply carries the key of the coupon already held, and that coupon stays as it was.
        if (cupons.count(id))
            return p + u'|' + cupons[id].chave + QStringLiteral("|06098|IdIntegracao ja utilizado");
        Cupom c;
        c.id = id;
        // Taken only here, so refused sends leave no gap in the coupon numbers.
        c.numero = QString::number(proximoNumero++);
        c.chave = chaveNova(c.numero);
        c.estado = QStringLiteral("06000");
        c.texto = r.body;
        c.emissao = QDateTime::currentDateTime();
        cupons[id] = c;
        return p + u'|' + c.chave + QStringLiteral("|06000|Emitido com sucesso + conteudo notas.");
    }

    QString consulta(const SatRequest& r) const
    {
        const QUrlQuery q(r.query);
        // The value itself contains an equals sign: filtro=idintegracao=7 yields "idintegracao=7",
        // and mid(13) leaves "7".
        const QString filtro = q.queryItemValue(QStringLiteral("filtro"), QUrl::FullyDecoded);
        if (q.queryItemValue(QStringLiteral("consulta")) != QLatin1String("sat") || !filtro.startsWith(QLatin1String("idintegracao=")))
            return QStringLiteral("EXCEPTION|EConsulta|Filtro invalido");
        const auto it = cupons.find(filtro.mid(13));
        if (it == cupons.end())
            return QStringLiteral("Nenhum registro foi encontrado");
        const Cupom& c = it->second;
        const QString texto = c.estado == QLatin1String("07000") ? QStringLiteral("Cupom cancelado") : QStringLiteral("Cupom emitido");
        // Clients find the fields by position, so the order and the number of entries must stay as
        // they are.
        return QStringList{c.chave, QStringLiteral("CFE"), c.estado, QStringLiteral("59"),
                           c.emissao.toString(QStringLiteral("yyyy-MM-dd")), c.emissao.toString(QStringLiteral("HH:mm:ss")),
                           c.numero, QStringLiteral("900004019"), QStringLiteral("0"), texto, QStringLiteral("fim")}
            .join(u'|');
    }

    QString cancela(const SatRequest& r)
    {
        const QString p = QString::number(++protocolo);
        if (!r.body.startsWith(QLatin1String("chavenota=")))
            return p + QStringLiteral("|07098|Requisicao sem chavenota");
        // Drops the 10 characters of "chavenota="; the rest of the body is taken as the key.
        const Cupom* c = porChave(r.body.mid(10));
        if (!c)
            return p + QStringLiteral("|07007|Cupom nao encontrado");
        if (c->estado == QLatin1String("07000"))
            return p + QStringLiteral("|07001|Cupom ja cancelado");
        // The coupon stays in the table with its new state, so later queries report it as
        // cancelled and a second cancellation is refused. The write goes through the map because c
        // is const.
        cupons[c->id].estado = QStringLiteral("07000");
        return p + QStringLiteral("|07000|Cupom cancelado com sucesso");
    }

    QString imprime(const SatRequest& r)
    {
        const QUrlQuery q(r.query);
        const Cupom* c = porChave(q.queryItemValue(QStringLiteral("ChaveNota")));
        if (!c)
            return QStringLiteral("EXCEPTION|EImpressao|Chave nao encontrada");
        // Counts a request for the PDF address as well as a print.
        cupons[c->id].impressoes++;
        if (q.queryItemValue(QStringLiteral("Url")) == QLatin1String("1"))
            return QStringLiteral("http://127.0.0.1:%1/pdf/%2.pdf").arg(port).arg(c->chave);
        return QStringLiteral("Impresso em ") + q.queryItemValue(QStringLiteral("Impressora"), QUrl::FullyDecoded);
    }

    void handle(const httplib::Request& req, httplib::Response& res)
    {
        std::unique_lock lock(mutex);
        const QString path = QString::fromStdString(req.path);
        // Answered before the recording and the cookie check, so PDF downloads do not show up in
        // requests() or count().
        if (path.startsWith(QLatin1String("/pdf/"))) {
            res.set_content("%PDF-1.4\n% CF-e\n%%EOF\n", "application/pdf");
            return;
        }
        SatRequest r;
        r.method = QString::fromStdString(req.method);
        r.operation = path.section(u'/', -1);
        // The query is cut from the raw target with its percent encoding intact, since QUrlQuery
        // does the decoding later.
        const auto interrogacao = req.target.find('?');
        r.query = interrogacao == std::string::npos ? QString() : QString::fromStdString(req.target.substr(interrogacao + 1));
        r.cookie = QString::fromStdString(req.get_header_value("Cookie"));
        r.body = decodificado(req.body);
        // Recorded before the checks below, so requests refused for their address, cookie or form
        // are counted too.
        requests.push_back(r);
        const char* const kTexto = "text/plain; charset=utf-8";
        if (!path.startsWith(QLatin1String("/ManagerAPIWeb/nfce/"))) {
            res.status = 404;
            return;
        }
        if (r.cookie != cookieEsperado())
            return res.set_content("EXCEPTION|EAutenticacao|Usuario ou senha invalidos", kTexto);
        const bool post = r.method == QLatin1String("POST");
        // The content type must match exactly, without parameters. A request refused here leaves
        // the script queue untouched.
        if ((r.operation == QLatin1String("envia") || r.operation == QLatin1String("cancela"))
            && (!post || req.get_header_value("Content-Type") != "application/x-www-form-urlencoded"))
            return res.set_content("EXCEPTION|EMetodo|POST form esperado", kTexto);
        std::optional<Script> script;
        auto& fila = scripts[r.operation];
        if (!fila.empty()) {
            script = fila.front();
            fila.pop_front();
        }
        using K = Script::Kind;
        // A scripted reply returns before the operation runs, so nothing is kept, cancelled or
        // printed.
        if (script && script->kind == K::Reply)
            return res.set_content(script->body.toStdString(), kTexto);
        if (script && script->kind == K::Exception)
            return res.set_content(script->body.toStdString(), kTexto);
        QString resposta;
        if (r.operation == QLatin1String("envia"))
            resposta = envia(r);
        else if (r.operation == QLatin1String("consultaoffline"))
            resposta = consulta(r);
        else if (r.operation == QLatin1String("cancela"))
            resposta = cancela(r);
        else if (r.operation == QLatin1String("imprime"))
            resposta = imprime(r);
        else {
            res.status = 404;
            return;
        }
        // The operation has already taken effect, so a client that gives up here can find its
        // coupon by a query. Waiting releases the mutex, which lets other requests through.
        if (script && script->kind == K::Stall)
            wake.wait_for(lock, script->stall, [this] { return stopping; });
        if (script && script->kind == K::Drop) {
            const std::string corpo = resposta.toStdString();
            // The announced length is 16 bytes more than the reply and the provider fails at once,
            // so the client sees a broken transfer.
            res.set_content_provider(corpo.size() + 16, kTexto, [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        res.set_content(resposta.toStdString(), kTexto);
    }
};

QString FakeSatServer::keyOf(const QString& numero)
{
    // The parts make 2 + 4 + 14 + 2 + 9 + 6 + 6 = 43 digits, and the check digit follows. Number
    // "7" is padded to "000007". The current year and month are part of the key, so the same
    // number gives another key in another month.
    const QString semDv = QStringLiteral("35") + QDateTime::currentDateTime().toString(QStringLiteral("yyMM"))
                          + QStringLiteral("11222333000181") + QStringLiteral("59") + QStringLiteral("900004019")
                          + numero.rightJustified(6, u'0') + QStringLiteral("123456");
    return semDv + QString::number(frame::CalculaDV(semDv, 11));
}

FakeSatServer::FakeSatServer(SatAccount account)
    : d_(std::make_unique<State>())
{
    d_->account = std::move(account);
    d_->listen(nullptr, [s = d_.get()](const httplib::Request& req, httplib::Response& res) { s->handle(req, res); },
               "FakeSatServer");
}

// Closes the listener while State still exists, since the handler holds a plain pointer to it.
FakeSatServer::~FakeSatServer() { d_->close(); }

int FakeSatServer::port() const { return d_->port; }

void FakeSatServer::script(const QString& operation, const Script& s)
{
    const std::lock_guard lock(d_->mutex);
    d_->scripts[operation].push_back(s);
}

void FakeSatServer::refuseNextSend(const QString& status, const QString& text)
{
    const std::lock_guard lock(d_->mutex);
    // Replaces a refusal that is still waiting; refusals do not queue up as scripts do.
    d_->recusaStatus = status;
    d_->recusaTexto = text;
}

void FakeSatServer::addCupom(const Cupom& c)
{
    const std::lock_guard lock(d_->mutex);
    // Only the key and the emission time are filled in when missing; the state is stored as given.
    // A coupon with the same id is replaced, and the numbering of later sends does not move.
    Cupom k = c;
    if (k.chave.isEmpty())
        k.chave = d_->chaveNova(k.numero);
    if (!k.emissao.isValid())
        k.emissao = QDateTime::currentDateTime();
    d_->cupons[k.id] = k;
}

FakeSatServer::Cupom FakeSatServer::cupom(const QString& id) const
{
    const std::lock_guard lock(d_->mutex);
    const auto it = d_->cupons.find(id);
    return it == d_->cupons.end() ? Cupom{} : it->second;
}

int FakeSatServer::count(const QString& operation) const
{
    const std::lock_guard lock(d_->mutex);
    int n = 0;
    // Counts what was received, including requests that were refused.
    for (const SatRequest& r : d_->requests)
        n += r.operation == operation ? 1 : 0;
    return n;
}

std::vector<SatRequest> FakeSatServer::requests() const
{
    const std::lock_guard lock(d_->mutex);
    return d_->requests;
}

void FakeSatServer::clearRequests()
{
    const std::lock_guard lock(d_->mutex);
    // Coupons, scripts and a waiting refusal stay.
    d_->requests.clear();
}

} // namespace peers
