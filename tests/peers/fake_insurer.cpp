/*
 * Plays an insurer's SOAP service that endorses CTes and their cancellations. A request passes
 * through State::handle: ler checks the transport and the envelope, lerDocumento reads the CTe or
 * event inside, then come the credentials, the table of what is already held, and the answer
 * chosen for that key. Endorsements are kept by CTe key and written to the state file after each
 * request, so later requests are judged by earlier ones. The listener's mutex guards the state
 * that handlers and the test's setters and readers share.
 */
#include "tests/peers/fake_insurer.h"
#include "tests/peers/kept_state.h"
#include <QScopeGuard>
#include <cstdio>
#include "platform/xml/document.h"
#include "platform/xml/xml_error.h"
#include "tests/peers/http_peer.h"
#include <QRegularExpression>
#include <map>

namespace peers {

namespace {

using Answer = FakeInsurer::Answer;

const QString kEnvelope = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kInterface = QStringLiteral("urn:ATMWebSvr");
const QString kCte = QStringLiteral("http://www.portalfiscal.inf.br/cte");

// The ampersand has to go first: done last, it would turn the &lt; made from a < into &amp;lt;.
QString escape(QString text)
{
    return text.replace(u'&', QLatin1String("&amp;")).replace(u'<', QLatin1String("&lt;")).replace(u'>', QLatin1String("&gt;"));
}

// The bytes must be Latin-1 because the declaration says ISO-8859-1; a character outside that set
// does not survive the conversion. The body goes in as it is, so callers escape their own text.
QByteArray envelope(const QString& body)
{
    const QString document = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
        "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Body>%1</SOAP-ENV:Body>"
        "</SOAP-ENV:Envelope>")
                                 .arg(body);
    return document.toLatin1();
}

QByteArray fault(const QString& code, const QString& text)
{
    return envelope(QStringLiteral("<SOAP-ENV:Fault><faultcode>%1</faultcode><faultstring>%2</faultstring>"
                                   "</SOAP-ENV:Fault>")
                        .arg(code, escape(text)));
}

// The result travels as a string inside the SOAP body, so <Retorno> is sent as &lt;Retorno&gt; and
// the client has to parse a second time to read it.
QByteArray resposta(const QString& retorno)
{
    return envelope(QStringLiteral("<ns1:averbaCTe20Response xmlns:ns1=\"urn:ATMWebSvr\">"
                                   "<return xsi:type=\"xsd:string\">%1</return></ns1:averbaCTe20Response>")
                        .arg(escape(retorno)));
}

struct Documento {
    QString chave, numero, serie, cnpj;
    bool cancelamento = false;
};

// The CTe an xmlCTe names: an authorised CTe (cteProc) or a cancellation event (procEventoCTe or
// eventoCTe of type 110111); nothing for anything else.
std::optional<Documento> lerDocumento(const QString& xmlCTe)
{
    if (xmlCTe.trimmed().isEmpty())
        return std::nullopt;
    QString texto = xmlCTe;
    // The text is already decoded and is parsed as UTF-8 below, so a declaration naming another
    // encoding would contradict the bytes. It is dropped, together with blanks before it.
    texto.remove(QRegularExpression(QStringLiteral("^\\s*<\\?xml[^>]*\\?>")));
    xml::Document d;
    try {
        d = xml::Document::parse(texto.toUtf8(), QStringLiteral("xmlCTe"));
    } catch (const xml::XmlError&) {
        return std::nullopt;
    }
    const xml::Node root = d.root();
    if (root.namespaceUri() != kCte)
        return std::nullopt;
    Documento doc;
    if (root.name() == QLatin1String("cteProc")) {
        const xml::Node inf = root.child(kCte, QStringLiteral("CTe")).child(kCte, QStringLiteral("infCte"));
        const QString id = inf.attribute(QStringLiteral("Id"));
        // The Id is the letters CTe and the 44 digits of the key, 47 characters in all; mid(3)
        // below leaves the key.
        if (!inf || !id.startsWith(QLatin1String("CTe")) || id.size() != 47)
            return std::nullopt;
        doc.chave = id.mid(3);
        const xml::Node ide = inf.child(kCte, QStringLiteral("ide"));
        doc.numero = ide.child(kCte, QStringLiteral("nCT")).text();
        doc.serie = ide.child(kCte, QStringLiteral("serie")).text();
        doc.cnpj = inf.child(kCte, QStringLiteral("emit")).child(kCte, QStringLiteral("CNPJ")).text();
        return doc;
    }
    // Takes the event bare or inside its procEventoCTe. Another root leaves an empty node, which
    // the test of inf below turns into no document.
    const xml::Node evento = root.name() == QLatin1String("procEventoCTe") ? root.child(kCte, QStringLiteral("eventoCTe"))
                             : root.name() == QLatin1String("eventoCTe")   ? root
                                                                           : xml::Node();
    const xml::Node inf = evento.child(kCte, QStringLiteral("infEvento"));
    if (!inf || inf.child(kCte, QStringLiteral("tpEvento")).text() != QLatin1String("110111"))
        return std::nullopt;
    doc.chave = inf.child(kCte, QStringLiteral("chCTe")).text();
    if (doc.chave.size() != 44)
        return std::nullopt;
    // An event has no ide group, so number, series and CNPJ come from their fixed places in the
    // key. Going through a number drops the leading zeros: 000000123 becomes 123 and series 001
    // becomes 1, the form the CTe's own XML uses.
    doc.numero = QString::number(doc.chave.mid(25, 9).toLongLong());
    doc.serie = QString::number(doc.chave.mid(22, 3).toInt());
    doc.cnpj = doc.chave.mid(6, 14);
    doc.cancelamento = true;
    return doc;
}

QString cabecalho(const Documento& d)
{
    return QStringLiteral("<NUMDOC>%1</NUMDOC><SERIEDOC>%2</SERIEDOC><FILIALDOC>0001</FILIALDOC>"
                          "<CNPJEMISSOR>%3</CNPJEMISSOR>")
        .arg(d.numero, d.serie, d.cnpj);
}

// The extra text is inserted as XML after the description, unescaped; it carries the PROTOCOLO
// element of a refusal that quotes an earlier protocol.
QString erro(const Documento& d, const QString& codigo, const QString& descricao, const QString& extra = {})
{
    return QStringLiteral("<Retorno><ERRO>%1<ERRODETALHE><CODIGO>%2</CODIGO><VALORENVIADO>0,00</VALORENVIADO>"
                          "<VALORESPERADO>0,00</VALORESPERADO><LIMITE>0,00</LIMITE><DESCCOMPLETA>%3</DESCCOMPLETA>%4"
                          "</ERRODETALHE></ERRO></Retorno>")
        .arg(cabecalho(d), codigo, descricao, extra);
}

} // namespace

// What is held for one key. An endorsed CTe has the first protocol; a cancelled one has both, and
// it is the second being filled that marks it as cancelled.
struct Averbacao {
    QString averbacao, cancelamento; // protocols, empty while not done
    template <class A>
    friend void keep(A& a, Averbacao& v)
    {
        // One template serves both writing and reading, so the two visit the fields in the same
        // order.
        a & v.averbacao & v.cancelamento;
    }
};

struct FakeInsurer::State : HttpListener {
    QString usuario, senha, codatm;
    std::map<QString, Answer> answers;
    std::vector<InsurerRequest> requests;
    std::chrono::milliseconds stall{5000};
    QString protocolo;
    // Kept in the file along with the endorsements, so that numbering goes on after a restart and
    // does not hand out a protocol that is already held.
    int sequencia = 0;
    std::map<QString, Averbacao> averbados; // by the CTe's key: what it endorsed and cancelled
    peers::KeptState kept;
    template <class A>
    void keepAll(A& a)
    {
        // The credentials, chosen answers, fixed protocol and request log are not kept; a test
        // sets them again after a restart.
        a & sequencia & averbados;
    }
    // Runs from the scope guard in handle, whose destructor must not throw: an exception leaving
    // it would end the process. A failed write is therefore reported on stderr and the answer
    // still goes out.
    void store()
    {
        try {
            kept.write([this](peers::KeptWriter& w) { keepAll(w); });
        } catch (const std::exception& e) {
            std::fprintf(stderr, "fake_insurer: %s\n", e.what());
        }
    }
    QString novoProtocolo()
    {
        // The first number is 0800 and the sequence padded to eight digits, 080000000001. A fixed
        // protocol is repeated as it is and leaves the sequence where it stands.
        return protocolo.isEmpty() ? QStringLiteral("0800%1").arg(++sequencia, 8, 10, QChar(u'0')) : protocolo;
    }
    static QString protocoloXml(const QString& numero)
    {
        return QStringLiteral("<PROTOCOLO><DATA>15/12/2026</DATA><HORA>10:20:30</HORA><PROTOCOLONUMERO>%1"
                              "</PROTOCOLONUMERO></PROTOCOLO>")
            .arg(numero);
    }
    // What the service refuses of a document by what it holds, each a row: the answer, or empty when it takes it.
    QString recusa(const Documento& d) const
    {
        const auto it = averbados.find(d.chave);
        const Averbacao* a = it == averbados.end() ? nullptr : &it->second;
        // At most one row applies, and none for a new CTe or for cancelling one endorsed and not
        // yet cancelled. The protocol column is worked out for every row before any is tested,
        // hence its own checks for a null entry.
        const struct {
            bool recusa;
            const char* codigo;
            const char* descricao;
            QString protocolo; // the earlier one, for "001"
        } linhas[] = {
            {!d.cancelamento && a && a->cancelamento.isEmpty(), "001", "Documento já averbado", a ? a->averbacao : QString()},
            {!d.cancelamento && a && !a->cancelamento.isEmpty(), "903", "Documento cancelado não pode ser averbado", {}},
            {d.cancelamento && !a, "904", "Documento não averbado: não há o que cancelar", {}},
            {d.cancelamento && a && !a->cancelamento.isEmpty(), "001", "Cancelamento já averbado", a ? a->cancelamento : QString()},
        };
        for (const auto& l : linhas)
            if (l.recusa)
                return erro(d, QLatin1String(l.codigo), QString::fromUtf8(l.descricao),
                            l.protocolo.isEmpty() ? QString() : protocoloXml(l.protocolo));
        return {};
    }
    // Keeps what it endorsed: the protocol of the endorsement or of its cancellation.
    QString tomar(const Documento& d)
    {
        // Call it after recusa has let the document through: operator[] creates a missing entry,
        // so an unchecked cancellation would leave a key cancelled but never endorsed, and a
        // repeated endorsement would overwrite its protocol.
        const QString numero = novoProtocolo();
        Averbacao& a = averbados[d.chave];
        (d.cancelamento ? a.cancelamento : a.averbacao) = numero;
        return numero;
    }

    // Reads the request into r; answers the fault text of what it breaks, empty when it is well formed.
    static QString ler(const httplib::Request& req, InsurerRequest& r)
    {
        // Accepts the action with or without the quotes that SOAP 1.1 clients put around it.
        if (r.soapAction != QLatin1String("\"urn:ATMWebSvr#averbaCTe20\"")
            && r.soapAction != QLatin1String("urn:ATMWebSvr#averbaCTe20"))
            return QStringLiteral("SOAPAction desconhecida: %1").arg(r.soapAction);
        if (!r.contentType.toLower().contains(QLatin1String("text/xml")))
            return QStringLiteral("Content-Type deve ser text/xml");
        // The declaration must open the body, with nothing before it, and both it and the
        // Content-Type must name ISO-8859-1, in either case. One of the two alone is refused.
        static const QRegularExpression declaracao(QStringLiteral("^<\\?xml[^>]*encoding=\"([^\"]+)\""));
        const auto m = declaracao.match(QString::fromLatin1(r.body.left(200)));
        if (!m.hasMatch() || m.captured(1).toUpper() != QLatin1String("ISO-8859-1")
            || !r.contentType.toUpper().contains(QLatin1String("ISO-8859-1")))
            return QStringLiteral("A requisição deve estar em ISO-8859-1");
        xml::Document d;
        try {
            d = xml::Document::parse(r.body, QStringLiteral("requisição"));
        } catch (const xml::XmlError& e) {
            return QStringLiteral("Requisição que não é XML: %1").arg(QString::fromUtf8(e.what()));
        }
        const xml::Node root = d.root();
        if (root.name() != QLatin1String("Envelope") || root.namespaceUri() != kEnvelope)
            return QStringLiteral("Envelope SOAP 1.1 esperado");
        const xml::Node operacao = root.child(kEnvelope, QStringLiteral("Body")).firstChild();
        if (!operacao || operacao.name() != QLatin1String("averbaCTe20") || operacao.namespaceUri() != kInterface)
            return QStringLiteral("Operação averbaCTe20 de urn:ATMWebSvr esperada");
        const QStringList nomes{QStringLiteral("usuario"), QStringLiteral("senha"), QStringLiteral("codatm"),
                                QStringLiteral("xmlCTe")};
        // Walks the siblings in step with the names, so a parameter that is missing, renamed or
        // swapped stops at the first mismatch. What follows the fourth is not looked at.
        xml::Node p = operacao.firstChild();
        QStringList valores;
        for (const QString& nome : nomes) {
            if (!p || p.name() != nome)
                return QStringLiteral("Parâmetro %1 ausente ou fora de ordem").arg(nome);
            valores << p.text();
            p = p.next();
        }
        // Filled in once the four are found, so the record of a malformed request has a problem
        // and no credentials.
        r.usuario = valores[0];
        r.senha = valores[1];
        r.codatm = valores[2];
        r.xmlCTe = valores[3];
        (void)req;
        return {};
    }

    // Every path through here adds the request to the log once, including those that are refused.
    void handle(const httplib::Request& req, httplib::Response& res)
    {
        InsurerRequest r;
        r.path = QString::fromStdString(req.path);
        r.soapAction = QString::fromStdString(req.get_header_value("SOAPAction"));
        r.contentType = QString::fromStdString(req.get_header_value("Content-Type"));
        r.body = QByteArray::fromStdString(req.body);
        std::unique_lock lock(mutex);
        // Declared after the lock and so destroyed before it: store runs on each return while the
        // mutex is still held.
        const auto keepIt = qScopeGuard([this] { store(); });
        if (r.path != QLatin1String(kPath) || req.method != "POST") {
            res.status = r.path != QLatin1String(kPath) ? 404 : 405;
            r.problem = QStringLiteral("%1 %2").arg(QString::fromStdString(req.method), r.path);
            requests.push_back(r);
            return;
        }
        r.problem = ler(req, r);
        if (!r.problem.isEmpty()) {
            requests.push_back(r);
            res.status = 500;
            res.set_content(fault(QStringLiteral("SOAP-ENV:Client"), r.problem).toStdString(), "text/xml; charset=ISO-8859-1");
            return;
        }
        // An unreadable document is not refused yet. Wrong credentials are answered first, with
        // the document's data when it could be read and empty elements when not.
        const std::optional<Documento> doc = lerDocumento(r.xmlCTe);
        if (doc) {
            r.chave = doc->chave;
            r.cancelamento = doc->cancelamento;
        }
        requests.push_back(r);
        const auto responder = [&res](const QString& retorno) {
            res.status = 200;
            res.set_content(resposta(retorno).toStdString(), "text/xml; charset=ISO-8859-1");
        };
        const Documento vazio;
        if (r.usuario != usuario || r.senha != senha) {
            responder(erro(doc.value_or(vazio), QStringLiteral("900"), QStringLiteral("Usuário ou senha inválidos")));
            return;
        }
        if (r.codatm != codatm) {
            responder(erro(doc.value_or(vazio), QStringLiteral("901"), QStringLiteral("Código ATM inválido")));
            return;
        }
        if (!doc) {
            responder(erro(vazio, QStringLiteral("902"),
                           QStringLiteral("O XML enviado não é de um CT-e autorizado nem de um evento de cancelamento")));
            return;
        }
        // A key without a chosen answer is endorsed. The choice goes by the CTe's key, so it
        // applies to its cancellation too.
        const auto it = answers.find(doc->chave);
        const Answer answer = it == answers.end() ? Answer::Averbado : it->second;
        // The answers that endorse: what it already holds is answered by its table, else it keeps it.
        const bool toma = answer == Answer::Averbado || answer == Answer::AverbadoSemProtocolo || answer == Answer::Teste
                          || answer == Answer::Stall || answer == Answer::Drop || answer == Answer::Malformed;
        if (toma) {
            // What is held wins over the chosen answer: a second endorsement of a key set to Stall
            // gets 001 at once and does not stall.
            if (const QString recusado = recusa(*doc); !recusado.isEmpty()) {
                responder(recusado);
                return;
            }
        }
        // The endorsement is kept before the answer is built. After Stall, Drop or Malformed the
        // client has no usable reply, yet the service holds the document, and a retry gets 001
        // with the protocol it missed.
        const QString numero = toma ? tomar(*doc) : QString();
        switch (answer) {
        case Answer::Averbado:
            responder(QStringLiteral("<Retorno><AVERBADO>%1%2</AVERBADO></Retorno>").arg(cabecalho(*doc), protocoloXml(numero)));
            break;
        // The protocol is missing from the answer only; endorsement() still gives the one that was
        // kept.
        case Answer::AverbadoSemProtocolo:
            responder(QStringLiteral("<Retorno><AVERBADO>%1</AVERBADO></Retorno>").arg(cabecalho(*doc)));
            break;
        case Answer::Teste:
            responder(QStringLiteral("<Retorno><TESTE>%1%2</TESTE></Retorno>").arg(cabecalho(*doc), protocoloXml(numero)));
            break;
        case Answer::Erro:
            responder(erro(*doc, QStringLiteral("702"), QStringLiteral("Valor da mercadoria acima do limite da apólice")));
            break;
        // Quotes a newly made protocol and keeps nothing, so the key is still unknown to the table
        // afterwards.
        case Answer::Erro001:
            responder(erro(*doc, QStringLiteral("001"), QStringLiteral("Documento já averbado"), protocoloXml(novoProtocolo())));
            break;
        case Answer::Malformed:
            res.status = 200;
            res.set_content("<?xml version=\"1.0\"?><SOAP-ENV:Envelope><SOAP-ENV:Body><ns1:averbaCTe20Response>",
                            "text/xml; charset=ISO-8859-1");
            break;
        // XML names are case-sensitive, so this is not the AVERBADO element. Nothing is kept for
        // it.
        case Answer::Minusculo:
            responder(QStringLiteral("<Retorno><averbado>%1</averbado></Retorno>").arg(cabecalho(*doc)));
            break;
        // The word AVERBADO stands inside a comment: a search of the text finds it, a parser finds
        // no such element.
        case Answer::SemElemento:
            responder(QStringLiteral("<Retorno><!-- <AVERBADO> --><SITUACAO>processando</SITUACAO></Retorno>"));
            break;
        // The fault text repeats the user and password of the request, so whatever shows or stores
        // that text carries them along.
        case Answer::FaultEcoSenha:
            res.status = 500;
            res.set_content(fault(QStringLiteral("SOAP-ENV:Server"),
                                  QStringLiteral("Falha ao validar %1 / %2").arg(r.usuario, r.senha))
                                .toStdString(),
                            "text/xml; charset=ISO-8859-1");
            break;
        // The wait releases the mutex, so other requests and the setters go on meanwhile. It ends
        // early once stopping is set and the waiter is woken.
        case Answer::Stall: wake.wait_for(lock, stall, [this] { return stopping; }); break;
        case Answer::Drop:
            res.status = 200;
            res.body.clear();
            // Announces 4096 bytes and then gives up on the first call, so the client gets the
            // headers and a body that never comes.
            res.set_content_provider(4096, "text/xml", [](size_t, size_t, httplib::DataSink&) { return false; });
            break;
        }
    }
};

FakeInsurer::FakeInsurer(const QString& usuario, const QString& senha, const QString& codatm, const TestCa* ca, int port)
    : d_(std::make_unique<State>())
{
    // The credentials must be in place before listen, since a request may arrive as soon as it is
    // listening.
    d_->usuario = usuario;
    d_->senha = senha;
    d_->codatm = codatm;
    d_->listen(ca, [this](const httplib::Request& req, httplib::Response& res) { d_->handle(req, res); },
               "insurer fake", port);
}

// Stops the listener while State is still whole, because a running handler uses its members.
FakeInsurer::~FakeInsurer() { d_->close(); }

QString FakeInsurer::address() const { return d_->address(); }

int FakeInsurer::port() const { return d_->port; }

void FakeInsurer::keepStateIn(const QString& file)
{
    // Naming the file and loading it happen under one lock, so no request is handled and stored
    // between the two.
    std::lock_guard lock(d_->mutex);
    d_->kept.keepIn(file, QByteArrayLiteral("fake_insurer 1"));
    d_->kept.read([this](peers::KeptReader& r) { d_->keepAll(r); });
}

void FakeInsurer::setAnswer(const QString& chave, Answer answer)
{
    std::lock_guard lock(d_->mutex);
    d_->answers[chave] = answer;
}

void FakeInsurer::setStall(std::chrono::milliseconds duration)
{
    std::lock_guard lock(d_->mutex);
    // Applies to stalls that begin later; one already waiting keeps the duration it started with.
    d_->stall = duration;
}

void FakeInsurer::setProtocolo(const QString& protocolo)
{
    std::lock_guard lock(d_->mutex);
    // An empty text goes back to the numbered protocols, which continue from the last one made.
    d_->protocolo = protocolo;
}

std::vector<InsurerRequest> FakeInsurer::requests() const
{
    std::lock_guard lock(d_->mutex);
    return d_->requests;
}

// Counts endorsements and cancellations of the key alike, with those refused for credentials.
// Malformed requests were logged without a key, so they are not found under one.
int FakeInsurer::callCount(const QString& chave) const
{
    std::lock_guard lock(d_->mutex);
    int n = 0;
    for (const InsurerRequest& r : d_->requests)
        if (r.chave == chave)
            ++n;
    return n;
}

void FakeInsurer::clearRequests()
{
    std::lock_guard lock(d_->mutex);
    // Clears the log alone; what is endorsed and the chosen answers stay.
    d_->requests.clear();
}

void FakeInsurer::hold(const QString& chave, const QString& protocolo, const QString& cancelamento)
{
    std::lock_guard lock(d_->mutex);
    // Replaces both protocols of the key. With a cancellation given, a new endorsement is refused
    // with 903; without one, it gets 001. The file sees this at the next request, when store runs.
    d_->averbados[chave] = {protocolo, cancelamento};
}

QString FakeInsurer::endorsement(const QString& chave, bool cancelamento) const
{
    std::lock_guard lock(d_->mutex);
    const auto it = d_->averbados.find(chave);
    // Empty both for a key not held and for one held without that step, such as a CTe endorsed but
    // not cancelled.
    return it == d_->averbados.end() ? QString() : cancelamento ? it->second.cancelamento : it->second.averbacao;
}

} // namespace peers
