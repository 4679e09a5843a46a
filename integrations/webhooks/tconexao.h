#pragma once
// The webhook connection: sends one JSON document to an endpoint of the integration registry and writes
// the call into the integration log. Used for one document and freed; it opens a database connection of
// its own when created (the log rows stay whatever the caller's transaction does).
#include "integrations/registry/conexao_integracao.h"
#include "platform/net/http_transport.h"
#include "platform/sys/json.h"
#include <optional>
#include <QString>
#include <memory>

namespace net {
class HttpTransport;
}

namespace integrations {

class TConexao {
public:
    // Raises a failure to open the connection. Without a transport, one over libcurl.
    explicit TConexao(std::shared_ptr<net::HttpTransport> transporte = {});
    ~TConexao();
    TConexao(const TConexao&) = delete;
    TConexao& operator=(const TConexao&) = delete;

    // The registry's resource test, on "Data_Base" (frame::RecursoIntegracaoExiste).
    bool RecursoHabilitado(const QString& ANomeApi, const QString& ANomeRecurso);
    // The resource's service path (stored_procedure), else the resource name.
    QString RetornaNomeServico(const QString& ANomeApi, const QString& ANomeRecurso);
    // The name of the resource whose service path is AServico, else AServico.
    QString RetornaNomeRecurso(const QString& ANomeApi, const QString& AServico);
    static QString RetornaOperacao(const QString& AOperacao);
    // {"documento":…,"operacao":…,"id_integracao":number}; raises std::invalid_argument when
    // Aid_integracao is not a number.
    static sys::json::Value RetornaHeadJson(const QString& ADocumento, const QString& AOperacao,
                                            const QString& Aid_integracao);

    // Sends AJson to the API's address + "/" + AServico by the method of AOperacao (I POST, U PUT, D DELETE
    // with the body; G and others send nothing) and logs the call under the label of AMetodoLog with the
    // business key Aid_integracao. AJsonRetorno "N" answers "OK" for an answer whose "status" is "OK".
    // An HTTP error status is answered as text (the call is pending in the log); other failures are logged
    // and raised as FalhaIntegracao. AStatusCode gets the HTTP status when a reply came.
    QString RequestJson(const QString& ANomeApi, const QString& AOperacao, const QString& AServico,
                        const QString& Aid_integracao, const sys::json::Value& AJson, int& AStatusCode,
                        const QString& AMetodoLog, const QString& AJsonRetorno);

    // One log row of a call, in one transaction of this connection: the earlier pending rows of the same
    // resource, label and key resolved by it, the row, and (when none was resolved) the resource's pointer
    // and last message. Nothing when the resource is not found; a missing sequence raises.
    void GravarLogIntegracao(const QString& ANomeApi, const QString& AServico, int AIndiceLog, const QString& ARotulo,
                             int AStatus, const QString& AJsonEnvio, const QString& AJsonRetorno,
                             const QString& AChave, const QString& AMensagemErro = {});

    // Asks the endpoint whether it holds the document of this head ("documento", "operacao",
    // "id_integracao"): GET of the service path with them as query parameters, 200 it does, 404 it does not;
    // any other answer or a transport failure raises.
    bool ConsultarDocumento(const QString& ANomeApi, const QString& AServico, const sys::json::Value& ACabecalho);

    db::Database& Conexao() { return conexao_.database(); }
    // The body of the last successful HTTP answer of RequestJson (empty when none came).
    const QString& UltimaResposta() const { return ultimaResposta_; }

private:
    // The request to the API's address + "/" + AServico with its headers and credentials; none without a URL.
    std::optional<net::HttpRequest> montarPedido(const QString& ANomeApi, const QString& AServico);

    ConexaoIntegracao conexao_;
    QString ultimaResposta_;
    std::shared_ptr<net::HttpTransport> idHTTP_;
};

} // namespace integrations
