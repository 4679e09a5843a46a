/*
 * Runs a local SOAP 1.1 service that takes ImportarViagem and CancelarViagem calls and answers as
 * a trip-import service would. Each request passes the HTTP and envelope checks, then the login,
 * then the answer scripted for its identifier, then the service's own refusals, and only then
 * changes what is held. Malformed requests get a SOAP Fault, while refused logins and trips get a
 * normal reply with Id 0. The listener and the test share scripts, recorded requests and held
 * trips, so both sides take the same mutex.
 */
#include "tests/peers/fake_ravex_soap.h"
#include <QRegularExpression>
#include <algorithm>
#include "platform/xml/document.h"
#include "platform/xml/element.h"
#include "tests/peers/http_peer.h"
#include <map>

namespace peers {

using Answer = FakeRavexSoap::Answer;

// With an id of zero or below, an accepted import takes the next number from the fake's counter. A
// cancellation ignores this id and echoes the IdViagem it was sent.
Answer Answer::accept(int id, const QString& mensagem) { return Answer{Kind::Accept, id, mensagem}; }
Answer Answer::refuse(const QString& mensagem) { return Answer{Kind::Refuse, 0, mensagem}; }
Answer Answer::fault(const QString& texto) { return Answer{Kind::Fault, 0, texto}; }
Answer Answer::stall() { return Answer{Kind::Stall, 0, {}}; }
Answer Answer::drop() { return Answer{Kind::Drop, 0, {}}; }
Answer Answer::html() { return Answer{Kind::Html, 0, {}}; }

namespace {

const QString kSoapNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// The published order of each type's elements.
const std::map<QString, QStringList>& ordem()
{
    // Keyed by element name. Containers such as Entregas, NotasFiscais and Itens have no row of
    // their own: they appear only as members of their parent, and foraDeOrdem looks through them.
    static const std::map<QString, QStringList> o{
        {QStringLiteral("Viagem"),
         QStringLiteral("Identificador EstimativaInicio EstimativaFim IdCliente IdEmbarcador IdUnidade CNPJUnidade IdCooperativa "
                        "IdTransportadora CodigoOrigem Origem CodigoDestino Destino TemperaturaMinima TemperaturaMaxima Produto "
                        "Observacoes Motorista Placa FoneMotorista Tipo Peso Valor Cubagem ViagemPrioritaria Entregas "
                        "NumeroOrdemCarregamento QtdCaixas PossuiOrdemEspecial InicioCarregamento FimCarregamento InicioPreFrio")
             .split(u' ')},
        {QStringLiteral("Entrega"),
         QStringLiteral("Sequencia Codigo Referencia Latitude Longitude EstimativaInicio EstimativaFim Peso Cubagem Valor Endereco "
                        "Bairro Cidade TipoCliente NotasFiscais QtdCaixas TempoEntrega IniRecebManha FimRecebManha IniRecebTarde "
                        "FimRecebTarde")
             .split(u' ')},
        {QStringLiteral("NotaFiscal"),
         QStringLiteral("Sequencia Numero Serie TipoOperacao Referencia EstimativaInicio EstimativaFim Peso PesoLiquido Cubagem "
                        "Valor Observacoes CodigoVendedor CodigoPromotor CodigoSupervisor CodigoGerente IdVendedor NomeVendedor "
                        "FoneVendedor EmailVendedor NomeSupervisor FoneSupervisor EmailSupervisor IdPromotor NomePromotor "
                        "FonePromotor EmailPromotor IdGerente NomeGerente FoneGerente EmailGerente Itens DivisaoEmpresarial "
                        "NumeroOrdem QtdCaixas OrdemEspecial NumeroPedido")
             .split(u' ')},
        {QStringLiteral("Item"),
         QStringLiteral("Sequencia Codigo Descricao Unidade Quantidade ValorUnitario PesoUnitario PesoTotalBruto PesoTotalLiquido "
                        "PesoLiquidoUnitario CubagemUnitaria Lote ValidoAte FabricadoEm DiasValidade")
             .split(u' ')}};
    return o;
}

// Empty when the element's children follow its type's order, all the way down.
QString foraDeOrdem(const xml::Node& e)
{
    // An element whose name has no row is accepted unchecked, which also ends the recursion.
    const auto tipo = ordem().find(e.name());
    if (tipo == ordem().end())
        return {};
    // Positions must strictly rise, so a repeated element fails as well as a swapped one. In a
    // Viagem, Origem (10) followed by CodigoOrigem (9) gives "Viagem: CodigoOrigem fora de ordem".
    // Omitted members only leave a gap and pass.
    int ultimo = -1;
    for (xml::Node c = e.firstChild(); c; c = c.next()) {
        const int i = int(tipo->second.indexOf(c.name()));
        if (i < 0)
            return QStringLiteral("%1: elemento desconhecido %2").arg(e.name(), c.name());
        if (i <= ultimo)
            return QStringLiteral("%1: %2 fora de ordem").arg(e.name(), c.name());
        ultimo = i;
        // Steps over the container to its items: from Viagem, c is Entregas and item is an
        // Entrega, which is then checked against its own row.
        for (xml::Node item = c.firstChild(); item; item = item.next())
            if (const QString p = foraDeOrdem(item); !p.isEmpty())
                return p;
    }
    return {};
}

// The body is inserted as it is, so callers must pass finished markup with its text already
// escaped.
QByteArray envelope(const QByteArray& corpo)
{
    return QByteArray(xml::declaration) + "<soap:Envelope xmlns:soap=\"" + kSoapNs.toUtf8()
           + "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
             "<soap:Body>" + corpo + "</soap:Body></soap:Envelope>";
}

QByteArray falha(const QString& texto)
{
    return envelope("<soap:Fault><faultcode>soap:Client</faultcode><faultstring>" + xml::escape(texto)
                    + "</faultstring></soap:Fault>");
}

} // namespace

// Holds everything behind the mutex inherited from the listener. The helpers below take no lock
// themselves: handle already holds it when it calls them.
struct FakeRavexSoap::State : HttpListener {
    QString login, senha;
    std::map<QString, Answer> scripts;
    std::vector<RavexSoapRequest> requests;
    // The imported Viagem elements as bytes, in order of arrival. Cancelling a trip does not
    // remove it from here.
    std::vector<QByteArray> viagens;
    // Advances only when an import has no scripted id: the first such trip gets 57 and the next
    // 58, whatever ids scripts handed out in between.
    int proximoId = 57;
    std::chrono::milliseconds stall{15000};
    struct Viagem {
        int id = 0;
        bool cancelada = false;
    };
    // A cancelled trip stays in the map, so a second cancellation can be told apart from an
    // unknown id.
    std::map<QString, Viagem> tomadas; // by Identificador: what it imported for its run

    // What the service refuses, each a row: the message of an answer with Id 0, or empty when it takes it.
    QString recusaDoServico(const RavexSoapRequest& r, const xml::Node& viagem, const xml::Node& op) const
    {
        if (r.operacao == QLatin1String("ImportarViagem")) {
            if (!viagem.firstChild())
                return QStringLiteral("Viagem vazia");
            if (r.identificador.trimmed().isEmpty())
                return QStringLiteral("Viagem sem Identificador");
            if (const QString campo = decimalInvalido(viagem); !campo.isEmpty())
                return campo;
            const auto t = tomadas.find(r.identificador);
            // Only a live trip blocks its identifier. After a cancellation the same Identificador
            // may be imported again, and tomar overwrites the old entry.
            if (t != tomadas.end() && !t->second.cancelada)
                return QStringLiteral("Viagem %1 já importada (Id %2)").arg(r.identificador).arg(t->second.id);
            return {};
        }
        // Text that is not a number converts to 0, which could match a trip held with id 0. The
        // flag keeps such text from finding one.
        bool numero = false;
        const int id = op.child(QStringLiteral("IdViagem")).text().trimmed().toInt(&numero);
        const auto t = std::find_if(tomadas.begin(), tomadas.end(), [&](const auto& v) { return v.second.id == id; });
        if (!numero || t == tomadas.end())
            return QStringLiteral("Viagem %1 não encontrada").arg(op.child(QStringLiteral("IdViagem")).text());
        if (t->second.cancelada)
            return QStringLiteral("Viagem %1 já cancelada").arg(id);
        return {};
    }
    // A weight or value member that is not a decimal with a point, anywhere in the trip.
    static QString decimalInvalido(const xml::Node& e)
    {
        // Takes "12", "-3" and "12.50"; refuses "12,50", ".5", "1e3" and an empty text.
        static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
        for (xml::Node c = e.firstChild(); c; c = c.next()) {
            // Matches by prefix, so PesoLiquido and ValorUnitario are covered too. Only elements
            // without children are tested, and the first bad one in document order is reported.
            if ((c.name().startsWith(QLatin1String("Peso")) || c.name().startsWith(QLatin1String("Valor"))) && !c.firstChild()
                && !decimal.match(c.text().trimmed()).hasMatch())
                return QStringLiteral("%1 inválido: %2").arg(c.name(), c.text());
            if (const QString p = decimalInvalido(c); !p.isEmpty())
                return p;
        }
        return {};
    }
    // Keeps what it took: an imported trip with its Id, a cancellation.
    int tomar(const RavexSoapRequest& r, const xml::Node& op, int id)
    {
        // Call it only after recusaDoServico returned empty, since it repeats none of those
        // checks. The returned number is the Id of the reply.
        if (r.operacao == QLatin1String("ImportarViagem")) {
            tomadas[r.identificador] = {id, false};
            return id;
        }
        const int idViagem = op.child(QStringLiteral("IdViagem")).text().trimmed().toInt();
        for (auto& [identificador, v] : tomadas)
            if (v.id == idViagem)
                v.cancelada = true;
        return idViagem;
    }

    // The service namespace contains the listener's own address, so clients must take it from
    // namespaceUri() rather than from a constant.
    QString ns() const { return address() + QLatin1String(kPath); }

    void handle(const httplib::Request& req, httplib::Response& res)
    {
        RavexSoapRequest r;
        r.path = QString::fromStdString(req.path);
        r.soapAction = QString::fromStdString(req.get_header_value("SOAPAction"));
        r.contentType = QString::fromStdString(req.get_header_value("Content-Type"));
        r.body = QByteArray::fromStdString(req.body);
        // Held for the whole request, so requests are handled one at a time. It is a unique_lock
        // because the Stall answer has to release it while waiting.
        std::unique_lock lock(mutex);
        // Records the request with its problem and answers with a Fault. The record has only the
        // fields read so far: after a parse error, operacao, login and identificador have not been
        // filled in.
        const auto recusa = [&](int status, const QString& problema) {
            r.problem = problema;
            requests.push_back(r);
            res.status = status;
            res.set_content(falha(problema).toStdString(), "text/xml; charset=utf-8");
        };
        if (req.method != "POST" || r.path != QLatin1String(kPath))
            return recusa(404, QStringLiteral("Recurso não encontrado: %1 %2").arg(QString::fromStdString(req.method), r.path));
        // A prefix test, so "text/xml; charset=utf-8" passes while "application/soap+xml" gets
        // 415.
        if (!r.contentType.startsWith(QLatin1String("text/xml")))
            return recusa(415, QStringLiteral("Tipo de conteúdo inválido: ") + r.contentType);
        QString acao = r.soapAction;
        // The header may come with or without its quotes. The size test keeps a lone quote, which
        // both starts and ends the text, from counting as a pair.
        if (acao.startsWith(u'"') && acao.endsWith(u'"') && acao.size() >= 2)
            acao = acao.mid(1, acao.size() - 2);
        xml::Document doc;
        try {
            doc = xml::Document::parse(r.body, QStringLiteral("requisição"));
        } catch (const std::exception& e) {
            return recusa(500, QString::fromUtf8(e.what()));
        }
        // Body is looked up in the SOAP 1.1 namespace, so an envelope of another SOAP version
        // yields no operation and ends in the Fault below.
        const xml::Node body = doc.root().child(kSoapNs, QStringLiteral("Body"));
        const xml::Node op = body ? body.firstChild() : xml::Node();
        if (!op || op.namespaceUri() != ns())
            return recusa(500, QStringLiteral("Operação fora do namespace do serviço"));
        r.operacao = op.name();
        // The action must be the namespace, a slash and the name of the element in the body, so a
        // header naming one operation over the body of the other is refused.
        if ((r.operacao != QLatin1String("ImportarViagem") && r.operacao != QLatin1String("CancelarViagem"))
            || acao != ns() + u'/' + r.operacao)
            return recusa(500, QStringLiteral("SOAPAction inválida: ") + r.soapAction);
        r.login = op.child(QStringLiteral("Login")).text();
        r.senha = op.child(QStringLiteral("Senha")).text();
        const xml::Node viagem = op.child(QStringLiteral("Viagem"));
        // An import has its identifier inside Viagem, a cancellation directly under the operation.
        // It selects the script and is echoed in the reply.
        r.identificador = r.operacao == QLatin1String("ImportarViagem") ? viagem.child(QStringLiteral("Identificador")).text()
                                                                       : op.child(QStringLiteral("Identificador")).text();
        if (r.operacao == QLatin1String("ImportarViagem")) {
            if (!viagem)
                return recusa(500, QStringLiteral("Viagem ausente"));
            if (const QString p = foraDeOrdem(viagem); !p.isEmpty())
                return recusa(500, p);
        }
        // Builds the reply for both operations, for example ImportarViagemResponse around
        // ImportarViagemResult. An Id of 0 with a message is how a refusal looks to the client.
        const auto resposta = [&](int id, const QString& mensagem) {
            const QByteArray o = r.operacao.toUtf8();
            res.set_content(envelope("<" + o + "Response xmlns=\"" + ns().toUtf8() + "\"><" + o + "Result><Id>"
                                     + QByteArray::number(id) + "</Id><Mensagem>" + xml::escape(mensagem) + "</Mensagem><Identificador>"
                                     + xml::escape(r.identificador) + "</Identificador></" + o + "Result></" + o + "Response>")
                                .toStdString(),
                            "text/xml; charset=utf-8");
        };
        // Checked before the scripts, so a wrong login gets this reply even when another answer is
        // scripted for the trip.
        if (r.login != login || r.senha != senha) {
            r.problem = QStringLiteral("login");
            requests.push_back(r);
            return resposta(0, QStringLiteral("Usuário ou senha inválidos"));
        }
        // Recorded before the answer is chosen, so stalled, dropped and refused calls show up in
        // requests() too.
        requests.push_back(r);
        // The script is not used up: it answers every later call with that identifier, import or
        // cancellation, until replaced.
        const auto s = scripts.find(r.identificador);
        const Answer a = s == scripts.end() ? Answer::accept() : s->second;
        // An answer that takes the request (a lost one too) first passes the service's refusals.
        const bool toma = a.kind == Answer::Kind::Accept || a.kind == Answer::Kind::Stall || a.kind == Answer::Kind::Drop
                          || a.kind == Answer::Kind::Html;
        int id = 0;
        // Refuse and Fault leave the held trips alone. Stall, Drop and Html take the trip though
        // the client gets no usable reply, so a retried import is told "já importada" with the Id
        // it missed.
        if (toma) {
            // A service refusal overrides the script: a Drop scripted for a trip already held is
            // answered with Id 0 and the connection is not cut.
            if (const QString recusado = recusaDoServico(r, viagem, op); !recusado.isEmpty())
                return resposta(0, recusado);
            const bool importar = r.operacao == QLatin1String("ImportarViagem");
            // A scripted id of 900 is used as given and leaves the counter alone. The 0 passed for
            // a cancellation is not used.
            id = tomar(r, op, importar ? (a.id > 0 ? a.id : proximoId++) : 0);
            if (importar)
                viagens.push_back(xml::Document::elementBytes(r.body, viagem));
        }
        switch (a.kind) {
        case Answer::Kind::Accept: return resposta(id, a.mensagem);
        case Answer::Kind::Refuse: return resposta(0, a.mensagem);
        case Answer::Kind::Fault:
            res.status = 500;
            res.set_content(falha(a.mensagem).toStdString(), "text/xml; charset=utf-8");
            return;
        // The wait releases the mutex, so other requests and the test's own calls proceed
        // meanwhile. It ends when the time is up or the listener is stopping, and no content is
        // set.
        case Answer::Kind::Stall: wake.wait_for(lock, stall, [this] { return stopping; }); return;
        case Answer::Kind::Drop:
            // Announces 4096 bytes, then the provider returns false before writing any, which
            // makes httplib abandon the response and close the connection.
            res.body.clear();
            res.set_content_provider(4096, "text/xml", [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        // The status is not set to an error, so the client has to notice from the content type or
        // the body that this is no SOAP reply.
        case Answer::Kind::Html:
            res.set_content("<html><body><h1>Service Unavailable</h1></body></html>", "text/html");
            return;
        }
    }
};

FakeRavexSoap::FakeRavexSoap(const QString& login, const QString& senha, const TestCa* ca, int port)
    : d_(std::make_unique<State>())
{
    // The credentials are stored before listen, since a request may be handled as soon as the port
    // is open.
    d_->login = login;
    d_->senha = senha;
    d_->listen(ca, [this](const httplib::Request& req, httplib::Response& res) { d_->handle(req, res); }, "fake_ravex_soap",
               port);
}

// Closes the listener while State still exists, because its callback reaches handle through d_.
FakeRavexSoap::~FakeRavexSoap() { d_->close(); }

QString FakeRavexSoap::address() const { return d_->address(); }
QString FakeRavexSoap::namespaceUri() const { return d_->ns(); }

// Replaces an earlier script for the same identifier.
void FakeRavexSoap::script(const QString& identificador, Answer answer)
{
    std::lock_guard lock(d_->mutex);
    d_->scripts[identificador] = answer;
}

// Applies to stalls that begin afterwards; a wait already running keeps its old length.
void FakeRavexSoap::setStall(std::chrono::milliseconds duration)
{
    std::lock_guard lock(d_->mutex);
    d_->stall = duration;
}

// Returns a copy made under the lock, so the caller can walk it while new requests arrive.
std::vector<RavexSoapRequest> FakeRavexSoap::requests() const
{
    std::lock_guard lock(d_->mutex);
    return d_->requests;
}

// Makes the trip count as imported without a request: a new import of it is refused with this id,
// and a cancellation by this id succeeds. Nothing is added to requests() or viagens().
void FakeRavexSoap::hold(const QString& identificador, int id)
{
    std::lock_guard lock(d_->mutex);
    d_->tomadas[identificador] = {id, false};
}

// Gives 0 both for an unknown identifier and for a cancelled trip.
int FakeRavexSoap::tripId(const QString& identificador) const
{
    std::lock_guard lock(d_->mutex);
    const auto t = d_->tomadas.find(identificador);
    return t == d_->tomadas.end() || t->second.cancelada ? 0 : t->second.id;
}

// Drops only the held trips. Scripts, recorded requests, kept trip bytes and the counter stay, so
// importing the same trip again gets a fresh number, not 57 again.
void FakeRavexSoap::forget()
{
    std::lock_guard lock(d_->mutex);
    d_->tomadas.clear();
}

// Includes trips whose reply was stalled, dropped or HTML, as they were taken before the answer
// was sent.
std::vector<QByteArray> FakeRavexSoap::viagens() const
{
    std::lock_guard lock(d_->mutex);
    return d_->viagens;
}

} // namespace peers
