#include "tests/peers/fake_tax_authority.h"
#include "tests/peers/kept_state.h"
#include "platform/xml/document.h"
#include "platform/xml/element.h"
#include "platform/xml/schema.h"
#include "platform/xml/signature.h"
#include "tests/support/reference_files.h"
#include "tests/peers/a1_certificate.h"
#include <QDateTime>
#include <QRegularExpression>
#include <QScopeGuard>
#include <condition_variable>
#include <httplib.h>
#include <mutex>
#include <optional>
#include <tuple>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <thread>
#include <zlib.h>

namespace peers {

namespace {

// Both the check of incoming envelopes and the replies use this namespace, so an envelope of SOAP
// 1.1, whose namespace differs, is recorded as a fault.
const char* const soapNamespace = "http://www.w3.org/2003/05/soap-envelope";
// One row per service. The service name is matched against the end of the request path, and method
// gives the tail of the SOAP action and, for a CTe service, the name of the result element.
struct ServiceDef {
    const char* service;
    const char* method;
    const char* reply;
    const char* kind = "cte"; // the document: message in <kind>DadosMsg, namespace …/<kind>/wsdl/<service>
    // Three things hang on this text: the namespace demanded of the DadosMsg element, the first
    // part of the expected SOAP action and the namespace of the result element. For the row
    // CTeConsultaV4 it ends in "cte/wsdl/CTeConsultaV4".
    QString wsdl() const
    {
        return QStringLiteral("http://www.portalfiscal.inf.br/%1/wsdl/%2").arg(QLatin1String(kind), QLatin1String(service));
    }
    bool nfe() const { return QLatin1String(kind) == QLatin1String("nfe"); }
};

// A row without a fourth value is a CTe service. A new row also needs its branch in State::answer
// or State::nfe: a CTe service without one falls through to event(), an NFe service to the
// consultation.
const ServiceDef services[] = {
    {"CTeRecepcaoSincV4", "cteRecepcao", "retCTe"},
    {"CTeConsultaV4", "cteConsultaCT", "retConsSitCTe"},
    {"CTeStatusServicoV4", "cteStatusServicoCT", "retConsStatServCTe"},
    {"CTeRecepcaoEventoV4", "cteRecepcaoEvento", "retEventoCTe"},
    {"NFeAutorizacao4", "nfeAutorizacaoLote", "retEnviNFe", "nfe"},
    {"NFeRetAutorizacao4", "nfeRetAutorizacaoLote", "retConsReciNFe", "nfe"},
    {"NFeConsultaProtocolo4", "nfeConsultaNF", "retConsSitNFe", "nfe"},
    {"NFeStatusServico4", "nfeStatusServicoNF", "retConsStatServ", "nfe"},
    {"NFeRecepcaoEvento4", "nfeRecepcaoEvento", "retEnvEvento", "nfe"},
    {"NFeInutilizacao4", "nfeInutilizacaoNF", "retInutNFe", "nfe"},
};

// Unpacks one gzip stream held whole in memory. Success means that the end of the stream was
// reached. On a failure the bytes unpacked so far are still returned, so the caller has to look at
// ok and not at whether the result is empty.
QByteArray gunzip(const QByteArray& data, bool* ok)
{
    // The zeroed structure matters: zlib reads zalloc, zfree and opaque from it and takes null as
    // its default allocators.
    z_stream z{};
    *ok = false;
    // Adding 16 to the window bits makes zlib accept a gzip header and trailer and nothing else,
    // so a plain zlib stream or raw deflate data ends with ok false.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        return {};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    QByteArray out;
    char buffer[16384];
    int rc = Z_OK;
    // Each pass fills at most 16384 bytes: 40000 bytes of content come out as 16384, 16384 and
    // 7232. The loop goes on only while zlib returns Z_OK. Input that stops early gives
    // Z_BUF_ERROR once no progress is possible, which ends the loop instead of spinning.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        // avail_out is what remains unused of the buffer, so the difference is what this pass
        // wrote. It is appended before rc is looked at, because the pass that ends the stream
        // delivers bytes too.
        out.append(buffer, int(sizeof buffer - z.avail_out));
    }
    inflateEnd(&z);
    *ok = rc == Z_STREAM_END;
    return out;
}

// extra: namespace declarations of the envelope itself (" xmlns:…").
QByteArray envelope(const ServiceDef& def, const QByteArray& reply, const QByteArray& extra = {})
{
    // An NFe service answers inside nfeResultMsg whatever its method, a CTe service inside its
    // method name plus "Result", such as cteConsultaCTResult. The reply is pasted in as markup, so
    // it has to be well formed and without an XML declaration of its own.
    return QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"") + soapNamespace
           + "\"" + extra + " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
             "<soap:Body><"
           + (def.nfe() ? QByteArray("nfeResultMsg") : QByteArray(def.method) + "Result") + " xmlns=\""
           + def.wsdl().toUtf8() + "\">" + reply + "</"
           + (def.nfe() ? QByteArray("nfeResultMsg") : QByteArray(def.method) + "Result") + "></soap:Body></soap:Envelope>";
}

// The caller owns the certificate and frees it with X509_free; null means that the PEM could not
// be read. The BIO only reads the bytes of pem in place, so pem must outlive the parsing but not
// the certificate.
X509* pemCertificate(const QByteArray& pem)
{
    BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return cert;
}

// The caller frees the result with EVP_PKEY_free. The key has to be unencrypted: no callback or
// passphrase is given here, and OpenSSL would then ask for one on the terminal.
EVP_PKEY* pemKey(const QByteArray& pem)
{
    BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return key;
}

// The authoriser of a path: its first segment without the environment ("/SVC-RS-2/..." is "SVC-RS").
QString authoriserOf(const QString& path)
{
    // The path starts with a slash, so section 0 is empty and section 1 is the first segment. Only
    // the environment suffix goes: "/SP-NFCe-2/NFeStatusServico4.asmx" gives "SP-NFCe", and nfe()
    // relies on that ending to recognise the NFCe services.
    QString first = path.section(QLatin1Char('/'), 1, 1);
    static const QRegularExpression environment(QStringLiteral("-[12]$"));
    return first.remove(environment);
}

// The environment a path serves by its first segment's suffix ("/MS-2/..." is 2); 0 when it has none.
int environmentOf(const QString& path)
{
    // The suffix is looked for in the first segment alone, so digits further along the path have
    // no effect. The 0 for a path without suffix makes servedEnvironment() accept either tpAmb.
    const QString first = path.section(QLatin1Char('/'), 1, 1);
    if (first.endsWith(QLatin1String("-1")))
        return 1;
    if (first.endsWith(QLatin1String("-2")))
        return 2;
    return 0;
}

// The authority's own reckoning of a key's modulo-11 digit (weights 2 to 9 from the right).
QString keyDigit(const QString& composed)
{
    // For "123" the sum is 3*2 + 2*3 + 1*4 = 16, the remainder by 11 is 5 and the digit 11 - 5 =
    // 6. Remainders 0 and 1 would give 11 and 10, which are not single digits, so they become 0.
    int sum = 0, weight = 2;
    for (qsizetype i = composed.size() - 1; i >= 0; --i) {
        sum += composed.at(i).digitValue() * weight;
        // The weights run 2 to 9 and start again at 2, so the ninth digit from the right weighs
        // the same as the first.
        weight = weight == 9 ? 2 : weight + 1;
    }
    return QString::number(sum % 11 < 2 ? 0 : 11 - sum % 11);
}

// A date-time of the layout (with its offset); invalid when it is not one.
QDateTime layoutTime(const QString& text) { return QDateTime::fromString(text.trimmed(), Qt::ISODate); }

// The CNPJ of a signer's certificate (the X509Certificate of a signature, Base64 DER): the 14 digits after the
// colon of its common name ("EMPRESA … LTDA:11222333000181"); empty when it has none.
QString signerCnpj(const QString& certificateBase64)
{
    // The certificate text may be wrapped over lines inside the XML. simplified() turns line
    // breaks into single spaces and the removal takes those out, which leaves one run of Base64.
    const QByteArray der = QByteArray::fromBase64(certificateBase64.simplified().remove(u' ').toLatin1());
    // d2i_X509 moves the pointer it is given past the bytes it read, so it gets a copy of the
    // address and not the array's own.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    X509* cert = d2i_X509(nullptr, &p, long(der.size()));
    if (!cert)
        return {};
    // The zeroed buffer stays an empty string when the subject has no common name. The pattern
    // then finds nothing and the result is empty, which the callers see as a company different
    // from the emitter.
    char cn[256] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, cn, sizeof cn);
    X509_free(cert);
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral(":([0-9]{14})$")).match(QString::fromUtf8(cn));
    return m.hasMatch() ? m.captured(1) : QString();
}

// An amount of the layout in cents.
qint64 cents(const QString& amount) { return qRound64(amount.toDouble() * 100); }

} // namespace

// Everything the server's threads and the test share. The fields fall into three groups: scripted
// behaviour written by the setters, memory of what was received and accepted, and the facts of the
// request being answered (path, signatureVerified), which handle renews before it calls answer.
struct FakeTaxAuthority::State {
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    int port = 0;
    mutable std::mutex mutex;
    // Wakes the handlers that are stalling on purpose. It goes with stopping, which the destructor
    // sets under the mutex, so a stall ends with the server and not after its full 10 seconds.
    std::condition_variable stopped;
    bool stopping = false;
    // The answer for a CTe that passed the checks of reception(). 100 authorises it and 110 denies
    // it; another code refuses it although nothing is wrong with the document.
    int receptionStatus = 100;
    int statusService = 107;
    // 135 lets a correct event be registered; another value is the refusal given in its place. An
    // entry in eventStatusByType goes before it.
    int eventStatus = 135;
    Misbehaviour misbehaviour = Misbehaviour::None;
    ReplyLoss replyLoss = ReplyLoss::None;
    bool prefixed = false;
    bool namespaceOnEnvelope = false;
    bool signatureNamespaceOnReply = false;
    // Set by handle for the two CTe services that carry a signature and true for the others. The
    // NFe methods do not read it: they verify each note, event or voiding themselves.
    bool signatureVerified = true; // of the message being answered
    QString path;                  // of the request being answered
    bool signedProtocol = false;
    // An authorised CTe as later requests need it: the bytes for authorisedCte and the emission
    // date, the protocol number for the cancellation rule and the duplicate texts, and the protCTe
    // for the consultation.
    struct Authorised {
        QByteArray cte;      // the signed CTe as received
        QString digest;      // its DigestValue
        QByteArray protocol; // the protCTe as it was sent
        QString nProt;
        QString dhRecbto;
        template <class A>
        friend void keep(A& a, Authorised& v)
        {
            // The same function serves writing and reading, so the fields are visited in one order
            // both ways. A field added to the struct but not here would come back empty after a
            // restart.
            a & v.cte & v.digest & v.protocol & v.nProt & v.dhRecbto;
        }
    };
    // A key in this map counts as authorised for good: a cancellation adds to events and leaves
    // the entry in place, and the consultation derives its 101 from the two together.
    QMap<QString, Authorised> authorised; // tpAmb + "|" + key
    struct Answered {
        int cStat = 0;
        QString dhRecbto;
        QByteArray protocol; // a denial's protCTe
        template <class A>
        friend void keep(A& a, Answered& v)
        {
            a & v.cStat & v.dhRecbto & v.protocol;
        }
    };
    // Rewritten by each reception with a readable key, so after a repeat it holds the repeat's
    // answer (204, for instance) while authorised still has the first one.
    QMap<QString, Answered> answered; // tpAmb + "|" + key: the last reception answer, authorised or not
    QByteArray queryReply;            // scripted query reply; empty: from memory
    // Requests per service name, counted before a scripted outage is played, so calls that ended
    // in a stall or an HTTP 500 are included.
    QMap<QString, int> counts;
    QStringList faults;
    QMap<QString, QByteArray> messages;
    // The reply element as answer() built it, without the envelope and before a scripted loss. A
    // test can therefore see what the client would have received.
    QMap<QString, QByteArray> replies;
    QMap<QString, int> eventStatusByType; // tpEvento -> scripted refusal
    ReplyLoss eventReplyLoss = ReplyLoss::None;
    ReplyLoss voidingReplyLoss = ReplyLoss::None;
    QMap<QString, QList<RegisteredEvent>> events; // tpAmb + "|" + key, in registration order
    QString lastPath;
    // Per authoriser (the first segment of the path, its environment suffix dropped: "SP", "SVC-RS").
    QMap<QString, int> statusByAuthoriser;
    // An entry here replaces the general misbehaviour in handle's switch, None included, so one
    // authoriser can stay up while the rest are down.
    QMap<QString, Misbehaviour> misbehaviourByAuthoriser;
    QMap<QString, int> downAfter; // service -> requests still answered before it is down
    QMap<QString, int> countsByAuthoriser;
    // The environment a message is measured against when its tpAmb is compared. It is read through
    // servedEnvironment(), which prefers this value to the one in the path.
    int environment = 0; // tpAmb the fake serves; 0: the one of the request's path (any when it names none)
    // The environment of the request's path (or the scripted one); 0 takes every one.
    int servedEnvironment() const { return environment != 0 ? environment : environmentOf(path); }
    // The last protocol number given out. It is raised before use, so a new server starts with
    // 135240000000101. CTe, NFe, events and voidings draw from the same counter, which keeps their
    // numbers distinct.
    qint64 protocol = 135240000000100;
    qint64 clockShift = 0; // seconds the authority's clock runs ahead of the machine's
    QDateTime clockUtc() const { return QDateTime::currentDateTimeUtc().addSecs(clockShift); }
    // The local time is fixed at three hours behind UTC whatever the machine's zone, so the text
    // ends in "-03:00". The clock shift is already in it, so the dates in replies agree with the
    // time rules.
    QString now() const { return clockUtc().toOffsetFromUtc(-3 * 3600).toString(Qt::ISODate); }

    void fault(const QString& text) { faults << text; }

    void handle(const httplib::Request& req, httplib::Response& res);
    QByteArray answer(const ServiceDef& def, const QByteArray& message, const QString& path);
    QByteArray status(const QString& path, const QString& tpAmb, const QString& cUF, const QByteArray& head,
                      const QByteArray& verAplic);
    QByteArray reception(const QByteArray& message, const QString& path, const QByteArray& head,
                         const QByteArray& verAplic);
    QByteArray prefix(const QByteArray& markup) const;

    // Events: the request as the rules see it, a refusal (cStat 0: none) and the types the service knows.
    struct EventRequest {
        // Built in the same form as the keys of authorised, answered and events, so the rules can
        // look the document up without putting it together again.
        QString memoryKey; // tpAmb + "|" + key
        QString key;
        QString tpEvento;
        int nSeqEvento = 0;
        QDateTime dhEvento;
        xml::Node detail; // the first element of detEvento
    };
    // An empty Refusal means that nothing was found against the event. event() relies on this:
    // each later stage runs only while cStat is still 0.
    struct Refusal {
        int cStat = 0;
        QByteArray xMotivo;
    };
    // A type's own rules run after the general ones; a type without rules is registered once they pass.
    struct EventType {
        const char* tpEvento;
        const char* xEvento;
        const char* detailSchema;
        Refusal (State::*rules)(const EventRequest&) const;
    };
    static const EventType* eventType(const QString& tpEvento);
    Refusal cancellationRules(const EventRequest& request) const;
    Refusal correctionLetterRules(const EventRequest& request) const;
    const RegisteredEvent* registered(const QString& memoryKey, const QString& tpEvento) const;
    QByteArray event(const QByteArray& message, const QString& tpAmb, const QString& key, const QString& cUF,
                     const QByteArray& head, const QByteArray& verAplic);
    QByteArray procEventos(const QString& memoryKey) const;

    // NFe 4.00: the batch reception, the receipt query, the consultation and the status.
    QByteArray nfe(const ServiceDef& def, const QByteArray& message, const QString& path);
    QByteArray nfeReception(const QByteArray& message, const QString& path, const QByteArray& head,
                            const QByteArray& verAplic);
    // One note of a batch: its protNFe (unprefixed), remembered when authorised.
    QByteArray nfeNote(const QByteArray& note, const QString& path, const QByteArray& head, const QByteArray& verAplic,
                       const QString& nRec);
    std::pair<int, QByteArray> nfeRules(const xml::Document& doc, const QString& emitter) const;
    // A note counts as authorised with 100 or 150. The receipt number is kept for the texts of the
    // duplicate refusals, and the time as a date for the 24 hours of a cancellation.
    struct NfeAuthorised {
        QByteArray nfe;
        QString digest;
        QByteArray protocol; // the protNFe as sent
        QString nRec;
        QDateTime at; // the authorisation's dhRecbto
        template <class A>
        friend void keep(A& a, NfeAuthorised& v)
        {
            a & v.nfe & v.digest & v.protocol & v.nRec & v.at;
        }
    };
    QMap<QString, NfeAuthorised> nfeAuthorised; // tpAmb + "|" + key
    // The notes are judged when the batch arrives, and this map holds the finished protNFe
    // elements until the receipt is queried. Entries stay after a query, so asking again gives the
    // same result.
    QMap<QString, QList<QByteArray>> nfeReceipts; // nRec -> the protNFe of its notes
    // One counter for the whole server, not one for each receipt. A query for an unknown receipt
    // does not use it up.
    int receiptProcessing = 0;                    // receipt queries still answered 105
    QMap<QString, int> nfeScripted;               // key -> the answer of its next reception
    struct NfeDenied {
        int cStat = 0;
        QByteArray protocol;
        template <class A>
        friend void keep(A& a, NfeDenied& v)
        {
            a & v.cStat & v.protocol;
        }
    };
    QMap<QString, NfeDenied> nfeDenied; // tpAmb + "|" + key
    // Raised before use like protocol, so the first batch of a new server gets 351000000000001.
    qint64 nfeReceipt = 351000000000000;
    // EPEC events of the national service (tpAmb + "|" + key -> the signed evento), and whether the
    // authorisers already know them.
    QByteArray nfeEpecEvents(const QByteArray& message, const QString& path, const QByteArray& head,
                             const QByteArray& verAplic);
    QMap<QString, QByteArray> nfeEpec;
    // False models authorisers that have not yet heard of the event: the EPEC stays registered,
    // but a note of form 4 is refused with 468.
    bool epecShared = true;
    // The NFe's cancellation events (110111), kept in `events`; the voided ranges by tpAmb | cUF | CNPJ | model |
    // series (first, last).
    QByteArray nfeCancelEvents(const QByteArray& message, const QString& path, const QByteArray& head,
                               const QByteArray& verAplic);
    std::pair<int, QByteArray> nfeCancellationTime(const xml::Node& infEvento, const NfeAuthorised& note) const;
    QByteArray nfeVoiding(const QByteArray& message, const QByteArray& head, const QByteArray& verAplic);
    // The ranges include both ends. The key text is built in nfeVoiding and again in nfeRules; the
    // two have to stay alike, or a voided number would no longer be recognised.
    QMap<QString, QList<QPair<qlonglong, qlonglong>>> nfeVoided;

    // What a restart on the same file finds again: the documents, events and voidings it took, and its numbers.
    peers::KeptState kept;
    // The one list behind both store() and keepStateIn(). Counters of requests, faults, recorded
    // messages and scripted settings are not in it, so after a restart they begin again at their
    // defaults.
    template <class A>
    void keepAll(A& a)
    {
        a & authorised & answered & events & protocol & nfeAuthorised & nfeReceipts & nfeDenied & nfeReceipt & nfeEpec
            & nfeVoided;
    }
    // Runs from the scope guard in handle, that is, from a destructor. An exception leaving it
    // would end the program, so a failed write becomes a fault that the test can read.
    void store()
    {
        try {
            kept.write([this](peers::KeptWriter& w) { keepAll(w); });
        } catch (const std::exception& e) {
            fault(QString::fromUtf8(e.what()));
        }
    }
};

// Names the file and then loads it through the same field list that store() writes. Later requests
// save to it by themselves. Unlike in store(), an exception is not caught here and reaches the
// caller.
void FakeTaxAuthority::keepStateIn(const QString& file)
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->kept.keepIn(file, QByteArrayLiteral("fake_tax_authority 1"));
    state_->kept.read([this](peers::KeptReader& r) { state_->keepAll(r); });
}

// Concerns NFeInutilizacao4 alone. The loss comes after the answer was worked out, so the range is
// voided even though the client never reads the confirmation.
void FakeTaxAuthority::setVoidingReplyLoss(ReplyLoss loss)
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->voidingReplyLoss = loss;
}

// Moves the dates in replies and the clock of the time rules together. With 90000 (25 hours), a
// note authorised before the call can no longer be cancelled and its event gets 501.
void FakeTaxAuthority::setClockShift(qint64 seconds)
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->clockShift = seconds;
}

// Starts the server and returns once it accepts connections, so port() and baseUrl() can be used
// at once.
FakeTaxAuthority::FakeTaxAuthority()
    : state_(std::make_unique<State>())
{
    const TestCertificate& server = testServerCertificate();
    X509* cert = pemCertificate(server.certificatePem);
    EVP_PKEY* key = pemKey(server.keyPem);
    // The store holds the test authority's certificate and makes the server demand a client
    // certificate issued by it. The server's TLS context takes the store over, which is why it is
    // not freed here with the certificate and the key.
    X509_STORE* store = X509_STORE_new();
    X509_STORE_add_cert(store, testAuthority().pair.certificate.get());
    state_->server = std::make_unique<httplib::SSLServer>(cert, key, store);
    // The TLS context holds its own references to the certificate and the key, so the ones made
    // here are released.
    X509_free(cert);
    EVP_PKEY_free(key);
    state_->server->set_read_timeout(5, 0);
    state_->server->set_write_timeout(5, 0);
    // One request per connection: a client that means to send another has to connect again.
    state_->server->set_keep_alive_max_count(1);
    // The handler and the thread hold this plain pointer, so State has to outlive both. The
    // destructor joins the thread before state_ is destroyed.
    State* s = state_.get();
    state_->server->Post(R"(/.*)", [s](const httplib::Request& req, httplib::Response& res) { s->handle(req, res); });
    // Binding before the thread starts makes the port chosen by the system known here, with no
    // need to pass it back from the other thread.
    state_->port = state_->server->bind_to_any_port("127.0.0.1");
    state_->thread = std::thread([s] { s->server->listen_after_bind(); });
    // Waiting for the loop to run means that the first request finds a listening server, and that
    // stop() in the destructor has a running loop to end.
    while (!state_->server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The order matters: stalled handlers are released first, then the server is told to stop, then
// the thread is joined. Joining also waits for handlers in progress, so without the wake-up it
// could take the rest of a 10 second stall.
FakeTaxAuthority::~FakeTaxAuthority()
{
    {
        // Setting the flag under the mutex keeps a handler from testing it, finding false and
        // going to sleep just after the notification went out.
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->stopped.notify_all();
    state_->server->stop();
    if (state_->thread.joinable())
        state_->thread.join();
}

QString FakeTaxAuthority::baseUrl() const { return QStringLiteral("https://127.0.0.1:%1").arg(state_->port); }

int FakeTaxAuthority::port() const { return state_->port; }

// Holds for the CTe receptions that follow until it is changed. It does not hide a real refusal: a
// document that breaks a rule still gets that rule's code.
void FakeTaxAuthority::setReceptionStatus(int cStat)
{
    std::lock_guard lock(state_->mutex);
    state_->receptionStatus = cStat;
}

// The element goes back exactly as given, without prefix(), for CTe consultations whatever their
// key. An empty value returns to answering from memory.
void FakeTaxAuthority::setQueryReply(const QByteArray& element)
{
    std::lock_guard lock(state_->mutex);
    state_->queryReply = element;
}

// Gives the cStat of the last reception of the key in that environment, or 0 when none was
// received.
int FakeTaxAuthority::receptionAnswer(const QString& key, int tpAmb) const
{
    std::lock_guard lock(state_->mutex);
    return state_->answered.value(QString::number(tpAmb) + '|' + key).cStat;
}

QString FakeTaxAuthority::receptionDate(const QString& key, int tpAmb) const
{
    std::lock_guard lock(state_->mutex);
    return state_->answered.value(QString::number(tpAmb) + '|' + key).dhRecbto;
}

void FakeTaxAuthority::setStatusService(int cStat)
{
    std::lock_guard lock(state_->mutex);
    state_->statusService = cStat;
}

// The name is the first path segment without its environment, such as "SP" or "SVC-RS". The value
// goes before the general one in both the CTe and the NFe status service.
void FakeTaxAuthority::setStatusService(const QString& authoriser, int cStat)
{
    std::lock_guard lock(state_->mutex);
    state_->statusByAuthoriser[authoriser] = cStat;
}

void FakeTaxAuthority::setMisbehaviour(const QString& authoriser, Misbehaviour m)
{
    std::lock_guard lock(state_->mutex);
    state_->misbehaviourByAuthoriser[authoriser] = m;
}

// Environments are counted together: requests to "/SP-1/..." and "/SP-2/..." both add to "SP". A
// path that names no known service is not counted.
int FakeTaxAuthority::requestsAt(const QString& authoriser) const
{
    std::lock_guard lock(state_->mutex);
    return state_->countsByAuthoriser.value(authoriser);
}

// 1 or 2 makes the server take that environment whatever the path says; 0 goes back to the suffix
// of the path.
void FakeTaxAuthority::setEnvironment(int tpAmb)
{
    std::lock_guard lock(state_->mutex);
    state_->environment = tpAmb;
}

// Applies to CTe reception, NFe reception and the NFe receipt query. The document has been judged
// and remembered by the time the reply is lost, so a client can learn the outcome by consulting
// the key.
void FakeTaxAuthority::setReplyLoss(ReplyLoss loss)
{
    std::lock_guard lock(state_->mutex);
    state_->replyLoss = loss;
}

void FakeTaxAuthority::setPrefixedReplies(bool on)
{
    std::lock_guard lock(state_->mutex);
    state_->prefixed = on;
}

void FakeTaxAuthority::setNamespaceOnEnvelope(bool on)
{
    std::lock_guard lock(state_->mutex);
    state_->namespaceOnEnvelope = on;
    // What moves to the envelope is the declaration of ns2, which exists only in prefixed replies,
    // so this setting needs the other. Switching it off again leaves the prefixes as they are.
    state_->prefixed = state_->prefixed || on;
}

void FakeTaxAuthority::setSignatureNamespaceOnReply(bool on)
{
    std::lock_guard lock(state_->mutex);
    state_->signatureNamespaceOnReply = on;
}

void FakeTaxAuthority::setSignedProtocol(bool on)
{
    std::lock_guard lock(state_->mutex);
    state_->signedProtocol = on;
}

// Takes effect once, at the next reception of the key that passes the checks; a note refused by a
// rule leaves it waiting. 0 withdraws it.
void FakeTaxAuthority::setNfeAnswer(const QString& key, int cStat)
{
    std::lock_guard<std::mutex> guard(state_->mutex);
    if (cStat == 0)
        state_->nfeScripted.remove(key);
    else
        state_->nfeScripted[key] = cStat;
}

void FakeTaxAuthority::setReceiptProcessing(int queries)
{
    std::lock_guard lock(state_->mutex);
    state_->receiptProcessing = queries;
}

void FakeTaxAuthority::setEpecShared(bool shared)
{
    std::lock_guard lock(state_->mutex);
    state_->epecShared = shared;
}

// The event as it was registered, or an empty array when the key has none in that environment.
QByteArray FakeTaxAuthority::registeredEpec(const QString& key, int tpAmb) const
{
    std::lock_guard lock(state_->mutex);
    return state_->nfeEpec.value(QString::number(tpAmb) + '|' + key);
}

// The note as taken from its batch, or an empty array when it was not authorised. A denied note
// counts as not authorised.
QByteArray FakeTaxAuthority::authorisedNfe(const QString& key, int tpAmb) const
{
    std::lock_guard lock(state_->mutex);
    return state_->nfeAuthorised.value(QString::number(tpAmb) + '|' + key).nfe;
}

QByteArray FakeTaxAuthority::authorisedCte(const QString& key, int tpAmb) const
{
    std::lock_guard lock(state_->mutex);
    return state_->authorised.value(QString::number(tpAmb) + '|' + key).cte;
}

void FakeTaxAuthority::setEventStatus(int cStat)
{
    std::lock_guard lock(state_->mutex);
    state_->eventStatus = cStat;
}

// Goes before the general event status for that type, so 135 here exempts one type from a general
// refusal. NFe cancellations heed it under "110111"; the EPEC events do not consult it.
void FakeTaxAuthority::setEventStatus(const QString& tpEvento, int cStat)
{
    std::lock_guard lock(state_->mutex);
    state_->eventStatusByType[tpEvento] = cStat;
}

void FakeTaxAuthority::setEventReplyLoss(ReplyLoss loss)
{
    std::lock_guard lock(state_->mutex);
    state_->eventReplyLoss = loss;
}

QList<FakeTaxAuthority::RegisteredEvent> FakeTaxAuthority::events(const QString& key, int tpAmb) const
{
    std::lock_guard lock(state_->mutex);
    return state_->events.value(QString::number(tpAmb) + '|' + key);
}

// Sets how many requests are answered before the outage; handle counts the number down.
void FakeTaxAuthority::setServiceDownAfter(const QString& service, int answered)
{
    std::lock_guard lock(state_->mutex);
    state_->downAfter[service] = answered;
}

void FakeTaxAuthority::setMisbehaviour(Misbehaviour m)
{
    std::lock_guard lock(state_->mutex);
    state_->misbehaviour = m;
}

int FakeTaxAuthority::requests(const QString& service) const
{
    std::lock_guard lock(state_->mutex);
    // An empty name asks for the total over the services.
    if (service.isEmpty()) {
        int n = 0;
        for (int c : state_->counts)
            n += c;
        return n;
    }
    return state_->counts.value(service);
}

QStringList FakeTaxAuthority::faults() const
{
    std::lock_guard lock(state_->mutex);
    return state_->faults;
}

// The message without its envelope, and for CTeRecepcaoSincV4 already unpacked. It is empty when
// the service had no request, or when its body could not be read.
QByteArray FakeTaxAuthority::lastMessage(const QString& service) const
{
    std::lock_guard lock(state_->mutex);
    return state_->messages.value(service);
}

QByteArray FakeTaxAuthority::lastReply(const QString& service) const
{
    std::lock_guard lock(state_->mutex);
    return state_->replies.value(service);
}

QString FakeTaxAuthority::lastPath() const
{
    std::lock_guard lock(state_->mutex);
    return state_->lastPath;
}

void FakeTaxAuthority::State::handle(const httplib::Request& req, httplib::Response& res)
{
    // The mutex is held for the whole request, so requests are worked through one at a time and
    // the maps need no locking of their own. Only the stalls give it up while they wait.
    std::unique_lock lock(mutex);
    // Declared after the lock, so it runs before the lock is released. The memory is therefore
    // written with the mutex held on each way out of the function, the early returns included.
    const auto keepIt = qScopeGuard([this] { store(); });
    const QString path = QString::fromStdString(req.path);
    lastPath = path;
    const ServiceDef* def = nullptr;
    // The slash and ".asmx" are part of the comparison, so a name has to match whole.
    // "/SP-2/CTeConsultaV4.asmx" finds the row CTeConsultaV4, and what stands before it decides
    // the authoriser and the environment.
    for (const auto& d : services)
        if (path.endsWith(QStringLiteral("/%1.asmx").arg(QString::fromLatin1(d.service))))
            def = &d;
    // An unknown address is answered before anything is counted; only lastPath remembers it.
    if (!def) {
        res.status = 404;
        res.set_content("Not Found", "text/plain");
        return;
    }
    const QString service = QString::fromLatin1(def->service);
    counts[service] += 1;
    const QString server = authoriserOf(path);
    countsByAuthoriser[server] += 1;

    // The entry counts down as requests come. Set to 2, it lets two requests through as 1 and 0
    // remain; the third finds 0, gets HTTP 500 and leaves -1. A negative value switches the check
    // off, so later requests are answered again.
    if (const auto down = downAfter.find(service); down != downAfter.end() && *down >= 0 && (*down)-- <= 0) {
        res.status = 500;
        res.set_content("Service Unavailable", "text/plain");
        return;
    }
    // These outages answer before the body is read, so nothing is registered and lastMessage keeps
    // the earlier message. Values without a case of their own go on to be answered.
    switch (misbehaviourByAuthoriser.value(server, misbehaviour)) {
    case Misbehaviour::Stall:
        // Waiting releases the mutex, so setters and other requests go on meanwhile. The wait ends
        // after 10 seconds or when the destructor sets stopping, whichever comes first.
        stopped.wait_for(lock, std::chrono::seconds(10), [this] { return stopping; });
        res.status = 200;
        res.set_content("", "text/plain");
        return;
    case Misbehaviour::Html:
        res.status = 200;
        res.set_content(
            "<html><head><title>Manutenção</title></head><body><h1>Serviço em manutenção</h1></body></html>",
            "text/html; charset=utf-8");
        return;
    case Misbehaviour::Http500:
        res.status = 500;
        res.set_content("Internal Server Error", "text/plain");
        return;
    case Misbehaviour::SoapFault:
        res.status = 500;
        res.set_content(std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"")
                            + soapNamespace
                            + "\"><soap:Body><soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value>"
                              "</soap:Code><soap:Reason><soap:Text xml:lang=\"pt\">Servidor indisponível para "
                              "processamento</soap:Text></soap:Reason></soap:Fault></soap:Body></soap:Envelope>",
                        "application/soap+xml; charset=utf-8");
        return;
    default: break;
    }

    // Content type and action (SOAP 1.2 carries the action in the content type).
    const QString contentType = QString::fromStdString(req.get_header_value("Content-Type"));
    // For CTeConsultaV4 the action is the service's namespace followed by "/cteConsultaCT". A
    // wrong content type or action is noted in faults and the request is still answered, so a test
    // has to look at faults() to notice it.
    const QString action = def->wsdl() + '/' + QString::fromLatin1(def->method);
    if (!contentType.startsWith(QLatin1String("application/soap+xml")))
        fault(QStringLiteral("%1: content type \"%2\" não é application/soap+xml").arg(service, contentType));
    if (!contentType.contains(QStringLiteral("action=\"%1\"").arg(action)))
        fault(QStringLiteral("%1: action ausente ou errada em \"%2\"").arg(service, contentType));

    const QByteArray body = QByteArray::fromStdString(req.body);
    QByteArray message;
    // Problems with the envelope become faults, not refusals. If the body cannot be parsed at all,
    // message stays empty and the request still goes to answer(), which deals with it as an
    // unreadable document.
    try {
        xml::Document doc = xml::Document::parse(body, QStringLiteral("envelope"));
        xml::Node root = doc.root();
        if (root.name() != QLatin1String("Envelope") || root.namespaceUri() != QLatin1String(soapNamespace))
            fault(QStringLiteral("%1: o envelope não é SOAP 1.2").arg(service));
        const QString dadosMsg = QLatin1String(def->kind) + QStringLiteral("DadosMsg");
        if (root.child(QStringLiteral("Header")))
            fault(QStringLiteral("%1: o envelope traz um Header").arg(service));
        xml::Node dados = root.child(QStringLiteral("Body")).child(dadosMsg);
        if (!dados)
            fault(QStringLiteral("%1: Body sem %2").arg(service, dadosMsg));
        else if (dados.namespaceUri() != def->wsdl())
            fault(QStringLiteral("%1: namespace de %2 \"%3\"").arg(service, dadosMsg, dados.namespaceUri()));
        // This service carries its document as Base64 of gzip data in the text of cteDadosMsg; the
        // other services carry it as a child element.
        if (dados && service == QLatin1String("CTeRecepcaoSincV4")) {
            bool ok = false;
            // With this option a character outside the Base64 alphabet makes the result empty
            // instead of being skipped. gunzip then fails on the empty data and the fault is
            // recorded.
            const QByteArray compressed =
                QByteArray::fromBase64(dados.text().trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            message = gunzip(compressed, &ok);
            if (!ok)
                fault(QStringLiteral("%1: cteDadosMsg não é GZip em Base64").arg(service));
        } else if (dados) {
            xml::Node inner = dados.firstChild();
            message = inner ? xml::Document::elementBytes(body, inner) : QByteArray();
        }
    } catch (const std::exception& e) {
        fault(QStringLiteral("%1: %2").arg(service, QString::fromUtf8(e.what())));
    }
    messages[service] = message;
    signatureVerified = true;
    // Only the two CTe services with signed messages are verified here, over the whole message.
    // The outcome waits in signatureVerified for reception() and event(), which turn it into 297
    // at their own place in the order of rules.
    if (service == QLatin1String("CTeRecepcaoSincV4") || service == QLatin1String("CTeRecepcaoEventoV4")) {
        QString why;
        signatureVerified = xml::verifySignatures(message, &why);
        if (!signatureVerified)
            fault(QStringLiteral("%1: assinatura: %2").arg(service, why));
    }
    // servedEnvironment() reads the path from here, so it has to be set before answer() runs;
    // otherwise the environment of the request before would be used.
    this->path = path;
    QByteArray reply = answer(*def, message, path);
    // Recorded before the namespace is moved and before a loss is played, so lastReply() shows the
    // complete reply even when the client got half of it or nothing.
    replies[service] = reply;
    res.status = 200;
    QByteArray declarations;
    // The removed text has to match, letter for letter, what prefix() writes into the opening tag.
    // Afterwards ns2 is bound by the envelope alone, and a client that cuts the reply out without
    // the namespaces in scope cannot parse it.
    if (namespaceOnEnvelope) {
        // The reply leans on the envelope's declaration of its prefix.
        const QByteArray own = " xmlns:ns2=\"http://www.portalfiscal.inf.br/" + QByteArray(def->kind) + "\"";
        reply.replace(own, QByteArray());
        declarations = own;
    }
    const std::string full = envelope(*def, reply, declarations).toStdString();
    // Picks the scripted loss by kind of service. Status and consultation services have none, so
    // after a lost reply a client can still ask what became of its document.
    const ReplyLoss loss = service == QLatin1String("CTeRecepcaoSincV4") || service == QLatin1String("NFeAutorizacao4")
                                   || service == QLatin1String("NFeRetAutorizacao4")
                               ? replyLoss
                           : service == QLatin1String("CTeRecepcaoEventoV4") || service == QLatin1String("NFeRecepcaoEvento4")
                               ? eventReplyLoss
                           : service == QLatin1String("NFeInutilizacao4") ? voidingReplyLoss
                                                                          : ReplyLoss::None;
    // The answer has been worked out and its effects kept; only the delivery is held back. That
    // sets this stall apart from the one above, which happens before anything is registered.
    if (loss == ReplyLoss::Stall) {
        stopped.wait_for(lock, std::chrono::seconds(10), [this] { return stopping; });
        res.set_content("", "text/plain");
        return;
    }
    if (loss == ReplyLoss::Drop) {
        // The headers announce the envelope; the connection closes before any of it.
        res.set_content_provider(full.size(), "application/soap+xml; charset=utf-8",
                                 [](size_t, size_t, httplib::DataSink&) { return false; });
        return;
    }
    // The text is captured by value because the provider is called after this function has
    // returned, when the local string no longer exists.
    if (misbehaviour == Misbehaviour::Truncate || loss == ReplyLoss::Truncate) {
        // Announce the whole envelope, send half and close the connection.
        res.set_content_provider(full.size(), "application/soap+xml; charset=utf-8",
                                 [full](size_t offset, size_t, httplib::DataSink& sink) {
                                     // For an envelope of 2000 bytes the first call sends 1000.
                                     // The next call comes with offset 1000 and returns false,
                                     // which closes the connection while the announced length is
                                     // still open.
                                     if (offset > 0)
                                         return false;
                                     sink.write(full.data(), full.size() / 2);
                                     return true;
                                 });
        return;
    }
    res.set_content(full, "application/soap+xml; charset=utf-8");
}

// Turns markup in the default namespace into markup with the prefix ns2: "<cStat>100</cStat>"
// becomes "<ns2:cStat>100</ns2:cStat>". It must run once over each piece, since a second run would
// turn "<ns2:cStat>" into "<ns2:ns2:cStat>". That is why stored protocols are joined to a reply
// outside these calls.
QByteArray FakeTaxAuthority::State::prefix(const QByteArray& markup) const
{
    if (!prefixed)
        return markup;
    // The name has to follow "<" or "</" directly, so an XML declaration, attributes and text are
    // left alone.
    static const QRegularExpression tag(QStringLiteral("<(/?)([A-Za-z_][A-Za-z0-9_.-]*)"));
    QString text = QString::fromUtf8(markup);
    text.replace(tag, QStringLiteral("<\\1ns2:\\2"));
    for (const char* kind : {"cte", "nfe"})
        text.replace(QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/%1\"").arg(QLatin1String(kind)),
                     QStringLiteral(" xmlns:ns2=\"http://www.portalfiscal.inf.br/%1\"").arg(QLatin1String(kind)));
    return text.toUtf8();
}

QByteArray FakeTaxAuthority::State::reception(const QByteArray& message, const QString& path, const QByteArray& head,
                                              const QByteArray& verAplic)
{
    static const char* const homologation = "CTE EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
    QString key, cUF = QStringLiteral("35"), tpAmb, versao, tpEmis, digest;
    // 0 means no refusal yet. The checks below test it before they write, so the first rule broken
    // gives the answer and their order decides which code a document with several errors receives.
    int cStat = 0;
    QByteArray motivo;
    try {
        xml::Document doc = xml::Document::parse(message, QStringLiteral("CTe"));
        const xml::Node inf = doc.root().child(QStringLiteral("infCte"));
        const xml::Node ide = inf.child(QStringLiteral("ide"));
        const QString id = inf.attribute(QStringLiteral("Id"));
        // The Id is "CTe" followed by the 44 characters of the key.
        key = id.mid(3);
        versao = inf.attribute(QStringLiteral("versao"));
        tpAmb = ide.child(QStringLiteral("tpAmb")).text();
        tpEmis = ide.child(QStringLiteral("tpEmis")).text();
        cUF = ide.child(QStringLiteral("cUF")).text();
        digest = doc.root().child(QStringLiteral("Signature")).findText(QStringLiteral("DigestValue"));
        // 215: the whole message against the layout's schema; 297: its signature.
        try {
            // The schema has a try of its own so that its message can go into the refusal and the
            // fields read above stay usable: the refused reply still names the key and cUF, and
            // answered records it.
            xml::Schemas::validate(doc, tests::cteSchemaDir() + QStringLiteral("/cte_v4.00.xsd"), QStringLiteral("CTe"));
        } catch (const std::exception& e) {
            cStat = 215;
            motivo = "Rejeição: Falha no schema XML [" + QByteArray(e.what()) + "]";
        }
        if (!cStat && !signatureVerified) {
            cStat = 297;
            motivo = "Rejeição: Assinatura difere do calculado";
        }
        // 252: the environment of the address.
        if (const int served = servedEnvironment(); !cStat && served != 0 && tpAmb != QString::number(served)) {
            cStat = 252;
            motivo = "Rejeição: Ambiente informado diverge do Ambiente de recebimento";
        }
        // 228 and 212: the emission against the reception's clock (5 minutes of tolerance ahead).
        const QDateTime emitted = layoutTime(ide.child(QStringLiteral("dhEmi")).text());
        const QDateTime clock = clockUtc();
        // 168 hours are 604800 seconds, or 7 days. secsTo is positive when its argument is the
        // later time, so this measures how old the emission is and the next check how far ahead it
        // lies. A date that cannot be read skips both.
        if (!cStat && emitted.isValid() && emitted.secsTo(clock) > 168 * 3600) {
            cStat = 228;
            motivo = "Rejeição: Data de Emissão muito atrasada";
        }
        if (!cStat && emitted.isValid() && clock.secsTo(emitted) > 5 * 60) {
            cStat = 212;
            motivo = "Rejeição: Data de emissão CTe posterior a data de recebimento";
        }
        // 646 to 649: the parties' names in homologation (the special NFF regime excepted).
        static const std::pair<const char*, int> parties[] = {{"rem", 646}, {"exped", 647}, {"receb", 648},
                                                              {"dest", 649}};
        static const QMap<int, QByteArray> partyNames = {
            {646, "remetente"}, {647, "expedidor"}, {648, "recebedor"}, {649, "destinatário"}};
        // A party that is not in the document is passed over; one that is there must have exactly
        // the fixed text as its xNome. The code tells which party failed, 646 for rem up to 649
        // for dest.
        if (tpAmb == QLatin1String("2") && versao == QLatin1String("4.00") && tpEmis != QLatin1String("3"))
            for (const auto& [group, code] : parties) {
                const xml::Node party = inf.child(QString::fromLatin1(group));
                if (!cStat && party && party.child(QStringLiteral("xNome")).text() != QLatin1String(homologation)) {
                    cStat = code;
                    motivo = "Rejeição: CTe emitido em ambiente de homologação com Razão Social do "
                             + partyNames.value(code) + " diferente de " + homologation;
                }
            }
        // 516: the contingency servers take their own emission form only.
        const bool svcRs = path.contains(QLatin1String("/SVC-RS")), svcSp = path.contains(QLatin1String("/SVC-SP"));
        // The check works one way: SVC-RS demands form 7 and SVC-SP form 8, while the other
        // servers do not look at the form here.
        if (!cStat && ((svcRs && tpEmis != QLatin1String("7")) || (svcSp && tpEmis != QLatin1String("8")))) {
            cStat = 516;
            motivo = QByteArray("Rejeição: O tpEmis informado é incompatível com SVC-") + (svcRs ? "RS" : "SP");
        }
        // 227 and 253: the key against the fields it is made of.
        const QString dhEmi = ide.child(QStringLiteral("dhEmi")).text();
        // Cuts and pads the fields to the widths of the key: 2 + 2 + 2 + 14 + 2 + 3 + 9 + 1 + 8 =
        // 43 characters. A dhEmi starting "2024-01-15" gives "24" and "01", a serie "1" gives
        // "001" and an nCT "57" gives "000000057".
        const QString composed =
            cUF.rightJustified(2, '0') + dhEmi.mid(2, 2) + dhEmi.mid(5, 2)
            + inf.child(QStringLiteral("emit")).child(QStringLiteral("CNPJ")).text().rightJustified(14, '0')
            + ide.child(QStringLiteral("mod")).text().rightJustified(2, '0')
            + ide.child(QStringLiteral("serie")).text().rightJustified(3, '0')
            + ide.child(QStringLiteral("nCT")).text().rightJustified(9, '0') + tpEmis
            + ide.child(QStringLiteral("cCT")).text().rightJustified(8, '0');
        const QString cDV = ide.child(QStringLiteral("cDV")).text();
        // The key must equal the composed fields in its first 43 characters and end in cDV. The
        // next check then needs only to compare cDV with the digit computed from those fields.
        if (!cStat && (!id.startsWith(QLatin1String("CTe")) || key.left(43) != composed || key.mid(43) != cDV)) {
            cStat = 227;
            motivo = "Rejeição: Erro na composição do Campo ID";
        }
        if (!cStat && cDV != keyDigit(composed)) {
            cStat = 253;
            motivo = "Rejeição: Dígito Verificador da chave de acesso composta inválido";
        }
    } catch (const std::exception&) {
        // Reached when the message cannot be read as XML or a check throws. It replaces a code
        // already found, and the strings not yet filled stay empty.
        cStat = 215;
        motivo = "Rejeição: Falha no schema XML";
    }
    const QString memoryKey = tpAmb + '|' + key;
    if (!cStat && authorised.contains(memoryKey)) {
        const Authorised& a = authorised[memoryKey];
        cStat = 204;
        motivo = "Rejeição: Duplicidade de CT-e [nProt:" + a.nProt.toUtf8() + "][dhAut:" + a.dhRecbto.toUtf8() + "]";
    }
    // 539: the emitter's model, series and number (key characters 7 to 34) authorised under another key.
    if (!cStat && key.size() == 44)
        for (auto it = authorised.constBegin(); it != authorised.constEnd(); ++it) {
            const QString other = it.key().section(u'|', 1);
            // Characters 7 to 34 cover CNPJ, model, series and number (14 + 2 + 3 + 9 = 28). The
            // same number sent again with another month, emission form or numeric code has another
            // key but the same 28 characters, and is caught here.
            if (it.key().section(u'|', 0, 0) == tpAmb && other != key && other.mid(6, 28) == key.mid(6, 28)) {
                cStat = 539;
                motivo = "Rejeição: Duplicidade de CT-e, com diferença na Chave de Acesso [chCTe:" + other.toUtf8()
                         + "][nProt:" + it->nProt.toUtf8() + "][dhAut:" + it->dhRecbto.toUtf8() + "]";
                break;
            }
        }
    // Only a document that passed the checks reaches the scripted status. With the default of 100
    // it is authorised.
    if (!cStat) {
        static const QMap<int, QByteArray> reasons = {
            {100, "Autorizado o uso do CT-e"},
            {110, "Uso Denegado"},
            {103, "Arquivo recebido com sucesso"},
            {104, "Arquivo processado"},
            {204, "Rejeição: Duplicidade de CT-e [nProt:135240000000001][dhAut:2024-01-15T10:21:00-03:00]"},
            {539, "Rejeição: Duplicidade de CT-e, com diferença na Chave de Acesso"},
            {678, "Rejeição: Consumo Indevido"},
            {215, "Rejeição: Falha no schema XML"},
        };
        cStat = receptionStatus;
        motivo = reasons.value(receptionStatus, "Rejeição");
    }
    const QByteArray ns = " xmlns=\"http://www.portalfiscal.inf.br/cte\"";
    QByteArray r = "<retCTe versao=\"4.00\"" + ns + ">" + head + "<cUF>" + cUF.toUtf8() + "</cUF>" + verAplic
                   + "<cStat>" + QByteArray::number(cStat) + "</cStat><xMotivo>" + motivo + "</xMotivo>";
    // Only an authorisation or a denial uses up a protocol number. The refusals 204 and 539 do
    // carry a protCTe, but one without nProt and digVal.
    const bool withProtocol = cStat == 100 || cStat == 110;
    const QString nProt = withProtocol ? QString::number(qlonglong(++protocol)) : QString();
    const QString dhRecbto = now();
    if (cStat == 100 || cStat == 110 || cStat == 204 || cStat == 539) {
        r += "<protCTe versao=\"4.00\"><infProt";
        // The Id is there for the signature made further down, which refers to it as "CTe" plus
        // the number. The two texts have to agree.
        if (cStat == 100 && signedProtocol)
            r += " Id=\"CTe" + nProt.toUtf8() + "\"";
        r += ">" + head + verAplic + "<chCTe>" + key.toUtf8() + "</chCTe><dhRecbto>" + dhRecbto.toUtf8()
             + "</dhRecbto>";
        if (withProtocol)
            r += "<nProt>" + nProt.toUtf8() + "</nProt><digVal>" + digest.toUtf8() + "</digVal>";
        r += "<cStat>" + QByteArray::number(cStat) + "</cStat><xMotivo>" + motivo + "</xMotivo></infProt></protCTe>";
    }
    r = prefix(r + "</retCTe>");
    // Puts an additional declaration into the first tag that has a versao, which is the root.
    // Nothing in the reply uses the prefix; a client has to cope with it.
    if (signatureNamespaceOnReply)
        r.replace(r.indexOf(" versao="), 0, " xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"");
    // A message without a readable key leaves no trace in answered, as there is nothing to file it
    // under.
    if (!key.isEmpty())
        answered[memoryKey] = {cStat, dhRecbto, {}};
    // The denial's protCTe is cut from the finished reply, prefixes included, so the consultation
    // can add it without another call of prefix().
    if (cStat == 110) {
        xml::Document sent = xml::Document::parse(r, QStringLiteral("retCTe"));
        answered[memoryKey].protocol = xml::Document::elementBytes(r, sent.root().child(QStringLiteral("protCTe")));
    }
    if (cStat != 100)
        return r;
    // Signing comes after prefix(), since a change of element names after it would make the
    // signature fail.
    if (signedProtocol)
        r = xml::withoutDeclaration(
            xml::signEnveloped(xml::declaration + r, "CTe" + nProt, testServerCertificate().pair));
    // The protocol as it means in the reply (the namespaces in scope where it was signed), for the query.
    xml::Document sent = xml::Document::parse(r, QStringLiteral("retCTe"));
    // This entry is the authorisation itself: from here on the same key gets 204, the same number
    // 539, events are accepted and the consultation answers 100.
    authorised[memoryKey] = {message, digest,
                             xml::Document::elementInScope(r, sent.root().child(QStringLiteral("protCTe"))), nProt,
                             dhRecbto};
    return r;
}

QByteArray FakeTaxAuthority::State::status(const QString& path, const QString& tpAmb, const QString& cUF,
                                           const QByteArray& head, const QByteArray& verAplic)
{
    static const QMap<int, QByteArray> reasons = {
        {107, "Serviço em Operação"},
        {108, "Serviço Paralisado Momentaneamente (curto prazo)"},
        {109, "Serviço Paralisado sem Previsão"},
        {113, "Serviço SVC em operação. Desativação prevista para a UF em 31/12/26, às 23:59 horas"},
        {114, "SVC-[SP/RS] desabilitada pela SEFAZ de Origem"},
        {252, "Rejeição: Ambiente informado diverge do Ambiente de recebimento"},
    };
    // The scripted status of one authoriser goes before the general one. A request for another
    // environment gets 252 below whatever was scripted.
    int cStat = statusByAuthoriser.value(authoriserOf(path), statusService);
    if (const int served = servedEnvironment(); served != 0 && tpAmb != QString::number(served))
        cStat = 252;
    const QByteArray ns = " xmlns=\"http://www.portalfiscal.inf.br/cte\"";
    return prefix("<retConsStatServCTe versao=\"4.00\"" + ns + ">" + head + verAplic + "<cStat>"
                  + QByteArray::number(cStat) + "</cStat><xMotivo>" + reasons.value(cStat, "Rejeição")
                  + "</xMotivo><cUF>" + cUF.toUtf8() + "</cUF><dhRecbto>" + now().toUtf8()
                  + "</dhRecbto><tMed>1</tMed></retConsStatServCTe>");
}

QByteArray FakeTaxAuthority::State::answer(const ServiceDef& def, const QByteArray& message, const QString& path)
{
    // These defaults serve a message that cannot be parsed, so that even its refusal has a tpAmb
    // and a cUF to show.
    QString key, tpAmb = QStringLiteral("2"), cUF = QStringLiteral("35"), tpEvento, nSeq;
    try {
        xml::Document doc = xml::Document::parse(message, QStringLiteral("mensagem"));
        xml::Node root = doc.root();
        tpAmb = root.findText(QStringLiteral("tpAmb"));
        // The CTe itself carries its key in the Id, after the three letters "CTe"; the other
        // messages name it in chCTe.
        key = root.name() == QLatin1String("CTe")
                  ? root.child(QStringLiteral("infCte")).attribute(QStringLiteral("Id")).mid(3)
                  : root.findText(QStringLiteral("chCTe"));
        // The first two digits of a key are its cUF, so the key goes before a cUF element
        // elsewhere in the message.
        if (!key.isEmpty())
            cUF = key.left(2);
        else if (!root.findText(QStringLiteral("cUF")).isEmpty())
            cUF = root.findText(QStringLiteral("cUF"));
        tpEvento = root.findText(QStringLiteral("tpEvento"));
        nSeq = root.findText(QStringLiteral("nSeqEvento"));
    } catch (const std::exception&) {
    }
    const QByteArray ns = " xmlns=\"http://www.portalfiscal.inf.br/cte\"";
    const QByteArray head = "<tpAmb>" + tpAmb.toUtf8() + "</tpAmb>";
    const QByteArray verAplic = "<verAplic>SP-CTe-4.00</verAplic>";
    const QString service = QString::fromLatin1(def.service);
    if (def.nfe())
        return nfe(def, message, path);
    if (service == QLatin1String("CTeRecepcaoSincV4"))
        return reception(message, path, head, verAplic);
    if (service == QLatin1String("CTeStatusServicoV4"))
        return status(path, tpAmb, cUF, head, verAplic);
    if (service == QLatin1String("CTeConsultaV4")) {
        if (!queryReply.isEmpty())
            return queryReply;
        // The reply is put together in pieces because the stored protocol is already in the form
        // it was sent in, prefixed or signed. Only the text written here goes through prefix().
        QByteArray r = prefix("<retConsSitCTe versao=\"4.00\"" + ns + ">" + head + verAplic);
        const auto found = authorised.constFind(tpAmb + '|' + key);
        const auto denied = answered.constFind(tpAmb + '|' + key);
        // The denial counts only while the key has no authorisation, so a CTe denied first and
        // authorised later is reported as authorised.
        if (found == authorised.constEnd() && denied != answered.constEnd() && denied->cStat == 110)
            return r + prefix("<cStat>110</cStat><xMotivo>Uso Denegado</xMotivo><cUF>" + cUF.toUtf8() + "</cUF>")
                   + denied->protocol + prefix("</retConsSitCTe>");
        if (found == authorised.constEnd())
            return r
                   + prefix("<cStat>217</cStat><xMotivo>Rejeição: CT-e não consta na base de dados da SEFAZ</xMotivo>"
                            "<cUF>"
                            + cUF.toUtf8() + "</cUF></retConsSitCTe>");
        const QString memoryKey = tpAmb + '|' + key;
        // A registered 110111 event is what makes a CTe cancelled; there is no separate flag to
        // keep in step. The reply still carries the authorisation's protocol, followed by the
        // events.
        const bool cancelled = registered(memoryKey, QStringLiteral("110111"));
        r += prefix(QByteArray(cancelled ? "<cStat>101</cStat><xMotivo>Cancelamento de CT-e homologado</xMotivo>"
                                         : "<cStat>100</cStat><xMotivo>Autorizado o uso do CT-e</xMotivo>")
                    + "<cUF>" + cUF.toUtf8() + "</cUF>");
        r += found->protocol;
        r += procEventos(memoryKey);
        return r + prefix("</retConsSitCTe>");
    }
    // Reception, status and consultation have returned by now, so the CTe service left in the
    // table is CTeRecepcaoEventoV4.
    return event(message, tpAmb, key, cUF, head, verAplic);
}

namespace {

// The layout's texts of the event refusals the fake gives or can be scripted to give.
QByteArray eventReason(int cStat)
{
    static const QMap<int, QByteArray> reasons = {
        {205, "Rejeição: CTe está denegado na base de dados da SEFAZ"},
        {215, "Rejeição: Falha no schema XML"},
        {217, "Rejeição: CTe não consta na base de dados da SEFAZ"},
        {218, "Rejeição: CTe já está cancelado na base de dados da SEFAZ"},
        {219, "Rejeição: Circulação do CTe verificada"},
        {220, "Rejeição: CTe autorizado há mais de 7 dias (168 horas)"},
        {222, "Rejeição: Protocolo de Autorização de Uso difere do cadastrado"},
        {252, "Rejeição: Ambiente informado diverge do Ambiente de recebimento"},
        {297, "Rejeição: Assinatura difere do calculado"},
        {523, "Rejeição: Vedado cancelamento quando existir evento Carta de Correção"},
        {628, "Rejeição: Erro Atributo ID do evento não corresponde a concatenação dos campos (“ID” + tpEvento + "
              "chCTe + nSeqEvento)"},
        {629, "Rejeição: O tpEvento informado inválido"},
        {630, "Rejeição: Falha no Schema XML específico para o evento"},
        {631, "Rejeição: Duplicidade de evento"},
        {632, "Rejeição: O autor do evento diverge do emissor do CTe"},
        {634, "Rejeição: A data do evento não pode ser menor que a data de emissão do CTe"},
        {635, "Rejeição: A data do evento não pode ser maior que a data do processamento"},
        {637, "Rejeição: A data do evento não pode ser menor que a data de autorização do CTe"},
        {677, "Rejeição: Órgão de recepção do evento inválido"},
        {636, "Rejeição: O número sequencial do evento é maior que o permitido"},
    };
    return reasons.value(cStat, "Rejeição");
}

} // namespace

const FakeTaxAuthority::RegisteredEvent* FakeTaxAuthority::State::registered(const QString& memoryKey,
                                                                              const QString& tpEvento) const
{
    // Returns the first event of that type, or null when there is none. The pointer leads into the
    // events map, so it must not be kept beyond a change of that map; the rules use it before
    // anything is appended.
    const auto found = events.constFind(memoryKey);
    if (found == events.constEnd())
        return nullptr;
    for (const RegisteredEvent& e : *found)
        if (e.tpEvento == tpEvento)
            return &e;
    return nullptr;
}

// Each event type the service takes: its description, the schema of its detail and its own rules.
const FakeTaxAuthority::State::EventType* FakeTaxAuthority::State::eventType(const QString& tpEvento)
{
    // The table decides which events are known: a tpEvento without a row gets 629. Each row brings
    // the schema for the content of detEvento and the rules run last.
    static const EventType types[] = {
        {"110111", "Cancelamento", "evCancCTe_v4.00.xsd", &State::cancellationRules},
        {"110110", "Carta de Correção", "evCCeCTe_v4.00.xsd", &State::correctionLetterRules},
    };
    for (const EventType& t : types)
        if (tpEvento == QLatin1String(t.tpEvento))
            return &t;
    return nullptr;
}

// Cancellation: sequence 1 only, the authorised CTe's protocol, no correction letter registered before it.
FakeTaxAuthority::State::Refusal FakeTaxAuthority::State::cancellationRules(const EventRequest& request) const
{
    if (request.nSeqEvento > 1)
        return {636, eventReason(636)};
    if (const RegisteredEvent* cancellation = registered(request.memoryKey, QStringLiteral("110111")))
        return {218, eventReason(218) + "[nProt:" + cancellation->nProt.toUtf8() + "][dhCanc:"
                         + cancellation->dhRegEvento.toUtf8() + "]"};
    // The event has to quote the number given at the authorisation. The number of a repeat or of
    // another document is refused.
    if (request.detail.child(QStringLiteral("nProt")).text() != authorised.value(request.memoryKey).nProt)
        return {222, eventReason(222)};
    if (registered(request.memoryKey, QStringLiteral("110110")))
        return {523, eventReason(523)};
    return {};
}

QByteArray FakeTaxAuthority::State::event(const QByteArray& message, const QString& tpAmb, const QString& key,
                                          const QString& cUF, const QByteArray& head, const QByteArray& verAplic)
{
    const QByteArray ns = " xmlns=\"http://www.portalfiscal.inf.br/cte\"";
    // The common beginning of both outcomes. It is left without prefixes, as prefix() is applied
    // to the whole reply at the end.
    const QByteArray opening =
        "<retEventoCTe versao=\"4.00\"" + ns + "><infEvento>" + head + verAplic + "<cOrgao>" + cUF.toUtf8() + "</cOrgao>";
    EventRequest request;
    request.memoryKey = tpAmb + '|' + key;
    request.key = key;
    Refusal refusal;
    // Declared outside the try because request.detail is a node of this document and the type's
    // rules read it afterwards. The document has to live as long as the request.
    std::optional<xml::Document> doc;
    const EventType* type = nullptr;
    try {
        doc.emplace(xml::Document::parse(message, QStringLiteral("eventoCTe")));
        xml::Schemas::validate(*doc, tests::cteSchemaDir() + QStringLiteral("/eventoCTe_v4.00.xsd"),
                               QStringLiteral("eventoCTe"));
        const xml::Node inf = doc->root().child(QStringLiteral("infEvento"));
        request.tpEvento = inf.child(QStringLiteral("tpEvento")).text();
        // The text is kept beside the number: the Id is checked against the sequence as written,
        // padded to three digits, so "1" has to appear there as "001".
        const QString seq = inf.child(QStringLiteral("nSeqEvento")).text();
        request.nSeqEvento = seq.toInt();
        request.detail = inf.child(QStringLiteral("detEvento")).firstChild();
        type = eventType(request.tpEvento);
        request.dhEvento = layoutTime(inf.child(QStringLiteral("dhEvento")).text());
        const xml::Node author = inf.child(QStringLiteral("CNPJ"));
        // The first condition met gives the code. The schema of the detail comes last because it
        // depends on a type already known to be in the table.
        if (!signatureVerified)
            refusal = {297, eventReason(297)};
        else if (const int served = servedEnvironment(); served != 0 && tpAmb != QString::number(served))
            refusal = {252, eventReason(252)};
        else if (inf.child(QStringLiteral("cOrgao")).text() != key.left(2))
            refusal = {677, eventReason(677)};
        else if (inf.attribute(QStringLiteral("Id"))
                 != QStringLiteral("ID") + request.tpEvento + key + seq.rightJustified(3, QLatin1Char('0')))
            refusal = {628, eventReason(628)};
        else if (author && author.text() != key.mid(6, 14))
            refusal = {632, eventReason(632)};
        else if (!type)
            refusal = {629, eventReason(629)};
        else {
            // A nested try tells a wrong detail (630) from a message wrong as a whole (215), which
            // the outer catch answers.
            try {
                xml::Schemas::validateElement(request.detail,
                                              tests::cteSchemaDir() + '/' + QString::fromLatin1(type->detailSchema),
                                              QStringLiteral("detEvento"));
            } catch (const std::exception&) {
                refusal = {630, eventReason(630)};
            }
        }
    } catch (const std::exception&) {
        refusal = {215, eventReason(215)};
    }
    // The key: never authorised, or denied.
    if (!refusal.cStat && !authorised.contains(request.memoryKey))
        refusal = {answered.value(request.memoryKey).cStat == 110 ? 205 : 217,
                   eventReason(answered.value(request.memoryKey).cStat == 110 ? 205 : 217)};
    // The event's time against the emission and the authorisation (5 minutes of tolerance) and the clock.
    if (!refusal.cStat) {
        const Authorised& cte = authorised[request.memoryKey];
        // The emission date is not stored by itself, so it is read again from the CTe as received.
        const QDateTime emitted = layoutTime(
            xml::Document::parse(cte.cte, QStringLiteral("CTe")).root().findText(QStringLiteral("dhEmi")));
        const QDateTime authorisedAt = layoutTime(cte.dhRecbto);
        // With an event at 10:00, an emission at 10:04 lies 240 seconds later and passes, while
        // one at 10:06 lies 360 seconds later and gives 634. The authorisation and the clock have
        // the same 300 seconds.
        if (!request.dhEvento.isValid())
            refusal = {215, eventReason(215)};
        else if (emitted.isValid() && request.dhEvento.secsTo(emitted) > 5 * 60)
            refusal = {634, eventReason(634)};
        else if (authorisedAt.isValid() && request.dhEvento.secsTo(authorisedAt) > 5 * 60)
            refusal = {637, eventReason(637)};
        else if (clockUtc().secsTo(request.dhEvento) > 5 * 60)
            refusal = {635, eventReason(635)};
    }
    const int scripted = eventStatusByType.value(request.tpEvento, eventStatus);
    // A scripted refusal waits until the event has passed the general checks, so an incorrect
    // event still shows its own error. For 218 the details of a cancellation already registered
    // are added.
    if (!refusal.cStat && scripted != 135) {
        refusal = {scripted, eventReason(scripted)};
        if (scripted == 218)
            if (const RegisteredEvent* c = registered(request.memoryKey, QStringLiteral("110111")))
                refusal.xMotivo += "[nProt:" + c->nProt.toUtf8() + "][dhCanc:" + c->dhRegEvento.toUtf8() + "]";
    }
    // Looks for the same type with the same sequence. As it runs before the type's rules, a
    // repeated cancellation with sequence 1 gets 631 and not the 218 of cancellationRules().
    if (!refusal.cStat)
        for (const RegisteredEvent& e : events.value(request.memoryKey))
            if (e.tpEvento == request.tpEvento && e.nSeqEvento == request.nSeqEvento)
                refusal = {631, eventReason(631) + "[nProt:" + e.nProt.toUtf8() + "][dhRegEvento:"
                                    + e.dhRegEvento.toUtf8() + "]"};
    if (!refusal.cStat && type->rules)
        refusal = (this->*type->rules)(request);
    // A refused event returns here, before a protocol number is used or anything is stored, so it
    // can be corrected and sent again with the same sequence.
    if (refusal.cStat)
        return prefix(opening + "<cStat>" + QByteArray::number(refusal.cStat) + "</cStat><xMotivo>" + refusal.xMotivo
                      + "</xMotivo></infEvento></retEventoCTe>");
    RegisteredEvent registering;
    registering.tpEvento = request.tpEvento;
    registering.nSeqEvento = request.nSeqEvento;
    registering.nProt = QString::number(qlonglong(++protocol));
    registering.dhRegEvento = now();
    // The whole message is kept as received, signature included, because the consultation hands it
    // back.
    registering.evento = message;
    // Stored without prefixes and prefixed whenever it is sent, here and in procEventos(). The
    // stored CTe protocols are the opposite: they are kept as sent.
    registering.retEvento = opening + "<cStat>135</cStat><xMotivo>Evento registrado e vinculado a CT-e</xMotivo><chCTe>"
                            + key.toUtf8() + "</chCTe><tpEvento>" + request.tpEvento.toUtf8() + "</tpEvento><xEvento>"
                            + type->xEvento + "</xEvento><nSeqEvento>" + QByteArray::number(request.nSeqEvento)
                            + "</nSeqEvento><dhRegEvento>" + registering.dhRegEvento.toUtf8() + "</dhRegEvento><nProt>"
                            + registering.nProt.toUtf8() + "</nProt></infEvento></retEventoCTe>";
    events[request.memoryKey].append(registering);
    return prefix(registering.retEvento);
}

// Correction letter: sequences 1 to 20 (layout rule O01), not for a cancelled CTe (O06).
FakeTaxAuthority::State::Refusal FakeTaxAuthority::State::correctionLetterRules(const EventRequest& request) const
{
    // The limit applies to the sequence number itself. A repeated number has already been refused
    // by event() with 631.
    if (request.nSeqEvento > 20)
        return {636, eventReason(636)};
    if (const RegisteredEvent* cancellation = registered(request.memoryKey, QStringLiteral("110111")))
        return {218, eventReason(218) + "[nProt:" + cancellation->nProt.toUtf8() + "][dhCanc:"
                         + cancellation->dhRegEvento.toUtf8() + "]"};
    return {};
}

// The registered events of a key as the query lists them: one procEventoCTe each, of the correction
// letters only the latest (each replaces the one before).
QByteArray FakeTaxAuthority::State::procEventos(const QString& memoryKey) const
{
    QByteArray out;
    const QList<RegisteredEvent> all = events.value(memoryKey);
    // With letter 1, letter 2 and a cancellation registered, the first loop ends at index 1 and
    // the second writes indexes 1 and 2. It stays -1 when there is no letter, and then the index
    // test matches nothing.
    qsizetype ultimaCarta = -1;
    for (qsizetype i = 0; i < all.size(); ++i)
        if (all.at(i).tpEvento == QLatin1String("110110"))
            ultimaCarta = i;
    for (qsizetype i = 0; i < all.size(); ++i)
        if (const RegisteredEvent& e = all.at(i); e.tpEvento != QLatin1String("110110") || i == ultimaCarta)
            out += prefix("<procEventoCTe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/cte\">")
               + xml::withoutDeclaration(e.evento) + prefix(e.retEvento) + prefix("</procEventoCTe>");
    return out;
}

QList<FakeTaxAuthority::Correction> FakeTaxAuthority::correctionsInForce(const QString& key, int tpAmb) const
{
    std::lock_guard lock(state_->mutex);
    QByteArray latest;
    // Events are in registration order, so the last letter seen is the latest. It replaces the
    // earlier ones whole: corrections from different letters are not merged.
    for (const RegisteredEvent& e : state_->events.value(QString::number(tpAmb) + u'|' + key))
        if (e.tpEvento == QLatin1String("110110"))
            latest = e.evento;
    QList<Correction> out;
    if (latest.isEmpty())
        return out;
    const xml::Document doc = xml::Document::parse(latest, QStringLiteral("carta de correção"));
    // An item number that is not a number comes out as 0.
    for (const xml::Node& c : doc.root().find(QStringLiteral("evCCeCTe")).children(QStringLiteral("infCorrecao")))
        out.append({c.child(QStringLiteral("grupoAlterado")).text(), c.child(QStringLiteral("campoAlterado")).text(),
                    c.child(QStringLiteral("valorAlterado")).text(), c.child(QStringLiteral("nroItemAlterado")).text().toInt()});
    return out;
}

namespace {

const char* const nfeHomologationName = "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
// The leading space lets it follow directly after an attribute in the opening tags built below.
const QByteArray nfeNs = " xmlns=\"http://www.portalfiscal.inf.br/nfe\"";

// An NFe event lot: its idLote ("1" when unusable), the schema's refusal text (empty: valid) and its events.
struct NfeEventLot {
    QString idLote;
    QByteArray motivo;
    std::vector<QByteArray> events;
};

NfeEventLot nfeEventLot(const QByteArray& message, const char* schema, const char* what)
{
    // Starting with "1" gives a reply an idLote even when the message cannot be parsed.
    NfeEventLot lot{QStringLiteral("1"), {}, {}};
    try {
        xml::Document doc = xml::Document::parse(message, QStringLiteral("envEvento"));
        // Read before the schema runs, so the refusal of an invalid lot can still name it.
        lot.idLote = doc.root().child(QStringLiteral("idLote")).text();
        // A schema failure is noted in motivo and the events are collected all the same. The
        // caller has to test motivo before it uses them.
        try {
            xml::Schemas::validate(doc, tests::nfeSchemaDir() + '/' + QLatin1String(schema), QStringLiteral("envEvento"));
        } catch (const std::exception& e) {
            lot.motivo = "Rejeição: Falha no Schema XML do lote de eventos " + QByteArray(what) + " [" + QByteArray(e.what()) + "]";
        }
        // Each event is taken out with the namespaces in scope at its place, so it can be parsed,
        // verified and stored apart from the lot.
        for (const xml::Node& n : doc.root().children(QStringLiteral("evento")))
            lot.events.push_back(xml::Document::elementInScope(message, n));
    } catch (const std::exception& e) {
        lot.motivo = "Rejeição: Falha no Schema XML [" + QByteArray(e.what()) + "]";
    }
    // An idLote that is empty or longer than 15 characters is not repeated in the reply; "1"
    // stands in for it.
    if (lot.idLote.isEmpty() || lot.idLote.size() > 15)
        lot.idLote = QStringLiteral("1");
    return lot;
}


} // namespace

QByteArray FakeTaxAuthority::State::nfe(const ServiceDef& def, const QByteArray& message, const QString& path)
{
    QString tpAmb = QStringLiteral("2"), cUF = QStringLiteral("35"), key, nRec;
    try {
        xml::Document doc = xml::Document::parse(message, QStringLiteral("mensagem"));
        tpAmb = doc.root().findText(QStringLiteral("tpAmb"));
        key = doc.root().findText(QStringLiteral("chNFe"));
        nRec = doc.root().findText(QStringLiteral("nRec"));
        // The order of these two steps matters: the key, when there is one, overrides a cUF found
        // in the message.
        if (!doc.root().findText(QStringLiteral("cUF")).isEmpty())
            cUF = doc.root().findText(QStringLiteral("cUF"));
        if (!key.isEmpty())
            cUF = key.left(2);
    } catch (const std::exception&) {
    }
    const QByteArray head = "<tpAmb>" + tpAmb.toUtf8() + "</tpAmb>";
    // the NFCe services of a state answer at its "<authoriser>-NFCe" paths
    const bool nfce = authoriserOf(path).endsWith(QLatin1String("-NFCe"));
    const QByteArray verAplic = nfce ? "<verAplic>SP_NFCE_PL009_V4</verAplic>" : "<verAplic>SP_NFE_PL009_V4</verAplic>";
    const QString service = QString::fromLatin1(def.service);
    if (service == QLatin1String("NFeAutorizacao4"))
        return nfeReception(message, path, head, verAplic);
    // The two kinds of lot are told apart by a search in the raw text before any parsing. A lot
    // without this exact element is treated as EPEC and measured against that schema.
    if (service == QLatin1String("NFeRecepcaoEvento4"))
        return message.contains("<tpEvento>110111</tpEvento>") ? nfeCancelEvents(message, path, head, verAplic)
                                                                : nfeEpecEvents(message, path, head, verAplic);
    if (service == QLatin1String("NFeInutilizacao4"))
        return nfeVoiding(message, head, verAplic);
    if (service == QLatin1String("NFeStatusServico4")) {
        static const QMap<int, QByteArray> reasons = {{107, "Serviço em Operação"},
                                                      {108, "Serviço Paralisado Momentaneamente (curto prazo)"},
                                                      {109, "Serviço Paralisado sem Previsão"},
                                                      {252, "Rejeição: Ambiente informado diverge do Ambiente de recebimento"}};
        int cStat = statusByAuthoriser.value(authoriserOf(path), statusService);
        if (const int served = servedEnvironment(); served != 0 && tpAmb != QString::number(served))
            cStat = 252;
        return prefix("<retConsStatServ versao=\"4.00\"" + nfeNs + ">" + head + verAplic + "<cStat>"
                      + QByteArray::number(cStat) + "</cStat><xMotivo>" + reasons.value(cStat, "Rejeição")
                      + "</xMotivo><cUF>" + cUF.toUtf8() + "</cUF><dhRecbto>" + now().toUtf8()
                      + "</dhRecbto><tMed>1</tMed></retConsStatServ>");
    }
    if (service == QLatin1String("NFeRetAutorizacao4")) {
        QByteArray r = "<retConsReciNFe versao=\"4.00\"" + nfeNs + ">" + head + verAplic + "<nRec>" + nRec.toUtf8()
                       + "</nRec>";
        // An unknown receipt is answered with 106 before the processing counter is looked at.
        const auto found = nfeReceipts.constFind(nRec);
        if (found == nfeReceipts.constEnd())
            return prefix(r + "<cStat>106</cStat><xMotivo>Lote não localizado</xMotivo><cUF>" + cUF.toUtf8()
                          + "</cUF><dhRecbto>" + now().toUtf8() + "</dhRecbto></retConsReciNFe>");
        // After setReceiptProcessing(2), two queries of a known receipt get 105 and the third gets
        // the result.
        if (receiptProcessing > 0) {
            --receiptProcessing;
            return prefix(r + "<cStat>105</cStat><xMotivo>Lote em processamento</xMotivo><cUF>" + cUF.toUtf8()
                          + "</cUF><dhRecbto>" + now().toUtf8() + "</dhRecbto></retConsReciNFe>");
        }
        r = prefix(r + "<cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>" + cUF.toUtf8() + "</cUF><dhRecbto>"
                   + now().toUtf8() + "</dhRecbto>");
        // The protNFe elements were prefixed, and signed where asked for, when the batch arrived.
        // They are added as they are, in the order of the notes.
        for (const QByteArray& p : *found)
            r += p;
        return r + prefix("</retConsReciNFe>");
    }
    // NFeConsultaProtocolo4
    QByteArray r = prefix("<retConsSitNFe versao=\"4.00\"" + nfeNs + ">" + head + verAplic);
    const auto found = nfeAuthorised.constFind(tpAmb + '|' + key);
    // The code is the one of the denial, 301 for instance, while the text stays the general one. A
    // note that has since been authorised is not reported as denied.
    if (const auto d = nfeDenied.constFind(tpAmb + '|' + key); found == nfeAuthorised.constEnd() && d != nfeDenied.constEnd())
        return r
               + prefix("<cStat>" + QByteArray::number(d->cStat) + "</cStat><xMotivo>Uso Denegado</xMotivo><cUF>"
                        + cUF.toUtf8() + "</cUF><dhRecbto>" + now().toUtf8() + "</dhRecbto><chNFe>" + key.toUtf8()
                        + "</chNFe>")
               + d->protocol + prefix("</retConsSitNFe>");
    if (found == nfeAuthorised.constEnd())
        return r + prefix("<cStat>217</cStat><xMotivo>Rejeição: NF-e não consta na base de dados da SEFAZ</xMotivo>"
                          "<cUF>" + cUF.toUtf8() + "</cUF><dhRecbto>" + now().toUtf8() + "</dhRecbto><chNFe>"
                          + key.toUtf8() + "</chNFe></retConsSitNFe>");
    // A registered cancellation makes the note's answer 101; every registered event follows its protocol.
    QByteArray eventos;
    bool cancelada = false;
    for (const RegisteredEvent& e : events.value(tpAmb + '|' + key)) {
        cancelada = cancelada || e.tpEvento == QLatin1String("110111");
        // The event itself is added unchanged to keep its signature valid; the wrapper and the
        // authority's retEvento get the prefixes of the moment.
        eventos += prefix("<procEventoNFe versao=\"1.00\"" + nfeNs + ">") + e.evento + prefix(e.retEvento)
                   + prefix("</procEventoNFe>");
    }
    return r
           + prefix((cancelada ? QByteArray("<cStat>101</cStat><xMotivo>Cancelamento de NF-e homologado</xMotivo>")
                               : QByteArray("<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"))
                    + "<cUF>" + cUF.toUtf8() + "</cUF><dhRecbto>" + now().toUtf8() + "</dhRecbto><chNFe>" + key.toUtf8()
                    + "</chNFe>")
           + found->protocol + eventos + prefix("</retConsSitNFe>");
}

QByteArray FakeTaxAuthority::State::nfeReception(const QByteArray& message, const QString& path,
                                                 const QByteArray& head, const QByteArray& verAplic)
{
    // Takes the batch as a whole: either it is refused with 225 and no note is looked at, or it
    // gets a receipt and each note is judged by itself. The reply with 103 says nothing about the
    // notes; their results come with the receipt query.
    QByteArray r = "<retEnviNFe versao=\"4.00\"" + nfeNs + ">" + head + verAplic;
    const QString cUF = QStringLiteral("35");
    // Batch-wide faults refuse the reception: the schema (the namespace with it) and the 50 notes.
    QByteArray motivo;
    std::vector<QByteArray> notes;
    QString ufLote = cUF;
    try {
        xml::Document doc = xml::Document::parse(message, QStringLiteral("enviNFe"));
        if (doc.root().namespaceUri() != QLatin1String("http://www.portalfiscal.inf.br/nfe"))
            motivo = "Rejeição: Falha no Schema XML do lote de NFe [namespace \"" + doc.root().namespaceUri().toUtf8() + "\"]";
        const std::vector<xml::Node> nodes = doc.root().children(QStringLiteral("NFe"));
        if (motivo.isEmpty() && nodes.size() > 50)
            motivo = "Rejeição: Falha no Schema XML do lote de NFe [lote com " + QByteArray::number(qsizetype(nodes.size()))
                     + " NF-e, o limite é 50]";
        // The schema is skipped when the namespace or the count has already failed, so the more
        // telling reason stays in the answer.
        if (motivo.isEmpty()) {
            try {
                xml::Schemas::validate(doc, tests::nfeSchemaDir() + QStringLiteral("/enviNFe_v4.00.xsd"),
                                       QStringLiteral("lote"));
            } catch (const std::exception& e) {
                motivo = "Rejeição: Falha no Schema XML do lote de NFe [" + QByteArray(e.what()) + "]";
            }
        }
        notes = xml::Document::childrenInScope(message, doc.root(), QStringLiteral("NFe"));
        // The cUF in the reply is the one of the first note; a batch in which none can be read
        // keeps the default.
        if (!nodes.empty())
            ufLote = nodes.front().findText(QStringLiteral("cUF"));
    } catch (const std::exception& e) {
        motivo = "Rejeição: Falha no Schema XML do lote de NFe [" + QByteArray(e.what()) + "]";
    }
    const QByteArray dhRecbto = now().toUtf8();
    // The reason may quote a schema message with "<" or "&" in it, so it is escaped. Returning
    // here uses up no receipt number.
    if (!motivo.isEmpty())
        return prefix(r + "<cStat>225</cStat><xMotivo>" + xml::escape(QString::fromUtf8(motivo)) + "</xMotivo><cUF>"
                      + ufLote.toUtf8() + "</cUF><dhRecbto>" + dhRecbto + "</dhRecbto></retEnviNFe>");
    const QString nRec = QString::number(qlonglong(++nfeReceipt));
    // This reference into the map stays good during the loop because nfeNote() does not touch
    // nfeReceipts. It must not start to.
    QList<QByteArray>& protocols = nfeReceipts[nRec];
    for (const QByteArray& note : notes)
        protocols << nfeNote(note, path, head, verAplic, nRec);
    return prefix(r + "<cStat>103</cStat><xMotivo>Lote recebido com sucesso</xMotivo><cUF>" + ufLote.toUtf8()
                  + "</cUF><dhRecbto>" + dhRecbto + "</dhRecbto><infRec><nRec>" + nRec.toUtf8()
                  + "</nRec><tMed>1</tMed></infRec></retEnviNFe>");
}

QByteArray FakeTaxAuthority::State::nfeNote(const QByteArray& note, const QString& path, const QByteArray& head,
                                            const QByteArray& verAplic, const QString& nRec)
{
    QString key, tpAmb, digest;
    // As in reception(), 0 means no refusal so far and the first rule broken decides the code.
    int cStat = 0;
    QByteArray motivo;
    try {
        xml::Document doc = xml::Document::parse(note, QStringLiteral("NFe"));
        const xml::Node inf = doc.root().child(QStringLiteral("infNFe"));
        const xml::Node ide = inf.child(QStringLiteral("ide"));
        key = inf.attribute(QStringLiteral("Id")).mid(3);
        tpAmb = ide.child(QStringLiteral("tpAmb")).text();
        digest = doc.root().child(QStringLiteral("Signature")).findText(QStringLiteral("DigestValue"));
        const QString tpEmis = ide.child(QStringLiteral("tpEmis")).text();
        QString why;
        // The note is verified by itself with a declaration put in front. A signature that fails
        // is recorded as a fault as well as refused, so a test notices it without reading the
        // protocol.
        if (!xml::verifySignatures(xml::declaration + note, &why)) {
            fault(QStringLiteral("NFeAutorizacao4: assinatura da NFe %1: %2").arg(key, why));
            cStat = 297;
            motivo = "Rejeição: Assinatura difere do calculado";
        }
        if (const int served = servedEnvironment(); !cStat && served != 0 && tpAmb != QString::number(served)) {
            cStat = 252;
            motivo = "Rejeição: Ambiente informado diverge do Ambiente de recebimento";
        }
        const xml::Node dest = inf.child(QStringLiteral("dest"));
        // A note without dest is not held to this rule.
        if (!cStat && tpAmb == QLatin1String("2") && dest
            && dest.child(QStringLiteral("xNome")).text() != QLatin1String(nfeHomologationName)) {
            cStat = 598;
            motivo = QByteArray("Rejeição: NF-e emitida em ambiente de homologação com Razão Social do destinatário "
                                "diferente de ")
                     + nfeHomologationName;
        }
        const bool svcAn = path.contains(QLatin1String("/SVC-AN")), svcRs = path.contains(QLatin1String("/SVC-RS"));
        const bool form6 = tpEmis == QLatin1String("6"), form7 = tpEmis == QLatin1String("7");
        // Works both ways, unlike the CTe check: form 6 sent to "/SP-2/..." is refused, and so is
        // form 1 sent to SVC-AN. A server and its form have to go together.
        if (!cStat && (svcAn != form6 || svcRs != form7)) {
            cStat = 516;
            motivo = "Rejeição: tpEmis " + tpEmis.toUtf8() + " incompatível com o servidor (tpEmis 6 só no SVC-AN, 7 só no SVC-RS)";
        }
        // A note of form 4 needs its EPEC registered first under the same tpAmb and key, by way of
        // nfeEpecEvents().
        if (!cStat && tpEmis == QLatin1String("4") && (!epecShared || !nfeEpec.contains(tpAmb + '|' + key))) {
            cStat = 468;
            motivo = "Rejeição: NF-e com indicativo de EPEC (tpEmis=4) sem o respectivo evento EPEC registrado";
        }
        const QString dhEmi = ide.child(QStringLiteral("dhEmi")).text();
        const xml::Node emitter = inf.child(QStringLiteral("emit"));
        // The key has 14 places for the emitter. A CPF has 11 digits, so it gets three zeros in
        // front; the padded text also goes to nfeRules().
        const QString doc14 = (emitter.child(QStringLiteral("CNPJ")) ? emitter.child(QStringLiteral("CNPJ")).text()
                                                                     : emitter.child(QStringLiteral("CPF")).text())
                                  .rightJustified(14, '0');
        const QString composed = ide.child(QStringLiteral("cUF")).text().rightJustified(2, '0') + dhEmi.mid(2, 2)
                                 + dhEmi.mid(5, 2) + doc14 + ide.child(QStringLiteral("mod")).text().rightJustified(2, '0')
                                 + ide.child(QStringLiteral("serie")).text().rightJustified(3, '0')
                                 + ide.child(QStringLiteral("nNF")).text().rightJustified(9, '0') + tpEmis
                                 + ide.child(QStringLiteral("cNF")).text().rightJustified(8, '0');
        const QString cDV = ide.child(QStringLiteral("cDV")).text();
        // The composed text has 43 characters, put together from the fields as in reception(), and
        // the forty-fourth of the key must be cDV.
        if (!cStat && (key.left(43) != composed || key.mid(43) != cDV)) {
            cStat = 502;
            motivo = "Rejeição: Erro na Chave de Acesso - Campo Id não corresponde à concatenação dos campos correspondentes";
        }
        if (!cStat && cDV != keyDigit(composed)) {
            cStat = 253;
            motivo = "Rejeição: Digito Verificador da chave de acesso composta inválida";
        }
        // The rules about content run only for a note that is sound in form, and they replace both
        // values at once.
        if (!cStat)
            std::tie(cStat, motivo) = nfeRules(doc, doc14);
    } catch (const std::exception& e) {
        cStat = 225;
        motivo = "Rejeição: Falha no Schema XML da NFe [" + QByteArray(e.what()) + "]";
    }
    const QString memoryKey = tpAmb + '|' + key;
    if (!cStat && nfeAuthorised.contains(memoryKey)) {
        cStat = 204;
        motivo = "Rejeição: Duplicidade de NF-e [nRec:" + nfeAuthorised[memoryKey].nRec.toUtf8() + "]";
    }
    // The same 28 characters as for the CTe (emitter, model, series, number) under another key in
    // the same environment mean that the number is taken.
    if (!cStat)
        for (auto it = nfeAuthorised.constBegin(); it != nfeAuthorised.constEnd(); ++it) {
            const QString other = it.key().section(u'|', 1);
            if (it.key().section(u'|', 0, 0) == tpAmb && other != key && other.mid(6, 28) == key.mid(6, 28)) {
                cStat = 539;
                motivo = "Rejeição: Duplicidade de NF-e, com diferença na Chave de Acesso [chNFe:" + other.toUtf8()
                         + "][nRec:" + it->nRec.toUtf8() + "]";
                break;
            }
        }
    // Consulted last, so a scripted answer never covers a rule the note really broke. take()
    // removes it, and a further reception of the key is judged normally.
    if (!cStat && nfeScripted.contains(key)) {
        // the published manual's codes of an answer the checks cannot produce here
        static const QMap<int, QByteArray> scripted = {
            {150, "Autorizado o uso da NF-e, autorização fora de prazo"},
            {110, "Uso Denegado"},
            {301, "Uso Denegado: Irregularidade fiscal do emitente"},
            {302, "Uso Denegado: Irregularidade fiscal do destinatário"},
            {303, "Uso Denegado: Destinatário não habilitado a operar na UF"},
            {225, "Rejeição: Falha no Schema XML da NFe"},
            {233, "Rejeição: IE do destinatário não cadastrada"}};
        cStat = nfeScripted.take(key);
        motivo = scripted.value(cStat, "Rejeição");
    }
    if (!cStat) {
        cStat = 100;
        motivo = "Autorizado o uso da NF-e";
    }
    // Four codes count as a denial. They get a protocol number like an authorisation but are filed
    // in nfeDenied, so the key does not count as used.
    const bool denied = cStat == 110 || cStat == 301 || cStat == 302 || cStat == 303;
    const bool withProtocol = cStat == 100 || cStat == 150 || denied;
    const QString nProt = withProtocol ? QString::number(qlonglong(++protocol)) : QString();
    QByteArray p = "<protNFe versao=\"4.00\"" + nfeNs + "><infProt";
    if (cStat == 100 && signedProtocol)
        p += " Id=\"ID" + nProt.toUtf8() + "\"";
    p += ">" + head + verAplic + "<chNFe>" + key.toUtf8() + "</chNFe><dhRecbto>" + now().toUtf8() + "</dhRecbto>";
    if (withProtocol)
        p += "<nProt>" + nProt.toUtf8() + "</nProt><digVal>" + digest.toUtf8() + "</digVal>";
    p += "<cStat>" + QByteArray::number(cStat) + "</cStat><xMotivo>" + xml::escape(QString::fromUtf8(motivo))
         + "</xMotivo></infProt></protNFe>";
    // The protocol takes its final prefixes before it is signed. It is stored in that form, which
    // is why nfe() does not prefix it again.
    p = prefix(p);
    if (cStat == 100 && signedProtocol)
        p = xml::withoutDeclaration(xml::signEnveloped(xml::declaration + p, "ID" + nProt, testServerCertificate().pair));
    if (cStat == 100 || cStat == 150)
        nfeAuthorised[memoryKey] = {note, digest, p, nRec, clockUtc()};
    if (denied)
        nfeDenied[memoryKey] = {cStat, p};
    return p;
}

// The emitter's and the note's own rules: the signer of another company (213), the numeric code equal to the
// number (897, rule B03-10), the emission more than 30 days old (228) or ahead of the clock (703) and the
// contingency entered after the reception (558), both with 5 minutes of tolerance, a number already voided
// (206), the totals that are not the items' sums (564 products, 531 ICMS base, 532 ICMS) and a note total
// that is not the sum of its parts (610).
std::pair<int, QByteArray> FakeTaxAuthority::State::nfeRules(const xml::Document& doc, const QString& emitter) const
{
    const xml::Node inf = doc.root().child(QStringLiteral("infNFe"));
    const xml::Node ide = inf.child(QStringLiteral("ide"));
    // Compares the first 8 digits only, the part that the branches of one company share, so a
    // certificate of the head office may sign for a branch. A certificate without a CNPJ gives an
    // empty text and is refused.
    const QString signer = signerCnpj(doc.root().child(QStringLiteral("Signature")).findText(QStringLiteral("X509Certificate")));
    if (signer.left(8) != emitter.left(8))
        return {213, "Rejeição: CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital"};
    // Compared as numbers, so leading zeros do not hide it: a cNF "00000012" equals an nNF "12".
    if (ide.child(QStringLiteral("cNF")).text().toLongLong() == ide.child(QStringLiteral("nNF")).text().toLongLong())
        return {897, "Rejeição: Código numérico em formato inválido (cNF igual a nNF)"};
    const QDateTime clock = clockUtc();
    const QDateTime emitted = layoutTime(ide.child(QStringLiteral("dhEmi")).text());
    if (emitted.isValid() && emitted.secsTo(clock) > 30 * 24 * 3600)
        return {228, "Rejeição: Data de Emissão muito atrasada"};
    if (emitted.isValid() && clock.secsTo(emitted) > 5 * 60)
        return {703, "Rejeição: Data-Hora de Emissão posterior ao horário de recebimento"};
    // A note that was not issued in contingency has no such date. It then reads as invalid and the
    // check is skipped.
    const QDateTime contingency = layoutTime(ide.child(QStringLiteral("dhCont")).text());
    if (contingency.isValid() && clock.secsTo(contingency) > 5 * 60)
        return {558, "Rejeição: Data de entrada em contingência posterior a data de recebimento"};
    // Built like the range key in nfeVoiding(). The series passes through toInt() in both places
    // so that "001" and "1" mean the same range.
    const QString range = ide.child(QStringLiteral("tpAmb")).text() + u'|' + ide.child(QStringLiteral("cUF")).text() + u'|'
                          + emitter + u'|' + ide.child(QStringLiteral("mod")).text() + u'|'
                          + QString::number(ide.child(QStringLiteral("serie")).text().toInt());
    const qlonglong number = ide.child(QStringLiteral("nNF")).text().toLongLong();
    for (const auto& [first, last] : nfeVoided.value(range))
        if (number >= first && number <= last)
            return {206, "Rejeição: NF-e já está inutilizada na Base de dados da SEFAZ"};
    // The sums are kept in whole cents, so adding many items brings no rounding differences and
    // the totals can be compared exactly.
    qint64 vProd = 0, vBC = 0, vICMS = 0;
    for (const xml::Node& det : inf.children(QStringLiteral("det"))) {
        const xml::Node prod = det.child(QStringLiteral("prod"));
        // Only items marked with indTot 1 belong to the products total. The ICMS base and value
        // below are added for each item whatever its mark.
        if (prod.child(QStringLiteral("indTot")).text() == QLatin1String("1"))
            vProd += cents(prod.child(QStringLiteral("vProd")).text());
        // The element inside ICMS has a different name for each kind of taxation, so the first
        // child is taken instead of a name.
        const xml::Node icms = det.child(QStringLiteral("imposto")).child(QStringLiteral("ICMS")).firstChild();
        vBC += cents(icms.child(QStringLiteral("vBC")).text());
        vICMS += cents(icms.child(QStringLiteral("vICMS")).text());
    }
    const xml::Node total = inf.child(QStringLiteral("total")).child(QStringLiteral("ICMSTot"));
    const auto t = [&](const char* name) { return cents(total.child(QLatin1String(name)).text()); };
    if (t("vProd") != vProd)
        return {564, "Rejeição: Total do Produto / Serviço difere do somatório dos itens"};
    if (t("vBC") != vBC)
        return {531, "Rejeição: Total da BC ICMS difere do somatório dos itens"};
    if (t("vICMS") != vICMS)
        return {532, "Rejeição: Total do ICMS difere do somatório dos itens"};
    // Discount and relieved ICMS are subtracted and the other parts added. With vProd 100.00,
    // vDesc 10.00 and vFrete 5.00, vNF has to be 95.00, that is 9500 cents.
    const qint64 vNF = t("vProd") - t("vDesc") - t("vICMSDeson") + t("vST") + t("vFCPST") + t("vFrete") + t("vSeg")
                       + t("vOutro") + t("vII") + t("vIPI") + t("vIPIDevol");
    if (t("vNF") != vNF)
        return {610, "Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF."};
    return {0, {}};
}

// The national event service's EPEC (110140): the message against envEPEC_v1.00.xsd (215 for the whole
// message), at most 20 events; each event judged on its own: the national path only (its cOrgao 91; 490
// elsewhere), the signature of its infEvento (297), the environment (252), a key of form 4 (489), a key
// already registered (573 "Duplicidade de evento"); the others registered (136, not yet linked to a note).
QByteArray FakeTaxAuthority::State::nfeEpecEvents(const QByteArray& message, const QString& path,
                                                  const QByteArray& head, const QByteArray& verAplic)
{
    const QByteArray top = "<retEnvEvento versao=\"1.00\"" + nfeNs + ">";
    auto [idLote, motivo, events] = nfeEventLot(message, "envEPEC_v1.00.xsd", "EPEC");
    // A lot that fails its schema is refused whole and none of its events is registered, even
    // those that are correct in themselves.
    if (!motivo.isEmpty())
        return prefix(top + "<idLote>" + xml::escape(idLote) + "</idLote>" + head + verAplic
                      + "<cOrgao>91</cOrgao><cStat>215</cStat><xMotivo>" + xml::escape(QString::fromUtf8(motivo))
                      + "</xMotivo></retEnvEvento>");
    // 128 says that the lot was worked through, not that its events were accepted. The client has
    // to read the cStat of each retEvento.
    QByteArray r = prefix(top + "<idLote>" + xml::escape(idLote) + "</idLote>" + head + verAplic
                          + "<cOrgao>91</cOrgao><cStat>128</cStat><xMotivo>Lote de Evento Processado</xMotivo>");
    for (const QByteArray& event : events) {
        int cStat = 0;
        QByteArray reason;
        QString key, tpAmb, cOrgaoAutor = QStringLiteral("35");
        try {
            xml::Document doc = xml::Document::parse(event, QStringLiteral("evento"));
            const xml::Node inf = doc.root().child(QStringLiteral("infEvento"));
            key = inf.child(QStringLiteral("chNFe")).text();
            tpAmb = inf.child(QStringLiteral("tpAmb")).text();
            cOrgaoAutor = inf.child(QStringLiteral("detEvento")).child(QStringLiteral("cOrgaoAutor")).text();
            QString why;
            if (authoriserOf(path) != QLatin1String("AN")) {
                cStat = 490;
                reason = "Rejeição: evento EPEC da NF-e recebido só pelo Ambiente Nacional (cOrgao 91)";
            } else if (!xml::verifySignatures(xml::declaration + event, &why)) {
                fault(QStringLiteral("NFeRecepcaoEvento4: assinatura do EPEC %1: %2").arg(key, why));
                cStat = 297;
                reason = "Rejeição: Assinatura difere do calculado";
            } else if (const int served = servedEnvironment(); served != 0 && tpAmb != QString::number(served)) {
                cStat = 252;
                reason = "Rejeição: Ambiente informado diverge do Ambiente de recebimento";
            } else if (key.mid(34, 1) != QLatin1String("4")) {
                // Position 34, counted from 0, is the emission form: cUF, year and month, CNPJ,
                // model, series and number take 2 + 4 + 14 + 2 + 3 + 9 = 34 places before it.
                cStat = 489;
                reason = "Rejeição: EPEC de chave de acesso sem tpEmis 4 (tpEmis " + key.mid(34, 1).toUtf8() + ")";
            } else if (nfeEpec.contains(tpAmb + '|' + key)) {
                cStat = 573;
                reason = "Rejeição: Duplicidade de evento (EPEC já registrado para a chave)";
            }
        } catch (const std::exception& e) {
            cStat = 215;
            reason = "Rejeição: Falha no Schema XML [" + QByteArray(e.what()) + "]";
        }
        // The number has to be drawn here, while 0 still means accepted; the next step changes
        // cStat to 136. Refused events use up none.
        const QString nProt = cStat == 0 ? QString::number(qlonglong(++protocol)) : QString();
        if (cStat == 0) {
            cStat = 136;
            reason = "Evento registrado, mas não vinculado a NF-e";
            // From here on, a note of form 4 with this key passes the 468 check as long as
            // epecShared is true. A second event for the key in the same lot gets 573.
            nfeEpec.insert(tpAmb + '|' + key, event);
        }
        QByteArray e = "<retEvento versao=\"1.00\"" + nfeNs + "><infEvento>" + head + verAplic + "<cOrgao>91</cOrgao><cStat>"
                       + QByteArray::number(cStat) + "</cStat><xMotivo>" + xml::escape(QString::fromUtf8(reason))
                       + "</xMotivo><chNFe>" + key.toUtf8() + "</chNFe><tpEvento>110140</tpEvento><xEvento>EPEC - Evento Previo de Emissao em Contingencia</xEvento>"
                       + "<nSeqEvento>1</nSeqEvento><cOrgaoAutor>" + xml::escape(cOrgaoAutor) + "</cOrgaoAutor><dhRegEvento>"
                       + now().toUtf8() + "</dhRegEvento>";
        if (!nProt.isEmpty())
            e += "<nProt>" + nProt.toUtf8() + "</nProt>";
        r += prefix(e + "</infEvento></retEvento>");
    }
    return r + prefix("</retEnvEvento>");
}

// A cancellation's time: not before the note's emission (577) nor ahead of the clock (578), 5 minutes of
// tolerance each, and within 24 hours of the authorisation (501).
std::pair<int, QByteArray> FakeTaxAuthority::State::nfeCancellationTime(const xml::Node& infEvento,
                                                                        const NfeAuthorised& note) const
{
    // The emission date comes from the stored note, not from the event.
    const QDateTime dhEvento = layoutTime(infEvento.child(QStringLiteral("dhEvento")).text());
    const QDateTime emitted =
        layoutTime(xml::Document::parse(note.nfe, QStringLiteral("NFe")).root().findText(QStringLiteral("dhEmi")));
    const QDateTime clock = clockUtc();
    if (emitted.isValid() && dhEvento.secsTo(emitted) > 5 * 60)
        return {577, "Rejeição: A data do evento não pode ser menor que a data de emissão da NF-e"};
    if (clock.secsTo(dhEvento) > 5 * 60)
        return {578, "Rejeição: A data do evento não pode ser maior que a data do processamento"};
    // note.at is the authority's time when it authorised and clock is its time now, so
    // setClockShift() can bring this about: a shift of 90000 seconds after the authorisation
    // exceeds the 86400 allowed.
    if (note.at.secsTo(clock) > 24 * 3600)
        return {501, "Rejeição: Prazo de cancelamento superior ao previsto na Legislação"};
    return {0, {}};
}

QByteArray FakeTaxAuthority::State::nfeCancelEvents(const QByteArray& message, const QString& path,
                                                    const QByteArray& head, const QByteArray& verAplic)
{
    const QByteArray top = "<retEnvEvento versao=\"1.00\"" + nfeNs + ">";
    auto [idLote, motivo, received] = nfeEventLot(message, "envEventoCancNFe_v1.00.xsd", "de cancelamento");
    // A lot without any event is refused as well, with a text of its own because motivo is then
    // empty.
    if (!motivo.isEmpty() || received.empty())
        return prefix(top + "<idLote>" + xml::escape(idLote) + "</idLote>" + head + verAplic
                      + "<cOrgao>35</cOrgao><cStat>215</cStat><xMotivo>"
                      + xml::escape(QString::fromUtf8(motivo.isEmpty() ? QByteArray("Rejeição: Falha no Schema XML (nenhum evento)") : motivo))
                      + "</xMotivo></retEnvEvento>");
    // The replies are collected first because the head of the lot shows the cOrgao found in the
    // events, and that is known only after the loop.
    QByteArray rets;
    QString orgao = QStringLiteral("35");
    for (const QByteArray& evento : received) {
        int cStat = 0;
        QByteArray reason;
        QString key, tpAmb = QStringLiteral("2"), nProt, dhRegEvento = now();
        int nSeq = 1;
        try {
            xml::Document doc = xml::Document::parse(evento, QStringLiteral("evento"));
            const xml::Node inf = doc.root().child(QStringLiteral("infEvento"));
            key = inf.child(QStringLiteral("chNFe")).text();
            tpAmb = inf.child(QStringLiteral("tpAmb")).text();
            orgao = inf.child(QStringLiteral("cOrgao")).text();
            nSeq = inf.child(QStringLiteral("nSeqEvento")).text().toInt();
            const QString memoryKey = tpAmb + '|' + key;
            // The sequence has two digits in an NFe event's Id, "01" for the first, where a CTe
            // event has three.
            const QString id = QStringLiteral("ID110111") + key + QString::number(nSeq).rightJustified(2, u'0');
            const auto authorisedNote = nfeAuthorised.constFind(memoryKey);
            QString authorisedProtocol;
            // The protocol number is not stored apart from the protNFe, so it is read out of it
            // again for the comparison below.
            if (authorisedNote != nfeAuthorised.constEnd())
                authorisedProtocol = xml::Document::parse(authorisedNote->protocol, QStringLiteral("protNFe"))
                                         .root().findText(QStringLiteral("nProt"));
            const QString informedProtocol = inf.child(QStringLiteral("detEvento")).child(QStringLiteral("nProt")).text();
            QString why;
            const int scripted = eventStatusByType.value(QStringLiteral("110111"), eventStatus);
            // A copy of the list, so the two iterators stay valid whatever happens to the map
            // before they are used.
            const QList<RegisteredEvent> kept = events.value(memoryKey);
            const auto sameEvent = std::find_if(kept.begin(), kept.end(), [&](const RegisteredEvent& e) {
                return e.tpEvento == QLatin1String("110111") && e.nSeqEvento == nSeq;
            });
            const auto cancelled = std::find_if(kept.begin(), kept.end(),
                                                [](const RegisteredEvent& e) { return e.tpEvento == QLatin1String("110111"); });
            // The order of the conditions is the order of the answers: signature, environment, Id,
            // office, note, protocol number and time come before the scripted refusal, which in
            // turn goes before the duplicate checks.
            if (!xml::verifySignatures(xml::declaration + evento, &why)) {
                fault(QStringLiteral("NFeRecepcaoEvento4: assinatura do cancelamento %1: %2").arg(key, why));
                cStat = 297;
                reason = "Rejeição: Assinatura difere do calculado";
            } else if (const int served = servedEnvironment(); served != 0 && tpAmb != QString::number(served)) {
                cStat = 252;
                reason = "Rejeição: Ambiente informado diverge do Ambiente de recebimento";
            } else if (inf.attribute(QStringLiteral("Id")) != id) {
                cStat = 628;
                reason = "Rejeição: Id do evento difere da composição ID + tpEvento + chNFe + nSeqEvento (" + id.toUtf8() + ")";
            } else if (orgao != key.left(2)) {
                cStat = 677;
                reason = "Rejeição: Órgão de recepção do evento (cOrgao) difere da UF da chave de acesso";
            } else if (authorisedNote == nfeAuthorised.constEnd()) {
                cStat = 217;
                reason = "Rejeição: NF-e não consta na base de dados da SEFAZ (nunca autorizada)";
            } else if (informedProtocol != authorisedProtocol) {
                cStat = 222;
                reason = "Rejeição: Protocolo de Autorização de Uso difere do cadastrado (nProt da autorização da chave)";
            } else if (const auto [code, why] = nfeCancellationTime(inf, *authorisedNote); code != 0) {
                cStat = code;
                reason = why;
            } else if (scripted != 135) {
                cStat = scripted;
                reason = "Rejeição: recusa do evento roteirizada no teste";
            } else if (sameEvent != kept.end()) {
                // Tested before 218, because an event with the same sequence is also a
                // cancellation. The same sequence again gives 573, another sequence on a cancelled
                // note gives 218.
                cStat = 573;
                reason = "Rejeição: Duplicidade de Evento [nProt:" + sameEvent->nProt.toUtf8() + "][dhRegEvento:"
                         + sameEvent->dhRegEvento.toUtf8() + "]";
            } else if (cancelled != kept.end()) {
                cStat = 218;
                reason = "Rejeição: NF-e já está cancelada na base de dados da SEFAZ [nProt:" + cancelled->nProt.toUtf8() + "]";
            }
        } catch (const std::exception& e) {
            cStat = 215;
            reason = "Rejeição: Falha no Schema XML [" + QByteArray(e.what()) + "]";
        }
        if (cStat == 0) {
            cStat = 135;
            reason = "Evento registrado e vinculado a NF-e";
            // A number is drawn only for an accepted event, and its presence decides further down
            // whether the reply contains nProt.
            nProt = QString::number(qlonglong(++protocol));
        }
        QByteArray ret = "<retEvento versao=\"1.00\"" + nfeNs + "><infEvento>" + head + verAplic + "<cOrgao>"
                         + xml::escape(orgao) + "</cOrgao><cStat>" + QByteArray::number(cStat) + "</cStat><xMotivo>"
                         + xml::escape(QString::fromUtf8(reason)) + "</xMotivo><chNFe>" + key.toUtf8()
                         + "</chNFe><tpEvento>110111</tpEvento><xEvento>Cancelamento</xEvento><nSeqEvento>"
                         + QByteArray::number(nSeq) + "</nSeqEvento><dhRegEvento>" + dhRegEvento.toUtf8() + "</dhRegEvento>";
        if (!nProt.isEmpty())
            ret += "<nProt>" + nProt.toUtf8() + "</nProt>";
        ret += "</infEvento></retEvento>";
        // Registered inside the loop, so a second cancellation of the same note in one lot already
        // meets the first. ret is stored without prefixes, since the consultation applies them
        // when it lists the event.
        if (cStat == 135)
            events[tpAmb + '|' + key].append({QStringLiteral("110111"), nSeq, nProt, dhRegEvento, evento, ret});
        rets += prefix(ret);
    }
    return prefix(top + "<idLote>" + xml::escape(idLote) + "</idLote>" + head + verAplic + "<cOrgao>"
                  + xml::escape(orgao) + "</cOrgao><cStat>128</cStat><xMotivo>Lote de Evento Processado</xMotivo>")
           + rets + prefix("</retEnvEvento>");
}

QByteArray FakeTaxAuthority::State::nfeVoiding(const QByteArray& message, const QByteArray& head, const QByteArray& verAplic)
{
    // 0 again means accepted so far. Here the checks form one chain, so the first condition that
    // holds decides.
    int cStat = 0;
    QByteArray reason;
    QString cUF = QStringLiteral("35"), ano, cnpj, mod, serie, ini, fim, tpAmb = QStringLiteral("2");
    try {
        xml::Document doc = xml::Document::parse(message, QStringLiteral("inutNFe"));
        const xml::Node inf = doc.root().child(QStringLiteral("infInut"));
        tpAmb = inf.child(QStringLiteral("tpAmb")).text();
        cUF = inf.child(QStringLiteral("cUF")).text();
        ano = inf.child(QStringLiteral("ano")).text();
        cnpj = inf.child(QStringLiteral("CNPJ")).text();
        mod = inf.child(QStringLiteral("mod")).text();
        serie = inf.child(QStringLiteral("serie")).text();
        ini = inf.child(QStringLiteral("nNFIni")).text();
        fim = inf.child(QStringLiteral("nNFFin")).text();
        // The series is padded to 3 digits and each number to 9: series "1" with first number "10"
        // puts "001000000010" into the Id.
        const QString id = QStringLiteral("ID") + cUF + ano + cnpj + mod + serie.rightJustified(3, u'0')
                           + ini.rightJustified(9, u'0') + fim.rightJustified(9, u'0');
        QString why;
        // A schema failure is only noted here; the empty first branch of the chain below then
        // keeps it as the answer.
        try {
            xml::Schemas::validate(doc, tests::nfeSchemaDir() + QStringLiteral("/inutNFe_v4.00.xsd"), QStringLiteral("inutNFe"));
        } catch (const std::exception& e) {
            cStat = 215;
            reason = "Rejeição: Falha no Schema XML [" + QByteArray(e.what()) + "]";
        }
        // The key under which the range is stored and under which nfeRules() looks it up for the
        // 206 check.
        const QString range = tpAmb + '|' + cUF + '|' + cnpj + '|' + mod + '|' + QString::number(serie.toInt());
        const qlonglong first = ini.toLongLong(), last = fim.toLongLong();
        QString used;
        // Searches the authorised notes for a number inside the range. The first one found ends
        // the loop, and its key goes into the refusal.
        for (auto it = nfeAuthorised.constBegin(); it != nfeAuthorised.constEnd() && used.isEmpty(); ++it) {
            const QString k = it.key().section(QLatin1Char('|'), 1);
            // The fields are read from the key by position, counted from 0: CNPJ at 6, model at
            // 20, series at 22 and number at 25 with 9 digits.
            const qlonglong number = k.mid(25, 9).toLongLong();
            if (it.key().section(QLatin1Char('|'), 0, 0) == tpAmb && k.left(2) == cUF && k.mid(6, 14) == cnpj
                && k.mid(20, 2) == mod && k.mid(22, 3).toInt() == serie.toInt() && number >= first && number <= last)
                used = k;
        }
        const QList<QPair<qlonglong, qlonglong>> ranges = nfeVoided.value(range);
        // Two ranges overlap when each begins no later than the other ends. With 10 to 20 voided,
        // 15 to 30 overlaps, while 21 to 30 does not because 21 is greater than 20.
        const bool voided = std::any_of(ranges.begin(), ranges.end(),
                                        [&](const QPair<qlonglong, qlonglong>& r) { return r.first <= last && first <= r.second; });
        // This branch is empty on purpose: a schema refusal stands and the rest of the chain is
        // skipped.
        if (cStat != 0) {
        } else if (!xml::verifySignatures(xml::declaration + message, &why)) {
            fault(QStringLiteral("NFeInutilizacao4: assinatura: %1").arg(why));
            cStat = 297;
            reason = "Rejeição: Assinatura difere do calculado";
        } else if (const int served = servedEnvironment(); served != 0 && tpAmb != QString::number(served)) {
            cStat = 252;
            reason = "Rejeição: Ambiente informado diverge do Ambiente de recebimento";
        } else if (signerCnpj(doc.root().child(QStringLiteral("Signature")).findText(QStringLiteral("X509Certificate"))).left(8)
                   != cnpj.left(8)) {
            cStat = 213;
            reason = "Rejeição: CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital";
        } else if (ano.toInt() > clockUtc().toOffsetFromUtc(-3 * 3600).date().year() % 100) {
            cStat = 453;
            reason = "Rejeição: Ano de inutilização não pode ser superior ao Ano atual";
        } else if (ano.toInt() < 6) {
            cStat = 454;
            reason = "Rejeição: Ano de inutilização não pode ser inferior a 2006";
        } else if (inf.attribute(QStringLiteral("Id")) != id) {
            cStat = 242;
            reason = "Rejeição: Id da inutilização difere da composição ID + cUF + ano + CNPJ + mod + serie + nNFIni + nNFFin";
        } else if (!used.isEmpty()) {
            cStat = 241;
            reason = "Rejeição: Um número da faixa já foi utilizado [chNFe:" + used.toUtf8() + "]";
        } else if (voided) {
            cStat = 256;
            reason = "Rejeição: Uma NF-e da faixa já está inutilizada na Base de dados da SEFAZ";
        } else {
            // Reached when nothing was found against the range. Both ends are included, and from
            // now on a note with one of these numbers gets 206 and an overlapping voiding 256.
            nfeVoided[range].append({first, last});
        }
    } catch (const std::exception& e) {
        cStat = 215;
        reason = "Rejeição: Falha no Schema XML [" + QByteArray(e.what()) + "]";
    }
    QByteArray r = "<retInutNFe versao=\"4.00\"" + nfeNs + "><infInut>" + head + verAplic;
    // The refusal repeats only the cUF; the range and a protocol number appear in the confirmation
    // alone.
    if (cStat != 0)
        return prefix(r + "<cStat>" + QByteArray::number(cStat) + "</cStat><xMotivo>" + xml::escape(QString::fromUtf8(reason))
                      + "</xMotivo><cUF>" + cUF.toUtf8() + "</cUF><dhRecbto>" + now().toUtf8()
                      + "</dhRecbto></infInut></retInutNFe>");
    // The protocol number is drawn while the reply is being written. The range was stored before,
    // so it stays voided even if voidingReplyLoss then keeps this confirmation from the client.
    return prefix(r + "<cStat>102</cStat><xMotivo>Inutilização de número homologado</xMotivo><cUF>" + cUF.toUtf8()
                  + "</cUF><ano>" + ano.toUtf8() + "</ano><CNPJ>" + cnpj.toUtf8() + "</CNPJ><mod>" + mod.toUtf8()
                  + "</mod><serie>" + serie.toUtf8() + "</serie><nNFIni>" + ini.toUtf8() + "</nNFIni><nNFFin>"
                  + fim.toUtf8() + "</nNFFin><dhRecbto>" + now().toUtf8() + "</dhRecbto><nProt>"
                  + QByteArray::number(qlonglong(++protocol)) + "</nProt></infInut></retInutNFe>");
}

} // namespace peers
