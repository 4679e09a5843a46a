/*
 * Runs an in-process HTTP server that takes fiscal documents, keeps them and answers about them,
 * with replies a test can script. State::handle checks route, cookie, method and fields, records
 * the request, takes at most one queued script and runs the operation found in the operations map.
 * Sends go from envia to a handler chosen by document word; aplicar writes the outcome into the
 * stored field pairs, which consulta, resolve, cancela and the prints read later. One mutex guards
 * this state, and operations run with it held, so their code must go through State or Envio and
 * not through public methods that lock.
 */
#include "tests/peers/fake_document_server.h"
#include "tests/peers/fake_document_server_mdfe.h"
#include "tests/peers/fake_document_server_nfe.h"
#include "tests/peers/fake_document_server_nfse.h"
#include "tests/peers/kept_state.h"
#include <QScopeGuard>
#include <cstdio>
#include <QRegularExpression>
#include "tests/peers/test_ca.h"
#include <cctype>
#include <condition_variable>
#include <deque>
#include <QStringEncoder>
#include "tests/peers/http_peer.h"
#include <httplib.h>
#include <map>
#include <mutex>
#include <QDateTime>
#include <algorithm>
#include <optional>
#include <thread>

namespace peers {
namespace {

using Script = FakeDocumentServer::Script;
using Operation = FakeDocumentServer::Operation;

// Content type of the ordinary answers and of the refusals; a scripted body names its own charset
// instead.
const char* const kText = "text/plain; charset=utf-8";
const char* const kForm = "application/x-www-form-urlencoded";

// application/x-www-form-urlencoded decoding: "+" a blank, "%" and two hexadecimal digits a byte, the
// bytes UTF-8. nullopt for a broken escape.
std::optional<QString> formDecoded(const QByteArray& text)
{
    // The bytes are gathered first and read as UTF-8 at the end, since one character may take
    // several escapes: "%C3%A3" gives two bytes that together make one letter.
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both digits must lie inside the text: in "a%4" i is 1 and i + 2 equals the size 3,
            // so the text is refused, while in "%41" i + 2 is 2 and the byte 0x41 is added. The
            // cast to uchar matters because isxdigit is undefined for negative char values.
            if (i + 2 >= text.size() || !std::isxdigit(uchar(text.at(i + 1))) || !std::isxdigit(uchar(text.at(i + 2))))
                return std::nullopt;
            out += char(text.mid(i + 1, 2).toInt(nullptr, 16));
            // Stops on the second digit, so that the loop's own increment lands on the character
            // after the escape.
            i += 2;
        } else {
            out += c;
        }
    }
    return QString::fromUtf8(out);
}

// The value of the first pair with this name, compared without case. A missing name and an empty
// value both give an empty string; where the difference matters, has() is asked first.
QString valueOf(const Pairs& pairs, const QString& name)
{
    for (const auto& [n, v] : pairs)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

// Tells a name that is present with an empty value from one that is absent, which valueOf cannot
// do. Bare flags such as "getconfig" are found this way.
bool has(const Pairs& pairs, const QString& name)
{
    for (const auto& p : pairs)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// "a=1&b=2" into its pairs, each part split at its first "="; a part named in flags may come bare (its value
// empty). The problem, or empty.
QString readPairs(const QByteArray& text, Pairs& out, const char* what, const QStringList& flags = {})
{
    if (text.isEmpty())
        return {};
    // Pairs read before a broken part stay in out, so a refused request is still recorded with the
    // pairs that came before the problem.
    for (const QByteArray& part : text.split('&')) {
        if (part.isEmpty()) // "?&Campos=…": an empty pair, which a web server passes over
            continue;
        const qsizetype eq = part.indexOf('=');
        // Without the flags list a bare word would be refused below, because it has no "=".
        if (eq < 0 && flags.contains(QString::fromUtf8(part), Qt::CaseInsensitive)) {
            out.emplace_back(QString::fromUtf8(part), QString());
            continue;
        }
        // Covers both a part without "=" (eq is -1) and one with an empty name such as "=5" (eq is
        // 0). An empty value, as in "a=", is accepted.
        if (eq <= 0)
            return QStringLiteral("%1 sem nome=valor: %2").arg(QLatin1String(what), QString::fromUtf8(part));
        // Name and value are decoded after the split, so an encoded "%26" or "%3D" inside a value
        // stays part of it and is not taken for a separator.
        const auto name = formDecoded(part.left(eq));
        const auto value = formDecoded(part.mid(eq + 1));
        if (!name || !value)
            return QStringLiteral("%1 com codificação inválida: %2").arg(QLatin1String(what), QString::fromUtf8(part));
        out.emplace_back(*name, *value);
    }
    return {};
}

// The field names a consultation may ask for in "Campos", in lower case; handle compares them
// without case and refuses a request that names another one. A field added to the stored documents
// must be listed here before it can be consulted.
const QStringList& consultaFields()
{
    static const QStringList all{
        "nprotenvio", "chave",        "cstat",           "xmotivo",   "motivo",
        "situacao",   "envemail",     "email",           "emailtomador", "dtcancelamento",
        "dtautorizacao", "nnf",       "nct",             "nmdf",      "numero",
        "serie",      "nprotcanc",    "xmldestinatario", "xmlcteautorizado", "xmlcancdestinatario",
        "xmlctecancelamento", "xml",  "dtencerramento",  "nprotenc",  "handle",
        "lote",       "idintegracao", "nrps",            "cnpj",      "nprotocolo"};
    return all;
}

// The "Visao" word that belongs to a kind, or an empty string for an unknown kind. handle compares
// a consultation's "Visao" with it when the request carries one.
QString visaoOf(const QString& kind)
{
    static const std::map<QString, QString> views{{"nfe", "TspdNFe"},
                                                  {"nfce", "TspdNFCe"},
                                                  {"cte", "TspdCTe"},
                                                  {"mdfe", "TspdMDFe"},
                                                  {"nfse", "TspdNFSe"}};
    const auto it = views.find(kind);
    return it == views.end() ? QString() : it->second;
}

} // namespace

// The exact text expected in the Cookie header, closing semicolon included. handle compares it as
// a whole, so another order of the parts or an extra cookie is refused.
QString ManagerAccount::cookie() const
{
    return QStringLiteral("ManagerAPIWeb=cnpj=%1&grupo=%2&usuario=%3&senha=%4;").arg(cnpj, grupo, usuario, senha);
}

QString ManagerRequest::param(const QString& name) const { return valueOf(query, name); }
QString ManagerRequest::field(const QString& name) const { return valueOf(fields, name); }
QString ManagerRequest::header(const QString& name) const { return valueOf(headers, name); }

// The text is held as a QString and encoded by handle into the given charset when it is sent; the
// same charset is named in the content type.
Script Script::reply(const QString& body, const QByteArray& charset)
{
    Script s;
    s.kind = Kind::Body;
    s.body = body;
    s.charset = charset;
    return s;
}
// handle puts the name and message into the error form with the server's delimiter and sends them
// with status 200.
Script Script::exception(const QString& name, const QString& message)
{
    Script s;
    s.kind = Kind::Exception;
    s.name = name;
    s.message = message;
    return s;
}
// The operation takes effect first, then the answer waits for this long; unless the server is
// stopping, the client gets the true reply late.
Script Script::stallFor(std::chrono::milliseconds duration)
{
    Script s;
    s.kind = Kind::Stall;
    s.stall = duration;
    return s;
}
// The operation takes effect but not a byte of the body is sent before the connection ends.
Script Script::drop()
{
    Script s;
    s.kind = Kind::Drop;
    return s;
}
Script Script::html()
{
    Script s;
    s.kind = Kind::Html;
    return s;
}
// The operation takes effect and the first half of its reply is sent before the connection ends.
Script Script::truncated()
{
    Script s;
    s.kind = Kind::Truncated;
    return s;
}
// The operation does not run unless the script is wrapped in afterEffect; the client gets this
// status and body instead.
Script Script::httpStatus(int status, const QString& body)
{
    Script s;
    s.kind = Kind::Status;
    s.status = status;
    s.body = body;
    return s;
}
// Makes a replacing script run the operation first. For example, afterEffect(html()) on a send
// stores the document and then answers the proxy error page, so the client cannot tell that it was
// taken. Stall, drop and truncated scripts run the operation even without this mark.
Script Script::afterEffect(Script s)
{
    s.efeito = true;
    return s;
}

using Outcome = FakeDocumentServer::Outcome;
// An empty cstat or motivo in these outcomes stands for the default that aplicar has for the kind;
// a value given here replaces that default.
Outcome Outcome::authorised() { return {Kind::Authorised, {}, {}}; }
Outcome Outcome::rejected(const QString& cstat, const QString& motivo) { return {Kind::Rejected, cstat, motivo}; }
Outcome Outcome::processing() { return {Kind::Processing, {}, {}}; }
Outcome Outcome::duplicity() { return {Kind::Duplicity, {}, {}}; }
Outcome Outcome::denied() { return {Kind::Denied, {}, {}}; }
Outcome Outcome::cancelled() { return {Kind::Cancelled, {}, {}}; }
// The code goes in as text and becomes the document's cstat; aplicar picks the notice by it, with
// one wording for 109 and another for the other codes.
Outcome Outcome::paralysed(int code) { return {Kind::Paralysed, QString::number(code), {}}; }
Outcome Outcome::registered() { return {Kind::Registered, {}, {}}; }

// The server's whole state and its operations. The listener it derives from brings the mutex, the
// condition variable and the stopping flag that handle uses. The member functions take no lock
// themselves: they run inside handle, or are called by public methods.
struct FakeDocumentServer::State : HttpListener {
    ManagerAccount account;
    // Further accounts whose cookie is accepted. The CNPJ and group checks of the operations still
    // compare with account.
    std::vector<ManagerAccount> outrasContas;
    QString delimitador;
    std::map<QString, Operation> operations; // "kind/operation", "*/operation"
    // By kind, the documents in order of arrival, each a list of name and value pairs. Adding or
    // erasing one may move the others, so pointers and references into a list must not be kept
    // across such a change.
    std::map<QString, std::vector<Pairs>> documents;
    // By "kind/operation", the replies still to be played, oldest first; a request that passes the
    // checks takes one.
    std::map<QString, std::deque<Script>> scripts;
    std::vector<ManagerRequest> requests;

    // The error form: the word EXCEPTION, the exception's name and its message, parted by the
    // server's delimiter. With the delimiter "|" it reads "EXCEPTION|EEmail|text".
    QString erro(const QString& name, const QString& message) const
    {
        return QStringLiteral("EXCEPTION") + delimitador + name + delimitador + message;
    }
    const Operation* operation(const QString& kind, const QString& name) const
    {
        // a path without a kind ("/ManagerAPIWeb/printmanager") finds only its own operation
        for (const QString& key : kind.isEmpty() ? QStringList{u'/' + name} : QStringList{kind + u'/' + name, QStringLiteral("*/") + name}) {
            const auto it = operations.find(key);
            if (it != operations.end())
                return &it->second;
        }
        return nullptr;
    }
    QString consulta(const ManagerRequest& r) const;
    // Voidings: the ranges voided so far per kind and series, and the last protocol given.
    std::map<QString, std::vector<std::pair<qlonglong, qlonglong>>> inutilizadas;
    // Counts the protocols of voidings; sends, letters and cancellations number theirs with
    // protocolosEnvio.
    qlonglong protocolos = 0;
    QString inutiliza(const ManagerRequest& r);
    // Modes and status: the mode word in force per kind, the environment, the certificate's expiry (none:
    // not registered) and the company's city (NFSe).
    std::map<QString, QString> modos;
    int ambiente = 2;
    std::map<QString, QDateTime> vencimentos; // by CNPJ; a CNPJ without one has no certificate
    std::optional<QDateTime> vencimentoDaConta() const
    {
        const auto it = vencimentos.find(account.cnpj);
        return it == vencimentos.end() ? std::nullopt : std::optional<QDateTime>(it->second);
    }
    QString cidade;
    // A kind without an entry reports "0" in its settings; an entry with an empty value leaves the
    // line out of them. "1" makes the point of sale's sends be refused.
    std::map<QString, QString> numeracao; // NumeroAutomatico by kind
    QString modo(const ManagerRequest& r);
    // Sends: the handlers by kind and "documento" (lower case), the outcomes by kind/key, how often each
    // key was taken, the protocols given.
    std::map<QString, std::map<QString, FakeDocumentServer::EnviaDocument>> enviaDocs;
    // What the authority says at the send and, if set, what it says when the document is resolved.
    // The entry is not used up, so it holds for a repeated send of the same key too.
    struct Resultado {
        Outcome envio;
        std::optional<Outcome> resolve;
        template <class A>
        friend void keep(A& a, Resultado& v)
        {
            a & v.envio & v.resolve;
        }
    };
    std::map<QString, Resultado> resultados;
    // By "kind/key", how often a document went into the store, whatever its outcome. Sends refused
    // before that point are not counted.
    std::map<QString, int> tomados;
    qlonglong protocolosEnvio = 0;
    // The result points into documents and holds until a document of that kind is added or erased;
    // nullptr when the key is empty or not held.
    Pairs* documento(const QString& kind, const QString& chave);
    QString envia(const ManagerRequest& r);
    QString enviaCTe(FakeDocumentServer::Envio& e);
    QString enviaPontoDeVenda(FakeDocumentServer::Envio& e);
    void aplicar(Pairs& doc, const Outcome& o);
    QString resolve(const ManagerRequest& r);
    QString descarta(const ManagerRequest& r);
    QString xml(const ManagerRequest& r);
    QString status(const ManagerRequest& r) const;
    // Correction letters by key, the printers of their prints, the files served at "/arquivos/".
    std::map<QString, std::vector<FakeDocumentServer::CartaRegistrada>> cartas;
    QStringList impressoesCCe;
    // By file name, the bytes of the PDFs the prints made; they are served without a cookie, as
    // the print's reply is a plain address.
    std::map<QString, QByteArray> arquivos;
    // Asked in the order they were added for a name that arquivos does not have; the first one
    // that returns bytes wins.
    std::vector<std::function<std::optional<QByteArray>(const QString&)>> fontesArquivos;
    QString enviaCCe(FakeDocumentServer::Envio& e);
    QString emailCCe(const ManagerRequest& r);
    QString cancela(const ManagerRequest& r);
    QString imprimeCCe(const ManagerRequest& r);
    // The point of sale's prints and the notes' PDF ("imprime" of "nfce" and "nfe", "printmanager").
    std::vector<FakeDocumentServer::Impressao> impressoes;
    QString imprimeDocumento(const ManagerRequest& r);
    QString printManager(const ManagerRequest& r);
    void handle(const httplib::Request& req, httplib::Response& res);
    peers::KeptState kept;
    // One list serves both the writer and the reader, so the members written and those read back
    // are the same and in the same order. Scripts, outcomes, requests, accounts and certificates
    // are not in it, so a test has to set them again after a restart.
    template <class A>
    void keepAll(A& a)
    {
        a & documents & inutilizadas & protocolos & modos & tomados & protocolosEnvio & cartas & arquivos;
    }
    // Called from handle's scope guard, thus from a destructor, where an escaping exception would
    // end the process; a failed write is therefore reported on stderr and the request goes on.
    void store()
    {
        try {
            kept.write([this](peers::KeptWriter& w) { keepAll(w); });
        } catch (const std::exception& e) {
            std::fprintf(stderr, "fake_document_server: %s\n", e.what());
        }
    }
};

// Names the file first and then loads what it holds into the state. The constructor already
// started the listener, hence the lock: a request could otherwise be handled halfway through the
// loading.
void FakeDocumentServer::keepStateIn(const QString& file)
{
    std::lock_guard<std::mutex> lock(d_->mutex);
    d_->kept.keepIn(file, QByteArrayLiteral("fake_document_server 1"));
    d_->kept.read([this](peers::KeptReader& r) { d_->keepAll(r); });
}

// Goes through the kind's documents in order of arrival and gives one row per match: the asked
// fields joined by the delimiter, the rows by CRLF. An unknown kind, or no match, gives an empty
// text. handle has already refused unknown field names.
QString FakeDocumentServer::State::consulta(const ManagerRequest& r) const
{
    const QStringList campos = r.param(QStringLiteral("Campos")).split(u',', Qt::SkipEmptyParts);
    // Conditions "name=value" joined by " and ".
    Pairs condicoes;
    // The value is everything after the first "=", taken as it is, while the name is trimmed. The
    // separator is matched exactly, so " AND " would not split the conditions.
    for (const QString& c : r.param(QStringLiteral("Filtro")).split(QStringLiteral(" and "), Qt::SkipEmptyParts))
        condicoes.emplace_back(c.section(u'=', 0, 0).trimmed(), c.section(u'=', 1));
    const QString limiteTexto = r.param(QStringLiteral("limite"));
    // -1 means no limit; "0" gives no rows at all.
    const int limite = limiteTexto.isEmpty() ? -1 : limiteTexto.toInt();

    QStringList linhas;
    const auto it = documents.find(r.kind);
    if (it != documents.end()) {
        for (const Pairs& doc : it->second) {
            // Counts the rows found and not the documents looked at, so limite=2 gives the first
            // two matches wherever they stand.
            if (limite >= 0 && linhas.size() >= limite)
                break;
            bool casa = true;
            // A document matches when each condition's value is equal, case included. A field the
            // document lacks reads as empty, so "nprotcanc=" finds the documents without a
            // cancellation protocol.
            for (const auto& [nome, valor] : condicoes)
                casa = casa && valueOf(doc, nome) == valor;
            if (!casa)
                continue;
            QStringList valores;
            for (const QString& campo : campos) {
                const QString v = valueOf(doc, campo.trimmed());
                // the point of sale's documents: the server's line-delimiter mark inside the frame
                const QString fim = r.kind == QLatin1String("nfce") ? QStringLiteral("\\\\linedelimiter]]>")
                                                                     : QStringLiteral("]]>");
                // XML columns are framed so that their text cannot be mistaken for a delimiter or
                // a row end; an empty one stays empty, without a frame.
                valores << (campo.trimmed().startsWith(QLatin1String("xml"), Qt::CaseInsensitive) && !v.isEmpty()
                                ? QStringLiteral("<![CDATA[") + v + fim
                                : v);
            }
            linhas << valores.join(delimitador);
        }
    }
    return linhas.join(QStringLiteral("\r\n"));
}

// The voiding request as the server checks it before it asks the authority, and the authority's rules
// for the range and the justification; a refusal comes in the voiding's error form (commas).
QString FakeDocumentServer::State::inutiliza(const ManagerRequest& r)
{
    // The CTe's form differs from the others in its field names and in the extra "arquivo", which
    // has to repeat the other fields.
    const bool cte = r.kind == QLatin1String("cte");
    const QStringList ordem = cte ? QStringList{"Ano", "cnpj", "Serie", "CTIni", "CTFin", "Justificativa", "arquivo"}
                                  : QStringList{"Grupo", "CNPJ", "Ano", "Serie", "NFIni", "NFFin", "Justificativa"};
    const auto recusa = [](const QString& texto) { return QStringLiteral("EXCEPTION,EInutilizacao,") + texto; };
    // the point of sale's voiding (both of its kinds) names no group
    const QStringList ordemPdv{"Ano", "Serie", "NFIni", "NFFin", "CNPJ", "Justificativa"};
    // "nfe" may come in either form, the one with the group or the point of sale's. With the
    // latter the voided numbers also become rows of the store, at most 1000 for one request.
    const bool pdv = r.kind == QLatin1String("nfce") || r.kind == QLatin1String("nfe");
    QStringList nomes;
    for (const auto& [nome, valor] : r.fields)
        nomes << nome;
    // The names must match in order and in case, although they are read without case further down.
    // "nfce" takes just the point of sale's order, "nfe" takes both, and the other kinds take
    // their own.
    if (r.kind == QLatin1String("nfce") ? nomes != ordemPdv : nomes != ordem && !(pdv && nomes == ordemPdv))
        return recusa(QStringLiteral("Campos fora da ordem: ") + nomes.join(u','));
    if (cte) {
        QStringList linhas;
        // The first six fields as "name=value" lines joined by CRLF are what "arquivo" must hold.
        // The index is in range because the order check above fixed seven fields.
        for (int i = 0; i < 6; ++i)
            linhas << r.fields.at(std::size_t(i)).first + u'=' + r.fields.at(std::size_t(i)).second;
        if (r.field(QStringLiteral("arquivo")) != linhas.join(QStringLiteral("\r\n")))
            return recusa(QStringLiteral("arquivo diferente dos campos"));
    } else if (nomes.contains(QStringLiteral("Grupo")) && r.field(QStringLiteral("Grupo")) != account.grupo) {
        // Reached just for the form that carries a group; the point of sale's form has none to
        // compare.
        return recusa(QStringLiteral("Grupo diferente da conta"));
    }
    // Field names are looked up without case, so this reads "cnpj" of the CTe form and "CNPJ" of
    // the others.
    if (r.field(QStringLiteral("cnpj")) != account.cnpj)
        return recusa(QStringLiteral("Rejeicao: 213 - CNPJ do emitente difere do CNPJ do certificado"));
    bool ok1 = false, ok2 = false, ok3 = false;
    const int ano = r.field(QStringLiteral("Ano")).toInt(&ok1);
    const QString serie = r.field(QStringLiteral("Serie"));
    const qlonglong inicial = r.field(cte ? QStringLiteral("CTIni") : QStringLiteral("NFIni")).toLongLong(&ok2);
    const qlonglong final = r.field(cte ? QStringLiteral("CTFin") : QStringLiteral("NFFin")).toLongLong(&ok3);
    const QString just = r.field(QStringLiteral("Justificativa"));
    // The year is the two-digit one: 26 passes, 2026 is refused.
    if (!ok1 || ano < 0 || ano > 99)
        return recusa(QStringLiteral("Rejeicao: 452 - Ano de inutilizacao invalido"));
    // For "nfse" the series may be any text that is not empty; the other kinds are held to 0 to
    // 999.
    if (serie.isEmpty() || (r.kind != QLatin1String("nfse") && (serie.toInt() < 0 || serie.toInt() > 999)))
        return recusa(QStringLiteral("Rejeicao: 244 - Serie invalida"));
    // A single number is a valid range (7 to 7); 0 as the first number, or 8 to 7, is refused.
    if (!ok2 || !ok3 || inicial < 1 || final < inicial)
        return recusa(QStringLiteral("Rejeicao: 241 - Numero final menor que numero inicial"));
    // 15 to 255 characters on one line, with no blanks at either end; a text padded with blanks to
    // reach 15 is refused as well.
    if (just.size() < 15 || just.size() > 255 || just != just.trimmed() || just.contains(u'\r') || just.contains(u'\n'))
        return recusa(QStringLiteral("Rejeicao: 225 - Falha no Schema XML: xJust invalido"));
    // Ranges are kept apart by kind and series, so the same numbers can be voided in series 1 and
    // in series 2.
    auto& faixas = inutilizadas[r.kind + u'/' + serie];
    // Two ranges overlap when each starts no later than the other ends. With 10 to 20 voided, 15
    // to 25 is refused (15 <= 20 and 25 >= 10) and 21 to 25 is taken (21 > 20).
    for (const auto& [de, ate] : faixas)
        if (inicial <= ate && final >= de)
            return recusa(QStringLiteral("Rejeicao: 256 - Uma das numeracoes informadas ja esta inutilizada"));
    // Added after the last check, so a refused request leaves no range behind and uses up no
    // protocol.
    faixas.emplace_back(inicial, final);
    // Fifteen digits: 1352, the year in two and the counter in nine. Year 26 and the first voiding
    // give 135226000000001.
    const QString protocolo = QStringLiteral("1352%1%2").arg(ano, 2, 10, QChar(u'0')).arg(++protocolos, 9, 10, QChar(u'0'));
    // the point of sale's voided numbers are listed by its consultation, each "INUTILIZADA"
    if (pdv && nomes == ordemPdv)
        for (qlonglong n = inicial; n <= final && n < inicial + 1000; ++n)
            documents[r.kind].push_back({{"nnf", QString::number(n)},
                                         {"serie", serie},
                                         {"situacao", "INUTILIZADA"},
                                         {"cstat", "102"},
                                         {"xmotivo", "Inutilizacao de numero homologado"},
                                         {"nprotenvio", protocolo}});
    // The two reply forms differ by the comma before the message, which the CTe form does not
    // have.
    return protocolo + (cte ? QStringLiteral("|102|Inutilizacao de numero homologado")
                            : QStringLiteral("|102|,Inutilizacao de numero homologado"));
}

namespace {

// The mode words the server takes per kind, as it writes them.
const QStringList& palavrasModo(const QString& kind)
{
    // The first word of a kind is also its mode until another one is set. "nfse" has no entry, so
    // its mode reads as empty and a change of it is refused.
    static const std::map<QString, QStringList> palavras{
        {"cte", {"Normal", "FSDA", "SVCRS", "SVCSP"}},
        {"nfe", {"Normal", "FSDA", "SVCAN", "SVCRS", "EPEC", "SCAN", "DPEC"}},
        {"mdfe", {"NORMAL", "CONTINGENCIA"}},
        {"nfce", {"1", "FSDA", "10"}}};
    static const QStringList nenhuma;
    const auto it = palavras.find(kind);
    return it == palavras.end() ? nenhuma : it->second;
}

} // namespace

// "modo": the settings (getconfig, GetConfig=1), a mode change (Modo=word, refused for a word the kind
// does not take), the certificate's expiry (GETVENCIMENTOCERTIFICADO with the account's group and CNPJ,
// NFSe the city first), the taxable-unit printing switch.
QString FakeDocumentServer::State::modo(const ManagerRequest& r)
{
    // value(0) gives an empty string for an empty list, so a kind without words needs no special
    // case.
    const QString atual = modos.count(r.kind) ? modos.at(r.kind) : palavrasModo(r.kind).value(0);
    QStringList nomes;
    // The names in lower case and in the order sent, since the certificate request below is
    // checked for its order as well as for its content.
    for (const auto& [nome, valor] : r.query)
        nomes << nome.toLower();
    if (has(r.query, QStringLiteral("GETVENCIMENTOCERTIFICADO"))) {
        const QStringList ordem = r.kind == QLatin1String("nfse")
                                      ? QStringList{"getvencimentocertificado", "nomecidade", "grupo", "cnpj"}
                                      : QStringList{"getvencimentocertificado", "grupo", "cnpj"};
        if (nomes != ordem)
            return erro(QStringLiteral("EParametro"), QStringLiteral("Parâmetros fora da ordem: ") + nomes.join(u','));
        if (r.param(QStringLiteral("Grupo")) != account.grupo)
            return erro(QStringLiteral("ECertificado"), QStringLiteral("Grupo não cadastrado: ") + r.param(QStringLiteral("Grupo")));
        if (r.kind == QLatin1String("nfse") && r.param(QStringLiteral("nomecidade")) != cidade)
            return erro(QStringLiteral("ECertificado"), QStringLiteral("Cidade não configurada: ") + r.param(QStringLiteral("nomecidade")));
        const auto it = vencimentos.find(r.param(QStringLiteral("CNPJ")));
        // An empty reply tells that no certificate is registered for the CNPJ asked, which need
        // not be the account's own.
        return it == vencimentos.end() ? QString() : it->second.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    if (has(r.query, QStringLiteral("getconfig")) || r.param(QStringLiteral("GetConfig")) == QLatin1String("1"))
    {
        // at() is used behind count() so that asking for the settings adds no entry for the kind.
        const QString numero = numeracao.count(r.kind) ? numeracao.at(r.kind) : QStringLiteral("0");
        return QStringLiteral("ModoOperacao=%1\r\nAmbiente=%2").arg(atual).arg(ambiente)
               + (numero.isEmpty() ? QString() : QStringLiteral("\r\nNumeroAutomatico=") + numero);
    }
    if (has(r.query, QStringLiteral("Modo"))) {
        const QString pedido = r.param(QStringLiteral("Modo"));
        const QStringList& aceitas = palavrasModo(r.kind);
        // The word is compared without case, but the server's own spelling is stored: "svcan" for
        // "nfe" puts "SVCAN" in force.
        const auto it = std::find_if(aceitas.begin(), aceitas.end(),
                                     [&](const QString& p) { return p.compare(pedido, Qt::CaseInsensitive) == 0; });
        if (pedido.isEmpty() || it == aceitas.end())
            return erro(QStringLiteral("EModoOperacao"), QStringLiteral("Modo de operação inválido: ") + pedido);
        // From here on the settings, the status and mode() report this word; it is among the state
        // that is kept.
        modos[r.kind] = *it;
        return QStringLiteral("OK") + delimitador + QStringLiteral("Modo de operação alterado para ") + *it;
    }
    if (has(r.query, QStringLiteral("ImprimirUnidadeTributada")))
        return QStringLiteral("OK");
    if (r.query.empty()) // a bare request: the mode in force
        return QStringLiteral("ModoOperacao=") + atual;
    return erro(QStringLiteral("EParametro"), QStringLiteral("Operação de modo não informada"));
}

// "status": the environment, the mode in force and the two services' situations, or the expired
// certificate's text.
QString FakeDocumentServer::State::status(const ManagerRequest& r) const
{
    const auto vencimento = vencimentoDaConta();
    // An expired certificate replaces the whole status with an error. An account without a
    // certificate still gets the ordinary status.
    if (vencimento && *vencimento < QDateTime::currentDateTime())
        return erro(QStringLiteral("ECertificado"),
                    QStringLiteral("Certificado vencido em ") + vencimento->toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    const QString atual = modos.count(r.kind) ? modos.at(r.kind) : palavrasModo(r.kind).value(0);
    // A sectioned text whose first section holds its items on one line, parted by "|" whatever the
    // server's delimiter is.
    return QStringLiteral("[Status]\r\nAMBIENTE=%1|MODOATUAL=%2|SCAN=107 Serviço SVC em operação|"
                          "NORMAL=107 Serviço em Operação|[Estatística]\r\nEnviados=0")
        .arg(ambiente == 1 ? QStringLiteral("Produção") : QStringLiteral("Homologação"), atual);
}

// ---- sends: "envia", "resolve", "descarta", "xml"

namespace {

using Envio = FakeDocumentServer::Envio;

// Local time, in the form the consultation's date fields have.
QString agora() { return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); }
// The offset is fixed at three hours behind UTC, so the text ends in "-03:00" whatever the time
// zone of the machine.
QString agoraIso() { return QDateTime::currentDateTime().toOffsetFromUtc(-3 * 3600).toString(Qt::ISODate); }

// An empty text is not a number here; all_of alone would accept it.
bool soDigitos(const QString& t)
{
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
}

// A small processed XML with the fields a reader looks up. The markers are filled by number and
// not by place: the series is %3 and stands before the number, %2.
QString xmlAutorizado(const QString& chave, const QString& numero, const QString& serie, const QString& protocolo,
                      const QString& cstat, const QString& motivo)
{
    return QStringLiteral("<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><CTe><infCte "
                          "Id=\"CTe%1\" versao=\"4.00\"><ide><serie>%3</serie><nCT>%2</nCT></ide></infCte></CTe>"
                          "<protCTe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>FAKE-MANAGER</verAplic>"
                          "<chCTe>%1</chCTe><dhRecbto>%4</dhRecbto><nProt>%5</nProt><cStat>%6</cStat>"
                          "<xMotivo>%7</xMotivo></infProt></protCTe></cteProc>")
        .arg(chave, numero, serie, agoraIso(), protocolo, cstat, motivo);
}

QString xmlCancelamento(const QString& chave, const QString& protocolo)
{
    return QStringLiteral("<procEventoCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><eventoCTe "
                          "versao=\"4.00\"><infEvento Id=\"ID110111%1001\"><chCTe>%1</chCTe><tpEvento>110111</tpEvento>"
                          "<nSeqEvento>1</nSeqEvento></infEvento></eventoCTe><retEventoCTe versao=\"4.00\"><infEvento>"
                          "<tpAmb>2</tpAmb><cStat>135</cStat><xMotivo>Evento registrado e vinculado a CT-e</xMotivo>"
                          "<chCTe>%1</chCTe><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
                          "<dhRegEvento>%2</dhRegEvento><nProt>%3</nProt></infEvento></retEventoCTe></procEventoCTe>")
        .arg(chave, agoraIso(), protocolo);
}

} // namespace

// The check digit of the key's first 43 digits: weights 2 to 9 run from the right and start again
// at 2. For 42 zeros and a final 5 the sum is 5 * 2 = 10, 10 % 11 is 10, and the digit is 11 - 10
// = 1. The argument must hold digits, because digitValue gives -1 for anything else.
QString FakeDocumentServer::digitoChave(const QString& chave43)
{
    int soma = 0, peso = 2;
    for (qsizetype i = chave43.size() - 1; i >= 0; --i) {
        soma += chave43.at(i).digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    // Remainders 0 and 1 would give 11 and 10, which are not one digit; both become 0.
    return QString::number(soma % 11 < 2 ? 0 : 11 - soma % 11);
}

// The lines of "arquivo" with either line ending and without the blank ones. Blanks at the ends of
// a line are kept, since they may belong to a value.
QStringList FakeDocumentServer::linhasDoArquivo(const ManagerRequest& r)
{
    QStringList linhas;
    for (QString line : r.field(QStringLiteral("arquivo")).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            linhas << line;
    }
    return linhas;
}

// Settings are the "name=value" lines between the batch header and the body. One that is missing
// reads as empty, which envia uses to choose the default handler.
QString Envio::setting(const QString& name) const { return valueOf(settings, name); }

// Cuts the body at each line equal to opening. Lines before the first opening line make a group of
// their own, so nothing is lost and the caller can notice them by the group's first line, as
// enviaCTe does.
std::vector<QStringList> Envio::groups(const QString& opening) const
{
    std::vector<QStringList> out;
    for (const QString& line : body) {
        // The test for an empty list comes first because out.back() needs a group to exist.
        if (out.empty() || line.compare(opening, Qt::CaseInsensitive) == 0)
            out.emplace_back();
        out.back() << line;
    }
    return out;
}

// The first line with this name gives the value, everything after its first "=": "obs=a=b" gives
// "a=b". A bare word of the same name is passed over, and a missing name gives an empty string.
QString Envio::value(const QStringList& lines, const QString& name)
{
    for (const QString& line : lines)
        if (line.section(u'=', 0, 0).compare(name, Qt::CaseInsensitive) == 0 && line.contains(u'='))
            return line.section(u'=', 1);
    return {};
}

// The document of the request's kind with this key, straight from the store and without a lock, as
// this runs within the handling of a request.
Pairs* Envio::document(const QString& key) const { return state_.documento(request.kind, key); }

// Stores without looking for the same key; the handler has to check that first. The reference
// holds until the next document of the kind is added or erased.
Pairs& Envio::addDocument(const Pairs& fields) const
{
    auto& docs = state_.documents[request.kind];
    docs.push_back(fields);
    return docs.back();
}

// Replaces the first pair with this name, or appends one, so repeated calls leave a single pair.
// Names are compared without case and keep the spelling they were first stored with.
void Envio::set(Pairs& document, const QString& name, const QString& value)
{
    for (auto& [n, v] : document)
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    document.emplace_back(name, value);
}

// Goes to the state directly. A handler must use this one and not FakeDocumentServer::erro, which
// would lock the mutex that the request already holds.
QString Envio::erro(const QString& name, const QString& message) const { return state_.erro(name, message); }
const QString& Envio::delimitador() const { return state_.delimitador; }

// The first document whose "chave" equals the key. An empty key is refused up front, because a
// document stored without a "chave" would match it.
Pairs* FakeDocumentServer::State::documento(const QString& kind, const QString& chave)
{
    auto it = documents.find(kind);
    if (it == documents.end() || chave.isEmpty())
        return nullptr;
    for (Pairs& doc : it->second)
        if (valueOf(doc, QStringLiteral("chave")) == chave)
            return &doc;
    return nullptr;
}

// The text of "arquivo" read into its header, settings and body, handed to the handler of its "documento".
QString FakeDocumentServer::State::envia(const ManagerRequest& r)
{
    if (!has(r.fields, QStringLiteral("arquivo")))
        return erro(QStringLiteral("EParametro"), QStringLiteral("Campo arquivo não informado"));
    // Envio carries the request and this state to the handler, which stores documents and builds
    // errors through it.
    Envio e(r, *this);
    e.lines = linhasDoArquivo(r);
    qsizetype i = 0;
    if (!e.lines.isEmpty() && e.lines.first().compare(QLatin1String("incluirenviCTe"), Qt::CaseInsensitive) == 0) {
        // The batch header runs up to "salvarenviCTe". If the loop reaches the end without that
        // line, i equals the size and the batch is refused. Other documents have no such header
        // and start with their settings.
        for (i = 1; i < e.lines.size() && e.lines.at(i).compare(QLatin1String("salvarenviCTe"), Qt::CaseInsensitive); ++i)
            e.header.emplace_back(e.lines.at(i).section(u'=', 0, 0), e.lines.at(i).section(u'=', 1));
        if (i == e.lines.size())
            return erro(QStringLiteral("EspdManTx2Exception"), QStringLiteral("Lote sem salvarenviCTe"));
        if (!soDigitos(valueOf(e.header, QStringLiteral("idLote"))) || valueOf(e.header, QStringLiteral("versao")).isEmpty())
            return erro(QStringLiteral("EspdManTx2Exception"), QStringLiteral("Lote sem idLote numérico ou versao"));
        // Steps over the closing line, so that the settings start right after it.
        ++i;
    }
    // The first line without "=" ends the settings. With "Formato=tx2", "documento=cce",
    // "INCLUIR", "chavenota=1" there are two settings, and the body starts at "INCLUIR".
    for (; i < e.lines.size() && e.lines.at(i).contains(u'='); ++i)
        e.settings.emplace_back(e.lines.at(i).section(u'=', 0, 0), e.lines.at(i).section(u'=', 1));
    e.body = e.lines.mid(i);
    if (e.setting(QStringLiteral("Formato")).compare(QLatin1String("tx2"), Qt::CaseInsensitive) != 0)
        return erro(QStringLiteral("EspdManTx2Exception"), QStringLiteral("Formato do arquivo não informado"));
    // A missing "documento" gives the empty key, under which the constructor registers the default
    // handler of a kind. The word is lowered because defineEnviaDocument stores it that way.
    const auto porTipo = enviaDocs.find(r.kind);
    const QString documento = e.setting(QStringLiteral("documento")).toLower();
    if (porTipo == enviaDocs.end() || !porTipo->second.count(documento))
        return erro(QStringLiteral("EspdManDocumentoException"),
                    QStringLiteral("Documento não suportado: ") + e.setting(QStringLiteral("documento")));
    return porTipo->second.at(documento)(e);
}

// The CTe of a send: every one read and checked before any is taken; then each goes into the store with
// the authority's outcome for its key.
QString FakeDocumentServer::State::enviaCTe(Envio& e)
{
    struct Lido {
        QString chave, numero, serie, email;
    };
    // Filled by the first pass. An error in a later CTe returns before anything is stored, so a
    // file is taken whole or not at all.
    std::vector<Lido> lidos;
    for (const QStringList& grupo : e.groups(QStringLiteral("incluirCTe"))) {
        // A group that does not start with the opening word holds lines from before the first CTe.
        if (grupo.first().compare(QLatin1String("incluirCTe"), Qt::CaseInsensitive) != 0)
            return erro(QStringLiteral("EspdManTx2Exception"), QStringLiteral("Linha fora de um CTe: ") + grupo.first());
        const QString id = Envio::value(grupo, QStringLiteral("id_3"));
        const QString chave = id.mid(3);
        // "CTe" followed by exactly 44 digits. The later cuts at fixed places and the check digit
        // rely on this.
        if (!id.startsWith(QLatin1String("CTe")) || chave.size() != 44 || !soDigitos(chave))
            return erro(QStringLiteral("EspdManTx2Exception"), QStringLiteral("Chave de acesso inválida no campo id_3: ") + id);
        for (const Lido& l : lidos)
            if (l.chave == chave)
                return erro(QStringLiteral("EspdManCTeDuplicidadeException"),
                            QStringLiteral("CTe com a chave %1 repetido no arquivo").arg(chave));
        // A held key is refused whatever its situation, a rejected one included; it has to be
        // discarded before it can be sent again. The point of sale's send differs here and
        // replaces a rejected one.
        if (Pairs* doc = documento(e.request.kind, chave))
            return erro(QStringLiteral("EspdManCTeDuplicidadeException"),
                        QStringLiteral("Já existe um CTe com a chave %1 (situação %2)")
                            .arg(chave, valueOf(*doc, QStringLiteral("situacao"))));
        lidos.push_back({chave, Envio::value(grupo, QStringLiteral("nCT_12")), Envio::value(grupo, QStringLiteral("serie_11")),
                         Envio::value(grupo, QStringLiteral("emaildestinatario"))});
    }
    if (lidos.empty())
        return erro(QStringLiteral("EspdManTx2Exception"), QStringLiteral("Nenhum CTe no arquivo"));
    QStringList resposta;
    for (const Lido& l : lidos) {
        // A new document starts without situation and status; aplicar fills them in below. The
        // reference is used just within this turn of the loop, as the next addDocument may move
        // the list.
        Pairs& doc = e.addDocument({{"chave", l.chave},
                                    {"lote", valueOf(e.header, QStringLiteral("idLote"))},
                                    {"nct", l.numero},
                                    {"numero", l.numero},
                                    {"serie", l.serie},
                                    {"emailtomador", l.email},
                                    {"envemail", "0"}});
        // Counted before the outcome is known, so a rejected document counts as taken.
        ++tomados[e.request.kind + u'/' + l.chave];
        const auto it = resultados.find(e.request.kind + u'/' + l.chave);
        // Without an outcome set for the key the document is authorised. The checks of the key
        // below come after this and override even an outcome a test has set.
        Outcome o = it == resultados.end() ? Outcome::authorised() : it->second.envio;
        // The authority's own checks of the key.
        if (digitoChave(l.chave.left(43)) != l.chave.mid(43))
            o = Outcome::rejected(QStringLiteral("253"),
                                  QStringLiteral("Rejeição: Dígito Verificador da chave de acesso composta inválido"));
        else if (l.chave.mid(20, 2) != QLatin1String("57") || l.chave.mid(22, 3).toInt() != l.serie.toInt()
                 || l.chave.mid(25, 9).toLongLong() != l.numero.toLongLong())
            o = Outcome::rejected(QStringLiteral("227"), QStringLiteral("Rejeição: Chave de Acesso do Campo Id difere "
                                                                        "da concatenação dos campos correspondentes"));
        // The key's parts were compared as numbers, so "001" in the key agrees with a series "1".
        // For a valid key, places 20 to 21 hold 57, 22 to 24 the series and 25 to 33 the number.
        aplicar(doc, o);
        // The reply is read back from the stored document, so it cannot differ from what a later
        // consultation shows.
        resposta << l.chave + delimitador + valueOf(doc, QStringLiteral("situacao")) + delimitador
                        + valueOf(doc, QStringLiteral("cstat")) + delimitador + valueOf(doc, QStringLiteral("motivo"));
    }
    return resposta.join(QStringLiteral("\r\n"));
}

// The processed XML of an authorised or denied point-of-sale document or note.
static void processadaPontoDeVenda(Pairs& doc)
{
    // Has to run after aplicar, since the situation, protocol and status are read from the
    // document. For other situations nothing is written, and "xmldestinatario" stays as it was.
    const QString situacao = valueOf(doc, QStringLiteral("situacao"));
    if (situacao == QLatin1String("AUTORIZADA") || situacao == QLatin1String("DENEGADA"))
        Envio::set(doc, QStringLiteral("xmldestinatario"),
                   QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe><infNFe "
                                  "Id=\"NFe%1\" versao=\"4.00\"/></NFe><protNFe versao=\"4.00\"><infProt><chNFe>%1</chNFe>"
                                  "<nProt>%2</nProt><cStat>%3</cStat></infProt></protNFe></nfeProc>")
                       .arg(valueOf(doc, QStringLiteral("chave")), valueOf(doc, QStringLiteral("nprotenvio")),
                            valueOf(doc, QStringLiteral("cstat"))));
}

// The point of sale's document of a send ("nfce" or "nfe"): read and checked, then taken with the
// authority's outcome for its key.
QString FakeDocumentServer::State::enviaPontoDeVenda(Envio& e)
{
    const QString& kind = e.request.kind;
    const QString palavra = kind == QLatin1String("nfce") ? QStringLiteral("NFCe") : QStringLiteral("NFe");
    // With automatic numbering the server would give the number, so a document that brings its own
    // is refused before its text is looked at.
    if (numeracao.count(kind) && numeracao.at(kind) == QLatin1String("1"))
        return erro(QStringLiteral("EspdManNumeracaoException"),
                    QStringLiteral("A numeração automática da %1 está ativa: o documento não pode trazer o seu número").arg(palavra));
    if (!soDigitos(e.setting(QStringLiteral("NumLote"))))
        return erro(QStringLiteral("EspdManTx2Exception"), QStringLiteral("NumLote não informado ou não numérico"));
    if (e.body.isEmpty() || e.body.first().compare(QLatin1String("INCLUIR"), Qt::CaseInsensitive) != 0
        || !e.body.contains(QStringLiteral("SALVAR"), Qt::CaseInsensitive))
        return erro(QStringLiteral("EspdManTx2Exception"), QStringLiteral("Documento sem INCLUIR ou SALVAR"));
    const QString id = Envio::value(e.body, QStringLiteral("ID_A03"));
    // The prefix also sets where the key starts: 4 characters for "nfce" and 3 for "nfe". It is
    // compared without case.
    const QString prefixo = kind == QLatin1String("nfce") ? QStringLiteral("NFCE") : QStringLiteral("NFE");
    const QString chave = id.mid(prefixo.size());
    if (!id.startsWith(prefixo, Qt::CaseInsensitive) || chave.size() != 44 || !soDigitos(chave))
        return erro(QStringLiteral("EspdManTx2Exception"), QStringLiteral("Chave de acesso inválida no campo ID_A03: ") + id);
    // A rejected document is replaced by the new send; in another situation the key counts as a
    // duplicate. No discard is needed in between.
    if (Pairs* doc = documento(kind, chave)) {
        const QString situacao = valueOf(*doc, QStringLiteral("situacao"));
        if (situacao != QLatin1String("REJEITADA"))
            return erro(QStringLiteral("EspdMan%1DuplicidadeException").arg(palavra),
                        QStringLiteral("Já existe uma %1 com a chave %2 (situação %3)").arg(palavra, chave, situacao));
        // The pointer minus the start of the list gives the place to erase. doc is not valid after
        // this line.
        auto& docs = documents[kind];
        docs.erase(docs.begin() + (doc - docs.data()));
    }
    // Kept with the document as "true" or an empty string; the line may stand anywhere in the
    // body.
    bool ignorarModo = false;
    for (const QString& linha : e.body)
        ignorarModo = ignorarModo || linha.trimmed().compare(QLatin1String("ignorarmodo=true"), Qt::CaseInsensitive) == 0;
    const QString numero = Envio::value(e.body, QStringLiteral("NNF_B08"));
    const QString serie = Envio::value(e.body, QStringLiteral("SERIE_B07"));
    const QString email = Envio::value(e.body, QStringLiteral("EmailDestinatario"));
    Pairs& doc = e.addDocument({{"chave", chave},
                                {"lote", e.setting(QStringLiteral("NumLote"))},
                                {"nnf", numero},
                                {"numero", numero},
                                {"serie", serie},
                                {"email", email},
                                {"envemail", "0"},
                                {"ignorarmodo", ignorarModo ? "true" : ""}});
    ++tomados[kind + u'/' + chave];
    const auto it = resultados.find(kind + u'/' + chave);
    // The outcome set for the key, or authorised by default; a wrong check digit below replaces
    // it. Unlike the CTe's send, the series and number are not compared with the key.
    Outcome o = it == resultados.end() ? Outcome::authorised() : it->second.envio;
    if (digitoChave(chave.left(43)) != chave.mid(43))
        o = Outcome::rejected(QStringLiteral("253"),
                              QStringLiteral("Rejeição: Dígito Verificador da chave de acesso composta inválido"));
    aplicar(doc, o);
    const QString situacao = valueOf(doc, QStringLiteral("situacao"));
    // aplicar words its default reason for a CT-e, so an authorised document gets the NF-e wording
    // here, unless the outcome brought a reason of its own.
    if (valueOf(doc, QStringLiteral("cstat")) == QLatin1String("100") && o.motivo.isEmpty()) {
        Envio::set(doc, QStringLiteral("motivo"), QStringLiteral("Autorizado o uso da NF-e"));
        Envio::set(doc, QStringLiteral("xmotivo"), QStringLiteral("Autorizado o uso da NF-e"));
    }
    // Comes after aplicar has written the protocol and status that go into this XML.
    processadaPontoDeVenda(doc);
    return chave + delimitador + situacao + delimitador + valueOf(doc, QStringLiteral("cstat")) + delimitador
           + valueOf(doc, QStringLiteral("xmotivo"));
}

// The document as the authority left it: situation, status, reason, and the protocol, dates and XML of an
// authorised, denied or cancelled one.
void FakeDocumentServer::State::aplicar(Pairs& doc, const Outcome& o)
{
    using K = Outcome::Kind;
    // Copied before the fields are written: Envio::set may append to doc and move its pairs.
    const QString chave = valueOf(doc, QStringLiteral("chave"));
    QString situacao, cstat, motivo;
    switch (o.kind) {
    // A cancelled outcome is first written as an authorised one, so that it gets its authorisation
    // protocol, date and XML; the block at the end then turns it into a cancellation.
    case K::Authorised:
    case K::Cancelled:
        situacao = QStringLiteral("AUTORIZADA"), cstat = QStringLiteral("100"), motivo = QStringLiteral("Autorizado o uso do CT-e");
        break;
    case K::Rejected:
        situacao = QStringLiteral("REJEITADA"), cstat = QStringLiteral("207"),
        motivo = QStringLiteral("Rejeição: CNPJ do emitente inválido");
        break;
    case K::Processing:
        situacao = QStringLiteral("ENVIADA"), cstat = QStringLiteral("105"), motivo = QStringLiteral("Lote em processamento");
        break;
    case K::Duplicity:
        // Quotes the protocol that will be given next without using it up. With protocolosEnvio at
        // 7 the text names 150260000000008, and if the following resolve authorises the document,
        // with nothing numbered in between, it gets that same protocol.
        situacao = QStringLiteral("REJEITADA"), cstat = QStringLiteral("204"),
        motivo = QStringLiteral("Rejeição: Duplicidade de CT-e [nProt:%1][dhAut:%2]").arg(QStringLiteral("1502600000%1").arg(protocolosEnvio + 1, 5, 10, QChar(u'0')), agoraIso());
        break;
    case K::Denied:
        situacao = QStringLiteral("DENEGADA"), cstat = QStringLiteral("301"),
        motivo = QStringLiteral("Uso Denegado: Irregularidade fiscal do emitente");
        break;
    case K::Registered:
        // Held by the server but not yet seen by the authority; the prints accept this situation.
        situacao = QStringLiteral("REGISTRADA"), cstat = QStringLiteral("999"),
        motivo = QStringLiteral("Documento registrado em contingência");
        break;
    case K::Paralysed:
        situacao = QStringLiteral("REGISTRADA"), cstat = o.cstat,
        motivo = o.cstat == QLatin1String("109") ? QStringLiteral("Serviço Paralisado sem Previsão")
                                                 : QStringLiteral("Serviço Paralisado Momentaneamente (curto prazo)");
        break;
    }
    // The outcome's own values win over the defaults of the switch: rejected("539", "x") stores
    // 539 and "x" instead of 207 and its text.
    if (!o.cstat.isEmpty())
        cstat = o.cstat;
    if (!o.motivo.isEmpty())
        motivo = o.motivo;
    // The reason goes in twice, as "motivo" and as "xmotivo", because a consultation may ask for
    // either name.
    Envio::set(doc, QStringLiteral("situacao"), situacao);
    Envio::set(doc, QStringLiteral("cstat"), cstat);
    Envio::set(doc, QStringLiteral("motivo"), motivo);
    Envio::set(doc, QStringLiteral("xmotivo"), motivo);
    // These outcomes carry a protocol; a rejected, pending or registered document gets neither
    // protocol nor XML.
    if (o.kind == K::Authorised || o.kind == K::Cancelled || o.kind == K::Denied) {
        // Ten fixed digits and the counter in five, 15 in all: the first one is 150260000000001.
        // The counter is raised here, so two documents never share a number.
        const QString protocolo = QStringLiteral("1502600000%1").arg(++protocolosEnvio, 5, 10, QChar(u'0'));
        Envio::set(doc, QStringLiteral("nprotenvio"), protocolo);
        Envio::set(doc, QStringLiteral("dtautorizacao"), agora());
        const QString xml = xmlAutorizado(chave, valueOf(doc, QStringLiteral("nct")), valueOf(doc, QStringLiteral("serie")),
                                          protocolo, cstat, motivo);
        Envio::set(doc, QStringLiteral("xmlcteautorizado"), xml);
        Envio::set(doc, QStringLiteral("xml"), xml);
        // Marks the mail as sent when an authorised document has an "emailtomador". The point of
        // sale's documents keep the address under "email", so theirs stays "0".
        if (o.kind == K::Authorised && !valueOf(doc, QStringLiteral("emailtomador")).isEmpty())
            Envio::set(doc, QStringLiteral("envemail"), QStringLiteral("1"));
    }
    // Takes a second protocol, for the cancellation: if the authorisation got number 8, this one
    // is number 9. The fields of the authorisation stay in the document beside those of the
    // cancellation.
    if (o.kind == K::Cancelled) {
        const QString protocolo = QStringLiteral("1502600000%1").arg(++protocolosEnvio, 5, 10, QChar(u'0'));
        Envio::set(doc, QStringLiteral("situacao"), QStringLiteral("CANCELADA"));
        Envio::set(doc, QStringLiteral("cstat"), QStringLiteral("101"));
        Envio::set(doc, QStringLiteral("motivo"), QStringLiteral("Cancelamento de CT-e homologado"));
        Envio::set(doc, QStringLiteral("xmotivo"), QStringLiteral("Cancelamento de CT-e homologado"));
        Envio::set(doc, QStringLiteral("nprotcanc"), protocolo);
        Envio::set(doc, QStringLiteral("dtcancelamento"), agora());
        Envio::set(doc, QStringLiteral("xmlctecancelamento"), xmlCancelamento(chave, protocolo));
    }
}

// "resolve": the document asked again at the authority; a paralysed service answers its notice and
// changes nothing.
QString FakeDocumentServer::State::resolve(const ManagerRequest& r)
{
    const QString chave = r.field(QStringLiteral("chaveNota"));
    Pairs* doc = documento(r.kind, chave);
    // The name of the exception depends on the kind, since each document type reports a missing
    // key under its own.
    if (!doc)
        return erro(r.kind == QLatin1String("nfce")  ? QStringLiteral("EspdManNFCeHandleNotFoundException")
                    : r.kind == QLatin1String("nfe") ? QStringLiteral("EspdManNFeHandleNotFoundException")
                                                     : QStringLiteral("EspdManCTeHandleNotFoundException"),
                    QStringLiteral("Não foi possível localizar o handle do documento ") + chave);
    const auto it = resultados.find(r.kind + u'/' + chave);
    // Stays empty when the test set no outcome for resolving; the document is then answered as it
    // stands, apart from the duplicity case below.
    std::optional<Outcome> o;
    if (it != resultados.end())
        o = it->second.resolve;
    const QString situacao = valueOf(*doc, QStringLiteral("situacao"));
    // A document rejected as a duplicate is one the authority already has, so resolving authorises
    // it even without an outcome set.
    if (!o && valueOf(*doc, QStringLiteral("cstat")) == QLatin1String("204"))
        o = Outcome::authorised();
    if (o && o->kind == Outcome::Kind::Paralysed) {
        aplicar(*doc, *o);
        return valueOf(*doc, QStringLiteral("cstat")) + delimitador + valueOf(*doc, QStringLiteral("motivo"));
    }
    // Without a new outcome a registered document stays pending, and the answer is the stored
    // notice, in the short form of status and reason.
    if (valueOf(*doc, QStringLiteral("situacao")) == QLatin1String("REGISTRADA") && !o)
        return valueOf(*doc, QStringLiteral("cstat")) + delimitador + valueOf(*doc, QStringLiteral("motivo"));
    // These situations are settled. Resolving them again changes nothing and answers the stored
    // state, so a repeated resolve keeps the first protocol.
    const bool final = situacao == QLatin1String("AUTORIZADA") || situacao == QLatin1String("CANCELADA")
                       || situacao == QLatin1String("DENEGADA");
    // For example, a document sent as processing (ENVIADA, 105) with an authorised outcome for
    // resolving becomes AUTORIZADA with 100 here and gets its protocol now.
    if (o && !final) {
        aplicar(*doc, *o);
        if (r.kind == QLatin1String("nfe") || r.kind == QLatin1String("nfce"))
            processadaPontoDeVenda(*doc);
    }
    return QStringLiteral("Documento resolvido") + delimitador + chave + delimitador + valueOf(*doc, QStringLiteral("situacao"))
           + delimitador + valueOf(*doc, QStringLiteral("cstat")) + delimitador + valueOf(*doc, QStringLiteral("motivo"));
}

// "descarta": the server forgets a document the authority did not take, so that it may be sent again.
QString FakeDocumentServer::State::descarta(const ManagerRequest& r)
{
    // The field is found whatever the case of its name, so "ChaveNota" would do as well.
    const QString chave = r.field(QStringLiteral("chaveNota"));
    Pairs* doc = documento(r.kind, chave);
    if (!doc)
        return erro(QStringLiteral("EspdManDescartaException"), QStringLiteral("O documento %1 não foi encontrado").arg(chave));
    // Copied before the erase, as is the key; doc points into the list that is about to change.
    const QString situacao = valueOf(*doc, QStringLiteral("situacao"));
    if (situacao == QLatin1String("AUTORIZADA") || situacao == QLatin1String("CANCELADA")
        || situacao == QLatin1String("DENEGADA"))
        return erro(QStringLiteral("EspdManDescartaException"),
                    QStringLiteral("Documento %1 com situação %2 não pode ser descartado").arg(chave, situacao));
    auto& docs = documents[r.kind];
    // After this the key is unknown and a new send of it passes the duplicate check. The count of
    // how often it was taken stays.
    docs.erase(docs.begin() + (doc - docs.data()));
    return QStringLiteral("Documento descartado") + delimitador + chave;
}

// "xml": the authorised XML of a held document.
QString FakeDocumentServer::State::xml(const ManagerRequest& r)
{
    const QString chave = r.param(QStringLiteral("ChaveNota"));
    Pairs* doc = documento(r.kind, chave);
    if (!doc)
        return erro(QStringLiteral("EspdManXmlException"), QStringLiteral("O documento %1 não foi encontrado").arg(chave));
    // Group and CNPJ are compared when the request brings them and may be left out. The notes'
    // operation does not list them, so handle refuses them there before this point.
    if (has(r.query, QStringLiteral("Grupo")) && r.param(QStringLiteral("Grupo")) != account.grupo)
        return erro(QStringLiteral("EspdManXmlException"), QStringLiteral("Grupo não cadastrado: ") + r.param(QStringLiteral("Grupo")));
    if (has(r.query, QStringLiteral("CNPJ")) && r.param(QStringLiteral("CNPJ")) != account.cnpj)
        return erro(QStringLiteral("EspdManXmlException"), QStringLiteral("CNPJ de outra conta: ") + r.param(QStringLiteral("CNPJ")));
    // the notes' processed XML is the one their consultation gives
    const QString xml = valueOf(*doc, r.kind == QLatin1String("nfe") ? QStringLiteral("xmldestinatario") : QStringLiteral("xml"));
    // A document that was rejected or is still pending has no XML, which is an error and not an
    // empty reply.
    if (xml.isEmpty())
        return erro(QStringLiteral("EspdManXmlException"), QStringLiteral("O documento %1 não possui XML autorizado").arg(chave));
    return xml;
}

void FakeDocumentServer::State::handle(const httplib::Request& req, httplib::Response& res)
{
    // Filled step by step as the checks go on; a refused request is recorded with what was read up
    // to then.
    ManagerRequest r;
    r.method = QString::fromStdString(req.method);
    r.target = QString::fromStdString(req.target);
    r.path = r.target.section(u'?', 0, 0);
    for (const auto& [name, value] : req.headers)
        r.headers.emplace_back(QString::fromStdString(name), QString::fromStdString(value));
    r.body = QByteArray::fromStdString(req.body);

    // Held to the end of the request, the operation included, so requests take turns. A stall is
    // the exception, as its wait lets go of the lock.
    std::unique_lock lock(mutex);
    // Declared after the lock and thus destroyed before it: the state is written while the mutex
    // is still held, on each way out of this function.
    const auto keepIt = qScopeGuard([this] { store(); });
    // Records the request with its problem before answering. problems() lists these, count()
    // leaves them out, and they take no script from the queue.
    const auto refuse = [&](const QString& problem, int status, const QString& name, const QString& message) {
        r.problem = problem;
        requests.push_back(r);
        res.status = status;
        res.set_content(erro(name, message).toStdString(), kText);
    };

    // the files whose addresses the prints hand out, fetched without the cookie as a browser would
    if (r.method == QLatin1String("GET") && r.path.startsWith(QLatin1String("/arquivos/"))) {
        // 10 is the length of "/arquivos/". Such a fetch is answered before the request is
        // recorded, so it does not show up in requests().
        const QString nome = r.path.mid(10);
        const auto it = arquivos.find(nome);
        if (it != arquivos.end()) {
            res.status = 200;
            res.set_content(it->second.toStdString(), "application/pdf");
            return;
        }
        // These functions run with the mutex held and must not call back into locking methods of
        // the server.
        for (const auto& fonte : fontesArquivos)
            if (const std::optional<QByteArray> bytes = fonte(nome)) {
                res.status = 200;
                res.set_content(bytes->toStdString(), "application/xml; charset=utf-8");
                return;
            }
        res.status = 404;
        return;
    }
    const QString prefix = QStringLiteral("/ManagerAPIWeb/");
    // "/ManagerAPIWeb/cte/envia" gives the kind "cte" and the operation "envia";
    // "/ManagerAPIWeb/printmanager" gives just an operation. A path with more parts, or without
    // the prefix, ends as an unknown route.
    const QStringList parts = r.path.startsWith(prefix) ? r.path.mid(prefix.size()).split(u'/') : QStringList();
    if (parts.size() == 2) {
        r.kind = parts.at(0);
        r.operation = parts.at(1);
    } else if (parts.size() == 1) {
        r.operation = parts.at(0);
    }
    const Operation* op = parts.size() == 2 || parts.size() == 1 ? operation(r.kind, r.operation) : nullptr;
    if (!op)
        return refuse(QStringLiteral("operação desconhecida %1").arg(r.path), 404, QStringLiteral("ERotaInvalida"),
                      QStringLiteral("Operação não encontrada: ") + r.path);
    const QString cookie = r.header(QStringLiteral("Cookie"));
    // Checked after the route and before the method and fields, so a request with several faults
    // reports the first in this order. The refusal goes out with status 200 and is told by its
    // text.
    if (cookie != account.cookie()
        && std::none_of(outrasContas.begin(), outrasContas.end(), [&](const ManagerAccount& c) { return c.cookie() == cookie; }))
        return refuse(r.header(QStringLiteral("Cookie")).isEmpty() ? QStringLiteral("sem cookie")
                                                                    : QStringLiteral("cookie diferente da conta"),
                      200, QStringLiteral("EAutenticacao"), QStringLiteral("Acesso negado."));
    if (r.method != op->method)
        return refuse(QStringLiteral("método %1 em vez de %2").arg(r.method, op->method), 405,
                      QStringLiteral("EMetodo"), QStringLiteral("Método não permitido: ") + r.method);

    const qsizetype q = r.target.indexOf(u'?');
    // Read from the raw target, still encoded, so that a broken escape or a part without "=" is
    // seen and reported.
    QString problem = readPairs(q < 0 ? QByteArray() : r.target.mid(q + 1).toUtf8(), r.query, "parâmetro", op->flags);
    if (problem.isEmpty() && r.method == QLatin1String("POST")) {
        const QString type = r.header(QStringLiteral("Content-Type"));
        // Parameters after the type, such as a charset, are allowed.
        if (type.section(u';', 0, 0).trimmed() != QLatin1String(kForm))
            problem = QStringLiteral("content type %1").arg(type);
        else if (op->form == Operation::Form::Fields)
            problem = readPairs(r.body, r.fields, "campo");
        else if (r.body.contains('&') || r.body.contains('='))
            problem = QStringLiteral("texto codificado com & ou = sem codificação");
        else if (const auto text = formDecoded(r.body); !text)
            problem = QStringLiteral("texto com codificação inválida");
        else
            for (const QString& line : text->split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
                // In this form the body is one encoded text without a raw "&" or "=", and its
                // decoded lines are the fields. "A%3D1%0D%0AB%3D2" gives A = 1 and B = 2.
                if (!line.contains(u'=')) {
                    problem = QStringLiteral("linha sem nome=valor: %1").arg(line);
                    break;
                }
                r.fields.emplace_back(line.section(u'=', 0, 0), line.section(u'=', 1));
            }
    }
    // For a POST the names in the body are checked, for the other method those in the query. A
    // name outside the operation's list is refused, compared without case.
    const Pairs& given = r.method == QLatin1String("POST") ? r.fields : r.query;
    for (const auto& [name, value] : given)
        if (problem.isEmpty() && !op->fields.contains(name, Qt::CaseInsensitive))
            problem = QStringLiteral("campo desconhecido %1").arg(name);
    // A consultation needs "Campos" and known field names; "Visao" may be missing, but if given it
    // has to be the kind's. The first problem found is the one reported.
    if (problem.isEmpty() && r.operation == QLatin1String("consulta")) {
        const QString visao = r.param(QStringLiteral("Visao"));
        if (r.param(QStringLiteral("Campos")).isEmpty())
            problem = QStringLiteral("Campos não informado");
        else if (has(r.query, QStringLiteral("Visao")) && visao != visaoOf(r.kind))
            problem = QStringLiteral("Visao %1 em %2").arg(visao, r.kind);
        for (const QString& c : r.param(QStringLiteral("Campos")).split(u','))
            if (problem.isEmpty() && !consultaFields().contains(c.trimmed(), Qt::CaseInsensitive))
                problem = QStringLiteral("campo de consulta desconhecido %1").arg(c);
    }
    if (!problem.isEmpty())
        return refuse(problem, 200, QStringLiteral("EParametro"), problem);

    const QString filtro = r.param(QStringLiteral("Filtro"));
    // The key for the counts: from a filter that starts with "chave=" (6 characters) up to the
    // next blank, else from the body, else from the query. "chave=123 and serie=1" gives 123.
    r.key = filtro.startsWith(QLatin1String("chave="), Qt::CaseInsensitive) ? filtro.mid(6).section(u' ', 0, 0)
            : has(r.fields, QStringLiteral("ChaveNota"))                     ? r.field(QStringLiteral("ChaveNota"))
                                                                             : r.param(QStringLiteral("ChaveNota"));
    if (!r.key.isEmpty())
        r.keys << r.key;
    // A send carries its keys inside the text, so the operation brings its own function to find
    // them; one request may then count for several keys.
    if (op->keys)
        r.keys << op->keys(r);
    // Recorded before the reply is made, so a request whose answer is stalled or lost is counted
    // too.
    requests.push_back(r);

    std::optional<Script> script;
    // The front script belongs to the first accepted request and is gone afterwards; with an empty
    // queue the operation answers normally.
    auto& queue = scripts[r.kind + u'/' + r.operation];
    if (!queue.empty()) {
        script = queue.front();
        queue.pop_front();
    }
    using K = Script::Kind;
    // A stall, a drop, a truncation and a reply replaced after the effect come once the operation took
    // effect.
    std::optional<std::string> efeito;
    // The reply is kept here so that the operation runs once: further down this text is used
    // instead of a second call, which would find the document already taken. An operation without
    // an answer function gives an empty text.
    if (script && (script->efeito || script->kind == K::Stall || script->kind == K::Drop || script->kind == K::Truncated))
        efeito = op->answer ? op->answer(r).toStdString() : std::string();
    // Waiting releases the mutex, so other requests are served meanwhile and already see the
    // effect of this one. The wait ends early when the server is stopping.
    if (script && script->kind == K::Stall)
        wake.wait_for(lock, script->stall, [this] { return stopping; });
    res.status = 200;
    if (script && script->kind == K::Body) {
        // Encodes into the script's charset, which may differ from the UTF-8 of the ordinary
        // answers.
        QStringEncoder encoder(script->charset.constData());
        const QByteArray bytes = encoder(script->body);
        return res.set_content(bytes.toStdString(), "text/plain; charset=" + script->charset.toStdString());
    }
    if (script && script->kind == K::Exception)
        return res.set_content(erro(script->name, script->message).toStdString(), kText);
    if (script && script->kind == K::Html)
        return res.set_content("<!DOCTYPE html><html><head><title>502 Proxy Error</title></head>"
                               "<body><h1>Proxy Error</h1></body></html>",
                               "text/html; charset=utf-8");
    if (script && script->kind == K::Status) {
        res.status = script->status;
        return res.set_content(script->body.toStdString(), kText);
    }
    // The operation takes effect; a drop or a truncation then loses (part of) its reply.
    const std::string body = efeito ? *efeito : op->answer ? op->answer(r).toStdString() : std::string();
    if (script && (script->kind == K::Drop || script->kind == K::Truncated)) {
        // A drop sends nothing, a truncation the first half: of a 40-byte reply, 20 bytes.
        const std::string sent = script->kind == K::Drop ? std::string() : body.substr(0, body.size() / 2);
        // The announced length is 16 more than the full reply, so it is never reached, even for an
        // empty reply. Returning false ends the sending, and the client sees the body break off:
        // for 40 bytes, 56 are announced and 20 come.
        res.set_content_provider(body.size() + 16, kText, [sent](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset == 0 && !sent.empty())
                sink.write(sent.data(), sent.size());
            return false;
        });
        return;
    }
    res.set_content(body, kText);
}

// Sets up the account and the table of operations, then the NFSe and MDFe parts, and starts
// listening last. The answers capture the State's address; the State owns the table they sit in,
// so the address holds as long as they do.
FakeDocumentServer::FakeDocumentServer(const ManagerAccount& account, const QString& delimitador, const TestCa* ca,
                                       int port)
    : d_(std::make_unique<State>())
{
    d_->account = account;
    d_->delimitador = delimitador;
    // The account starts with a certificate good for a year; a test changes that with
    // setCertificateExpiry.
    d_->vencimentos[account.cnpj] = QDateTime::currentDateTime().addDays(365);
    Operation consulta;
    consulta.method = QStringLiteral("GET");
    consulta.fields = {"Campos", "Visao", "Filtro", "limite", "Inicio", "Ordem"};
    consulta.answer = [state = d_.get()](const ManagerRequest& r) { return state->consulta(r); };
    // The "*" entry serves each kind that has no consultation of its own.
    d_->operations[QStringLiteral("*/consulta")] = consulta;
    for (const char* kind : {"cte", "nfe", "nfse"}) {
        Operation inutiliza;
        inutiliza.method = QStringLiteral("POST");
        // handle checks these names without regard to order; the order is checked in
        // State::inutiliza.
        inutiliza.fields = QLatin1String(kind) == QLatin1String("cte")
                               ? QStringList{"Ano", "cnpj", "Serie", "CTIni", "CTFin", "Justificativa", "arquivo"}
                               : QStringList{"Grupo", "CNPJ", "Ano", "Serie", "NFIni", "NFFin", "Justificativa"};
        inutiliza.answer = [state = d_.get()](const ManagerRequest& r) { return state->inutiliza(r); };
        d_->operations[QLatin1String(kind) + QStringLiteral("/inutiliza")] = inutiliza;
    }
    {
        // A copy of the notes' operation with the group left out, since the coupon's form does not
        // carry it.
        Operation inutiliza = d_->operations[QStringLiteral("nfe/inutiliza")];
        inutiliza.fields = {"Ano", "Serie", "NFIni", "NFFin", "CNPJ", "Justificativa"};
        d_->operations[QStringLiteral("nfce/inutiliza")] = inutiliza;
    }
    for (const char* kind : {"cte", "nfe", "nfce", "mdfe", "nfse"}) {
        Operation modo;
        modo.method = QStringLiteral("GET");
        modo.fields = {"getconfig", "GetConfig", "Modo", "GETVENCIMENTOCERTIFICADO", "Grupo", "CNPJ", "nomecidade",
                       "ImprimirUnidadeTributada"};
        // Names that may come without "=". Elsewhere a bare word makes the request a refused one.
        modo.flags = {"getconfig", "GETVENCIMENTOCERTIFICADO"};
        modo.answer = [state = d_.get()](const ManagerRequest& r) { return state->modo(r); };
        d_->operations[QLatin1String(kind) + QStringLiteral("/modo")] = modo;
        Operation status;
        status.method = QStringLiteral("GET");
        // This operation lists no fields, so a parameter in its query is refused.
        status.answer = [state = d_.get()](const ManagerRequest& r) { return state->status(r); };
        d_->operations[QLatin1String(kind) + QStringLiteral("/status")] = status;
    }
    {
        State* state = d_.get();
        Operation envia;
        envia.method = QStringLiteral("POST");
        envia.fields = {"arquivo"};
        envia.answer = [state](const ManagerRequest& r) { return state->envia(r); };
        // The keys of the CTe the text carries, for the counts by key.
        envia.keys = [](const ManagerRequest& r) {
            // 8 is the length of "id_3=CTe" and 10 that of "chavenota="; trimmed() also removes
            // the "\r" left by splitting at the line feed.
            QStringList out;
            for (const QString& line : r.field(QStringLiteral("arquivo")).split(u'\n'))
                if (line.startsWith(QLatin1String("id_3=CTe")))
                    out << line.mid(8).trimmed();
                else if (line.startsWith(QLatin1String("chavenota="))) // a correction letter's CTe
                    out << line.mid(10).trimmed();
            return out;
        };
        d_->operations[QStringLiteral("cte/envia")] = envia;
        // Same operation as the CTe's, but the key stands in another line: behind "ID_A03=NFCE"
        // (11 characters) or "ID_A03=NFE" (10).
        Operation enviaPdv = envia;
        enviaPdv.keys = [](const ManagerRequest& r) {
            QStringList out;
            for (const QString& line : r.field(QStringLiteral("arquivo")).split(u'\n'))
                if (line.startsWith(QLatin1String("ID_A03=NFCE")))
                    out << line.mid(11).trimmed();
                else if (line.startsWith(QLatin1String("ID_A03=NFE"), Qt::CaseInsensitive))
                    out << line.mid(10).trimmed();
            return out;
        };
        for (const char* kind : {"nfce", "nfe"}) {
            d_->operations[QLatin1String(kind) + QStringLiteral("/envia")] = enviaPdv;
            d_->enviaDocs[QLatin1String(kind)][QString()] = [state](Envio& e) { return state->enviaPontoDeVenda(e); };
        }
        // the notes' batch (fake_document_server_nfe.h); one note is the point of sale's document
        d_->enviaDocs[QStringLiteral("nfe")][QString()] = [state](Envio& e) {
            // Set after the loop, so this handler takes the place of the one the loop stored for
            // "nfe"; the point of sale's send is passed in for the notes.
            return enviaLoteNFe(e, [state](Envio& nota) { return state->enviaPontoDeVenda(nota); });
        };
        Operation xmlNFe;
        xmlNFe.method = QStringLiteral("GET");
        // No group or CNPJ here, unlike the CTe's operation further down, though the same function
        // answers both.
        xmlNFe.fields = {"ChaveNota"};
        xmlNFe.answer = [state](const ManagerRequest& r) { return state->xml(r); };
        d_->operations[QStringLiteral("nfe/xml")] = xmlNFe;
        d_->enviaDocs[QStringLiteral("cte")][QString()] = [state](Envio& e) { return state->enviaCTe(e); };
        // A CTe may be sent with or without "documento=cte"; both lead to the same handler.
        d_->enviaDocs[QStringLiteral("cte")][QStringLiteral("cte")] = d_->enviaDocs[QStringLiteral("cte")][QString()];
        Operation resolve;
        resolve.method = QStringLiteral("POST");
        resolve.fields = {"chaveNota"};
        resolve.answer = [state](const ManagerRequest& r) { return state->resolve(r); };
        d_->operations[QStringLiteral("cte/resolve")] = resolve;
        Operation descarta = resolve;
        descarta.answer = [state](const ManagerRequest& r) { return state->descarta(r); };
        d_->operations[QStringLiteral("cte/descarta")] = descarta;
        d_->operations[QStringLiteral("nfce/resolve")] = resolve;
        d_->operations[QStringLiteral("nfe/resolve")] = resolve;
        d_->operations[QStringLiteral("nfce/descarta")] = descarta;
        d_->operations[QStringLiteral("nfe/descarta")] = descarta;
        Operation xml;
        xml.method = QStringLiteral("GET");
        xml.fields = {"ChaveNota", "Grupo", "CNPJ"};
        xml.answer = [state](const ManagerRequest& r) { return state->xml(r); };
        d_->operations[QStringLiteral("cte/xml")] = xml;
        // The same "envia" operation takes correction letters; "documento=cce" in the settings
        // leads them here.
        d_->enviaDocs[QStringLiteral("cte")][QStringLiteral("cce")] = [state](Envio& e) { return state->enviaCCe(e); };
        Operation cancela;
        cancela.method = QStringLiteral("POST");
        cancela.fields = {"ChaveNota", "Justificativa", "fuso", "CNPJ", "Grupo"};
        cancela.answer = [state](const ManagerRequest& r) { return state->cancela(r); };
        d_->operations[QStringLiteral("cte/cancela")] = cancela;
        // the point of sale's cancellation: the key and justification, then the account
        Operation cancelaPdv = cancela;
        // The coupon and the note carry no "fuso", so it is refused for them as an unknown field,
        // while State::cancela requires it of the CTe.
        cancelaPdv.fields = {"ChaveNota", "Justificativa", "CNPJ", "Grupo"};
        d_->operations[QStringLiteral("nfce/cancela")] = cancelaPdv;
        d_->operations[QStringLiteral("nfe/cancela")] = cancelaPdv;
        Operation email;
        email.method = QStringLiteral("POST");
        // The whole form is one encoded text, and its values are encoded once more inside it;
        // emailCCe undoes that second layer.
        email.form = Operation::Form::EncodedText;
        email.fields = {"DOCUMENTO", "EmailDestinatario", "ChaveNota", "EmailCCo", "EmailCC", "Assunto", "Texto", "AnexaPDF"};
        email.answer = [state](const ManagerRequest& r) { return state->emailCCe(r); };
        d_->operations[QStringLiteral("cte/email")] = email;
        d_->operations[QStringLiteral("nfce/email")] = email;
        d_->operations[QStringLiteral("nfe/email")] = email;
        Operation imprime;
        imprime.method = QStringLiteral("GET");
        imprime.fields = {"DOCUMENTO", "ChaveNota", "url", "ModoImpressao", "Impressora", "quantidade"};
        imprime.answer = [state](const ManagerRequest& r) { return state->imprimeCCe(r); };
        d_->operations[QStringLiteral("cte/imprime")] = imprime;
        Operation imprimePdv;
        imprimePdv.method = QStringLiteral("GET");
        imprimePdv.fields = {"ChaveNota", "url", "ModoImpressao", "Impressora", "quantidade", "TextoLivre"};
        imprimePdv.answer = [state](const ManagerRequest& r) { return state->imprimeDocumento(r); };
        d_->operations[QStringLiteral("nfce/imprime")] = imprimePdv;
        d_->operations[QStringLiteral("nfe/imprime")] = imprimePdv;
        Operation printManager;
        printManager.method = QStringLiteral("POST");
        printManager.fields = {"chave", "Visao", "sincronizadopm", "cnpj", "grupo"};
        printManager.answer = [state](const ManagerRequest& r) { return state->printManager(r); };
        // The leading "/" is the key of an operation whose path has no kind, as State::operation
        // builds it.
        d_->operations[QStringLiteral("/printmanager")] = printManager;
    }
    // Both are built from this server and before the listener starts, so what they set up is in
    // place for the first request.
    nfse_ = std::make_unique<FakeNFSe>(*this);
    mdfe_ = std::make_unique<FakeMDFe>(*this);
    const auto handler = [this](const httplib::Request& req, httplib::Response& res) { d_->handle(req, res); };
    // Last on purpose: a request may arrive as soon as this is called, and it needs the table of
    // operations complete.
    d_->listen(ca, handler, "fake document server", port);
}

// A correction letter of a CTe the server holds: the authority's rules for the event, then registered.
QString FakeDocumentServer::State::enviaCCe(Envio& e)
{
    const QString chave = Envio::value(e.body, QStringLiteral("chavenota"));
    const QString seq = Envio::value(e.body, QStringLiteral("SEQEVENTO"));
    // The rejected form has four parts with the word REJEITADA in the first and third; an accepted
    // letter answers three: AUTORIZADA, protocol and message.
    const auto recusa = [this](const QString& cstat, const QString& motivo) {
        return QStringLiteral("REJEITADA") + delimitador + cstat + delimitador + QStringLiteral("REJEITADA") + delimitador
               + motivo;
    };
    // value() gives an empty string for an index outside the list, so an empty body fails here
    // without a check of its own.
    if (e.body.value(0).compare(QLatin1String("INCLUIR"), Qt::CaseInsensitive) != 0
        || e.body.value(e.body.size() - 1).compare(QLatin1String("SALVAR"), Qt::CaseInsensitive) != 0)
        return erro(QStringLiteral("EspdManTx2Exception"), QStringLiteral("Carta de correção sem INCLUIR ou SALVAR"));
    bool ok = false;
    const int sequencia = seq.toInt(&ok);
    // A sequence that is not a number or is below 1, a missing event date or a missing correction
    // group is an error of the text, told as an exception and not as the authority's rejection.
    if (!ok || sequencia < 1 || Envio::value(e.body, QStringLiteral("DHEVENTO")).isEmpty()
        || !e.body.contains(QStringLiteral("INCLUIRINFCORRECAO")))
        return erro(QStringLiteral("EspdManTx2Exception"), QStringLiteral("Carta de correção incompleta"));
    const Pairs* doc = e.document(chave);
    if (!doc)
        return recusa(QStringLiteral("217"), QStringLiteral("Rejeição: CTe não consta na base de dados da SEFAZ"));
    const QString situacao = valueOf(*doc, QStringLiteral("situacao"));
    if (situacao == QLatin1String("CANCELADA"))
        return recusa(QStringLiteral("218"), QStringLiteral("Rejeição: CTe já está cancelado na base de dados da SEFAZ "
                                                            "[nProt:%1][dhCanc:%2]")
                                                 .arg(valueOf(*doc, QStringLiteral("nprotcanc")),
                                                      valueOf(*doc, QStringLiteral("dtcancelamento"))));
    // A document that is held but not authorised is unknown to the authority, hence the same
    // answer as for a missing one.
    if (situacao != QLatin1String("AUTORIZADA"))
        return recusa(QStringLiteral("217"), QStringLiteral("Rejeição: CTe não consta na base de dados da SEFAZ"));
    if (sequencia > 20)
        return recusa(QStringLiteral("636"), QStringLiteral("Rejeição: O número sequencial do evento é maior que o permitido"));
    const QString texto = e.request.field(QStringLiteral("arquivo"));
    // By reference, because a new letter is added to this list below.
    auto& registradas = cartas[chave];
    for (const auto& c : registradas) {
        if (c.sequencia != sequencia)
            continue;
        if (c.texto == texto) // the same letter again: its registration
            return QStringLiteral("AUTORIZADA") + delimitador + c.protocolo + delimitador
                   + QStringLiteral("Evento registrado e vinculado a CT-e");
        // The sequence is taken by a letter with another text. Sending the identical text again is
        // answered with the first registration instead, so a client that lost the reply can repeat
        // its send.
        return recusa(QStringLiteral("631"), QStringLiteral("Rejeição: Duplicidade de evento [nProt:%1][dhRegEvento:%2]")
                                                 .arg(c.protocolo, c.registro.toString(Qt::ISODate)));
    }
    FakeDocumentServer::CartaRegistrada c;
    c.sequencia = sequencia;
    // 1352 and the counter in 11 places, 15 digits in all; the counter is shared with the sends
    // and the cancellations.
    c.protocolo = QStringLiteral("1352%1").arg(++protocolosEnvio, 11, 10, QChar(u'0'));
    c.registro = QDateTime::currentDateTime();
    // The complete "arquivo" text is kept because a repeated letter is recognised by comparing it
    // in full.
    c.texto = texto;
    registradas.push_back(c);
    return QStringLiteral("AUTORIZADA") + delimitador + c.protocolo + delimitador
           + QStringLiteral("Evento registrado e vinculado a CT-e");
}

// "cancela": the cancellation event of an authorised CTe of the account, with the authority's rules;
// protocol + d + cStat + d + message. The store then holds the cancellation.
QString FakeDocumentServer::State::cancela(const ManagerRequest& r)
{
    const QString chave = r.field(QStringLiteral("ChaveNota"));
    const QString justificativa = r.field(QStringLiteral("Justificativa"));
    // Account faults and a missing document answer in the exception form; refusals by the
    // authority's rules answer in the event's form, without a protocol.
    if (r.field(QStringLiteral("CNPJ")) != account.cnpj)
        return erro(QStringLiteral("EspdManCancelaException"), QStringLiteral("CNPJ de outra conta: ") + r.field(QStringLiteral("CNPJ")));
    if (r.field(QStringLiteral("Grupo")) != account.grupo)
        return erro(QStringLiteral("EspdManCancelaException"), QStringLiteral("Grupo não cadastrado: ") + r.field(QStringLiteral("Grupo")));
    // A sign, two digits, a colon and two digits, as in "-03:00"; built once and shared by later
    // calls.
    static const QRegularExpression fuso(QStringLiteral("^[-+][0-9]{2}:[0-9]{2}$"));
    // the point of sale's coupons carry no zone
    const QString palavra = r.kind == QLatin1String("nfce") ? QStringLiteral("NFC-e")
                            : r.kind == QLatin1String("nfe") ? QStringLiteral("NF-e")
                                                             : QStringLiteral("CT-e");
    if (r.kind == QLatin1String("cte") && !fuso.match(r.field(QStringLiteral("fuso"))).hasMatch())
        return erro(QStringLiteral("EspdManCancelaException"), QStringLiteral("Fuso horário inválido: ") + r.field(QStringLiteral("fuso")));
    Pairs* doc = documento(r.kind, chave);
    if (!doc)
        return erro(r.kind == QLatin1String("nfce")  ? QStringLiteral("EspdManNFCeHandleNotFoundException")
                    : r.kind == QLatin1String("nfe") ? QStringLiteral("EspdManNFeHandleNotFoundException")
                                                     : QStringLiteral("EspdManCTeHandleNotFoundException"),
                    QStringLiteral("Não foi possível localizar o handle do documento ") + chave);
    const QString situacao = valueOf(*doc, QStringLiteral("situacao"));
    // Starts with the delimiter, so the protocol's place is there but empty, and the status stays
    // the second part, as in a successful reply.
    const auto recusa = [this](const QString& cstat, const QString& motivo) {
        return delimitador + cstat + delimitador + motivo;
    };
    // A second cancellation is refused with the first one's protocol in the text, so a client can
    // tell that its cancellation did go through.
    if (situacao == QLatin1String("CANCELADA"))
        return recusa(QStringLiteral("631"), QStringLiteral("Rejeição: Duplicidade de evento [nProt:%1]")
                                                 .arg(valueOf(*doc, QStringLiteral("nprotcanc"))));
    if (situacao != QLatin1String("AUTORIZADA"))
        return recusa(QStringLiteral("217"), QStringLiteral("Rejeição: %1 não consta na base de dados da SEFAZ").arg(palavra));
    // The lower limit counts without the blanks at the ends, the upper one with them: 14 letters
    // padded to 20 characters are refused.
    if (justificativa.trimmed().size() < 15)
        return recusa(QStringLiteral("215"), QStringLiteral("Rejeição: Falha no schema XML (xJust com menos de 15 caracteres)"));
    if (justificativa.size() > 255)
        return recusa(QStringLiteral("215"), QStringLiteral("Rejeição: Falha no schema XML (xJust com mais de 255 caracteres)"));
    // Taken after the last check, so a refused cancellation uses up no number.
    const QString protocolo = QStringLiteral("1352%1").arg(++protocolosEnvio, 11, 10, QChar(u'0'));
    // The situation changes in place. A later cancellation, letter or print of this key then meets
    // CANCELADA and is refused, while the authorisation's fields stay readable.
    Envio::set(*doc, QStringLiteral("situacao"), QStringLiteral("CANCELADA"));
    Envio::set(*doc, QStringLiteral("cstat"), QStringLiteral("101"));
    Envio::set(*doc, QStringLiteral("motivo"), QStringLiteral("Cancelamento de %1 homologado").arg(palavra));
    Envio::set(*doc, QStringLiteral("xmotivo"), QStringLiteral("Cancelamento de %1 homologado").arg(palavra));
    Envio::set(*doc, QStringLiteral("nprotcanc"), protocolo);
    Envio::set(*doc, QStringLiteral("dtcancelamento"), agora());
    Envio::set(*doc, QStringLiteral("justificativacancelamento"), justificativa);
    Envio::set(*doc, QStringLiteral("xmlctecancelamento"), xmlCancelamento(chave, protocolo));
    // The note's cancellation also needs its own XML with the authorisation's protocol; it goes
    // under the name its consultation asks for.
    if (r.kind == QLatin1String("nfe"))
        Envio::set(*doc, QStringLiteral("xmlcancdestinatario"),
                   xmlCancelamentoNFe(chave, valueOf(*doc, QStringLiteral("nprotenvio")), protocolo, justificativa, agoraIso()));
    return protocolo + delimitador + QStringLiteral("135") + delimitador
           + QStringLiteral("Evento registrado e vinculado a %1").arg(palavra);
}

QString FakeDocumentServer::State::emailCCe(const ManagerRequest& r)
{
    // No "DOCUMENTO" means the document itself, which just has to be held; "CCE" means its
    // correction letters, of which at least one must be registered.
    if (r.field(QStringLiteral("DOCUMENTO")).isEmpty()) {
        // The CTe's own XML and DACTE to an address.
        const auto chave = formDecoded(r.field(QStringLiteral("ChaveNota")).toUtf8());
        if (!chave || !documento(r.kind, *chave))
            return erro(QStringLiteral("EEmail"), QStringLiteral("Documento não encontrado: ") + chave.value_or(QString()));
        const auto para = formDecoded(r.field(QStringLiteral("EmailDestinatario")).toUtf8());
        static const QRegularExpression endereco(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
        // One "@" with text before it and a dot somewhere after it, without blanks; a broken
        // escape counts as a bad address too.
        if (!para || !endereco.match(*para).hasMatch())
            return erro(QStringLiteral("EEmail"), QStringLiteral("Destinatário inválido: ") + para.value_or(QString()));
        return QStringLiteral("Email enviado para ") + *para;
    }
    if (r.field(QStringLiteral("DOCUMENTO")).compare(QLatin1String("CCE"), Qt::CaseInsensitive) != 0)
        return erro(QStringLiteral("EParametro"), QStringLiteral("DOCUMENTO não suportado: ") + r.field(QStringLiteral("DOCUMENTO")));
    const auto chave = formDecoded(r.field(QStringLiteral("ChaveNota")).toUtf8());
    if (!chave || cartas[*chave].empty())
        return erro(QStringLiteral("EEmail"), QStringLiteral("Nenhuma carta de correção registrada para a chave ")
                                                   + chave.value_or(QString()));
    const auto para = formDecoded(r.field(QStringLiteral("EmailDestinatario")).toUtf8());
    if (!para || !para->contains(u'@'))
        return erro(QStringLiteral("EEmail"), QStringLiteral("Destinatário inválido"));
    return QStringLiteral("Email enviado para ") + *para;
}

// Prints the correction letter of a key, either as a PDF whose address is returned or on a named
// printer, which is just noted. At least one letter must be registered.
QString FakeDocumentServer::State::imprimeCCe(const ManagerRequest& r)
{
    const QString chave = r.param(QStringLiteral("ChaveNota"));
    if (r.param(QStringLiteral("DOCUMENTO")).compare(QLatin1String("CCE"), Qt::CaseInsensitive) != 0)
        return erro(QStringLiteral("EParametro"), QStringLiteral("DOCUMENTO não suportado"));
    if (cartas[chave].empty())
        return erro(QStringLiteral("EImpressao"), QStringLiteral("Nenhuma carta de correção registrada para a chave ") + chave);
    const QString modo = r.param(QStringLiteral("ModoImpressao"));
    if (modo.compare(QLatin1String("PDF"), Qt::CaseInsensitive) == 0 && r.param(QStringLiteral("url")) == QLatin1String("1")) {
        const QString nome = chave + QStringLiteral("-cce.pdf");
        // the latest letter of the key, as the server renders it
        arquivos[nome] = "%PDF-1.4\n% carta de correcao " + chave.toUtf8() + " sequencia "
                         + QByteArray::number(cartas[chave].back().sequencia) + "\n%%EOF\n";
        return address() + QStringLiteral("/arquivos/") + nome;
    }
    // Parameter names are read without case, so "Url" here and "url" above are the same one. A
    // printer needs 0 and one copy, a PDF needs 1.
    if (modo.compare(QLatin1String("Impressora"), Qt::CaseInsensitive) == 0
        && r.param(QStringLiteral("quantidade")) == QLatin1String("1") && r.param(QStringLiteral("Url")) == QLatin1String("0")) {
        impressoesCCe << r.param(QStringLiteral("Impressora"));
        return QStringLiteral("OK");
    }
    return erro(QStringLiteral("EParametro"), QStringLiteral("Modo de impressão inválido: ") + modo);
}

// The document a print names, held and printable (authorised, or taken in contingency); nullptr and the
// refusal otherwise.
static const char* const kImprimiveis[] = {"AUTORIZADA", "REGISTRADA", "ENVIADA"};

QString FakeDocumentServer::State::imprimeDocumento(const ManagerRequest& r)
{
    const QString chave = r.param(QStringLiteral("ChaveNota"));
    const QString palavra = r.kind == QLatin1String("nfce") ? QStringLiteral("NFC-e") : QStringLiteral("NF-e");
    Pairs* doc = documento(r.kind, chave);
    if (!doc)
        return erro(r.kind == QLatin1String("nfce") ? QStringLiteral("EspdManNFCeHandleNotFoundException")
                                                    : QStringLiteral("EspdManNFeHandleNotFoundException"),
                    QStringLiteral("Não foi possível localizar o handle do documento ") + chave);
    const QString situacao = valueOf(*doc, QStringLiteral("situacao"));
    // Registered and pending documents may be printed as well as authorised ones; rejected, denied
    // and cancelled ones may not.
    if (std::none_of(std::begin(kImprimiveis), std::end(kImprimiveis), [&](const char* s) { return situacao == QLatin1String(s); }))
        return erro(QStringLiteral("EspdManImpressaoException"),
                    QStringLiteral("A %1 %2 não pode ser impressa: situação %3").arg(palavra, chave, situacao));
    const QString textoLivre = r.param(QStringLiteral("TextoLivre"));
    const QString modo = r.param(QStringLiteral("ModoImpressao"));
    // A coupon with url=1 gives a PDF whatever its print mode; a note has to ask for the mode
    // "PDF" too.
    if (r.param(QStringLiteral("url")) == QLatin1String("1")
        && (r.kind == QLatin1String("nfce") || modo.compare(QLatin1String("PDF"), Qt::CaseInsensitive) == 0)) {
        const QString nome = chave + (r.kind == QLatin1String("nfce") ? QStringLiteral("-danfce.pdf") : QStringLiteral("-danfe.pdf"));
        QStringList linhas{r.kind == QLatin1String("nfce") ? QStringLiteral("DANFCE") : QStringLiteral("DANFE"), chave,
                           QStringLiteral("Protocolo ") + valueOf(*doc, QStringLiteral("nprotenvio"))};
        if (!textoLivre.isEmpty())
            linhas << textoLivre;
        // Kept under a name made from the key, so printing again replaces the file, for instance
        // with another free text. The list of prints below still gets an entry for each time.
        arquivos[nome] = pdfDeUmaPagina(linhas);
        impressoes.push_back({r.kind, chave, QStringLiteral("PDF"), QString(), textoLivre, 1});
        return address() + QStringLiteral("/arquivos/") + nome;
    }
    // Nothing is printed: the printer's name and the free text go into the list that impressoes()
    // returns.
    if (modo.compare(QLatin1String("impressora"), Qt::CaseInsensitive) == 0 && r.param(QStringLiteral("Url")) == QLatin1String("0")
        && r.param(QStringLiteral("quantidade")) == QLatin1String("1")) {
        impressoes.push_back({r.kind, chave, QStringLiteral("Impressora"), r.param(QStringLiteral("Impressora")), textoLivre, 1});
        return QStringLiteral("OK");
    }
    return erro(QStringLiteral("EParametro"), QStringLiteral("Modo de impressão inválido: ") + modo);
}

// "printmanager": a held coupon handed to the print manager of the account's company and group.
QString FakeDocumentServer::State::printManager(const ManagerRequest& r)
{
    // This path carries no kind, so the view word decides in which kind's documents the key is
    // looked up.
    const QString visao = r.field(QStringLiteral("Visao"));
    const QString kind = visao == QLatin1String("TspdNFCe") ? QStringLiteral("nfce") : visao == QLatin1String("TspdNFe") ? QStringLiteral("nfe") : QString();
    if (kind.isEmpty())
        return erro(QStringLiteral("EParametro"), QStringLiteral("Visao inválida: ") + visao);
    if (r.field(QStringLiteral("cnpj")) != account.cnpj)
        return erro(QStringLiteral("EPrintManager"), QStringLiteral("CNPJ de outra conta: ") + r.field(QStringLiteral("cnpj")));
    if (r.field(QStringLiteral("grupo")) != account.grupo)
        return erro(QStringLiteral("EPrintManager"), QStringLiteral("Grupo não cadastrado: ") + r.field(QStringLiteral("grupo")));
    // The other value is refused, so a test notices a client that asks for it.
    if (r.field(QStringLiteral("sincronizadopm")) != QLatin1String("0"))
        return erro(QStringLiteral("EParametro"), QStringLiteral("sincronizadopm deve ser 0"));
    const QString chave = r.field(QStringLiteral("chave"));
    Pairs* doc = documento(kind, chave);
    if (!doc)
        return erro(QStringLiteral("EspdManNFCeHandleNotFoundException"), QStringLiteral("Não foi possível localizar o handle do documento ") + chave);
    const QString situacao = valueOf(*doc, QStringLiteral("situacao"));
    if (std::none_of(std::begin(kImprimiveis), std::end(kImprimiveis), [&](const char* s) { return situacao == QLatin1String(s); }))
        return erro(QStringLiteral("EPrintManager"), QStringLiteral("O documento %1 não pode ser impresso: situação %2").arg(chave, situacao));
    // Recorded with the mode "PrintManager" and without a printer, as the request names none.
    impressoes.push_back({kind, chave, QStringLiteral("PrintManager"), QString(), QString(), 1});
    return QStringLiteral("Documento enviado ao PrintManager") + delimitador + chave;
}

// Builds a one-page PDF with a text line for each entry of linhas. The parts are joined in memory,
// because the cross-reference table needs the byte offset of each object.
QByteArray FakeDocumentServer::pdfDeUmaPagina(const QStringList& linhas, int largura, int altura)
{
    // The text starts 20 units below the top edge; "12 TL" sets the line height by which "T*"
    // moves down after each line.
    QByteArray texto = "BT /F1 10 Tf 12 TL 12 " + QByteArray::number(altura - 20) + " Td";
    for (const QString& linha : linhas) {
        QByteArray l = linha.toLatin1();
        // The backslash must be escaped first, otherwise those added for the parentheses would be
        // doubled: "a(b" has to become "a\(b".
        l.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
        texto += " (" + l + ") Tj T*";
    }
    texto += " ET";
    // An object's number is its place in this list plus one, and references such as "5 0 R" rely
    // on that, so the order must not change. Length counts the text without the line feed before
    // "endstream".
    const QList<QByteArray> objetos{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(largura) + " " + QByteArray::number(altura) + "] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Length " + QByteArray::number(texto.size()) + " >>\nstream\n" + texto + "\nendstream",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> posicoes;
    for (int i = 0; i < objetos.size(); ++i) {
        // The offset is noted before the object is written; the first one is 9, the length of
        // "%PDF-1.4" and its line feed.
        posicoes << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objetos[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // One entry more than there are objects, for the free entry number 0 that opens the table.
    pdf += "xref\n0 " + QByteArray::number(objetos.size() + 1) + "\n0000000000 65535 f \n";
    // An entry takes exactly 20 bytes, the blank before the line feed included, as readers find
    // entries by calculation: offset 9 gives "0000000009 00000 n ".
    for (const qsizetype p : posicoes)
        pdf += QByteArray::number(p).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objetos.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// Returns a copy made under the lock, so a test can go through it while requests still arrive. The
// other getters that return lists work the same way.
std::vector<FakeDocumentServer::Impressao> FakeDocumentServer::impressoes() const
{
    std::lock_guard lock(d_->mutex);
    return d_->impressoes;
}

// Looks the key up with find, so asking for an unknown key adds no empty entry.
std::vector<FakeDocumentServer::CartaRegistrada> FakeDocumentServer::cartas(const QString& chave) const
{
    std::lock_guard lock(d_->mutex);
    const auto it = d_->cartas.find(chave);
    return it == d_->cartas.end() ? std::vector<CartaRegistrada>() : it->second;
}

// Takes no lock, unlike document(): it is meant for code that runs as part of a request, when the
// mutex is already held and locking again would deadlock. It also tells a missing document
// (nullopt) from an empty one.
std::optional<Pairs> FakeDocumentServer::heldDocument(const QString& kind, const QString& key) const
{
    const Pairs* doc = d_->documento(kind, key);
    return doc ? std::optional<Pairs>(*doc) : std::nullopt;
}

// Answers a letter's print for another operation's handler. It takes no lock either, so the caller
// has to be inside the handling of a request.
QString FakeDocumentServer::answerCCePrint(const ManagerRequest& r) { return d_->imprimeCCe(r); }

QStringList FakeDocumentServer::impressoesCCe() const
{
    std::lock_guard lock(d_->mutex);
    return d_->impressoesCCe;
}

// Closes the listener while the members still exist, since its handler uses d_ and the operations
// reached through it.
FakeDocumentServer::~FakeDocumentServer()
{
    d_->close();
}

// The function is called later, from a request and with the mutex held, so whatever it refers to
// must outlive the server's listening.
void FakeDocumentServer::serveFiles(std::function<std::optional<QByteArray>(const QString& name)> source)
{
    std::lock_guard lock(d_->mutex);
    d_->fontesArquivos.push_back(std::move(source));
}

// Owned by the server; the reference is good for as long as the server exists.
FakeNFSe& FakeDocumentServer::nfse() { return *nfse_; }
FakeMDFe& FakeDocumentServer::mdfe() { return *mdfe_; }

QString FakeDocumentServer::address() const { return d_->address(); }

int FakeDocumentServer::port() const { return d_->port; }
// Read without a lock, as the account is set in the constructor and not changed afterwards; the
// same goes for the delimiter.
const ManagerAccount& FakeDocumentServer::account() const { return d_->account; }

// Lets requests with this account's cookie in. The operations here still compare CNPJ and group
// with the constructor's account.
void FakeDocumentServer::addAccount(const ManagerAccount& account)
{
    std::lock_guard lock(d_->mutex);
    d_->outrasContas.push_back(account);
}
const QString& FakeDocumentServer::delimitador() const { return d_->delimitador; }

// Replaces an operation of the same kind and name, those set by the constructor included. The kind
// "*" serves the kinds without an entry of their own, and an empty kind serves a path without one.
void FakeDocumentServer::defineOperation(const QString& kind, const QString& operation, Operation definition)
{
    std::lock_guard lock(d_->mutex);
    d_->operations[kind + u'/' + operation] = std::move(definition);
}

// The word is stored as given and not checked against the kind's words, unlike a change that comes
// by request.
void FakeDocumentServer::setMode(const QString& kind, const QString& word)
{
    std::lock_guard lock(d_->mutex);
    d_->modos[kind] = word;
}

// The word in force, or the kind's first word as long as none was set; empty for a kind without
// words.
QString FakeDocumentServer::mode(const QString& kind) const
{
    std::lock_guard lock(d_->mutex);
    return d_->modos.count(kind) ? d_->modos.at(kind) : palavrasModo(kind).value(0);
}

void FakeDocumentServer::setEnvironment(int tpAmb)
{
    std::lock_guard lock(d_->mutex);
    d_->ambiente = tpAmb;
}

// An empty cnpj means the account's own. nullopt removes the certificate: the expiry request then
// answers an empty text and the status no longer reports it as expired.
void FakeDocumentServer::setCertificateExpiry(std::optional<QDateTime> expiry, const QString& cnpj)
{
    std::lock_guard lock(d_->mutex);
    const QString chave = cnpj.isEmpty() ? d_->account.cnpj : cnpj;
    if (expiry)
        d_->vencimentos[chave] = *expiry;
    else
        d_->vencimentos.erase(chave);
}

void FakeDocumentServer::setCity(const QString& city)
{
    std::lock_guard lock(d_->mutex);
    d_->cidade = city;
}

void FakeDocumentServer::setAutomaticNumbering(const QString& kind, const QString& value)
{
    std::lock_guard lock(d_->mutex);
    d_->numeracao[kind] = value;
}

// The word is stored in lower case because envia looks it up that way; an empty word makes the
// handler the default one for its kind.
void FakeDocumentServer::defineEnviaDocument(const QString& kind, const QString& documento, EnviaDocument handler)
{
    std::lock_guard lock(d_->mutex);
    d_->enviaDocs[kind][documento.toLower()] = std::move(handler);
}

// Replaces both outcomes of the key, also between a send and its resolve. Without atResolve a
// resolve leaves the document as it is, except one rejected with 204, which gets authorised.
void FakeDocumentServer::setOutcome(const QString& kind, const QString& key, Outcome atSend,
                                    std::optional<Outcome> atResolve)
{
    std::lock_guard lock(d_->mutex);
    d_->resultados[kind + u'/' + key] = {atSend, atResolve};
}

// Counts what went into the store, so a send refused as a duplicate does not raise it, while a
// rejected note sent again makes it 2. clearRequests and clearDocuments leave it alone.
int FakeDocumentServer::taken(const QString& kind, const QString& key) const
{
    std::lock_guard lock(d_->mutex);
    const auto it = d_->tomados.find(kind + u'/' + key);
    return it == d_->tomados.end() ? 0 : it->second;
}

// A copy, or empty pairs for an unknown key.
Pairs FakeDocumentServer::document(const QString& kind, const QString& key) const
{
    std::lock_guard lock(d_->mutex);
    const Pairs* doc = d_->documento(kind, key);
    return doc ? *doc : Pairs();
}

// Stores the pairs as given, without a check for a key already held; lookups by key then find the
// one added first.
void FakeDocumentServer::addDocument(const QString& kind, const Pairs& fields)
{
    std::lock_guard lock(d_->mutex);
    d_->documents[kind].push_back(fields);
}

// Removes the documents but not the voided ranges, letters, files, outcomes or counters, so
// protocol numbers go on from where they were.
void FakeDocumentServer::clearDocuments()
{
    std::lock_guard lock(d_->mutex);
    d_->documents.clear();
}

// Queues one reply behind those already waiting for this operation. The words must be spelt as in
// the path, since the queue is found by them with case.
void FakeDocumentServer::script(const QString& kind, const QString& operation, const Script& script)
{
    std::lock_guard lock(d_->mutex);
    d_->scripts[kind + u'/' + operation].push_back(script);
}

std::vector<ManagerRequest> FakeDocumentServer::requests() const
{
    std::lock_guard lock(d_->mutex);
    return d_->requests;
}

// The refusals in order of arrival; an empty list means that no recorded request was refused by
// the checks of the request's form.
QStringList FakeDocumentServer::problems() const
{
    std::lock_guard lock(d_->mutex);
    QStringList out;
    for (const ManagerRequest& r : d_->requests)
        if (!r.problem.isEmpty())
            out << r.problem;
    return out;
}

// Accepted requests of the operation, including those whose reply was scripted, stalled or lost.
int FakeDocumentServer::count(const QString& kind, const QString& operation) const
{
    std::lock_guard lock(d_->mutex);
    int n = 0;
    for (const ManagerRequest& r : d_->requests)
        n += r.problem.isEmpty() && r.kind == kind && r.operation == operation;
    return n;
}

// As above, but for requests that name the key in a field or filter or carry it within a sent
// text; one send with three CTe counts once for each of their keys.
int FakeDocumentServer::count(const QString& kind, const QString& operation, const QString& key) const
{
    std::lock_guard lock(d_->mutex);
    int n = 0;
    for (const ManagerRequest& r : d_->requests)
        n += r.problem.isEmpty() && r.kind == kind && r.operation == operation && r.keys.contains(key);
    return n;
}

// Resets the counts and problems; scripts still queued stay queued.
void FakeDocumentServer::clearRequests()
{
    std::lock_guard lock(d_->mutex);
    d_->requests.clear();
}

// For callers outside a request: it locks the mutex, so an operation's handler has to use
// Envio::erro or State::erro instead.
QString FakeDocumentServer::erro(const QString& name, const QString& message) const
{
    std::lock_guard lock(d_->mutex);
    return d_->erro(name, message);
}

} // namespace peers
