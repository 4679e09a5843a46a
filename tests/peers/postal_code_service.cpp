/*
 * Runs an HTTP listener that judges each request as a SOAP call and then answers from a table of
 * rows held in memory. A request goes through State::handle: the HTTP headers are checked first,
 * then readEnvelope parses the body with libxml2 and compares it with the operations() table, then
 * the authorisation value is compared. Refused requests get a fault, while accepted ones go to the
 * switch on the mode and, for the modes that look rows up, to answer(). Handler and setters share
 * State under its mutex, so a test may change the mode, the rows or the log while the listener
 * runs. The constructor starts listening at once, so settings made afterwards apply to the
 * requests that come later.
 */
#include "tests/peers/postal_code_service.h"
#include "tests/peers/test_ca.h"
#include <condition_variable>
#include <cstring>
#include "tests/peers/http_peer.h"
#include <httplib.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <mutex>
#include <thread>

namespace peers {
namespace {

// The checks compare these as exact strings after libxml2 has resolved the prefixes, so a client
// may choose its own prefixes but not vary a URI by even a trailing slash.
const char* const kEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
const char* const kEncodingNs = "http://schemas.xmlsoap.org/soap/encoding/";
const char* const kXsdNs = "http://www.w3.org/2001/XMLSchema";
const char* const kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";
const char* const kInterfaceNs = "urn:U_KVR-IKVRCep";
const char* const kTypesNs = "urn:ActionWebService";

// One row of the contract that readEnvelope enforces: the order of params is the order required in
// the request, and each type is the local name of an XSD type.
struct Operation {
    const char* name;
    std::vector<std::pair<QString, QString>> params; // name, xsd type
};

const std::vector<Operation>& operations()
{
    static const std::vector<Operation> all{
        {"ConsultaCep", {{"pHashAut", "string"}, {"cep", "string"}, {"pInfo", "string"}}},
        {"ConsultaEndereco",
         {{"pHashAut", "string"},
          {"endereco", "string"},
          {"bairro", "string"},
          {"nome_munic", "string"},
          {"uf", "string"},
          {"limit", "int"},
          {"pInfo", "string"}}},
    };
    return all;
}

QString text(const xmlChar* t) { return t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QString(); }

// An element without a namespace has a null ns, which counts as not matching.
bool inNs(const xmlNode* n, const char* ns)
{
    return n && n->ns && n->ns->href && std::strcmp(reinterpret_cast<const char*>(n->ns->href), ns) == 0;
}

// Returns n itself when it is an element. Callers pass children or next, so whitespace and
// comments between tags are skipped in an indented envelope.
const xmlNode* firstElement(const xmlNode* n)
{
    for (; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
            return n;
    return nullptr;
}

QString nsProp(const xmlNode* n, const char* name, const char* ns)
{
    // xmlGetNsProp returns an allocated copy, or null when the attribute is absent. It must be
    // freed here, after text() has made its own copy.
    xmlChar* v = xmlGetNsProp(n, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(ns));
    const QString s = text(v);
    xmlFree(v);
    return s;
}

// "{namespace}local" of a QName attribute value, resolved where it stands.
QString resolvedQName(xmlDoc* doc, const xmlNode* n, const QString& qname)
{
    const QString prefix = qname.contains(u':') ? qname.section(u':', 0, 0) : QString();
    const QString local = qname.section(u':', -1);
    const QByteArray p = prefix.toUtf8();
    // A null prefix asks libxml2 for the default namespace, which is what an unprefixed QName
    // refers to.
    xmlNs* ns = xmlSearchNs(doc, const_cast<xmlNode*>(n),
                            prefix.isEmpty() ? nullptr : reinterpret_cast<const xmlChar*>(p.constData()));
    return QStringLiteral("{%1}%2").arg(ns ? text(ns->href) : QString(), local);
}

// The encodingStyle in force for an element: its own or the nearest ancestor's.
QString encodingStyle(const xmlNode* n)
{
    // The walk ends at the document node, which is the parent of the root but not an element. A
    // style set on Body or Envelope therefore counts for the operation too.
    for (; n && n->type == XML_ELEMENT_NODE; n = n->parent) {
        const QString style = nsProp(n, "encodingStyle", kEnvelopeNs);
        if (!style.isEmpty())
            return style;
    }
    return {};
}

// Reads the envelope into the request; the first problem found, or empty.
QString readEnvelope(PostalRequest& r, const QString& expectedOperation)
{
    // The deleter frees the tree on each early return below. Strings kept in r are QString copies,
    // so nothing in it points into the tree. NONET stops the parser from fetching anything over
    // the network, and the other two flags keep its messages off stderr.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(r.body.constData(), int(r.body.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        &xmlFreeDoc);
    if (!doc)
        return QStringLiteral("body is not XML");
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || !inNs(root, kEnvelopeNs) || text(root->name) != QLatin1String("Envelope"))
        return QStringLiteral("root is not a SOAP 1.1 Envelope");
    // Header is optional and comes before Body, so it is stepped over when present.
    const xmlNode* body = firstElement(root->children);
    if (body && text(body->name) == QLatin1String("Header"))
        body = firstElement(body->next);
    if (!body || !inNs(body, kEnvelopeNs) || text(body->name) != QLatin1String("Body"))
        return QStringLiteral("no SOAP 1.1 Body");
    const xmlNode* op = firstElement(body->children);
    if (!op)
        return QStringLiteral("empty Body");
    r.operation = text(op->name);
    if (!inNs(op, kInterfaceNs))
        return QStringLiteral("operation element not in the interface namespace");
    if (r.operation != expectedOperation)
        return QStringLiteral("operation %1 does not match SOAPAction %2").arg(r.operation, r.soapAction);
    if (encodingStyle(op) != QLatin1String(kEncodingNs))
        return QStringLiteral("no SOAP encodingStyle");
    for (const xmlNode* p = firstElement(op->children); p; p = firstElement(p->next)) {
        // Parameters must have no namespace at all. A default xmlns on the operation or above it
        // would be inherited by them and is refused here as well.
        if (p->ns)
            return QStringLiteral("parameter %1 is qualified").arg(text(p->name));
        xmlChar* content = xmlNodeGetContent(p);
        r.params.emplace_back(text(p->name), text(content));
        xmlFree(content);
        // types grows in step with params, so the same index means the same parameter in both
        // lists.
        r.types << resolvedQName(doc.get(), p, nsProp(p, "type", kXsiNs));
    }
    for (const Operation& o : operations()) {
        if (r.operation != QLatin1String(o.name))
            continue;
        // The count is checked before the loop, since the loop indexes params and types by the
        // contract's positions.
        if (r.params.size() != o.params.size())
            return QStringLiteral("%1 parameters instead of %2").arg(r.params.size()).arg(o.params.size());
        for (std::size_t i = 0; i < o.params.size(); ++i) {
            if (r.params[i].first != o.params[i].first)
                return QStringLiteral("parameter %1 is %2, expected %3")
                    .arg(i + 1)
                    .arg(r.params[i].first, o.params[i].first);
            const QString type = QStringLiteral("{%1}%2").arg(QLatin1String(kXsdNs), o.params[i].second);
            if (r.types[qsizetype(i)] != type)
                return QStringLiteral("parameter %1 has type %2").arg(r.params[i].first, r.types[qsizetype(i)]);
            // The declared type says int, but the text may still be anything. Checking it here
            // means the later toInt() of limit cannot fail.
            if (o.params[i].second == QLatin1String("int")) {
                bool ok = false;
                r.params[i].second.toInt(&ok);
                if (!ok)
                    return QStringLiteral("parameter %1 is not an int").arg(r.params[i].first);
            }
        }
        return {};
    }
    return QStringLiteral("unknown operation %1").arg(r.operation);
}

QString esc(const QString& s) { return s.toHtmlEscaped(); }

// The arg() call applies to the opening literal only and body is appended afterwards, so a "%1"
// inside the body's data stays as it is.
QByteArray envelope(const QString& body)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"%1\" xmlns:xsd=\"%2\" xmlns:xsi=\"%3\" "
                           "xmlns:SOAP-ENC=\"%4\"><SOAP-ENV:Body SOAP-ENV:encodingStyle=\"%4\">")
                .arg(QLatin1String(kEnvelopeNs), QLatin1String(kXsdNs), QLatin1String(kXsiNs),
                     QLatin1String(kEncodingNs))
            + body + QStringLiteral("</SOAP-ENV:Body></SOAP-ENV:Envelope>"))
        .toUtf8();
}

QByteArray faultEnvelope(const QString& code, const QString& text)
{
    // Both values go into one arg() call, which substitutes them in a single pass: a "%2" inside
    // the code is not replaced by the text.
    return envelope(QStringLiteral("<SOAP-ENV:Fault><faultcode>%1</faultcode><faultstring>%2</faultstring>"
                                   "</SOAP-ENV:Fault>")
                        .arg(esc(code), esc(text)));
}

QString members(const CepRow& row)
{
    const std::vector<std::pair<QString, QString>> fields{{"cod_munic", row.cod_munic},   {"cep", row.cep},
                                                          {"endereco", row.endereco},     {"uf", row.uf},
                                                          {"nome_munic", row.nome_munic}, {"bairro", row.bairro}};
    QString out;
    // A name listed in nil wins over any value the row holds for it. A value that is merely empty
    // is sent as an empty string element, which the client can tell from nil.
    for (const auto& [name, value] : fields) {
        if (row.nil.contains(name))
            out += QStringLiteral("<%1 xsi:nil=\"true\"/>").arg(name);
        else
            out += QStringLiteral("<%1 xsi:type=\"xsd:string\">%2</%1>").arg(name, esc(value));
    }
    return out;
}

// Both forms carry the same rows in the same order. With no rows the array is still sent, with the
// type "NS2:CepStruct[0]".
QByteArray answer(const QString& operation, const std::vector<CepRow>& rows, bool multiRef)
{
    const QString open = QStringLiteral("<NS1:%1Response xmlns:NS1=\"%2\" xmlns:NS2=\"%3\">")
                             .arg(operation, QLatin1String(kInterfaceNs), QLatin1String(kTypesNs));
    const QString close = QStringLiteral("</NS1:%1Response>").arg(operation);
    const QString arrayType = QStringLiteral("NS2:CepStruct[%1]").arg(rows.size());
    if (!multiRef) {
        QString items;
        for (const CepRow& row : rows)
            items += QStringLiteral("<item xsi:type=\"NS2:CepStruct\">") + members(row) + QStringLiteral("</item>");
        return envelope(
            open + QStringLiteral("<return xsi:type=\"NS2:CepStructArray\" SOAP-ENC:arrayType=\"%1\">").arg(arrayType)
            + items + QStringLiteral("</return>") + close);
    }
    // The array and each struct as independent elements after the response, referenced by id.
    QString refs, targets;
    // Id 1 belongs to the array, so the structs start at 2: three rows get the ids 2, 3 and 4, and
    // the array's items refer to #2, #3 and #4 in that order.
    int id = 2;
    for (const CepRow& row : rows) {
        refs += QStringLiteral("<item href=\"#%1\"/>").arg(id);
        // NS2 is declared again because these elements are siblings of the response element,
        // outside the scope of its declaration.
        targets += QStringLiteral("<NS2:CepStruct id=\"%1\" xsi:type=\"NS2:CepStruct\" xmlns:NS2=\"%2\">")
                       .arg(id)
                       .arg(QLatin1String(kTypesNs))
                   + members(row) + QStringLiteral("</NS2:CepStruct>");
        ++id;
    }
    return envelope(open + QStringLiteral("<return href=\"#1\"/>") + close
                    + QStringLiteral("<NS2:CepStructArray id=\"1\" xsi:type=\"SOAP-ENC:Array\" "
                                     "SOAP-ENC:arrayType=\"%1\" xmlns:NS2=\"%2\">")
                          .arg(arrayType, QLatin1String(kTypesNs))
                    + refs + QStringLiteral("</NS2:CepStructArray>") + targets);
}

// An empty criterion matches everything, so a search narrows only by the fields that are filled
// in. Case is ignored but accents are not: "paulo" finds "São Paulo", "sao" does not.
bool matches(const QString& value, const QString& criterion)
{
    return criterion.isEmpty() || value.contains(criterion, Qt::CaseInsensitive);
}

} // namespace

// The first parameter of that name wins. An absent one gives a null string, which compares equal
// to an empty one.
QString PostalRequest::param(const QString& name) const
{
    for (const auto& [n, v] : params)
        if (n == name)
            return v;
    return {};
}

QStringList PostalRequest::names() const
{
    QStringList out;
    for (const auto& p : params)
        out << p.first;
    return out;
}

// The mutex, the condition variable and the stopping flag come from HttpListener. The mutex guards
// the fields below except hash, which is set before listening starts and is then only read.
struct PostalCodeService::State : HttpListener {
    QString hash;
    Mode mode = Mode::Inline;
    std::chrono::milliseconds stall{5000};
    // The initial fault and status values serve when setMode selects Fault or Status without
    // setFault or setStatus having been called.
    QString faultCode = QStringLiteral("SOAP-ENV:Server"), faultText = QStringLiteral("Erro interno do serviço");
    int status = 503;
    QByteArray statusType = "text/plain", statusBody = "Service Unavailable";
    std::vector<CepRow> ceps;
    std::vector<PostalRequest> requests;

    void handle(const httplib::Request& req, httplib::Response& res);
};

void PostalCodeService::State::handle(const httplib::Request& req, httplib::Response& res)
{
    PostalRequest r;
    r.method = QString::fromStdString(req.method);
    r.path = QString::fromStdString(req.path);
    r.contentType = QString::fromStdString(req.get_header_value("Content-Type"));
    r.soapAction = QString::fromStdString(req.get_header_value("SOAPAction"));
    r.body = QByteArray::fromStdString(req.body);

    // The header must keep its quotes. From "urn:U_KVR-IKVRCep#ConsultaCep", quotes included,
    // mid() drops the prefix with the opening quote and chopped(1) the closing one, leaving
    // ConsultaCep.
    const QString actionPrefix = QStringLiteral("\"%1#").arg(QLatin1String(kInterfaceNs));
    QString problem;
    // The first failing check decides the problem. The body is parsed only when all the header
    // checks pass, so a request refused earlier is logged with an empty operation and no
    // parameters.
    if (r.method != QLatin1String("POST"))
        problem = QStringLiteral("method %1").arg(r.method);
    else if (r.path != QLatin1String(kPath))
        problem = QStringLiteral("path %1").arg(r.path);
    else if (r.contentType != QLatin1String("text/xml; charset=utf-8"))
        problem = QStringLiteral("content type %1").arg(r.contentType);
    else if (!r.soapAction.startsWith(actionPrefix) || !r.soapAction.endsWith(u'"'))
        problem = QStringLiteral("SOAPAction %1").arg(r.soapAction);
    else
        problem = readEnvelope(r, r.soapAction.mid(actionPrefix.size()).chopped(1));
    bool wrongHash = false;
    if (problem.isEmpty() && r.param(QStringLiteral("pHashAut")) != hash) {
        problem = QStringLiteral("pHashAut is not the configured value");
        wrongHash = true;
    }
    r.problem = problem;

    // Parsing is done before the lock is taken. From here on the log, the mode and the rows are
    // used under it.
    std::unique_lock lock(mutex);
    // Logged before any answer is chosen, so refused and stalled requests are counted too.
    requests.push_back(r);
    // The mode matters only for requests that passed: in Html mode, for example, a bad request
    // still gets its Client fault.
    if (!problem.isEmpty()) {
        res.status = 500;
        // The service rejects the request; it does not say what the authorisation value was.
        res.set_content(
            faultEnvelope(QStringLiteral("SOAP-ENV:Client"), wrongHash ? QStringLiteral("Acesso negado") : problem)
                .toStdString(),
            "text/xml; charset=utf-8");
        return;
    }
    switch (mode) {
    // wait_for releases the mutex while it waits, so tests can still read the log or change
    // settings. Setting stopping and waking the condition ends the wait early. The code then goes
    // on to the normal lookup, which uses the rows and the mode as they are after the wait.
    case Mode::Stall: wake.wait_for(lock, stall, [this] { return stopping; }); break;
    case Mode::Html:
        res.status = 200;
        res.set_content("<!DOCTYPE html><html><head><title>Manutenção</title></head>"
                        "<body><h1>Sistema em manutenção</h1></body></html>",
                        "text/html; charset=utf-8");
        return;
    case Mode::NotXml:
        res.status = 200;
        res.set_content("Servico temporariamente indisponivel", "text/xml; charset=utf-8");
        return;
    case Mode::Fault:
        res.status = 500;
        res.set_content(faultEnvelope(faultCode, faultText).toStdString(), "text/xml; charset=utf-8");
        return;
    case Mode::Close:
        // The headers go out, then the connection closes before the announced body.
        res.status = 200;
        res.set_content_provider(4096, "text/xml; charset=utf-8",
                                 [](size_t, size_t, httplib::DataSink&) { return false; });
        return;
    case Mode::Status:
        res.status = status;
        res.set_content(statusBody.toStdString(), statusType.toStdString());
        return;
    case Mode::Inline:
    case Mode::MultiRef: break;
    }

    std::vector<CepRow> found;
    // The CEP is compared as exact text, so "01310-100" does not find a row stored as "01310100".
    // Rows with the same CEP are all returned.
    if (r.operation == QLatin1String("ConsultaCep")) {
        for (const CepRow& row : ceps)
            if (row.cep == r.param(QStringLiteral("cep")))
                found.push_back(row);
    } else {
        // Zero or a negative limit means no limit. With limit 2 and five matching rows, the first
        // two in the order they were added are returned.
        const int limit = r.param(QStringLiteral("limit")).toInt();
        for (const CepRow& row : ceps) {
            if (limit > 0 && int(found.size()) >= limit)
                break;
            if (matches(row.endereco, r.param(QStringLiteral("endereco")))
                && matches(row.bairro, r.param(QStringLiteral("bairro")))
                && matches(row.nome_munic, r.param(QStringLiteral("nome_munic")))
                && matches(row.uf, r.param(QStringLiteral("uf"))))
                found.push_back(row);
        }
    }
    // Finding nothing is a normal answer with an empty array, not a fault.
    res.status = 200;
    res.set_content(answer(r.operation, found, mode == Mode::MultiRef).toStdString(), "text/xml; charset=utf-8");
}

PostalCodeService::PostalCodeService(const QString& hash, const TestCa* ca)
    : d_(std::make_unique<State>())
{
    // The hash must be in place before listen(), since a request may be handled as soon as the
    // port is open and the handler reads it without the lock.
    d_->hash = hash;
    const auto handler = [this](const httplib::Request& req, httplib::Response& res) { d_->handle(req, res); };
    d_->listen(ca, handler, "postal-code fake");
}

PostalCodeService::~PostalCodeService()
{
    // The listener is closed while State is still whole. State's own members are destroyed before
    // its HttpListener base, so leaving this to the base would let a running handler touch fields
    // already gone.
    d_->close();
}

QString PostalCodeService::address() const { return d_->address(); }

QString PostalCodeService::endpoint() const { return address() + QLatin1String(kPath); }

int PostalCodeService::port() const { return d_->port; }

// No lock is needed, since nothing changes the hash after construction. The reference is valid as
// long as the service lives.
const QString& PostalCodeService::hash() const { return d_->hash; }

// The mode stays until it is changed again; it is not reset after one answer.
void PostalCodeService::setMode(Mode mode)
{
    std::lock_guard lock(d_->mutex);
    d_->mode = mode;
}

// Sets only the duration and leaves the mode alone, unlike setFault and setStatus. A wait already
// under way keeps its old duration.
void PostalCodeService::setStall(std::chrono::milliseconds duration)
{
    std::lock_guard lock(d_->mutex);
    d_->stall = duration;
}

void PostalCodeService::setFault(const QString& code, const QString& text)
{
    // Mode and fault values change under one lock, so a request cannot be answered with the new
    // mode and the old text.
    std::lock_guard lock(d_->mutex);
    d_->mode = Mode::Fault;
    d_->faultCode = code;
    d_->faultText = text;
}

void PostalCodeService::setStatus(int status, const QByteArray& contentType, const QByteArray& body)
{
    std::lock_guard lock(d_->mutex);
    d_->mode = Mode::Status;
    d_->status = status;
    d_->statusType = contentType;
    d_->statusBody = body;
}

// Rows are neither checked nor merged: a duplicate is kept and answered twice.
void PostalCodeService::addCep(const CepRow& row)
{
    std::lock_guard lock(d_->mutex);
    d_->ceps.push_back(row);
}

void PostalCodeService::clearCeps()
{
    std::lock_guard lock(d_->mutex);
    d_->ceps.clear();
}

// Returns a copy made under the lock, so the caller can go through it while further requests
// arrive.
std::vector<PostalRequest> PostalCodeService::requests() const
{
    std::lock_guard lock(d_->mutex);
    return d_->requests;
}

int PostalCodeService::requestCount() const
{
    std::lock_guard lock(d_->mutex);
    return int(d_->requests.size());
}

// Empties only the log; the rows, the mode and the configured answers stay.
void PostalCodeService::clearRequests()
{
    std::lock_guard lock(d_->mutex);
    d_->requests.clear();
}

} // namespace peers
