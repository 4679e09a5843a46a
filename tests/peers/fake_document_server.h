#pragma once
// A stand-in for the document server on 127.0.0.1 (ephemeral port unless one is given), plain HTTP or TLS
// with a certificate of a test CA. It knows one account (cnpj, grupo, usuario, senha) and one reply
// delimiter, and checks each request as the server does: the identification cookie exactly, the path
// "/ManagerAPIWeb/" + kind + "/" + operation and its method, a POST's content type and its "&"-joined
// fields (each value form-decoded, or the whole body decoded as lines name=value for the operations that
// take an encoded text), the GET parameters, unknown operations and fields. A refused request is
// recorded with its problem and answered in the error form "EXCEPTION" + d + name + d + message.
//
// Operations: "modo" and "status" of every kind (see setMode); "consulta" of every kind over a document store per kind; "inutiliza" of "cte", "nfe",
// "nfce" and "nfse" (the fields in their order, the point of sale's without a group, the CTe's "arquivo" matching them, the account's CNPJ and group, the
// authority's rules for year, series, range and justification, a range already voided refused; the point of
// sale's voided numbers then listed by its consultation, "INUTILIZADA" with the protocol, by "nnf" and "serie"; success
// "protocol|102|message", the NFe's message after a comma; refusals "EXCEPTION,EInutilizacao,text"). Scripts, per operation, shape the
// next replies: a body or an exception, a stall, a drop after the request took effect (the reply lost),
// an HTML page with 200, a truncated body, an HTTP status.
//
// "envia" of "cte" takes the form field "arquivo" (the TX2 text, lines ended by CR LF): an optional batch
// header ("incluirenviCTe", "idLote=", "versao=", "salvarenviCTe"), the setting lines ("Formato=tx2" required,
// "documento=" choosing the kind of document, the CTe when absent), then the documents. Each CTe, from its
// "incluirCTe" line on, is read for its key (id_3), number (nCT_12), series (serie_11) and
// "emaildestinatario"; the server takes the whole request or refuses it (no document, a key it already holds
// or given twice, a text without its format line). A taken CTe goes into "consulta"'s store with its batch
// and the authority's outcome for its key (setOutcome; authorised when none was set, rejected 253 or 227
// when its key's check digit or its number and series do not match). "resolve" applies the key's resolve
// outcome and answers its status ("108"/"109" and "Paralisado" for a paralysed service; a key it does not
// hold is EspdManCTeHandleNotFoundException), "descarta" forgets a CTe not authorised, denied or cancelled
// (a key it does not hold: "não foi encontrado"), "xml" gives the authorised XML. Another kind of document
// plugs into the same "envia" by its "documento" setting (defineEnviaDocument).
//
// "envia" of "nfce" and "nfe" (the point of sale's documents) takes one document: "Formato=tx2" and a numeric
// "NumLote=" first, then "INCLUIR" … "SALVAR" with its key in ID_A03 ("NFCE" or "NFE" + 44 digits), number
// (NNF_B08) and series (SERIE_B07), an "EmailDestinatario=", and after it the optional "ignorarmodo=true"
// (recorded on the document as "ignorarmodo"). Refused: a key it holds (a rejected one is taken again), the
// kind's automatic numbering on ("1"). Its consultation frames the XML as the server does,
// "<![CDATA[" + xml + "\\\\linedelimiter]]>"; "resolve" and "descarta" of both kinds as for the CTe (a key it does not
// hold: EspdManNFCeHandleNotFoundException, EspdManNFeHandleNotFoundException); "cancela" of both kinds as for
// the CTe without the zone field ("ChaveNota", "Justificativa", "CNPJ", "Grupo").
// "envia" of "nfe" also takes the notes' batch, one "INCLUIR" … "SALVAR" group per note
// (fake_document_server_nfe.h); "xml" of "nfe" gives a held note's processed XML.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace peers {

class FakeMDFe;
class FakeNFSe;
class TestCa;

using Pairs = std::vector<std::pair<QString, QString>>;

struct ManagerAccount {
    QString cnpj, grupo, usuario, senha;
    // The cookie value the server expects ("ManagerAPIWeb=cnpj=…;").
    QString cookie() const;
};

struct ManagerRequest {
    QString method, target, path; // target as sent; path without the query
    QString kind, operation;      // from the path ("cte", "consulta")
    Pairs query;                  // GET parameters in order, decoded
    Pairs fields;                 // POST fields in order, decoded
    Pairs headers;
    QByteArray body;
    QString key;     // the document the request names (Filtro chave, ChaveNota), when it names one
    QStringList keys; // every document it names (the key, and those of the CTe an "envia" carries)
    QString problem; // empty when every check passed

    QString param(const QString& name) const; // names without regard to case
    QString field(const QString& name) const;
    QString header(const QString& name) const;
};

class FakeDocumentServer {
    struct State;

public:
    // What the next request of an operation gets, once its checks passed.
    struct Script {
        enum class Kind { Body, Exception, Stall, Drop, Html, Truncated, Status };
        Kind kind = Kind::Body;
        QString body;                          // Body, Status
        QByteArray charset = "utf-8";          // Body: how it is encoded and named
        QString name, message;                 // Exception
        std::chrono::milliseconds stall{5000}; // Stall: then the ordinary reply
        int status = 500;                      // Status

        static Script reply(const QString& body, const QByteArray& charset = "utf-8");
        static Script exception(const QString& name, const QString& message);
        static Script stallFor(std::chrono::milliseconds duration);
        static Script drop();
        static Script html();
        static Script truncated();
        static Script httpStatus(int status, const QString& body = {});
        // The operation takes effect first, then s replaces its reply (an HTML page of a proxy, an HTTP
        // status, an error): the reply of a request the server carried out is lost. Drop, truncation and a
        // stall always come after the effect.
        static Script afterEffect(Script s);
        bool efeito = false;
    };

    // How an operation takes its input; fields known by name (without regard to case).
    struct Operation {
        QString method; // "GET" or "POST"
        enum class Form { Fields, EncodedText } form = Form::Fields;
        QStringList fields; // POST fields or GET parameters the server knows
        // The ordinary reply; called with the server's lock held.
        std::function<QString(const ManagerRequest&)> answer;
        QStringList flags; // GET parameters that come bare, without "=" ("getconfig")
        // The documents a request names beyond its key (the keys of the CTe an "envia" carries); counted
        // by count(kind, operation, key).
        std::function<QStringList(const ManagerRequest&)> keys;
    };

    // What the authority answers for a document the server sent, applied at "envia" and at "resolve".
    struct Outcome {
        enum class Kind { Authorised, Rejected, Processing, Duplicity, Denied, Cancelled, Paralysed, Registered };
        Kind kind = Kind::Authorised;
        QString cstat, motivo; // empty: the kind's own
        template <class A>
        friend void keep(A& a, Outcome& v)
        {
            a & v.kind & v.cstat & v.motivo;
        }
        static Outcome authorised();
        static Outcome rejected(const QString& cstat = {}, const QString& motivo = {});
        static Outcome processing();
        static Outcome duplicity();
        static Outcome denied();
        static Outcome cancelled(); // authorised, then cancelled: the cancellation event's XML
        static Outcome paralysed(int code = 108);
        // Taken in contingency, not yet at the authority: "REGISTRADA", status 999.
        static Outcome registered();
    };

    // The "envia" text as the server reads it, handed to the handler of its kind of document with the
    // server's lock held (the handler uses these members, never the server's public ones).
    class Envio {
    public:
        const ManagerRequest& request;
        QStringList lines;      // "arquivo", line by line
        Pairs header;           // the batch header's fields (idLote, versao); empty without one
        Pairs settings;         // the setting lines before the first document (Formato, documento, …)
        QStringList body;       // the lines after the settings
        QString setting(const QString& name) const;
        // The body cut at each line equal to opening (without regard to case); lines before the first
        // opening make a group of their own.
        std::vector<QStringList> groups(const QString& opening) const;
        // The first "name=value" of lines with that name (without regard to case).
        static QString value(const QStringList& lines, const QString& name);

        // The consultation store of the request's kind: the document of a key (nullptr when none), a new one.
        Pairs* document(const QString& key) const;
        Pairs& addDocument(const Pairs& fields) const;
        static void set(Pairs& document, const QString& name, const QString& value);
        QString erro(const QString& name, const QString& message) const;
        const QString& delimitador() const;

        Envio(const ManagerRequest& r, State& state) : request(r), state_(state) {}

    private:
        State& state_;
    };
    using EnviaDocument = std::function<QString(Envio&)>;

    FakeDocumentServer(const ManagerAccount& account, const QString& delimitador, const TestCa* ca = nullptr,
                       int port = 0);
    ~FakeDocumentServer();
    FakeDocumentServer(const FakeDocumentServer&) = delete;
    FakeDocumentServer& operator=(const FakeDocumentServer&) = delete;

    QString address() const; // "http://127.0.0.1:port" (https with TLS)
    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const;
    // Keeps the documents it holds, their letters, voidings, modes and the numbers it gave in a file (not the
    // scripted outcomes), read back now when it exists and written after each request: a restart on the same
    // file goes on from there.
    void keepStateIn(const QString& file);
    const ManagerAccount& account() const;
    // A further company the server serves (its own CNPJ, group and login): its requests pass the cookie check as
    // the account's do, on the same stores.
    void addAccount(const ManagerAccount& account);
    const QString& delimitador() const;

    // An operation of kind/operation (kind "*": every kind); replaces one of the same name.
    void defineOperation(const QString& kind, const QString& operation, Operation definition);

    // The handler of "envia" of kind for the setting "documento" (without regard to case; empty: the
    // kind's own documents, "CTe" for "cte"); replaces one given before.
    void defineEnviaDocument(const QString& kind, const QString& documento, EnviaDocument handler);
    // The authority's outcome for a document of kind by its key, at "envia" and (when given) at "resolve";
    // without a resolve outcome a resolve finds the document as it is (a duplicity: authorised).
    void setOutcome(const QString& kind, const QString& key, Outcome atSend, std::optional<Outcome> atResolve = {});
    // How many times "envia" took the document of key (refused requests take nothing).
    int taken(const QString& kind, const QString& key) const;
    // The stored fields of the document of key ("situacao", "xmlcteautorizado", …); empty when not held.
    Pairs document(const QString& kind, const QString& key) const;

    // Correction letters of CTe: "documento=CCE" on cte/envia (the text's key, event number and date, the
    // corrections; the CTe must be held and authorised: a cancelled one is refused with 218, a number above
    // 20 with 636, a number already registered with other text with 631 naming that registration, while the
    // identical text gets its registration again), reply "AUTORIZADA" + d + protocol + d + detail; cte/email
    // with DOCUMENTO=CCE (a key without a registered letter refused); cte/imprime with DOCUMENTO=CCE: with
    // url=1 the address of the letter's PDF, which the server serves, in the printer mode the printer's name
    // recorded. Refusals of the send: "REJEITADA" + d + cStat + d + "REJEITADA" + d + reason.
    struct CartaRegistrada {
        int sequencia = 0;
        QString protocolo;
        QDateTime registro;
        QString texto; // as posted
        template <class A>
        friend void keep(A& a, CartaRegistrada& v)
        {
            a & v.sequencia & v.protocolo & v.registro & v.texto;
        }
    };
    std::vector<CartaRegistrada> cartas(const QString& chave) const;
    // The printers the letters' server prints went to, in order ("" for the server's default).
    QStringList impressoesCCe() const;
    // For an operation's answer, which runs with the server's lock held: the stored fields of the document of
    // kind and key (nullopt when not held), and the correction letters' print of cte/imprime.
    std::optional<Pairs> heldDocument(const QString& kind, const QString& key) const;
    QString answerCCePrint(const ManagerRequest& r);

    // The point of sale's prints and the notes' PDF: "imprime" of "nfce" and "nfe" (ChaveNota, any letter case,
    // of a document the server holds, authorised or taken in contingency: "REGISTRADA", "ENVIADA"; else refused)
    // with url=1 answers the address of a one-page PDF it serves ("SEGUNDA VIA" on it for TextoLivre); with
    // Url=0, ModoImpressao=impressora and quantidade=1 it prints on Impressora (empty: its default) and answers
    // "OK"; "/ManagerAPIWeb/printmanager" (fields chave, Visao, sincronizadopm=0, cnpj and grupo of the account)
    // hands a held coupon to the print manager. Each job kept in order.
    struct Impressao {
        QString kind, chave;
        QString modo; // "PDF" (its address given), "Impressora", "PrintManager"
        QString impressora, textoLivre;
        int quantidade = 0;
    };
    std::vector<Impressao> impressoes() const;
    // A one-page PDF whose page shows the lines (Latin-1), for the files the prints serve.
    static QByteArray pdfDeUmaPagina(const QStringList& linhas, int largura = 226, int altura = 400);

    // Modes and status ("modo", "status" of every kind): the mode word in force (the kind's first word
    // until set), the environment of the status text (2 homologation), the certificate's expiry (none:
    // not registered; the account's in a year until set; an account's expiry past makes the status an
    // expired-certificate text) by CNPJ (empty: the account's), the NFSe city, and the automatic
    // numbering of a kind ("NumeroAutomatico" of its settings, "0" until set; empty: the line left out).
    void setMode(const QString& kind, const QString& word);
    QString mode(const QString& kind) const;
    void setEnvironment(int tpAmb);
    void setCertificateExpiry(std::optional<QDateTime> expiry, const QString& cnpj = {});
    void setCity(const QString& city);
    void setAutomaticNumbering(const QString& kind, const QString& value);

    // A document of a kind ("cte", "nfe", …): fields by the names consulta asks for ("chave", "lote",
    // "nprotenvio", "xmldestinatario", …).
    void addDocument(const QString& kind, const Pairs& fields);
    void clearDocuments();

    // Queued for the next requests of kind/operation, in order.
    void script(const QString& kind, const QString& operation, const Script& script);

    std::vector<ManagerRequest> requests() const;
    // Problems of the refused requests, in order.
    QStringList problems() const;
    // Requests that passed the checks, by operation (and by the document they name).
    int count(const QString& kind, const QString& operation) const;
    int count(const QString& kind, const QString& operation, const QString& key) const;
    void clearRequests();

    // The error form of a reply.
    QString erro(const QString& name, const QString& message) const;
    // The authority's check digit of the first 43 digits of a key (modulus 11, weights 2 to 9 from the right).
    static QString digitoChave(const QString& chave43);
    // The lines of a request's "arquivo" field, each without its CR, the blank ones left out.
    static QStringList linhasDoArquivo(const ManagerRequest& r);

    // Files served at "/arquivos/" + name (without the cookie, as a browser fetches them) beyond the prints'
    // own: the source answers a name it knows; called with the server's lock held.
    void serveFiles(std::function<std::optional<QByteArray>(const QString& name)> source);

    // The service notes (kind "nfse": envia, resolve, consulta, descarta, email, exportaxml).
    FakeNFSe& nfse();
    // The manifests (kind "mdfe": inccond).
    FakeMDFe& mdfe();

private:
    std::unique_ptr<State> d_;
    std::unique_ptr<FakeNFSe> nfse_;
    std::unique_ptr<FakeMDFe> mdfe_;
};

} // namespace peers
