/*
 * Serves a boleto service over two HTTP listeners, one for the API and one for the printed files,
 * both ending in State::handle. Each request is first matched against the scripted answers, then
 * against the credentials, and only then routed by listener, method and path to a handler that
 * writes the reply and returns its status for the record. The handlers share the map of boletos:
 * inclusao fills it, consulta reads it, descarte marks entries in it, and solicitacao turns a list
 * of ids into a protocol that the print listener exchanges for a PDF. One mutex guards all of
 * this, and the public methods take it too, so tests can change or read the state while requests
 * run.
 */
#include "tests/peers/fake_plugboleto.h"
#include "platform/sys/json.h"
#include "tests/peers/http_peer.h"
#include <set>

namespace peers {

namespace {

using Json = sys::json::Value;

void jsonReply(httplib::Response& res, int status, const Json& v)
{
    res.status = status;
    res.set_content(sys::json::write(v).toStdString(), "application/json; charset=utf-8");
}

Json erroPlugBoleto(const QString& mensagem)
{
    Json v = Json::object();
    v.insert(QStringLiteral("_status"), Json::string(QStringLiteral("erro")));
    v.insert(QStringLiteral("_mensagem"), Json::string(mensagem));
    return v;
}

// A missing member and a blank one both give an empty string, so the required-field checks need
// only one test.
QString membroTexto(const Json& o, const char* nome)
{
    const Json* v = o.find(QString::fromLatin1(nome));
    return v ? v->text().trimmed() : QString();
}

} // namespace

// State shared by both listeners. It is guarded by the mutex of principal alone, whichever
// listener a request came in on.
struct FakePlugBoleto::State {
    HttpListener principal, impressao;
    QString cnpjSh, tokenSh;
    // Pairs of bank code and account number, in that order.
    std::set<std::pair<QString, QString>> contas;
    std::map<QString, QString> identificadores; // nosso número → identifier to give
    struct Boleto {
        QString nossoNumero, situacao = QStringLiteral("EMITIDO"), motivo;
    };
    std::map<QString, Boleto> boletos;
    // Print protocol to the ids it was requested for, in the order asked, which is also their
    // order in the PDF.
    std::map<QString, QStringList> protocolos;
    // Scripts and call counts share one key, the method, a space and the path. Calls are counted
    // for unscripted keys too, and setAnswers() starts the count again.
    std::map<QString, std::vector<Scripted>> scripts;
    std::map<QString, int> calls;
    std::vector<PlugBoletoRequest> requests;
    std::chrono::milliseconds stall{5000};
    bool processando = false;
    int contador = 0;

    std::mutex& mutex() { return principal.mutex; }

    // Copies the request, then holds the lock to the end, so requests are handled one at a time
    // except while a stalled one waits.
    void handle(const QString& host, const httplib::Request& req, httplib::Response& res)
    {
        PlugBoletoRequest r;
        r.host = host;
        r.method = QString::fromStdString(req.method);
        r.path = QString::fromStdString(req.path);
        {
            // Rebuilt from the parsed parameters, so it holds decoded values in the order of the
            // map and not the raw text: "?b=2&a=1" is kept as "a=1&b=2".
            std::string q;
            for (const auto& [k, v] : req.params)
                q += (q.empty() ? "" : "&") + k + "=" + v;
            r.query = QString::fromStdString(q);
        }
        // Lower-case names make later lookups independent of how the client wrote them. Of a
        // repeated header the last value stays.
        for (const auto& [k, v] : req.headers)
            r.headers[QString::fromStdString(k).toLower()] = QString::fromStdString(v);
        r.body = QByteArray::fromStdString(req.body);

        std::unique_lock lock(mutex());
        // Needs the lock held. The status 0 marks a request that got no proper answer, stalled or
        // dropped.
        const auto record = [&](int status) {
            r.status = status;
            requests.push_back(r);
        };
        // Every print download shares one script key whatever its protocol, since a test cannot
        // know that number in advance. The final slash keeps it apart from the path that requests
        // a print.
        const QString chave = r.method + u' ' + (r.path.startsWith(QLatin1String("/api/v1/boletos/impressao/lote/"))
                                                     ? QStringLiteral("/api/v1/boletos/impressao/lote/")
                                                     : r.path);
        const int vez = calls[chave]++;
        if (auto s = scripts.find(chave); s != scripts.end() && !s->second.empty()) {
            // The last scripted answer repeats: with two answers the calls use entries 0, 1, 1 and
            // so on.
            const Scripted& a = s->second.at(std::min<size_t>(size_t(vez), s->second.size() - 1));
            switch (a.answer) {
            // Leaves the switch for the real handling below, so a script can fail first and then
            // let a retry succeed.
            case Answer::Normal: break;
            case Answer::Status:
                res.status = a.status;
                res.set_content(a.body.toStdString(), "application/json; charset=utf-8");
                record(a.status);
                return;
            case Answer::Stall:
                // Recorded before the wait, so a test can see the request while it is still
                // hanging. The wait releases the lock for other requests and ends early when the
                // destructor sets stopping.
                record(0);
                principal.wake.wait_for(lock, stall, [this] { return principal.stopping; });
                return;
            case Answer::Drop:
                record(0);
                res.status = 200;
                // Announces 4096 bytes, then the provider gives up at once, so the client sees
                // headers followed by a broken connection.
                res.set_content_provider(4096, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
                return;
            }
        }

        const auto header = [&r](const char* nome) {
            const auto it = r.headers.find(QString::fromLatin1(nome));
            return it == r.headers.end() ? QString() : it->second.trimmed();
        };
        // Credentials left empty in the constructor refuse every request that gets here, where a
        // plain comparison would match an absent header. Scripted answers come earlier and need no
        // credentials.
        if (cnpjSh.isEmpty() || tokenSh.isEmpty() || header("cnpj-sh") != cnpjSh || header("token-sh") != tokenSh) {
            jsonReply(res, 401, erroPlugBoleto(QStringLiteral("Software house não autorizada")));
            record(401);
            return;
        }
        Json corpo;
        // Only a POST has its body parsed; the GET routes work from the path and parameters.
        if (r.method == QLatin1String("POST")) {
            try {
                corpo = sys::json::parse(r.body);
            } catch (const sys::json::ParseError& e) {
                jsonReply(res, 400, erroPlugBoleto(QStringLiteral("JSON inválido: ") + e.message()));
                record(400);
                return;
            }
        }
        // 404 doubles as "nothing has answered yet". The handlers return 200, 400 or 403, so the
        // error body below cannot overwrite a reply of theirs.
        int status = 404;
        if (host == QLatin1String("principal")) {
            if (r.method == QLatin1String("POST") && r.path == QLatin1String("/api/v1/boletos/lote"))
                status = inclusao(corpo, res);
            else if (r.method == QLatin1String("GET") && r.path == QLatin1String("/api/v1/boletos"))
                status = consulta(req, res);
            else if (r.method == QLatin1String("POST") && r.path == QLatin1String("/api/v1/boletos/impressao/lote"))
                status = solicitacao(corpo, res);
            else if (r.method == QLatin1String("POST") && r.path == QLatin1String("/api/v1/boletos/descarta/lote"))
                status = descarte(corpo, res);
        } else if (r.method == QLatin1String("GET") && r.path.startsWith(QLatin1String("/api/v1/boletos/impressao/lote/"))) {
            const QString protocolo = r.path.mid(int(qstrlen("/api/v1/boletos/impressao/lote/")));
            const auto p = protocolos.find(protocolo);
            // An unknown protocol keeps the 404.
            if (p != protocolos.end()) {
                res.status = status = 200;
                res.set_content(pdfDe(p->second).toStdString(), "application/pdf");
            }
        }
        if (status == 404)
            jsonReply(res, 404, erroPlugBoleto(QStringLiteral("Recurso não encontrado: ") + r.path));
        record(status);
    }

    // Works in two passes. The first rejects the whole batch for a malformed item or unknown
    // account before anything is stored; the second judges each boleto by itself, so one batch can
    // have both accepted and failed items.
    int inclusao(const Json& corpo, httplib::Response& res)
    {
        if (!corpo.isArray()) {
            jsonReply(res, 400, erroPlugBoleto(QStringLiteral("Esperado um array de boletos")));
            return 400;
        }
        for (int i = 0; i < corpo.size(); ++i) {
            const Json& b = corpo.at(i);
            if (!b.isObject()) {
                jsonReply(res, 400, erroPlugBoleto(QStringLiteral("Boleto %1 não é um objeto").arg(i + 1)));
                return 400;
            }
            for (const char* obrigatorio : {"CedenteContaNumero", "CedenteContaCodigoBanco", "CedenteConvenioNumero"})
                if (membroTexto(b, obrigatorio).isEmpty()) {
                    jsonReply(res, 400, erroPlugBoleto(QStringLiteral("Campo obrigatório: %1").arg(QLatin1String(obrigatorio))));
                    return 400;
                }
            if (!contas.count({membroTexto(b, "CedenteContaCodigoBanco"), membroTexto(b, "CedenteContaNumero")})) {
                jsonReply(res, 403, erroPlugBoleto(QStringLiteral("Conta não cadastrada para o cedente")));
                return 403;
            }
        }
        Json sucesso = Json::array(), falha = Json::array();
        for (int i = 0; i < corpo.size(); ++i) {
            const Json& b = corpo.at(i);
            const QString nosso = membroTexto(b, "TituloNossoNumero");
            Json erros = Json::object();
            if (membroTexto(b, "SacadoCPFCNPJ").isEmpty())
                erros.insert(QStringLiteral("SacadoCPFCNPJ"), Json::string(QStringLiteral("Campo obrigatório")));
            if (nosso.isEmpty())
                erros.insert(QStringLiteral("TituloNossoNumero"), Json::string(QStringLiteral("Campo obrigatório")));
            QString existente;
            // The map is ordered by id, so the number has to be searched for. Accepted items are
            // stored as the loop goes, which means a number repeated within one batch fails the
            // second time. A discarded boleto still holds its number.
            for (const auto& [id, boleto] : boletos)
                if (!nosso.isEmpty() && boleto.nossoNumero == nosso)
                    existente = id;
            if (!existente.isEmpty())
                erros.insert(QStringLiteral("TituloNossoNumero"),
                             Json::string(QStringLiteral("Nosso número já registrado")));
            if (erros.size()) {
                Json f = Json::object(), dados = Json::object(), erro = Json::object();
                // The id already held for that number goes back with the failure, so the caller
                // can adopt the earlier registration.
                if (!existente.isEmpty())
                    dados.insert(QStringLiteral("idintegracao"), Json::string(existente));
                erro.insert(QStringLiteral("erros"), erros);
                f.insert(QStringLiteral("_dados"), dados);
                f.insert(QStringLiteral("_erro"), erro);
                falha.append(f);
                continue;
            }
            // An id set through setIdentificador() wins; the others are PB1, PB2 and so on, and
            // the counter moves only for these.
            QString id = identificadores.count(nosso) ? identificadores[nosso] : QStringLiteral("PB%1").arg(++contador);
            boletos[id] = Boleto{nosso, QStringLiteral("SALVO"), QString()};
            Json s = Json::object();
            s.insert(QStringLiteral("idintegracao"), Json::string(id));
            s.insert(QStringLiteral("situacao"), Json::string(QStringLiteral("SALVO")));
            s.insert(QStringLiteral("TituloNossoNumero"), Json::string(nosso));
            sucesso.append(s);
        }
        Json dados = Json::object();
        dados.insert(QStringLiteral("_sucesso"), sucesso);
        dados.insert(QStringLiteral("_falha"), falha);
        Json v = Json::object();
        // Reports success for the batch even when every item is under _falha, so a caller must
        // look at both lists.
        v.insert(QStringLiteral("_status"), Json::string(QStringLiteral("sucesso")));
        v.insert(QStringLiteral("_dados"), dados);
        jsonReply(res, 200, v);
        return 200;
    }

    int consulta(const httplib::Request& req, httplib::Response& res)
    {
        QString lista;
        // The parameter name is matched in any letter case, and the last one wins when it is
        // repeated.
        for (const auto& [k, v] : req.params)
            if (QString::fromStdString(k).compare(QLatin1String("IdIntegracao"), Qt::CaseInsensitive) == 0)
                lista = QString::fromStdString(v);
        Json dados = Json::array();
        for (const QString& id : lista.split(u',', Qt::SkipEmptyParts)) {
            const auto b = boletos.find(id);
            // Unknown ids are left out without an error, so the answer can be shorter than the
            // request, or empty, and still be a 200.
            if (b == boletos.end())
                continue;
            Json o = Json::object();
            o.insert(QStringLiteral("idintegracao"), Json::string(id));
            o.insert(QStringLiteral("situacao"), Json::string(b->second.situacao));
            o.insert(QStringLiteral("TituloNossoNumero"), Json::string(b->second.nossoNumero));
            o.insert(QStringLiteral("motivo"), Json::string(b->second.motivo));
            dados.append(o);
        }
        Json v = Json::object();
        v.insert(QStringLiteral("_status"), Json::string(QStringLiteral("sucesso")));
        v.insert(QStringLiteral("_dados"), dados);
        jsonReply(res, 200, v);
        return 200;
    }

    int solicitacao(const Json& corpo, httplib::Response& res)
    {
        const Json* lista = corpo.find(QStringLiteral("Boletos"));
        if (!corpo.isObject() || !lista || !lista->isArray()) {
            jsonReply(res, 400, erroPlugBoleto(QStringLiteral("Esperado o objeto com TipoImpressao e Boletos")));
            return 400;
        }
        QStringList ids;
        for (int i = 0; i < lista->size(); ++i) {
            const QString id = lista->at(i).text();
            const auto b = boletos.find(id);
            if (b == boletos.end()) {
                jsonReply(res, 400, erroPlugBoleto(QStringLiteral("Boleto não encontrado: ") + id));
                return 400;
            }
            // One failed boleto refuses the whole print request, with HTTP 200 and "erro" only in
            // the body, and no protocol is created.
            if (b->second.situacao == QLatin1String("FALHA")) {
                Json v = erroPlugBoleto(QStringLiteral("Boleto %1 em situação FALHA").arg(id));
                jsonReply(res, 200, v);
                return 200;
            }
            ids << id;
        }
        // Counting from the map's size gives PROT1, PROT2 and so on without repeats, because no
        // protocol is ever removed.
        const QString protocolo = QStringLiteral("PROT%1").arg(protocolos.size() + 1);
        protocolos[protocolo] = ids;
        Json dados = Json::object();
        dados.insert(QStringLiteral("protocolo"), Json::string(protocolo));
        // Only the reply changes: the protocol is already stored and its PDF can be fetched at
        // once.
        if (processando)
            dados.insert(QStringLiteral("situacao"), Json::string(QStringLiteral("PROCESSANDO")));
        Json v = Json::object();
        v.insert(QStringLiteral("_status"), Json::string(QStringLiteral("sucesso")));
        v.insert(QStringLiteral("_dados"), dados);
        jsonReply(res, 200, v);
        return 200;
    }

    int descarte(const Json& corpo, httplib::Response& res)
    {
        if (!corpo.isArray()) {
            jsonReply(res, 400, erroPlugBoleto(QStringLiteral("Esperado um array de identificadores")));
            return 400;
        }
        Json sucesso = Json::array(), falha = Json::array();
        for (int i = 0; i < corpo.size(); ++i) {
            const QString id = corpo.at(i).text();
            Json o = Json::object();
            o.insert(QStringLiteral("idintegracao"), Json::string(id));
            const auto b = boletos.find(id);
            if (b == boletos.end()) {
                falha.append(o);
                continue;
            }
            // The entry stays in the map, so consulta still finds it with its new situation, and
            // discarding it again succeeds too.
            b->second.situacao = QStringLiteral("DESCARTADO");
            sucesso.append(o);
        }
        Json dados = Json::object();
        dados.insert(QStringLiteral("_sucesso"), sucesso);
        dados.insert(QStringLiteral("_falha"), falha);
        Json v = Json::object();
        v.insert(QStringLiteral("_status"), Json::string(QStringLiteral("sucesso")));
        v.insert(QStringLiteral("_dados"), dados);
        jsonReply(res, 200, v);
        return 200;
    }
};

FakePlugBoleto::FakePlugBoleto(const QString& cnpjSh, const QString& tokenSh, const TestCa* ca, int port,
                               int portImpressao)
    : d_(std::make_unique<State>())
{
    // The credentials are stored before either port opens, since handle() may be called as soon as
    // one does.
    d_->cnpjSh = cnpjSh;
    d_->tokenSh = tokenSh;
    d_->principal.listen(ca, [this](const httplib::Request& req, httplib::Response& res) {
        d_->handle(QStringLiteral("principal"), req, res);
    }, "PlugBoleto fake", port);
    d_->impressao.listen(ca, [this](const httplib::Request& req, httplib::Response& res) {
        d_->handle(QStringLiteral("impressao"), req, res);
    }, "PlugBoleto fake (print files)", portImpressao);
}

// Stopping is set under the lock so that a stalled request cannot check it and then fall asleep
// just before the notification. Stalls from both listeners wait on principal's condition, which is
// why principal is closed last.
FakePlugBoleto::~FakePlugBoleto()
{
    {
        std::lock_guard lock(d_->mutex());
        d_->principal.stopping = true;
    }
    d_->principal.wake.notify_all();
    d_->impressao.close();
    d_->principal.close();
}

// Host and port only; the scheme is left to the caller, as it depends on whether a TestCa was
// given.
QString FakePlugBoleto::host() const { return QStringLiteral("127.0.0.1:%1").arg(d_->principal.port); }
QString FakePlugBoleto::hostImpressao() const { return QStringLiteral("127.0.0.1:%1").arg(d_->impressao.port); }

void FakePlugBoleto::addConta(const QString& banco, const QString& conta)
{
    std::lock_guard lock(d_->mutex());
    d_->contas.insert({banco, conta});
}

void FakePlugBoleto::setIdentificador(const QString& nossoNumero, const QString& id)
{
    std::lock_guard lock(d_->mutex());
    d_->identificadores[nossoNumero] = id;
}

// Puts a boleto in place directly, without the account and duplicate checks of inclusao, and
// replaces one already held under the id.
void FakePlugBoleto::registrarBoleto(const QString& id, const QString& nossoNumero, const QString& situacao)
{
    std::lock_guard lock(d_->mutex());
    d_->boletos[id] = State::Boleto{nossoNumero, situacao, QString()};
}

void FakePlugBoleto::marcarFalha(const QString& id, const QString& motivo)
{
    std::lock_guard lock(d_->mutex());
    // An unknown id is created here, with an empty nosso número.
    State::Boleto& b = d_->boletos[id];
    b.situacao = QStringLiteral("FALHA");
    b.motivo = motivo;
}

void FakePlugBoleto::setProcessando(bool on)
{
    std::lock_guard lock(d_->mutex());
    d_->processando = on;
}

// Empty when the id is unknown.
QString FakePlugBoleto::situacao(const QString& id) const
{
    std::lock_guard lock(d_->mutex());
    const auto b = d_->boletos.find(id);
    return b == d_->boletos.end() ? QString() : b->second.situacao;
}

// Builds a one-page PDF showing the ids. It depends on nothing but the list, so a test can call it
// with the same ids and compare the bytes with a download.
QByteArray FakePlugBoleto::pdfDe(const QStringList& ids)
{
    const QByteArray texto = "(Boletos " + ids.join(u',').toLatin1() + ")";
    const QByteArray conteudo = "BT /F1 12 Tf 40 800 Td " + texto + " Tj ET";
    QByteArray pdf = "%PDF-1.4\n";
    std::vector<int> offsets;
    // Notes where the object starts before appending it, and numbers it by how many there are so
    // far. The references such as "2 0 R" are fixed text, so the order of the five calls must not
    // change.
    const auto objeto = [&](const QByteArray& corpo) {
        offsets.push_back(int(pdf.size()));
        pdf += QByteArray::number(int(offsets.size())) + " 0 obj\n" + corpo + "\nendobj\n";
    };
    objeto("<< /Type /Catalog /Pages 2 0 R >>");
    objeto("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    objeto("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
           "/Resources << /Font << /F1 5 0 R >> >> >>");
    // The length covers the content alone, not the line breaks next to the stream keywords.
    objeto("<< /Length " + QByteArray::number(conteudo.size()) + " >>\nstream\n" + conteudo + "\nendstream");
    objeto("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const int xref = int(pdf.size());
    // Six entries: the free entry 0 and the five objects.
    pdf += "xref\n0 6\n0000000000 65535 f \n";
    // The format requires entries of exactly 20 bytes, hence the ten-digit offset and the space
    // before the line break. The first object follows the 9-byte header line, so its entry starts
    // with 0000000009.
    for (int o : offsets)
        pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// The key must have the form handle() builds, such as "POST /api/v1/boletos/lote", and ends at
// "impressao/lote/" for downloads. An empty list brings back normal handling.
void FakePlugBoleto::setAnswers(const QString& methodAndPath, const std::vector<Scripted>& answers)
{
    std::lock_guard lock(d_->mutex());
    d_->scripts[methodAndPath] = answers;
    d_->calls[methodAndPath] = 0;
}

void FakePlugBoleto::setStall(std::chrono::milliseconds duration)
{
    std::lock_guard lock(d_->mutex());
    // Applies to later stalls; a request already waiting keeps the time it started with.
    d_->stall = duration;
}

std::vector<PlugBoletoRequest> FakePlugBoleto::requests() const
{
    std::lock_guard lock(d_->mutex());
    return d_->requests;
}

// Compares the full path, so downloads of different protocols count separately here, unlike in the
// scripts. Refused, stalled and dropped requests count as well.
int FakePlugBoleto::count(const QString& method, const QString& path) const
{
    std::lock_guard lock(d_->mutex());
    int n = 0;
    for (const PlugBoletoRequest& r : d_->requests)
        n += r.method == method && r.path == path;
    return n;
}

void FakePlugBoleto::clearRequests()
{
    std::lock_guard lock(d_->mutex());
    // The call counts are untouched, so a script goes on from where it was.
    d_->requests.clear();
}

} // namespace peers
