#pragma once
// The checkout connection: a database connection of its own (no company statement) and the REST calls of the
// card checkout to an API of the integration registry found by its id, each call written to the integration
// log. One instance per checkout operation, freed when the operation ends.
#include "platform/sys/json.h"
#include <QString>
#include <memory>

namespace db {
class Database;
}
namespace net {
class HttpTransport;
}

namespace integrations {

class ConexaoIntegracao;

enum class TAutenticacao { BASIC, OAUTH2 };

class TBrevantoCheckoutConn {
public:
    // Raises "Não foi possível conectar ao banco de dados." without "Data_Base"'s connection data, and the
    // database's own failure to connect. Without a transport, one over libcurl.
    explicit TBrevantoCheckoutConn(std::shared_ptr<net::HttpTransport> transporte = {});
    ~TBrevantoCheckoutConn();
    TBrevantoCheckoutConn(const TBrevantoCheckoutConn&) = delete;
    TBrevantoCheckoutConn& operator=(const TBrevantoCheckoutConn&) = delete;

    // The resource test by API id: the API has a URL and the resource name matches, case ignored.
    bool RecursoHabilitado(const QString& AIdAPI, const QString& ANomeRecurso);
    // The resource's service path under the API of that id, else the resource name.
    QString RetornaNomeServico(const QString& AIdAPI, const QString& ANomeRecurso);

    // One call to the API's URL + "/" + AServico (+ "/" + AParametro when given) by the method of AOperacao
    // (I POST, U PUT, G GET, D DELETE, other PATCH) with AJson as body. "OK", or the error document of the
    // failure; AJsonRetorno the answer body, AStatusCode the status. A 404 with an empty body when
    // AVerificaVigencia and not ADataVigente answers "OK" with the expired-payment document. Logged under
    // ARecurso (nothing for an empty name). Never raises.
    QString RequestJson(const QString& AIdAPI, const QString& AOperacao, const QString& AServico,
                        const QString& ARecurso, const QString& Aid_integracao, const sys::json::Value& AJson,
                        const QString& AParametro, int& AStatusCode, QString& AJsonRetorno, const QString& AMetodoLog,
                        TAutenticacao AAutenticacao, bool AVerificaVigencia, bool ADataVigente);

    // The log row of a call and the resource's pointer and last message; every failure is swallowed.
    void GravarLogIntegracao(const QString& AIdAPI, const QString& ARecurso, int AIndiceLog, int AStatus,
                             const QString& AJsonEnvio, const QString& AJsonRetorno, const QString& AChave) noexcept;

    // The answer read as an expired payment (status "EXPIRED", price "0"), stamped with the current time.
    static QString MontarJsonExpirado();

    db::Database& Conexao();
    // The name queries give as their database.
    QString nome() const;

private:
    std::unique_ptr<ConexaoIntegracao> conexao_;
    std::shared_ptr<net::HttpTransport> restClient_;
};

} // namespace integrations
