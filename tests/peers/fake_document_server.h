#pragma once
// A stand-in for the document server on 127.0.0.1 (ephemeral port unless one is given), plain HTTP or TLS
// with a certificate of a test CA. It knows one account (cnpj, grupo, usuario, senha) and one reply
// delimiter, and checks each request as the server does: the identification cookie exactly, the path
// "/ManagerAPIWeb/" + kind + "/" + operation and its method, a POST's content type and its "&"-joined
// fields (each value form-decoded, or the whole body decoded as lines name=value for the operations that
// take an encoded text), the GET parameters, unknown operations and fields. A refused request is
// recorded with its problem and answered in the error form "EXCEPTION" + d + name + d + message.
//
// Operations: "modo" and "status" of every kind (see setMode); "consulta" of every kind over a document store per kind; "inutiliza" of "cte", "nfe" and
// "nfse" (the fields in their order, the CTe's "arquivo" matching them, the account's CNPJ and group, the
// authority's rules for year, series, range and justification, a range already voided refused; success
// "protocol|102|message", the NFe's message after a comma; refusals "EXCEPTION,EInutilizacao,text"). Scripts, per operation, shape the
// next replies: a body or an exception, a stall, a drop after the request took effect (the reply lost),
// an HTML page with 200, a truncated body, an HTTP status.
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
    QString problem; // empty when every check passed

    QString param(const QString& name) const; // names without regard to case
    QString field(const QString& name) const;
    QString header(const QString& name) const;
};

class FakeDocumentServer {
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
    };

    // How an operation takes its input; fields known by name (without regard to case).
    struct Operation {
        QString method; // "GET" or "POST"
        enum class Form { Fields, EncodedText } form = Form::Fields;
        QStringList fields; // POST fields or GET parameters the server knows
        // The ordinary reply; called with the server's lock held.
        std::function<QString(const ManagerRequest&)> answer;
        QStringList flags; // GET parameters that come bare, without "=" ("getconfig")
    };

    FakeDocumentServer(const ManagerAccount& account, const QString& delimitador, const TestCa* ca = nullptr,
                       int port = 0);
    ~FakeDocumentServer();
    FakeDocumentServer(const FakeDocumentServer&) = delete;
    FakeDocumentServer& operator=(const FakeDocumentServer&) = delete;

    QString address() const; // "http://127.0.0.1:port" (https with TLS)
    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const;
    const ManagerAccount& account() const;
    const QString& delimitador() const;

    // An operation of kind/operation (kind "*": every kind); replaces one of the same name.
    void defineOperation(const QString& kind, const QString& operation, Operation definition);

    // Modes and status ("modo", "status" of every kind): the mode word in force (the kind's first word
    // until set), the environment of the status text (2 homologation), the certificate's expiry (none:
    // not registered; the account's in a year until set; an account's expiry past makes the status an
    // expired-certificate text) by CNPJ (empty: the account's), and the NFSe city.
    void setMode(const QString& kind, const QString& word);
    QString mode(const QString& kind) const;
    void setEnvironment(int tpAmb);
    void setCertificateExpiry(std::optional<QDateTime> expiry, const QString& cnpj = {});
    void setCity(const QString& city);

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

private:
    struct State;
    std::unique_ptr<State> d_;
};

} // namespace peers
